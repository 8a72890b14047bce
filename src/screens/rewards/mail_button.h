#pragma once
// The mail poller: a HUD widget that never shows. Once a second of play (not on its first frame) it
// refreshes the mailbox, so gifts that came due and mail that ran out change without the window
// open, saving only when that changed anything (a failed save is tried again a minute later and logs
// one line at most once a minute); then it lights the top bar's mail dots (the menu button's and its
// mail entry's) while any mail waits, a letter included.

#include "engine/control.h"

class ScreenHost;

class MailButton : public Control {
public:
    static constexpr const char *NODE_NAME = "MailButton";
    static constexpr double RETRY_SECONDS = 60;

    explicit MailButton(ScreenHost &host);
    Control *dot() const { return _dot; }
    // The menu's mail dots, on or off; a dot the top bar has not made is skipped.
    void _menu_dots(bool on);

protected:
    void process(double dt) override;

private:
    ScreenHost *host;
    Control *_dot = nullptr;
    double _clock = 0;
    bool _ran = false;
    // A refresh's change not yet on disk, and when its save is tried again.
    bool _unsaved = false;
    double _retry_at = 0;
};

namespace mail_button {
// Adds the poller to the host once; answers it.
MailButton *setup(ScreenHost &host);
} // namespace mail_button
