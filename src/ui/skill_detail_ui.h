#pragma once
// The skill detail window of a skill id. Until the skill screens arrive it shows the generic reward
// information of the skill.

#include <string>

class ScreenHost;

namespace skill_detail_ui {
inline constexpr const char *NAME = "SkillDetailWindow";
void show(ScreenHost &host, const std::string &id);
} // namespace skill_detail_ui
