/*
 * Builds the firmament board and the Ember Cradle from the game's state and content. `show` draws
 * either the locked card or the level, progress and ring, with a button to the cradle, whose Back
 * button returns to `show`. Apart from the countdown text nothing is updated in place: a forge or
 * speed-up goes through `firm_act`, which runs the operation and then calls `cradle` again, and
 * changing tab or finishing a countdown calls it too. Callbacks that can fire later, from the
 * timer or an advert, hold NodeRefs and check them before use.
 */
#include "progression/constellation_ui.h"

#include "base/format.h"
#include "cloud/plugin.h"
#include "economy/ad_service.h"
#include "economy/offers.h"
#include "engine/containers.h"
#include "engine/timer.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "progression/constellation.h"
#include "progression/memory_tree.h"
#include "progression/memory_tree_ui.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace constellation_ui {

namespace {

constexpr const char *FIRM_PURPOSE = "Forge stars and engrave them into twelve signs for lasting bonuses.";

// The colour of an element's disc, so the ring reads without art.
Color firm_element_color(std::string_view element) {
    if (element == "fire")
        return Color::bytes(0xd9, 0x54, 0x2b);
    if (element == "water")
        return Color::bytes(0x3f, 0x86, 0xd9);
    if (element == "wind")
        return Color::bytes(0x4f, 0xbf, 0x8a);
    // Earth lands here, and so does any other text, including the empty element `firm_ring` passes
    // when a sign has no definition.
    return Color::bytes(0xb0, 0x8a, 0x4a);
}

// Each need pairs its translated text, with the threshold filled in from the content, with whether
// it is met. Only the memory tree check depends on `now`.
void firm_locked(ScreenHost &host, VBoxContainer &box, const GameState &game, int64_t now) {
    const ContentDB *db = game.data().get();
    const constellation::Firmament &f = constellation::doc(db);
    const std::vector<window_kit::Need> needs{
        {fill(ui_kit::tr_text(box, "Seal mantle awakening %d"), {f.unlock_awakening}),
         constellation::has_last_star(db, game.state())},
        {fill(ui_kit::tr_text(box, "Memory tree levels %d"), {f.memory_tree_levels}),
         constellation::memory_tree_done(db, game.state(), now)},
    };
    window_kit::locked_state(box, window_kit::Icon(), FIRM_PURPOSE, needs);
    window_kit::center_body(box);
    (void)host;
}

// Twelve discs on a circle, sign 1 at the top, then clockwise; the four nebulae in the middle.
void firm_ring(ScreenHost &host, VBoxContainer &box, const GameState &game, int64_t now) {
    const ContentDB *db = game.data().get();
    auto ring = std::make_unique<Control>();
    ring->set_name("FirmamentRing");
    ring->set_custom_minimum_size({RING_SIDE, RING_SIDE});
    ring->set_h_size_flags(SizeFlags{Place::Center, false});
    // With a ring of 320 and discs of 56, the centre is 160 and the radius 160 - 28 = 132, so the
    // outermost disc edges just touch the ring's border instead of sticking out.
    const float centre = RING_SIDE / 2;
    const float radius = centre - SIGN_SIDE / 2;
    for (int64_t index = 1; index <= 12; ++index) {
        const constellation::Sign *sign = constellation::sign_def(db, index);
        // Screen y grows downward, so -90 degrees is the top and a growing angle runs clockwise.
        // Each sign adds 30 degrees: sign 1 is at -90, sign 4 at 0 on the right, sign 7 at 90 at
        // the bottom.
        const double angle = -std::numbers::pi / 2 + double(index - 1) * std::numbers::pi / 6;
        auto disc = std::make_unique<PanelContainer>();
        disc->set_name(fill("FirmamentSign%d", {index}));
        const bool open = constellation::sign_open(db, game.state(), now, index);
        Color color = firm_element_color(sign ? sign->element : "");
        // A closed sign keeps its element's hue, only darker, so the ring still shows which
        // element it belongs to.
        if (!open)
            color = color.darkened(0.6f);
        // The last argument is half the side, 28 of 56, which rounds the square panel into a disc.
        disc->add_theme_stylebox_override("panel", ui_kit::flat(color, ui_kit::GOLD, 2, SIGN_SIDE / 2));
        disc->set_custom_minimum_size({SIGN_SIDE, SIGN_SIDE});
        auto number = ui_kit::plain_label(box, std::to_string(index), ui_kit::FONT_BODY, ui_kit::BONE);
        number->set_horizontal_alignment(TextAlign::Center);
        number->set_vertical_alignment(TextVAlign::Center);
        disc->add_child(std::move(number));
        // The ring is a plain Control, not a container, so each disc gets its size and place by
        // hand.
        disc->set_size({SIGN_SIDE, SIGN_SIDE});
        // Subtracting half a side turns the disc's centre into its top left corner. Sign 1 has its
        // centre at (160, 28) and its corner at (132, 0); sign 4 has its centre at (292, 160) and
        // its corner at (264, 132).
        disc->set_position({centre + radius * float(std::cos(angle)) - SIGN_SIDE / 2,
                            centre + radius * float(std::sin(angle)) - SIGN_SIDE / 2});
        ring->add_child(std::move(disc));
    }
    auto nebulae = std::make_unique<GridContainer>();
    nebulae->set_name("FirmamentNebulae");
    nebulae->set_columns(2);
    for (std::string_view element : constellation::ELEMENTS) {
        auto dot = std::make_unique<PanelContainer>();
        dot->add_theme_stylebox_override("panel",
                                         ui_kit::flat(firm_element_color(element), ui_kit::GOLD, 1, 14));
        dot->set_custom_minimum_size({28, 28});
        nebulae->add_child(std::move(dot));
    }
    // Measured only after the dots are added, since the grid's minimum size comes from them; the
    // position below needs it to centre the grid.
    const Vec2 size = nebulae->combined_minimum_size();
    nebulae->set_size(size);
    nebulae->set_position({centre - size.x / 2, centre - size.y / 2});
    ring->add_child(std::move(nebulae));
    box.add_child(std::move(ring));
    (void)host;
}

// The order must match `constellation::ELEMENTS`: the same tab index picks the name here and the
// element there, so a different order would head one element's forge with another's name.
const char *const FIRM_ELEMENT_NAMES[] = {"Fire", "Water", "Wind", "Earth"};

// Runs an operation as the player's action, then builds the cradle again from the state it left.
void firm_act(ScreenHost &host, int tab, std::function<Dict(GameState &)> op) {
    GameState *game = host.game();
    if (!game)
        return;
    // The lambda holds `op` and `game` by reference, so it may only run while this call is still
    // on the stack. The cradle is rebuilt whatever `op` returned, so a refused operation redraws
    // it as well.
    host._perform([&] { return op(*game); }, "", false);
    cradle(host, tab);
}

// The forge line's one-second tick; the cradle is built again once the forge is done.
void firm_tick(ScreenHost &host, Label &line, int tab, int64_t until) {
    auto timer = std::make_unique<Timer>("EmberCradleTick", 1.0, false);
    Timer *t = timer.get();
    timer->set_autostart(true);
    // A tick can come after the window has closed, so the callback holds NodeRefs and gives up
    // when either node no longer resolves.
    NodeRef host_ref(&host);
    NodeRef line_ref(&line);
    t->timeout.connect([host_ref, line_ref, tab, until] {
        auto *h = host_ref.as<ScreenHost>();
        auto *l = line_ref.as<Label>();
        if (!h || !l || !h->game())
            return;
        // The time left is worked out from the fixed end time on every tick, not counted down, so
        // a late or skipped tick causes no drift: with `until` at 1000 and the clock at 940 it is
        // 60.
        const int64_t left = until - memory_tree::now(*h->game());
        l->set_text(memory_tree_ui::countdown(left));
        // The rebuild is deferred so that it does not run inside the callback of a timer that
        // belongs to the very line being replaced.
        if (left <= 0)
            if (Tree *tree = h->tree())
                tree->defer(h, [host_ref, tab] {
                    if (auto *again = host_ref.as<ScreenHost>())
                        cradle(*again, tab);
                });
    });
    // The label owns the timer, so the ticking ends with the line it updates.
    line.add_child(std::move(timer));
}

void firm_forge_line(ScreenHost &host, VBoxContainer &box, GameState &game, int tab, int64_t now) {
    const ContentDB *db = game.data().get();
    const std::string_view element = constellation::ELEMENTS[size_t(tab)];
    // The settled record is kept in a local because `work` may refer into it. An empty entry for
    // the element means nothing is being forged there, and then no speed-up buttons are built
    // either.
    const Dict record = constellation::settled(db, game.state(), now);
    const Dict &work = json::rec(json::rec(record, "work"), element);
    if (work.empty()) {
        auto idle = ui_kit::label(box, "The crucible is idle.");
        idle->set_name("EmberCradleIdle");
        idle->set_h_size_flags(SizeFlags{Place::Center, false});
        box.add_child(std::move(idle));
        return;
    }
    const int64_t until = json::whole(work, "until");
    auto line =
        ui_kit::plain_label(box, memory_tree_ui::countdown(until - now), ui_kit::FONT_HEADER, ui_kit::GOLD);
    line->set_name("EmberCradleCountdown");
    line->set_h_size_flags(SizeFlags{Place::Center, false});
    // Must come before the line is moved into the box, as `line` is null after that.
    firm_tick(host, *line, tab, until);
    box.add_child(std::move(line));

    const constellation::Firmament &f = constellation::doc(db);
    auto row = std::make_unique<HBoxContainer>();
    row->set_name("EmberCradleSpeedUps");
    row->set_h_size_flags(SizeFlags{Place::Center, false});
    const int64_t ads = constellation::uses_left(db, game.state(), now, "ads");
    GameState *g = &game;
    // The label shows the minutes taken off and the adverts left. Whether the player is free of
    // adverts is asked at the click, not when the button is built.
    auto advert = host._small_button(
        fill("AD -%dm  %d", {f.ad_minutes, ads}),
        [&host, g, tab] {
            NodeRef host_ref(&host);
            PluginRegistry *plugins = host.tree() ? host.tree()->service<PluginRegistry>() : nullptr;
            // The speed-up is applied only in this callback. It keeps the tab of the click, so
            // that element gets the minutes even if another tab has been opened meanwhile, and the
            // cradle is then rebuilt on that tab.
            ad_service::show_at(plugins, ADVERT_PLACEMENT, offers::ad_free(*g), [host_ref, tab] {
                if (auto *h = host_ref.as<ScreenHost>())
                    firm_act(*h, tab, [tab](GameState &gs) {
                        return constellation::speed_up(gs, constellation::ELEMENTS[size_t(tab)], "ads");
                    });
            });
        },
        true, 150, ui_kit::CONTROL_SM);
    advert->set_name("EmberCradleAdvert");
    advert->set_disabled(ads <= 0);
    row->add_child(std::move(advert));
    // This label shows the cost and not the uses left, so running out of paid uses is visible only
    // by the button being disabled.
    auto paid = host._small_button(
        fill("-%dm  %d", {f.premium_minutes, f.premium_cost}),
        [&host, tab] {
            firm_act(host, tab, [tab](GameState &gs) {
                return constellation::speed_up(gs, constellation::ELEMENTS[size_t(tab)], "paid");
            });
        },
        false, 150, ui_kit::CONTROL_SM);
    paid->set_name("EmberCradleDiamond");
    paid->set_disabled(constellation::uses_left(db, game.state(), now, "paid") <= 0);
    row->add_child(std::move(paid));
    box.add_child(std::move(row));
}

// One card per star of the tab's element. Its button has three states, tested in this order: all
// made, not open yet, ready to forge. A star at its maximum therefore shows MAX without its
// opening level being looked at.
void firm_star_cards(ScreenHost &host, VBoxContainer &box, GameState &game, int tab, int64_t now) {
    const ContentDB *db = game.data().get();
    for (const constellation::Star *s : constellation::stars_of(db, constellation::ELEMENTS[size_t(tab)])) {
        auto card = std::make_unique<HBoxContainer>();
        card->set_name("EmberCradleStar_" + s->id);
        const int64_t made = constellation::crafted(db, game.state(), now, s->id);
        auto name = ui_kit::plain_label(box, fill("%s  %d / %d", {s->id, made, s->max}), ui_kit::FONT_BODY,
                                        ui_kit::BONE);
        name->set_h_size_flags(SizeFlags{Place::Fill, true});
        card->add_child(std::move(name));
        std::unique_ptr<Button> action;
        if (made >= s->max) {
            action = host._small_button(
                "MAX", [] {}, false, 120, ui_kit::CONTROL_SM);
            action->set_disabled(true);
        } else if (!constellation::star_open(db, game.state(), now, s->id)) {
            action = host._small_button(
                fill("Lv.%d", {s->open_level}), [] {}, false, 120, ui_kit::CONTROL_SM);
            action->set_disabled(true);
        } else {
            // The click handler outlives this loop, so it takes its own copy of the id instead of
            // relying on `s`.
            const std::string id = s->id;
            action = host._small_button(
                "FORGE",
                [&host, tab, id] {
                    firm_act(host, tab, [id](GameState &gs) { return constellation::craft(gs, id); });
                },
                true, 120, ui_kit::CONTROL_SM);
        }
        // Named once for all three states, so a star's button is found under the same name
        // whichever it shows.
        action->set_name("EmberCradleForge_" + s->id);
        card->add_child(std::move(action));
        box.add_child(std::move(card));
    }
}

} // namespace

