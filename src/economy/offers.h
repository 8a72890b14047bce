#pragma once
// Offers and their triggers, as far as the tick polls them.

#include "base/json.h"

namespace offers {
// Opens the offers whose trigger holds; the ids of newly opened offers ("" for paid instalments
// alone); empty when nothing changed.
List check(Dict &state);
} // namespace offers
