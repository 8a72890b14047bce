/*
 * Builds the skill stones window and its socket picker from the game state, and writes a chosen
 * stone back. `show` settles which page to display, then stacks the count line, the gate notice
 * while locked, the disc, the page tabs and the worn row. A tap on a socket or a worn tile goes to
 * `_pick`, a tap on an owned stone there goes to `_equip`, and a successful change returns to
 * `show`, which builds everything anew. The page number travels through those calls and their
 * callbacks, so each step comes back to the page the player was looking at. Stone index 0 means an
 * empty socket throughout.
 */
#include "screens/presets/skill_stones_ui.h"

#include "base/format.h"
#include "combat/catalogue_skill_runtime.h"
#include "engine/containers.h"
#include "engine/text_layout.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "presets/skill_stones.h"
#include "ui/button_states.h"
#include "ui/flow_chrome_kit.h"
#include "ui/help_sheet.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/scene_art.h"
#include "ui/screen_host.h"
#include "ui/skill_icon.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skill_stones_ui {

namespace {

// Sizes both the socket buttons and the seats painted by `StonesDiscPaint`, so the two line up. A
// face inside a socket is 16 smaller, 48 here, which leaves the rim visible.
constexpr float STONES_SOCKET = 64;
constexpr float STONES_ROW_ICON = 56;
constexpr float STONES_CARD_ICON = 64;
constexpr Color STONES_NOT_OWNED_RIM = Color::bytes(0x3a, 0x2f, 0x26);

// An unknown or empty element still gets a colour, because `element_color` answers with its brown
// default. `EDGE` is used only when the hex text does not parse.
Color stones_color(std::string_view element) {
    return Color::from_hex(element_color(element)).value_or(widgets::EDGE);
}

// An index with no stone behind it gives "", which `stones_color` turns into the neutral rim of an
// empty socket.
std::string stones_element(const GameState &game, int64_t index) {
    const skill_stones::Stone *s = skill_stones::content(game).stone(index);
    return s ? s->element : std::string();
}

std::string stones_grade(const GameState &game, int64_t index) {
    const skill_stones::Stone *s = skill_stones::content(game).stone(index);
    return s ? upper_case(s->grade) : std::string("—");
}

// A content picture path, refused when it could leave the packaged root.
std::string stones_icon(const GameState &game, int64_t index) {
    std::string path = skill_stones::icon_path(game, index);
    // The ".." test looks anywhere in the text, so a name like "a..b.png" is refused as well as
    // "../x.png". A refused path comes back empty, and `stones_face` then draws its coloured tile
    // instead.
    if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find("..") != std::string::npos ||
        path.find(':') != std::string::npos)
        return {};
    return path;
}

// The stone's picture, else a tile in its element colour with its grade letter; `shade` darkens it.
std::unique_ptr<Control> stones_face(ScreenHost &host, int64_t index, float side, float shade = 1.0f) {
    // Dereferences the game without a test: callers must have checked that the session has one, as
    // `show` and `_pick` do before they build anything.
    const GameState &game = *host.session().game();
    const std::string path = stones_icon(game, index);
    std::unique_ptr<Control> face;
    // Both conditions are needed: content may name no picture, or name one whose texture cannot be
    // had. Either way the tile below takes its place, so a stone always has a face.
    if (!path.empty() && window_kit::_tex(host, window_kit::Icon(path))) {
        face = window_kit::_art(window_kit::Icon(path), side);
    } else {
        auto tile = std::make_unique<PanelContainer>("StoneTile");
        tile->add_theme_stylebox_override(
            "panel", ui_kit::flat(stones_color(stones_element(game, index)), Color(0, 0, 0, 0.5f), 1, 6));
        tile->set_custom_minimum_size({side, side});
        auto letter = ui_kit::plain_label(host, stones_grade(game, index), ui_kit::FONT_HEADER, WHITE);
        letter->set_horizontal_alignment(TextAlign::Center);
        tile->add_child(std::move(letter));
        face = std::move(tile);
    }
    // Done after the branch so that picture and tile answer to the same name. Ignoring the mouse
    // lets a tap through to the button or row tile that holds the face.
    face->set_name("StoneFace");
    face->set_mouse_filter(MouseFilter::Ignore);
    if (shade < 1.0f)
        face->set_modulate(Color(shade, shade, shade, 1));
    return face;
}