void cradle(ScreenHost &host, int tab) {
    GameState *game = host.game();
    VBoxContainer *box = window_kit::window(host, CRADLE_TITLE, CRADLE_NAME);
    if (!box || !game)
        return;
    // Clamped before use because the tab indexes the names and elements with no further check: -1
    // becomes 0 and 7 becomes 3.
    tab = std::clamp(tab, 0, 3);
    // One clock reading serves the whole build, so the forge line and the star cards agree on what
    // is finished.
    const int64_t now = memory_tree::now(*game);
    std::vector<std::string> labels;
    for (const char *name : FIRM_ELEMENT_NAMES)
        labels.emplace_back(ui_kit::tr_text(*box, name));
    window_kit::tab_bar(host, *box, labels, tab, [&host](int i) { cradle(host, i); });
    auto title = ui_kit::filled_label(*box, "%s Crucible", {ui_kit::tr_text(*box, FIRM_ELEMENT_NAMES[tab])},
                                      ui_kit::FONT_HEADER, ui_kit::GOLD);
    title->set_name("EmberCradleCrucible");
    title->set_h_size_flags(SizeFlags{Place::Center, false});
    box->add_child(std::move(title));
    firm_forge_line(host, *box, *game, tab, now);
    firm_star_cards(host, *box, *game, tab, now);
    window_kit::footer_button(
        host, nullptr, "Back", [&host] { show(host); }, false, "EmberCradleBack");
}

