// The stage plate over every view of the fight (the map button, the stage number over the area
// caption, the boss button) and its text fitting; the field progress gauge with the auto-boss
// toggle; the first-use page hints; the tap on the arena strip that returns to the fight; the
// expansion dim over an expanded catalogue; the element matchup chip of a skill's detail.

#include "combat/element_affinity.h"
#include "engine/resources.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "screens/tutorial/tutorial_director_ui.h"
#include "shell/main_screen.h"
#include "trials/auto_boss.h"
#include "ui/content_unlocks_ui.h"
#include "ui/hud_glyphs.h"
#include "ui/icon_help.h"
#include "ui/mobile_touch_targets.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// A picture that cannot be had is allowed for by each user of these paths: the plate falls back to
// a flat box, the map button to a drawn folded map, and the boss button to its bare word. The
// skull is also the auto-boss toggle's picture while the switch is on.
constexpr std::string_view PLAQUE_ART = "assets/presentation/ui/stage_plaque.png";
constexpr std::string_view MAP_ART = "assets/presentation/ui/stage_map_v2.png";
constexpr std::string_view SKULL_ART = "assets/presentation/ui/boss_skull_v2.png";
// The link between the toggles and `_auto_boss_repaint`, which finds them by this group alone. A
// toggle left out of it would keep its old look after the switch changes.
constexpr const char *BADGE_GROUP = "auto_boss_badge";
// The plate height `_stage_caption_room` counts on when the plate has a minimum height of its own;
// the style's margins and the caption's neighbours are taken off it.
constexpr float PLAQUE_BASE = 88;
constexpr float MAP_ICON_MAX = 44;

// A page's first-visit hint: its heading (the page's own name) and its line.
struct PageHint {
    const char *title;
    const char *line;
};
// Keyed by `_page_index`. A page without an entry shows no hint and is not written to
// `hints_seen`.
const std::map<int, PageHint> PAGE_HINTS = {
    {5, {"HERO", "Train your hero here."}},           {2, {"SKILLS", "Learn skills and fill your slots."}},
    {1, {"GEAR", "Equip gear from your summons."}},   {6, {"ALLIES", "Companions fight beside you."}},
    {8, {"ADVENTURE", "Pick a stage and dungeons."}}, {7, {"SHOP", "Summons and packs live here."}},
};
// Node names looked up under the screen by `_expansion_dim_tap_guard`. While one of them is
// visible the dim lets taps through, so a renamed panel must be renamed here too.
constexpr const char *DIM_BLOCKERS[] = {"IconHelp",  "HelpLayer",    "HelpCards",  "PlayerInfoLayer",
                                        "ChatPanel", "RewardReveal", "DefeatPanel"};

// Puts an empty box over the theme's for the named states, so no frame is drawn in them. A state
// that is not listed keeps the theme's box.
void empty_styles(Button &button, std::initializer_list<const char *> states) {
    for (const char *state : states)
        button.add_theme_stylebox_override(state, std::make_shared<StyleBoxEmpty>());
}

bool ends_with(std::string_view s, std::string_view tail) {
    // The size test must come first: with a longer tail the subtraction wraps round and `substr`
    // would throw.
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Empty without an interface context or translations, so callers can put it in a key without a
// check.
std::string locale_of(const Control &c) {
    UiContext *u = c.ui();
    TranslationService *tr = u ? u->translations() : nullptr;
    return tr ? tr->locale() : std::string();
}

// True when the pointer goes down, not when it is released, and never for a hover.
bool is_press(const InputEvent &e) {
    return e.kind == InputKind::Pointer && e.phase == PointerPhase::Down && !e.hover;
}

} // namespace

StyleBoxRef MainScreen::_stage_header_style() {
    std::shared_ptr<StyleBox> style;
    if (TextureRef art = widgets::hud_picture(kit(), PLAQUE_ART)) {
        auto plaque = std::make_shared<StyleBoxTexture>();
        plaque->texture = std::move(art);
        plaque->texture_margins = Sides(60, 24, 60, 24);
        style = plaque;
    } else {
        auto flat = std::make_shared<StyleBoxFlat>();
        flat->bg_color = Color::bytes(0x2e, 0x22, 0x19);
        flat->border_color = Color::bytes(0x8a, 0x6a, 0x45);
        flat->set_border_width_all(2);
        flat->set_corner_radius_all(6);
        style = flat;
    }
    // Shared by both looks. The expand margins paint the box 20 past the sides and 10 past the top
    // and bottom without taking room in the layout. The content margin of 6 gives 12 in height,
    // the same figure `_stage_caption_room` assumes when it finds no plate.
    style->set_expand_margins(Sides(20, 10, 20, 10));
    style->set_content_margin_all(6);
    return style;
}

