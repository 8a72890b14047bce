// The frame's build, its layout on every resize, the matching of the main page, the touch spots
// over the host's menu and navigation dock, the banner, the quit button, the gauges and the slots.

#include "presentation/special_battle_frame.h"

#include "base/big_number.h"
#include "base/format.h"
#include "combat/catalogue_skill_runtime.h"
#include "engine/input.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "presentation/battle_view.h"
#include "presentation/battle_view_leaf.h"
#include "ui/buff_tray.h"
#include "ui/hud_gauges.h"
#include "ui/hud_glyphs.h"
#include "ui/passive_slots.h"
#include "ui/relic_menu_controls.h"
#include "ui/screen_content.h"
#include "ui/screen_host.h"
#include "ui/skill_icon.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Color ICE = Color::bytes(0x8f, 0xcf, 0xe3);
constexpr const char *STATE_STYLES[] = {"normal", "hover", "pressed", "disabled", "hover_pressed", "focus"};
constexpr const char *LOCK_ART = "assets/presentation/ui/icons_px/glyph_lock.png";
// SLOT_BUILT is just the size a slot starts with; lay_out() replaces it with the result of
// slot_edge(). SPOT_GROW is added on each side of the menu's touch spot.
constexpr float SLOT_BUILT = 96, LOCK = 24, AUTO_SIDE = 82, AUTO_IN = 10, SPOT_GROW = 8;
constexpr float BANNER_LEFT = 0.17f, BANNER_RIGHT = 0.83f;

std::shared_ptr<StyleBoxEmpty> empty_box() {
    return std::make_shared<StyleBoxEmpty>();
}

// A whole number of a double that may be anything; out of range reads as the nearest bound.
int64_t whole(double x) {
    // std::clamp would hand NaN through, so it is caught first. The infinities need no such care,
    // as the clamp below turns them into 9.0e18 or its negative.
    if (std::isnan(x))
        return 0;
    return json::to_int64(std::clamp(x, -9.0e18, 9.0e18)).value_or(0);
}

// Places a control at a fixed rectangle in its parent's coordinates. Zeroing the anchors discards
// whatever build() set, for example the banner's share of the field's width, so the control no
// longer follows its parent's size until the next layout.
void put(Control &c, const Rect2 &r) {
    c.set_anchors(Sides(0, 0, 0, 0));
    c.set_offsets(Sides(r.position.x, r.position.y, r.position.x + r.size.x, r.position.y + r.size.y));
}

// An id counts as known when either the catalogue or the content's skill table has it.
// build_slots() shows any other id as an empty slot.
bool known_skill(const GameState &game, std::string_view id) {
    if (catalogue_skill_runtime::find(game, id))
        return true;
    return game.data() && game.data()->skills.if_contains(id);
}

// Asks the same two sources in the same order as known_skill(), so a skill found in the catalogue
// takes its rarity from there. An empty or missing rarity reads as "Common".
std::string rarity_of(const GameState &game, std::string_view id) {
    if (const auto *row = catalogue_skill_runtime::find(game, id))
        return row->rarity.empty() ? std::string("Common") : row->rarity;
    return game.data() ? json::text(json::rec(game.data()->skills, id), "rarity", "Common")
                       : std::string("Common");
}

} // namespace

SpecialBattleFrame::SpecialBattleFrame(std::string name) : Control(std::move(name)) {}

SpecialBattleFrame::~SpecialBattleFrame() = default;

// Creates the frame under `parent`, which owns it; the returned pointer is for use only and is
// null if the parent did not take the frame. The fields are filled before the frame is added,
// because build() reads host, trial, stage data and region straight after.
SpecialBattleFrame *SpecialBattleFrame::attach(ScreenHost &owner_host, Node &parent, GameState *game_ref,
                                               int64_t stage_number, std::string region) {
    auto made = std::make_unique<SpecialBattleFrame>();
    made->host = &owner_host;
    // Kept beside the plain pointer because it can tell whether the host is still alive. Calls
    // that may come late, such as toasts, cues and the leave notice, go through it.
    made->host_ref_ = NodeRef(&owner_host);
    made->trial = game_ref;
    made->stage = stage_number;
    // An empty region is looked up in the stage's row, in the trial's own content if it has any,
    // else the host's. If that gives nothing either, "region_01" is used. The stage number is
    // clamped before it is narrowed to int.
    if (region.empty()) {
        const ContentDB *db = game_ref && game_ref->data() ? game_ref->data().get() : owner_host.db();
        if (db)
            region =
                json::text(*db->stage(int(std::clamp<int64_t>(stage_number, 0, INT32_MAX))), "region_id");
        if (region.empty())
            region = "region_01";
    }
    made->region_id = std::move(region);
    SpecialBattleFrame *frame = parent.add(std::move(made));
    if (!frame)
        return nullptr;
    frame->build();
    frame->add_touch_spots();
    return frame;
}

