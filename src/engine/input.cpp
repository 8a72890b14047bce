/*
 * Turns SDL events, and calls such as pointer_down, into InputEvents and brings them to the nodes
 * that should have them. Both routes meet in dispatch: filter hooks come first, then controls,
 * found by position for pointer and wheel and by focus for keys and text, then the hooks for
 * unhandled input. A press is shared state lasting from Down to Up or Cancel: the control that
 * takes it is captured and hears the later events, unless a scroll area claims the movement as a
 * drag. Handlers may free nodes, so NodeRefs are checked again after calls.
 */
#include "engine/input.h"

#include "engine/app.h"
#include "engine/canvas_item.h"
#include "engine/containers.h"
#include "engine/control.h"
#include "engine/tree.h"
#include "engine/widgets.h"

#include <algorithm>
#include <cmath>

namespace {

// Uses the nearest CanvasItem at or above the node, so a plain node takes the layer of what it
// sits in.
int layer_of(Node *node) {
    for (Node *n = node; n; n = n->parent())
        if (auto *item = dynamic_cast<CanvasItem *>(n))
            return item->effective_layer();
    return 0;
}

// Top layers first, then later in tree order first.
void sort_for_dispatch(std::vector<Node *> &nodes) {
    // Layers are looked up once before sorting, since each lookup walks up the tree. With A, B and
    // C in tree order on layers 0, 1 and 0, the result is B, C, A.
    std::vector<std::pair<int, Node *>> keyed;
    keyed.reserve(nodes.size());
    for (Node *n : nodes)
        keyed.emplace_back(layer_of(n), n);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first > b.first;
        return b.second->is_before(a.second);
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        nodes[i] = keyed[i].second;
}

bool is_back_key(const SDL_Keysym &k) {
    return k.sym == SDLK_ESCAPE || k.scancode == SDL_SCANCODE_AC_BACK;
}

InputEvent pointer_event(PointerPhase phase, Vec2 at, bool touch) {
    return InputEvent{.phase = phase, .position = at, .touch = touch};
}

// One hook a node: a new one replaces its old one, an empty one just removes it.
template <class Entry, class Hook> void replace_hook(std::vector<Entry> &hooks, Node &node, Hook hook) {
    std::erase_if(hooks, [&](const Entry &h) { return h.node.get() == &node || !h.node.alive(); });
    if (hook)
        hooks.push_back(Entry{NodeRef(&node), std::move(hook)});
}

} // namespace

InputRouter::InputRouter(Tree &tree, App *app) : tree_(tree), app_(app) {
    // One pointer: SDL must not copy touches into mouse events or the mouse into touches.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    tree_.set_service<InputRouter>(this);
    tree_.set_input_pass([this] { run(); });
    // A press that the app loses while it is away never gets its release.
    notice_link_ = tree_.notified.connect([this](Notice n) {
        if (n == Notice::AppPaused || n == Notice::FocusOut)
            pointer_cancel();
    });
}

InputRouter::~InputRouter() {
    // The notice handler, the input pass and the service entry all lead back to this object, so
    // all three must go before it does.
    notice_link_.disconnect();
    tree_.set_input_pass(nullptr);
    tree_.set_service<InputRouter>(nullptr);
}

InputRouter *InputRouter::of(const Tree *tree) {
    return tree ? tree->service<InputRouter>() : nullptr;
}

void InputRouter::run() {
    if (!app_)
        return;
    // Handlers may push no events into this list: the app fills it only while pumping.
    for (const SDL_Event &e : app_->input_events())
        handle_sdl(e);
}

float InputRouter::stretch() const {
    // The floor of 0.01 keeps divisions by this value finite when the platform reports 0.
    return float(std::max(0.01, tree_.platform().stretch_scale()));
}

Vec2 InputRouter::window_to_pixels(int x, int y) const {
    // Mouse coordinates are in window points, which differ from pixels on high-density screens.
    if (app_ && app_->window()) {
        int w = 0, h = 0;
        SDL_GetWindowSize(app_->window(), &w, &h);
        Vec2i px = app_->pixel_size();
        // A window of 800 x 600 points with 1600 x 1200 pixels maps (100, 50) to (200, 100).
        if (w > 0 && h > 0)
            return {float(x) * float(px.x) / float(w), float(y) * float(px.y) / float(h)};
    }
    return {float(x), float(y)};
}