// The name must end in "MapButton", or `_stage_slot` will not hold the button's place when it is
// hidden.
std::unique_ptr<Button> MainScreen::_stage_access_button(const std::string &name) {
    auto button = widgets::button(kit(), "", [this] { _show_stages(); });
    button->set_name(name);
    button->add_theme_constant_override("icon_max_width", int(MAP_ICON_MAX));
    if (TextureRef art = widgets::hud_picture(kit(), MAP_ART)) {
        button->set_icon(std::move(art));
    } else {
        auto glyph = std::make_unique<DrawnGlyph>("StageMapGlyph", DrawnGlyph::Kind::FoldedMap, ui_kit::BONE);
        glyph->set_anchors(Sides(0.5f, 0.5f, 0.5f, 0.5f));
        // Measured from the button's centre: 22 to each side and 18 up and down, so the glyph is
        // 44 wide and 36 tall.
        glyph->set_offsets(
            Sides(-MAP_ICON_MAX / 2, -MAP_ICON_MAX / 2 + 4, MAP_ICON_MAX / 2, MAP_ICON_MAX / 2 - 4));
        button->add_child(std::move(glyph));
    }
    button->set_custom_minimum_size({STAGE_MAP_SLOT, STAGE_SLOT_H});
    button->set_h_size_flags(SizeFlags{Place::Begin, false});
    button->set_v_size_flags(SizeFlags{Place::Center, false});
    mobile_touch_targets::fit(*button, mobile_touch_targets::FINGER);
    button->tooltip = "Stage map";
    button->accessible_name = "Open stage map";
    empty_styles(*button, {"normal", "hover", "pressed", "hover_pressed", "disabled"});
    return button;
}

// The name must end in "BossButton" for `_stage_slot` to know it. The game is looked up at the
// press, not when the button is made, so the button may exist before there is one.
std::unique_ptr<Button> MainScreen::_boss_access_button(const std::string &name) {
    auto button = widgets::button(kit(), "BOSS", [this] {
        if (game())
            _perform([this] { return game()->begin_stage_boss(); }, "", false);
    });
    button->set_name(name);
    if (TextureRef art = widgets::hud_picture(kit(), SKULL_ART)) {
        // The skull sits over the word.
        auto skull = std::make_unique<TextureRect>("StageBossSkull");
        skull->set_texture(std::move(art));
        // With the picture's own size ignored, the offsets alone decide: an 18 by 18 box, centred,
        // 2 below the button's top edge.
        skull->set_ignore_texture_size(true);
        skull->set_stretch_mode(StretchMode::KeepAspectCentered);
        // Without this the skull would take the taps that land on it instead of the button.
        skull->set_mouse_filter(MouseFilter::Ignore);
        skull->set_anchors(Sides(0.5f, 0, 0.5f, 0));
        skull->set_offsets(Sides(-9, 2, 9, 20));
        button->add_child(std::move(skull));
    }
    if (FontRef f = ui_kit::face(*this, 0.8f))
        button->add_theme_font_override("font", f);
    button->add_theme_font_size_override("font_size", 20);
    ui_kit::fit_font(*button, "BOSS", STAGE_SLOT, 20, 18);
    button->add_theme_color_override("font_color", Color::bytes(0xff, 0x5a, 0x3c));
    button->add_theme_color_override("font_hover_color", Color::bytes(0xff, 0x7a, 0x5c));
    button->add_theme_color_override("font_pressed_color", Color::bytes(0xff, 0x7a, 0x5c));
    button->add_theme_color_override("font_disabled_color", Color::bytes(0xb0, 0x60, 0x4c));
    button->add_theme_color_override("font_outline_color", Color::bytes(0x14, 0x08, 0x07));
    button->add_theme_constant_override("outline_size", 5);
    button->add_theme_color_override("icon_disabled_color", Color(0.82f, 0.78f, 0.74f, 1));
    button->set_custom_minimum_size({STAGE_SLOT, 60});
    mobile_touch_targets::fit(*button, mobile_touch_targets::FINGER);
    button->set_h_size_flags(SizeFlags{Place::End, false});
    button->set_v_size_flags(SizeFlags{Place::Center, false});
    button->tooltip = "Challenge this stage's guardian. Field progress is independent.";
    empty_styles(*button, {"normal", "hover", "pressed", "disabled"});
    return button;
}

