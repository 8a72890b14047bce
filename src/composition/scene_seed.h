#pragma once
// The developer scenes' way into a saved state: a screenshot scene, the screen tour or the sample a
// registered window brings for the layout check hands its entries here instead of writing the state
// itself. They go in as one path transaction, and only when the result passes the save check, so no
// scene can leave a state that the next save refuses or a reload rejects; the hero is recalculated
// over them. Unlike the tester's grants this runs in every build: the scenes and the samples are how
// the tests and the screenshots see the screens.

#include "base/json.h"
#include "composition/debug_grants.h"

class GameState;

namespace scene_seed {

inline constexpr const char *NOT_VALID = "The scene's state is not a valid save: %s";

// Puts each of `entries`, in order, in place of the saved entry of its key. Refused on an empty state
// and when the result would not be a valid save (the check's reason in the message), and then nothing
// changed; a failed commit has put everything back as well.
debug_grants::Done apply(GameState &game, const Dict &entries);

} // namespace scene_seed
