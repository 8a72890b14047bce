#pragma once
// The HUD's monthly event button "EVENT", at the top of the right column: a tap opens the event
// window. Once a second it advances the event (saving when that changed the record) and lights its
// red dot while something waits to be claimed. It shows only while the event does (when the event
// ends it hides on the next frame), places itself in the grid's top cell by its own rules, and only a
// quit button over that cell hides it.

#include "ui/quest_button.h"

class EventButton : public HudEntryButton {
public:
    static constexpr const char *NODE_NAME = "EventButton";
    static constexpr Color CAPTION_COLOR = Color::bytes(0xf3, 0xe6, 0xff);

    explicit EventButton(ScreenHost &host);
    // Whether the event showed at the last look.
    bool live() const { return live_; }

protected:
    void process(double dt) override;
    bool poll() override;
    void open() override;

private:
    // The event's own icon, once its content can be read.
    void take_icon();
    bool look();
    bool live_ = false;
    bool icon_taken_ = false;
    double clock_ = 0;
};
