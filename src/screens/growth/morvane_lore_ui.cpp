/*
 * Draws the trial board and a grade's detail window, reading progress from the rules on each call
 * and keeping none here. `show` lays out one card per grade; tapping a tile calls `_detail` with
 * that tile's chain and grade. There the challenge button hands the chain to the rules' `start`,
 * shows its message and goes to the battle if it succeeded, while the back button builds the board
 * again through `show`. Callbacks hold the host and an owned chain id, and look the game up again
 * when they need it.
 */
#include "screens/growth/morvane_lore_ui.h"

#include "base/format.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "growth/morvane_lore.h"
#include "screens/growth/growth_panel.h"
#include "ui/button_states.h"
#include "ui/dungeon_kit.h"
#include "ui/help_sheet.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/redesign_d_kit.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace morvane_lore_ui {

namespace {

constexpr Color LORE_TILE_FILL = Color::bytes(0x0b, 0x09, 0x08);
constexpr Color LORE_TILE_EDGE = Color::bytes(0x4a, 0x3a, 0x2a);
constexpr float LORE_DIM = 0.3f;

// Puts the chain id into the art path, so "might" gives a file named lore_might.png; a new chain
// therefore needs an icon named after its id.
std::string lore_art(std::string_view chain) {
    return fill(CHAIN_ART, {std::string(chain)});
}

// Builds one tile in one of three states. With 3 grades cleared, grades 1 to 3 are "won"; grade 4
// is "open" if the status names it as the next grade and says it can be fought; anything else is
// "dim". The state is also stored as the `lore_state` mark.
std::unique_ptr<Button> lore_tile(ScreenHost &host, const GameState &game, std::string_view chain,
                                  int64_t grade, float px) {
    const morvane_lore::Document &d = morvane_lore::doc(game);
    auto tile = std::make_unique<Button>(fill("Lore_%s_%d", {std::string(chain), grade}));
    tile->set_custom_minimum_size({px, px});
    button_states::one_look(*tile, ui_kit::flat(LORE_TILE_FILL, LORE_TILE_EDGE, 1, 4));
    auto art = window_kit::_art(window_kit::Icon(lore_art(chain)), px - 8);
    art->set_anchors_and_offsets_preset(LayoutPreset::Center);
    tile->add(std::move(art));
    const morvane_lore::Status st = morvane_lore::status(game, chain);
    const bool won = morvane_lore::cleared(d, game.state(), chain) >= grade;
    const bool open = !won && st.grade == grade && st.ok;
    tile->set_meta("lore_state", won ? "won" : open ? "open" : "dim");
    if (!won && !open)
        tile->set_modulate(Color(LORE_DIM, LORE_DIM, LORE_DIM, 1));
    // Caption and red dot share this branch, so a tile under 64 px or of the "beyond" chain gets
    // neither, whatever its state.
    if ((won || open) && px >= 64 && chain != "beyond") {
        const std::string caption = won ? "Mastered" : "CHALLENGE";
        auto tag = ui_kit::label(host, caption, 14, WHITE);
        tag->set_name("LoreTag");
        tag->set_outline(5, Color(0, 0, 0, 1));
        tag->set_horizontal_alignment(TextAlign::Center);
        tag->set_anchors_and_offsets_preset(LayoutPreset::BottomWide);
        tag->set_offsets(Sides(0, -28, 0, -2));
        Label *placed = tile->add(std::move(tag));
        ui_kit::_fit_now(*placed, caption, px - 10, 14, 9, false);
        if (open)
            dungeon_kit::red_dot(*tile);
    }
    ScreenHost *h = &host;
    // `chain` is only a view, and the tap comes long after this call returns, so the callback
    // needs its own copy. Dim tiles are connected too: their detail window can be read before the
    // trial opens.
    const std::string id(chain);
    tile->pressed.connect([h, id, grade] { _detail(*h, id, grade); });
    return tile;
}

} // namespace

bool any_ready(const GameState &game) {
    return morvane_lore::any_ready(game);
}

