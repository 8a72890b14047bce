#pragma once
// The HUD's novice diary button "Diary", folded into the More drawer: a tap opens the diary window.
// Once a second it moves a started diary on to its next tier when one is due and lights its red dot
// while something waits to be claimed or the diary has not been opened yet (the drawer button reads
// the dot). Hidden while the diary is closed.

#include "ui/quest_button.h"

class NoviceDiaryButton : public HudEntryButton {
public:
    static constexpr const char *NODE_NAME = "NoviceDiaryButton";
    static constexpr const char *ICON = "assets/presentation/icons/novice_diary.png";

    explicit NoviceDiaryButton(ScreenHost &host);
    // Whether the last poll found the diary open.
    bool wanted() const { return wanted_; }

protected:
    void process(double dt) override;
    bool poll() override;
    void open() override;

private:
    bool wanted_ = false;
};

namespace novice_diary_button {
// Adds the hidden button to the host once; answers it.
NoviceDiaryButton *setup(ScreenHost &host);
} // namespace novice_diary_button
