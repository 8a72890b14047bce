#pragma once
// Every list flattened from the feature list, written out one hook a line as `list: order feature`
// (with the document's path, the migration's id, the saved key or the stat step's name where the hook
// has one), in the order the game runs them. A test compares it with a committed copy, so a change to
// any hook's place shows up in review.

#include <string>

std::string shipped_hook_order();
