// The battle page: the HUD laid over the fight (the stage plate, the field gauge with the auto-boss
// toggle, the gold readout, the boss gauges with QUIT, the AUTO gear) and the stone dock with the
// mana row and the skill slots; the retry button of a victory whose save failed. Also the auto-cast
// control's look and toggle, leaving an encounter and the character status sheet.
//
// Pictures are resolved once, while the page is built; a missing one leaves a drawn stand-in, so
// packaged art takes the place of the drawing by being there.

#include "base/big_number.h"
#include "combat/combat_state.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "screens/companions/familiar_portrait.h"
#include "shell/main_screen.h"
#include "trials/dungeons.h"
#include "ui/ad_gold_hud.h"
#include "ui/hud_gauges.h"
#include "ui/hud_glyphs.h"
#include "ui/relic_theme.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr Color INK = Color::bytes(0x1e, 0x16, 0x11);
constexpr Color EDGE = Color::bytes(0x6e, 0x52, 0x35);
constexpr Color MANA_TEXT = Color::bytes(0x8f, 0xc8, 0xff);
constexpr Color DOCK_FILL = Color::bytes(0x24, 0x1a, 0x13);

constexpr std::string_view DOCK_BACKING = "assets/presentation/ui/profile_finish/dock_backing.svg";
constexpr std::string_view AUTO_GEAR_ART = "assets/presentation/ui/auto_iron_gear.svg";
constexpr std::string_view STAT_ART = "assets/presentation/growth_stats_v01/";

// Layout of the battle page's controls before the fit pass places them.
constexpr float GAUGE_ANCHOR_LEFT = 0.215f, GAUGE_ANCHOR_RIGHT = 0.96f;
constexpr float GAUGE_TOP = 154, GAUGE_BOTTOM = 238;
// The plate's left and right are shares of the arena's width: in an arena 1000 units wide it runs
// from 278.4 to 764.2. Its top and height are fixed units.
constexpr float PLATE_LEFT = 0.2784f, PLATE_RIGHT = 0.7642f, PLATE_TOP = 6,
                PLATE_H = MainScreen::STAGE_PLATE_H;

constexpr const char *AUTO_GROUP = "auto_gear_controls";
// The button states that `tight_quit` and `_style_auto_control` override one by one; a state left
// out of this list would keep the look the theme gives it.
constexpr const char *STATE_STYLES[] = {"normal", "hover", "pressed", "disabled", "hover_pressed", "focus"};

std::shared_ptr<StyleBoxEmpty> empty_style() {
    return std::make_shared<StyleBoxEmpty>();
}

} // namespace

// Drops the pointers into the battle page without freeing any node. `_build_battle_page` runs it
// first, so a pointer the new build does not set is null and not left on a node of the former
// page. A new member that points into the page belongs in this list.
void MainScreen::_forget_battle_page() {
    _battle_space = nullptr;
    _resource_orbs = nullptr;
    _stage_number = _stage_title = _stage_detail = _stage_cast = nullptr;
    _encounter_gauges = nullptr;
    _encounter_quit = nullptr;
    _timed_status = nullptr;
    _battle_auto = nullptr;
    _battle_level = nullptr;
    _battle_xp = nullptr;
    _reward_retry_button = nullptr;
    _ad_gold_hud = nullptr;
    _skill_buttons.clear();
    _skill_labels.clear();
}

// Narrows the side padding of a button in every listed state and leaves the top and bottom margins
// alone. It reads the styles the button has at the time of the call, so a style override set
// afterwards replaces the narrowed one and loses the padding.
void MainScreen::tight_quit(Button &button) {
    for (const char *state : STATE_STYLES) {
        StyleBoxRef current = button.theme_stylebox(state);
        // The margins are changed on a clone, because the style may be shared with other buttons;
        // a state without a style gets an empty one to carry the margins.
        std::shared_ptr<StyleBox> style = current ? current->clone() : empty_style();
        Sides m = style->content_margins();
        m.left = m.right = QUIT_PAD;
        style->set_content_margins(m);
        button.add_theme_stylebox_override(state, style);
    }
}