std::string stones_gate_message(ScreenHost &host) {
    // With no content database there are no gates to read, so the message is empty rather than a
    // lookup through a null pointer.
    const ContentDB *db = host.session().db();
    return db ? content_unlocks::message(content_unlocks::gates(*db), skill_stones::GATE, db) : std::string();
}

// The first skill of the saved active slots, "" and "null" passed over.
std::string stones_lead_skill(const GameState &game) {
    // Slots are read in saved order and values that are not strings are skipped too. For example,
    // [null, "", "null", "x"] gives "x"; a list with no usable entry gives "" and the disc centre
    // stays bare.
    for (const Value &v : json::list(game.state(), "skill_slots"))
        if (v.is_string() && !v.get_string().empty() && v.get_string() != "null")
            return std::string(v.get_string());
    return {};
}

// The disc drawn when its picture is not packaged: a ring with the three sockets' seats.
class StonesDiscPaint : public Control {
public:
    StonesDiscPaint() : Control("SkillStonesDiscPaint") { set_mouse_filter(MouseFilter::Ignore); }

protected:
    // The drawing follows the size the container gives.
    void on_resized() override { queue_redraw(); }
    void draw(Canvas &canvas) override {
        const Vec2 s = size();
        const Vec2 c = s * 0.5f;
        // The smaller side sets the scale, so the ring stays round in a box that is not square. At
        // 460 the outer circle has radius 230 and the inner one about 216, which leaves a rim of
        // about 14.
        const float w = std::min(s.x, s.y);
        canvas.draw_circle(c, w * 0.5f, Color::bytes(0x2a, 0x20, 0x18));
        canvas.draw_circle(c, w * 0.47f, Color::bytes(0x16, 0x11, 0x0d));
        for (float angle : SOCKET_ANGLES) {
            // Angles are in degrees and y grows downwards, so -90 is the top, 150 the lower left
            // and 30 the lower right. With a width of 460 the seats lie 0.43 * 460 = 197.8 from
            // the centre; the one at 150 degrees is near (59, 329).
            const float a = angle * std::numbers::pi_v<float> / 180.0f;
            const Vec2 at = c + Vec2{std::cos(a), std::sin(a)} * (w * SOCKET_RADIUS);
            canvas.draw_circle(at, STONES_SOCKET * 0.5f, Color::bytes(0x6e, 0x52, 0x35));
        }
    }
};

// The button belongs to `parent`; the returned pointer is only for further set-up while the parent
// lives. The disc's sockets and the picker's cards share this look and differ in rim colour, side
// and width.
Button *stones_rimmed_button(Control &parent, const std::string &name, Color rim, float side,
                             float width = 2) {
    auto *b = parent.make_child<Button>(name);
    button_states::one_look(*b, ui_kit::flat(window_kit::TILE_FILL, rim, width, 8));
    b->set_custom_minimum_size({side, side});
    b->set_meta("compact_marker", Value(true));
    return b;
}

