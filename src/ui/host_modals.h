#pragma once
// The host's modal sheet, as a screen reaches it through `host.modals()` (ui/screen_host.h): one
// window at a time over the page, its parts while it is open, and how it is dressed, sized, stacked
// and closed, and the screen's safe-area margins every window and overlay keeps its content inside.
// The window kit (ui/window_kit.h) builds on it.

#include "engine/layout.h"

#include <functional>
#include <string>

class Button;
class Control;
class HBoxContainer;
class Label;
class MarginContainer;
class PanelContainer;
class ScrollContainer;
class VBoxContainer;

class HostModals {
public:
    virtual ~HostModals() = default;

    // Windows: one at a time. `_modal` closes the open one and answers the content box.
    virtual Control *overlay() const = 0;
    virtual VBoxContainer *_modal(const std::string &title, bool compact = false) = 0;
    virtual void _close_modal() = 0;
    // The open window's parts; null while no window is open.
    virtual VBoxContainer *modal_box() const = 0;
    virtual PanelContainer *modal_panel() const = 0;
    virtual ScrollContainer *modal_scroll() const = 0;
    virtual Label *modal_title_text() const = 0;
    virtual Button *modal_close() const = 0;
    virtual HBoxContainer *modal_header() const = 0;
    virtual VBoxContainer *modal_column() const = 0;
    virtual MarginContainer *modal_frame() const = 0;
    // The open window is dressed as a full system screen.
    virtual bool system_screen() const = 0;
    virtual void make_system_screen() = 0;
    // The open window's panel fixed at `height`; its body takes what the header and footers leave.
    virtual void _fix_modal_height(float height) = 0;
    // Runs instead of closing the open window on a back request or its close button.
    virtual void set_modal_back(std::function<void()> back) = 0;
    // Above 0: the display order of every window opened from now on (a frame over the fight).
    virtual void set_modal_floor(int z) = 0;
    // The chat panel closes before a result screen opens over it.
    virtual void close_chat_for_result() = 0;
    // The screen's safe-area margins (a notch, rounded corners) in the host's units; none where
    // the screen has none.
    virtual Sides safe_margins() const { return {}; }
};