// Sets the number at size 16 and picks its line limit by measuring it. The text, locale and whole
// width of the last fit are kept on the label as one key, such as "Stage 7|en|120" for a width of
// 120.6, so calling it again with nothing changed costs only a comparison.
void MainScreen::_fit_stage_number(Label &label) {
    const float width = label.size().x;
    // Too narrow to have been laid out. No key is stored, so a later call still does the fit.
    if (width < 40)
        return;
    const std::string key = label.text() + "|" + locale_of(label) + "|" + std::to_string(int(width));
    if (json::text(label.meta(), "stage_number_fit") == key)
        return;
    label.set_meta("stage_number_fit", Value(key));
    label.set_font_size(16);
    label.set_overrun(TextOverrun::None);
    label.set_autowrap(TextWrap::WordSmart);
    label.set_clip_text(false);
    const FontRef font = ui_kit::own_font(label);
    // The displayed text is measured, not the source text, because a translation may be wider. At
    // a width of 120, a text 118 wide gets the limit 0 and one 119 wide gets 2. With no font the
    // measure is 0, which counts as fitting.
    const float shown = font ? font->string_width(label.displayed_text(), 16) : 0.0f;
    label.set_max_lines(shown <= width - 2 ? 0 : 2);
}

// The caption's look before fitting: one clipped line at the largest size. `_fit_stage_caption`
// then changes the size to suit the text and the room.
void MainScreen::_stage_caption_weight(Label &label) {
    if (FontRef f = ui_kit::face(*this, 0.8f))
        label.set_font(f);
    label.set_autowrap(TextWrap::None);
    label.set_font_size(STAGE_CAPTION_MAX);
    label.set_font_color(Color::bytes(0xff, 0xe2, 0xa8));
    label.set_outline(5, Color::bytes(0x14, 0x0c, 0x08));
    label.set_line_spacing(-2);
    label.set_clip_text(true);
}

// Sets the caption and sizes it to the column it stands in, falling back to the label's own width
// when the column has none yet. It also arranges to be run again, through `_refit_stage_caption`,
// whenever that column changes size.
void MainScreen::_fit_stage_caption(Label &label, const std::string &caption) {
    label.set_text(caption);
    auto *column = label.parent_control();
    const float width = column && column->size().x > 0 ? column->size().x : label.size().x;
    // The mark keeps this to one connection per label; without it each new caption would add
    // another handler. The handler holds a `NodeRef`, so it does nothing once the label is gone.
    if (column && !label.has_meta("caption_refit")) {
        label.set_meta("caption_refit", true);
        column->resized.connect([this, ref = NodeRef(&label)] {
            if (auto *l = ref.as<Label>())
                _refit_stage_caption(*l);
        });
    }
    // Below 40 the column has not been laid out, so the largest size stands until a resize brings
    // a real width.
    if (width >= 40)
        ui_kit::fit_plate_text(label, caption, width, STAGE_CAPTION_MAX, STAGE_CAPTION_MIN,
                               STAGE_CAPTION_TWO_MIN, _stage_caption_room(label));
    else
        label.set_font_size(STAGE_CAPTION_MAX);
    // The minimum height is one line at the largest size, whatever size was chosen above, so the
    // label asks for the same height with a long caption as with a short one. 24 stands in when
    // there is no font.
    const FontRef font = ui_kit::own_font(label);
    const float line = font ? std::ceil(font->height(STAGE_CAPTION_MAX)) : 24.0f;
    label.set_custom_minimum_size({label.custom_minimum_size().x, line});
}

// The fit changes the label's minimum size, which can resize the column and lead straight back
// here. The flag ends that loop: a call made during a fit returns at once.
void MainScreen::_refit_stage_caption(Label &label) {
    if (json::flag(label.meta(), "_busy_stage_caption"))
        return;
    label.set_meta("_busy_stage_caption", true);
    _fit_stage_caption(label, label.text());
    label.set_meta("_busy_stage_caption", false);
}

// The height the caption may fill. With a plate that has a minimum height, margins of 6 and 6, and
// a stage number 20 tall in the column, it is 88 - 12 - 20 = 56. With no column, or nothing to
// measure against, it is one line at the largest size.
float MainScreen::_stage_caption_room(Label &label) {
    const FontRef font = ui_kit::own_font(label);
    const float line = font ? font->height(STAGE_CAPTION_MAX) : 24.0f;
    Control *column = label.parent_control();
    if (!column)
        return line;
    PanelContainer *plate = nullptr;
    // The nearest panel above the column counts as the plate; the column itself is not tried.
    for (Node *up = column->parent(); up && !plate; up = up->parent())
        plate = dynamic_cast<PanelContainer *>(up);
    float margins = 12;
    if (plate)
        if (StyleBoxRef style = plate->panel_style()) {
            const Sides m = style->content_margins();
            margins = m.top + m.bottom;
        }
    float base = PLAQUE_BASE;
    // No fixed plate height, so the tallest visible neighbour in the row sets it. The column is
    // left out because its height depends on the caption now being fitted. The margins added here
    // come off again below: a neighbour 60 tall leaves 60, less the column's other children.
    if (!plate || plate->custom_minimum_size().y <= 0) {
        float tallest = 0;
        bool any = false;
        if (Control *row = column->parent_control())
            for (Node *n : row->children())
                if (auto *c = dynamic_cast<Control *>(n); c && c != column && c->is_visible()) {
                    tallest = std::max(tallest, c->combined_minimum_size().y);
                    any = true;
                }
        base = any ? tallest + margins : 0;
    }
    if (base <= 0)
        return line;
    float room = base - margins;
    for (Node *n : column->children())
        if (auto *c = dynamic_cast<Control *>(n); c && c != &label && c->is_visible())
            room -= c->combined_minimum_size().y;
    return room;
}

