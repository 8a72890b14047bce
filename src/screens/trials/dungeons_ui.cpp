/*
 * Builds the lobby for one dungeon from a single preview, read afresh at each build, so the depth,
 * rewards, multiplier and cost on screen agree with one another. `show` reads the stored picks,
 * asks the rules for the preview and hands it to the `lobby_*` helpers, which add their rows to
 * the page. A press on the dial, an ember reward or a multiplier stores its pick first and then
 * calls `_reopen`, which closes the modal and runs `show` again; no widget is updated in place.
 * `on_enter` is copied into the callbacks that rebuild or enter, so it lasts through the rebuilds
 * until the enter plate uses it.
 */
#include "screens/trials/dungeons_ui.h"

#include "base/big_number.h"
#include "base/clock.h"
#include "base/format.h"
#include "cloud/game_analytics.h"
#include "cloud/plugin.h"
#include "engine/containers.h"
#include "engine/text_layout.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "presentation/actor_portrait.h"
#include "screens/trials/vigil_font_ui.h"
#include "shop/ad_service.h"
#include "shop/dungeon_keys.h"
#include "shop/offers.h"
#include "trials/dungeons.h"
#include "ui/battle_entry.h"
#include "ui/dungeon_kit.h"
#include "ui/flow_chrome_kit.h"
#include "ui/help_sheet.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace dungeons_ui {