void stones_scene(ScreenHost &host, VBoxContainer &box, int64_t page) {
    GameState &game = *host.session().game();
    auto *scene = box.make_child<PanelContainer>("SkillStonesScene");
    scene->add_theme_stylebox_override("panel", ui_kit::flat(window_kit::ROW_BG, window_kit::ROW_EDGE, 2, 8));
    scene->set_clip_contents(true);
    // The backdrop is optional: when its texture is not available the panel's flat fill stays as
    // the background.
    if (TextureRef back = window_kit::_tex(host, window_kit::Icon(BACKDROP)))
        scene_art::cover(*scene, back, "SkillStonesBackdrop");
    auto *center = scene->make_child<CenterContainer>("SkillStonesCenter");
    auto *disc = center->make_child<Control>("SkillStonesDisc");
    disc->set_custom_minimum_size({DISC_SIDE, DISC_SIDE});
    // One of the two is added, before the lead icon and the sockets, so that those are drawn over
    // the disc.
    if (TextureRef art = window_kit::_tex(host, window_kit::Icon(DISC_ART))) {
        auto *picture = disc->make_child<TextureRect>("SkillStonesDiscArt");
        picture->set_texture(art);
        picture->set_ignore_texture_size(true);
        picture->set_stretch_mode(StretchMode::KeepAspectCentered);
        picture->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        picture->set_mouse_filter(MouseFilter::Ignore);
    } else {
        disc->make_child<StonesDiscPaint>()->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    }
    if (const std::string lead = stones_lead_skill(game); !lead.empty()) {
        auto *icon = disc->make_child<SkillIcon>("SkillStonesLead");
        icon->full_art = true;
        icon->set_skill(lead);
        // The row may be missing for a skill the catalogue does not know; the icon is then given
        // an empty rarity.
        const catalogue_skill_runtime::Row *row = catalogue_skill_runtime::find(game, lead);
        icon->set_presentation(host.session()._skill_presentation_element(lead),
                               row ? row->rarity : std::string());
        icon->set_mouse_filter(MouseFilter::Ignore);
        // All four anchors sit at the middle of the disc, so the offsets alone make a 128 by 128
        // square centred on it.
        icon->set_anchors(Sides(0.5f, 0.5f, 0.5f, 0.5f));
        icon->set_offsets(Sides(-64, -64, 64, 64));
    }
    const std::vector<int64_t> worn = skill_stones::worn(game, page);
    // The button callbacks run after this function has returned, so they take the host as a
    // pointer and the page and slot by value. The host must outlive the window.
    ScreenHost *h = &host;
    for (int64_t slot = 0; slot < 3; ++slot) {
        // The worn list may be shorter than three; a missing entry reads as 0, an empty socket.
        // With worn = {7}, slot 0 shows stone 7 and slots 1 and 2 are empty.
        const int64_t index = size_t(slot) < worn.size() ? worn[size_t(slot)] : 0;
        const skill_stones::Socket *socket = skill_stones::slot_def(game, slot);
        const std::vector<const skill_stones::Stone *> choices = skill_stones::stones_for_slot(game, slot);
        auto *seat = disc->make_child<VBoxContainer>("SkillStoneSeat_" + std::to_string(slot));
        const float a = SOCKET_ANGLES[slot] * std::numbers::pi_v<float> / 180.0f;
        // The same circle as in `StonesDiscPaint`, but as shares of the disc for use as anchors.
        // Slot 0 gives ax = 0.5 and ay = 0.5 - 0.43 = 0.07. The two agree because the disc is
        // square, so a change to one formula must be made in the other.
        const float ax = 0.5f + SOCKET_RADIUS * std::cos(a), ay = 0.5f + SOCKET_RADIUS * std::sin(a);
        seat->set_anchors(Sides(ax, ay, ax, ay));
        // The box spans 32 either side of the anchor and 24 more below, so the 64 wide button is
        // centred on its seat and the grade label hangs under it.
        seat->set_offsets(
            Sides(-STONES_SOCKET / 2, -STONES_SOCKET / 2, STONES_SOCKET / 2, STONES_SOCKET / 2 + 24));
        seat->add_theme_constant_override("separation", 2);
        Button *b = stones_rimmed_button(*seat, "SkillStoneSocket_" + std::to_string(slot),
                                         stones_color(stones_element(game, index)), STONES_SOCKET, 3);
        if (index > 0) {
            auto face = stones_face(host, index, STONES_SOCKET - 16);
            face->set_anchors_and_offsets_preset(LayoutPreset::Center);
            b->add_child(std::move(face));
            b->tooltip = skill_stones::stone_name(game, index);
        } else {
            // An empty socket hints at what fits with a dark picture of the first stone offered
            // for it. A slot with no stones at all shows just its rim.
            if (!choices.empty()) {
                auto face = stones_face(host, choices[0]->index, STONES_SOCKET - 16, 0.3f);
                // Replaces the tint that `stones_face` has just set, since `shade` darkens only
                // the colour and keeps alpha at 1; here the hint is also partly see-through.
                face->set_modulate(Color(0.3f, 0.3f, 0.3f, 0.7f));
                face->set_anchors_and_offsets_preset(LayoutPreset::Center);
                b->add_child(std::move(face));
            }
            b->tooltip = socket ? socket->name : std::string();
        }
        b->pressed.connect([h, page, slot] { _pick(*h, page, slot); });
        auto grade = ui_kit::plain_label(host, index > 0 ? stones_grade(game, index) : "—",
                                         ui_kit::FONT_SMALL, ui_kit::BONE);
        grade->set_horizontal_alignment(TextAlign::Center);
        seat->add_child(std::move(grade));
    }
}

