#pragma once
// The language setup: the body font whose fallbacks each language adjusts, and the language shown.
// Until the language table arrives there is one language, so setup only records the body font
// and its fallbacks, one record per tree.

#include "engine/font.h"

#include <vector>

class Tree;

namespace i18n {
void setup(Tree &tree, FontRef body);
// The body font `setup` recorded for the tree, or none.
FontRef body(const Tree &tree);
// Its fallbacks as they were at `setup`.
const std::vector<FontRef> &body_fallbacks(const Tree &tree);
// Forgets the tree's body font (before the font library goes).
void release(Tree &tree);
} // namespace i18n