// Sets the mana text and, on the first change, fixes the label's minimum width to that of a
// four-digit sample plus 2 units. The gauge beside it in the row therefore does not shift as the
// digits change, from "MP 95" to "MP 1200" for instance. Without a font the width is 80.
void MainScreen::_fit_mana_caption(Label &label, const std::string &text) {
    if (label.text() == text)
        return;
    label.set_text(text);
    // The meta entry marks the label as measured, so the font is asked once per label and not at
    // each new text.
    if (!label.has_meta("mana_caption_width")) {
        const FontRef font = label.theme_font();
        const float width = font ? font->string_width("MP 8888", 22) + 2 : 80.0f;
        label.set_meta("mana_caption_width", width);
        label.set_custom_minimum_size({width, label.custom_minimum_size().y});
        ui_kit::hold(label, 22, 14);
    }
}

// Builds the page from the outside in: the host holds one column, and the column holds the arena,
// which takes the spare height, then the dock and the retry button. Members keep pointers to the
// parts that are updated later, while the nodes own them. The fit pass and the arena rectangles
// find several parts by name ("FixedBattleHost", "CombatArena", "BattleStageOverlay",
// "FieldProgress", "AutoSkills", "QuitEncounter"), so a renamed node is silently skipped there.
void MainScreen::_build_battle_page(VBoxContainer &page) {
    _forget_battle_page();
    // The fight shows where the arena and the fixed host overlap.
    auto *host = page.make_child<VBoxContainer>("FixedBattleHost");
    host->set_v_size_flags(EXPAND_FILL);
    host->set_mouse_filter(MouseFilter::Ignore);
    host->set_clip_contents(true);
    // AUTO is placed from the overlap of arena and host, so a new host size needs a new fit. The
    // scheduler merges requests while one is pending, so several resizes in a row cost one pass.
    host->resized.connect([this] { _schedule_battle_fit(); });
    auto *box = host->make_child<VBoxContainer>("BattlePageBox");
    box->set_v_size_flags(EXPAND_FILL);
    box->set_mouse_filter(MouseFilter::Ignore);
    box->add_theme_constant_override("separation", 0);
    auto *arena = box->make_child<Control>("CombatArena");
    arena->set_v_size_flags(EXPAND_FILL);
    arena->set_mouse_filter(MouseFilter::Ignore);
    _battle_space = arena;

    // The stage plate: map button, the number over the caption, the boss button.
    auto *plate = arena->make_child<PanelContainer>("BattleStageOverlay");
    plate->add_theme_stylebox_override("panel", _stage_header_style());
    plate->set_mouse_filter(MouseFilter::Ignore);
    plate->set_anchors(Sides(PLATE_LEFT, 0, PLATE_RIGHT, 0));
    plate->set_offsets(Sides(0, PLATE_TOP, 0, PLATE_TOP + PLATE_H));
    plate->set_custom_minimum_size({0, PLATE_H});
    // A plate taller than `PLATE_H` pushes the field gauge down in the fit pass: 20 units of extra
    // height lower the gauge by 20.
    plate->resized.connect([this] { _schedule_battle_fit(); });
    auto *row = plate->make_child<HBoxContainer>("StagePlateRow");
    row->set_mouse_filter(MouseFilter::Ignore);
    row->add(_stage_access_button("StageMapButton"));
    auto *heading = row->make_child<VBoxContainer>("StageHeading");
    heading->add_theme_constant_override("separation", 0);
    heading->set_h_size_flags(EXPAND_FILL);
    heading->set_v_size_flags(SizeFlags{Place::Center, false});
    heading->set_mouse_filter(MouseFilter::Ignore);
    auto number = widgets::label(kit(), "", 16, ui_kit::MUTED, "body");
    number->set_name("BattleStageNumber");
    number->set_autowrap(TextWrap::None);
    number->set_horizontal_alignment(TextAlign::Center);
    number->set_clip_text(true);
    number->set_mouse_filter(MouseFilter::Ignore);
    if (FontRef body = ui_kit::body_font(*this))
        number->set_font(body);
    _stage_number = heading->add(std::move(number));
    // The handler takes the label pointer by value, since `_stage_number` may be cleared by
    // `_forget_battle_page` or point to a newer page's label. The label is also the sender, so it
    // exists while its own signal runs.
    _stage_number->resized.connect([this, label = _stage_number] { _fit_stage_number(*label); });
    auto title = widgets::label(kit(), "", 28, ui_kit::BONE);
    title->set_name("BattleRegionName");
    title->set_horizontal_alignment(TextAlign::Center);
    title->set_mouse_filter(MouseFilter::Ignore);
    _stage_title = heading->add(std::move(title));
    _stage_caption_weight(*_stage_title);
    row->add(_boss_access_button("StageBossButton"));

    _add_field_progress(*arena, "FieldProgress");

    _ad_gold_hud = arena->make_child<AdGoldHud>();
    _ad_gold_hud->setup(*this);

    // Text holders whose texts reach the player through the plate's tooltips.
    auto detail = widgets::label(kit(), "", 24, ui_kit::MUTED);
    detail->set_name("StageDetail");
    detail->set_visible(false);
    _stage_detail = row->add(std::move(detail));
    auto cast = widgets::label(kit(), "", 24, ui_kit::GOLD);
    cast->set_name("StageCast");
    cast->set_visible(false);
    _stage_cast = row->add(std::move(cast));

    _encounter_gauges = arena->make_child<EncounterGauges>();
    _encounter_gauges->set_anchors(Sides(GAUGE_ANCHOR_LEFT, 0, GAUGE_ANCHOR_RIGHT, 0));
    _encounter_gauges->set_offsets(Sides(0, GAUGE_TOP, 0, GAUGE_BOTTOM));
    // Each symbol is 24 units wide and sits at x -32, so it covers -32 to -8, outside the gauges'
    // left edge. `_center_gauge_row` leaves room for them when it moves the row.
    for (auto [name, path, y] : {std::tuple{"EncounterTimeSymbol", hud_gauges::HOURGLASS_ART, 4.0f},
                                 std::tuple{"EncounterHealthSymbol", hud_gauges::SKULL_ART, 42.0f}}) {
        std::unique_ptr<Control> glyph = widgets::hud_glyph(kit(), path, 24);
        glyph->set_name(name);
        glyph->set_position({-32, y});
        _encounter_gauges->add_child(std::move(glyph));
    }
    _encounter_gauges->set_visible(false);

    auto quit = std::make_unique<Button>("QuitEncounter", "QUIT");
    quit->add_theme_font_size_override("font_size", 18);
    quit->add_theme_stylebox_override(
        "normal", ui_kit::flat(Color::bytes(0x1e, 0x16, 0x11, 0xe0), widgets::EDGE, 2, 6));
    quit->add_theme_stylebox_override("pressed",
                                      ui_kit::flat(Color::bytes(0x32, 0x26, 0x1c), widgets::EDGE, 2, 6));
    quit->add_theme_stylebox_override(
        "disabled", ui_kit::flat(Color::bytes(0x1e, 0x16, 0x11, 0x90), widgets::EDGE, 2, 6));
    quit->add_theme_color_override("font_color", ui_kit::BONE);
    // Runs after the three style overrides above, so that they get the narrow padding too.
    tight_quit(*quit);
    quit->accessible_name = "Quit encounter";
    // A starting place of 96 by 56 units. `_fit_battle_layout` replaces it and lets the button
    // grow to the touch target when that is larger.
    quit->set_offsets(Sides(12, 166, 108, 222));
    quit->set_custom_minimum_size({96, 56});
    // The tap only opens the question; the encounter is stopped from the LEAVE answer in
    // `_confirm_quit_encounter`.
    quit->pressed.connect([this] {
        play_ui_cue("click");
        _confirm_quit_encounter();
    });
    quit->set_visible(false);
    _encounter_quit = arena->add(std::move(quit));

    auto status = widgets::label(kit(), "", 24, ui_kit::GOLD);
    status->set_name("TimedStatus");
    status->set_autowrap(TextWrap::None);
    status->set_h_size_flags(SizeFlags{Place::Begin, false});
    status->set_mouse_filter(MouseFilter::Ignore);
    status->set_position({12, 0});
    _timed_status = arena->add(std::move(status));

    auto automatic = std::make_unique<Button>("AutoSkills", "AUTO");
    automatic->add_theme_font_size_override("font_size", 24);
    // Anchored to the arena's lower right corner as a 110-unit square until the first fit. The fit
    // pass then switches to top-left anchors and computes the offsets from the part of the arena
    // that shows, with a side of at least 64.
    automatic->set_anchors(Sides(1, 1, 1, 1));
    automatic->set_offsets(Sides(-110, -110, 0, 0));
    automatic->set_custom_minimum_size({110, 110});
    automatic->pressed.connect([this] {
        play_ui_cue("click");
        _toggle_skill_auto();
    });
    _battle_auto = arena->add(std::move(automatic));
    _style_auto_control(*_battle_auto);

    // The dock: the mana row over the slots.
    auto *dock = box->make_child<PanelContainer>("BattleHudDock");
    dock->add_theme_stylebox_override("panel", dock_stone_style());
    auto *column = dock->make_child<VBoxContainer>("BattleDockColumn");
    column->add_theme_constant_override("separation", 6);
    column->set_mouse_filter(MouseFilter::Ignore);
    auto *guide = column->make_child<Control>("GuideStripSlot");
    guide->set_mouse_filter(MouseFilter::Ignore);
    auto *mana_margin = column->make_child<MarginContainer>("BattleFocusMargin");
    mana_margin->set_margins(Sides(8, 0, 8, 0));
    mana_margin->set_mouse_filter(MouseFilter::Ignore);
    auto *mana = mana_margin->make_child<HBoxContainer>("BattleFocusProgress");
    mana->set_mouse_filter(MouseFilter::Ignore);
    auto mana_value = widgets::label(kit(), "", 22, MANA_TEXT, "amount");
    mana_value->set_name("BattleManaValue");
    mana_value->set_autowrap(TextWrap::None);
    mana_value->set_h_size_flags(SizeFlags{Place::Begin, false});
    mana_value->set_custom_minimum_size({56, 0});
    // On this page `_battle_level` holds the mana amount's label and `_battle_xp` the mana gauge;
    // code that writes to them changes the mana row, not a level or experience display.
    _battle_level = mana->add(std::move(mana_value));
    _battle_xp = mana->make_child<FocusGauge>("BattleManaGauge");
    _battle_xp->set_h_size_flags(EXPAND_FILL);
    _battle_xp->set_v_size_flags(SizeFlags{Place::Center, false});
    _battle_xp->track = widgets::hud_picture(kit(), hud_gauges::MANA_TRACK_ART);
    _battle_xp->fill = widgets::hud_picture(kit(), hud_gauges::MANA_FILL_ART);
    auto *inset = column->make_child<MarginContainer>("SkillDockInset");
    inset->set_margins(Sides(40, 0, 40, 0));
    _build_active_slots(*inset);
    auto *spacer = column->make_child<Control>("DockSpacer");
    spacer->set_custom_minimum_size({0, 16});
    spacer->set_mouse_filter(MouseFilter::Ignore);

    auto retry = widgets::button(kit(), "RETRY SAVE · VICTORY WAITING", nullptr, ui_kit::GOLD);
    retry->set_name("RewardRetry");
    retry->pressed.connect([this] {
        if (game())
            // The retry control goes once the victory is saved.
            _perform([this] { return game()->retry_stage_reward(); }, ResultShown::OnWindow, "reward");
    });
    // The phase is read at build time too, so a page rebuilt while a victory still waits to be
    // saved shows the button at once.
    retry->set_visible(game() && game()->combat().phase() == FightPhase::RewardPending);
    _reward_retry_button = box->add(std::move(retry));

    familiar_portrait::setup(*this);
}

