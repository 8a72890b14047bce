/*
 * Draws the card for the current guide quest over the battle arena and answers its tap. While a
 * character is loaded, `process` runs a fixed order: poll the task about every 0.4 s, choose the
 * glow, then decide place and visibility. `refresh` redraws only when a signature of the shown
 * values differs from the last one, so clearing the signature is how other methods force a redraw.
 * The free functions at the top do the text fitting, line packing and glow arithmetic on plain
 * values, and the card's methods apply the results to its labels.
 */
#include "screens/quests/guide_tracker.h"

#include "base/big_number.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/text_layout.h"
#include "engine/translation.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "ui/encounter_presentation.h"
#include "ui/host_battle.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/hud_gate.h"
#include "ui/mobile_touch_targets.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>

namespace guide_tracker {

namespace {

float guide_width(const Font *font, std::string_view text, int px) {
    return font ? font->string_width(text, px) : 0.0f;
}

} // namespace

// Wraps by the same mode as the card's text label, so the count foretells what the label will do.
// The floor of 1 covers an empty text.
int text_lines(const Font *font, std::string_view text, int px) {
    if (!font)
        return 1;
    TextLayoutOptions options;
    options.size = px;
    options.width = TEXT_ROOM;
    options.wrap = TextWrap::WordSmart;
    return std::max(1, layout_text(*font, text, options).line_count);
}

std::string balance(const Font *font, std::string_view text, int px) {
    if (!font || guide_width(font, text, px) <= TEXT_ROOM)
        return std::string(text);
    // Each space is tried as the break. If three spaces give line widths of 90 and 170, 130 and
    // 130, and 170 and 90, the second wins because its wider line is 130. The strict comparison
    // below keeps the leftmost of equals.
    size_t best = std::string_view::npos;
    float best_wide = 0;
    for (size_t at = text.find(' '); at != std::string_view::npos; at = text.find(' ', at + 1)) {
        const float before = guide_width(font, text.substr(0, at), px);
        const float after = guide_width(font, text.substr(at + 1), px);
        if (before > TEXT_ROOM || after > TEXT_ROOM)
            continue;
        const float wide = std::max(before, after);
        if (best == std::string_view::npos || wide < best_wide) {
            best = at;
            best_wide = wide;
        }
    }
    if (best == std::string_view::npos)
        return std::string(text);
    std::string out(text);
    // The newline takes the place of the space itself, so neither line keeps a stray blank that
    // would shift its width.
    out[best] = '\n';
    return out;
}

// Widths change with the size, so the text is balanced anew at each one. `lines` is the most the
// label may show and not a count: a text that fits one line still answers 2. The last resort drops
// the balancing and leaves the breaks to the label's own wrapping.
Fit fit(const Font *font, std::string_view text) {
    for (int px : TEXT_PX) {
        std::string balanced = balance(font, text, px);
        if (text_lines(font, balanced, px) <= 2)
            return Fit{px, std::move(balanced), 2};
    }
    return Fit{TEXT_PX.back(), std::string(text), 3};
}

// The result may be negative, which draws the lines closer together: three lines of 20 in a room
// of 51 give (51 - 60) / 2 = -4.5, floored to -5, for a total of 50. Rounding up would overflow
// the room. Fewer than two lines have no gap to change, and the early return also keeps the
// division from meeting zero.
std::optional<int> packed_spacing(int lines, float line_h, int spacing, float room) {
    if (lines < 2 || float(lines) * line_h + float(lines - 1) * float(spacing) <= room)
        return std::nullopt;
    return int(std::floor((room - float(lines) * line_h) / float(lines - 1)));
}

// The sine is moved into 0 to 1 and scaled to 0 to 7, then rounded: clock 0 gives 3.5 and so step
// 4. A full pulse takes 2π / 5, about 1.26 s.
int glow_step(double clock) {
    return int(std::lround((0.5 + 0.5 * std::sin(clock * 5.0)) * double(GLOW_STEPS - 1)));
}

// The glow counts only for a done task. At glow 0 a done card has the plain fill but still the
// done edge, so it is not the same look as the unfinished card.
StyleBoxRef look(bool done, double glow) {
    auto box = std::make_shared<StyleBoxFlat>();
    const float t = done ? float(std::clamp(glow, 0.0, 1.0)) : 0.0f;
    box->bg_color = Color(FILL.r + (FILL_GLOW.r - FILL.r) * t, FILL.g + (FILL_GLOW.g - FILL.g) * t,
                          FILL.b + (FILL_GLOW.b - FILL.b) * t, FILL.a + (FILL_GLOW.a - FILL.a) * t);
    box->set_border_width_all(1);
    box->border_color = done ? EDGE_DONE : EDGE;
    box->set_corner_radius_all(3);
    return box;
}

} // namespace guide_tracker

