// The window kit's taps: tap targets that tell a tap from a scroll, tips and explanations that open
// the icon help card, and the inspection of reward rows.

#include "combat/paperdoll_look.h"
#include "engine/input.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "game/content_db.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/icon_explain.h"
#include "ui/icon_help.h"
#include "ui/reward_reveal.h"
#include "ui/screen_content.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace window_kit {

namespace {

// Under its control: the tap action and the press it is watching.
class TapHook : public Node {
public:
    // The name doubles as a lookup key: tap_only searches the control's children for "TapOnly", so
    // changing it here alone would stack a second hook on each call.
    TapHook() : Node("TapOnly") {}
    std::function<void()> action;
    // The connected handler holds bare pointers to the control and this hook, so the connection is
    // owned here and ends when the hook does.
    ScopedConnection link;

    // Follows one press from Down to Up. Hover and non-pointer events are ignored, and Cancel
    // drops the press, so a later Up without a new Down does nothing.
    void hear(Control &control, const InputEvent &e) {
        if (e.kind != InputKind::Pointer || e.hover)
            return;
        switch (e.phase) {
        case PointerPhase::Down:
            pressed_ = true;
            press_at_ = e.position;
            // The control's own place is kept too, because a scrolling parent can carry it away
            // while the pointer stays almost still.
            control_at_ = control.global_position();
            break;
        case PointerPhase::Move:
            // Gone too far to be a tap: the release no longer counts.
            if ((e.position - press_at_).length() > TAP_SLOP)
                pressed_ = false;
            break;
        case PointerPhase::Up: {
            // Move already cancels a press that strays and comes back; the distance is measured
            // again here for a release that lands far off with no Move before it.
            const bool tap = pressed_ && (e.position - press_at_).length() <= TAP_SLOP &&
                             (control.global_position() - control_at_).length() <= TAP_SLOP;
            // Cleared before the action runs, since members must not be touched once the action
            // may have freed the hook.
            pressed_ = false;
            if (tap && action) {
                // The action may free the control and this hook with it.
                std::function<void()> run = action;
                run();
            }
            break;
        }
        case PointerPhase::Cancel:
            pressed_ = false;
            break;
        }
    }

private:
    bool pressed_ = false;
    Vec2 press_at_;
    Vec2 control_at_;
};

// Null covers a missing database, an empty id, an unknown id and an entry that is not an object,
// so callers need just one check.
const Dict *item_row(const ContentDB *db, std::string_view item) {
    if (!db || item.empty())
        return nullptr;
    const Value *v = db->items.if_contains(item);
    return v ? v->if_object() : nullptr;
}

} // namespace

// Starts at the node itself and climbs its parents. The tap handlers call it when the tap happens,
// so a control may be wired up before it is placed under a host.
ScreenHost *_host_of(const Node &node) {
    for (const Node *n = &node; n; n = n->parent())
        if (auto *host = dynamic_cast<const ScreenHost *>(n))
            return const_cast<ScreenHost *>(host);
    return nullptr;
}

// Calling this again on the same control replaces the action and keeps the single hook and
// connection, so the last caller wins.
void tap_only(Control &control, std::function<void()> action) {
    auto *hook = dynamic_cast<TapHook *>(control.find_child("TapOnly"));
    if (!hook) {
        hook = control.make_child<TapHook>();
        Control *c = &control;
        hook->link = control.gui_input.connect([c, hook](const InputEvent &e) { hook->hear(*c, e); });
    }
    hook->action = std::move(action);
    // The target takes the press, so it hears the release; scroll areas around it still drag.
    control.set_mouse_filter(MouseFilter::Stop);
    control.set_meta("tap_only", true);
}

Control &tip(Control &control, const Icon &icon, const std::string &title, const std::string &line,
             const std::string &item) {
    control.tooltip = title;
    Control *c = &control;
    tap_only(control, [c, icon, title, line, item] {
        ScreenHost *host = _host_of(*c);
        if (!host)
            return;
        // Read at tap time, so the flag can be set on the control after this call.
        Control *anchor = json::flag(c->meta(), TIP_AT_CONTROL) ? c : nullptr;
        icon_help::open(*host, icon, title, line, item, anchor);
    });
    return control;
}

// The explanation is looked up on each tap, not here. An icon without one still takes the press,
// but its tap opens nothing.
void _explain_on_tap(Control &control, const Icon &icon) {
    if (icon.path.empty())
        return;
    Control *c = &control;
    const std::string path = icon.path;
    tap_only(control, [c, path] {
        ScreenHost *host = _host_of(*c);
        const ScreenContent *content = host ? host->session().screen_content() : nullptr;
        if (!content)
            return;
        if (auto known = icon_explain::find(content->icon_explanations, path)) {
            Control *anchor = json::flag(c->meta(), TIP_AT_CONTROL) ? c : nullptr;
            icon_help::open(*host, Icon(path), known->title, known->line, "", anchor);
        }
    });
    control.set_meta("explain_icon", path.c_str());
}

