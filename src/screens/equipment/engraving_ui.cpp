/*
 * Builds the engraving window, where gems from a pouch are fitted into the cells of a soul
 * weapon's board, and turns its taps into calls on the engraving rules. `show` draws the whole
 * window afresh from the game state; a tap that changes something updates the game or the marks
 * and ends in `show` again. What must outlive a rebuild sits in three marks on the host: the
 * board's index, the picked gem's uid and its rotation. `show` repairs those marks before it
 * builds the board, the chaos bar, the pouch and the picked gem's actions from them. With no owned
 * board it draws the locked page instead.
 */
#include "screens/equipment/engraving_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "combat/acc_dodge_pct.h"
#include "engine/canvas.h"
#include "engine/containers.h"
#include "engine/text_layout.h"
#include "engine/widgets.h"
#include "equipment/soul_weapons.h"
#include "game/game_state.h"
#include "screens/equipment/soul_forge_ui.h"
#include "ui/button_states.h"
#include "ui/help_sheet.h"
#include "ui/host_feedback.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/relic_menu_controls.h"
#include "ui/screen_content.h"
#include "ui/screen_host.h"
#include "ui/stat_icons.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace engraving_ui {

namespace {

using engraving::Cell;

constexpr Color ENGRAVE_CHAOS = Color::bytes(0xc9, 0xa6, 0xff);
constexpr Color ENGRAVE_FREE_CELL = Color::bytes(0x24, 0x1d, 0x2c);
// The largest side of a pouch slot; narrow screens get less. A host 360 wide gives floor((360 -
// 64) / 4 - 6) = 68, one 480 wide would give 98 and is held to 84.
constexpr float ENGRAVE_POUCH_SLOT = 84;
// The margin around the gem art as a share of its square, so that the rarity plate shows as a rim.
constexpr float ENGRAVE_GEM_INSET = 0.14f;

// The uid of the picked gem; an unset mark, or one that is not a string, reads as "" and means
// that none is picked.
std::string engrave_selected(const ScreenHost &host) {
    const Value v = host.get_meta(SELECTED_MARK, Value(""));
    return v.is_string() ? std::string(v.get_string()) : std::string();
}

int64_t engrave_whole_mark(const ScreenHost &host, std::string_view key) {
    return json::whole(host.get_meta(key, Value(0)), 0);
}

// A rarity outside the list, or an entry that is not a readable colour, falls back to grey.
Color engrave_rarity_colour(const engraving::Rules &rules, int64_t rarity) {
    const List &colours = json::list(rules.doc, "rarity_colors");
    if (rarity >= 0 && size_t(rarity) < colours.size() && colours[size_t(rarity)].is_string())
        if (auto c = Color::from_hex(colours[size_t(rarity)].get_string()))
            return *c;
    return Color::bytes(0xb8, 0xb8, 0xb8);
}

// An empty result means there is no plate; callers test for it before asking for the picture.
std::string engrave_rarity_plate(const engraving::Rules &rules, int64_t rarity) {
    const List &plates = json::list(rules.doc, "rarity_plates");
    if (rarity >= 0 && size_t(rarity) < plates.size() && plates[size_t(rarity)].is_string())
        return std::string(plates[size_t(rarity)].get_string());
    return "";
}

// One gem's face in a square: the rarity plate filling it and the tinted gem art inset, or, without
// the pictures, a square drawn in the gem's colour.
std::unique_ptr<Control> engrave_gem_face(ScreenHost &host, const engraving::Rules &rules, const Dict &gem,
                                          float side) {
    const int64_t rarity = json::whole(gem, "rarity");
    const Color tint = gem_tint(engrave_rarity_colour(rules, rarity));
    const engraving::Rules::Shape *shape = rules.shape(json::text(gem, "shape"));
    auto face = std::make_unique<Control>("GemFace");
    face->set_custom_minimum_size({side, side});
    face->set_mouse_filter(MouseFilter::Ignore);
    const std::string plate = engrave_rarity_plate(rules, rarity);
    // The plate goes in first so that the gem lies over it, and is left out when its picture
    // cannot be had.
    if (!plate.empty() && widgets::hud_picture(host.kit(), plate)) {
        auto back = soul_forge_ui::_art(host, plate, side);
        back->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        face->add_child(std::move(back));
    }
    // Rounded down to whole pixels: a side of 64 gives an inset of 8 and art 48 wide, a side of 54
    // gives 7 and 40.
    const float inset = std::floor(side * ENGRAVE_GEM_INSET);
    auto art = soul_forge_ui::_art(host, shape ? shape->gem : std::string(), side - 2 * inset, tint);
    art->set_anchors_and_offsets_preset(LayoutPreset::FullRect, inset);
    face->add_child(std::move(art));
    return face;
}

// The common end of the taps that change the game: cue, toast, then a full rebuild. The action has
// already run, as its result is the argument. A failure shows its message, while a success shows
// one only if the text contains "whole", so rewording that message in the rules would silence the
// toast.
void engrave_after(ScreenHost &host, const Dict &result, std::string_view cue) {
    const bool ok = json::flag(result, "ok");
    host.feedback().play_ui_cue(ok ? cue : "error");
    const std::string message = json::text(result, "message");
    if (!message.empty() && (!ok || message.find("whole") != std::string::npos))
        host.feedback()._toast_message(message);
    host.session().clear_page_signature();
    host.session()._update_hud();
    show(host);
}

// A tap on a covered cell takes its gem off the board, even while another is picked; a tap on a
// free cell tries to set the picked gem there.
void engrave_cell_tap(ScreenHost &host, const std::string &weapon, Cell at) {
    GameState &game = *host.session().game();
    const engraving::Rules &rules = engraving::rules(game);
    const auto covered = engraving::occupied(rules, game.state(), weapon);
    if (auto it = covered.find(at); it != covered.end()) {
        engrave_after(host, engraving::lift(game, weapon, it->second), "upgrade");
        return;
    }
    const std::string uid = engrave_selected(host);
    if (uid.empty()) {
        host.feedback()._toast_message("Choose a gem from the pouch.");
        return;
    }
    const int64_t rot = engrave_whole_mark(host, ROT_MARK);
    const Dict view = engraving::view(game.state());
    const Dict &gem = json::rec(json::rec(view, "pieces"), uid);
    // The tapped cell need not be the gem's corner: the placements that cover it are tried in
    // turn, each checked by the rules.
    const auto origin =
        placement_origin(engraving::shape_cells(rules, json::text(gem, "shape"), rot), at, [&](Cell o) {
            return engraving::can_place(game, game.state(), weapon, uid, o, rot);
        });
    if (!origin) {
        host.feedback().play_ui_cue("error");
        host.feedback()._toast_message("The gem does not fit there.");
        return;
    }
    // The marks are cleared before the rebuild inside `engrave_after`, so the window comes back
    // with nothing picked. `uid` and `rot` are local copies and still hold the gem's values for
    // the placing.
    host.set_meta(SELECTED_MARK, Value(""));
    host.set_meta(ROT_MARK, Value(0));
    engrave_after(host, engraving::place(game, weapon, uid, *origin, rot), "engrave");
}

// The soul weapon whose forging opens the boards.
std::string engrave_gate(const GameState &game) {
    const engraving::Rules &rules = engraving::rules(game);
    const std::vector<std::string> &order = game.part<SoulWeapons>().order();
    // An index outside the weapon order gives "", so callers must cope with a gate that has no
    // recipe or board.
    return rules.unlock_index >= 0 && size_t(rules.unlock_index) < order.size()
               ? order[size_t(rules.unlock_index)]
               : "";
}

// Falls back to the id when the weapon has no recipe or its recipe no name.
std::string engrave_gate_name(const GameState &game) {
    const std::string gate = engrave_gate(game);
    const Dict *recipe = game.part<SoulWeapons>().recipe(gate);
    return recipe ? json::text(*recipe, "name", gate) : gate;
}

// The page for a player without a board: the gate weapon darkened, a card leading to the soul
// forge, the reason, and a preview of what a full board gives.
void engrave_locked(ScreenHost &host, VBoxContainer &box, GameState &game) {
    const engraving::Rules &rules = engraving::rules(game);
    const std::string gate = engrave_gate(game);
    const std::string name = engrave_gate_name(game);
    auto art =
        soul_forge_ui::_art(host, game.part<SoulWeapons>().icon(gate), 128, Color{0.42f, 0.42f, 0.42f, 1});
    art->set_name("EngravingLockedArt");
    art->set_h_size_flags({Place::Center, false});
    box.add_child(std::move(art));
    window_kit::CardSpec card;
    card.name = "EngravingLockedCard";
    card.compact = true;
    card.icon = window_kit::Icon(window_kit::LOCK_ICON);
    card.title = name;
    window_kit::ActionSpec go{"go", "EngravingToForge"};
    go.text = "SOUL FORGE";
    go.width = 170;
    go.height = window_kit::COMPACT_ROW_ICON;
    go.call = [&host] { soul_forge_ui::show(host); };
    card.action = std::move(go);
    window_kit::list_card(host, box, card);
    auto line = window_kit::_row_label(host, locked_reason(game));
    line->set_name("EngravingLockedLine");
    line->set_horizontal_alignment(TextAlign::Center);
    box.add_child(std::move(line));
    // The preview needs the gate weapon's board for its figures and is left out when there is
    // none.
    if (const engraving::Rules::Board *board = rules.board(gate)) {
        window_kit::section_header(box, "Fill every cell");
        auto row = std::make_unique<HBoxContainer>("EngravingPreview");
        row->set_h_size_flags({Place::Center, false});
        row->add_theme_constant_override("separation", 12);
        const ScreenContent *content = host.session().screen_content();
        FileSystem *pack = host.session().services().pack;
        for (const auto &[stat, value] :
             {std::pair{"attack", board->atk_bonus}, std::pair{"health", board->hp_bonus}}) {
            // Without the content tables or the asset pack the chip gets an empty icon path and
            // still shows its figure.
            const std::string icon =
                content && pack ? stat_icons::for_id(content->stat_icons, *pack, stat) : std::string();
            row->add_child(window_kit::reward_chip(host, window_kit::Icon(icon), pct_text(value)));
        }
        box.add_child(std::move(row));
    }
}

// `weapon` must have a board in the rules, as the pointer is followed unchecked; `show` passes one
// of the owned boards.
void engrave_board(ScreenHost &host, VBoxContainer &box, GameState &game, const std::string &weapon,
                   const Dict &view) {
    const engraving::Rules &rules = engraving::rules(game);
    const engraving::Rules::Board &board = *rules.board(weapon);
    // Maps each covered cell to the uid of the gem on it; cells missing from the map are free.
    const auto covered = engraving::occupied(rules, game.state(), weapon);
    const Dict &pieces = json::rec(view, "pieces");
    auto grid = std::make_unique<GridContainer>("EngravingBoard");
    grid->set_columns(int(std::max<int64_t>(1, board.width)));
    grid->add_theme_constant_override("h_separation", 2);
    grid->add_theme_constant_override("v_separation", 2);
    grid->set_h_size_flags({Place::Center, false});
    // Wider boards get smaller cells to limit the row: four columns take 4 * 64 + 3 * 2 = 262,
    // five take 5 * 54 + 4 * 2 = 278.
    const float side = board.width <= 4 ? 64 : 54;
    // Looked up once here rather than for every free cell.
    const bool cell_art = bool(widgets::hud_picture(host.kit(), CELL_ART));
    // The grid fills row by row, so `y` must be the outer loop for the cells to land where the
    // rules place them.
    for (int64_t y = 0; y < board.height; ++y)
        for (int64_t x = 0; x < board.width; ++x) {
            // A hole in the board still needs a child of full size; without it the later cells
            // would slide one column to the left.
            if (!board.cell(x, y)) {
                auto gap = std::make_unique<Control>("CellGap");
                gap->set_custom_minimum_size({side, side});
                gap->set_mouse_filter(MouseFilter::Ignore);
                grid->add_child(std::move(gap));
                continue;
            }
            auto cell = std::make_unique<Button>(fill("Cell_%d_%d", {x, y}));
            cell->set_custom_minimum_size({side, side});
            cell->set_meta("compact_marker", Value(true));
            button_states::one_look(*cell,
                                    window_kit::_cell_style(ENGRAVE_FREE_CELL, window_kit::CELL_EDGE, 1));
            // Every cell a gem covers gets a face of its own, so a gem of three cells shows three.
            if (auto it = covered.find(Cell{x, y}); it != covered.end()) {
                auto face = engrave_gem_face(host, rules, json::rec(pieces, it->second), side);
                face->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
                cell->add_child(std::move(face));
                cell->set_meta("gem", Value(it->second));
            } else if (cell_art) {
                auto art = soul_forge_ui::_art(host, CELL_ART, side);
                art->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
                cell->add_child(std::move(art));
            }
            const Cell at{x, y};
            // The handler keeps its own copies of the weapon and the cell, as the loop's values
            // are gone when it runs.
            cell->pressed.connect([&host, weapon, at] { engrave_cell_tap(host, weapon, at); });
            grid->add_child(std::move(cell));
        }
    box.add_child(std::move(grid));
}

// The currency bar with the forge button, and the chaos level button below it. Amounts are
// shortened for display, while the buttons are enabled from the exact numbers.
void engrave_chaos(ScreenHost &host, VBoxContainer &box, GameState &game, const Dict &view) {
    const engraving::Rules &rules = engraving::rules(game);
    const Dict &state = game.state();
    const int64_t chaos = json::whole(view, "chaos");
    const int64_t cost = engraving::roll_cost(game, state);
    // Forging adds to the pouch, so a full pouch disables the button however much chaos there is.
    const bool full = int64_t(json::list(view, "inventory").size()) >= rules.inventory_slots;
    auto bar = std::make_unique<HBoxContainer>("EngravingChaosBar");
    bar->add_theme_constant_override("separation", 8);
    bar->set_h_size_flags({Place::Center, false});
    bar->add_child(soul_forge_ui::_art(host, CHAOS_ASH_ART, 36, ENGRAVE_CHAOS));
    auto amount =
        ui_kit::plain_label(host, BigNumber::short_text(double(chaos)), ui_kit::FONT_BODY, ENGRAVE_CHAOS);
    amount->set_name("EngravingChaos");
    amount->set_v_size_flags({Place::Center, false});
    bar->add_child(std::move(amount));
    auto forge = widgets::small_button(
        host.kit(), fill("FORGE GEM · %s", {BigNumber::short_text(double(cost))}),
        [&host] { engrave_after(host, engraving::forge_piece(*host.session().game()), "forge"); }, true);
    forge->set_name("EngravingForge");
    forge->set_disabled(chaos < cost || full);
    bar->add_child(std::move(forge));
    box.add_child(std::move(bar));
    const int64_t level = engraving::chaos_level(game, state);
    // Levels count up to the number of rows: with five rows, level 5 is the peak. The caption then
    // drops its price and the button is disabled.
    const bool peak = level >= int64_t(rules.levels.size());
    const int64_t up = engraving::level_row(game, state).level_up_cost;
    auto raise = widgets::small_button(
        host.kit(),
        fill("CHAOS LV. %d%s", {level, peak ? std::string() : " · " + BigNumber::short_text(double(up))}),
        [&host] { engrave_after(host, engraving::raise_chaos_level(*host.session().game()), "upgrade"); },
        false);
    raise->set_name("EngravingChaosLevel");
    raise->set_disabled(peak || chaos < up);
    raise->set_h_size_flags({Place::Center, false});
    box.add_child(std::move(raise));
}

// Draws a button for each slot the rules allow, filled or not, so the pouch keeps its shape as
// gems come and go. Tapping a gem picks it, and tapping the picked one turns it.
void engrave_pouch(ScreenHost &host, VBoxContainer &box, GameState &game, const Dict &view,
                   const std::string &selected, int64_t rot) {
    const engraving::Rules &rules = engraving::rules(game);
    const List &inventory = json::list(view, "inventory");
    const Dict &pieces = json::rec(view, "pieces");
    auto pouch = std::make_unique<GridContainer>("GemPouch");
    pouch->set_columns(4);
    pouch->add_theme_constant_override("h_separation", 6);
    pouch->add_theme_constant_override("v_separation", 6);
    pouch->set_h_size_flags({Place::Center, false});
    // Four slots always fit across the screen.
    const float slot = std::min(ENGRAVE_POUCH_SLOT, std::floor((host.size().x - 64) / 4 - 6));
    for (int64_t i = 0; i < rules.inventory_slots; ++i) {
        const std::string uid = size_t(i) < inventory.size() && inventory[size_t(i)].is_string()
                                    ? std::string(inventory[size_t(i)].get_string())
                                    : "";
        auto button = std::make_unique<Button>(fill("Pouch_%d", {i}));
        button->set_custom_minimum_size({slot, slot});
        // A uid with no record among the pieces is treated like an empty slot. The pointer reaches
        // into `view`, which the caller keeps alive during the build.
        const Dict *gem = uid.empty()               ? nullptr
                          : pieces.if_contains(uid) ? &pieces.at(uid).get_object()
                                                    : nullptr;
        if (!gem) {
            relic_menu_controls::icon(*button, false);
            button->set_disabled(true);
            pouch->add_child(std::move(button));
            continue;
        }
        const bool picked = uid == selected;
        relic_menu_controls::icon(*button, picked);
        const int64_t rarity = json::whole(*gem, "rarity");
        const engraving::Rules::Shape *shape = rules.shape(json::text(*gem, "shape"));
        const std::string plate = engrave_rarity_plate(rules, rarity);
        // The picked gem is drawn in its current rotation, the others unturned. A missing plate or
        // gem picture is passed as an empty texture, for which the glyph has a drawn form.
        auto glyph = std::make_unique<PieceGlyph>(
            rules, json::text(*gem, "shape"), picked ? rot : 0, rarity,
            plate.empty() ? TextureRef() : widgets::hud_picture(host.kit(), plate),
            shape && !shape->gem.empty() ? widgets::hud_picture(host.kit(), shape->gem) : TextureRef());
        glyph->set_anchors_and_offsets_preset(LayoutPreset::FullRect, 4);
        // Without this the glyph, which covers the button, would take the tap.
        glyph->set_mouse_filter(MouseFilter::Ignore);
        button->add_child(std::move(glyph));
        button->set_meta("gem", Value(uid));
        // A first tap picks the gem at rotation 0; further taps go 1, 2, 3 and back to 0. The
        // captured `picked` and `rot` belong to this build, and the rebuild at the end supplies
        // fresh ones.
        button->pressed.connect([&host, uid, picked, rot] {
            host.set_meta(SELECTED_MARK, Value(uid));
            host.set_meta(ROT_MARK, Value(picked ? (rot + 1) % 4 : 0));
            show(host);
        });
        pouch->add_child(std::move(button));
    }
    box.add_child(std::move(pouch));
}

// The line of facts and the four actions for the picked gem. `show` calls it after checking that
// the uid is in the pouch.
void engrave_selection(ScreenHost &host, VBoxContainer &box, GameState &game, const Dict &view,
                       const std::string &uid, int64_t rot) {
    const engraving::Rules &rules = engraving::rules(game);
    const Dict &gem = json::rec(json::rec(view, "pieces"), uid);
    const engraving::Rules::Shape *shape = rules.shape(json::text(gem, "shape"));
    const int64_t rarity = json::whole(gem, "rarity");
    const int64_t level = json::whole(gem, "level", 1);
    const int64_t chaos = json::whole(view, "chaos");
    const std::string rarity_name = rarity >= 0 && size_t(rarity) < rules.rarities.size()
                                        ? rules.rarities[size_t(rarity)]
                                        : std::string();
    // An unknown shape leaves the stat empty, and its value is then written as a plain percentage.
    const std::string stat = shape ? std::string(engraving::STATS[shape->stat]) : std::string();
    auto info = ui_kit::label(
        host,
        fill("%s %s · %s · %s",
             {upper_case(rarity_name), shape ? shape->label : std::string(), fill("Lv. %d", {level}),
              gem_value_text(&game, stat, engraving::piece_value(rules, gem))}),
        ui_kit::FONT_BODY, engrave_rarity_colour(rules, rarity));
    info->set_name("GemInfo");
    info->set_horizontal_alignment(TextAlign::Center);
    box.add_child(std::move(info));
    auto row = std::make_unique<HBoxContainer>("GemActions");
    row->add_theme_constant_override("separation", 6);
    // Names a button and lets it share the row's width evenly with the others added this way.
    auto add = [&row](std::unique_ptr<Button> b, const char *name, bool disabled) {
        b->set_name(name);
        b->set_disabled(disabled);
        b->set_h_size_flags(EXPAND_FILL);
        row->add_child(std::move(b));
    };
    add(widgets::small_button(
            host.kit(), "ROTATE",
            [&host, rot] {
                // The same quarter turn as tapping the picked gem in the pouch.
                host.set_meta(ROT_MARK, Value((rot + 1) % 4));
                show(host);
            },
            false),
        "GemRotate", false);
    const int64_t level_cost = engraving::level_cost(rules, gem);
    add(widgets::small_button(host.kit(), fill("LV + · %d", {level_cost}),
                              [&host, uid] {
                                  engrave_after(host, engraving::level_up(*host.session().game(), uid),
                                                "upgrade");
                              }),
        "GemLevel", level >= rules.max_level || chaos < level_cost);
    // A reroll is priced by `roll_cost`, the same figure the forge button shows.
    add(widgets::small_button(
            host.kit(), "REROLL",
            [&host, uid] { engrave_after(host, engraving::reroll(*host.session().game(), uid), "upgrade"); },
            false),
        "GemReroll", chaos < engraving::roll_cost(game, game.state()));
    // Added by hand rather than through `add`, so it stays narrow while the other three expand.
    // The marks are cleared before the gem is discarded, because the rebuild that follows must not
    // find it picked.
    auto shatter = widgets::small_button(
        host.kit(), "X",
        [&host, uid] {
            host.set_meta(SELECTED_MARK, Value(""));
            host.set_meta(ROT_MARK, Value(0));
            engrave_after(host, engraving::discard(*host.session().game(), uid), "upgrade");
        },
        false, 56);
    shatter->set_modulate(ui_kit::RED);
    shatter->set_name("GemShatter");
    row->add_child(std::move(shatter));
    box.add_child(std::move(row));
}

} // namespace