namespace {

namespace gt = guide_tracker;

constexpr int PROMOTION_SECTION = 2;
constexpr Vec2 FIRST_SIZE{240, 24};
// An arena at most this tall counts as not shown.
constexpr float MIN_ARENA_SHOWN_H = 40;

// Made at the largest size; `show_task` later sets the size for the task text. Translation is off
// because the texts arrive finished, and the mouse is ignored so that a tap on the words reaches
// the card.
std::unique_ptr<Label> tracker_label(const Node &near, const char *name, Color color) {
    auto label = ui_kit::label(near, "", gt::TEXT_PX.front(), color, 4);
    label->set_name(name);
    label->set_outline(4, Color(0, 0, 0, 1));
    label->set_auto_translate(AutoTranslate::Off);
    label->set_mouse_filter(MouseFilter::Ignore);
    return label;
}

std::unique_ptr<Control> tracker_icon(ScreenHost &host, const char *path, float px, const char *name) {
    auto icon = widgets::hud_glyph(host.kit(), path, px);
    icon->set_name(name);
    icon->set_mouse_filter(MouseFilter::Ignore);
    icon->set_custom_minimum_size({px, px});
    icon->set_v_size_flags(SizeFlags{Place::Center, false});
    return icon;
}

// The context arena is preferred when it is shown, with the battle space as fallback; null tells
// `place` that there is nothing to sit on.
Control *tracker_arena(const ScreenHost &host) {
    for (Control *c : {host.battle().context_arena(), host.battle().battle_space()})
        if (c && c->inside_tree() && c->is_visible_in_tree() && c->size().y > MIN_ARENA_SHOWN_H)
            return c;
    return nullptr;
}

bool overlaps_shown(const Control *other, const Rect2 &card) {
    return other && other->is_visible_in_tree() && other->global_rect().intersects(card);
}

std::string tracker_locale(const Control &c) {
    UiContext *u = c.ui();
    TranslationService *t = u ? u->translations() : nullptr;
    return t ? t->locale() : std::string();
}

} // namespace

// The card starts hidden with a provisional size; `place` gives it the real one before showing it.
// The containers and labels ignore the mouse so that the card itself, being the button, gets the
// press.
GuideTracker::GuideTracker(ScreenHost &host) : Button(NODE_NAME), host_(host) {
    set_visible(false);
    set_clip_contents(true);
    set_size(FIRST_SIZE);
    set_z_index(gt::ICON_Z);
    auto *margin = make_child<MarginContainer>("GuideMargin");
    margin->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    margin->set_mouse_filter(MouseFilter::Ignore);
    margin->add_theme_constant_override("margin_left", int(gt::SIDE_INSET));
    margin->add_theme_constant_override("margin_right", int(gt::SIDE_INSET));
    margin->add_theme_constant_override("margin_top", int(gt::END_INSET));
    margin->add_theme_constant_override("margin_bottom", int(gt::END_INSET));
    auto *column = margin->make_child<VBoxContainer>("GuideColumn");
    column->set_mouse_filter(MouseFilter::Ignore);
    column->add_theme_constant_override("separation", 2);
    auto *top = column->make_child<HBoxContainer>("GuideTop");
    top->set_mouse_filter(MouseFilter::Ignore);
    top->set_v_size_flags(EXPAND_FILL);
    top->add_theme_constant_override("separation", 5);
    top->add_child(tracker_icon(host_, gt::SCROLL_ICON, gt::SCROLL_PX, "GuideScroll"));
    auto text = tracker_label(host_, "GuideText", gt::TEXT);
    text->set_autowrap(TextWrap::WordSmart);
    text->set_max_lines(2);
    text->set_h_size_flags(EXPAND_FILL);
    // The tree owns the labels and these pointers only observe them, so the children must stay
    // under the card for as long as it lives.
    text_label_ = static_cast<Label *>(top->add_child(std::move(text)));
    auto *bottom = column->make_child<HBoxContainer>("GuideBottom");
    bottom->set_mouse_filter(MouseFilter::Ignore);
    bottom->add_theme_constant_override("separation", 4);
    auto count = tracker_label(host_, "GuideCount", gt::TEXT);
    count->set_h_size_flags(EXPAND_FILL);
    count->set_overrun(TextOverrun::Ellipsis);
    count->set_clip_text(true);
    count_ = static_cast<Label *>(bottom->add_child(std::move(count)));
    auto reward = tracker_label(host_, "GuideReward", gt::REWARD);
    reward->set_horizontal_alignment(TextAlign::Right);
    reward_ = static_cast<Label *>(bottom->add_child(std::move(reward)));
    bottom->add_child(tracker_icon(host_, gt::DIAMOND_ICON, gt::DIAMOND_PX, "GuideDiamond"));
    pressed.connect([this] { tap(); });
    // Processing has to be on while the card is hidden, since `place`, called from `process`, is
    // what shows it.
    set_process(true);
}

