/*
 * Gives a new character a fresh gift record, replacing one already there, and checks a saved
 * state's record when present.
 */
#include "economy/new_path.h"

#include "base/validator_kit.h"

namespace new_path {

Dict fresh() {
    Dict d;
    d["version"] = 1;
    d["claimed"] = 0;
    d["last_day"] = -1;
    return d;
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, "new_path", check);
}

void start(GameState & /*game*/, Dict &state) {
    state["new_path"] = fresh();
}

} // namespace new_path
