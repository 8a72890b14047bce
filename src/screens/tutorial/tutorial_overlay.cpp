/*
 * Builds one tree of controls up front and afterwards only shows, hides, moves and repaints it.
 * show_message and set_target store what is wanted and run _layout, which places the parts and
 * ends in _animate; process repeats _animate on each frame while the overlay is visible. A click
 * leaves as a signal on a normal release, early if the button is still held when its message goes,
 * or late from a tap just after hiding. Late taps and swallowing work through an input filter
 * installed on first use.
 */
#include "screens/tutorial/tutorial_overlay.h"

#include "base/clock.h"
#include "engine/input.h"
#include "engine/style_box.h"
#include "engine/tree.h"
#include "screens/tutorial/tutorial_overlay_layout.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/hud_gate.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace tl = tutorial_overlay_layout;

namespace {

constexpr float OVERLAY_BOX_MARGIN = 12, OVERLAY_FRAME_BORDER = 3, OVERLAY_FRAME_RADIUS = 8;

std::string overlay_art(std::string_view file) {
    return std::string(TutorialOverlay::ART) + std::string(file);
}

bool overlay_pointer(const InputEvent &e) {
    return e.kind == InputKind::Pointer && !e.hover &&
           (e.phase == PointerPhase::Down || e.phase == PointerPhase::Up);
}

} // namespace