// An empty reward leaves the control untouched. Otherwise the handler keeps its own copy of the
// row, so the caller's may go away.
void inspectable(Control &control, const Dict &reward, std::function<void()> back) {
    if (reward.empty())
        return;
    control.set_meta(INSPECT_REWARD, reward);
    Control *c = &control;
    tap_only(control, [c, reward, back] {
        if (ScreenHost *host = _host_of(*c))
            inspect(*host, reward, back);
    });
}

// Picks a detail screen by reward type and falls back to the plain reward window when the id is
// empty or the lookup fails: a "skill" row whose item is not in db->skills ends in reward_info.
void inspect(ScreenHost &host, const Dict &row, std::function<void()> back) {
    if (row.empty())
        return;
    const std::string type = json::text(row, "type");
    const std::string item = json::text(row, "item");
    const ContentDB *db = host.session().db();
    if (type == "skill" && db && !item.empty() && db->skills.contains(item)) {
        screen_registry::open(host, "skill_detail", {.record = item});
    } else if (type == "spirit" && !item.empty()) {
        screen_registry::open(
            host, "spirit_detail",
            {.record = item, .number = std::clamp<int64_t>(json::whole(row, "grade", 5), 1, 99)});
    } else if ((type == "weapon" || type == "accessory") && !item.empty()) {
        screen_registry::open(host, "equipment_detail", {.record = item});
    } else if (type == "mantle" && !item.empty()) {
        // No record is passed, so unlike its neighbours this branch does not tell the screen which
        // item was tapped.
        screen_registry::open(host, "seal_mantles");
    } else if (type == "look" && !item.empty() &&
               paperdoll_look::swords(paperdoll_look::look(db)).contains(item)) {
        screen_registry::open(host, "look_preview", {.record = item});
    } else {
        reward_info(host, row);
    }
    // Opening a window clears the back action; the caller's one is for this window.
    host.modals().set_modal_back(std::move(back));
}

// Tries the item table first whatever the type, then skills for a "skill" row, then the title of
// the type's icon explanation, and last the bare type. An item row without name_en gives the type,
// while a skill without one gives its id.
std::string _reward_name(ScreenHost &host, const Dict &row) {
    const std::string type = json::text(row, "type");
    const std::string item = json::text(row, "item");
    if (const Dict *found = item_row(host.session().db(), item))
        return json::text(*found, "name_en", type);
    if (const Value *skill = type == "skill" && host.session().db() && !item.empty()
                                 ? host.session().db()->skills.if_contains(item)
                                 : nullptr)
        if (const Dict *row_of = skill->if_object())
            return json::text(*row_of, "name_en", item);
    if (const ScreenContent *content = host.session().screen_content())
        if (auto known = icon_explain::find(content->icon_explanations,
                                            icon_explain::reward_icon(content->icon_explanations, type)))
            return known->title;
    return type;
}

// The row's own icon comes first and the type's general icon second; with neither, the window
// simply has no art.
VBoxContainer *reward_info(ScreenHost &host, const Dict &row, const std::string &name) {
    VBoxContainer *box = window(host, _reward_name(host, row), name);
    std::string icon = reward_reveal::icon_for(host.session().game(), row);
    if (icon.empty())
        if (const ScreenContent *content = host.session().screen_content())
            icon = icon_explain::reward_icon(content->icon_explanations, json::text(row, "type"));
    if (!icon.empty())
        lead_art(*box, Icon(icon), 96, "RewardInfoArt");
    const double amount = json::num(row, "amount", 0);
    // Zero, negative, infinite and NaN amounts show no count line, so a row without an amount gets
    // none.
    if (std::isfinite(amount) && amount > 0) {
        auto *count = box->add(ui_kit::label(host, "x" + fmt_num(amount), ui_kit::FONT_HEADER, ui_kit::BONE));
        count->set_name("RewardInfoAmount");
        // The text is a formatted number, not a phrase to look up for translation.
        count->set_auto_translate(AutoTranslate::Off);
        count->set_horizontal_alignment(TextAlign::Center);
    }
    if (host.session().db())
        icon_help::item_details(host, *box, *host.session().db(), json::text(row, "item"),
                                int(json::whole(row, "grade", 0)));
    return box;
}

} // namespace window_kit