// Builds the whole tree of controls once, called by attach(). It needs a live host but copes with
// a null trial. Positions given here are starting values: lay_out() and match_main_page() replace
// many of them.
void SpecialBattleFrame::build() {
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Ignore);
    auto *back = make_child<ColorRect>("SpecialBattleBacking", BACKING);
    // The frame itself ignores the pointer and the backing stops it, so a tap on a bare part of
    // the frame does not fall through to the main page underneath.
    back->set_mouse_filter(MouseFilter::Stop);
    backing = back;

    field = make_child<SpecialBattleField>();
    field->game = trial;
    field->set_clip_contents(true);
    field->set_mouse_filter(MouseFilter::Ignore);
    // No damage numbers of the main fight stay up under the frame.
    if (BattleView *main_view = host->battle_view())
        main_view->reset_damage_numbers();

    std::unique_ptr<BattleView> view = make_leaf_battle_view();
    view->set_name("SpecialBattleView");
    view->set_mouse_filter(MouseFilter::Ignore);
    // The view must read the same content as the trial; the host's serves only while the trial has
    // none.
    view->set_world(trial, trial && trial->data() ? trial->data().get() : host->db());
    if (const ScreenContent *content = host->screen_content())
        view->take_screen_content(*content);
    battle = field->add(std::move(view));
    battle->set_anchors_and_offsets_preset(LayoutPreset::FullRect);

    strip = field->make_child<VBoxContainer>("SpecialBattleStrip");
    strip->add_theme_constant_override("separation", 6);
    strip->set_mouse_filter(MouseFilter::Ignore);
    // Top and bottom both sit at STRIP_TOP, so the strip starts with no height of its own.
    // strip_rect() leaves it out until it has children.
    strip->set_anchors(Sides(0, 0, 1, 0));
    strip->set_offsets(Sides(16, STRIP_TOP, -16, STRIP_TOP));

    // The passive slots and the buff tray each hold their own pointer to the trial. set_trial()
    // finds them by the node names given here, so a renamed node would keep pointing at the old
    // trial.
    auto passive = std::make_unique<PassiveSlots>("SpecialPassiveSlots");
    passive->setup(*host);
    passive->fight = trial;
    passive->fight_field = NodeRef(field);
    field->add(std::move(passive));
    auto tray = std::make_unique<BuffTray>("SpecialBuffTray");
    BuffTray *tray_raw = field->add(std::move(tray));
    tray_raw->setup(*host);
    tray_raw->fight = trial;
    tray_raw->fight_field = NodeRef(field);

    build_banner();

    auto toggle = host->_button(
        "AUTO", [this] { toggle_auto(); }, ICE);
    toggle->set_name("SpecialBattleAuto");
    auto_button = field->add(std::move(toggle));
    host->_style_auto_control(*auto_button);
    auto_button->set_custom_minimum_size({AUTO_SIDE, AUTO_SIDE});
    // Hangs from the field's bottom right corner, so it follows the field's size without help from
    // lay_out(). With a side of 82 and an inset of 10 it spans from 92 to 10 pixels before each
    // edge.
    auto_button->set_anchors(Sides(1, 1, 1, 1));
    auto_button->set_offsets(Sides(-AUTO_IN - AUTO_SIDE, -AUTO_IN - AUTO_SIDE, -AUTO_IN, -AUTO_IN));

    build_dock();
    build_slots();

    // The first layout is put off, so attach() can finish and the host's parts that it measures
    // can settle. Outside a tree nothing is scheduled, and the layout waits for a resize or a
    // later call.
    if (Tree *t = tree())
        t->defer(this, [this] {
            lay_out();
            refresh();
        });
}

// The row is an empty slot, the heading and another empty slot of equal width, which keeps the
// heading in the middle of the plate. The text comes later through set_banner().
void SpecialBattleFrame::build_banner() {
    banner = field->make_child<PanelContainer>("SpecialStageBanner");
    banner->add_theme_stylebox_override("panel", host->_stage_header_style());
    banner->set_mouse_filter(MouseFilter::Ignore);
    // From 17% to 83% of the field's width, so 68 to 332 on a field 400 wide. This holds until
    // match_main_page() finds the main page's plate and copies its rectangle.
    banner->set_anchors(Sides(BANNER_LEFT, 0, BANNER_RIGHT, 0));
    banner->set_offsets(Sides(0, BANNER_TOP, 0, BANNER_TOP + STAGE_PLATE_H));
    auto *row = banner->make_child<HBoxContainer>("SpecialStageRow");
    row->set_mouse_filter(MouseFilter::Ignore);
    auto *left = row->make_child<Control>("SpecialStageSlot");
    left->set_custom_minimum_size({ScreenHost::STAGE_SLOT_EMPTY, 0});
    left->set_mouse_filter(MouseFilter::Ignore);
    auto *heading = row->make_child<VBoxContainer>("SpecialStageHeading");
    heading->add_theme_constant_override("separation", 0);
    heading->set_h_size_flags(EXPAND_FILL);
    heading->set_v_size_flags(SizeFlags{Place::Center, false});
    heading->set_mouse_filter(MouseFilter::Ignore);

    auto number = host->_label("", 16, ui_kit::MUTED, "body");
    number->set_name("SpecialStageNumber");
    number->set_autowrap(TextWrap::None);
    number->set_horizontal_alignment(TextAlign::Center);
    number->set_clip_text(true);
    number->set_auto_translate(AutoTranslate::Off);
    number->set_mouse_filter(MouseFilter::Ignore);
    number->set_visible(false);
    banner_number = heading->add(std::move(number));
    // set_banner() fits the number when its text changes; this covers a change of the label's size
    // with the same text. The reference yields null once the label is gone.
    banner_number->resized.connect([this, ref = NodeRef(banner_number)] {
        if (auto *label = ref.as<Label>(); label && host)
            host->_fit_stage_number(*label);
    });

    auto caption = host->_label("", 28, ui_kit::BONE);
    caption->set_name("SpecialStageCaption");
    caption->set_horizontal_alignment(TextAlign::Center);
    caption->set_mouse_filter(MouseFilter::Ignore);
    banner_title = heading->add(std::move(caption));
    host->_stage_caption_weight(*banner_title);
    banner_title->set_autowrap(TextWrap::None);
    banner_title->set_max_lines(1);
    banner_title->set_clip_text(true);
    banner_title->set_overrun(TextOverrun::None);

    auto *right = row->make_child<Control>("SpecialStageSlotRight");
    right->set_custom_minimum_size({ScreenHost::STAGE_SLOT_EMPTY, 0});
    right->set_mouse_filter(MouseFilter::Ignore);
}