// The layer ignores the pointer so that taps reach the screen beneath; the box stops them, and the
// dims do so only while _layout says so.
TutorialOverlay::TutorialOverlay(ScreenHost &host) : Control(NAME), host_(host) {
    set_anchors_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Ignore);
    set_z_index(Z);
    // It points at the screen beneath: the HUD's buttons stay where the pointer finds them.
    set_meta(hud_gate::SEE_THROUGH_LAYER, true);
    hide();
    set_process(false);
    root_ = make_child<Control>("TutorialRoot");
    root_->set_anchors_preset(LayoutPreset::FullRect);
    root_->set_mouse_filter(MouseFilter::Ignore);
    for (int i = 0; i < 4; ++i) {
        dims_[size_t(i)] = root_->make_child<ColorRect>("TutorialDim" + std::to_string(i), DIM);
        dims_[size_t(i)]->set_mouse_filter(MouseFilter::Ignore);
        dims_[size_t(i)]->hide();
    }
    frame_ = root_->make_child<PanelContainer>("TutorialFrame");
    frame_->set_mouse_filter(MouseFilter::Ignore);
    frame_->hide();
    frame_art_ = widgets::hud_picture(host_.kit(), overlay_art("tutorial_frame.png"));
    // _layout reads frame_drawn_ to grow the hole by 10 for the picture but only 2 for the drawn
    // border.
    if (frame_art_) {
        auto skin = std::make_shared<StyleBoxTexture>();
        skin->texture = frame_art_;
        skin->texture_margins = Sides(FRAME_MARGIN);
        frame_->add_theme_stylebox_override("panel", std::move(skin));
    } else {
        auto skin = std::make_shared<StyleBoxFlat>();
        skin->draw_center = false;
        skin->set_border_width_all(OVERLAY_FRAME_BORDER);
        skin->set_corner_radius_all(OVERLAY_FRAME_RADIUS);
        skin->border_color = ui_kit::GOLD;
        frame_->add_theme_stylebox_override("panel", std::move(skin));
        frame_drawn_ = true;
    }
    hand_ = root_->make_child<TextureRect>("TutorialHand");
    hand_->set_mouse_filter(MouseFilter::Ignore);
    hand_->set_ignore_texture_size(true);
    hand_->set_stretch_mode(StretchMode::Scale);
    hand_->hide();
    hand_art_ = widgets::hud_picture(host_.kit(), overlay_art("tutorial_hand_tap_strip.png"));
    // The strip is preferred; the single picture counts as a strip of one frame. With neither,
    // hand_frames_ stays 0 and set_target never shows the hand.
    if (hand_art_) {
        std::tie(hand_frames_, hand_frame_w_) = strip(hand_art_);
    } else if ((hand_art_ = widgets::hud_picture(host_.kit(), overlay_art("tutorial_hand.png")))) {
        hand_frames_ = 1;
        hand_frame_w_ = hand_art_->width();
    }
    if (hand_art_)
        hand_->set_texture(hand_art_);

    box_ = root_->make_child<PanelContainer>("TutorialBox");
    box_->set_mouse_filter(MouseFilter::Stop);
    box_->add_theme_stylebox_override("panel", window_kit::_cell_style(window_kit::CELL_BG, ui_kit::GOLD, 2));
    box_->hide();
    auto *margins = box_->make_child<MarginContainer>("TutorialMargins");
    for (const char *side : {"margin_left", "margin_right", "margin_top", "margin_bottom"})
        margins->add_theme_constant_override(side, int(OVERLAY_BOX_MARGIN));
    margins->set_mouse_filter(MouseFilter::Ignore);
    auto *column = margins->make_child<VBoxContainer>("TutorialColumn");
    column->set_mouse_filter(MouseFilter::Ignore);
    auto *top = column->make_child<HBoxContainer>("TutorialTop");
    top->set_mouse_filter(MouseFilter::Ignore);
    icon_ = top->make_child<TextureRect>("TutorialIcon");
    icon_->set_custom_minimum_size({ICON, ICON});
    icon_->set_ignore_texture_size(true);
    icon_->set_stretch_mode(StretchMode::KeepAspectCentered);
    icon_->set_mouse_filter(MouseFilter::Ignore);
    icon_->hide();
    auto *words = top->make_child<VBoxContainer>("TutorialWords");
    words->set_h_size_flags(EXPAND_FILL);
    words->set_mouse_filter(MouseFilter::Ignore);
    auto title = ui_kit::label(host_, "", ui_kit::FONT_HEADER, ui_kit::GOLD);
    title->set_name("TutorialTitle");
    // show_message translates the title itself and sets the body exactly as given, so automatic
    // translation is off on both labels.
    title->set_auto_translate(AutoTranslate::Off);
    title->set_autowrap(TextWrap::Word);
    title_ = words->add(std::move(title));
    auto text = ui_kit::label(host_, "", ui_kit::FONT_BODY, ui_kit::BONE);
    text->set_name("TutorialText");
    text->set_auto_translate(AutoTranslate::Off);
    text->set_autowrap(TextWrap::Word);
    text_ = words->add(std::move(text));
    skip_ = top->add(_button("TutorialSkip", "X", BUTTON_H, BUTTON_H, skip_pressed));
    skip_->accessible_name = "Close tutorial";
    buttons_ = column->make_child<HBoxContainer>("TutorialButtons");
    buttons_->set_alignment(BoxAlign::End);
    buttons_->set_mouse_filter(MouseFilter::Ignore);
    later_ = buttons_->add(_button("TutorialLater", "Later", BUTTON_W, BUTTON_H, secondary_pressed));
    next_ = buttons_->add(_button("TutorialNext", "Next", BUTTON_W, BUTTON_H, next_pressed));

    fx_ = root_->make_child<TextureRect>("TutorialFx");
    fx_->set_mouse_filter(MouseFilter::Ignore);
    fx_->set_ignore_texture_size(true);
    fx_->set_stretch_mode(StretchMode::Scale);
    fx_->hide();
}

TutorialOverlay::~TutorialOverlay() {
    // The router's filter captures `this`, so an empty one replaces it before the overlay goes.
    if (filter_installed_)
        if (InputRouter *router = tree() ? InputRouter::of(tree()) : nullptr)
            router->set_input_filter(*this, {});
}

// A button whose release fires `signal`, unless its press already fired early.
std::unique_ptr<Button> TutorialOverlay::_button(const char *name, const char *text, float width,
                                                 float height, Signal<> &signal) {
    std::unique_ptr<Button> made = widgets::small_button(
        host_.kit(), text, [] {}, false, width, height);
    Button *b = made.get();
    b->set_name(name);
    b->pressed.connect([this, b, &signal] {
        // _fire_held has already sent the signal for this press; without this check its release
        // would send it again.
        if (early_ == b) {
            early_ = nullptr;
            return;
        }
        signal.emit();
    });
    // A new press drops a mark whose release never came, which would otherwise swallow this click.
    b->press_started.connect([this, b] {
        if (early_ == b)
            early_ = nullptr;
    });
    return made;
}

