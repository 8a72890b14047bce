// The Friends button and the FRIENDS window in the running game on the emulated server: which offers
// are open and in what order, the button that follows them within a second and gives way to windows
// and the best-gear prompt, each tile's action (the share reward paid once, on the return from the
// share sheet), and the invite window's way back and its accepted toast.

#include "base/clock.h"
#include "base/device.h"
#include "cloud/app_version.h"
#include "cloud/cloud_sync.h"
#include "cloud/invite_client.h"
#include "cloud/plugin.h"
#include "cloud/server_emulation.h"
#include "cloud/server_functions.h"
#include "cloud/server_store.h"
#include "engine/text_field.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "game_run.h"
#include "rewards/discord_reward.h"
#include "rewards/share_reward.h"
#include "screens/cloud/community_button.h"
#include "screens/cloud/community_ui.h"
#include "screens/cloud/invite_ui.h"
#include "screens/equipment/best_gear_prompt.h"
#include "shell/main_screen.h"
#include "sized_run.h"
#include "support/screen_probe.h"
#include "ui/hud_gate.h"

#include <gtest/gtest.h>

namespace {

using game_run::GameRun;
using game_run::Scratch;

// One game per test, signed out at first. Members build in this order and are destroyed in
// reverse: `run` takes the path of `data` and a pointer to `clock`, so both must stay declared
// above it. Time that a test wants to pass on `clock` goes through quarters() or away(). An ASSERT
// inside a method ends just that method, and the test goes on with its next line.
struct Friends {
    Scratch data;
    ManualClock clock{1'700'000'000'000.0};
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    Friends() {
        game_run::create(run);
        run.frames(2);
    }
    MainScreen &screen() { return run.screen(); }
    GameState &game() { return run.game(); }
    CloudSync &cloud() { return *screen().cloud_sync(); }
    // Holds only while the session's backend is the emulated one, since the cast result is
    // dereferenced at once.
    Mock &mock() { return *dynamic_cast<Mock *>(cloud().backend()); }
    // Signs in anew as `account`, so the session reads the server's invite switch.
    void sign_in_as(const std::string &account, bool invites_on = true) {
        // The stored document is read first and written back whole, so its other fields survive
        // the change. The switch and the account are both set before sign_in(), which is when the
        // session picks them up.
        Dict config = mock().store().get("config/app").value_or(Dict{});
        config["invite"] = invites_on;
        EXPECT_TRUE(mock().store().put("config/app", config));
        cloud().sign_out();
        run.frames(1);
        mock().account = account;
        cloud().sign_in();
        run.frames(3);
    }
    // Calls the grant directly on the game, with no window or tile involved, so a test can reach
    // the claimed state in one step.
    void claim(Dict (*grant)(GameState &)) { ASSERT_TRUE(json::flag(grant(game()), "ok")); }
    // A missing diamond entry counts as 0, so differences between two readings still hold for a
    // new wallet.
    int64_t diamonds() { return json::whole(json::rec(game().state(), "wallets"), "diamond", 0); }
    // Away from the game long enough for a share or an opened link to count, then back.
    void away() {
        // These frames let the action just pressed get under way before the pause. The clock then
        // moves one second past the threshold while the game is paused, so the length of the
        // absence is measured between the two notices.
        run.frames(2);
        run.app().tree().notify(Notice::AppPaused);
        clock.advance_seconds(MainScreen::SHARE_AWAY_MS / 1000.0 + 1);
        run.app().tree().notify(Notice::AppResumed);
        run.frames(2);
    }
    CommunityButton *button() { return run.find<CommunityButton>(community_button::NODE_NAME); }
    // Frames of a quarter second each, on the screen's clock too.
    void quarters(int n) {
        // The clock moves before the frame, so the frame already sees the new time. Four quarters
        // make the one second in which the button has to follow a change.
        for (int i = 0; i < n; ++i) {
            clock.advance_seconds(0.25);
            run.app().frame(0.25);
        }
    }
    // Waits up to 16 quarters, 4 seconds, for the picker and stops as soon as it is up. If it
    // never comes, nothing is pressed. The closing 4 quarters give the button its second to react
    // to the free HUD.
    void put_off_name_picker() {
        for (int i = 0; i < 16 && title() != "YOUR NAME"; ++i)
            quarters(1);
        if (title() == "YOUR NAME")
            press("NamePickerLater");
        quarters(4);
    }
    // The tiles the open window shows, in order.
    std::vector<std::string> shown_tiles() {
        // Empty both when the row has no tiles and when there is no row, so a closed window
        // compares equal to an empty list of offers.
        std::vector<std::string> out;
        if (Node *row = run.find(community_ui::TILES_ROW))
            for (Node *tile : row->children())
                out.push_back(tile->name());
        return out;
    }
    std::string title() { return screen().overlay() ? screen().overlay_title() : "<none>"; }
    // Emits the signal itself, with no touch position or hit test, then runs two frames for the
    // handler's changes to take effect.
    void press(std::string_view name) {
        auto *b = run.find<Button>(name);
        ASSERT_TRUE(b) << name;
        b->pressed.emit();
        run.frames(2);
    }
};

// Builds the node names the window gives its tiles, the prefix followed by the id, in the order
// given.
std::vector<std::string> tile_names(std::initializer_list<const char *> ids) {
    std::vector<std::string> out;
    for (const char *id : ids)
        out.push_back(std::string(community_ui::TILE_PREFIX) + id);
    return out;
}

} // namespace