void show(ScreenHost &host) {
    GameState *game = host.game();
    VBoxContainer *box = window_kit::window(host, TITLE, NAME);
    if (!box || !game)
        return;
    // Has to come before the reads below, so that the lock check, level, star count and open signs
    // already include forges that were due.
    constellation::collect(*game);
    const ContentDB *db = game->data().get();
    const int64_t now = memory_tree::now(*game);
    if (!constellation::unlocked(db, game->state(), now)) {
        firm_locked(host, *box, *game, now);
        return;
    }
    const int64_t lv = constellation::level(db, game->state(), now);
    auto level = ui_kit::filled_label(*box, "Firmament Lv.%d", {lv}, ui_kit::FONT_HEADER, ui_kit::GOLD);
    level->set_name("FirmamentLevel");
    level->set_h_size_flags(SizeFlags{Place::Center, false});
    box->add_child(std::move(level));
    const int64_t made = constellation::total_crafted(db, game->state(), now);
    // At the highest level there is no next goal, so only the count is shown, as "40 · MAX"; below
    // it the count stands against the next need, as "7 / 10".
    auto progress =
        lv >= constellation::max_level(db)
            ? ui_kit::filled_label(*box, "%d · MAX", {made}, ui_kit::FONT_BODY, ui_kit::BONE)
            : ui_kit::filled_label(*box, "%d / %d", {made, constellation::next_need(db, game->state(), now)},
                                   ui_kit::FONT_BODY, ui_kit::BONE);
    progress->set_name("FirmamentProgress");
    progress->set_h_size_flags(SizeFlags{Place::Center, false});
    box->add_child(std::move(progress));
    firm_ring(host, *box, *game, now);
    window_kit::center_body(*box);
    // Without a tab argument the cradle opens on the first element, fire.
    window_kit::footer_button(
        host, nullptr, "EMBER CRADLE", [&host] { cradle(host); }, true, "FirmamentCradle");
}

} // namespace constellation_ui
