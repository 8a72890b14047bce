#pragma once
// The refinement grounds window, opened by the skills page heading's "Refine": five slots for attack
// skills, the run's length and reward, the training yard with the hero and a drill dummy, and one
// action that starts a run or collects a finished one; with it the skill pick window and the result
// window. The skills placed but not yet started (`picked`) are kept on the host for the run of the
// game, never saved. A one-second timer, a child of the window, counts a running run down and stops
// with the window.

#include "base/json.h"

#include <cstdint>
#include <string>
#include <vector>

class ScreenHost;

namespace skill_grounds_ui {

inline constexpr const char *NAME = "SkillGroundsWindow";
inline constexpr const char *PICK_NAME = "SkillGroundsPick";
inline constexpr const char *RESULT_NAME = "SkillGroundsResult";
inline constexpr const char *TITLE = "SKILL REFINEMENT GROUNDS";
inline constexpr const char *YARD_ART = "assets/presentation/world/training_hall_v1.png";
inline constexpr float YARD_HEIGHT = 420;

void show(ScreenHost &host);
void _pick(ScreenHost &host);
void _result(ScreenHost &host, const Dict &won);

// The skills placed on this host and not yet started.
std::vector<std::string> picked(const ScreenHost &host);
void set_picked(ScreenHost &host, const std::vector<std::string> &ids);

// "%02d:%02d" below an hour, else "%d:%02d:%02d".
std::string clock_text(int64_t seconds);

} // namespace skill_grounds_ui