// Hides a button for a dungeon and brings it back after. The mark is put only on a button that was
// visible, so one hidden for another reason is not shown by mistake, and repeated calls change
// nothing.
void MainScreen::_dungeon_hide(Button &button, bool hide) {
    if (hide && button.is_visible()) {
        button.set_meta("dungeon_hidden", true);
        button.set_visible(false);
        _stage_slot(button, true);
    } else if (!hide && button.has_meta("dungeon_hidden")) {
        button.remove_meta("dungeon_hidden");
        button.set_visible(true);
        _stage_slot(button, false);
    }
}

// Puts an empty control in the row while a button is hidden, so the button's width does not simply
// vanish from the layout. The slot is made at the first hiding and afterwards only shown or
// hidden.
void MainScreen::_stage_slot(Button &button, bool hidden) {
    const bool map = ends_with(button.name(), "MapButton");
    if (!map && !ends_with(button.name(), "BossButton"))
        return;
    Control *row = button.parent_control();
    if (!row)
        return;
    const char *name = map ? "StageMapSlot" : "StageBossSlot";
    auto *slot = dynamic_cast<Control *>(row->find_child(name));
    if (!slot) {
        if (!hidden)
            return;
        auto made = std::make_unique<Control>(name);
        made->set_mouse_filter(MouseFilter::Ignore);
        slot = static_cast<Control *>(row->add_child(std::move(made)));
        // The map's slot goes first in the row and the boss's directly after its button, so each
        // stands where its button was.
        row->move_child(slot, map ? 0 : button.index() + 1);
    }
    slot->set_visible(hidden);
    auto *map_slot = dynamic_cast<Control *>(row->find_child("StageMapSlot"));
    auto *boss_slot = dynamic_cast<Control *>(row->find_child("StageBossSlot"));
    // Both slots are sized on every call, since hiding one button changes the width the other's
    // slot should have: with both hidden each takes `STAGE_SLOT_EMPTY`, otherwise each takes its
    // own button's width.
    const bool both = map_slot && boss_slot && map_slot->is_visible() && boss_slot->is_visible();
    if (map_slot)
        map_slot->set_custom_minimum_size({both ? STAGE_SLOT_EMPTY : STAGE_MAP_SLOT, 0});
    if (boss_slot)
        boss_slot->set_custom_minimum_size({both ? STAGE_SLOT_EMPTY : STAGE_SLOT, 0});
}

// No plate carries a dungeon exit (QUIT leaves every special fight), so there is never one to hide.
void MainScreen::_dungeon_exit_for(Button &button, bool in_dungeon) {
    Control *row = button.parent_control();
    if (!row)
        return;
    if (auto *exit = dynamic_cast<Control *>(row->find_child("DungeonExit" + button.name())))
        exit->set_visible(in_dungeon);
}

