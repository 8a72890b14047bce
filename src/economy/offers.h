#pragma once
// Offers and their triggers, as far as the tick polls them.

#include "base/json.h"

#include <string>
#include <vector>

namespace offers {
// Opens the offers whose trigger holds; the ids of newly opened offers ("" for paid instalments
// alone); empty when nothing changed.
std::vector<std::string> check(Dict &state);
} // namespace offers