// The steps share one game and add up: a reward claimed in one step stays claimed in the later
// ones. That is why the last step, which only switches invites off, leaves no offer at all.
TEST(CommunityWindow, TilesAreTheOpenOffersInOrderAndAWindowWithNoneClosesAtOnce) {
    Friends f;
    struct Step {
        const char *what;
        std::function<void(Friends &)> act;
        std::vector<std::string> tiles;
    };
    const Step steps[] = {
        {"signed out, nothing claimed", [](Friends &) {}, tile_names({"share", "discord"})},
        {"signed in with invites on", [](Friends &p) { p.sign_in_as("uid-one"); },
         tile_names({"invite", "share", "discord"})},
        {"the share reward claimed", [](Friends &p) { p.claim(share_reward::grant); },
         tile_names({"invite", "discord"})},
        {"the community reward claimed", [](Friends &p) { p.claim(discord_reward::grant); },
         tile_names({"invite"})},
        {"invites switched off", [](Friends &p) { p.sign_in_as("uid-one", false); }, {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act(f);
        std::vector<std::string> ids;
        // tiles() answers bare ids while the nodes carry the prefix, so it is cut off here and one
        // expected list serves both checks.
        for (const std::string &tile : step.tiles)
            ids.push_back(tile.substr(std::string_view(community_ui::TILE_PREFIX).size()));
        EXPECT_EQ(community_ui::tiles(f.screen()), ids);
        // The button's wish must agree with the list: it is wanted exactly when at least one tile
        // is open.
        EXPECT_EQ(community_button::wanted(&f.screen()), !ids.empty());
        community_ui::show(f.screen());
        f.run.frames(1);
        EXPECT_EQ(f.shown_tiles(), step.tiles);
        if (step.tiles.empty()) {
            EXPECT_EQ(f.title(), "<none>") << "nothing to offer: closed at once";
            continue;
        }
        EXPECT_EQ(f.title(), community_ui::TITLE);
        for (const std::string &tile : step.tiles) {
            auto *gift = dynamic_cast<Label *>(f.run.find(tile)->find(community_ui::GIFT));
            ASSERT_TRUE(gift) << tile;
            EXPECT_EQ(gift->text(), "+5,000") << tile;
        }
        // Closed before the next step, so that show() builds the window from the new state.
        f.screen()._close_modal();
        f.run.frames(1);
    }
    // With no screen there is nothing to offer, and the answer is false.
    EXPECT_FALSE(community_button::wanted(nullptr));
}

TEST(CommunityButton, ShowsOnlyWhileAnOfferIsOpenAndGivesWayToWindowsAndTheGearPrompt) {
    Friends f;
    f.game().state().rec_mut("settings")[hud_gate::MORE_KEY] = true;
    ASSERT_TRUE(f.button()) << "made at start-up";
    f.quarters(4);
    EXPECT_TRUE(f.button()->is_visible()) << "both rewards are open";

    // A signed-out player who took both rewards has nothing left to be offered.
    f.claim(share_reward::grant);
    f.claim(discord_reward::grant);
    f.quarters(4);
    EXPECT_FALSE(f.button()->is_visible());

    // Signing in on a server with invites on brings it back within a second.
    f.sign_in_as("uid-one");
    // The offer itself is open at once; only the button's visibility waits for its next poll.
    // Checking it here tells a missing offer from a button that fails to follow.
    ASSERT_TRUE(community_button::wanted(&f.screen()));
    f.quarters(4);
    EXPECT_TRUE(f.button()->is_visible());

    // A new account is offered an online name at a later poll; put off, it leaves the HUD free.
    f.put_off_name_picker();
    f.button()->pressed.emit();
    f.run.frames(1);
    EXPECT_EQ(f.title(), community_ui::TITLE) << "a tap opens the window";
    f.quarters(4);
    EXPECT_FALSE(f.button()->is_visible()) << "hidden under a window";
    f.screen()._close_modal();
    f.quarters(4);
    ASSERT_TRUE(f.button()->is_visible());

    // The best-gear prompt over its cell hides it.
    auto *prompt = f.run.find<Control>(BestGearPrompt::NAME);
    ASSERT_TRUE(prompt);
    prompt->set_visible(true);
    // set_position() is relative to the parent, so the parent's origin is taken off. With the
    // button at (600, 300) and the parent at (50, 100), the prompt gets (540, 190), which is (590,
    // 290) on the screen. Its 200 by 200 size then reaches (790, 490) and covers the button's
    // corner.
    const Vec2 origin = dynamic_cast<Control *>(prompt->parent())->global_position();
    prompt->set_position(f.button()->global_position() - Vec2(10, 10) - origin);
    prompt->set_size({200, 200});
    // The stored signature is dropped and sync() called directly, so the button is judged against
    // the moved prompt before another frame can run and change either of them.
    f.button()->remove_meta(hud_gate::WIDGET_SIGNATURE);
    f.button()->sync(0.0);
    EXPECT_FALSE(f.button()->is_visible());
}

TEST(CommunityButton, TakesItsDrawerCellOrHidesWhenTheCellDoesNotFit) {
    const struct {
        Vec2i size;
        bool shown;
    } rows[] = {
        {{720, 1280}, true},
        {{1080, 2400}, true},
        // A short landscape window and a narrow one leave the drawer slot no room.
        {{700, 420}, false},
        {{300, 1300}, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.size.x) + "x" + std::to_string(row.size.y));
        // A fresh game for each size, so no layout or setting carries over from the row before.
        sized_run::Phone phone(row.size);
        ASSERT_TRUE(phone.has_screen());
        phone.game().state().rec_mut("settings")[hud_gate::MORE_KEY] = true;
        phone.frames(90);
        auto *button = phone.find<CommunityButton>(community_button::NODE_NAME);
        ASSERT_TRUE(button);
        // The offer must be open in each row. Otherwise a hidden button could mean that nothing is
        // offered, and not that its cell lacks room.
        ASSERT_TRUE(button->wanted());
        EXPECT_EQ(button->is_visible(), row.shown);
        if (!button->is_visible())
            continue;
        const Rect2 mine = button->global_rect();
        EXPECT_TRUE(mine.left() >= 0 && mine.top() >= 0 && mine.right() <= float(row.size.x) &&
                    mine.bottom() <= float(row.size.y))
            << "on the screen";
        // The button's own name is skipped because its rectangle would meet itself. Widgets that
        // are absent or hidden, also through a parent, take no room and are left out.
        for (std::string_view name : hud_gate::ORDER) {
            auto *other = phone.find(name);
            if (name != community_button::NODE_NAME && other && other->is_visible_in_tree())
                EXPECT_FALSE(other->global_rect().intersects(mine)) << name;
        }
    }
}

// No plugin registry is set here, unlike in the test of the paid share below, so the share tile
// takes its fallback of copying the link.
TEST(CommunityWindow, EachTileOpensItsActionAndTheInviteWindowComesBackHere) {
    Friends f;
    f.sign_in_as("uid-one");

    // Invite: its back returns to FRIENDS; opened from the settings, to the settings.
    community_ui::show(f.screen());
    f.run.frames(1);
    f.press("Community_invite");
    EXPECT_EQ(f.title(), invite_ui::TITLE);
    f.run.back();
    EXPECT_EQ(f.title(), community_ui::TITLE);
    ASSERT_TRUE(f.screen().open_window("settings"));
    f.run.frames(2);
    f.press("SettingsInvite");
    EXPECT_EQ(f.title(), invite_ui::TITLE);
    f.run.back();
    EXPECT_EQ(f.title(), "SETTINGS");
    f.screen()._close_modal();

    // Share, with no share sheet: the window closes, the store link is copied and nothing is paid.
    Device *device = f.screen().services().device;
    ASSERT_TRUE(device);
    // Read once for both halves: the share must leave it as it is, so the final sum is this amount
    // plus the community reward alone.
    const int64_t held = f.diamonds();
    community_ui::show(f.screen());
    f.run.frames(1);
    f.press("Community_share");
    EXPECT_EQ(f.title(), "<none>");
    EXPECT_EQ(device->clipboard_text(), app_version::share_url());
    EXPECT_EQ(f.screen().toast()->tooltip, MainScreen::LINK_COPIED);
    // The absence is long enough to count, which shows that time away does not pay by itself when
    // only a link was copied.
    f.away();
    EXPECT_EQ(f.diamonds(), held);

    // Community: the window closes and the invite link opens; coming back pays its reward.
    community_ui::show(f.screen());
    f.run.frames(1);
    f.press("Community_discord");
    EXPECT_EQ(f.title(), "<none>");
    f.away();
    EXPECT_TRUE(discord_reward::claimed(f.game().state()));
    EXPECT_EQ(f.diamonds(), held + discord_reward::DIAMONDS);
}

TEST(CommunityWindow, AShareFromItsTilePaysTheShareRewardOnceOnTheReturn) {
    Friends f;
    PluginRegistry plugins;
    plugins.add(ScriptedPlugin::with_preset());
    // The tree gets the address of a local. `plugins` is declared after `f` and so is destroyed
    // first, which is why the service is set back to null before the test ends.
    f.run.app().tree().set_service<PluginRegistry>(&plugins);
    const int64_t held = f.diamonds();
    // Both rounds expect the same total, `held` plus one reward. A second payment in round 1 would
    // show as `held` plus two.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 0) {
            community_ui::show(f.screen());
            f.run.frames(1);
            f.press("Community_share");
        } else {
            // Claimed: the tile is gone, and the host's share pays nothing more.
            community_ui::show(f.screen());
            f.run.frames(1);
            EXPECT_EQ(f.shown_tiles(), tile_names({"discord"}));
            f.screen()._close_modal();
            // With its tile gone, the share is started through the screen's own method, so the
            // once-only rule is tested apart from the tile being hidden.
            f.screen()._share_game_link();
        }
        f.away();
        EXPECT_EQ(f.diamonds(), held + share_reward::DIAMONDS);
        EXPECT_TRUE(share_reward::claimed(f.game().state()));
        f.screen()._close_modal();
        f.run.frames(1);
    }
    f.run.app().tree().set_service<PluginRegistry>(nullptr);
}

