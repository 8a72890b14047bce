#pragma once
// The bound lanterns' screens. Until they arrive, the spirit detail shows the generic reward
// information of the spirit.

#include <string>

class ScreenHost;

namespace bound_lanterns_ui {
inline constexpr const char *DETAIL_NAME = "SpiritPetDetail";
// The detail of a spirit id; a grade above 0 previews the spirit at that grade.
void _pet_detail(ScreenHost &host, const std::string &id, int grade = 0);
// Opens the spirits window; until it arrives, only logged.
void show(ScreenHost &host);
} // namespace bound_lanterns_ui