// Nests plate, margin and column, with the mana row above the skill grid. The containers inside
// ignore the pointer, so a tap between two slots ends at the plate, which stops it.
void SpecialBattleFrame::build_dock() {
    dock_panel = make_child<PanelContainer>("SpecialBattleDockPlate");
    dock_panel->add_theme_stylebox_override("panel", host->dock_stone_style());
    dock_panel->set_mouse_filter(MouseFilter::Stop);
    auto *margin = dock_panel->make_child<MarginContainer>("SpecialBattleDockMargin");
    margin->set_margins(Sides(8, 4, 8, 0));
    margin->set_mouse_filter(MouseFilter::Ignore);
    auto *column = margin->make_child<VBoxContainer>("SpecialBattleDock");
    column->add_theme_constant_override("separation", 6);
    column->set_mouse_filter(MouseFilter::Ignore);

    auto *row = column->make_child<HBoxContainer>("SpecialManaRow");
    row->set_mouse_filter(MouseFilter::Ignore);
    auto value = host->_label("", 22, MANA_TEXT, "body");
    value->set_name("SpecialManaValue");
    value->set_autowrap(TextWrap::None);
    value->set_custom_minimum_size({56, 0});
    value->set_h_size_flags(SizeFlags{Place::Begin, false});
    value->set_mouse_filter(MouseFilter::Ignore);
    mana_value = row->add(std::move(value));
    mana_gauge = row->make_child<FocusGauge>("SpecialManaGauge");
    // A placeholder range until the first refresh() sets the trial's maximum. The two style boxes
    // below are emptied because the track and fill pictures take their place.
    mana_gauge->set_range(0, 1, 0);
    mana_gauge->add_theme_stylebox_override("fill", empty_box());
    mana_gauge->add_theme_stylebox_override("background", empty_box());
    mana_gauge->set_custom_minimum_size({0, 14});
    mana_gauge->set_h_size_flags(EXPAND_FILL);
    mana_gauge->set_v_size_flags(SizeFlags{Place::Center, false});
    mana_gauge->set_mouse_filter(MouseFilter::Ignore);
    mana_gauge->track = host->_hud_picture(hud_gauges::MANA_TRACK_ART);
    mana_gauge->fill = host->_hud_picture(hud_gauges::MANA_FILL_ART);

    dock = column->make_child<GridContainer>("SpecialSkillDock");
    // slot_edge() and dock_height() compute with the same COLUMNS and SLOT_GAP. Spacing changed
    // here alone would make the grid wider or taller than the room the layout leaves for it.
    dock->set_columns(COLUMNS);
    dock->add_theme_constant_override("h_separation", int(SLOT_GAP));
    dock->add_theme_constant_override("v_separation", int(SLOT_GAP));
    dock->set_mouse_filter(MouseFilter::Ignore);
    dock->set_h_size_flags(SizeFlags{Place::Center, false});
}