// Makes the dock's background in two layers: a frame, which is the backing picture or a flat box
// in its place, and a stone panel that carries the frame together with a faintly tinted tile.
// Callers get the stone panel, which keeps the frame alive through its own reference.
StyleBoxRef MainScreen::dock_stone_style() {
    StyleBoxRef frame;
    if (TextureRef backing = widgets::hud_picture(kit(), DOCK_BACKING)) {
        auto art = std::make_shared<StyleBoxTexture>();
        art->texture = std::move(backing);
        // Borders of 4 units are set apart on each side, so the picture's edge keeps its thickness
        // while the middle stretches with the dock.
        art->texture_margins = Sides(4);
        art->set_content_margins(Sides(0, -1, 0, -1));
        frame = art;
    } else {
        auto flat = std::make_shared<StyleBoxFlat>();
        flat->bg_color = DOCK_FILL;
        flat->border_color = widgets::EDGE;
        flat->set_border_width_all(2);
        flat->set_corner_radius_all(6);
        flat->set_content_margins(Sides(0, -1, 0, -1));
        frame = flat;
    }
    auto stone = std::make_shared<RelicTheme::StonePanel>();
    stone->frame = frame;
    stone->tile = widgets::hud_picture(kit(), RelicTheme::STONE_TILE);
    // Equal to the border width of the flat frame above.
    stone->inset = 2;
    stone->tint = Color(0.75f, 0.56f, 0.42f, 0.22f);
    stone->set_content_margins(Sides(0, -1, 0, -1));
    return stone;
}

