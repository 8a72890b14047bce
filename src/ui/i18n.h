#pragma once
// The language setup: the body font whose fallbacks each language adjusts, and the language shown.
// Until the language table arrives there is one language, so setup only records the body font
// and its fallbacks.

#include "engine/font.h"

#include <vector>

namespace i18n {
void setup(FontRef body);
// The body font recorded by `setup`, or none.
FontRef body();
// Its fallbacks as they were at `setup`.
const std::vector<FontRef> &body_fallbacks();
// Forgets the body font (before the font library goes).
void release();
} // namespace i18n