// Throws away the old buttons and makes a new set from the trial's slots, for build() and
// set_trial(). New buttons have the starting size, so a lay_out() must follow.
void SpecialBattleFrame::build_slots() {
    if (!dock)
        return;
    for (Node *child : dock->children_copy()) {
        // Detached at once, so the grid is empty for the new set, but freed later by the tree, so
        // a button whose handler is still running outlives this call. Without a tree it is freed
        // right here.
        std::unique_ptr<Node> gone = child->detach();
        if (Tree *t = tree(); t && gone)
            t->free_later(std::move(gone));
    }
    // The entries point at buttons that have just been detached. They must go even when there is
    // no trial and the method returns early.
    slots_.clear();
    if (!trial)
        return;
    // The grid shows one full row, or all rows once the capacity exceeds one. A capacity of 3
    // therefore gives a single row with its last places locked, and one slot more than a row gives
    // the whole grid.
    const int64_t capacity = trial->active_skill_capacity();
    const int shown = capacity <= COLUMNS ? COLUMNS : COLUMNS * ROWS;
    const List &ids = json::list(trial->state(), "skill_slots");
    const TextureRef lock_art = host->_hud_picture(LOCK_ART);
    for (int i = 0; i < shown; ++i) {
        Slot slot;
        // The saved list may be shorter than the capacity or hold something other than text; such
        // a place gets an empty id and ends as an empty slot.
        if (i < capacity && i < int(ids.size()) && ids[size_t(i)].is_string())
            slot.id = std::string(ids[size_t(i)].get_string());
        // The button remembers its index, not its skill, and cast() looks the id up in slots_.
        // That works because each turn of the loop appends exactly one entry, in order.
        auto made = host->_button(
            "", [this, i] { cast(i); }, ICE);
        made->set_name(fill("SpecialSkillSlot%d", {i + 1}));
        made->set_text("");
        for (const char *state : STATE_STYLES)
            made->add_theme_stylebox_override(state, empty_box());
        made->set_custom_minimum_size({SLOT_BUILT, SLOT_BUILT});
        made->set_h_size_flags(SizeFlags{Place::Center, false});
        made->set_v_size_flags(SizeFlags{Place::Center, false});
        Button *button = dock->add(std::move(made));
        slot.button = button;
        auto *art = button->make_child<MarginContainer>("SpecialSlotArt");
        art->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        art->set_margins(Sides(0));
        art->set_mouse_filter(MouseFilter::Ignore);
        // Places beyond the capacity show a padlock, drawn by code when the picture is not
        // available.
        if (i >= capacity) {
            std::unique_ptr<Control> lock;
            if (lock_art) {
                auto picture = std::make_unique<TextureRect>("SlotLock");
                picture->set_texture(lock_art);
                picture->set_ignore_texture_size(true);
                picture->set_stretch_mode(StretchMode::KeepAspectCentered);
                lock = std::move(picture);
            } else {
                lock = std::make_unique<DrawnGlyph>("SlotLock", DrawnGlyph::Kind::Padlock, ui_kit::BONE);
            }
            lock->set_custom_minimum_size({LOCK, LOCK});
            lock->set_h_size_flags(SizeFlags{Place::Center, false});
            lock->set_v_size_flags(SizeFlags{Place::Center, false});
            lock->set_mouse_filter(MouseFilter::Ignore);
            art->add_child(std::move(lock));
            button->set_disabled(true);
            button->tooltip = "Locked slot";
            slot.id.clear();
        } else if (!slot.id.empty() && known_skill(*trial, slot.id)) {
            // Only a slot with a known skill gets an icon and a veil. refresh() takes the veil as
            // the sign that the slot is in use.
            auto *icon = art->make_child<SkillIcon>("EquippedSkillIcon");
            icon->full_art = true;
            icon->set_skill(slot.id);
            icon->set_presentation(host->_skill_presentation_element(slot.id), rarity_of(*trial, slot.id));
            icon->set_mouse_filter(MouseFilter::Ignore);
            slot.icon = icon;
            auto *veil = button->make_child<SkillCooldownVeil>("CooldownVeil");
            veil->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
            veil->set_mouse_filter(MouseFilter::Ignore);
            slot.veil = veil;
            const std::string name = trial->skill_name(slot.id);
            button->tooltip = name;
            button->accessible_name = fill("Slot %d: %s", {i + 1, name});
            if (trial->is_passive_skill(slot.id))
                button->add_child(host->passive_slot_tag());
        } else {
            // An id that neither source knows is dropped here, so cast() treats the slot like one
            // that never held a skill.
            slot.id.clear();
            button->set_disabled(true);
            button->tooltip = "Empty slot";
        }
        relic_menu_controls::icon(*button);
        slots_.push_back(slot);
    }
}

// Changes the trial under a built frame; null is allowed. Every holder of the old pointer is
// updated before the slots are rebuilt. The layout comes before the refresh because the new
// buttons still have their starting size. `stage` and `region_id` keep their values.
void SpecialBattleFrame::set_trial(GameState *game_ref) {
    trial = game_ref;
    if (field)
        field->game = game_ref;
    if (battle)
        battle->set_world(game_ref, game_ref && game_ref->data() ? game_ref->data().get() : host->db());
    if (auto *tray = dynamic_cast<BuffTray *>(field ? field->find_child("SpecialBuffTray") : nullptr))
        tray->fight = game_ref;
    if (auto *passive =
            dynamic_cast<PassiveSlots *>(field ? field->find_child("SpecialPassiveSlots") : nullptr))
        passive->fight = game_ref;
    build_slots();
    lay_out();
    refresh();
}

// Can be called repeatedly at little cost, since the text is fitted only when it differs from what
// the label shows. An empty number hides its line, so the title has the heading to itself.
void SpecialBattleFrame::set_banner(const std::string &title, const std::string &number) {
    if (!banner_title || !banner_number)
        return;
    if (number != banner_number->text()) {
        banner_number->set_text(number);
        host->_fit_stage_number(*banner_number);
    }
    banner_number->set_visible(!number.empty());
    if (title != banner_title->text())
        host->_fit_stage_caption(*banner_title, title);
}

