#pragma once
// The preview of a hero look (a paper-doll sword look). Until the appearance screens arrive it
// shows the generic reward information of the look.

#include <string>

class ScreenHost;

namespace look_preview_ui {
inline constexpr const char *NAME = "LookPreviewWindow";
void show(ScreenHost &host, const std::string &id);
} // namespace look_preview_ui
