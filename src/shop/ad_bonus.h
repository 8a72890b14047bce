#pragma once
// Advert bonus: two daily counters under `ad_bonus`. Today's adverts open the milestone chests at 3,
// 6 and 10 (once each a server day); today's result doublings pay a boss win or a cleared dungeon
// once more, three times a day, lifted by the running blessings unless the first payment already
// was. Counters restart at 00:00 UTC of the server clock: a record of another day reads as a fresh
// one and is replaced by the day's first write.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class GameState;

namespace ad_bonus {

inline constexpr std::string_view KEY = "ad_bonus";
inline constexpr int64_t X2_DAILY = 3;
inline constexpr int64_t ADS_CAP = 1000;
// The milestone counts, ascending.
inline constexpr std::array<int64_t, 3> MILESTONES = {3, 6, 10};
// The blessing that lifts each doubled row type.
struct ScrollOf {
    std::string_view type, blessing;
};
inline constexpr std::array<ScrollOf, 3> SCROLL_OF = {
    {{"gold", "gold"}, {"xp", "xp"}, {"soul_splinter", "cube"}}};

// True without the sub-state; otherwise a record whose `claimed` is a list of milestone counts and
// whose `day`, `ads` and `x2` are numbers not below 0. Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Today's server day of the game's clock.
int64_t today(const GameState &game);
// Today's record {version, day, ads, claimed, x2}: the stored one when it is today's, else a fresh
// one (not stored).
Dict view(const Dict &state, int64_t today);
int64_t ads_today(const Dict &state, int64_t today);
// The reward rows {type, amount} of the chest at `n` adverts; empty for a count that is none.
List milestone_rows(int64_t n);
bool is_milestone(int64_t n);
bool is_claimed(const Dict &state, int64_t n, int64_t today);
// `n` is a milestone, today's adverts reached it and its chest is still closed.
bool claimable(const Dict &state, int64_t n, int64_t today);
// Today's advert count plus one, at most `ADS_CAP`; in place, no transaction.
void tick(Dict &state, int64_t today);
// Opens the chest at `n` adverts in one saved transaction: {ok, message, rewards}.
Dict claim(GameState &game, int64_t n);

// Doublings left today.
int64_t x2_left(const Dict &state, int64_t today);
// The rows {type, amount} a doubling of `reward` pays, each only when above 0: "boss" pays gold
// and xp, "dungeon" its splinters, gold and xp; any other kind nothing. With a state, and unless
// `scroll_applied` says the first payment was already lifted, each row is multiplied by its running
// blessing at `now` (rounded down).
List x2_rows(std::string_view kind, const Dict &reward, const Dict &state = {}, double now = 0.0);
// "x2", or "x<1 + the largest lift>" while a blessing lifts a row.
std::string x2_caption(const Dict &state, std::string_view kind, const Dict &reward, double now);
std::string x2_caption(const GameState &game, std::string_view kind, const Dict &reward);
// Doublings are left today and the reward has something to double.
bool x2_available(const GameState &game, std::string_view kind, const Dict &reward);
// Pays the doubled rows in one saved transaction and counts the advert: {ok, message, rows}.
Dict x2_claim(GameState &game, std::string_view kind, const Dict &reward);

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "ad_bonus",
    .saved = SAVED,
};

} // namespace ad_bonus
