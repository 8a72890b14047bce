#pragma once
// The preview of a hero look: the hero armed with that paper-doll sword look; a look that is not
// ready is described as a reward.

#include <string>

class ScreenHost;

namespace look_preview_ui {
inline constexpr const char *NAME = "LookPreviewWindow";
void show(ScreenHost &host, const std::string &id);
} // namespace look_preview_ui