void InputRouter::handle_sdl(const SDL_Event &e) {
    InputEvent ev;
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Mouse and finger exclude each other: the mouse is ignored while a finger is down, and
        // fingers are ignored while the button is, so the two cannot mix in one press. finger_ is
        // -1 when no finger is down.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || finger_ >= 0)
            return;
        ev.pixels = window_to_pixels(e.button.x, e.button.y);
        last_mouse_pixels_ = ev.pixels;
        ev.phase = e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up;
        // A release without a known press is dropped, for example after pointer_cancel has cleared
        // mouse_down_.
        if (ev.phase == PointerPhase::Up && !mouse_down_)
            return;
        mouse_down_ = ev.phase == PointerPhase::Down;
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || finger_ >= 0)
            return;
        ev.pixels = window_to_pixels(e.motion.x, e.motion.y);
        last_mouse_pixels_ = ev.pixels;
        ev.phase = PointerPhase::Move;
        ev.hover = !mouse_down_;
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || mouse_down_)
            return;
        // Only the first finger down drives the interface until it lifts.
        int64_t id = int64_t(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) {
            if (finger_ >= 0)
                return;
            finger_ = id;
            ev.phase = PointerPhase::Down;
        } else {
            // With fingers A and B down, moving or lifting B does nothing. Once A lifts, B stays
            // ignored until it touches down anew.
            if (id != finger_)
                return;
            ev.phase = e.type == SDL_FINGERUP ? PointerPhase::Up : PointerPhase::Move;
            if (e.type == SDL_FINGERUP)
                finger_ = -1;
        }
        // SDL gives finger positions as fractions of the window: x = 0.25 on 1080 pixels is 270.
        Vec2i px = tree_.platform().pixel_size();
        ev.pixels = {e.tfinger.x * float(px.x), e.tfinger.y * float(px.y)};
        ev.touch = true;
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID)
            return;
        ev.kind = InputKind::Wheel;
        ev.pixels = window_to_pixels(e.wheel.mouseX, e.wheel.mouseY);
        // A flipped wheel reports the opposite sign, which this undoes: preciseY = 1 gives wheel.y
        // = -1 normally and 1 when flipped.
        float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        // SDL's y is positive away from the player, which scrolls up.
        ev.wheel = Vec2(e.wheel.preciseX * sign, -e.wheel.preciseY * sign);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // The app already turned these into the one back request.
        if (is_back_key(e.key.keysym))
            return;
        ev.kind = InputKind::Key;
        ev.key = e.key.keysym.sym;
        ev.key_down = e.type == SDL_KEYDOWN;
        ev.repeat = e.key.repeat != 0;
        break;
    case SDL_TEXTINPUT:
        ev.kind = InputKind::Text;
        ev.text = e.text.text;
        break;
    default:
        return;
    }
    // Pixels serve hit tests and drag distances, positions are in canvas units. With the canvas
    // origin at (0, 100) and a stretch of 2, pixel (200, 300) is position (100, 100).
    if (ev.kind == InputKind::Pointer || ev.kind == InputKind::Wheel)
        ev.position = (ev.pixels - tree_.platform().canvas_origin()) / stretch();
    dispatch(std::move(ev));
}

void InputRouter::dispatch(InputEvent e) {
    // Events from calls such as pointer_down carry a position alone, so zero pixels count as unset
    // and are worked out here. A real event at pixel (0, 0) comes back to the same point, give or
    // take rounding.
    if ((e.kind == InputKind::Pointer || e.kind == InputKind::Wheel) && e.pixels == Vec2())
        e.pixels = e.position * stretch() + tree_.platform().canvas_origin();
    if (e.kind == InputKind::Pointer && e.phase == PointerPhase::Down) {
        // A second press without a release (a lost event): the first one ends first.
        if (pressing_)
            cancel_press();
        // Recorded before the filters run, so the moves and the release still get through when a
        // filter takes the Down.
        pressing_ = true;
        press_touch_ = e.touch;
        press_position_ = e.position;
        press_pixels_ = e.pixels;
        capture_.reset();
        press_owned_ = false;
        drag_.reset();
        drag_candidates_.clear();
    }
    if (e.kind == InputKind::Pointer && !e.hover) {
        if (!pressing_ && e.phase != PointerPhase::Down)
            return; // a stray move or release of a press we never saw
        e.press_position = press_position_;
        e.press_pixels = press_pixels_;
    }
    if (e.kind == InputKind::Pointer && e.touch)
        set_hover(nullptr); // hover is the mouse's alone
    if (run_hooks(filters_, e)) {
        // A filter took the release of a press the controls hold: they hear it end.
        if (e.kind == InputKind::Pointer && (e.phase == PointerPhase::Up || e.phase == PointerPhase::Cancel))
            cancel_press();
        return;
    }
    switch (e.kind) {
    case InputKind::Pointer:
        pointer(e);
        break;
    case InputKind::Wheel:
        wheel_event(e);
        break;
    case InputKind::Key:
    case InputKind::Text:
        focused_event(e);
        break;
    }
}