// A second call replaces the first button, so a pointer returned earlier must not be kept beyond
// it. The field owns the button. Its callback may outlive what it captures unless the caller takes
// care of that.
Button *SpecialBattleFrame::add_quit(std::function<void()> action, const std::string &node_name,
                                     const std::string &tip) {
    if (quit_button) {
        // Freed later for the same reason as the old slots: the call may come from the press of
        // this very button.
        std::unique_ptr<Node> gone = quit_button->detach();
        quit_button = nullptr;
        if (Tree *t = tree(); t && gone)
            t->free_later(std::move(gone));
    }
    auto made = host->_button("QUIT", std::move(action));
    made->set_name(node_name);
    made->accessible_name = "Quit encounter";
    made->add_theme_font_size_override("font_size", 18);
    host->tight_quit(*made);
    made->tooltip = tip;
    made->set_custom_minimum_size({ScreenHost::QUIT_W, ScreenHost::QUIT_SIDE});
    quit_button = field->add(std::move(made));
    // The button and the gauges are both moved down by GAUGE_SHIFT, so they keep their places
    // relative to each other. Left edge and width are provisional until the match with the main
    // page.
    const float top = ScreenHost::QUIT_TOP + GAUGE_SHIFT;
    quit_button->set_anchors(Sides(0, 0, 0, 0));
    quit_button->set_offsets(Sides(ScreenHost::GAUGE_SIDE, top, ScreenHost::GAUGE_SIDE + ScreenHost::QUIT_W,
                                   top + ScreenHost::QUIT_SIDE));
    schedule_match();
    return quit_button;
}

// Built on first use, so a frame whose caller shows no gauges has a null pointer here, which
// push(), strip_rect() and match_main_page() check for. Further calls do nothing.
void SpecialBattleFrame::make_gauges() {
    if (gauges)
        return;
    gauges = field->make_child<EncounterGauges>("SpecialEncounterGauges");
    gauges->set_anchors(Sides(0.215f, 0, 0.96f, 0));
    gauges->set_offsets(Sides(0, 154 + GAUGE_SHIFT, 0, 238 + GAUGE_SHIFT));
    // One symbol for the time row and one for the health row, both placed 32 pixels left of the
    // gauges' own left edge.
    for (auto [name, path, y] : {std::tuple{"EncounterTimeSymbol", hud_gauges::HOURGLASS_ART, 4.0f},
                                 std::tuple{"EncounterHealthSymbol", hud_gauges::SKULL_ART, 42.0f}}) {
        std::unique_ptr<Control> glyph = host->_hud_glyph(path, 24);
        glyph->set_name(name);
        glyph->set_position({-32, y});
        gauges->add_child(std::move(glyph));
    }
    schedule_match();
}

// Creates the gauges if needed and shows them again after hide_gauges(). Ratios are clamped to 0
// to 1, and one that is not finite reads as 0, so callers may pass a raw division. The redraw is
// asked for because the values are plain fields.
void SpecialBattleFrame::set_gauges(double time_ratio, const std::string &time_caption, double health_ratio,
                                    const std::string &health_caption) {
    make_gauges();
    gauges->set_visible(true);
    gauges->time_ratio = std::isfinite(time_ratio) ? std::clamp(time_ratio, 0.0, 1.0) : 0.0;
    gauges->health_ratio = std::isfinite(health_ratio) ? std::clamp(health_ratio, 0.0, 1.0) : 0.0;
    gauges->time_caption = time_caption;
    gauges->health_caption = health_caption;
    gauges->queue_redraw();
}

void SpecialBattleFrame::hide_gauges() {
    if (gauges)
        gauges->set_visible(false);
}

// Returns the first living boss or terminal enemy, else the last dead one, else null. Returning a
// dead one lets the health bar stand at zero after the kill, while set_wave_gauges() checks the
// health itself.
const Enemy *SpecialBattleFrame::guardian_of(const GameState *game_ref) {
    if (!game_ref)
        return nullptr;
    const Enemy *last = nullptr;
    for (const Enemy &e : game_ref->combat().enemies) {
        if (!e.boss && !e.terminal)
            continue;
        if (e.hp > 0)
            return &e;
        last = &e;
    }
    return last;
}

// The result says whether the gauges were taken: false means that the terminal fight has not begun
// and the caller may show something else, as set_wave_gauges() does.
bool SpecialBattleFrame::set_guardian_gauges(GameState *game_ref) {
    if (!game_ref || !game_ref->combat().terminal_started)
        return false;
    const double limit = game_ref->stage_boss_time_limit();
    // With a limit of 30 and 12.4 elapsed, 17.6 remain: the caption rounds up to "18 s" and the
    // bar stands at about 0.59. Rounding up means that "0 s" appears only when the time is really
    // over.
    const double remaining = std::max(0.0, limit - game_ref->combat().terminal_elapsed);
    const std::string time_caption = fill(translated(*this, "%d s"), {whole(std::ceil(remaining))});
    const double time_ratio = remaining / std::max(0.01, limit);
    const Enemy *guardian = guardian_of(game_ref);
    if (!guardian) {
        set_gauges(time_ratio, time_caption, 0.0, "");
        return true;
    }
    const double hp = std::max(0.0, guardian->hp);
    // An enemy without a positive maximum is measured against its current health, so it reads as
    // full. The floor of 1 keeps a dead one from dividing zero by zero.
    const double top = std::max(1.0, guardian->max_hp > 0 ? guardian->max_hp : hp);
    set_gauges(time_ratio, time_caption, hp / top,
               fill("%s / %s", {BigNumber::short_text(hp), BigNumber::short_text(top)}));
    return true;
}

double SpecialBattleFrame::wave_progress(int64_t wave, int64_t waves, double left) {
    const int64_t n = std::max<int64_t>(1, waves);
    const int64_t w = std::clamp<int64_t>(wave, 1, n);
    return (double(w - 1) + (1.0 - left)) / double(n);
}

