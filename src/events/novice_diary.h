#pragma once
// Novice diary: a new player's timed programme of missions in up to three tiers ("novice", "middle",
// "advanced"). A tier lasts a fixed number of days from its saved start and opens its missions day by
// day; each claimed mission pays diamonds and adds to the tier's score, each score milestone pays one
// free reward, and the tier's Ember Seal pass (an offer of the offers module) pays a second track. When
// a tier is over and the player has reached the next tier's opening stage, the next tier starts with a
// fresh score. This module owns the content document, the saved sub-state `novice_diary`, the claims
// and the payer of its own rewards; its window is novice_diary_ui and its HUD button NoviceDiaryButton.

#include "base/json.h"
#include "base/save_check.h"
#include "game/content_documents.h"
#include "game/content_loaders.h"
#include "game/features.h"
#include "shop/offer_hooks.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace novice_diary {

inline constexpr std::string_view KEY = "novice_diary";
inline constexpr std::string_view PATH = "data/progression/novice_diary_v1.json";
// The analytics source of everything the diary pays.
inline constexpr std::string_view SYSTEM = "diary";
inline constexpr int64_t DAY = 86400;

inline constexpr std::array<std::string_view, 3> TIERS = {"novice", "middle", "advanced"};
// The kinds measured as growth since the tier started.
inline constexpr std::array<std::string_view, 6> COUNTERS = {
    "adventure", "summon_weapon", "summon_accessory", "summon_skill", "use_skill", "kill"};

inline constexpr const char *CLOSED = "The diary has closed.";
inline constexpr const char *NOT_FINISHED = "Not finished yet.";
inline constexpr const char *NOT_YET = "Not yet.";
inline constexpr const char *PAID = "+%d Diamonds";
inline constexpr const char *NOT_SAVED = "The reward could not be saved.";

struct Mission {
    int64_t index = 0;
    int64_t day = 1;
    std::string kind;
    int64_t need = 0;
    int64_t reward = 0;
    int64_t score = 1;
    int64_t seq = 0;
    std::string skill;
    std::string skill_name;
};

struct Milestone {
    int64_t score = 0;
    std::string reward; // "diamond", "skill_ticket", "class_ticket", "skill" or an equipment category
    int64_t amount = 0;
    std::string item;
    std::string skill;
    // What the payer takes as the item: `item`, else `skill`.
    const std::string &paid_item() const { return item.empty() ? skill : item; }
};

// One tier's document. `loaded` is false for a tier the content does not have.
struct Tier {
    bool loaded = false;
    std::string title = "Novice Warden's Diary";
    int64_t days = 0;
    int64_t duration_days = 0;
    int64_t open_stage = 0;
    std::vector<Mission> missions;     // content order
    std::vector<Milestone> milestones; // display order
    const Mission *mission(int64_t index) const;
};

// The content file: the top level is the "novice" tier, `tiers` holds the later ones. Read once at
// start-up; every bad value is a content error naming its row.
struct Document {
    Tier novice;
    Tier middle;
    Tier advanced;
    // The document of a tier; the top level for "novice", an unknown name or a tier without its own.
    const Tier &of(std::string_view tier) const;
    // Whether `tiers` has a document for the name.
    bool has(std::string_view tier) const;
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
inline constexpr content_loaders::Lookup<Document, CONTENT> base_doc{};
// The document of a text, for tests and tools; problems go to `errors`.
Document read(const Dict &document, std::vector<std::string> &errors);

// The saved diary, or an empty record (never written).
const Dict &view(const Dict &state);
// The record's tier; "novice" without a record or a tier.
std::string tier(const Dict &state);
// The document of the record's tier, and its title.
const Tier &doc(const GameState &game);
const std::string &title(const GameState &game);
// The server clock in whole Unix seconds.
int64_t now(const GameState &game);
// The current value of a counted kind: the summon draws from their records, the rest the guide
// quests' lifetime counters.
int64_t counter(const Dict &state, std::string_view kind);

// Starts the first tier, or the next one once the current one is finished and its opening stage is
// reached. Changes the state without saving it; nothing for an empty state.
void ensure(GameState &game);
// The tier after the record's, when the content has it; "" otherwise.
std::string next_tier(const GameState &game);
// Diary days open (1 ... days; 0 without a record) and seconds until the tier closes (at least 0).
int64_t days_open(const GameState &game);
int64_t seconds_left(const GameState &game);
// The tier is over: its time is up, or every mission, milestone and owned pass row is claimed.
bool finished(const GameState &game);
// The diary has nothing to show: the tier is finished and no next tier can start yet.
bool closed(const GameState &game);

// The first mission of the tier with this index, or null.
const Mission *mission(const GameState &game, int64_t index);
// The mission's shown text (English, filled).
std::string text(const GameState &game, const Mission &m);
// Whether the kind's system is still sealed for the player (only the spirit and beast kinds can be).
bool system_sealed(const GameState &game, std::string_view kind);
int64_t value(const GameState &game, const Mission &m);
bool claimed(const Dict &state, int64_t index);
bool done(const GameState &game, const Mission &m);
bool ready(const GameState &game, const Mission &m);
// The sum of the claimed missions' scores; an index the tier no longer has counts nothing.
int64_t score(const GameState &game);
bool mile_claimed(const Dict &state, int64_t points);
// Something can be claimed, or the diary has not started yet.
bool any_ready(const GameState &game);

// Claims the ready mission `index`, or every ready mission of every open day for 0, in one saved step:
// {ok, message "+%d Diamonds", diamond, count}. A failed save pays nothing.
Dict claim(GameState &game, int64_t index = 0);
// Claims the free milestone at `points` (the last row of that score); {ok, reward: the row}. No time
// check: a reached milestone stays claimable until the tier is replaced.
Dict claim_mile(GameState &game, int64_t points);
// Pays one reward into the state without saving: wallets, a skill (10 skill tickets once learnt), or
// an equipment type by its 1-based position within its category, clamped. The offers module pays
// the diary's pass rows through it.
void _pay(GameState &game, std::string_view kind, int64_t amount, std::string_view item = "");
// The equipment type an item like "weapon_13" names within a category, kept within the category's
// types; "" when the category has none.
std::string equipment_type(const GameState &game, std::string_view category, std::string_view item);
// For the offers: the running tier ("" before the diary starts and once it is finished), and a weapon
// or talisman reward paid by the diary's payer (false when its category has no types).
std::string running_tier(const GameState &game);
bool pay_offer_equipment(GameState &game, std::string_view category, std::string_view item, int64_t amount);

// True without the sub-state; otherwise `claimed` and `miles` lists, `base` a record, `start` a number
// and every `claimed` entry a number. An index the content no longer has is dropped on read.
bool valid(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{KEY, valid};
// Drops `claimed` entries that name no mission of the record's tier (the content changed), so such a
// save still loads and saves.
void repair_read(const GameState *game, Dict &state);
inline constexpr SaveReadRepair READ_REPAIR{repair_read};

// What the offers ask of it (src/shop/offer_hooks.h).
inline constexpr FeatureOffers FEATURE_OFFERS{
    .diary_tier = running_tier,
    .diary_current_tier = tier,
    .diary_score = score,
    .add_equipment = pay_offer_equipment,
};
// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "novice_diary",
    .saved = SAVED,
    .read_repairs = placed<80, READ_REPAIR>,
    .content = placed<930, CONTENT>,
    .offers = &FEATURE_OFFERS,
};

} // namespace novice_diary