// Turns a plain button into the AUTO gear: its own text, icon and state styles are blanked, and a
// painted gear with a caption under it become its children. Call it once per button, since each
// call adds another gear, another caption and another resize handler.
void MainScreen::_style_auto_control(Button &button) {
    button.set_text("");
    button.set_icon(nullptr);
    for (const char *state : STATE_STYLES)
        button.add_theme_stylebox_override(state, empty_style());
    // `_sync_auto_gear` finds its buttons through this group and not through `_battle_auto`, so
    // any button styled here follows the switch.
    button.add_to_group(AUTO_GROUP);
    auto *gear = button.make_child<GearPaint>(widgets::hud_picture(kit(), AUTO_GEAR_ART));
    auto caption = ui_kit::label(*this, "AUTO", 18, ui_kit::BONE, 4);
    caption->set_name("AutoStateCaption");
    caption->set_outline(4, INK);
    caption->set_horizontal_alignment(TextAlign::Center);
    caption->set_autowrap(TextWrap::None);
    auto *text = static_cast<Label *>(button.add_child(std::move(caption)));
    // Stacks the gear over a caption 24 units high and centres the pair. A 110-unit square gives a
    // gear of 50 (84 clamped), a top of 18 and the caption from 68 to 92; a 64-unit one gives a
    // gear of 38, a top of 1 and the caption from 39 to 63. Below a height of 54 the top stays 0
    // and the caption runs past the button's lower edge.
    auto place = [&button, gear, text] {
        const Vec2 s = button.size();
        const float g = std::clamp(s.y - 26, 30.0f, 50.0f);
        const float top = std::max(0.0f, (s.y - g - 24) / 2);
        gear->set_rect(Rect2((s.x - g) / 2, top, g, g));
        // The caption is centred under the gear and only as wide as the button, unless its text
        // needs more: AUTO sits at the arena's right edge.
        const float w = std::max(s.x, text->combined_minimum_size().x);
        text->set_rect(Rect2((s.x - w) / 2, top + g, w, 24));
    };
    // Placed once by hand for the size the button has now; the handler covers later sizes. It may
    // hold the button by reference because it is connected to that button's own signal, and the
    // gear and caption are the button's children.
    place();
    button.resized.connect(place);
    // A step of 0 sets the tint and the caption without turning the gear.
    _sync_auto_gear(0);
}

