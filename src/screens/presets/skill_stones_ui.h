#pragma once
// The skill stones window: one page of stones as a disc with three sockets around the hero's lead
// skill, the page tabs, the worn row and the next stone to own, and a picker per socket that sets or
// removes a stone. The gear page's "Skill Stones" entry opens it once the gate is open. It keeps no
// state: the shown page is an argument of every rebuild.

#include <cstdint>
#include <string_view>

class ScreenHost;

namespace skill_stones_ui {

inline constexpr const char *NAME = "SkillStonesWindow";
inline constexpr const char *PICKER = "SkillStonePicker";
inline constexpr const char *HELP_PAGE = "skill_stones";
inline constexpr std::string_view BACKDROP = "assets/presentation/system_backdrops/skill_stones.png";
inline constexpr std::string_view DISC_ART = "assets/presentation/menu_art_t50/skill_stone_disc_v1.png";
// The sockets' places on the disc: angles in degrees, on a circle of this share of its width.
inline constexpr float SOCKET_ANGLES[3] = {-90.0f, 150.0f, 30.0f};
inline constexpr float SOCKET_RADIUS = 0.43f;
inline constexpr float DISC_SIDE = 460;

// Below 0 the page in force; otherwise the page clamped to the pages there are.
void show(ScreenHost &host, int64_t page = -1);
void _pick(ScreenHost &host, int64_t page, int64_t slot);
void _equip(ScreenHost &host, int64_t page, int64_t slot, int64_t index);
void _help(ScreenHost &host, int64_t page);

// "rrggbb" of an element's rims and tints; "6e5235" for none.
std::string_view element_color(std::string_view element);
// What a socket's stones do, by its id; "" for another id.
std::string_view purpose(std::string_view socket);

} // namespace skill_stones_ui