// A line holding " · " is split at the first one into two lines.
std::string stones_two_lines(const std::string &text) {
    const size_t at = text.find(" · ");
    // The separator is 4 bytes in UTF-8, as the middle dot takes two, hence the + 4. "Fire · +5%"
    // becomes "Fire" over "+5%"; a second separator stays in the lower line as it is.
    return at == std::string::npos ? text : text.substr(0, at) + "\n" + text.substr(at + 4);
}

void stones_worn_row(ScreenHost &host, VBoxContainer &box, int64_t page, bool open) {
    GameState &game = *host.session().game();
    auto *row = box.make_child<HBoxContainer>("SkillStonesWorn");
    row->add_theme_constant_override("separation", 8);
    const std::vector<int64_t> worn = skill_stones::worn(game, page);
    ScreenHost *h = &host;
    // Adds a tile to the row and hands back the column inside it, not the tile. Code that needs
    // the tile itself goes through `column->parent()`, so the column must stay its direct child.
    auto tile_of = [&](const std::string &name, Color rim) {
        auto *tile = row->make_child<PanelContainer>(name);
        tile->add_theme_stylebox_override("panel", ui_kit::flat(window_kit::CELL_BG, rim, 2, 6));
        tile->set_h_size_flags(EXPAND_FILL);
        auto *column = tile->make_child<VBoxContainer>("StoneRowColumn");
        column->add_theme_constant_override("separation", 2);
        return column;
    };
    // Two lines at most, to match the single split made by `stones_two_lines`.
    auto line = [&](VBoxContainer &column, const std::string &text, Color color, const char *name) {
        auto l = window_kit::_row_label(host, stones_two_lines(text), ui_kit::FONT_BADGE, color);
        l->set_name(name);
        l->set_max_lines(2);
        l->set_horizontal_alignment(TextAlign::Center);
        column.add_child(std::move(l));
    };
    for (int64_t slot = 0; slot < 3; ++slot) {
        const int64_t index = size_t(slot) < worn.size() ? worn[size_t(slot)] : 0;
        const skill_stones::Socket *socket = skill_stones::slot_def(game, slot);
        VBoxContainer *column =
            tile_of("SkillStoneRow_" + std::to_string(slot), stones_color(stones_element(game, index)));
        // While the gate is closed a lock takes the place of the grade, even over a worn stone.
        // The tile can still be tapped, and `_pick` then answers with the gate's message.
        if (open) {
            line(*column, index > 0 ? stones_grade(game, index) : "—", ui_kit::GOLD, "StoneRowBadge");
        } else {
            auto lock = window_kit::glyph(window_kit::Glyph::Lock, 20, ui_kit::GOLD);
            lock->set_name("StoneRowLock");
            lock->set_h_size_flags(SizeFlags{Place::Center, false});
            column->add_child(std::move(lock));
        }
        const std::vector<const skill_stones::Stone *> choices = skill_stones::stones_for_slot(game, slot);
        if (index > 0 || !choices.empty()) {
            // A worn stone is shown at full brightness; otherwise the slot's first choice stands
            // in at 0.4. The test above ensures `choices[0]` is read only when the list has an
            // entry.
            auto face = stones_face(host, index > 0 ? index : choices[0]->index, STONES_ROW_ICON,
                                    index > 0 ? 1.0f : 0.4f);
            face->set_h_size_flags(SizeFlags{Place::Center, false});
            column->add_child(std::move(face));
        }
        line(*column, index > 0 ? skill_stones::effect_text(game, index) : "No stone set", ui_kit::BONE,
             "StoneRowEffect");
        line(*column, socket ? socket->name : std::string(), ui_kit::MUTED, "StoneRowNote");
        window_kit::tap_only(*static_cast<Control *>(column->parent()),
                             [h, page, slot] { _pick(*h, page, slot); });
    }
    // A fourth tile announces the stone to come and the stage it needs. It takes no tap, and it is
    // left out when `next_stone` finds none.
    if (const skill_stones::Stone *next = skill_stones::next_stone(game)) {
        VBoxContainer *column = tile_of("SkillStonesNext", window_kit::CELL_EDGE);
        line(*column, fill("Stage %d", {next->need_stage}), ui_kit::GOLD, "StoneRowBadge");
        auto face = stones_face(host, next->index, STONES_ROW_ICON, 0.5f);
        face->set_h_size_flags(SizeFlags{Place::Center, false});
        column->add_child(std::move(face));
        const std::string name = skill_stones::stone_name(game, next->index);
        line(*column, name, ui_kit::BONE, "StoneRowEffect");
        static_cast<Control *>(column->parent())->tooltip =
            fill("Next: %s · Stage %d", {name, next->need_stage});
    }
}

} // namespace

