#pragma once
// The online name picker: the small window in which a signed-in player claims the unique name chat,
// boards, guilds and the arena show. The social node's poll opens it the first time an account has
// no online name (free, and LATER puts it off); a rename opens it with its diamond cost. The typed
// name is checked locally at once and by the server 0.5 s after the last key; an answer for an older
// text is dropped.

#include "engine/node.h"

#include <cstdint>
#include <string>

class Button;
class Label;
class OnlineSocial;
class ScreenHost;
class TextField;

namespace name_picker_ui {

inline constexpr const char *NAME = "NamePickerModal";
inline constexpr const char *TITLE = "YOUR NAME";
inline constexpr const char *PLACEHOLDER = "Name";
inline constexpr const char *SPOKEN = "Name: 3 to 16 letters, numbers or underscores";
inline constexpr const char *AVAILABLE = "Available";
inline constexpr const char *CHECKING = "...";
inline constexpr const char *SAVED = "Name saved: %s";
// The longest name (the system headers already take the plain name).
inline constexpr int NAME_CHARS_MAX = 16;
inline constexpr double CHECK_DELAY_S = 0.5;

void show(ScreenHost &host, OnlineSocial &social, bool first_online);
// The first-time window over the host's own social node (the screen table and the tour).
void show_sample(ScreenHost &host);

// The window's checks: one counter for every change and check, and the delay since the last change.
class Checks : public Node {
public:
    Checks(ScreenHost &host, OnlineSocial &social, TextField &field, Label &status, Button &confirm);
    // A change of the text: the server is asked once the text has rested for `CHECK_DELAY_S`.
    void changed();
    void check();
    // A refused claim's message, in red.
    void say_refusal(const std::string &message);
    int64_t serial() const { return serial_; }

protected:
    void process(double dt) override;

private:
    void say(const std::string &text, bool good, bool translate);

    NodeRef host_;
    OnlineSocial *social_;
    NodeRef field_;
    NodeRef status_;
    NodeRef confirm_;
    int64_t serial_ = 0;
    double wait_ = -1.0;
};

} // namespace name_picker_ui