// The guardian's fight comes first; when set_guardian_gauges() has filled the gauges, the waves
// are not looked at. Before that the upper bar shows progress through the waves instead of time.
void SpecialBattleFrame::set_wave_gauges(GameState *game_ref, int64_t total_waves) {
    if (set_guardian_gauges(game_ref))
        return;
    if (!game_ref)
        return;
    const int64_t waves = std::max<int64_t>(1, total_waves);
    const int64_t wave =
        std::clamp<int64_t>(game_ref->combat().wave > 0 ? game_ref->combat().wave : 1, 1, waves);
    double hp = 0.0, top = 0.0;
    // Dead enemies drop out of both sums, so the share left can jump up at a kill. Two enemies at
    // 100 and 10 of 100 give 0.55, and when the weaker one dies the other alone gives 1.0. The
    // remembered best value below hides that step back.
    for (const Enemy &e : game_ref->combat().enemies) {
        if (!(e.hp > 0))
            continue;
        hp += e.hp;
        top += std::max(e.max_hp, e.hp);
    }
    // With nobody alive the share is 0, which counts the current wave as finished.
    const double left = top > 0 ? hp / top : 0.0;
    const double progress = wave_progress(wave, waves, left);
    // The best value is forgotten when the wave number falls or another trial is shown. Otherwise
    // the bar could not go down after a restart.
    if (wave < wave_memory_.wave || game_ref->identity() != wave_memory_.trial)
        wave_memory_.best = 0.0;
    wave_memory_.wave = wave;
    wave_memory_.trial = game_ref->identity();
    wave_memory_.best = std::max(wave_memory_.best, progress);
    const std::string caption = fill(translated(*this, "WAVE %d/%d"), {wave, waves});
    const Enemy *guardian = guardian_of(game_ref);
    // A boss already on the field before the terminal fight begins gets the health bar to itself,
    // while the upper bar goes on showing the waves. Taking the larger of current and maximum
    // health keeps the ratio at 1 or below.
    if (guardian && guardian->hp > 0) {
        const double ghp = guardian->hp;
        const double gtop = std::max(ghp, guardian->max_hp);
        set_gauges(wave_memory_.best, caption, ghp / gtop,
                   fill("%s / %s", {BigNumber::short_text(ghp), BigNumber::short_text(gtop)}));
        return;
    }
    set_gauges(wave_memory_.best, caption, left, top > 0 ? BigNumber::short_text(hp) : std::string());
}

Rect2 SpecialBattleFrame::arena_rect() const {
    return Rect2(Vec2(), field ? field->size() : Vec2());
}

// Spans the field's full width from its top to the lowest edge among banner, strip and gauges. All
// three are children of the field, so their rectangles compare directly. An empty strip and hidden
// gauges take no room.
Rect2 SpecialBattleFrame::strip_rect() const {
    if (!field)
        return Rect2();
    float bottom = 0.0f;
    if (banner)
        bottom = std::max(bottom, banner->rect().bottom());
    if (strip && strip->child_count() > 0)
        bottom = std::max(bottom, strip->rect().bottom());
    if (gauges && gauges->is_visible())
        bottom = std::max(bottom, gauges->rect().bottom());
    return Rect2(0, 0, field->size().x, bottom);
}

// Shares out what the side margins and four gaps leave, rounded down to whole pixels and capped at
// SLOT_MAX. The main page's slot is a further cap, so the squares here are not larger than there:
// 72.6 limits them to 72. A width below 48 sets no cap, as when that slot was not found and reads
// 0.
float SpecialBattleFrame::slot_edge(float width, float main_slot_width) {
    float edge = std::floor(std::min(SLOT_MAX, (width - 2 * DOCK_SIDE - 4 * SLOT_GAP) / COLUMNS));
    if (main_slot_width >= 48)
        edge = std::min(edge, std::floor(main_slot_width));
    // A frame too narrow for five slots still gets squares one pixel wide, never negative ones.
    return std::max(1.0f, edge);
}

// Adds the fixed parts, the rows and the gaps between them: two rows of 60 need 30 + 6 + 120 + 20
// = 176 plus one SLOT_GAP. `rows` must be at least 1, which lay_out() ensures.
float SpecialBattleFrame::dock_height(float edge, int rows) {
    return 30 + 6 + edge * float(rows) + SLOT_GAP * float(rows - 1) + 20;
}

// The battle field has priority over the dock. With top 100, bottom 300 and a dock of 250, the
// plain difference would be 50, above the top; the result is top + MIN_FIELD instead.
float SpecialBattleFrame::field_bottom(float top, float bottom, float dock) {
    return std::max(top + MIN_FIELD, bottom - dock);
}

// Finds a control of the host's page by name. The names are in order of preference: the second is
// tried only when nothing fits the first. `shown` also demands that the control is visible. Null
// means that none fits or the host is gone.
Control *SpecialBattleFrame::host_part(std::initializer_list<std::string_view> names, bool shown) const {
    Node *h = host_ref_.get();
    if (!h)
        return nullptr;
    for (std::string_view name : names)
        for (Node *node : h->find_all(name)) {
            auto *c = dynamic_cast<Control *>(node);
            // The search covers the whole host, and the frame may itself sit below it, so the
            // frame and its own children are left out, as are nodes about to be freed.
            if (!c || c == this || is_ancestor_of(c) || c->queued_for_freeing())
                continue;
            if (shown && !c->is_visible_in_tree())
                continue;
            return c;
        }
    return nullptr;
}