// The results view string literals, so they stay valid for as long as the program runs. The match
// is exact and in lower case: "Fire" would get the default.
std::string_view element_color(std::string_view element) {
    if (element == "fire")
        return "d62828";
    if (element == "water")
        return "2845d6";
    if (element == "wind")
        return "00d9d9";
    if (element == "earth")
        return "d6a828";
    return "6e5235";
}

// Keyed by the socket's id, not its displayed name, so a renamed socket keeps its text.
std::string_view purpose(std::string_view socket) {
    if (socket == "haste")
        return "Shortens the cooldown of its element's skills.";
    if (socket == "linger")
        return "Lengthens the duration of its element's skills.";
    if (socket == "fervor")
        return "Lowers the attacks its element's skills need.";
    return "";
}

void show(ScreenHost &host, int64_t page) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // At least one page is assumed, so the upper bound below is never less than 0, which
    // `std::clamp` requires. With 3 pages a request for 7 shows page 2; with a count of 0 it shows
    // page 0.
    const int64_t pages = std::max<int64_t>(1, skill_stones::page_count(*game));
    page = page < 0 ? skill_stones::active_page(*game) : std::clamp<int64_t>(page, 0, pages - 1);
    VBoxContainer *box = window_kit::window(host, "SKILL STONES", NAME);
    if (!box)
        return;
    box->set_meta("own_controls", Value(true));
    box->add_theme_constant_override("separation", 10);
    window_kit::page_sheet(host);
    ScreenHost *h = &host;

    auto *head = box->make_child<HBoxContainer>("SkillStonesHead");
    auto count =
        ui_kit::plain_label(host,
                            fill("%d / %d stones", {skill_stones::owned_count(*game),
                                                    int64_t(skill_stones::content(*game).stones.size())}),
                            ui_kit::FONT_BODY, ui_kit::BONE);
    count->set_name("SkillStonesCount");
    count->set_h_size_flags(EXPAND_FILL);
    head->add_child(std::move(count));
    // The help sheet is given a way back that rebuilds this window on the same page.
    help_sheet::button(
        host, *head, HELP_PAGE, [h, page] { show(*h, page); }, {}, "SkillStonesHelp");

    // A closed gate does not stop the window: the disc, tabs and tiles are still built, with a
    // notice above them, and the refusal comes when a socket is tapped.
    const bool open = skill_stones::is_open(*game);
    if (!open) {
        HBoxContainer *lock =
            window_kit::rule_line(*box, window_kit::Icon(window_kit::LOCK_ICON), stones_gate_message(host));
        lock->set_name("SkillStonesLocked");
        // The cast gives null when there is no such child or it is not a label; the notice then
        // keeps its default colour.
        if (auto *text = dynamic_cast<Label *>(lock->find("RuleText")))
            text->set_font_color(ui_kit::GOLD);
    }
    stones_scene(host, *box, page);

    auto *tabs = box->make_child<HBoxContainer>("SkillStonesPages");
    tabs->add_theme_constant_override("separation", 8);
    tabs->set_alignment(BoxAlign::Center);
    // The page being viewed and the page in force can differ. The tab of the first is drawn
    // selected, the tab of the second carries the gold pip. Switching tabs only rebuilds the
    // window and does not change which page is in force.
    const int64_t in_force = skill_stones::active_page(*game);
    for (int64_t p = 0; p < pages; ++p) {
        // Pages count from 0 inside and from 1 on the tabs, so page 0 is labelled "1".
        auto tab = widgets::small_button(
            host.kit(), std::to_string(p + 1), [h, p] { show(*h, p); }, p == page, 64, 56);
        tab->set_name("SkillStonesPage_" + std::to_string(p));
        tab->set_meta("selected", Value(p == page));
        if (p == in_force) {
            auto *pip = tab->make_child<ColorRect>("WornPip", ui_kit::GOLD);
            pip->set_custom_minimum_size({10, 10});
            pip->set_anchors_and_offsets_preset(LayoutPreset::TopRight, 4);
            pip->set_mouse_filter(MouseFilter::Ignore);
        }
        tabs->add_child(std::move(tab));
    }
    stones_worn_row(host, *box, page, open);
}