ProgressBar *MainScreen::_add_field_progress(Control &parent, const std::string &name) {
    auto *bar = parent.make_child<ProgressBar>(name);
    bar->set_mouse_filter(MouseFilter::Pass);
    // Sideways the gauge follows its parent: in one 1000 wide it runs from about 253 to 710. Its
    // top and height are fixed.
    bar->set_anchors(Sides(0.2528f, 0, 0.7097f, 0));
    bar->set_offsets(Sides(0, FIELD_GAUGE_TOP, 0, FIELD_GAUGE_TOP + FIELD_GAUGE_H));
    _add_auto_boss_toggle(*bar);
    auto track = std::make_shared<StyleBoxFlat>();
    track->bg_color = Color::bytes(0x23, 0x1c, 0x17);
    track->border_color = Color::bytes(0x6b, 0x56, 0x47);
    track->set_border_width_all(2);
    track->set_corner_radius_all(2);
    bar->add_theme_stylebox_override("background", track);
    auto filled = std::make_shared<StyleBoxFlat>();
    filled->bg_color = Color::bytes(0x80, 0x66, 0x3d);
    filled->border_color = Color::bytes(0xb3, 0x9a, 0x65);
    filled->set_border_width_all(1);
    filled->set_corner_radius_all(2);
    filled->shadow_color = Color(0.56f, 0.2f, 0.08f, 0.18f);
    filled->shadow_size = 2;
    bar->add_theme_stylebox_override("fill", filled);
    auto clock = ui_kit::label(*this, "0:00", 18, Color::bytes(0xf0, 0xe6, 0xd2), 3);
    clock->set_name("FieldCycleClock");
    clock->set_horizontal_alignment(TextAlign::Center);
    // The clock shows digits, not a phrase to look up in the translations.
    clock->set_auto_translate(AutoTranslate::Off);
    clock->set_meta("skills_density_skip", true);
    auto *shown = static_cast<Label *>(bar->add_child(std::move(clock)));
    ui_kit::overlay(*shown);
    bar->accessible_description = "Stage efficiency";
    window_kit::tap_only(*bar, [this] { _show_stage_efficiency(); });
    return bar;
}

Button *MainScreen::_add_auto_boss_toggle(ProgressBar &gauge) {
    auto *toggle = gauge.make_child<Button>("AutoBossToggle");
    toggle->set_custom_minimum_size({48, 48});
    mobile_touch_targets::fit(*toggle, mobile_touch_targets::FINGER);
    toggle->set_meta("compact_marker", true);
    toggle->tooltip = "Auto boss";
    toggle->accessible_name = "Auto boss";
    empty_styles(*toggle, {"normal", "hover", "pressed", "hover_pressed", "focus"});
    toggle->add_to_group(BADGE_GROUP);
    auto *plate = toggle->make_child<PanelContainer>("AutoBossPlate");
    plate->set_mouse_filter(MouseFilter::Ignore);
    plate->set_rect(Rect2(0, 0, 48, 48));
    auto *loop = plate->make_child<TextureRect>("AutoBossLoop");
    loop->set_ignore_texture_size(true);
    loop->set_stretch_mode(StretchMode::KeepAspectCentered);
    loop->set_filter(CanvasItem::FilterMode::Nearest);
    loop->set_mouse_filter(MouseFilter::Ignore);
    // The plate lays out its child; the loop keeps its own corner.
    loop->set_meta("plate_inset", true);
    auto word = ui_kit::label(*this, "AUTO", 18, ui_kit::BONE, 4);
    word->set_name("AutoBossWord");
    word->set_visible(false);
    word->set_rect(Rect2(38, 0, 50, 48));
    toggle->add_child(std::move(word));
    toggle->set_anchors(Sides(1, 0.5f, 1, 0.5f));
    // Anchored to the gauge's right edge at mid height: it starts 6 past the edge and is 48 by 48,
    // so it lies outside the bar it belongs to.
    toggle->set_offsets(Sides(6, -24, 54, 24));
    toggle->pressed.connect([this] { _auto_boss_pressed(); });
    // A flag, not a test for null, so a picture that is missing is not looked for again with every
    // new toggle. All toggles share the two pictures.
    if (!_auto_boss_art_resolved) {
        _auto_boss_art_resolved = true;
        _auto_boss_on_art = widgets::hud_picture(kit(), SKULL_ART);
        _auto_boss_off_art = widgets::hud_picture(kit(), "assets/presentation/icons/auto_boss_loop.png");
    }
    // The first paint is queued rather than done here, and is dropped if the toggle has gone by
    // then. Without a tree nothing is queued, and the toggle has no box of its own until something
    // calls `_auto_boss_paint`.
    if (tree())
        tree()->defer(toggle, [this, ref = NodeRef(toggle)] {
            if (auto *t = ref.as<Button>())
                _auto_boss_paint(*t);
        });
    return toggle;
}

// Makes each of the two boxes once and then hands out the same one. `_auto_boss_paint` compares
// pointers to see what a toggle shows, so a fresh box per call would make it repaint every time.
StyleBoxRef MainScreen::_auto_boss_box(bool on) {
    StyleBoxRef &box = on ? _auto_box_on : _auto_box_off;
    if (!box) {
        auto flat = std::make_shared<StyleBoxFlat>();
        flat->bg_color = on ? Color::bytes(0x7a, 0x4a, 0x14) : Color(0.08f, 0.06f, 0.05f, 0.92f);
        flat->border_color = on ? Color::bytes(0xff, 0xd2, 0x3a) : Color::bytes(0x6e, 0x52, 0x35);
        flat->set_border_width_all(2);
        flat->set_corner_radius_all(6);
        box = flat;
    }
    return box;
}

