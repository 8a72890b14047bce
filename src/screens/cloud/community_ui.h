#pragma once
// The FRIENDS window: one tile per open offer to bring friends along — the invite codes, sharing the
// game and joining the community server — each with its diamond gift. It is built anew at every
// opening, so a claimed offer's tile is gone the next time. The HUD's Friends button
// (community_button) opens it; the invite window opened from it comes back here.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Button;
class ScreenHost;

namespace community_ui {

inline constexpr const char *NAME = "CommunityWindow";
inline constexpr const char *TITLE = "FRIENDS";
inline constexpr const char *TILES_ROW = "CommunityTiles";
inline constexpr const char *TILE_PREFIX = "Community_";
inline constexpr const char *GIFT = "CommunityGift";
inline constexpr const char *ALLY_ART = "assets/presentation/ui/ui_v2/nav_ally.png";
inline constexpr const char *SHARE_ART = "assets/presentation/icons/mailbox.png";
inline constexpr const char *DISCORD_ART = "assets/presentation/icons/social/chat_bubble.png";
inline constexpr float TILE_W = 196, TILE_H = 216, ART_PX = 96;
inline constexpr int TILE_GAP = 8;
// What a new friend's code pays the inviter, as the tile promises it; the invite window shows the
// server's own figures.
inline constexpr int64_t INVITE_DIAMONDS = 5000;

struct Tile {
    std::string_view id;
    const char *caption;
    const char *art;
};
// In display order.
inline constexpr Tile TILES[] = {
    {"invite", "INVITE", ALLY_ART}, {"share", "SHARE", SHARE_ART}, {"discord", "DISCORD", DISCORD_ART}};

// The ids of the open offers, in the order of `TILES`; none without a game in play.
std::vector<std::string> tiles(const ScreenHost &host);
// The diamonds an offer's tile shows.
int64_t gift(std::string_view id);
// Opens the window, or closes it again at once when no offer is open.
void show(ScreenHost &host);
// One offer's tile, and its press.
std::unique_ptr<Button> _tile(ScreenHost &host, std::string_view id);
void _open(ScreenHost &host, std::string_view id);

} // namespace community_ui
