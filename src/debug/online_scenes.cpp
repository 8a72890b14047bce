/*
 * Stages the online windows on the emulated store and registers a scene for each. Helpers that
 * need the store reach it through the game's cloud node and give up when its backend is not the
 * emulation. Chat scenes sign in, start listening and then let short-lived rival devices post
 * through the same server. The friends scenes change the server's switches and sign in anew, so
 * their window opens some frames later.
 */
#include "debug/online_scenes.h"

#include "base/log.h"
#include "cloud/cloud_sync.h"
#include "cloud/online_social.h"
#include "cloud/server_emulation.h"
#include "cloud/social_rules.h"
#include "debug/host_scene.h"
#include "engine/containers.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "screens/cloud/chat_panel.h"
#include "screens/cloud/community_ui.h"
#include "screens/cloud/guild_ui.h"
#include "screens/cloud/invite_ui.h"
#include "screens/cloud/leaderboard_ui.h"
#include "screens/cloud/league_ui.h"
#include "screens/cloud/name_picker_ui.h"
#include "screens/cloud/online_gate_ui.h"
#include "screens/cloud/player_info_ui.h"
#include "screens/cloud/push_prompt_ui.h"
#include "screens/cloud/reset_clock_ui.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"

#include <memory>

namespace online_scenes {

// The choices are switched on before the mode is shown, so the mode is laid out with them on
// offer.
Control *build_gate(ScreenHost &host, const std::string &mode) {
    auto *gate =
        host.add(std::make_unique<online_gate_ui::OnlineGate>(host, "https://example.invalid/privacy"));
    gate->fields.offer_google = true;
    gate->fields.google_ok = true;
    gate->fields.guest_ok = true;
    gate->show_mode(mode);
    return gate;
}

// The full-size container only centres the chip above the game; it ignores the mouse, so its empty
// area does not block the screen beneath.
Control *build_chip(ScreenHost &host, const std::string &kind) {
    auto *center = host.make_child<CenterContainer>("ResetChipScene");
    center->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    center->set_z_index(300);
    center->set_mouse_filter(MouseFilter::Ignore);
    return center->add(reset_clock_ui::chip(host, kind, nullptr, host.session().services().server_clock));
}

// Runs sign-in, name claim and send in turn and returns the reply of the step that decided the
// outcome. The replies are written into a local by reference, so the emulation has to answer
// before each call returns. A failed sign-in yields its own error record.
Dict rival_posts(Mock &home, const Clock &clock, const Dict &doc, const char *account, const char *name) {
    // The rival lives only for this call, inside the home device's server: no ownership is shared.
    Mock rival(std::shared_ptr<EmulatedServer>(std::shared_ptr<EmulatedServer>(), &home.server()), clock);
    // The account is set before signing in, since it tells this device apart from the other rivals
    // on the shared server.
    rival.account = account;
    rival.sign_in(true, false);
    if (rival.uid.empty())
        return Dict{{"ok", false}, {"error_code", "sign_in_failed"}};
    Dict answer;
    const std::string lower = social_rules::key(name);
    rival.op("name_claim", Dict{{"display", name}, {"lower", lower}, {"old", ""}},
             [&](const Dict &reply) { answer = reply; });
    // A name already taken does not stop the post, so a rival whose name was claimed by an earlier
    // run can still speak. Other refusals end the call with the claim's reply.
    if (!json::flag(answer, "ok") && json::text(answer, "error_code") != "taken")
        return answer;
    Dict said = doc;
    said["name"] = Value(name);
    said["rank"] = Value(int64_t(3));
    // Cleared so that the claim's success cannot pass for the send's if the send gives no reply.
    answer = {};
    rival.op("chat_send", Dict{{"channel", "world"}, {"doc", said}},
             [&](const Dict &reply) { answer = reply; });
    return answer;
}

Dict rival_says(Mock &home, const Clock &clock, std::string_view text) {
    return rival_posts(home, clock, Dict{{"kind", "text"}, {"text", text}}, RIVAL_ACCOUNT, RIVAL_NAME);
}

namespace {

// The host's emulated store and clock, signed in; false without them.
bool chat_signed_in(ScreenHost &host, Mock *&home, const Clock *&clock, CloudSync *&cloud) {
    // Each step tolerates a missing one before it: no game gives no cloud, and a backend that is
    // not the emulation turns into null in the cast. The caller's pointers may be partly filled on
    // false, so they are to be used only after true.
    GameState *game = host.session().game();
    cloud = game ? game->cloud_live().node() : nullptr;
    home = cloud ? dynamic_cast<Mock *>(cloud->backend()) : nullptr;
    clock = host.session().services().clock;
    if (!home || !clock)
        return false;
    if (!cloud->signed_in())
        cloud->sign_in();
    return true;
}

} // namespace

bool chat_scene(ScreenHost &host, bool panel) {
    Mock *home = nullptr;
    const Clock *clock = nullptr;
    CloudSync *cloud = nullptr;
    if (!chat_signed_in(host, home, clock, cloud))
        return false;
    // Listening starts before the posts below; the strip asks for the world channel itself because
    // no panel is opened for it.
    if (panel)
        chat_panel::open(host);
    else
        cloud->social().want_chat(OnlineSocial::CHAT_STRIP, "world");
    // Three players, since the server keeps each one's sends apart: a text, a sticker and a skill set.
    const Dict posts[] = {Dict{{"kind", "sticker"}, {"text", STICKER_SAMPLE}},
                          Dict{{"kind", "build"},
                               {"text", "Skill set"},
                               {"skills", List{Value("skill_s01"), Value("skill_s03"), Value("skill_s05")}}}};
    const std::pair<const char *, const char *> authors[] = {{SECOND_ACCOUNT, SECOND_NAME},
                                                             {THIRD_ACCOUNT, THIRD_NAME}};
    bool ok = json::flag(rival_says(*home, *clock, RIVAL_WORDS), "ok");
    // The strip stops at the rival's text; the panel also gets the sticker and the skill set. The
    // post stands before "&& ok", so it is sent even when an earlier one failed, and one failure
    // still makes the result false.
    for (size_t i = 0; panel && i < 2; ++i)
        ok =
            json::flag(rival_posts(*home, *clock, posts[i], authors[i].first, authors[i].second), "ok") && ok;
    return ok;
}

bool chat_with_rival(ScreenHost &host, std::string_view text) {
    Mock *home = nullptr;
    const Clock *clock = nullptr;
    CloudSync *cloud = nullptr;
    if (!chat_signed_in(host, home, clock, cloud))
        return false;
    // The panel listens first, so the rival's words arrive as they are sent.
    chat_panel::open(host);
    // A refused message is logged with its code, and the panel stays open without it.
    const Dict said = rival_says(*home, *clock, text);
    if (!json::flag(said, "ok"))
        log_line::info("MORVANE_ONLINE",
                       "the rival's message was refused: " + json::text(said, "error_code"));
    return json::flag(said, "ok");
}

bool social_window(ScreenHost &host, std::string_view which) {
    GameState *game = host.session().game();
    CloudSync *cloud = game ? game->cloud_live().node() : nullptr;
    auto *home = cloud ? dynamic_cast<Mock *>(cloud->backend()) : nullptr;
    if (!home)
        return false;
    if (!cloud->signed_in())
        cloud->sign_in();
    if (which == NAME_PICKER_SCENE) {
        name_picker_ui::show(host, cloud->social(), true);
        return true;
    }
    // The emulation's phone has not answered yet; a folder that was asked before shows the window
    // without counting another ask.
    home->notify_status = "ask";
    cloud->social().offer_push();
    // The offer may already have opened the prompt, so it is shown directly only when the host has
    // none.
    if (!host.find(push_prompt_ui::NAME))
        push_prompt_ui::show(host, cloud->social());
    return true;
}

bool friends_window(ScreenHost &host, std::string_view which) {
    GameState *game = host.session().game();
    CloudSync *cloud = game ? game->cloud_live().node() : nullptr;
    auto *home = cloud ? dynamic_cast<Mock *>(cloud->backend()) : nullptr;
    Tree *tree = host.tree();
    if (!home || !tree)
        return false;
    // The stored record is read and written back with one switch changed, so its other settings
    // survive. This comes before signing in, because the new session is what picks the switch up.
    Dict config = home->store().get("config/app").value_or(Dict{});
    config["invite"] = true;
    if (!home->store().put("config/app", config))
        return false;
    if (cloud->signed_in())
        cloud->sign_out();
    const bool invite = which == INVITE_SCENE;
    ScreenHost *h = &host;
    // The waits are nested, so the window opens only after both: one frame after signing out comes
    // the sign-in, and three frames later the window. True therefore means the opening is
    // scheduled, not done. The callbacks outlive this call and capture pointers and the flag by
    // value.
    tree->after_frames(&host, SIGN_OUT_FRAMES, [h, tree, cloud, invite] {
        cloud->sign_in();
        tree->after_frames(h, SIGN_IN_FRAMES, [h, invite] {
            if (invite)
                invite_ui::show(*h);
            else
                community_ui::show(*h);
        });
    });
    return true;
}

void register_scenes(Tree &tree) {
    for (std::string_view which : {COMMUNITY_SCENE, INVITE_SCENE}) {
        // An owned copy for the callback, which runs long after the loop variable is gone.
        const std::string w(which);
        host_scene::register_playing_scene(tree, w, "FriendsWindowScene", SETTLE_FRAMES,
                                           [w](ScreenHost &host, GameState &) { friends_window(host, w); });
    }
    for (std::string_view which : {NAME_PICKER_SCENE, PUSH_PROMPT_SCENE}) {
        const std::string w(which);
        host_scene::register_playing_scene(tree, w, "SocialWindowScene", SETTLE_FRAMES,
                                           [w](ScreenHost &host, GameState &) { social_window(host, w); });
    }
    for (std::string_view mode : online_gate_ui::MODES) {
        const std::string m(mode);
        // Over a bearer in play, as a lost connection finds the game.
        host_scene::register_playing_scene(tree, std::string(GATE_PREFIX) + m, "OnlineGateScene",
                                           SETTLE_FRAMES,
                                           [m](ScreenHost &host, GameState &) { build_gate(host, m); });
    }
    // The ranking window's tabs and the player card over their samples, signed in on the emulation.
    const std::pair<std::string_view, void (*)(ScreenHost &)> ranking[] = {
        {RANKING_SCENE, leaderboard_ui::show_sample},
        {LEAGUE_SCENE, league_ui::show_sample},
        {PLAYER_CARD_SCENE, player_info_ui::show_sample},
        {GUILD_LIST_SCENE, guild_ui::show_list_sample},
        {GUILD_HALL_SCENE, guild_ui::show_hall_sample},
        {GUILD_MEMBERS_SCENE, guild_ui::show_members_sample}};
    for (const auto &[name, open] : ranking) {
        // The function pointer is copied out of the structured binding so the callback can capture
        // it by value; the table is local to this function.
        void (*shown)(ScreenHost &) = open;
        host_scene::register_playing_scene(tree, std::string(name), "RankingScene", SETTLE_FRAMES,
                                           [shown](ScreenHost &host, GameState &) { shown(host); });
    }
    host_scene::register_playing_scene(tree, std::string(CHAT_SCENE), "ChatRivalScene", SETTLE_FRAMES,
                                       [](ScreenHost &host, GameState &) { chat_with_rival(host); });
    host_scene::register_playing_scene(tree, std::string(CHAT_PANEL_SCENE), "ChatPanelScene", SETTLE_FRAMES,
                                       [](ScreenHost &host, GameState &) { chat_scene(host, true); });
    host_scene::register_playing_scene(tree, std::string(CHAT_STRIP_SCENE), "ChatStripScene", SETTLE_FRAMES,
                                       [](ScreenHost &host, GameState &) { chat_scene(host, false); });
    for (std::string_view kind : CHIP_KINDS) {
        // The kind serves twice: "daily" completes the scene name "reset_chip:daily" and is handed
        // to the chip.
        const std::string k(kind);
        host_scene::register_playing_scene(tree, std::string(CHIP_PREFIX) + k, "ResetChipScene",
                                           SETTLE_FRAMES,
                                           [k](ScreenHost &host, GameState &) { build_chip(host, k); });
    }
}

} // namespace online_scenes