double TutorialOverlay::_now_ms() const {
    const Clock *clock = host_.session().services().clock;
    return clock ? clock->monotonic_ms() : t_ * 1000.0;
}

std::pair<int, int> TutorialOverlay::strip(const TextureRef &picture, int hint) {
    if (!picture)
        return {0, 0};
    const int frames = tl::strip_frames(picture->width(), picture->height(), hint);
    return {frames, frames > 0 ? picture->width() / frames : 0};
}

void TutorialOverlay::_install_filter() {
    // The flag is set only once a router is found, so a call made outside a tree is simply retried
    // by the next show_message or play_fx.
    if (filter_installed_ || !tree())
        return;
    InputRouter *router = InputRouter::of(tree());
    if (!router)
        return;
    filter_installed_ = true;
    router->set_input_filter(*this, [this](const InputEvent &e) { return _filter(e); });
}

bool TutorialOverlay::_filter(const InputEvent &e) {
    if (!overlay_pointer(e))
        return false;
    const double now = _now_ms();
    if (is_visible()) {
        // The box is exempt, so its buttons work at once even inside the swallow window; the hole
        // over the target is not.
        if (now < swallow_until_ && !(message_visible_ && box_rect().contains(e.position)))
            return true;
        return false;
    }
    // Hidden from here on, and only a press counts. If the window opened at 1000, a press at 1449
    // can still fire and one at 1450 cannot.
    if (now >= late_until_ || e.phase != PointerPhase::Down)
        return false;
    for (const auto &[rect, signal] : late_)
        if (rect.grown(LATE_TAP_SLOP).contains(e.position)) {
            // `signal` refers into late_, so it is copied before the clear. Emptying the list
            // before emitting lets one tap fire at most one button and leaves a handler free to
            // open a new window.
            Signal<> *fire = signal;
            late_until_ = -1;
            late_.clear();
            fire->emit();
            return true;
        }
    return false;
}

// Until the overlay has a width of its own the host's size stands in, so an early layout has a
// view to work with.
Rect2 TutorialOverlay::_view() const {
    const Rect2 own(Vec2(), size());
    return own.size.x > 0 ? own : Rect2(Vec2(), host_.size());
}

Rect2 TutorialOverlay::box_rect() const {
    return box_->global_rect();
}

// Given in the overlay's own coordinates, as play_fx expects its centre; with no icon showing, the
// middle of the box serves.
Vec2 TutorialOverlay::icon_center() const {
    const Rect2 r = icon_->is_visible() ? icon_->global_rect() : box_->global_rect();
    return r.center() - global_rect().position;
}

// Lays nothing out itself: dropping the key makes the next set_target do it.
void TutorialOverlay::set_safe_margins(Sides margins) {
    safe_ = margins;
    key_.reset();
}

// The host's margins, widened where the overlay was given wider ones.
Sides TutorialOverlay::_margins() const {
    const Sides host = host_.modals().safe_margins();
    return Sides(std::max(host.left, safe_.left), std::max(host.top, safe_.top),
                 std::max(host.right, safe_.right), std::max(host.bottom, safe_.bottom));
}

// Settles a press still held while its message changes or goes, when the release may no longer
// reach a visible button. early_ is set before the emit so that the pressed handler ignores that
// release, and only the first held button fires.
void TutorialOverlay::_fire_held() {
    for (Button *b : {next_, skip_, later_})
        if (b->is_visible_in_tree() && b->pressing()) {
            early_ = b;
            (b == next_ ? next_pressed : b == skip_ ? skip_pressed : secondary_pressed).emit();
            return;
        }
}

