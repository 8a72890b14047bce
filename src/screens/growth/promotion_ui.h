#pragma once
// The promotion screens: the next trial's introduction with its help and CHALLENGE, which starts the
// trial and goes to the battle page; the codex of every rank; the ceremony a won trial plays. The ranks'
// badges are kit pieces (ui/rank_badge.h).

#include "base/json.h"
#include "engine/control.h"
#include "engine/geometry.h"
#include "engine/texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ColorRect;
class Label;
class Node;
class ScreenHost;
class TextureRect;
struct InputEvent;

namespace promotion {
struct TrialPreview;
}

namespace promotion_ui {
inline constexpr std::string_view CEREMONY_PANEL = "assets/presentation/ui/ui_v3/panel.png";
inline constexpr std::string_view AURA = "assets/presentation/skill_fx/aura_fire";
inline constexpr std::string_view BURST = "assets/presentation/skill_fx/impact_fire";

// An animation cut from a sheet: the frames of `base` + ".json" (each entry's `frame` x, y, w, h)
// on `base` + ".png". A missing or unreadable file gives no frames.
struct SheetFrames {
    TextureRef sheet;
    std::vector<Rect2> frames;
    double fps = 0.0;
    bool loop = false;
    // Seconds of one pass; 0 without frames.
    double length() const;
    // The frame shown `age` seconds after the start: looping, or held on the last.
    Rect2 at(double age) const;
};
SheetFrames _sheet_frames(const Node &near, std::string_view base, double fps, bool loop);

// The full-screen layer a won trial plays over everything: the plate, the new badge growing in,
// the rank's name, the two multipliers and, at the rank that opens runes, "RUNES AWAKEN". Every
// part follows one timeline from the time since opening, so a frame's `advance` sets them all.
// A tap closes it once 700 ms have passed; it closes by itself at 4.5 s, then fades out and goes.
class PromotionCeremony : public Control {
public:
    static constexpr const char *NAME = "PromotionCeremony";
    // Above every window, the result sheet and the defeat panel.
    static constexpr int Z = 150;
    static constexpr double TAP_GUARD = 0.7;
    static constexpr double SELF_CLOSE = 4.5;
    static constexpr double FADE_OUT = 0.25;
    static constexpr float PLATE_WIDTH = 560;
    static constexpr float BADGE = 192;
    static constexpr float BADGE_START = 0.15f;
    static constexpr float VEIL = 0.84f;

    PromotionCeremony(ScreenHost &host, int64_t rank);

    void advance(double dt);
    // Stops taking input and fades out; a second request does nothing.
    void close();
    // The back button counts as a press: it closes once the tap guard has passed, and before that
    // it is spent on the ceremony all the same, so nothing under it acts.
    void back_request() {
        if (elapsed_ > TAP_GUARD)
            close();
    }
    double elapsed() const { return elapsed_; }
    bool closing() const { return closing_; }
    int64_t rank() const { return rank_; }
    bool runes_line() const { return runes_ != nullptr; }

protected:
    void process(double dt) override { advance(dt); }
    bool input_event(const InputEvent &e) override;

private:
    struct Times {
        double burst = 0, grow = 0, settle = 0, name = 0, lines = 0, runes = 0, hint = 0;
    };
    void show_at(double t);

    ScreenHost &host_;
    int64_t rank_ = 0;
    double elapsed_ = 0.0;
    bool closing_ = false;
    double closed_at_ = 0.0;
    Times times_;
    SheetFrames aura_frames_, burst_frames_;
    ColorRect *veil_ = nullptr;
    Control *plate_ = nullptr;
    Label *title_ = nullptr;
    TextureRect *aura_ = nullptr;
    TextureRect *burst_ = nullptr;
    Control *badge_ = nullptr;
    Label *name_ = nullptr;
    Control *lines_ = nullptr;
    Label *runes_ = nullptr;
    Label *hint_ = nullptr;
};

// Plays the ceremony of promotion rank index `rank` after closing any window; nothing for rank 0 or
// an index past the rank table. A ceremony already showing gives way to the new one.
void show_ceremony(ScreenHost &host, int64_t rank);
// The ceremony showing on the host, or null.
PromotionCeremony *ceremony(const ScreenHost &host);
// Opens the introduction of the next promotion trial; at the highest rank only a toast says so.
void show_intro(ScreenHost &host);
// The help of the next trial: the boss's story and a card each for the kind, the time, the gate and
// every pattern; its back reopens the intro.
void show_trial_help(ScreenHost &host, const promotion::TrialPreview &preview);
// The help of the next trial, or the intro's toast at the highest rank.
void show_next_trial_help(ScreenHost &host);
// Every rank in a list: its badge, name, multiplier and level; a tap tells its trial's gate and boss.
void show_codex(ScreenHost &host);
} // namespace promotion_ui