namespace {

namespace dk = dungeon_kit;

// Keyed by dungeon id. For an id without a row the lookup gives an empty text, and `show` then
// pins no note.
constexpr std::pair<std::string_view, std::string_view> LOBBY_PURPOSE[] = {
    {"hollow_cave", "Gives EXP to level up your hero."},
    {"mourning_rift", "Gives Soul Splinters to enhance your gear."},
    {"unslain_ember", "Gives Wyrmheart Ash for Wyrmblood pages."},
    {"vigil_grove", "Gives Lantern Oil to level up your spirits."},
    {"drill_yard", "Drill lessons raise your growth limits."},
};
// The keys are matched against `dungeons::EMBER_REWARDS`; a reward listed there but not in this
// table or the next would get a button with a blank name or icon.
constexpr std::pair<std::string_view, std::string_view> EMBER_NAMES[] = {
    {"wyrmheart_ash", "WYRMHEART ASH"},
    {"wyrm_cinder", "WYRM CINDER"},
};
constexpr std::pair<std::string_view, std::string_view> EMBER_ICONS[] = {
    {"wyrmheart_ash", "assets/presentation/icons/wyrmheart_ash.png"},
    {"wyrm_cinder", "assets/presentation/icons/wyrm_cinder.png"},
};
constexpr std::string_view SPLINTER_ICON = "assets/presentation/icons/soul_splinter_v2.png";
constexpr std::string_view OIL_ICON = "assets/presentation/icons/lantern_oil.png";
// Key of the picks inside the host's `meta()`. One entry serves all the dungeons, so the tables in
// it are keyed by dungeon id.
constexpr std::string_view PICKS = "dungeons_ui";
constexpr float LOBBY_FRAME_PAD = 24;

// The first matching row wins. The returned view points into the table, so the table must outlive
// it; the ones in this file are constants. A missing key gives an empty view, not a failure.
std::string_view lobby_find(const auto &table, std::string_view key) {
    for (const auto &[k, v] : table)
        if (k == key)
            return v;
    return "";
}

// Gives either an asset path or, for "xp", a short icon name; the reward button is handed both
// forms. An id not tested here falls back to the splinter icon.
std::string_view lobby_reward_icon(std::string_view id) {
    if (id == "vigil_grove")
        return OIL_ICON;
    if (id == "hollow_cave")
        return "xp";
    return SPLINTER_ICON;
}

// Two decimals and a percent sign.
std::string lobby_percent(double v) {
    // The finite check must come before the clamp, because clamping NaN gives NaN back. Infinity
    // also becomes 0 rather than 100. So 0.5 gives "0.50%", 250 gives "100.00%" and NaN gives
    // "0.00%"; the longest text easily fits the buffer.
    char text[48];
    std::snprintf(text, sizeof text, "%.2f%%", std::isfinite(v) ? std::clamp(v, 0.0, 100.0) : 0.0);
    return text;
}

// Monotonic seconds, so a change of the device's date does not move it; 0 when the services hold
// no clock.
double lobby_now(const ScreenHost &host) {
    const Clock *clock = host.session().services().clock;
    return clock ? double(clock->monotonic_ms()) / 1000.0 : 0.0;
}

// The picks live on the host for as long as the app runs.
Dict &lobby_picks(ScreenHost &host) {
    // Indexing creates the entry on first use, and anything that is not an object is replaced by
    // the defaults. The result is a reference into the host's own data: writing through it changes
    // the stored picks.
    Value &v = host.meta()[PICKS];
    if (!v.is_object())
        v = Dict{{"ember_reward", "wyrmheart_ash"},
                 {"depth_pick", Dict{}},
                 {"depth_top_seen", Dict{}},
                 {"mult_pick", Dict{}}};
    return v.as_object();
}

// A missing entry gives `fallback`. Callers use 0 to mean that no depth was picked, and 1 as the
// plain multiplier.
int64_t lobby_pick(ScreenHost &host, std::string_view table, std::string_view id, int64_t fallback) {
    return json::whole(json::rec(lobby_picks(host), table), id, fallback);
}

// Stores the value as given, without a range check; `show` clamps the multiplier when it reads it
// back.
void lobby_set_pick(ScreenHost &host, std::string_view table, std::string_view id, int64_t value) {
    json::rec_mut(lobby_picks(host), table)[id] = value;
}

// A depth picked at or above the deepest seen follows the deepest when a run opens a new one.
void lobby_follow_depth(ScreenHost &host, std::string_view id, int64_t top) {
    // With 12 seen and 12 picked, a new deepest of 13 erases the pick, so the next read gives 0. A
    // pick of 9 stays, since it lay below the deepest. On the first visit `seen` is 0 and the pick
    // is left alone.
    const int64_t picked = lobby_pick(host, "depth_pick", id, 0);
    const int64_t seen = lobby_pick(host, "depth_top_seen", id, 0);
    if (picked > 0 && seen > 0 && top > seen && picked >= seen)
        json::rec_mut(lobby_picks(host), "depth_pick").erase(id);
    // Must come after the comparison above: stored earlier, `seen` would equal `top` and a newly
    // opened depth would go unnoticed.
    lobby_set_pick(host, "depth_top_seen", id, top);
}

// The ember dungeon is told apart by id, because its rewards are a choice; the others follow the
// preview's `kind`. A kind not handled here leaves the row empty.
void lobby_rewards(ScreenHost &host, Control &box, const std::string &id, const Dict &p,
                   const std::function<void()> &on_enter) {
    auto *row = dk::centered_row(box, "DungeonRewards");
    ScreenHost *h = &host;
    const std::string kind = json::text(p, "kind");
    if (id == "unslain_ember") {
        const std::string picked = json::text(lobby_picks(host), "ember_reward", "wyrmheart_ash");
        for (std::string_view reward : dungeons::EMBER_REWARDS) {
            // Both amounts come from the same preview, so the player can compare the two rewards
            // without switching between them.
            const double amount = json::num(p, reward == "wyrm_cinder" ? "cinder_max" : "reward_max");
            // The click callback runs long after this loop has ended, so it holds its own string.
            const std::string r(reward);
            auto button = dk::reward_button(
                host, std::string(lobby_find(EMBER_ICONS, reward)), BigNumber::short_text(amount),
                std::string(lobby_find(EMBER_NAMES, reward)),
                [h, id, r, on_enter] {
                    // Store first, then rebuild: the new window reads the pick to decide which
                    // button is marked.
                    lobby_picks(*h)["ember_reward"] = r;
                    _reopen(*h, id, on_enter);
                },
                picked == reward);
            button->set_name("EmberReward_" + r);
            row->add(std::move(button));
        }
        // Hidden at once: the label keeps the picked reward's name in the tree under a fixed node
        // name but is not drawn.
        auto line =
            widgets::label(host.kit(), std::string(lobby_find(EMBER_NAMES, picked)), ui_kit::FONT_BADGE);
        line->set_name("EmberRewardLine");
        line->set_visible(false);
        row->add(std::move(line));
        return;
    }
    if (kind == "training") {
        row->add(dk::reward_button(host, "xp", "~" + BigNumber::short_text(json::num(p, "reward_hint")),
                                   "EXP PER HIT"));
        // An absent or empty record means no drop, and so no second button. Grade 3 gives the
        // caption "G3 · SEAL MANTLE", under the chance as a percentage.
        const Dict &drop = json::rec(p, "class_drop");
        if (!drop.empty()) {
            auto button = dk::reward_button(host, "jade", lobby_percent(json::num(drop, "percent")),
                                            fill("G%d · %s", {json::whole(drop, "grade"), "SEAL MANTLE"}));
            button->set_name("CaveClassDrop");
            row->add(std::move(button));
        }
        return;
    }
    if (kind == "score_boss" || kind == "crystal") {
        const std::string name = json::text(p, "reward_name");
        row->add(dk::reward_button(host, std::string(lobby_reward_icon(id)),
                                   BigNumber::short_text(json::num(p, "reward_max")), name));
        // The presence of the key decides, not its value: a per-line amount of 0 would still get
        // its button.
        if (p.contains("per_line")) {
            auto button = dk::reward_button(host, std::string(lobby_reward_icon(id)),
                                            "+" + BigNumber::short_text(json::num(p, "per_line")),
                                            name + " · PER LINE");
            button->set_name("DungeonPerLine");
            row->add(std::move(button));
        }
    }
}

// Needs a running game, which `show` has checked before it calls this. The time chips appear for a
// locked dungeon too; entry cost and keys need it unlocked.
void lobby_info(ScreenHost &host, Control &box, const dungeons::Dungeon &d, const Dict &p, int64_t mult) {
    auto *row = dk::centered_row(box, "DungeonInfo");
    GameState &game = *host.session().game();
    // Falls back to 30 seconds when the preview names no limit. The cast drops the fraction, so
    // 45.9 shows as "45 s".
    row->add(dk::info_chip(host, "clock", fill("%d s", {int64_t(json::num(p, "seconds", 30.0))}),
                           ui_kit::BONE, "TIME LIMIT"));
    if (d.line_seconds)
        row->add(dk::info_chip(host, "hourglass", "+" + fill("%d s", {int64_t(*d.line_seconds)}),
                               ui_kit::BONE, "PER LINE"));
    if (!json::flag(p, "unlocked"))
        return;
    // A run at ×3 costs three entries; `show` compares the entries left with the same number
    // before it offers the plate.
    auto cost = dk::info_chip(host, "key", "×" + std::to_string(mult), ui_kit::BONE, "ENTRY");
    cost->set_name("DungeonEnterCost");
    row->add(std::move(cost));
    // A dungeon without a key colour has no extra runs to show, so the row ends with the cost.
    const std::string_view colour = dungeons::key_color(d.id);
    if (colour.empty())
        return;
    std::string tip =
        std::string(lobby_find(dungeon_keys::NAMES, colour)) + ": extra runs after the free ones";
    // Appends how many of today's key runs are left. With 2 allowed and 1 used the tip ends in "
    // (1/2)"; the lower bound keeps it at " (0/2)" if more were used than the table allows.
    for (const auto &[dungeon, runs] : dungeon_keys::DAILY_KEY_RUNS)
        if (dungeon == d.id && runs > 0)
            tip +=
                fill(" (%d/%d)", {std::max<int64_t>(0, runs - dungeons::key_runs_today(game, d.id)), runs});
    // The chip's number is the stock of keys held, which is separate from the runs left today in
    // its tooltip.
    auto chip = dk::info_chip(host, std::string(dungeon_keys::icon(colour)),
                              BigNumber::short_text(double(dungeon_keys::count(game.state(), colour))),
                              ui_kit::BONE, tip);
    chip->set_name("DungeonKey");
    row->add(std::move(chip));
}

void lobby_ad_entry(ScreenHost &host, Control &box, const std::string &id,
                    const std::function<void()> &on_enter) {
    GameState &game = *host.session().game();
    // Leaves before the offer is reported, so analytics hears of no offer when there is no button.
    if (!dungeons::ad_entry_ready(game, id))
        return;
    // Reported when the button is built, not when it is pressed, so a rebuilt lobby makes this
    // call again.
    game.analytics().ad_offer("dungeon_entry", offers::ad_free(game), lobby_now(host));
    ScreenHost *h = &host;
    // The reward callback may come long after the press. It looks the host up through this
    // reference and gives up if the host or its game is gone by then.
    NodeRef host_ref(&host);
    auto button = widgets::small_button(
        host.kit(), "+1",
        [h, host_ref, id, on_enter] {
            ad_service::show_at(h->adverts(), "dungeon_entry", [host_ref, id, on_enter] {
                auto *screen = host_ref.as<ScreenHost>();
                if (!screen || !screen->session().game())
                    return;
                // The grant's own message is shown whether or not it gave an entry; the rebuild
                // after it brings in the new count.
                screen->feedback()._toast_message(
                    json::text(dungeons::grant_ad_entry(*screen->session().game(), id), "message"));
                _reopen(*screen, id, on_enter);
            });
        },
        false, 120, 56);
    button->set_name("DungeonAdEntry");
    Button *b = box.add(std::move(button));
    dk::red_dot(*b);
}

} // namespace

