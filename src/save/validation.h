#pragma once
// The saved-state check: whether a whole saved-state document may be loaded or written. First every
// feature module judges its own sub-state, in the order of the feature list (game/features.h); then the core
// keys are tested one by one. The first failing rule rejects the document through `save::_reject`, which
// keeps the reason in the check context. Along the way the check fills in a few defaults and derived values
// in the document itself, so a document that passes is in the form the rest of the game expects.
//
// Off the main thread it only reads: it holds the content database's shared lock, and only a check
// made with `extend_horizon` (the main thread's) grows the generated stages first.

#include "base/json.h"
#include "base/save_check.h"

#include <string_view>

namespace save {
// The document may be normalised in place (the defaults the check fills in).
bool _valid_state(Dict &candidate, SaveCheck &check);
// The wallets rule: a record of whole numbers from 0 to the currency cap.
bool _valid_wallets(const Dict &candidate, SaveCheck &check);
// The feature validators alone, in their call order.
bool _valid_features(const Dict &candidate, SaveCheck &check);
} // namespace save

// How many feature validators run, for tests that walk the table.
int feature_validator_count();