// The card is looked up by its node name, so calling this again answers the same one; the host
// owns it.
GuideTracker *GuideTracker::setup(ScreenHost &host) {
    if (auto *kept = dynamic_cast<GuideTracker *>(host.find_child(NODE_NAME)))
        return kept;
    return static_cast<GuideTracker *>(host.add_child(std::make_unique<GuideTracker>(host)));
}

// The 6 is the top and bottom inset of 3 each and the 2 is the column's separation. Both are set
// in the constructor, and a change there needs the same change here.
float GuideTracker::text_room_h() {
    return hud_gate::QUEST_H - 6 - 2 - (count_ ? count_->combined_minimum_size().y : 0.0f);
}

void GuideTracker::set_line_count(int lines) {
    text_label_->set_max_lines(lines);
    // The old override goes first; otherwise the spacing read below would be the one packed for an
    // earlier task and not the theme's own.
    text_label_->remove_theme_constant_override("line_spacing");
    const FontRef font = text_label_->theme_font();
    if (!font || lines < 2)
        return;
    const int px = text_label_->theme_font_size();
    if (const std::optional<int> packed = gt::packed_spacing(
            lines, font->height(px), text_label_->theme_constant("line_spacing", 0), text_room_h()))
        text_label_->set_line_spacing(*packed);
}

void GuideTracker::show_task(const std::string &text) {
    const FontRef font = text_label_->theme_font();
    const gt::Fit fitted = gt::fit(font.get(), text);
    // The size must be set before `set_line_count`, which reads it back from the label to get the
    // line height.
    text_label_->set_font_size(fitted.px);
    text_label_->set_text(fitted.text);
    set_line_count(fitted.lines);
}

void GuideTracker::refresh() {
    GameState *game = host_.session().game();
    if (!game)
        return;
    // The task is replaced even when the signature turns out the same, so `tap` and `place` work
    // on the latest poll and not on the last redraw.
    task_ = guide_quests::current(*game);
    have_task_ = true;
    // The number switches and the locale are part of it because they change the drawn text while
    // the task stands still. Task 4 at 12, unfinished, begins with "4|12|0".
    const std::string signature = fill(
        "%d|%d|%d|%d|%d|%s", {task_.index, task_.value, int64_t(task_.done), int64_t(BigNumber::abbreviate),
                              int64_t(BigNumber::scientific), tracker_locale(*this)});
    if (signature == signature_)
        return;
    signature_ = signature;
    redraw();
}

void GuideTracker::redraw() {
    ++redraws_;
    const Color ink = task_.done ? gt::TEXT_DONE : gt::TEXT;
    text_label_->set_font_color(ink);
    count_->set_font_color(ink);
    const std::string shown = ui_kit::tr_text(*this, task_.text);
    show_task(shown);
    count_->set_text(fill(
        "%s/%s", {BigNumber::short_text(double(task_.value)), BigNumber::short_text(double(task_.need))}));
    reward_->set_text(fill("+%s", {BigNumber::short_text(double(task_.reward))}));
    tooltip = fill("%s  %d / %d", {shown, task_.value, task_.need});
    // A new task may have left the glow: the look is chosen again at the next frame.
    pulse_step_ = -2;
}

// Step -1 is the steady look and 0 to 7 are the glow, kept at slot step + 1, so slots 0 to 8. The
// -2 left by `redraw` equals none of them and makes the look be applied again. Between changes of
// step the call returns early, which spares the style overrides on most frames.
void GuideTracker::apply_glow() {
    const int step = have_task_ && task_.done ? gt::glow_step(clock_) : -1;
    if (step == pulse_step_)
        return;
    pulse_step_ = step;
    StyleBoxRef &kept = looks_[size_t(step + 1)];
    if (!kept) {
        kept = gt::look(step >= 0, double(std::max(step, 0)) / double(gt::GLOW_STEPS - 1));
        ++looks_built_;
    }
    for (const char *state : {"normal", "hover", "pressed"})
        add_theme_stylebox_override(state, kept);
}

bool GuideTracker::blocked() const {
    if (const Control *modal = host_.modals().overlay(); modal && modal->is_visible_in_tree())
        return true;
    if (host_.routes().story_scene_active() || hud_gate::screen_layer_open(&host_) ||
        hud_gate::special_fight(&host_))
        return true;
    // A boss warning or a fight's result takes the card down; the encounter's other states do not
    // block it.
    if (const auto *encounter = dynamic_cast<const EncounterPresentation *>(
            const_cast<ScreenHost &>(host_).find_child("EncounterPresentation"))) {
        const std::string_view state = text_of(encounter->state);
        if (state == "boss_warning" || state == "victory" || state == "clear_result" || state == "defeat")
            return true;
    }
    return false;
}

