#pragma once
// The skill detail window of a skill id: the host's detail of a learned skill, the reward
// information of any other.

#include <string>

class ScreenHost;

namespace skill_detail_ui {
inline constexpr const char *NAME = "SkillDetailWindow";
void show(ScreenHost &host, const std::string &id);
} // namespace skill_detail_ui