bool InputRouter::run_hooks(std::vector<HookEntry> &hooks, const InputEvent &e) {
    std::erase_if(hooks, [](const HookEntry &h) { return !h.node.alive(); });
    if (hooks.empty())
        return false;
    // A hook may free nodes or change the list, so the order is fixed up front as NodeRefs and
    // each entry is looked up again right before its call. A hook removed by an earlier one is
    // skipped, and the first to return true ends the round.
    std::vector<Node *> nodes;
    for (const HookEntry &h : hooks)
        if (h.node.inside_tree() && h.node->tree() == &tree_)
            nodes.push_back(h.node.get());
    sort_for_dispatch(nodes);
    std::vector<NodeRef> order(nodes.begin(), nodes.end());
    for (const NodeRef &ref : order) {
        if (!ref.alive())
            continue;
        auto it = std::find_if(hooks.begin(), hooks.end(), [&](const HookEntry &h) { return h.node == ref; });
        if (it == hooks.end() || !it->hook)
            continue;
        Hook hook = it->hook; // the hook may replace itself
        if (hook(e))
            return true;
    }
    return false;
}

void InputRouter::set_input_filter(Node &node, Hook hook) {
    replace_hook(filters_, node, std::move(hook));
}

void InputRouter::set_unhandled_input(Node &node, Hook hook) {
    replace_hook(unhandled_, node, std::move(hook));
}

Control *InputRouter::hit(Vec2 pixels) {
    float s = stretch();
    const Transform2D view =
        Transform2D::translation(tree_.platform().canvas_origin()) * Transform2D::scaling({s, s});
    // Searching the draw order backwards meets the topmost item first, so what is hit agrees with
    // what is seen. `view` puts transforms and clips into pixels, the space of the argument.
    std::vector<CanvasDrawEntry> order = canvas_draw_order(tree_.root(), view);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto *c = dynamic_cast<Control *>(it->item);
        if (!c || c->mouse_filter() == MouseFilter::Ignore)
            continue;
        if (it->state.clip && !it->state.clip->contains(pixels))
            continue;
        if (c->has_point(it->state.transform.inverse().apply(pixels)))
            return c;
    }
    return nullptr;
}

Control *InputRouter::control_at(Vec2 position) {
    return hit(position * stretch() + tree_.platform().canvas_origin());
}

bool InputRouter::deliver(Control *control, InputEvent &e, bool &gone) {
    // Listeners of gui_input come first, then the control's own input_event, whose result says
    // whether the event was used. `gone` warns the caller off the pointer: it is set when
    // listeners freed the control or took it out of the tree, or when input_event freed it.
    NodeRef ref(control);
    e.local = control->global_transform().inverse().apply(e.position);
    control->gui_input.emit(e);
    if (!ref.alive() || !ref.inside_tree()) {
        gone = true;
        return false;
    }
    bool used = control->input_event(e);
    gone = !ref.alive();
    return used;
}

Control *InputRouter::bubble(Control *control, InputEvent &e) {
    // The parent is fetched before delivery, since a handler may free `c`. The climb ends at a
    // control that uses the event or has the Stop filter; Ignore skips a control but goes on to
    // its parent. nullptr means that nobody took the event or that its receiver vanished.
    for (Control *c = control; c;) {
        Control *parent = c->parent_control();
        NodeRef parent_ref(parent);
        if (c->mouse_filter() != MouseFilter::Ignore) {
            bool gone = false;
            bool used = deliver(c, e, gone);
            if (gone)
                return nullptr;
            if (used || c->mouse_filter() == MouseFilter::Stop)
                return c;
        }
        c = parent_ref.as<Control>();
    }
    return nullptr;
}