// Does nothing without a running game or when the window cannot be made. Each call reads the
// progress afresh, which is why the help sheet and the back button can simply call it again.
void show(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    VBoxContainer *box = window_kit::window(host, "MORVANE LORE", NAME);
    if (!box)
        return;
    redesign_d_kit::skin_deferred(*box);
    const morvane_lore::Document &d = morvane_lore::doc(*game);
    const Dict &state = game->state();
    ScreenHost *h = &host;
    help_sheet::button(host, *box, "morvane_lore", [h] { show(*h); });

    auto *cap = dungeon_kit::centered_row(*box, "LoreCap", 8);
    cap->add(window_kit::_art(window_kit::Icon(DEATHBLOW_ART), 48));
    const std::string limit =
        growth_panel::wallet_number(game, double(morvane_lore::death_strike_cap(d, state)));
    auto cap_text = ui_kit::filled_label(host, "Lv %s", {limit}, ui_kit::FONT_HEADER, ui_kit::GOLD);
    cap_text->set_name("LoreCapText");
    cap->add(std::move(cap_text));
    cap->tooltip = fill(ui_kit::tr_text(*box, "Deathblow max Lv %s"), {limit});

    const int64_t done = morvane_lore::complete(d, state);
    const int64_t beyond = morvane_lore::cleared(d, state, "beyond");
    // Shows two grades past the further of the completed grade and the "beyond" progress, but no
    // more than "might" has. With 3 completed and 1 cleared in "beyond" that is max(3, 1) + 2 = 5
    // cards; a new player sees 2.
    const int64_t shown = std::min(morvane_lore::grades(d, "might"), std::max(done, beyond) + 2);
    for (int64_t grade = 1; grade <= shown; ++grade) {
        VBoxContainer *card = dungeon_kit::card_column(*box, fill("LoreGrade_%d", {grade}));
        auto *head = card->make_child<HBoxContainer>("LoreGradeHead");
        auto title = ui_kit::filled_label(host, "Grade %d", {grade}, ui_kit::FONT_BODY, ui_kit::MUTED);
        title->set_h_size_flags(EXPAND_FILL);
        head->add(std::move(title));
        head->add(lore_tile(host, *game, "beyond", grade, SMALL_TILE));
        auto *tiles = dungeon_kit::centered_row(*card, "LoreTiles", 12);
        for (std::string_view chain : morvane_lore::CHAINS)
            tiles->add(lore_tile(host, *game, chain, grade, LARGE_TILE));
        auto *reward = card->make_child<HBoxContainer>("LoreReward");
        reward->set_alignment(BoxAlign::Center);
        reward->add(window_kit::_art(window_kit::Icon(DEATHBLOW_ART), 30));
        const bool complete = done >= grade;
        // A completed grade drops the "at completion" tail and turns gold. The amount is the step
        // times the grade, so a step of 10 would read +30 on grade 3.
        const std::string tail = complete ? std::string() : ui_kit::tr_text(*box, " at completion");
        auto line = ui_kit::plain_label(
            host, fill(ui_kit::tr_text(*box, "Deathblow max Lv +%d%s"), {d.grade_cap_step * grade, tail}),
            ui_kit::FONT_BODY, complete ? ui_kit::GOLD : ui_kit::BONE);
        line->set_name("LoreRewardText");
        reward->add(std::move(line));
    }
}

