#pragma once
// The HUD's entry buttons to the quest board and the task rewards: a flat icon button with a caption
// under it and a red attention dot, placed in its HUD grid cell by the gate (by node name), shown
// only over a visible arena of a game in play with no window open and no special fight.
// Each polls its feature once a second for the dot; a tap opens the feature's window. The host makes
// each once, hidden; `HudEntryButton` is the family, `HudEntry<SPEC>` a button that is only data and
// `QuestButton` the quest board's.

#include "engine/widgets.h"

#include <memory>
#include <string_view>

class ScreenHost;

class HudEntryButton : public Button {
public:
    static constexpr float SIZE = 64;
    static constexpr float CAPTION_H = 18;
    static constexpr int Z = 20;
    static constexpr float DOT_RADIUS = 7;

    // Its cell is the gate's for `name`.
    HudEntryButton(ScreenHost &host, std::string_view name, std::string_view icon, std::string_view caption);

    // One frame's visibility and place; polls the dot on its own clock.
    void sync(double dt);
    Control *dot() const { return dot_; }
    bool dot_shown() const;

protected:
    void process(double dt) override;
    // Whether the feature has something for the player now.
    virtual bool poll() = 0;
    virtual void open() = 0;
    // The first poll: after one whole period, or at once.
    bool poll_at_start_ = false;
    // Seconds between polls.
    double poll_seconds_ = 1.0;
    // Seconds the button has run, summed over its frames.
    double clock() const { return clock_; }
    Label *caption() const { return caption_; }
    ScreenHost *host;
    Control *dot_ = nullptr;
    // The quest board's dot, also the event's: a plain filled circle in the top right corner.
    void add_circle_dot(std::string_view name);

private:
    Label *caption_ = nullptr;
    double clock_ = 0;
    bool polled_ = false;
};

// What a feature answers its button at a poll.
struct HudEntryLook {
    bool news = false;  // the red dot
    bool wanted = true; // whether the button shows at all
};

// A button that is only data: its node, picture and caption, and its feature's two calls. `look` may
// move the feature on (a due timer, a next tier) before it answers.
struct HudEntrySpec {
    const char *name;
    const char *icon;
    const char *caption;
    HudEntryLook (*look)(ScreenHost &host);
    void (*show)(ScreenHost &host);
    // The first poll at once rather than after a whole second.
    bool poll_at_start = false;
    // Seconds between polls.
    double poll_seconds = 1.0;
    // Hidden while the last poll did not want it; else the gate alone shows it.
    bool hides_unwanted = true;
};

// The kit's red dot, polled through the button's entry record.
class HudSpecButton : public HudEntryButton {
public:
    HudSpecButton(ScreenHost &host, const HudEntrySpec &spec);
    // Whether the last poll wanted the button shown.
    bool wanted() const { return wanted_; }

protected:
    void process(double dt) override;
    bool poll() override;
    void open() override;

private:
    const HudEntrySpec *spec_;
    bool wanted_ = false;
};

// One type per entry record, so that each button is found by its type as well as its name.
template <const HudEntrySpec &SPEC> class HudEntry final : public HudSpecButton {
public:
    static inline const char *const NODE_NAME = SPEC.name;

    explicit HudEntry(ScreenHost &host) : HudSpecButton(host, SPEC) {}
};

namespace hud_entry {
// The face a HUD button wears: flat, `HudEntryButton::SIZE` square, its picture `icon` over the whole
// of it and its outlined caption under the picture, fitted from 16 down to `least_font`, and a finger
// wide on a small screen. Answers the caption.
Label *face(Button &button, ScreenHost &host, std::string_view picture_name, std::string_view icon,
            std::string_view caption_name, std::string_view caption, int least_font);
Node *named(ScreenHost &host, std::string_view name);
HudEntryButton *adopt(ScreenHost &host, std::unique_ptr<HudEntryButton> button);

// Adds the hidden button `T` to the host once; answers it.
template <class T> T *setup(ScreenHost &host) {
    if (auto *up = dynamic_cast<T *>(named(host, T::NODE_NAME)))
        return up;
    return static_cast<T *>(adopt(host, std::make_unique<T>(host)));
}
} // namespace hud_entry

class QuestButton : public HudEntryButton {
public:
    static constexpr const char *NODE_NAME = "QuestButton";
    static constexpr const char *ICON = "assets/presentation/icons/quest_scroll.png";

    explicit QuestButton(ScreenHost &host);

protected:
    bool poll() override;
    void open() override;
};