void InputRouter::pointer(InputEvent &e) {
    if (e.hover) {
        Control *c = hit(e.pixels);
        set_hover(c);
        if (c && bubble(c, e))
            return;
        run_hooks(unhandled_, e);
        return;
    }
    switch (e.phase) {
    case PointerPhase::Down:
        press(e);
        break;
    case PointerPhase::Move:
        move(e);
        break;
    case PointerPhase::Up:
        release(e);
        break;
    case PointerPhase::Cancel:
        cancel_press();
        break;
    }
}

void InputRouter::press(InputEvent &e) {
    Control *target = hit(e.pixels);
    if (!e.touch)
        set_hover(target);
    Control *owner = target ? bubble(target, e) : nullptr;
    if (!owner) {
        run_hooks(unhandled_, e);
        return;
    }
    // The owner can be a parent of the control that was hit. press_owned_ stays set if the owner
    // is freed later, so release can tell that press from one no control wanted.
    capture_ = NodeRef(owner);
    press_owned_ = true;
    // The scroll areas around the press, innermost first; an area's own background only when it
    // lets its background drag.
    for (Node *n = owner; n; n = n->parent()) {
        auto *sc = dynamic_cast<ScrollContainer *>(n);
        if (!sc)
            continue;
        // The areas around a skipped owner still join the list, so a press on its background can
        // drag an outer one.
        if (sc == owner && !sc->background_drag_enabled())
            continue;
        drag_candidates_.emplace_back(sc);
    }
}

void InputRouter::move(InputEvent &e) {
    // A running drag gets the moves without another area being asked. A handler may cancel the
    // press, which clears drag_, hence the second check before drag_to.
    if (auto *sc = drag_.as<ScrollContainer>()) {
        bool gone = false;
        deliver(sc, e, gone);
        if (!gone && drag_.alive())
            sc->drag_to(e.pixels);
        return;
    }
    // Measured from the press, not from the last move, so small steps add up until an area's
    // claims_drag accepts the distance.
    Vec2 delta = e.pixels - press_pixels_;
    for (const NodeRef &ref : drag_candidates_) {
        auto *sc = ref.as<ScrollContainer>();
        if (!sc || !sc->inside_tree() || !sc->is_visible_in_tree() || !sc->claims_drag(delta))
            continue;
        // The press becomes the area's drag: its owner hears it cancelled, never released.
        NodeRef area(sc);
        Control *owner = capture_.as<Control>();
        if (owner && owner != sc) {
            InputEvent c = e;
            c.phase = PointerPhase::Cancel;
            bool gone = false;
            deliver(owner, c, gone);
        }
        if (!area.alive())
            return;
        drag_ = area;
        // The capture moves along, so captured() now names the area, and clearing the candidates
        // below ends the contest for this press.
        capture_ = area;
        sc->begin_drag(owner, press_pixels_);
        sc->drag_to(e.pixels);
        drag_candidates_.clear();
        return;
    }
    // No new hit test: the captured control goes on hearing moves after the pointer has left it.
    if (Control *c = capture_.as<Control>()) {
        bool gone = false;
        deliver(c, e, gone);
    }
}

void InputRouter::release(InputEvent &e) {
    // The press is cleared before handlers run, with the capture kept in a local copy, so a
    // handler that starts a new press does not have it wiped here.
    pressing_ = false;
    drag_candidates_.clear();
    NodeRef capture = capture_;
    capture_.reset();
    if (auto *sc = drag_.as<ScrollContainer>()) {
        drag_.reset();
        bool gone = false;
        deliver(sc, e, gone);
        if (!gone)
            sc->end_drag();
        return;
    }
    drag_.reset();
    if (Control *c = capture.as<Control>()) {
        bool gone = false;
        deliver(c, e, gone);
        return;
    }
    // The release of a press a control took belongs to it, even when it has gone meanwhile.
    if (!press_owned_)
        run_hooks(unhandled_, e);
}

void InputRouter::cancel_press() {
    // pressing_ is cleared first, so a handler that cancels again from inside stops at this check.
    if (!pressing_)
        return;
    pressing_ = false;
    drag_candidates_.clear();
    NodeRef capture = capture_;
    capture_.reset();
    // A cancel comes without a position of its own, so the event reports where the press began.
    InputEvent e;
    e.phase = PointerPhase::Cancel;
    e.touch = press_touch_;
    e.position = e.press_position = press_position_;
    e.pixels = e.press_pixels = press_pixels_;
    if (auto *sc = drag_.as<ScrollContainer>()) {
        drag_.reset();
        sc->end_drag();
        return;
    }
    drag_.reset();
    if (Control *c = capture.as<Control>()) {
        bool gone = false;
        deliver(c, e, gone);
    }
}

