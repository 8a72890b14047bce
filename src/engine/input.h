#pragma once
// The input router: the tree's input pass. It turns the app's SDL events of a frame into one
// primary pointer (mouse and touch alike), wheel notches, keys and text, and routes each event:
// first to the input filters of the nodes that set one (top layers first, then reverse tree
// order), then to the controls (the one under the pointer, hit in reverse draw order, and the
// parents it passes to; a press captures the pointer, and scroll areas around the press may take
// the gesture over), then to the unhandled hooks. A handled event goes no further. Keys and text
// go to the focused control instead of the one under the pointer. The back request is not the
// router's: the app sends it as a notice. Tests build a router over a bare tree and push events.

#include "base/signal.h"
#include "engine/geometry.h"
#include "engine/node.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class App;
class Control;
class ScrollContainer;
class Tree;

enum class InputKind : uint8_t { Pointer, Wheel, Key, Text };
enum class PointerPhase : uint8_t { Down, Move, Up, Cancel };

struct InputEvent {
    InputKind kind = InputKind::Pointer;
    PointerPhase phase = PointerPhase::Move;
    // Pointer and wheel: the point in canvas units and in screen pixels, and in the receiving
    // control's own units (set for each control that hears it).
    Vec2 position;
    Vec2 pixels;
    Vec2 local;
    // Where the press that this move, release or cancel belongs to began.
    Vec2 press_position;
    Vec2 press_pixels;
    // From a finger rather than the mouse; a mouse move with no button held only hovers.
    bool touch = false;
    bool hover = false;
    // Wheel notches: positive y scrolls down, positive x to the right.
    Vec2 wheel;
    // Keys: the SDL key code, down or up, and whether it is a held key's repeat.
    int32_t key = 0;
    bool key_down = false;
    bool repeat = false;
    // Text typed (UTF-8).
    std::string text;
};

class InputRouter {
public:
    // A press becomes a drag of a scroll area once it has moved this far along an axis the area
    // can scroll.
    static constexpr float DRAG_CLAIM_PIXELS = 12.0f;
    // How far a tap may wander and still be a tap, in canvas units.
    static constexpr float TAP_SLOP = 14.0f;

    // Installs itself as the tree's input pass and input service; with an app it reads the app's
    // events of each frame.
    explicit InputRouter(Tree &tree, App *app = nullptr);
    ~InputRouter();
    InputRouter(const InputRouter &) = delete;
    InputRouter &operator=(const InputRouter &) = delete;

    // The router of a tree, if it has one.
    static InputRouter *of(const Tree *tree);

    // The input pass: the app's events of this frame.
    void run();
    // One SDL event (synthesised mouse-from-touch and touch-from-mouse duplicates are dropped).
    void handle_sdl(const SDL_Event &e);
    // One event as the router makes them. Pointer and wheel events need `position`; `pixels` is
    // filled from it when left at zero.
    void dispatch(InputEvent e);

    // Scripted input for tests, at points in canvas units.
    void pointer_down(Vec2 at, bool touch = true);
    void pointer_move(Vec2 at, bool touch = true);
    void pointer_up(Vec2 at, bool touch = true);
    void pointer_cancel();
    void mouse_hover(Vec2 at);
    void wheel(Vec2 at, Vec2 notches);
    void key(int32_t key, bool down = true);
    void text(std::string text);

    // Hooks per node; an empty function removes the node's hook. A hook answers whether it
    // handled the event.
    using Hook = std::function<bool(const InputEvent &)>;
    void set_input_filter(Node &node, Hook hook);
    void set_unhandled_input(Node &node, Hook hook);

    // Focus: where keys and text go.
    void grab_focus(Control *control);
    // Drops the focus if `control` holds it (null: whoever holds it).
    void release_focus(Control *control = nullptr);
    Control *focus_owner() const;
    Signal<Control *> focus_changed; // the new owner, or null

    // The control holding the pointer (the press's owner, or the scroll area dragging), the
    // scroll area dragging, and the control the mouse hovers.
    Control *captured() const;
    ScrollContainer *dragging() const;
    Control *hovered() const;
    bool pressing() const { return pressing_; }

    // The topmost control under a point in canvas units that the pointer can hit.
    Control *control_at(Vec2 position);

    // The on-screen keyboard's height in screen pixels (0 on the desktop; tests set it).
    int keyboard_px() const { return keyboard_px_; }
    void set_keyboard_px(int px) { keyboard_px_ = px < 0 ? 0 : px; }

private:
    struct HookEntry {
        NodeRef node;
        Hook hook;
    };

    Control *hit(Vec2 pixels);
    bool run_hooks(std::vector<HookEntry> &hooks, const InputEvent &e);
    // Sends the raw notice and then the control's own handling; false when the control is gone
    // afterwards or did not handle it.
    bool deliver(Control *control, InputEvent &e, bool &gone);
    // From the control up through the parents it passes to. The control that handled or stopped
    // the event, or null.
    Control *bubble(Control *control, InputEvent &e);
    void pointer(InputEvent &e);
    void press(InputEvent &e);
    void move(InputEvent &e);
    void release(InputEvent &e);
    void cancel_press();
    void wheel_event(InputEvent &e);
    void focused_event(InputEvent &e);
    void set_hover(Control *control);
    float stretch() const;
    Vec2 window_to_pixels(int x, int y) const;

    Tree &tree_;
    App *app_;
    std::vector<HookEntry> filters_;
    std::vector<HookEntry> unhandled_;
    NodeRef focus_;
    NodeRef capture_;
    NodeRef hover_;
    NodeRef drag_; // the scroll area that took the gesture
    std::vector<NodeRef> drag_candidates_;
    bool pressing_ = false;
    bool press_owned_ = false; // a control took the press
    bool press_touch_ = false;
    Vec2 press_position_;
    Vec2 press_pixels_;
    Vec2 last_mouse_pixels_;
    int64_t finger_ = -1; // the finger that is the primary pointer, -1 when none is down
    bool mouse_down_ = false;
    int keyboard_px_ = 0;
    ScopedConnection notice_link_;
};