// Holds a saved index within the boards there are: with three boards, 5 becomes 2 and -1 becomes
// 0. The zero case comes first because `std::clamp` is undefined when the upper bound lies below
// the lower.
int64_t clamp_board(int64_t index, size_t boards) {
    if (boards == 0)
        return 0;
    return std::clamp<int64_t>(index, 0, int64_t(boards) - 1);
}

// Tries each cell of the shape in turn as the one under the finger and returns the first origin
// that `fits` accepts. For cells (0,0) and (1,0) and a tap on (3,2), it tests origin (3,2), then
// (2,2). The order of `cells` thus decides between several fitting places; none fitting, or no
// cells, gives nothing.
std::optional<Cell> placement_origin(const std::vector<Cell> &cells, Cell tapped,
                                     const std::function<bool(Cell)> &fits) {
    for (const Cell &c : cells) {
        const Cell origin{tapped.first - c.first, tapped.second - c.second};
        if (fits(origin))
            return origin;
    }
    return std::nullopt;
}

// Rounds to a tenth of a percent and drops a zero decimal: 0.125 becomes "+12.5%", 0.03 becomes
// "+3%".
std::string pct_text(double fraction) {
    const double tenths = std::round(fraction * 1000.0) / 10.0;
    std::string digits = fill("%.1f", {tenths});
    if (digits.size() > 2 && digits.ends_with(".0"))
        digits.resize(digits.size() - 2);
    return "+" + digits + "%";
}

