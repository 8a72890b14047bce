#pragma once
// The novice diary window (reused under the id "diary"). It is built with its feature; until then showing it
// opens nothing.

class ScreenHost;

namespace novice_diary_ui {
void show(ScreenHost &host);
} // namespace novice_diary_ui
