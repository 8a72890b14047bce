#pragma once
// The tutorial overlay: a full-screen layer over the windows with a message box (icon, title, text,
// a close control and up to two buttons), four dims around a hole over a target, a pulsing frame
// around the hole, a pointing hand and short frame-strip effects. It swallows stray taps for a while
// after a step is done, and a press made as it hides still reaches the button that was under it. It
// knows nothing of tutorials: its owner tells it what to show and hears its three signals.

#include "base/signal.h"
#include "engine/containers.h"
#include "engine/widgets.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ScreenHost;
struct InputEvent;

class TutorialOverlay : public Control {
public:
    static constexpr const char *NAME = "TutorialOverlay";
    static constexpr std::string_view ART = "assets/presentation/tutorial_v1/";
    static constexpr int Z = 140;
    static constexpr double LATE_TAP_MS = 450;
    static constexpr float LATE_TAP_SLOP = 6, BUTTON_W = 150, BUTTON_H = 48, ICON = 64, FRAME_MARGIN = 28;
    static constexpr float FADE_SECONDS = 0.18f;
    static constexpr Color DIM = Color(0.02f, 0.02f, 0.04f, 0.66f);

    struct Message {
        std::string title, text, icon;
        std::string next, alt; // button texts; "" hides the button
        bool skip = true;
    };

    explicit TutorialOverlay(ScreenHost &host);
    ~TutorialOverlay() override;

    Signal<> next_pressed, skip_pressed, secondary_pressed;

    void show_message(const Message &message);
    // `rect` in the overlay's own units; none or an empty one clears the target.
    void set_target(std::optional<Rect2> rect, bool blocking, bool pointer = true);
    void hide_all();
    // "ripple", "burst" or "complete" at `centre`, `px` square; nothing without its art.
    void play_fx(std::string_view kind, Vec2 centre, float px = 128);
    void swallow(double ms);
    bool swallowing() const;
    bool is_blocking() const { return is_visible() && blocking_; }
    Rect2 box_rect() const;
    Vec2 icon_center() const;
    Rect2 target_rect() const { return target_; }
    bool has_target() const { return has_target_; }
    bool message_visible() const { return message_visible_; }
    // The screen's safe-area margins, kept out of the box's room: the host's own, or wider ones
    // given here.
    void set_safe_margins(Sides margins);
    // How many times the parts were laid out, for the checks that an unchanged target costs none.
    int layouts() const { return layouts_; }

    // The frames of a horizontal strip: how many, and each frame's width (0, 0 without a picture).
    static std::pair<int, int> strip(const TextureRef &picture, int hint = 0);

    void process(double dt) override;

private:
    double _now_ms() const;
    void _install_filter();
    bool _filter(const InputEvent &e);
    void _layout();
    Sides _margins() const;
    void _fire_held();
    void _arm_late_taps();
    void _animate();
    Rect2 _view() const;
    std::unique_ptr<Button> _button(const char *name, const char *text, float width, float height,
                                    Signal<> &signal);

    ScreenHost &host_;
    Control *root_ = nullptr;
    std::array<ColorRect *, 4> dims_{};
    PanelContainer *frame_ = nullptr;
    TextureRect *hand_ = nullptr;
    PanelContainer *box_ = nullptr;
    TextureRect *icon_ = nullptr;
    Label *title_ = nullptr, *text_ = nullptr;
    Button *skip_ = nullptr, *later_ = nullptr, *next_ = nullptr;
    HBoxContainer *buttons_ = nullptr;
    TextureRect *fx_ = nullptr;

    TextureRef hand_art_, frame_art_;
    int hand_frames_ = 0, hand_frame_w_ = 0;
    bool message_visible_ = false;
    Rect2 target_;
    bool has_target_ = false, blocking_ = false, hand_shown_ = false, frame_drawn_ = false;
    std::optional<std::array<float, 14>> key_;
    Sides safe_;
    double swallow_until_ = -1;
    double late_until_ = -1;
    std::vector<std::pair<Rect2, Signal<> *>> late_;
    Button *early_ = nullptr;
    double t_ = 0, fade_ = 0;
    TextureRef fx_art_;
    int fx_frames_ = 0, fx_frame_w_ = 0;
    double fx_t_ = -1;
    int layouts_ = 0;
    bool filter_installed_ = false;
};
