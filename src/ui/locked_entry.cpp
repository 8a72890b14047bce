/*
 * Wraps an entry's handlers behind a condition that is read at each tap. `lock` takes the
 * connected handlers off the entry, keeps them in a shared list and connects one handler that
 * either runs the list or explains the refusal; then it dims the entry and adds the badge. `gate`
 * builds the condition and the reason from a content gate and passes them to `lock`. Handlers
 * connected after `lock` are not held back, so an entry's actions have to be connected first.
 */
#include "ui/locked_entry.h"

#include "base/format.h"
#include "engine/input.h"
#include "engine/ui.h"
#include "engine/widgets.h"
#include "growth/content_unlocks.h"
#include "ui/host_feedback.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"

#include <memory>
#include <vector>

namespace locked_entry {

namespace {

constexpr Color TINT = Color(DIM, DIM, DIM, 1);

void explain(ScreenHost *host, const std::string &why) {
    if (!host)
        return;
    host->feedback().play_ui_cue("error");
    host->feedback()._toast_message(why);
}

// Reaches the entry and its direct children only; deeper nodes keep their own tint.
void dim(Control &entry) {
    entry.set_self_modulate(TINT);
    for (Node *node : entry.children())
        if (auto *item = dynamic_cast<CanvasItem *>(node))
            item->set_self_modulate(TINT);
}

void add_badge(ScreenHost &host, Control &entry) {
    auto layer = std::make_unique<Control>(BADGE);
    layer->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    layer->set_mouse_filter(MouseFilter::Ignore);
    layer->set_meta("align_badge", true);
    layer->set_meta("skills_density_skip", true);
    auto glyph = widgets::hud_glyph(host.kit(), LOCK_ICON, BADGE_PX);
    glyph->set_name(GLYPH);
    glyph->set_mouse_filter(MouseFilter::Ignore);
    // Both horizontal anchors sit on the right edge and both vertical ones on the top, so the
    // offsets span a 32 pixel square inward from that corner.
    glyph->set_anchors(Sides(1, 0, 1, 0));
    glyph->set_offsets(Sides(-BADGE_PX, 0, 0, BADGE_PX));
    layer->add_child(std::move(glyph));
    entry.add_child(std::move(layer));
}

} // namespace

bool lock(ScreenHost &host, Control &entry, std::function<bool()> is_open, std::string why, std::string id) {
    // An empty condition counts as open.
    if (!is_open || is_open())
        return false;
    entry.set_meta(META, Value(id.empty() ? why : id));
    entry.set_meta(REASON, Value(why));
    entry.tooltip = why;
    const std::string own = entry.accessible_name.empty() ? entry.name() : entry.accessible_name;
    entry.accessible_name = fill("%s · %s", {own, translated(entry, "Locked")});

    ScreenHost *h = &host;
    // Shared, so that copies of the handler use one condition and whatever state it carries.
    auto open = std::make_shared<std::function<bool()>>(std::move(is_open));
    if (auto *button = dynamic_cast<Button *>(&entry)) {
        // The entry's own handlers wait for the gate; the host's click sound stays where it is.
        auto actions = std::make_shared<std::vector<std::function<void()>>>();
        // The click sound is known by the address of `UI_TAP`, not by its value.
        for (auto &listed : button->pressed.connections()) {
            if (listed.tag == &UI_TAP)
                continue;
            actions->push_back(listed.handler);
            listed.connection.disconnect();
        }
        button->pressed.connect([h, open, actions, why] {
            if (!(*open)()) {
                explain(h, why);
                return;
            }
            // Runs from a local copy, which stays valid if an action destroys the button and this
            // handler with it.
            const auto run = *actions;
            for (const auto &action : run)
                action();
        });
        // A press look never leaves it bright.
        button->press_ended.connect([button] { button->set_self_modulate(TINT); });
    } else {
        auto handlers = std::make_shared<std::vector<std::function<void(const InputEvent &)>>>();
        for (auto &listed : entry.gui_input.connections()) {
            handlers->push_back(listed.handler);
            listed.connection.disconnect();
        }
        // Makes the entry take pointer input itself, even if it was built to ignore it.
        entry.set_mouse_filter(MouseFilter::Stop);
        entry.gui_input.connect([h, open, handlers, why](const InputEvent &event) {
            if ((*open)()) {
                const auto run = *handlers;
                for (const auto &handler : run)
                    handler(event);
                return;
            }
            // While locked, other events are swallowed; explaining only on the press gives one
            // message per tap, not a second on release.
            if (event.kind == InputKind::Pointer && event.phase == PointerPhase::Down)
                explain(h, why);
        });
    }
    // Dims before the badge is added, so the badge keeps its full brightness.
    dim(entry);
    add_badge(host, entry);
    return true;
}

bool gate(ScreenHost &host, Control &entry, std::string_view id) {
    ScreenHost *h = &host;
    const std::string gate_id(id);
    const std::string why =
        host.session().db()
            ? content_unlocks::message(content_unlocks::gates(*host.session().db()), id, host.session().db())
            : std::string();
    // Without a game the condition answers open, so nothing is locked. It holds its own copy of
    // the id, since the view passed in may not last until a tap, and a plain pointer to the host,
    // which must outlive the entry.
    return lock(
        host, entry,
        [h, gate_id] { return !h->session().game() || content_unlocks::open(*h->session().game(), gate_id); },
        why, gate_id);
}

bool lock(ScreenHost &host, Button &entry, std::function<bool()> is_open, std::string why,
          std::function<void()> action) {
    // Connected before locking, so that `lock` can move it aside; if the gate is open now, it
    // simply stays connected.
    entry.pressed.connect(std::move(action));
    return lock(host, static_cast<Control &>(entry), std::move(is_open), std::move(why));
}

bool gate(ScreenHost &host, Button &entry, std::string_view id, std::function<void()> action) {
    entry.pressed.connect(std::move(action));
    return gate(host, static_cast<Control &>(entry), id);
}

} // namespace locked_entry