void TutorialOverlay::show_message(const Message &m) {
    // Comes before the texts and visibility change, while the held button still means what the
    // player saw.
    if (message_visible_ && is_visible())
        _fire_held();
    _install_filter();
    late_until_ = -1;
    show();
    set_process(true);
    message_visible_ = true;
    box_->show();
    const std::string title = m.title.empty() ? "" : ui_kit::tr_text(*this, m.title);
    title_->set_text(title);
    title_->set_visible(!title.empty());
    text_->set_text(m.text);
    TextureRef icon = m.icon.empty() ? TextureRef{} : widgets::hud_picture(host_.kit(), m.icon);
    icon_->set_texture(icon);
    icon_->set_visible(static_cast<bool>(icon));
    next_->set_text(m.next.empty() ? "" : ui_kit::tr_text(*this, m.next));
    next_->set_visible(!m.next.empty());
    later_->set_text(m.alt.empty() ? "" : ui_kit::tr_text(*this, m.alt));
    later_->set_visible(!m.alt.empty());
    skip_->set_visible(m.skip);
    buttons_->set_visible(!m.next.empty() || !m.alt.empty());
    fade_ = 0;
    box_->set_modulate(Color(1, 1, 1, 0));
    // The new texts can change the box's height, so it is laid out now, and the next set_target is
    // made to run in full.
    key_.reset();
    _layout();
}

// Cheap to call on every frame: the key gathers the inputs that place the parts, and an equal key
// returns before _layout. A resize or new margins changes the key, so the parts move even when the
// target stands still. Blocking and the hand count only with a target.
void TutorialOverlay::set_target(std::optional<Rect2> rect, bool blocking, bool pointer) {
    const bool has = rect && !rect->empty();
    const Rect2 grown = has ? rect->grown(tl::PAD) : Rect2();
    const bool hand = has && pointer && hand_frames_ > 0;
    const Rect2 view = _view();
    const Sides margins = _margins();
    const std::array<float, 14> key{
        float(has),    grown.left(),  grown.top(), grown.size.x, grown.size.y, float(has && blocking),
        float(hand),   view.size.x,   view.size.y, view.left(),  margins.left, margins.top,
        margins.right, margins.bottom};
    if (key_ && *key_ == key)
        return;
    key_ = key;
    has_target_ = has;
    target_ = grown;
    blocking_ = has && blocking;
    hand_shown_ = hand;
    _layout();
}

void TutorialOverlay::_layout() {
    ++layouts_;
    const Rect2 view = _view();
    const Rect2 hole = has_target_ ? target_.intersection(view) : Rect2();
    const std::array<Rect2, 4> around = tl::dims(view, hole);
    for (size_t i = 0; i < dims_.size(); ++i) {
        ColorRect *dim = dims_[i];
        const bool on = has_target_ && blocking_;
        dim->set_visible(on);
        // The four dims leave the hole uncovered, so while they stop the pointer a tap can still
        // reach the target; otherwise they are hidden and ignore it.
        dim->set_mouse_filter(on ? MouseFilter::Stop : MouseFilter::Ignore);
        dim->set_position(around[i].position);
        dim->set_size(around[i].size);
    }
    frame_->set_visible(has_target_);
    if (has_target_) {
        const Rect2 f = hole.grown(frame_drawn_ ? tl::DRAWN_FRAME_OUT : tl::IMAGE_FRAME_OUT);
        frame_->set_position(f.position);
        frame_->set_size(f.size);
    }
    hand_->set_visible(hand_shown_ && is_visible());
    const Sides margins = _margins();
    const Rect2 safe_view(view.left() + margins.left, view.top() + margins.top,
                          view.size.x - margins.left - margins.right,
                          view.size.y - margins.top - margins.bottom);
    const Rect2 safe = safe_view.grown(-tl::SAFE_INSET);
    // Must match the width tl::box works out, because the height is measured for content at this
    // width. On a 400 wide view without margins the safe width is 384, so the box gets 384 instead
    // of 520.
    const float width = std::min(tl::BOX_W, std::max(0.0f, safe.size.x));
    const float height = box_->combined_height_for_width(width);
    const Rect2 placed = tl::box(safe, height, has_target_ ? &hole : nullptr, hand_shown_);
    box_->set_position(placed.position);
    box_->set_size(placed.size);
    _animate();
}

void TutorialOverlay::_animate() {
    if (has_target_)
        frame_->set_modulate(Color(1, 1, 1, tl::frame_alpha(t_)));
    if (hand_shown_ && hand_art_ && hand_frames_ > 0) {
        const float h = float(hand_art_->height());
        const Vec2 size(float(hand_frame_w_), h);
        const tl::Hand placed = tl::hand(_view(), target_, size, tl::hand_bob(t_));
        hand_->set_region(
            Rect2(float(tl::hand_frame(t_, hand_frames_) * hand_frame_w_), 0, float(hand_frame_w_), h));
        hand_->set_flip(false, placed.flipped);
        hand_->set_position(placed.rect.position);
        hand_->set_size(placed.rect.size);
    }
}