TEST(InviteWindow, AnAcceptedCodeToastsTheStageOfTheServersRecord) {
    Friends f;
    f.sign_in_as("uid-friend");
    // The inviter plays on another device on the same server.
    Mock inviter(std::shared_ptr<EmulatedServer>(std::shared_ptr<EmulatedServer>(), &f.mock().server()),
                 f.clock);
    inviter.account = "uid-inviter";
    inviter.sign_in(true, false);
    ASSERT_FALSE(inviter.uid.empty());
    Dict record;
    // The reply is written into `record` by reference. It may take some frames, so the loop below
    // runs at most 3 and stops once the record is filled.
    invite_client::fetch(&inviter, [&](const Dict &r) { record = r; });
    for (int i = 0; i < 3 && record.empty(); ++i)
        f.run.frames(1);
    const std::string code = json::text(record, "code");
    ASSERT_EQ(code.size(), 7u) << json::text(record, "error_code");

    community_ui::show(f.screen());
    f.run.frames(1);
    f.press("Community_invite");
    ASSERT_TRUE(f.run.find("InviteCodeField"));
    // The same window filled from a record whose stage is not the usual one.
    VBoxContainer *box = f.screen().modal_box();
    // queue_free() only marks the children. The frame after the loop removes them, so that the
    // later search for InviteCodeField finds the new field and not the old one.
    for (Node *child : box->children())
        child->queue_free();
    f.run.frames(1);
    // Stage 45 is put in by hand, so the toast can only name it if it reads the record and not a
    // fixed text. The last argument is the window that back returns to, and it must survive the
    // reopening after the code is accepted.
    invite_ui::_fill(f.screen(), f.cloud(), *box,
                     Dict{{"ok", true}, {"code", "OWNCODE"}, {"stage", 45}, {"redeem_open", true}},
                     "community");
    f.run.frames(1);
    auto *field = f.run.find<TextField>("InviteCodeField");
    ASSERT_TRUE(field);
    field->set_text(code);
    f.press("InviteEnter");
    EXPECT_EQ(f.screen().toast()->tooltip, "Code accepted. Your reward comes at Stage 45.");
    EXPECT_EQ(f.title(), invite_ui::TITLE) << "opened again on the used code";
    EXPECT_TRUE(f.run.find("InviteUsed"));
    f.run.back();
    EXPECT_EQ(f.title(), community_ui::TITLE) << "still on its way back to FRIENDS";
}