// Three ways to write a gem's value. Accuracy and dodge are whole points followed by the suffix of
// `acc_dodge_pct`; regeneration is a share per second with two decimals, so 0.0125 reads
// "+1.25%/s"; the rest are plain percentages.
std::string gem_value_text(GameState *game, std::string_view stat, double value) {
    if (stat == "accuracy" || stat == "dodge")
        return "+" + std::to_string(int64_t(std::llround(value))) +
               acc_dodge_pct::suffix(stat, std::round(value), -1.0, game);
    if (stat == "hp_regen_ratio")
        return "+" + fill("%s/s", {fill("%.2f", {value * 100.0}) + "%"});
    return pct_text(value);
}

std::string bonus_line(double atk_bonus, double hp_bonus, bool whole) {
    // Strips the leading plus and the closing percent sign of `pct_text`, as the templates below
    // bring their own. Bonuses of 0.1 and 0.05 on a full board read "WHOLE · ATK +10% · HP +5%".
    auto bare = [](double v) {
        std::string t = pct_text(v);
        return t.substr(1, t.size() - 2);
    };
    return fill(whole ? "WHOLE · ATK +%s%% · HP +%s%%" : "Fill every cell: ATK +%s%% · HP +%s%%",
                {bare(atk_bonus), bare(hp_bonus)});
}

