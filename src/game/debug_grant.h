#pragma once
// A grant of the tester panel (src/debug/debug_test_panel.h): a developer's direct edit of the saved
// state, named with its button's label in the record of the one feature it edits, or at the
// composition root when it reaches into several (src/composition/debug_grants.h).
//
// Every grant is refused outside a development build and runs as a path transaction: each credit is
// clamped to its cap before it is stored and every counter a save check bounds stops at that bound,
// so no grant can make the next save unwritable or rejected when it is loaded again. A grant whose
// feature has no content edits nothing and answers ok.

#include "base/json.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

class GameState;

namespace debug_grants {

// What a grant answers: `ok` false when it was refused or its save failed (then nothing changed),
// and the text a toast shows (empty for most grants).
struct Done {
    bool ok = true;
    std::string message;
};
inline constexpr const char *NOT_SAVED = "Could not be saved. Nothing changed.";
inline constexpr const char *REFUSED = "Only in a development build.";

// The highest revision a grant writes: the save checks ask for a whole number.
inline constexpr int64_t REVISION_MOST = 1'000'000'000'000'000;

inline void bump(Dict &sub) {
    sub["revision"] = std::clamp<int64_t>(json::whole(sub, "revision") + 1, 0, REVISION_MOST);
}

inline int64_t plus_capped(int64_t held, int64_t amount, int64_t cap) {
    const int64_t base = std::clamp<int64_t>(held, 0, cap);
    return amount >= cap - base ? cap : base + amount;
}

// Runs `edit` as one path transaction: refused outside a development build and on an empty state;
// a failed commit has put everything back.
template <class Game, class Edit> Done transaction(Game &game, Edit &&edit) {
    if (!game.development_build())
        return {false, REFUSED};
    if (game.state().empty())
        return {false, "No game is loaded."};
    Dict previous = game.path_transaction_snapshot();
    std::string message = edit();
    if (!game.commit_path_transaction(std::move(previous)))
        return {false, NOT_SAVED};
    return {true, std::move(message)};
}

} // namespace debug_grants

// A grant as the panel lists it: its button's label (a literal) and the edit.
struct DebugGrant {
    std::string_view label;
    debug_grants::Done (*run)(GameState &game);
};