// Opens the same help page as the window's own button, and closing it leads to `show` on the given
// page.
void _help(ScreenHost &host, int64_t page) {
    ScreenHost *h = &host;
    help_sheet::open(host, HELP_PAGE, {}, [h, page] { show(*h, page); });
}

void _pick(ScreenHost &host, int64_t page, int64_t slot) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // Tested here rather than by disabling the buttons, so that a tap on a locked socket tells the
    // player what opens it.
    if (!skill_stones::is_open(*game)) {
        host.feedback().play_ui_cue("error");
        host.feedback()._toast_message(stones_gate_message(host));
        return;
    }
    const skill_stones::Socket *socket = skill_stones::slot_def(*game, slot);
    VBoxContainer *box =
        host.modals()._modal(upper_case(socket ? socket->name : std::string("SKILL STONES")), true);
    if (!box)
        return;
    box->set_name(PICKER);
    box->set_meta("own_controls", Value(true));
    flow_chrome_kit::dress_window(host);
    ScreenHost *h = &host;
    // Going back from the picker rebuilds the window on the page it was opened from, with nothing
    // changed.
    host.modals().set_modal_back([h, page] { show(*h, page); });
    const std::vector<const skill_stones::Stone *> choices = skill_stones::stones_for_slot(*game, slot);

    auto *purpose_row = box->make_child<HBoxContainer>("SkillStonePurposeRow");
    purpose_row->add_theme_constant_override("separation", 8);
    if (!choices.empty())
        purpose_row->add_child(stones_face(host, choices[0]->index, 44));
    auto text = window_kit::_row_label(host, std::string(purpose(socket ? socket->id : std::string())),
                                       ui_kit::FONT_SMALL, ui_kit::MUTED);
    text->set_h_size_flags(EXPAND_FILL);
    purpose_row->add_child(std::move(text));

    const std::vector<int64_t> worn = skill_stones::worn(*game, page);
    // 0 when the socket is empty or the list is shorter than the slot. No card is then marked as
    // worn by a real stone, and the REMOVE button is left out.
    const int64_t current = size_t(slot) < worn.size() ? worn[size_t(slot)] : 0;
    auto *grid = box->make_child<GridContainer>("SkillStoneChoices");
    grid->set_columns(4);
    grid->add_theme_constant_override("h_separation", 8);
    grid->add_theme_constant_override("v_separation", 8);
    for (const skill_stones::Stone *stone : choices) {
        const int64_t index = stone->index;
        // Owned and worn are shown separately: owning sets the rim colour, the brightness and what
        // a tap does, while the worn stone gets a border of 4 instead of 2 and a check mark.
        const bool owned = skill_stones::owned(*game, index);
        const bool here = index == current;
        const Color rim = owned ? stones_color(stone->element) : STONES_NOT_OWNED_RIM;
        auto *card = grid->make_child<PanelContainer>("SkillStoneCard_" + std::to_string(index));
        card->add_theme_stylebox_override("panel", ui_kit::flat(window_kit::CELL_BG, rim, here ? 4 : 2, 6));
        card->set_meta("owned", Value(owned));
        auto *column = card->make_child<VBoxContainer>("StoneCardColumn");
        Button *choice = stones_rimmed_button(*column, "SkillStoneChoice_" + std::to_string(index), rim,
                                              STONES_CARD_ICON + 8);
        choice->tooltip = skill_stones::effect_text(*game, index);
        auto face = stones_face(host, index, STONES_CARD_ICON - 8, owned ? 1.0f : 0.45f);
        face->set_anchors_and_offsets_preset(LayoutPreset::Center);
        choice->add_child(std::move(face));
        choice->set_h_size_flags(SizeFlags{Place::Center, false});
        // Only an owned stone is wired to `_equip`. A tap on another one explains it instead, with
        // its name, effect and the stage it needs.
        if (owned) {
            choice->pressed.connect([h, page, slot, index] { _equip(*h, page, slot, index); });
        } else {
            window_kit::tip(
                *choice, window_kit::Icon(stones_icon(*game, index)), skill_stones::stone_name(*game, index),
                skill_stones::effect_text(*game, index) + "\n" + fill("Stage %d", {stone->need_stage}));
        }
        const skill_stones::Socket *def = skill_stones::slot_def(*game, slot);
        // The sign comes from the socket, the number from the stone. A value of 12 reads "-12%" in
        // a socket whose sign is below 0, and "+12%" otherwise or when the socket has no
        // definition.
        auto value =
            ui_kit::plain_label(host, fill("%s%d%%", {def && def->sign < 0 ? "-" : "+", stone->value}),
                                ui_kit::FONT_SMALL, ui_kit::BONE);
        value->set_name("SkillStoneValue");
        value->set_horizontal_alignment(TextAlign::Center);
        column->add_child(std::move(value));
        if (!owned) {
            auto need = ui_kit::plain_label(host, fill("Stage %d", {stone->need_stage}), ui_kit::FONT_BADGE,
                                            ui_kit::MUTED);
            need->set_name("SkillStoneNeed");
            need->set_horizontal_alignment(TextAlign::Center);
            column->add_child(std::move(need));
        }
        window_kit::corner_badge(host, *choice, upper_case(stone->grade))->set_name("SkillStoneGrade");
        if (here) {
            auto check = window_kit::glyph(window_kit::Glyph::Check, 20, ui_kit::GREEN);
            check->set_name("SkillStoneWorn");
            check->set_anchors_and_offsets_preset(LayoutPreset::TopLeft, 2);
            choice->add_child(std::move(check));
        }
    }
    // Removing goes through the same path as setting a stone, with index 0 as the choice.
    if (current > 0)
        window_kit::action_row(
            host, *box, {{"REMOVE", [h, page, slot] { _equip(*h, page, slot, 0); }, "SkillStoneRemove"}});
}

void _equip(ScreenHost &host, int64_t page, int64_t slot, int64_t index) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // The rules for accepting a stone are left to `skill_stones::equip`; this code only reads "ok"
    // and "message" from its answer. The message is toasted for success and refusal alike, and the
    // cue tells them apart.
    const Dict r = skill_stones::equip(*game, page, slot, index);
    const bool ok = json::flag(r, "ok");
    host.feedback().play_ui_cue(ok ? "upgrade" : "error");
    host.feedback()._toast_message(json::text(r, "message"));
    // A refusal keeps the picker open, so the player can choose again.
    if (ok)
        show(host, page);
}

} // namespace skill_stones_ui