// Each failed condition hides the card and returns, so only the last line shows it. It runs from
// `process` after a game has been found, which is why the session's game is used below without a
// check.
void GuideTracker::place() {
    Control *arena = tracker_arena(host_);
    if (!arena || blocked() || !have_task_ || !task_.known) {
        set_visible(false);
        return;
    }
    const Rect2 view = hud_gate::view_of(*this);
    const Rect2 field = arena->global_rect();
    const float top = hud_gate::quest_top(view, field);
    // A card too small on screen for a finger (a narrow window) is not offered at all.
    const bool tappable = hud_gate::QUEST_H * screen_scale().y >= mobile_touch_targets::FINGER_PIXELS - 0.5f;
    const bool fits =
        field.size.y >= gt::MIN_ARENA_H && !hud_gate::more_open(host_.session().game()->state()) &&
        top + hud_gate::QUEST_H <= hud_gate::corner_top(view, field) - hud_gate::GAP && tappable;
    if (!fits) {
        set_visible(false);
        return;
    }
    const Vec2 size{gt::CARD_W, hud_gate::QUEST_H};
    // Worked out in global coordinates, flush with the right edge of the view: a right edge at 720
    // gives x = 720 - 216 = 504.
    const Vec2 at{view.right() - size.x, top};
    if (this->size() != size)
        set_size(size);
    // Position is relative to the host, so its origin is taken off: 504 with the host at 20
    // becomes 484. Size and position are written only when they differ, which avoids needless
    // layout work.
    const Vec2 origin = host_.global_position();
    if (position() != at - origin)
        set_position(at - origin);
    const Rect2 card(at, size);
    // The icons are tested apart from the prompt, so that icons reaching past the prompt's own
    // rectangle count too.
    if (const auto *prompt = dynamic_cast<const Control *>(host_.find_child("BestGearPrompt"))) {
        const auto *icons = dynamic_cast<const Control *>(prompt->find("BestGearIcons"));
        if (overlaps_shown(prompt, card) || overlaps_shown(icons, card)) {
            set_visible(false);
            return;
        }
    }
    set_visible(true);
}

void GuideTracker::process(double dt) {
    // A negative step would turn the clock back and upset the remainder test below.
    dt = std::max(0.0, dt);
    clock_ += dt;
    GameState *game = host_.session().game();
    if (!game || game->state().empty()) {
        // Nothing to show over the menu or the creation screen.
        if (is_visible())
            set_visible(false);
        return;
    }
    // True on the frame in which the clock passes a multiple of 0.4: at 0.81 with a step of 0.016
    // the remainder is 0.01. A step longer than 0.4 s passes the test as well. The poll comes
    // before glow and place because both read the task.
    if (!have_task_ || std::fmod(clock_, gt::REFRESH_SECONDS) < dt)
        refresh();
    apply_glow();
    place();
}

void GuideTracker::notification(Notice notice) {
    Button::notification(notice);
    if (notice != Notice::LanguageChanged || !have_task_)
        return;
    GameState *game = host_.session().game();
    if (!game || game->state().empty())
        return;
    // Clearing the signature makes the redraw certain and immediate instead of waiting for the
    // next poll. Before the first poll there is no task to translate, hence the guard above.
    signature_.clear();
    refresh();
}

void GuideTracker::tap() {
    GameState *game = host_.session().game();
    if (!game || !have_task_ || !task_.known)
        return;
    if (task_.done) {
        const Dict result = guide_quests::claim(*game);
        const bool ok = json::flag(result, "ok");
        host_.feedback().play_ui_cue(ok ? "reward" : "error");
        host_.feedback()._toast_message(json::text(result, "message", HostFeedback::DEFAULT_FAILURE));
        // Cleared after a refusal too. The next poll, about 0.4 s away at most, then fetches the
        // task and redraws even if its values look the same.
        signature_.clear();
        return;
    }
    // Kinds with a destination of their own are named here; other tasks go to the page held in
    // their `route`.
    const std::string &kind = task_.kind;
    // The summon cards are the shop's Conjure tab.
    if (kind == "summon_weapon" || kind == "summon_accessory") {
        host_.modals()._close_modal();
        host_.routes()._open_shop("summon", "equipment");
    } else if (kind == "promotion") {
        host_.modals()._close_modal();
        host_.routes()._open_character_section(PROMOTION_SECTION);
    } else if (kind == "ad") {
        screen_registry::open(host_, "blessings");
    } else {
        host_.routes()._navigate(int(task_.route));
    }
}
