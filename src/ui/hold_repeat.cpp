/*
 * Repeats a held button's press from one driver node per tree. A pointer-down on an attached
 * button starts the hold; the driver then checks each frame whether the next press is due and
 * emits it, while an input filter watches for release or sliding. The key ties it together: a
 * non-empty key means a hold is running, and it finds the replacement when a press rebuilds the
 * window.
 */
#include "ui/hold_repeat.h"

#include "engine/input.h"

#include <algorithm>

namespace hold_repeat {

namespace {

constexpr const char *KEY_MARK = "hold_repeat";

// The button under `root` attached under `key`, inside the tree and staying there; or null.
Button *keyed_button(Node &root, const std::string &key) {
    // Depth first, so the first match in child order wins. Buttons queued for freeing are passed
    // over, or the hold could return to the one just replaced.
    for (Node *child : root.children()) {
        if (auto *b = dynamic_cast<Button *>(child); b && !b->queued_for_freeing() &&
                                                     b->get_meta(KEY_MARK).is_string() &&
                                                     b->get_meta(KEY_MARK).get_string() == key)
            return b;
        if (Button *found = keyed_button(*child, key))
            return found;
    }
    return nullptr;
}

class Driver : public Node {
public:
    Driver() : Node(DRIVER_NAME) {
        set_process_mode(ProcessMode::Always);
        set_process(true);
    }

    std::string key;
    int repeats = 0;

    // Starting over a running hold simply replaces it, count and origin included. Delays are in
    // seconds and the clock in milliseconds, so the first repeat is due 400 ms from now.
    void begin(Button &button, const std::string &held_key, const Clock &clock, Vec2 origin) {
        key = held_key;
        button_ = NodeRef(&button);
        clock_ = &clock;
        origin_ = origin;
        repeats = 0;
        due_ms_ = clock.monotonic_ms() + FIRST_DELAY * 1000.0;
        watch_input();
    }

    void stop() {
        key.clear();
        button_.reset();
        clock_ = nullptr;
        repeats = 0;
    }

    bool holding(const Button &button) const { return !key.empty() && button_.get() == &button; }

protected:
    void process(double) override {
        if (key.empty() || !clock_)
            return;
        Button *b = button_.as<Button>();
        if (!b || !b->inside_tree() || b->queued_for_freeing()) {
            // The press rebuilt the window: the button of the same key carries on.
            b = tree() ? keyed_button(tree()->root(), key) : nullptr;
            if (!b || !b->inside_tree()) {
                stop();
                return;
            }
            button_ = NodeRef(b);
        }
        if (b->disabled() || !b->is_visible_in_tree()) {
            stop();
            return;
        }
        const double start = clock_->monotonic_ms();
        if (start < due_ms_)
            return;
        const Clock *clock = clock_;
        // The press may run anything, even free this driver or end the hold, so both are checked
        // before a member is used again. `b` may be gone too and is not touched after the emit.
        NodeRef self(this);
        b->pressed.emit();
        if (!self.alive() || key.empty())
            return;
        ++repeats;
        const double took = std::max(0.0, clock->monotonic_ms() - start);
        // The count already includes this press, so the gap after the tenth repeat is the first
        // short one.
        const double step = (repeats >= FAST_AFTER ? FAST_STEP : STEP) * 1000.0;
        // Counting from the due time keeps frame lateness from adding up: due 1000, started 1010,
        // took 10 gives 1090 at the normal step. A press that took 100 gives 1210, leaving 100 ms
        // free after it ended at 1110.
        due_ms_ = std::max(due_ms_ + std::max(step, 2 * took), start + 2 * took);
    }

private:
    void watch_input() {
        // The filter is set once and serves every later hold; without a router the next hold tries
        // again.
        if (watching_ || !tree())
            return;
        InputRouter *router = InputRouter::of(tree());
        if (!router)
            return;
        watching_ = true;
        router->set_input_filter(*this, [this](const InputEvent &e) {
            if (key.empty() || e.kind != InputKind::Pointer || e.hover)
                return false;
            // The cancel must come before `stop`, which clears the button and the repeat count it
            // depends on.
            if (e.phase == PointerPhase::Up || e.phase == PointerPhase::Cancel) {
                // A press that repeated ends without one more tap.
                if (Button *b = button_.as<Button>(); b && repeats > 0 && b->pressing())
                    b->cancel();
                stop();
            } else if (e.phase == PointerPhase::Move && (e.pixels - origin_).length() > SLIDE_STOP) {
                stop();
            }
            return false;
        });
    }

    NodeRef button_;
    const Clock *clock_ = nullptr;
    Vec2 origin_;
    double due_ms_ = 0;
    bool watching_ = false;
};

// With `make` false a tree that never had a hold gets no driver, so the queries leave it
// unchanged.
Driver *driver(Tree &tree, bool make) {
    if (auto *d = dynamic_cast<Driver *>(tree.root().find_child(DRIVER_NAME)))
        return d;
    return make ? tree.root().make_child<Driver>() : nullptr;
}

} // namespace

void attach(Button &button, const std::string &key, const Clock &clock) {
    // The mark also shows that the handlers are connected. Attaching again only changes the key,
    // since a second connection would start each hold twice; the first call's clock stays in use.
    if (button.has_meta(KEY_MARK)) {
        button.set_meta(KEY_MARK, key.c_str());
        return;
    }
    button.set_meta(KEY_MARK, key.c_str());
    Button *b = &button;
    const Clock *c = &clock;
    button.gui_input.connect([b, c](const InputEvent &e) {
        if (e.kind != InputKind::Pointer || e.hover || e.phase != PointerPhase::Down)
            return;
        if (b->disabled() || !b->is_visible_in_tree() || !b->tree())
            return;
        // Read at press time, so a key changed by a later attach counts from the next press.
        const Value mark = b->get_meta(KEY_MARK);
        driver(*b->tree(), true)
            ->begin(*b, std::string(mark.is_string() ? mark.get_string() : ""), *c, e.pixels);
    });
    // A scroll took the press.
    button.press_cancelled.connect([b] {
        if (Tree *t = b->tree())
            if (Driver *d = driver(*t, false); d && d->holding(*b))
                d->stop();
    });
}

std::string active(Tree &tree) {
    Driver *d = driver(tree, false);
    return d ? d->key : std::string();
}

int repeats(Tree &tree) {
    Driver *d = driver(tree, false);
    return d && !d->key.empty() ? d->repeats : 0;
}

} // namespace hold_repeat