// Goes through global coordinates, because the host's parts have other parents than the frame. The
// result fits put() for direct children of the frame; for children of the field in_field() is
// needed.
Rect2 SpecialBattleFrame::in_frame(const Control &control) const {
    return (global_transform().inverse() * control.global_transform())
        .apply_rect(Rect2(Vec2(), control.size()));
}

Rect2 SpecialBattleFrame::in_field(const Control &control) const {
    return (field->global_transform().inverse() * control.global_transform())
        .apply_rect(Rect2(Vec2(), control.size()));
}

void SpecialBattleFrame::on_resized() {
    lay_out();
}

// Works from the outside in: header and navigation give the usable height, the width gives the
// slot size, the slots give the dock's height, and the field takes the rest. It can run at any
// time after build() and ends by renewing the match and the touch spots.
void SpecialBattleFrame::lay_out() {
    if (!field || !dock_panel)
        return;
    ++layouts_;
    const Vec2 s = size();
    float top = 0.0f;
    // The shell names its header and dock "CompactPlayerHeader" and "SharedNavigationDock"; until it
    // does, its top bar and navigation row stand for them.
    if (Control *header = host_part({"CompactPlayerHeader", "PlayerTopBar"}, true))
        top = std::clamp(in_frame(*header).bottom(), 0.0f, s.y);
    // Without a visible navigation row the frame's own bottom edge counts. The lower limit of
    // `top` keeps the usable height from turning negative.
    float bottom = s.y;
    if (Control *nav = host_part({"SharedNavigationDock", "NavigationBar"}, true))
        bottom = std::clamp(in_frame(*nav).top(), top, s.y);

    // Asked for even while hidden, since only its width matters here.
    float main_slot = 0.0f;
    if (Control *first = host_part({"SkillSlot1"}, false))
        main_slot = first->size().x;
    const float edge = slot_edge(s.x, main_slot);
    for (const Slot &slot : slots_)
        if (slot.button)
            slot.button->set_custom_minimum_size({edge, edge});
    // Rounds up to full rows: with five columns, 7 slots give (7 + 4) / 5 = 2. Without slots one
    // row is still reserved, so the dock keeps its height.
    const int rows = std::max(1, int((slots_.size() + COLUMNS - 1) / COLUMNS));
    const float dock_h = dock_height(edge, rows);
    const float fb = field_bottom(top, bottom, dock_h);
    // The backing reaches from header to navigation, behind field and dock alike, so the narrow
    // gaps around the plate do not show the main page.
    put(*backing, Rect2(0, top, s.x, std::max(0.0f, bottom - top)));
    put(*field, Rect2(0, top, s.x, fb - top));
    schedule_match();
    // The plate takes what is left below the field. When the field insists on its minimum height,
    // that can be less than dock_height() asked for, down to zero.
    const float plate_top = fb + 2;
    put(*dock_panel, Rect2(6, plate_top, std::max(0.0f, s.x - 12), std::max(0.0f, bottom - plate_top)));
    place_touch_spots();
}

// Gathers the requests made before the deferred call runs, say by lay_out(), add_quit() and
// make_gauges(), into one match. Outside a tree there is nothing to defer to, so the match runs at
// once.
void SpecialBattleFrame::schedule_match() {
    if (match_pending_)
        return;
    Tree *t = tree();
    if (!t) {
        match_main_page();
        return;
    }
    match_pending_ = true;
    t->defer(this, [this] {
        // Cleared first, so a request made during the match is scheduled anew and not lost.
        match_pending_ = false;
        match_main_page();
    });
}

// Moves quit button, banner and gauges onto their counterparts on the main page. Hidden
// counterparts count too, since their geometry is all that is needed. A missing one, or one
// without width, leaves the frame's own placement as it is.
void SpecialBattleFrame::match_main_page() {
    if (!field)
        return;
    if (quit_button)
        if (Control *quit = host_part({"QuitEncounter"}, false); quit && quit->size().x > 0) {
            const Rect2 r = in_field(*quit);
            const Rect2 own = quit_button->rect();
            // Only the horizontal place and width are copied; top and height stay the frame's own,
            // as with the gauges below. The banner copies the whole rectangle, but is kept at
            // least STAGE_PLATE_H high.
            put(*quit_button, Rect2(r.position.x, own.position.y, r.size.x, own.size.y));
        }
    if (banner)
        if (Control *plate = host_part({"BattleStageOverlay"}, false); plate && plate->size().x > 0) {
            const Rect2 r = in_field(*plate);
            banner->set_custom_minimum_size({0, STAGE_PLATE_H});
            put(*banner, Rect2(r.position.x, r.position.y, r.size.x, std::max(STAGE_PLATE_H, r.size.y)));
        }
    if (gauges)
        if (Control *main = host_part({"EncounterGauges"}, false); main && main->size().x > 0) {
            const Rect2 r = in_field(*main);
            const Rect2 own = gauges->rect();
            put(*gauges, Rect2(r.position.x, own.position.y, r.size.x, own.size.y));
        }
}