// Closing comes first, so the new lobby replaces the old one instead of opening over it. If `show`
// then finds no game or no such dungeon, no window is left open.
void _reopen(ScreenHost &host, std::string_view id, std::function<void()> on_enter) {
    host.modals()._close_modal();
    show(host, id, std::move(on_enter));
}

void _help(ScreenHost &host, std::string_view id, std::function<void()> on_enter) {
    ScreenHost *h = &host;
    // Both strings are copies, because the callback runs when the help sheet is left and the
    // caller's view may be gone by then.
    const std::string dungeon(id), page = std::string(help_sheet::DUNGEON_PAGE) + dungeon;
    help_sheet::open(host, page, help_sheet::topic_args(host, page),
                     [h, dungeon, on_enter] { _reopen(*h, dungeon, on_enter); });
}

// Does nothing without a game or for an unknown id. The order below matters: update the depth
// pick, read it, take the preview, then build the rows from that preview.
void show(ScreenHost &host, std::string_view id_view, std::function<void()> on_enter) {
    GameState *game = host.session().game();
    const dungeons::Dungeon *d = game ? dungeons::find(*game, id_view) : nullptr;
    if (!d)
        return;
    const std::string id(id_view);
    ScreenHost *h = &host;

    const int64_t top = dungeons::level_of(game->state(), id);
    // Has to run before the pick is read, or the lobby would show the old depth once more after a
    // deeper one opened.
    lobby_follow_depth(host, id, top);
    const int64_t picked = lobby_pick(host, "depth_pick", id, 0);
    // The enter plate later passes this same `picked`, so the run starts from the value the
    // preview was made with.
    const Dict p = dungeons::preview(*game, id, picked);
    const bool open = json::flag(p, "unlocked");

    dk::Lobby lobby = dk::lobby_page(host, upper_case(d->name), WINDOW,
                                     fill("assets/presentation/world/depth_v1/dungeon_%s_far.png", {id}));
    VBoxContainer &box = *lobby.box;

    auto *top_row = dk::centered_row(box, "DungeonTop");
    if (const double best = json::num(p, "best"); best > 0.0) {
        auto chip =
            dk::info_chip(host, "", std::to_string(int64_t(std::floor(best))), ui_kit::GOLD, "BEST DEPTH");
        chip->set_name("DungeonRecord");
        top_row->add(std::move(chip));
    }
    auto help = widgets::small_button(
        host.kit(), "?", [h, id, on_enter] { _help(*h, id, on_enter); }, false, 56, 56);
    help->set_name("DungeonHelp");
    help->tooltip = "Details";
    dk::header_button(host, *top_row->add(std::move(help)));
    if (const std::string_view purpose = lobby_find(LOBBY_PURPOSE, id); !purpose.empty())
        if (Label *note = dk::pinned_note(host, std::string(purpose)))
            note->set_name("DungeonPurpose");

    // Score bosses name their own boss in the preview; crystals and the remaining kinds use a
    // fixed one.
    const std::string boss = d->kind == dungeons::Kind::ScoreBoss ? json::text(p, "boss_id")
                             : d->kind == dungeons::Kind::Crystal ? std::string("vigil_shard")
                                                                  : std::string("cave_warden");
    // The database may lack the boss, or be absent itself. The boss id then serves as the actor
    // id, as it does for a row without a `visual_id`.
    const Value *def = host.session().db() ? host.session().db()->bosses.if_contains(boss) : nullptr;
    const std::string actor =
        def && def->is_object() ? json::text(def->get_object(), "visual_id", boss) : boss;
    auto scene = dk::arena_scene(id, actor_portrait::portrait(host, actor), 300, 380, "DungeonScene");
    if (Node *art = scene->find("SceneFoe"))
        art->set_name("DungeonArt");
    box.add(std::move(scene));

    auto *cards = dk::centered_row(box, "DungeonCards");
    // A preview without a level gets no dial, and the info card then stands alone in the row.
    if (p.contains("level")) {
        const int64_t level = json::whole(p, "level");
        const int64_t deepest = json::whole(p, "max_level", 1);
        VBoxContainer *dial_card = dk::card_column(*cards, "DungeonDialCard", false);
        // The callbacks keep the level of this build, which stays right because a step rebuilds
        // the window. The two conditions tell the dial which steps exist. The captions are held in
        // range: at depth 1 of 8 they read "DEPTH 1" and "DEPTH 2", at depth 8 "DEPTH 7" and
        // "DEPTH 8".
        HBoxContainer *dial = dk::depth_dial(
            host, *dial_card, "DEPTH", level,
            [h, id, level, on_enter] {
                lobby_set_pick(*h, "depth_pick", id, std::max<int64_t>(1, level - 1));
                _reopen(*h, id, on_enter);
            },
            [h, id, level, on_enter] {
                lobby_set_pick(*h, "depth_pick", id, level + 1);
                _reopen(*h, id, on_enter);
            },
            level > 1, level < deepest, {"DungeonDepthPrev", "DungeonDepthNext"},
            {fill("DEPTH %d", {std::max<int64_t>(1, level - 1)}),
             fill("DEPTH %d", {std::min(deepest, level + 1)})});
        dial->set_name("DungeonDepth");
        if (Node *number = dial->find("DialNumber"))
            number->set_name("DungeonDepthLabel");
    }
    VBoxContainer *info = dk::card_column(*cards, "DungeonInfoCard", true);
    lobby_rewards(host, *info, id, p, on_enter);

    // The lower bound of 1 also keeps the clamp below valid, as its upper limit may not lie under
    // its lower one.
    const int64_t top_mult = open ? std::max<int64_t>(1, json::whole(p, "max_mult", 1)) : 1;
    // The stored pick is left untouched: a pick of 5 under a limit of 3 plays at 3, and returns to
    // 5 once the limit allows it.
    const int64_t mult = std::clamp<int64_t>(lobby_pick(host, "mult_pick", id, 1), 1, top_mult);
    lobby_info(host, box, *d, p, mult);
    lobby_ad_entry(host, box, id, on_enter);

    const int64_t entries = json::whole(p, "entries");
    // With a limit of 1 there is nothing to choose, so the selector is left out.
    if (top_mult > 1)
        dk::entry_mult(
            host, box, "DungeonMultiplier", int(top_mult), int(mult),
            [entries](int m) { return entries >= m; },
            [h, id, on_enter](int m) {
                lobby_set_pick(*h, "mult_pick", id, m);
                _reopen(*h, id, on_enter);
            },
            [](int m) {
                // Fixes the node names: 1 gives "DungeonMultX1", 3 gives "DungeonEnterX3".
                return m == 1 ? std::string("DungeonMultX1") : fill("DungeonEnterX%d", {int64_t(m)});
            });

    auto *actions = dk::centered_row(box, "DungeonActions");
    const int64_t passes = json::whole(p, "passes");
    std::string count;
    // Two of three free entries and four passes read "(2/3)  +4". A locked dungeon shows no count.
    if (open) {
        count = fill("(%d/%d)", {json::whole(p, "free_left"), json::whole(p, "free_entries")});
        if (passes > 0)
            count += "  +" + BigNumber::short_text(double(passes));
    }
    // Dungeons other than the ember one pass an empty reward to `enter`.
    const std::string reward = id == "unslain_ember" ? json::text(lobby_picks(host), "ember_reward") : "";
    auto plate = dk::enter_plate(
        host, open ? std::string("ENTER") : upper_case(dungeons::lock_label(*game, id)), count,
        [h, id, mult, reward, picked, on_enter] {
            // The game is fetched at the press rather than kept from the build, while the
            // multiplier, reward and depth are the ones this window showed.
            battle_entry::answered(*h, dungeons::enter(*h->session().game(), id, mult, false, reward, picked),
                                   on_enter);
        },
        true, "DungeonEnter", !open || entries < mult);
    // The tooltip gives the first reason that applies: locked, too few entries, or, when the run
    // can start, the spare passes. One pass reads "+1 PASS", two read "+2 PASSES".
    if (!open)
        plate->tooltip = host.session().db()
                             ? content_unlocks::message(content_unlocks::gates(*host.session().db()), id,
                                                        host.session().db())
                             : "";
    else if (entries < mult)
        plate->tooltip = "No entries left today.";
    else if (passes > 0)
        plate->tooltip = fill("+%d PASS%s", {passes, passes > 1 ? "ES" : ""});
    dk::ember_button(host, *actions->add(std::move(plate)));

    // Goes into the page's bar rather than its scrolling content box, apart from the rows above.
    auto *tools = dk::centered_row(*lobby.bar, "DungeonTools");
    if (id == "vigil_grove") {
        ScreenHost *h = &host;
        auto font = widgets::small_button(
            host.kit(), "VIGIL FONT", [h] { vigil_font_ui::show(*h); }, false);
        font->set_name("OpenVigilFont");
        tools->add(std::move(font));
    }
    tools->add(dk::settings_button(host, dk::MODAL_ORDER + 1))->set_name("DungeonBattleSettings");

    // The lobby wears the flow frame, whose plate stands in for the backdrop.
    flow_chrome_kit::dress_window(host, LOBBY_FRAME_PAD);
    // Panel, backdrop and cast are tested in turn; if one is missing, the backdrop is left as it
    // is.
    if (PanelContainer *panel = host.modals().modal_panel())
        if (Node *backdrop = panel->find_child("LobbyBackdrop"))
            if (auto *art = dynamic_cast<CanvasItem *>(backdrop))
                art->set_visible(false);
}

} // namespace dungeons_ui
