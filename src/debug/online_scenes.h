#pragma once
// Developer scenes of the online screens over the game, reached only through `--scene`:
// "online_gate:<mode>" shows the online gate in one of its six modes with every choice offered, and
// "reset_chip:daily" or "reset_chip:weekly" the reset countdown chip on its own, counting down by the
// server clock. Both wait for a bearer in play (one is awakened, never saved, on an empty folder).
// "chat_rival" signs this device in on the emulated store, opens the chat panel, and has a second
// ("rival") device sign in on the same store and post to the world channel, so the message arrives
// in the panel as another player's would. "name_picker" and "push_prompt" sign in the same way and
// open the first-time name picker or the notice pre-prompt; "ranking_stage", "league" and
// "player_card" open the ranking window's tabs and the player card over their samples; "guild_list",
// "guild_hall" and "guild_members" the GUILD window's search list, hall and members menu over guilds
// written into the emulated store. "community"
// and "invite" sign in with invites switched on and open the FRIENDS window or the invite window.
// "chat_panel" and "chat_strip" show the panel over rows of every kind and the strip's preview.
// The emulation only: a real store is never touched.
//
//   dravik --headless --scene online_gate:signin --frames 30 --shot gate.png
//   dravik --headless --scene chat_rival --frames 30 --shot chat.png

#include "base/json.h"

#include <string>
#include <string_view>

class Clock;
class Control;
class Mock;
class ScreenHost;
class Tree;

namespace online_scenes {

inline constexpr std::string_view GATE_PREFIX = "online_gate:";
inline constexpr std::string_view CHIP_PREFIX = "reset_chip:";
inline constexpr std::string_view CHIP_KINDS[] = {"daily", "weekly"};
inline constexpr int SETTLE_FRAMES = 2;
inline constexpr std::string_view CHAT_SCENE = "chat_rival";
inline constexpr std::string_view CHAT_PANEL_SCENE = "chat_panel";
inline constexpr std::string_view CHAT_STRIP_SCENE = "chat_strip";
inline constexpr std::string_view NAME_PICKER_SCENE = "name_picker";
inline constexpr std::string_view PUSH_PROMPT_SCENE = "push_prompt";
inline constexpr std::string_view RANKING_SCENE = "ranking_stage";
inline constexpr std::string_view LEAGUE_SCENE = "league";
inline constexpr std::string_view PLAYER_CARD_SCENE = "player_card";
inline constexpr std::string_view COMMUNITY_SCENE = "community";
inline constexpr std::string_view GUILD_LIST_SCENE = "guild_list";
inline constexpr std::string_view GUILD_HALL_SCENE = "guild_hall";
inline constexpr std::string_view GUILD_MEMBERS_SCENE = "guild_members";
inline constexpr std::string_view INVITE_SCENE = "invite";
// Frames between signing out and in again, and from there to the window.
inline constexpr int SIGN_OUT_FRAMES = 1;
inline constexpr int SIGN_IN_FRAMES = 3;
inline constexpr const char *RIVAL_ACCOUNT = "rival-device";
inline constexpr const char *RIVAL_NAME = "Rival";
inline constexpr const char *RIVAL_WORDS = "Well met! Race you to the next boss.";
inline constexpr const char *SECOND_ACCOUNT = "rival-device-2";
inline constexpr const char *SECOND_NAME = "Wren";
inline constexpr const char *THIRD_ACCOUNT = "rival-device-3";
inline constexpr const char *THIRD_NAME = "Ashen";
inline constexpr const char *STICKER_SAMPLE = "bearer_wave";

// The gate in `mode`, or the chip of `kind`, put on `host`.
Control *build_gate(ScreenHost &host, const std::string &mode);
Control *build_chip(ScreenHost &host, const std::string &kind);
// A second device on `home`'s emulated store signs in as the rival, claims the rival's name and posts
// `text` to the world channel; the send's reply (`ok`, `error_code`). The device is gone afterwards.
Dict rival_says(Mock &home, const Clock &clock, std::string_view text);
// The same for any message record `doc` (its name and rank are set here) from another account.
Dict rival_posts(Mock &home, const Clock &clock, const Dict &doc, const char *account, const char *name);
// "chat_panel": signed in, the panel open over a text, a sticker and a skill set of three rival
// devices; "chat_strip": the strip previewing a rival's message, the panel closed.
bool chat_scene(ScreenHost &host, bool panel);
// Signs the host's game in when it runs on the emulation, opens the chat panel and lets the rival
// speak; false (and nothing posted) without an emulated store or a clock.
bool chat_with_rival(ScreenHost &host, std::string_view text = RIVAL_WORDS);
// Signs in on the emulation and opens the social node's window `which` (one of the two scenes); false
// without an emulated store.
bool social_window(ScreenHost &host, std::string_view which);
// Turns invites on among the emulated server's switches, signs in anew so the session reads them,
// then opens the FRIENDS window or the invite window (`which`, one of the two scenes); false without
// an emulated store.
bool friends_window(ScreenHost &host, std::string_view which);
void register_scenes(Tree &tree);

} // namespace online_scenes