// Brings the look of every button in the group in line with its switch and turns the gears that
// are on. One phase serves them all, so they turn together; a gear that is off keeps its last
// angle and jumps to the common phase when switched on again.
void MainScreen::_sync_auto_gear(double delta) {
    if (!game() || !tree())
        return;
    const bool main_on = json::flag(game()->state(), "auto_skills");
    const double turn = 2 * std::numbers::pi;
    // The phase grows by 0.9 radians a second, a full turn in about 7 seconds, and wraps at one
    // turn: 6.25 after a step of 0.1 s becomes 6.34, which wraps to about 0.057. A negative step
    // counts as 0.
    _auto_gear_phase = std::fmod(_auto_gear_phase + std::max(0.0, delta) * 0.9, turn);
    for (Node *node : tree()->group(AUTO_GROUP)) {
        auto *gear = dynamic_cast<GearPaint *>(node->find_child("AutoGearPaint"));
        auto *caption = dynamic_cast<Label *>(node->find_child("AutoStateCaption"));
        auto *control = dynamic_cast<Control *>(node);
        if (!gear || !caption || !control)
            continue;
        // A boolean "auto_on" on the button itself takes precedence over the main switch; a button
        // without one, or with another type of value there, follows `auto_skills`.
        const Value flag = node->get_meta("auto_on");
        const bool on = flag.is_bool() ? flag.get_bool() : main_on;
        if (on)
            gear->set_turn(float(_auto_gear_phase));
        const Color tint = on ? ui_kit::BONE : ui_kit::MUTED;
        gear->set_tint(tint);
        caption->set_font_color(tint);
        caption->set_text(on ? "AUTO" : "OFF");
        control->tooltip = on ? "Auto-cast enabled" : "Auto-cast disabled";
        control->accessible_name = control->tooltip;
    }
}

