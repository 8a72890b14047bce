#pragma once
// The spirit summon window; leaving it returns to the spirit window.

class ScreenHost;

namespace spirit_summon_ui {
void show(ScreenHost &host);
} // namespace spirit_summon_ui