// An unknown chain id is rejected here, because `index` picks the title and the stat name below. A
// grade without a row still opens the window, with a need and a duration of 0.
void _detail(ScreenHost &host, std::string_view chain, int64_t grade) {
    GameState *game = host.session().game();
    const std::optional<size_t> index = morvane_lore::chain_index(chain);
    if (!game || !index)
        return;
    const morvane_lore::Document &d = morvane_lore::doc(*game);
    const morvane_lore::Grade *row = morvane_lore::row(d, chain, grade);
    VBoxContainer *box = window_kit::window(
        host, std::string(morvane_lore::TITLE[*index]) + " " + std::to_string(grade), DETAIL);
    if (!box)
        return;
    redesign_d_kit::skin_deferred(*box);
    auto *art_row = dungeon_kit::centered_row(*box, "LoreDetailArt");
    auto art = window_kit::_art(window_kit::Icon(lore_art(chain)), 96);
    art->set_filter(CanvasItem::FilterMode::Nearest);
    art_row->add(std::move(art));
    const bool beyond = chain == "beyond";
    const int64_t need = row ? row->need : 0;
    const auto line = [&](std::string text, const std::string &name, Color color) {
        auto label = ui_kit::plain_label(host, std::move(text), ui_kit::FONT_BODY, color);
        label->set_name(name);
        label->set_horizontal_alignment(TextAlign::Center);
        label->set_h_size_flags(EXPAND_FILL);
        box->add(std::move(label));
    };
    if (beyond) {
        line(fill(ui_kit::tr_text(*box, "Complete grade %d"), {grade}), "LoreNeed", ui_kit::BONE);
        line(fill(ui_kit::tr_text(*box, "Deathblow max Lv +%d"), {d.beyond_cap_step * grade}), "LoreGain",
             ui_kit::BONE);
    } else {
        const std::string stat = ui_kit::tr_text(*box, morvane_lore::STAT_NAME[*index]);
        line(fill(ui_kit::tr_text(*box, "Reach %s Lv %s"),
                  {stat, growth_panel::wallet_number(game, double(need))}),
             "LoreNeed", ui_kit::BONE);
        // The reward is cut to a whole number before it is formatted: 12.7 reads as +12.
        const double gain = std::floor(morvane_lore::reward(d, chain, grade));
        line(fill(ui_kit::tr_text(*box, "%s +%s"), {stat, growth_panel::wallet_number(game, gain)}),
             "LoreGain", ui_kit::BONE);
    }
    const morvane_lore::Status st = morvane_lore::status(*game, chain);
    const bool won = morvane_lore::cleared(d, game->state(), chain) >= grade;
    // The status describes only the chain's next grade, so its have and need counts are shown for
    // that grade alone. Opening grade 5 while grade 4 is next shows no progress line and leaves
    // the button disabled.
    const bool next = st.grade == grade && !won;
    if (next)
        line(fill("%s / %s", {growth_panel::wallet_number(game, double(st.have)),
                              growth_panel::wallet_number(game, double(st.need))}),
             "LoreProgress", st.have >= st.need ? ui_kit::GOLD : ui_kit::MUTED);
    const bool can = next && st.ok;
    const std::string caption =
        won ? std::string("MASTERED")
            : fill(ui_kit::tr_text(*box, "CHALLENGE  ·  %ds"), {int64_t(row ? std::floor(row->seconds) : 0)});
    ScreenHost *h = &host;
    const std::string id(chain);
    auto *actions = dungeon_kit::centered_row(*box, "LoreDetailActions");
    auto challenge = widgets::small_button(
        host.kit(), caption,
        [h, id] {
            // The game is fetched again at the tap, since the session may have changed while the
            // window stood open.
            GameState *g = h->session().game();
            if (!g)
                return;
            // `start` receives the chain but not the grade, so the rules decide which grade is
            // fought. The message is shown on success and on refusal alike; only an "ok" result
            // closes the window and then opens the battle.
            const Dict result = morvane_lore::start(*g, id);
            h->feedback()._toast_message(json::text(result, "message"));
            if (json::flag(result, "ok")) {
                h->modals()._close_modal();
                h->routes()._navigate(HostRoutes::ROUTE_BATTLE);
            }
        },
        can, 300, 64);
    challenge->set_name("LoreChallenge");
    challenge->set_disabled(!can);
    actions->add(std::move(challenge));
    auto back = widgets::small_button(
        host.kit(), "BACK", [h] { show(*h); }, false, 200, 56);
    back->set_name("LoreBack");
    box->add(std::move(back))->set_h_size_flags(SizeFlags{Place::Center, false});
}

} // namespace morvane_lore_ui
