#pragma once
// The GUILD window: the sign-in note, the page of a player without a guild (the search list, a
// guild's public card, applying, founding with its needs and the crest dialog) and, for a member,
// the hall (guild_hall) with its members tab (guild_members). The window holds no state of its own:
// it is built again by every `show` from the guild client's view and the screen's held values, kept
// under the host for one game. Every request goes through the guild client; one busy flag guards
// the requests that change the game, and an answer fills a list only while that list is on screen.
// The guild boss attempt's settlement goes to the guild client as before.

#include "base/json.h"
#include "engine/geometry.h"

#include <cstdint>
#include <string>
#include <string_view>

class OnlineSocial;
class ScreenHost;
struct GuildBossResultEvent;

namespace guild_ui {

inline constexpr const char *TITLE = "GUILD";
inline constexpr const char *MODAL = "GuildWindow";
inline constexpr const char *SIGN_IN = "Sign in to use guilds.";
inline constexpr const char *LOADING = "...";
inline constexpr const char *NONE_YET = "No guilds yet. Found the first one.";
inline constexpr const char *NO_MATCH = "No guild with that name.";
inline constexpr const char *NO_NOTICE = "No notice yet.";
inline constexpr const char *APPLIED = "APPLIED";
inline constexpr const char *JOIN = "JOIN";
inline constexpr const char *SENT = "Application sent.";
inline constexpr const char *FOUNDED = "Guild founded.";
inline constexpr const char *NAME_HINT = "3-16 characters";
inline constexpr const char *RANK_NAME = "Pale Silver";
inline constexpr const char *CREST_NOTE = "Choose your guild's crest. Everyone sees it in the guild list.";

inline constexpr float ROW_H = 88, MEMBER_ROW_H = 84, RING = 84;
inline constexpr Vec2 BTN{132, 64}, ACT{176, 64};
inline constexpr int CREST_COLUMNS = 5;

// What the window keeps between openings for one game, never saved.
struct Held {
    int tab = 0;       // the hall's tab: 0 members, 1 boss, 2 shop, 3 ranking
    std::string query; // the last search text, outer spaces stripped
    Dict list;         // the last list answer with `q`, the text it was asked for; empty: fetch again
    bool busy = false; // one guarded request under way
};
Held &held(ScreenHost &host);
// Starts the held values over (tests, a new account).
void reset(ScreenHost &host);

// The list the page may show for the held query: an answer asked for another text, or none, is
// fetched again.
bool list_wanted(const Held &h);
// Keeps an answer under the text it was asked for, so a slow answer to an older search never shows
// under a newer one.
void take_list(Held &h, std::string_view asked, const Dict &answer);
// The guild ids with an open application: the list answer's member view, else the guild view's.
bool applied(const Held &h, const Dict &view, std::string_view gid);

// The share of a level passed, 0..1; 1 at the top level (`need` 0). Non-finite parts read as 0.
double ring_ratio(double into, double need);
// A server number held to `lo`..`hi`; anything that is no finite number reads as `fallback`.
int64_t bounded(const Dict &d, std::string_view key, int64_t lo, int64_t hi, int64_t fallback = 0);
// The crest art of a guild: only a known crest id names a picture.
std::string crest_path(std::string_view gid, std::string_view stored);

// Opens or rebuilds the window: with `refresh` from a fresh guild view, else from the one held.
// Opening it syncs the mail once.
void show(ScreenHost &host, bool refresh = true);
// A finished fight's result event, handed over whole.
void on_result(ScreenHost &host, const GuildBossResultEvent &result);

// Samples over the emulated store, guilds switched on: the search list, the hall of a full guild
// the player leads, and its members tab with applications.
void show_list_sample(ScreenHost &host);
void show_hall_sample(ScreenHost &host);
void show_members_sample(ScreenHost &host);

} // namespace guild_ui
