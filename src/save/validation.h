#pragma once
// The saved-state check: whether a whole saved-state document may be loaded or written. The first
// failing rule rejects the document through `_reject`, which keeps the reason in the check context.
// It only reads shared data, so the save thread may run it on its own copy.

#include "base/json.h"
#include "save/save_reader.h"

#include <string_view>

// The document may be normalised in place (the defaults the check fills in).
bool _valid_state(Dict &candidate, SaveCheck &check);
// A whole or real number (not a truth value), finite, within both bounds.
bool _number_valid(const Value *value, double minimum, double maximum);
// The wallets rule: a record of whole numbers from 0 to the currency cap.
bool _valid_wallets(const Dict &candidate, SaveCheck &check);