// Asks the game for the opposite of the stored switch. The gear is repainted from the state and
// not from `on`, so it shows what the game holds after the call, even where the change was
// refused.
void MainScreen::_toggle_skill_auto() {
    if (!game() || game()->state().empty())
        return;
    const bool on = !json::flag(game()->state(), "auto_skills");
    // The gear and its caption show the switch.
    _perform([this, on] { return game()->set_auto_skills(on); }, ResultShown::OnWindow);
    _update_hud();
    _sync_auto_gear(0);
    _paint_slot_auto_tags();
}

// Asks before leaving an encounter. Whether it is a world boss attempt is read once, when the
// window opens, and only chooses the message; the LEAVE answer looks at the combat again.
void MainScreen::_confirm_quit_encounter() {
    if (!game())
        return;
    const bool world_boss = !dungeons::boss_attempt(*game()).empty();
    VBoxContainer *box = _modal("LEAVE ENCOUNTER?", true);
    if (!box)
        return;
    box->set_name("LeaveEncounterModal");
    const std::string message =
        world_boss ? "Your damage so far counts. The attack is used."
                   : "Progress and equipment are kept. This encounter grants no victory reward.";
    window_kit::confirm(
        *this, *box, message, "LEAVE",
        [this] {
            // The encounter may have ended behind the window (the boss or the hero fell, the time ran
            // out): LEAVE then only closes it, and the field fight goes on.
            if (game()->is_in_combat() && is_trial_of_strength(game()->combat().mode))
                // The window said what leaving keeps and costs before the tap.
                _perform([this] { return game()->stop_combat(); }, ResultShown::Nothing);
            // Reached whether or not a fight was stopped, so LEAVE closes the window in each case,
            // and the HUD is refreshed after the combat may have changed.
            _close_modal();
            _update_hud();
        },
        "KEEP FIGHTING", [this] { _close_modal(); }, "LeaveEncounterConfirm", "LeaveEncounterCancel");
}

