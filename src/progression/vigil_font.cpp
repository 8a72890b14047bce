#include "progression/vigil_font.h"

void vigil_font::apply(const Dict & /*state*/, Dict & /*stats*/) {}