void InputRouter::wheel_event(InputEvent &e) {
    // The innermost scroll area under the pointer that can scroll that way takes the notches.
    bool horizontal = e.wheel.y == 0 && e.wheel.x != 0;
    // Vertical wins when both axes are set: wheel (1, 0) is horizontal, (1, -1) vertical. An area
    // without room that way, or one that does not use the event, passes it outward.
    for (Node *n = hit(e.pixels); n; n = n->parent()) {
        auto *sc = dynamic_cast<ScrollContainer *>(n);
        if (!sc)
            continue;
        float room = horizontal ? sc->max_scroll_horizontal() : sc->max_scroll_vertical();
        if (room <= 0)
            continue;
        bool gone = false;
        if (deliver(sc, e, gone) || gone)
            return;
    }
    run_hooks(unhandled_, e);
}

void InputRouter::focused_event(InputEvent &e) {
    // Keys and text do not climb to parents: the focus owner is asked, then the unhandled hooks.
    // If the owner goes away while handling the event, the hooks do not get it.
    if (Control *c = focus_owner()) {
        bool gone = false;
        if (deliver(c, e, gone) || gone)
            return;
    }
    run_hooks(unhandled_, e);
}

void InputRouter::set_hover(Control *control) {
    Control *old = hovered();
    // Stops repeated calls for the same control, so buttons hear changes and not each mouse move.
    if (old == control)
        return;
    if (auto *b = dynamic_cast<Button *>(old))
        b->set_hovered(false);
    hover_ = NodeRef(control);
    if (auto *b = dynamic_cast<Button *>(control))
        b->set_hovered(true);
}

void InputRouter::pointer_down(Vec2 at, bool touch) {
    dispatch(pointer_event(PointerPhase::Down, at, touch));
}

void InputRouter::pointer_move(Vec2 at, bool touch) {
    dispatch(pointer_event(PointerPhase::Move, at, touch));
}

void InputRouter::pointer_up(Vec2 at, bool touch) {
    dispatch(pointer_event(PointerPhase::Up, at, touch));
}

void InputRouter::pointer_cancel() {
    // Forgetting the finger and the button makes handle_sdl drop their late release.
    finger_ = -1;
    mouse_down_ = false;
    cancel_press();
}

void InputRouter::mouse_hover(Vec2 at) {
    // The hover flag keeps this Move out of the press checks in dispatch, which would otherwise
    // drop it while nothing is pressed.
    dispatch(InputEvent{.phase = PointerPhase::Move, .position = at, .hover = true});
}

void InputRouter::wheel(Vec2 at, Vec2 notches) {
    dispatch(InputEvent{.kind = InputKind::Wheel, .position = at, .wheel = notches});
}

void InputRouter::key(int32_t key, bool down) {
    dispatch(InputEvent{.kind = InputKind::Key, .key = key, .key_down = down});
}

void InputRouter::text(std::string text) {
    dispatch(InputEvent{.kind = InputKind::Text, .text = std::move(text)});
}

void InputRouter::grab_focus(Control *control) {
    if (control == focus_owner())
        return;
    // Set before the signal, so listeners asking focus_owner() see the new state. A null control
    // clears the focus.
    focus_ = NodeRef(control);
    focus_changed.emit(control);
}

void InputRouter::release_focus(Control *control) {
    Control *owner = focus_owner();
    // A control can give up its own focus but not another's; null releases it from whoever has it.
    if (!owner || (control && control != owner))
        return;
    focus_.reset();
    focus_changed.emit(nullptr);
}

Control *InputRouter::focus_owner() const {
    // A focused control outside the tree does not count, but the reference stays, so it has the
    // focus again on return unless another control grabbed it.
    Control *c = focus_.as<Control>();
    return c && c->inside_tree() ? c : nullptr;
}

Control *InputRouter::captured() const {
    // During a drag this is the scroll area, since move hands the capture over.
    return capture_.as<Control>();
}

ScrollContainer *InputRouter::dragging() const {
    return drag_.as<ScrollContainer>();
}

Control *InputRouter::hovered() const {
    return hover_.as<Control>();
}