// White with a quarter of the rarity colour. Board faces and pouch glyphs both use it, so a gem
// keeps its tint when it moves between them.
Color gem_tint(Color rarity) {
    return WHITE.blended(rarity, 0.25f);
}

// `cells_` has to be initialised before `shape_`, which moves the string away. The order of the
// members in the class decides that, not the order written here. The turn is fixed for the glyph's
// life, so turning a gem means building a new one.
PieceGlyph::PieceGlyph(const engraving::Rules &rules, std::string shape, int64_t turn, int64_t rarity,
                       TextureRef plate, TextureRef gem)
    : Control("PieceGlyph"), cells_(engraving::shape_cells(rules, shape, turn)), shape_(std::move(shape)),
      turn_(turn), rarity_(rarity), fill_(gem_tint(engrave_rarity_colour(rules, rarity))),
      plate_(std::move(plate)), gem_(std::move(gem)) {}

// Draws the shape's cells centred in the control, each as a plate with the gem over it, or as flat
// squares where a picture is missing.
void PieceGlyph::draw(Canvas &canvas) {
    int64_t w = 0, h = 0;
    // The extent comes from the largest offsets, so a farthest cell at (2,1) makes a shape 3 wide
    // and 2 high. This relies on the offsets starting at zero.
    for (const Cell &c : cells_) {
        w = std::max(w, c.first + 1);
        h = std::max(h, c.second + 1);
    }
    // An empty shape has nothing to draw.
    if (w == 0)
        return;
    // The cell size comes from the control and not from the shape, so small and large gems share
    // one scale in the pouch. A glyph 76 square gives floor(76 * 0.8 / 4) = 15, and a 3 by 2 shape
    // then starts at (15, 23).
    const float unit = std::floor(std::min(size().x, size().y) * 0.8f / 4.0f);
    const Vec2 origin{std::floor((size().x - unit * float(w)) / 2),
                      std::floor((size().y - unit * float(h)) / 2)};
    for (const Cell &c : cells_) {
        const Rect2 r(origin + Vec2{unit * float(c.first), unit * float(c.second)}, Vec2{unit, unit});
        if (plate_)
            canvas.draw_texture_rect(plate_, r);
        else
            canvas.draw_rect(r, fill_.darkened(0.35f));
        // Without a plate the fixed inset of 2 leaves the darkened square showing as a border
        // around the gem.
        const float inset = plate_ ? std::floor(unit * ENGRAVE_GEM_INSET) : 2;
        const Rect2 inner(r.position + Vec2{inset, inset}, r.size - Vec2{2 * inset, 2 * inset});
        if (gem_)
            canvas.draw_texture_rect(gem_, inner, fill_);
        else
            canvas.draw_rect(inner, fill_);
    }
}