// Builds the character sheet from the combat state and hero stats as they stand when it opens: the
// portrait card with health, mana and shield, then the stat table.
void MainScreen::_show_character_status() {
    if (!game())
        return;
    VBoxContainer *box = _modal("CHARACTER STATUS", true);
    if (!box)
        return;
    auto *card = box->make_child<HBoxContainer>("CharacterCard");
    card->add_theme_constant_override("separation", 12);
    // Needed only for the fallback picture: the bust path is used when the profile gives no avatar
    // texture.
    const std::string gender = json::text(game()->state(), "gender", "female");
    const TextureRef bust = _profile_avatar_texture();
    auto portrait = window_kit::icon_frame(
        *this,
        bust ? window_kit::Icon(bust)
             : window_kit::Icon("assets/presentation/portraits/bust_" + gender + ".png"),
        Color::bytes(0xc9, 0x94, 0x47), 112);
    portrait->set_meta("no_tile_backing", true);
    card->add_child(std::move(portrait));
    auto *column = card->make_child<VBoxContainer>("CharacterVitals");
    column->add_theme_constant_override("separation", 6);
    column->set_h_size_flags(EXPAND_FILL);
    column->set_v_size_flags(SizeFlags{Place::Center, false});
    const CombatState &c = game()->combat();
    // Makes a named row holding just its picture and returns it, so the caller can add a bar or,
    // for the shield, a plain number.
    auto stat_row = [&](const char *name, const char *picture) {
        auto *row = column->make_child<HBoxContainer>(name);
        row->add_theme_constant_override("separation", 8);
        row->add_child(window_kit::_art(window_kit::Icon(std::string(STAT_ART) + picture), 36));
        return row;
    };
    const double mana = game()->mana_max();
    auto *hp = stat_row("CharacterHpBar", "stat_health_v01.png");
    hp->add_child(window_kit::value_bar(*this, c.hero_hp, c.hero_max_hp, Color::bytes(0xc0, 0x39, 0x2b),
                                        _stat_value(c.hero_hp) + " / " + _stat_value(c.hero_max_hp)));
    auto *mp = stat_row("CharacterManaBar", "stat_focus_on_hit_v01.png");
    // The mana shown is the combat's `focus`. The text rounds down while the bar gets the exact
    // value, so 99.7 of 100 reads "99 / 100" and does not look full too early.
    mp->add_child(
        window_kit::value_bar(*this, c.focus, mana, Color::bytes(0x3a, 0x7b, 0xd5),
                              fill("%s / %s", {_number(std::floor(c.focus)), _number(std::floor(mana))})));
    auto *ward = stat_row("CharacterWard", "stat_defense_v01.png");
    auto shield = widgets::label(kit(), _number(c.shield), 24, ui_kit::BONE, "amount");
    shield->set_autowrap(TextWrap::None);
    ward->add_child(std::move(shield));
    _build_stat_table(*box, to_json(game()->hero_stats()), "CharacterStatusStats", true);
}

// Rounds to the nearest whole before formatting, where `_number` alone would cut the fraction:
// 42.7 reads 43 here and 42 there. Rounding can also reach the short form, as 999.6 becomes 1000
// and is then written by `BigNumber`.
std::string MainScreen::_stat_value(double value) {
    if (!std::isfinite(value) || std::abs(value) >= 1e15)
        return BigNumber::short_text(value);
    return _number(std::round(value));
}

std::string MainScreen::_number(double value) {
    // This test also guards the cast below: converting NaN, infinity or a value beyond the range
    // of `int64_t` is undefined in C++, and only finite values under 1000 in size get that far.
    if (!std::isfinite(value) || std::abs(value) >= 1000)
        return BigNumber::short_text(value);
    // Cuts towards zero, so 7.9 gives 7 and -3.7 gives -3.
    return std::to_string(int64_t(std::trunc(value)));
}
