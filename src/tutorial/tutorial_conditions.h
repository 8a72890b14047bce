#pragma once
// What the tutorials ask of the game and the screen: whether a tutorial's trigger has fired
// (`triggered`), whether a step's condition holds (`holds`), what a value of the saved state amounts
// to (`read`, `metric`) and what later changes are measured against (`baseline`). Nothing is kept
// between calls: every question walks the state and the screen afresh.
//
// The screen is reached through `HostView`, so these rules carry no SDL: the screens twin
// (tutorial_conditions_ui.h) answers it over the game screen's node tree, rules tests with a fake.
// Paths only read the state; one that does not resolve is none, never an error.

#include "base/json.h"
#include "tutorial/tutorial_catalog.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace content_unlocks {
struct Gates;
}

namespace tutorial_conditions {

// The screen as the conditions see it.
class HostView {
public:
    virtual ~HostView() = default;
    virtual int64_t page_index() const = 0;
    // A window is open and visible.
    virtual bool window_open() const = 0;
    // The open window's title, "" while none is open.
    virtual std::string window_title() const = 0;
    // The combat mode of the host's game; "field" without a game.
    virtual std::string combat_mode() const = 0;
    // Whether a visible widget of one of the name patterns is on screen (see find_visible).
    virtual bool finds(const std::vector<std::string> &names, std::string_view marker,
                       bool uncovered) const = 0;
};

// Whether a condition may carry the key.
bool known_key(std::string_view key);

// A name list: one name or a list of names, empty names dropped.
std::vector<std::string> names(const Value &v);

// The value at a dotted path ("wallets.diamond", "inventory.-1"), or null when a part does not
// resolve. A list part is a whole number; a negative one counts from the end.
const Value *read(const Dict &state, std::string_view path);
// A value as a number: numbers themselves, flags 1 or 0, a list its length, a text 0 or 1, an object
// the sum of its numbers (nested ones included), or its count of entries when it holds none.
double metric(const Value *v);
// The text a "changes" entry compares: sorted compact printing, so key order does not count.
std::string text_form(const Value *v);
// The starting points of a condition's "grows" and "changes" paths, its `any` and `all` included.
Dict baseline(const Value &condition, const Dict &state);

struct Context {
    const HostView *host = nullptr; // null: no window, page -1, mode "field", no widgets
    const Dict &state;
    const Dict *base = nullptr;
    bool tapped = false;
    // Null: every gate is open.
    const content_unlocks::Gates *gates = nullptr;
    // The unknown keys warned about already; null: warn at every call.
    std::set<std::string> *warned = nullptr;
};

// Every key must hold; a missing condition or an empty record fails; a value that is no record counts
// as its truth value. A key outside the table fails, after a warning line naming it.
bool holds(const Value *condition, const Context &ctx);
inline bool holds(const Value &condition, const Context &ctx) {
    return holds(&condition, ctx);
}

// Whether the trigger has fired for the player's tutorial record; "manual" never fires.
bool triggered(const tutorial_catalog::Trigger &trigger, const HostView *host, const Dict &state,
               const Dict &record, const content_unlocks::Gates *gates = nullptr);

} // namespace tutorial_conditions