void MainScreen::_auto_boss_paint(Button &toggle) {
    const bool on = game() && !game()->state().empty() && _auto_boss_enabled();
    auto *plate = dynamic_cast<PanelContainer *>(toggle.find_child("AutoBossPlate"));
    if (!plate)
        return;
    const StyleBoxRef wanted = _auto_boss_box(on);
    // The plate's box stands for the whole painted state: picture, tints and word change only
    // together with it. Anything that must change at other times has to be done before this
    // return.
    if (plate->panel_style() == wanted)
        return;
    plate->add_theme_stylebox_override("panel", wanted);
    if (auto *loop = dynamic_cast<TextureRect *>(plate->find_child("AutoBossLoop"))) {
        loop->set_texture(on ? _auto_boss_on_art : _auto_boss_off_art);
        loop->set_modulate_color(on ? WHITE : Color(0.55f, 0.52f, 0.48f, 0.9f));
        // 7 + 34 + 7 = 48, which centres the picture on the plate.
        loop->set_rect(Rect2(7, 7, 34, 34));
    }
    if (auto *word = dynamic_cast<Label *>(toggle.find_child("AutoBossWord")))
        word->set_modulate(on ? WHITE : Color(0.7f, 0.66f, 0.6f, 1));
}

void MainScreen::_auto_boss_repaint() {
    if (!tree())
        return;
    for (Node *node : tree()->group(BADGE_GROUP))
        if (auto *toggle = dynamic_cast<Button *>(node))
            _auto_boss_paint(*toggle);
}

// Compares the skill's element with that of the first enemy only. There is no chip without an
// enemy, without an element on either side, or when the relation is neither "strong" nor "weak".
void MainScreen::_add_matchup_chip(Control &chips, std::string_view skill_id) {
    if (!game() || !db_ || game()->combat().enemies.empty())
        return;
    const std::string defender = element_affinity::defender_element(*db_, game()->combat().enemies.front());
    const Value *row = db_->skills.if_contains(skill_id);
    // Static, so the reference below stays valid when the skill has no row or its row is not an
    // object; such a skill is then read as an empty one.
    static const Dict none;
    const Dict &skill = row && row->is_object() ? row->get_object() : none;
    const Value legacy = skill.contains("element") ? skill.at("element") : Value();
    const std::string attacker = element_affinity::attack_element(*db(), legacy, skill);
    if (defender.empty() || attacker.empty())
        return;
    const std::string relation = element_affinity::relation(*db(), Value(attacker), Value(defender));
    if (relation == "strong")
        chips.add_child(window_kit::chip(*this, "Strong", Color::bytes(0x9b, 0xe3, 0x7a)));
    else if (relation == "weak")
        chips.add_child(window_kit::chip(*this, "Weak", Color::bytes(0xdd, 0x65, 0x56)));
}

void MainScreen::first_use_hint() {
    // While a tutorial director runs it guides the player; without one (a headless run) the page
    // hints and the feature announcements are shown here. The boot warm-up's page visits under the
    // cover are not the player's: no hint is shown or spent there, and none is left over the first page.
    if (!game() || game()->state().empty() || _boot_holding)
        return;
    if (TutorialDirector::ensure(*this))
        return;
    _unlock_poll += _hint_frame;
    if (_unlock_poll >= UNLOCK_POLL_EVERY) {
        // The timer starts again even when the fight is not in the field, so the next try comes a
        // full interval later.
        _unlock_poll = 0.0;
        if (game()->combat().mode == FightMode::Field)
            _announce_unlocks();
    }
    // The hints are written back through this reference, so it must be the stored dictionary and
    // not a copy. A missing or malformed value is replaced by an empty object first.
    Dict &settings = game()->state()["settings"].is_object() ? game()->state()["settings"].get_object()
                                                             : game()->state()["settings"].emplace_object();
    if (!json::flag(settings, "first_hints") || _page_index == _hint_page)
        return;
    // Noted before the lookups, so a page with no hint, or one already seen, is not searched again
    // until the page changes.
    _hint_page = _page_index;
    auto hint = PAGE_HINTS.find(_page_index);
    if (hint == PAGE_HINTS.end())
        return;
    List seen = json::list(settings, "hints_seen");
    for (const Value &v : seen)
        if (v.is_number() && json::whole(v) == _page_index)
            return;
    seen.emplace_back(_page_index);
    // The hint counts as spent from here on; `_drop_page_hint` is what takes it back.
    settings["hints_seen"] = std::move(seen);
    if (Control *card = icon_help::open(*this, window_kit::Icon(), hint->second.title, hint->second.line)) {
        // Tells this card from ordinary help, and tells `_drop_page_hint` which page it was for.
        card->set_meta("page_hint", _page_index);
        // A hint never holds the player up: the tap that closes it also reaches what it lands on.
        icon_help::let_taps_through(*card);
    }
}