// Keeps the places of the buttons on show, for presses that arrive just after they are hidden.
// Next is listed first, so it wins where the grown rectangles of neighbours overlap.
void TutorialOverlay::_arm_late_taps() {
    late_.clear();
    for (auto [b, signal] : {std::pair{next_, &next_pressed}, std::pair{skip_, &skip_pressed},
                             std::pair{later_, &secondary_pressed}})
        if (b->is_visible_in_tree())
            late_.emplace_back(b->global_rect(), signal);
    late_until_ = late_.empty() ? -1 : _now_ms() + LATE_TAP_MS;
}

void TutorialOverlay::hide_all() {
    // Order matters: the held press and the late-tap rectangles both need the buttons still
    // visible, so this comes before the box is hidden. A second hide_all skips it and leaves an
    // open late-tap window as it was.
    if (message_visible_ && is_visible()) {
        _fire_held();
        _arm_late_taps();
    }
    message_visible_ = false;
    box_->hide();
    frame_->hide();
    hand_->hide();
    fx_->hide();
    fx_t_ = -1;
    has_target_ = false;
    blocking_ = false;
    hand_shown_ = false;
    key_.reset();
    for (ColorRect *dim : dims_) {
        dim->hide();
        dim->set_mouse_filter(MouseFilter::Ignore);
    }
    hide();
    set_process(false);
}

// An unknown kind or a missing picture returns before anything changes, so an effect already
// running goes on. This can wake a hidden overlay without a message; process then hides it again
// when the strip ends.
void TutorialOverlay::play_fx(std::string_view kind, Vec2 centre, float px) {
    const char *file = kind == "ripple"     ? "tutorial_ripple_strip.png"
                       : kind == "burst"    ? "tutorial_unlock_burst_strip.png"
                       : kind == "complete" ? "tutorial_complete_strip.png"
                                            : nullptr;
    TextureRef art = file ? widgets::hud_picture(host_.kit(), overlay_art(file)) : TextureRef{};
    if (!art)
        return;
    _install_filter();
    fx_art_ = std::move(art);
    std::tie(fx_frames_, fx_frame_w_) = strip(fx_art_, kind == "ripple" ? 6 : 0);
    fx_t_ = 0;
    fx_->set_texture(fx_art_);
    fx_->set_region(Rect2(0, 0, float(fx_frame_w_), float(fx_art_->height())));
    fx_->set_position(centre - Vec2(px, px) * 0.5f);
    fx_->set_size({px, px});
    fx_->show();
    show();
    set_process(true);
}

void TutorialOverlay::swallow(double ms) {
    swallow_until_ = _now_ms() + ms;
}

bool TutorialOverlay::swallowing() const {
    return is_visible() && _now_ms() < swallow_until_;
}

void TutorialOverlay::process(double dt) {
    if (!is_visible())
        return;
    t_ += dt;
    if (message_visible_ && fade_ < FADE_SECONDS) {
        // Capped at FADE_SECONDS so the last step lands on full opacity; after 0.09 of the 0.18
        // seconds the box is at half.
        fade_ = std::min<double>(FADE_SECONDS, fade_ + dt);
        box_->set_modulate(Color(1, 1, 1, float(fade_ / FADE_SECONDS)));
    }
    _animate();
    if (fx_t_ >= 0 && fx_art_) {
        fx_t_ += dt;
        // At 14 frames a second a strip of 6 reaches index 6, one past its last cell, after about
        // 0.43 seconds and ends there.
        const int frame = int(std::floor(fx_t_ * tl::FX_FPS));
        if (frame >= fx_frames_) {
            fx_t_ = -1;
            fx_->hide();
            if (!message_visible_) {
                hide();
                set_process(false);
            }
        } else {
            fx_->set_region(
                Rect2(float(frame * fx_frame_w_), 0, float(fx_frame_w_), float(fx_art_->height())));
        }
    }
}
