#pragma once
// Skill stones: one page of three sockets (cooldown, duration, strikes) per battle preset, each socket
// holding a stone of one element that changes the skills of that element. A stone is owned once the
// hero's highest stage reaches its stage; nothing is spent, and one stone may sit on many pages. The
// page in force is the active battle preset's, so switching presets switches the stones with no write.
//
// The fight asks for a skill's cooldown, duration and strikes after the refinements' (the stones
// apply last). The document is read and checked once with the content database; a save whose page
// count or page length no longer matches it is padded or cut when read.

#include "base/files.h"
#include "base/json.h"
#include "base/save_check.h"
#include "combat/strike_hooks.h"
#include "game/content_documents.h"
#include "game/features.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace skill_stones {

inline constexpr std::string_view KEY = "skill_stones";
inline constexpr std::string_view GATE = "skill_stone";
inline constexpr std::string_view PATH = "data/progression/skill_stones_v1.json";
inline constexpr int64_t REVISION_CAP = 2'000'000'000;
inline constexpr int64_t MAX_INDEX = 1000;

// What a socket's stones change.
enum class StoneStat { Cooldown, Duration, Strikes };

struct Socket {
    std::string id;
    std::string name;
    std::string label;
    int64_t sign = 1;
    StoneStat stat = StoneStat::Cooldown;
};
struct Stone {
    int64_t index = 0;
    size_t slot = 0;
    std::string element;
    std::string grade;
    int64_t value = 0;
    int64_t need_stage = 0;
    int64_t order = 0;
};
struct Content {
    // The document was there and read; without it no stone exists and no saved page is judged.
    bool loaded = false;
    int64_t pages = 5;
    std::vector<Socket> slots;
    // In the document's order.
    std::vector<Stone> stones;
    // The position in `stones` of each index, -1 for none.
    std::array<int16_t, MAX_INDEX + 1> at;

    Content() { at.fill(-1); }
    const Stone *stone(int64_t index) const;
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
const Content &content(const ContentDB &db);
const Content &content(const GameState &game);

// The saved sub-state {version, revision, pages}: the stored record, or a fresh one of empty pages.
Dict empty(const Content &c);
Dict view(const GameState &game);

// Stones and their texts ("" for an index that names no stone).
int64_t page_count(const GameState &game);
const Socket *slot_def(const GameState &game, int64_t slot);
// The socket's stones by `order` (file order among equals).
std::vector<const Stone *> stones_for_slot(const GameState &game, int64_t slot);
std::string stone_name(const GameState &game, int64_t index);
std::string effect_text(const GameState &game, int64_t index);
std::string icon_path(const GameState &game, int64_t index);

// Owning and wearing.
bool is_open(const GameState &game);
bool owned(const GameState &game, int64_t index);
int64_t owned_count(const GameState &game);
// The stone not owned yet with the least order; null when every stone is owned.
const Stone *next_stone(const GameState &game);
// The active battle preset, clamped to the pages.
int64_t active_page(const GameState &game);
// A page's entries, one per socket (0 for empty); below 0 the page in force; zeros outside the list.
std::vector<int64_t> worn(const GameState &game, int64_t page = -1);
// Sets stone `index` into a socket of a page, or with 0 empties it; any page may be edited.
Dict equip(GameState &game, int64_t page, int64_t slot, int64_t index);

// The summed fraction of the owned worn stones of `element` in sockets of `stat` on the page in force.
double bonus(const GameState &game, std::string_view element, StoneStat stat);
// A skill's cooldown, duration and strikes after the worn stones of its element. A cut is at most the
// whole: a cooldown never goes below 0 and strikes never below 1.
double cooldown(const GameState &game, std::string_view id, double base);
double duration(const GameState &game, std::string_view id, double base);
int64_t strikes(const GameState &game, std::string_view id, int64_t base);

// True without the sub-state; otherwise its layout and (while the document loaded) stones that fit
// their sockets. Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};
// A read save's pages padded with empty pages and sockets, or cut, to the document's counts.
void repair_read(const GameState *game, Dict &state);
inline constexpr SaveReadRepair READ_REPAIR{repair_read};

// What the fight asks of the stones: a catalogue skill's numbers after the refinements'.
inline constexpr SkillTuning SKILL_TUNING{.cooldown = cooldown, .duration = duration, .strikes = strikes};

// Everything the game registers of the feature, for the feature list.
inline constexpr FeatureStrikes FEATURE_STRIKES{
    .skill_tunings = placed<30, SKILL_TUNING>,
};
inline constexpr Feature FEATURE{
    .name = "skill_stones",
    .saved = SAVED,
    .read_repairs = placed<40, READ_REPAIR>,
    .content = placed<330, CONTENT>,
    .strikes = &FEATURE_STRIKES,
};

} // namespace skill_stones