// Removes an open page hint as though it had never been shown. With `hints_seen` at 5, 2 and a
// card for page 2, the list goes back to 5 and the hint can come up again. A help card without the
// mark is left alone.
void MainScreen::_drop_page_hint() {
    Control *card = icon_help::current(*this);
    if (!card || !card->has_meta("page_hint"))
        return;
    const int64_t route = json::whole(card->get_meta("page_hint"));
    if (game() && !game()->state().empty())
        if (Value *settings = game()->state().if_contains("settings"); settings && settings->is_object()) {
            List kept;
            for (const Value &v : json::list(settings->get_object(), "hints_seen"))
                if (json::whole(v) != route)
                    kept.push_back(v);
            settings->get_object()["hints_seen"] = std::move(kept);
        }
    // Matches no page in `PAGE_HINTS`, so `first_use_hint` looks at the current page afresh even
    // if the player has not moved.
    _hint_page = -1;
    // The card leaves the screen now but is freed later, so code still working with it is not left
    // with a dead node.
    if (tree())
        tree()->free_later(remove_child(card));
}

void MainScreen::_arena_strip_tap(const InputEvent &event) {
    if (!is_press(event) || !_started || _page_index == ROUTE_BATTLE || !tree())
        return;
    // The page changes after the event has been handled, not while the input is still passing
    // through the nodes it may replace.
    tree()->defer(this, [this] { _navigate(ROUTE_BATTLE); });
}

// Covers everything from the top left corner down to the arena's lower edge, as wide as the view
// or the arena's right edge, whichever is further. A view 720 wide with an arena ending at 700
// across and 400 down gives 720 by 400.
void MainScreen::_fit_expansion_dim() {
    if (!_expansion_dim || !_context_arena || !tree())
        return;
    const Rect2 strip = _context_arena->global_rect();
    const float width = std::max(float(tree()->platform().view_size().x), strip.right());
    _expansion_dim->set_position({0, 0});
    _expansion_dim->set_size({width, std::max(0.0f, strip.bottom())});
}

// The dim normally stops taps so that `_dim_tap` gets them. While an overlay or one of the named
// panels is up it ignores them, or it could take taps meant for that panel.
void MainScreen::_expansion_dim_tap_guard() {
    if (!_expansion_dim || !_expansion_dim->is_visible())
        return;
    bool blocked = overlay() != nullptr;
    for (const char *name : DIM_BLOCKERS)
        if (auto *c = dynamic_cast<CanvasItem *>(find_child(name)); c && c->is_visible())
            blocked = true;
    const MouseFilter wanted = blocked ? MouseFilter::Ignore : MouseFilter::Stop;
    if (_expansion_dim->mouse_filter() != wanted)
        _expansion_dim->set_mouse_filter(wanted);
}

void MainScreen::_dim_tap(const InputEvent &event) {
    if (!is_press(event) || _expanded_panel_route != _page_index || !tree())
        return;
    tree()->defer(this, [this] {
        // Checked again because two taps may be queued before either runs. The first folds the
        // catalogue and sets the route to -1; the second then finds no match and does not open it
        // again.
        if (_expanded_panel_route == _page_index)
            _toggle_catalogue_expansion();
    });
}

void MainScreen::_toggle_catalogue_expansion() {
    // -1 means nothing is expanded. On page 2 the value goes from -1 to 2 and back to -1; if
    // another page's number was left in it, page 2 takes its place.
    _expanded_panel_route = _expanded_panel_route == _page_index ? -1 : _page_index;
    _rebuild_page();
}

bool MainScreen::_auto_boss_enabled() const {
    return game() && !game()->state().empty() && auto_boss::enabled(game()->state());
}

// The switch is saved at once; a failed save leaves it in memory for the next one.
void MainScreen::_auto_boss_pressed() {
    if (!game() || game()->state().empty())
        return;
    const bool on = json::flag(auto_boss::toggle(*game()), "on");
    // Turning the switch on by hand forgets the last loss, so `retry_allowed` no longer has it to
    // weigh.
    if (on)
        _auto_boss_lost.reset();
    _auto_boss_repaint();
    _toast_message(on ? "Auto boss on" : "Auto boss off");
}

// Seconds, for the loss record and `retry_allowed`. `_auto_boss_due_at` is in milliseconds, so the
// two must not be compared.
double MainScreen::_auto_boss_now() const {
    return services_.clock ? services_.clock->monotonic_ms() / 1000.0 : 0.0;
}