std::string locked_reason(const GameState &game) {
    return fill("Forge %s to open its board.", {engrave_gate_name(game)});
}

// Opens the window or redraws it after a tap; without a loaded game it does nothing. The marks are
// put right first, since everything below is drawn from them.
void show(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    game->soul_weapons_snapshot();
    const Dict view = engraving::view(game->state());
    VBoxContainer *box = window_kit::window(host, TITLE, NAME);
    box->set_meta("own_controls", Value(true));
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);
    // Coming back from the help page redraws this window, with board and pick taken from the
    // marks.
    help_sheet::button(
        host, *box, "engraving", [&host] { show(host); }, {}, "EngravingHelp");
    const std::vector<std::string> boards = engraving::owned_boards(*game);
    if (boards.empty()) {
        engrave_locked(host, *box, *game);
        return;
    }
    // Clamped and written back, so an index saved when there were more boards cannot point past
    // the end.
    const int64_t index = clamp_board(engrave_whole_mark(host, BOARD_MARK), boards.size());
    host.set_meta(BOARD_MARK, Value(index));
    const std::string &weapon = boards[size_t(index)];
    // A gem that left the pouch (placed, shattered) is no longer picked.
    std::string selected = engrave_selected(host);
    bool in_pouch = false;
    for (const Value &v : json::list(view, "inventory"))
        in_pouch = in_pouch || (v.is_string() && v.get_string() == selected);
    // The rotation goes with the pick, or the next gem would be set with the old gem's turn.
    if (!in_pouch && !selected.empty()) {
        selected.clear();
        host.set_meta(SELECTED_MARK, Value(""));
        host.set_meta(ROT_MARK, Value(0));
    }
    // Brings any stored number into 0 to 3. The remainder keeps its sign in C++, so -1 needs the
    // added 4 to become 3; 5 becomes 1.
    const int64_t rot = ((engrave_whole_mark(host, ROT_MARK) % 4) + 4) % 4;

    auto header = std::make_unique<HBoxContainer>("EngravingHeader");
    header->add_theme_constant_override("separation", 8);
    header->set_h_size_flags({Place::Center, false});
    // Makes the handler for an arrow: it stores the neighbouring index and redraws. The arrows are
    // disabled at the first and last board.
    auto step = [&host, index](int64_t by) {
        return [&host, index, by] {
            host.set_meta(BOARD_MARK, Value(index + by));
            show(host);
        };
    };
    auto prev = widgets::small_button(host.kit(), "<", step(-1), false, 56, 56);
    prev->set_name("EngravingPrev");
    prev->set_disabled(index == 0);
    header->add_child(std::move(prev));
    header->add_child(soul_forge_ui::_art(host, game->part<SoulWeapons>().icon(weapon), 56));
    const Dict *recipe = game->part<SoulWeapons>().recipe(weapon);
    auto name = ui_kit::label(host, upper_case(recipe ? json::text(*recipe, "name", weapon) : weapon),
                              ui_kit::FONT_HEADER, ui_kit::GOLD);
    name->set_name("EngravingWeaponName");
    name->set_v_size_flags({Place::Center, false});
    header->add_child(std::move(name));
    auto next = widgets::small_button(host.kit(), ">", step(1), false, 56, 56);
    next->set_name("EngravingNext");
    next->set_disabled(size_t(index) + 1 >= boards.size());
    header->add_child(std::move(next));
    box->add_child(std::move(header));

    const engraving::Rules &rules = engraving::rules(*game);
    const engraving::Rules::Board &board = *rules.board(weapon);
    const bool whole = engraving::complete(rules, game->state(), weapon);
    const bool in_hand = engraving::equipped_board(*game, game->state()) == weapon;
    // Green needs both a full board and `equipped_board` naming this weapon; a full board that is
    // not in use stays muted.
    auto bonus = ui_kit::label(host, bonus_line(board.atk_bonus, board.hp_bonus, whole), ui_kit::FONT_BODY,
                               whole && in_hand ? ui_kit::GREEN : ui_kit::MUTED);
    bonus->set_name("EngravingBonus");
    bonus->set_horizontal_alignment(TextAlign::Center);
    box->add_child(std::move(bonus));
    // Shown for a weapon that is not equipped, however full its board is.
    if (game->part<SoulWeapons>().equipped_id(game->state()) != weapon) {
        auto away = ui_kit::label(host, "Equip this soul weapon for its board to count.", ui_kit::FONT_SMALL,
                                  ui_kit::RED);
        away->set_name("EngravingNotInHand");
        away->set_horizontal_alignment(TextAlign::Center);
        box->add_child(std::move(away));
    }
    // The order of these calls is the order down the page.
    engrave_board(host, *box, *game, weapon, view);
    engrave_chaos(host, *box, *game, view);
    engrave_pouch(host, *box, *game, view, selected, rot);
    if (!selected.empty())
        engrave_selection(host, *box, *game, view, selected, rot);
}

} // namespace engraving_ui
