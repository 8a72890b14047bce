/*
 * Builds the widgets that the orb window and its detail windows share, and keeps no state of its
 * own. A tile is put together from the content's type definition and an optional piece, with the
 * grade colour tying frame and lettering together. The piece card wraps such a tile in a name, a
 * main line and the amplify lines, and appends them to a box the caller has opened. Free-standing
 * widgets come back as owning pointers for the caller to place, while buttons go straight into
 * their parent.
 */
#include "screens/relics/umbral_orb_parts.h"

#include "base/format.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/relics/umbral_orb_ui.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <cmath>

namespace umbral_orb_ui::parts {

namespace uo = umbral_orb;

// Button callbacks call this again when they fire instead of keeping the pointer from build time,
// so a game that has gone in between makes the tap do nothing.
GameState *game_of(ScreenHost &host) {
    GameState *game = host.session().game();
    return game && !game->state().empty() ? game : nullptr;
}

std::unique_ptr<Label> text(ScreenHost &host, const std::string &s, int size, Color color,
                            const std::string &name) {
    auto label = ui_kit::plain_label(host, s, size, color);
    if (!name.empty())
        label->set_name(name);
    return label;
}

// The parent takes ownership, so the returned pointer is only for further setup and must not
// outlive the parent's child.
Button *button(ScreenHost &host, Control &parent, const std::string &caption, const std::string &name,
               std::function<void()> call, bool primary, float w, float h) {
    auto b = widgets::small_button(host.kit(), caption, std::move(call), primary, w, h);
    b->set_name(name);
    return parent.add(std::move(b));
}

void button_icon(ScreenHost &host, Button &button, const window_kit::Icon &icon, int max_width) {
    button.set_icon(window_kit::_tex(host, icon));
    button.add_theme_constant_override("icon_max_width", max_width);
}

window_kit::Icon piece_icon(std::string_view type_id) {
    return window_kit::Icon(std::string(ICON_DIR) + std::string(type_id) + ".png");
}

window_kit::Icon element_icon(std::string_view element) {
    return window_kit::Icon("assets/presentation/familiars/fam_" + std::string(element) + ".png");
}

// Only a lowercase ASCII first letter is changed: "fire" gives "Fire". An empty element stays
// empty.
std::string element_word(std::string_view element) {
    if (element == "all")
        return "all Attributes";
    std::string out(element);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
        out[0] = char(out[0] - 'a' + 'A');
    return out;
}

// The cast drops the fraction toward zero, so 12.9 gives 12. NaN and infinity are caught first
// because converting them to an integer is undefined.
int64_t whole(double value) {
    return std::isfinite(value) ? int64_t(value) : 0;
}

namespace {

// Moves each channel 35 percent of the way to white: 0.2 becomes 0.2 + 0.8 * 0.35 = 0.48. Alpha is
// set to opaque whatever came in.
Color lighter(Color c) {
    return Color(c.r + (1.0f - c.r) * 0.35f, c.g + (1.0f - c.g) * 0.35f, c.b + (1.0f - c.b) * 0.35f, 1.0f);
}

} // namespace

// The tile and its containers ignore the mouse; a caller that wants taps sets Stop on the tile
// itself. The names UmbralTileTop and UmbralTileColumn are looked up later by the pending grid,
// which adds its arrow and copy count there, so renaming them drops those marks without an error.
std::unique_ptr<PanelContainer> piece_tile(ScreenHost &host, const uo::Content &content,
                                           std::string_view type_id, const uo::Piece *piece, float px) {
    const Color rim = piece ? grade_color(piece->grade) : window_kit::CELL_EDGE;
    auto tile = std::make_unique<PanelContainer>("UmbralTile");
    tile->add_theme_stylebox_override("panel", window_kit::_cell_style(window_kit::CELL_BG, rim, 3));
    tile->set_custom_minimum_size({px, 0});
    tile->set_mouse_filter(MouseFilter::Ignore);
    auto *column = tile->make_child<VBoxContainer>("UmbralTileColumn");
    column->set_mouse_filter(MouseFilter::Ignore);
    column->add_theme_constant_override("separation", 2);
    const uo::PieceType *def = content.type_def(type_id);
    auto *top = column->make_child<HBoxContainer>("UmbralTileTop");
    top->set_mouse_filter(MouseFilter::Ignore);
    auto level = text(host, piece ? fill("Lv.%d", {piece->level}) : std::string(" "), ui_kit::FONT_BADGE,
                      ui_kit::BONE, "UmbralTileLevel");
    // The level takes the spare width, which pushes the element picture, and an arrow added later,
    // to the right edge.
    level->set_h_size_flags(EXPAND_FILL);
    top->add_child(std::move(level));
    if (def)
        top->add_child(window_kit::_art(element_icon(def->element), 22));
    auto *stand = column->make_child<CenterContainer>("UmbralTileArt");
    stand->set_mouse_filter(MouseFilter::Ignore);
    // The picture scales with the tile: a 120 wide tile gets 66, a 104 wide one 57.2.
    const float art = px * 0.55f;
    const window_kit::Icon icon = piece_icon(type_id);
    if (window_kit::_tex(host, icon)) {
        auto picture = window_kit::_art(icon, art);
        if (!piece)
            picture->set_modulate(Color(1, 1, 1, 0.35f));
        stand->add_child(std::move(picture));
    } else {
        // No picture: the grade's colour carries the initial.
        auto plate = std::make_unique<PanelContainer>("UmbralTilePlate");
        plate->add_theme_stylebox_override("panel", ui_kit::flat(window_kit::TILE_FILL, rim, 2, 4));
        plate->set_custom_minimum_size({art, art});
        plate->set_mouse_filter(MouseFilter::Ignore);
        const std::string name = piece_name(type_id);
        auto initial = text(host, name.substr(0, 1), int(art * 0.5f), rim, "UmbralTileInitial");
        initial->set_horizontal_alignment(TextAlign::Center);
        initial->set_vertical_alignment(TextVAlign::Center);
        plate->add_child(std::move(initial));
        stand->add_child(std::move(plate));
    }
    auto grade = text(host, piece ? uo::grade_name(content, piece->grade) : std::string("Empty"),
                      ui_kit::FONT_BADGE, piece ? lighter(rim) : ui_kit::MUTED, "UmbralTileGrade");
    grade->set_horizontal_alignment(TextAlign::Center);
    ui_kit::fit_font(*grade, grade->text(), px - 12, ui_kit::FONT_BADGE, 11);
    column->add_child(std::move(grade));
    return tile;
}

void piece_card(ScreenHost &host, VBoxContainer &box, const uo::Content &content, const uo::Piece &piece) {
    auto name =
        text(host, piece_name(piece.type), ui_kit::FONT_HEADER, grade_color(piece.grade), "UmbralPieceName");
    name->set_horizontal_alignment(TextAlign::Center);
    box.add_child(std::move(name));
    auto *stand = box.make_child<CenterContainer>("UmbralPieceStand");
    stand->add_child(piece_tile(host, content, piece.type, &piece, 132));
    const uo::PieceType *def = content.type_def(piece.type);
    // A type unknown to the content has no definition; the empty element then leaves the line
    // without its first word.
    const std::string element = element_word(def ? def->element : std::string());
    auto main = window_kit::_row_label(
        host, fill("%s Dmg +%s%%", {element, value_text(uo::main_value(content, piece))}), ui_kit::FONT_BODY,
        ui_kit::GOLD);
    main->set_name("UmbralMainLine");
    main->set_horizontal_alignment(TextAlign::Center);
    box.add_child(std::move(main));
    for (size_t i = 0; i < piece.options.size(); ++i) {
        const uo::Line &line = piece.options[i];
        std::string said = fill("Amplify %s Dmg by %d%%", {element_word(line.element), whole(line.value)});
        // The printed percent stays the stored value. The weight shows only as this mark and is
        // not multiplied in.
        if (uo::option_weight(content, piece, line) > 1.0)
            said += " (x2)";
        auto row = window_kit::_row_label(host, said, ui_kit::FONT_BODY, tier_color(content, line.value));
        row->set_name(fill("UmbralAmplify%d", {int64_t(i)}));
        row->set_horizontal_alignment(TextAlign::Center);
        box.add_child(std::move(row));
    }
}

// Callers set this right after opening their window. The orb window is rebuilt from the current
// record, so it shows what was changed meanwhile.
void back_to_orb(ScreenHost &host) {
    host.modals().set_modal_back([&host] { show(host); });
}

} // namespace umbral_orb_ui::parts