// A finished field cycle only leaves a timed mark. The boss is started later by `_auto_boss_tick`,
// once its other conditions hold, and not from inside the combat event.
void MainScreen::_auto_boss_on_event(const CombatEvent &event) {
    if (!std::holds_alternative<FieldCycleCompleteEvent>(event))
        return;
    _auto_boss_due = true;
    _auto_boss_due_at = services_.clock ? int64_t(services_.clock->monotonic_ms()) : 0;
}

// Runs its checks once per `AUTO_BOSS_EVERY`: it keeps the event link, drops a stale mark, may
// switch auto boss back on, and starts the boss if nothing stands in the way. Each early return
// leaves the rest to a later round.
void MainScreen::_auto_boss_tick(double delta) {
    if (!game() || game()->state().empty())
        return;
    // A negative or non-finite frame time counts as zero, so it can neither turn the clock back
    // nor set off a round.
    _auto_boss_clock += std::isfinite(delta) ? std::max(0.0, delta) : 0.0;
    if (_auto_boss_clock < AUTO_BOSS_EVERY)
        return;
    _auto_boss_clock = 0.0;
    // Connected at the first round with a game, and again if the link was lost. Without the test
    // each round would replace the link.
    if (!_auto_boss_link.connected())
        _auto_boss_link =
            game()->combat_event().connect([this](const CombatEvent &event) { _auto_boss_on_event(event); });
    const int64_t now_ms = services_.clock ? int64_t(services_.clock->monotonic_ms()) : 0;
    // An old mark lapses, so the boss does not start long after the cycle that earned it. With no
    // clock both times are 0 and the mark stays until used.
    if (_auto_boss_due && now_ms - _auto_boss_due_at > AUTO_BOSS_DUE_MS)
        _auto_boss_due = false;
    if (game()->combat().field_clear_beat > 0.0)
        return;
    if (auto_boss::try_resume(*game())) {
        _auto_boss_lost.reset();
        _auto_boss_repaint();
        _toast_message("Auto boss on");
    }
    if (!auto_boss::enabled(game()->state()) || !auto_boss::field_cleared(*game()) || !_auto_boss_due)
        return;
    auto shown = [this](const char *name) {
        auto *c = dynamic_cast<CanvasItem *>(find_child(name));
        return c && c->is_visible();
    };
    // The chat holds the boss back just by existing, the reward and defeat panels only while
    // visible. The mark is kept, so the boss can still start if the way clears before the mark
    // lapses.
    if (overlay() || find_child("ChatPanel") || !_story_active.empty() || shown("RewardReveal") ||
        shown("DefeatPanel"))
        return;
    if (!auto_boss::retry_allowed(_auto_boss_lost, auto_boss::power(*game()), _auto_boss_now()))
        return;
    _auto_boss_lost.reset();
    // Lets `_auto_boss_after_result` tell this fight from one the player started. Clearing the
    // mark below limits each finished cycle to one attempt.
    _auto_boss_attempt = true;
    _auto_boss_due = false;
    _perform([this] { return game()->begin_stage_boss(); }, "", false);
}

// After a loss, records the hero's power and the time for `retry_allowed` to weigh. Only a fight
// started by `_auto_boss_tick` goes on to announce the switch as off and step back a stage; a win
// just clears the attempt.
void MainScreen::_auto_boss_after_result(const StageResultEvent &result) {
    if (!game() || game()->state().empty())
        return;
    if (result.success) {
        _auto_boss_attempt = false;
        return;
    }
    const double power = auto_boss::power(*game());
    _auto_boss_lost = auto_boss::Loss{power, _auto_boss_now()};
    // Copied before the flag is cleared, because the steps below still need to know who started
    // the fight.
    const bool automatic = _auto_boss_attempt;
    _auto_boss_attempt = false;
    auto_boss::after_loss(*game(), power, automatic);
    if (!automatic)
        return;
    _auto_boss_repaint();
    _toast_message("Auto boss off");
    // The loss arrives inside the tick that ended the fight; the previous stage starts after it.
    const int64_t stage = result.stage.value_or(game()->combat().stage);
    // The stage is fixed now, since the fight may have changed by the time the queued step runs. A
    // loss on stage 12 starts stage 11; stage 1 has none before it, so nothing is started.
    if (stage > 1 && tree())
        tree()->defer(this, [this, stage] {
            if (game())
                _perform([this, stage] { return game()->begin_stage(stage - 1); });
        });
}

void MainScreen::_announce_unlocks() {
    content_unlocks_ui::announce(*this);
}