// Each row makes one condition fail, types a code and undoes the change. No row may succeed: an
// accepted code would turn the later rows into "already".
TEST(InviteWindow, EveryRefusalOfTheServerReadsUnderTheField) {
    Friends f;
    f.sign_in_as("uid-friend");
    Mock inviter(std::shared_ptr<EmulatedServer>(std::shared_ptr<EmulatedServer>(), &f.mock().server()),
                 f.clock);
    inviter.account = "uid-inviter";
    inviter.sign_in(true, false);
    Dict record;
    // No frame is run before the code is read, so the reply has to arrive within this call.
    invite_client::fetch(&inviter, [&](const Dict &r) { record = r; });
    const std::string code = json::text(record, "code");
    ASSERT_EQ(code.size(), 7u);
    ServerStore &store = f.mock().store();
    const std::string me = f.mock().uid;
    // Both paths hold the signed-in player's uid, so they can be built only after sign_in_as().
    const std::string state_path = "users/" + me + "/server/state";
    const std::string invite_path = "users/" + me + "/server/invite";
    const std::string device =
        "invite_devices/" + invite_client::device_hash(f.screen().services().device->unique_id());
    // Changes one field of a server record for the row; the row's undo puts the record back.
    auto with = [&store](const std::string &path, const std::string &key, Value value) {
        Dict doc = store.get(path).value_or(Dict{});
        doc[key] = std::move(value);
        EXPECT_TRUE(store.put(path, doc));
    };
    // Filled by keep() before each row's change. A record that does not exist is kept as an empty
    // one, and restore() then writes it back as empty.
    Dict kept_state, kept_invite;
    auto keep = [&] {
        kept_state = store.get(state_path).value_or(Dict{});
        kept_invite = store.get(invite_path).value_or(Dict{});
    };
    auto restore = [&] {
        EXPECT_TRUE(store.put(state_path, kept_state));
        EXPECT_TRUE(store.put(invite_path, kept_invite));
        // Clears the creation times for all accounts. Rows that never set them use the same undo,
        // and for those this changes nothing.
        EXPECT_TRUE(store.set_key(server_functions::INVITE_CREATED, Value(Dict{})));
    };
    const double now = f.mock().now();
    struct Row {
        const char *reason;
        std::function<void()> make, undo;
        // `own` types the code shown in the player's own window and `typed` a literal one. A row
        // with neither types the inviter's valid code, so its refusal comes from the changed
        // condition.
        bool own = false;
        std::string typed = "";
    };
    // "offline" has to stay last: its undo does not sign in again, so any row after it would run
    // signed out.
    const Row rows[] = {
        {"bad_code", [] {}, [] {}, false, "MZZZZZZ"},
        {"own_code", [] {}, [] {}, true},
        {"already", [&] { with(invite_path, "invited_by", "someone"); }, restore},
        {"not_linked", [&] { f.mock().provider = "anonymous"; }, [&] { f.mock().provider = "google"; }},
        {"untrusted", [&] { with(state_path, "strikes", 3); }, restore},
        {"too_late",
         [&] {
             // Created 8 * 86400 = 691200 seconds, 8 days, before now, which is past the time for
             // entering a code.
             store.set_key(server_functions::INVITE_CREATED, Value(Dict{{me, now - 8 * 86400}}));
         },
         restore},
        {"too_far",
         [&] {
             with(state_path, "baseline", Dict{{"stage", 30}});
         },
         restore},
        {"inviter_newer",
         [&] {
             // The player is one day old, recent enough not to be "too_late", and the inviter only
             // 60 seconds. The inviter is thus the younger account by 86340 seconds, and that
             // alone is refused.
             store.set_key(server_functions::INVITE_CREATED,
                           Value(Dict{{me, now - 86400}, {inviter.uid, now - 60}}));
         },
         restore},
        {"device_used",
         [&] {
             // The record for this device names another uid, as if a different account had already
             // used a code on it.
             EXPECT_TRUE(store.put(device, Dict{{"uid", "someone"}}));
         },
         [&] { EXPECT_TRUE(store.erase(device)); }},
        {"off", [&] { with("config/app", "invite", false); }, [&] { with("config/app", "invite", true); }},
        {"call_failed", [&] { store.set_key(server_functions::FUNCTIONS_DOWN, Value(true)); },
         [&] { store.set_key(server_functions::FUNCTIONS_DOWN, Value(false)); }},
        {"offline", [&] { f.cloud().sign_out(); }, [] {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.reason);
        // The window is opened before the row's change, so it still offers the field and the
        // refusal comes from the press. keep() also runs after the opening, so whatever that wrote
        // to the records is in the copy.
        invite_ui::show(f.screen(), "community");
        f.run.frames(2);
        auto *field = f.run.find<TextField>("InviteCodeField");
        ASSERT_TRUE(field);
        const std::string own = f.run.find<Label>("InviteCode")->text();
        keep();
        row.make();
        // `own` wins over `typed`, and `typed` over the inviter's code: "bad_code" types MZZZZZZ,
        // "own_code" the text of the InviteCode label, and the rows after them `code`.
        field->set_text(row.own ? own : row.typed.empty() ? code : row.typed);
        f.press("InviteEnter");
        EXPECT_TRUE(f.run.visible("InviteRedeemError"));
        EXPECT_EQ(f.run.find<Label>("InviteRedeemError")->text(), invite_client::reason_text(row.reason));
        EXPECT_EQ(f.title(), invite_ui::TITLE) << "a refusal keeps the window";
        row.undo();
    }
}
