#pragma once
// The chronicle book: full pages on the host's one window, built fresh from the chronicle rules
// each time. The book has two tabs, MAIN (one tile per shown difficulty) and SUB (the companion
// tales); from a difficulty its episodes, from an episode its chapters, from a chapter its start
// window, whose "Start" plays the chapter; a tale lists its chapters, each with a start window of its
// own. Every page but the book leads back to the page it came from.

#include <cstdint>
#include <string>
#include <string_view>

class ScreenHost;

namespace morvane_chronicle_ui {

inline constexpr const char *TITLE = "MORVANE CHRONICLE";
inline constexpr const char *BACKDROP = "assets/presentation/world/depth_v1/dungeon_mourning_rift_far.png";
inline constexpr const char *BOOK_SCENE = "assets/presentation/menu_art_flow/chronicle_book_scene.png";
inline constexpr const char *BOOK_ICON = "assets/presentation/icons/novice_diary.png";
inline constexpr const char *DIAMOND_ICON = "assets/presentation/ui/icons_px/currency_diamond.png";
inline constexpr const char *JADE_ICON = "assets/presentation/icons/hollow_jade.png";

// The book on its "main" or "sub" tab.
void show(ScreenHost &host, std::string_view tab = "main");
void episodes(ScreenHost &host, std::string_view diff);
void chapters(ScreenHost &host, std::string_view diff, int64_t e);
void start_window(ScreenHost &host, std::string_view diff, int64_t n);
void tale_chapters(ScreenHost &host, std::string_view id);
void tale_start(ScreenHost &host, std::string_view id, int64_t n);

// The picture of a reward wallet: diamonds, or hollow jade for anything else.
std::string reward_icon(std::string_view wallet);

} // namespace morvane_chronicle_ui