// Lays two invisible controls over the host's menu button and navigation. The modal floor is set
// here as well as in notification(), because a frame added to a live tree gets its enter notice
// before build() has made the field.
void SpecialBattleFrame::add_touch_spots() {
    if (host)
        host->set_modal_floor(MODAL_FLOOR);
    auto menu = std::make_unique<Button>("SpecialBattleMenu", "");
    for (const char *state : STATE_STYLES)
        menu->add_theme_stylebox_override(state, empty_box());
    menu->accessible_name = "Settings";
    menu->pressed.connect([this] {
        if (host_ref_.alive())
            host->_show_settings();
    });
    menu_spot = add(std::move(menu));
    menu_spot->set_visible(false);
    auto *note = make_child<Control>("SpecialBattleNavNote");
    // Stops the pointer, so taps do not reach the navigation beneath; nav_note() answers them with
    // a message.
    note->set_mouse_filter(MouseFilter::Stop);
    note->gui_input.connect([this](const InputEvent &e) { nav_note(e); });
    note->set_visible(false);
    nav_spot = note;
    place_touch_spots();
}

// Looks the targets up even when hidden and remembers them. Without that, follow_touch_spots()
// could not notice a hidden target that appears later.
void SpecialBattleFrame::place_touch_spots() {
    if (menu_spot) {
        Control *menu = host_part({"MenuSpace", "TopMenuSettings"}, false);
        menu_target_ = NodeRef(menu);
        menu_spot->set_visible(menu && menu->is_visible_in_tree());
        if (menu) {
            Rect2 r = in_frame(*menu);
            // The spot is made larger than the button to be easier to hit: with a growth of 8, a
            // button 40 wide at x 100 gets a spot 56 wide at x 92.
            r.position -= Vec2(SPOT_GROW, SPOT_GROW);
            r.size += Vec2(2 * SPOT_GROW, 2 * SPOT_GROW);
            put(*menu_spot, r);
        }
    }
    if (nav_spot) {
        Control *nav = host_part({"SharedNavigationDock", "NavigationBar"}, false);
        nav_target_ = NodeRef(nav);
        nav_spot->set_visible(nav && nav->is_visible_in_tree());
        if (nav)
            put(*nav_spot, in_frame(*nav));
    }
}

// Run by every refresh(), so it just compares visibility. A difference calls for the whole layout,
// since header and navigation also set the field's upper and lower limits.
void SpecialBattleFrame::follow_touch_spots() {
    // A spot shows exactly while its target does; the layout places it again when that changes.
    auto shown = [](const NodeRef &target) {
        // A target that has been freed yields null and counts as hidden, so the mismatch leads to
        // a new search for its successor.
        const auto *c = target.as<Control>();
        return c && c->is_visible_in_tree();
    };
    if ((menu_spot && menu_spot->is_visible() != shown(menu_target_)) ||
        (nav_spot && nav_spot->is_visible() != shown(nav_target_)))
        lay_out();
}

// Answers a release that ends inside the spot, so a finger that slides off before lifting shows
// nothing.
void SpecialBattleFrame::nav_note(const InputEvent &event) {
    if (event.kind != InputKind::Pointer || event.phase != PointerPhase::Up || !nav_spot ||
        !nav_spot->has_point(event.local))
        return;
    toast(NAV_NOTE);
    // Raised after the message is shown, and only if the host then has a toast.
    if (host_ref_.alive() && host->toast())
        host->toast()->set_z_index(NAV_TOAST_Z);
}

void SpecialBattleFrame::toast(const std::string &message) {
    if (host_ref_.alive())
        host->_toast_message(message);
}

void SpecialBattleFrame::play_cue(std::string_view cue) {
    if (host_ref_.alive())
        host->play_ui_cue(cue);
}

// Handles a tap on slot `i`. An index out of range, an empty slot or a missing trial is ignored.
// The trial decides whether the cast succeeds; this method only reports a failure.
void SpecialBattleFrame::cast(int i) {
    if (!trial || i < 0 || i >= int(slots_.size()) || slots_[size_t(i)].id.empty())
        return;
    // A copy, so the id stays valid whatever the cast does to the slots.
    const std::string id = slots_[size_t(i)].id;
    if (trial->is_passive_skill(id)) {
        toast(fill("%s · Passive, always active", {trial->skill_name(id)}));
        return;
    }
    const Dict result = trial->cast_skill(id);
    // The trial's own message is preferred, with a general one when it gives none. The refresh
    // below runs in both cases, so mana and veils show the outcome at once.
    if (!json::flag(result, "ok")) {
        const std::string message = json::text(result, "message");
        toast(message.empty() ? std::string(DEFAULT_FAILURE) : message);
        play_cue("error");
    }
    refresh();
}

void SpecialBattleFrame::toggle_auto() {
    if (!trial)
        return;
    // Only the trial's copy: a sandboxed game that never saves. The player's own switch stays.
    trial->set_auto_skills(!json::flag(trial->state(), "auto_skills"));
    refresh();
}

void SpecialBattleFrame::notification(Notice notice) {
    Control::notification(notice);
    // Windows open above the frame while it is on screen, also after it comes back.
    if (notice == Notice::Enter && field)
        if (auto *own = host_ref_.as<ScreenHost>())
            own->set_modal_floor(MODAL_FLOOR);
    // Puts the floor back to 0, so the host's windows do not stay raised after the frame has left.
    // The reference is asked because the host may be going away too.
    if (notice == Notice::Exited)
        if (auto *own = host_ref_.as<ScreenHost>())
            own->set_modal_floor(0);
}
