#pragma once
// Battle presets: five named loadouts, "I" to "V", each a snapshot of what the hero takes into battle
// (the skill slots, the three spirit slots, the oath inscription page, the equipped wraithkin and the
// beasts). One preset is always active; switching writes the live loadout back into the preset being
// left, then puts the chosen one on the hero, keeping only what still exists and fits, and refuses
// as a whole when the result would not pass the saved-state check. The skill stones wear the page of
// the active preset; the spirits never fold a copy a preset names.
//
// Called by the skills page's preset tabs, the battle settings window, the chat's shared skill sets
// (which write a preset's `skills` themselves) and the arena, which switches presets on a scratch copy
// of the game (`fighter`) and never on the live one.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GameState;

namespace battle_presets {

inline constexpr std::string_view KEY = "battle_presets";
inline constexpr int64_t COUNT = 5;
inline constexpr std::array<std::string_view, COUNT> NAMES = {"I", "II", "III", "IV", "V"};
// The oath inscription pages a preset may name, and their names in messages.
inline constexpr std::array<std::string_view, 3> PAGES = {"combat", "gold", "xp"};
inline constexpr std::array<std::string_view, 3> PAGE_NAMES = {"1", "2", "3"};
inline constexpr size_t MAX_SKILLS = 16;
inline constexpr size_t MAX_SPIRITS = 3;
inline constexpr const char *STALE_MESSAGE = "This preset no longer fits your hero. Nothing changed.";
inline constexpr const char *UNSAVED_MESSAGE = "The preset could not be saved.";

// The sub-state and its readers.
Dict empty();
// The stored sub-state (not a copy), or the default when there is none.
const Dict &view(const Dict &state);
// The index of the active preset, 0 without the sub-state.
int64_t active(const Dict &state);
// A preset entry that holds a loadout: a record with at least one entry.
bool filled(const Value &preset);
// The loadout on the hero now, as a preset record.
Dict current(const GameState &game);
// Every spirit uid any preset names.
std::vector<std::string> uids_in_presets(const Dict &state);

// The operations, each answering a result record; a refusal or a failed save changes nothing.
// Stores the live loadout into preset `index` and makes it active.
Dict save(GameState &game, int64_t index);
// Switches to preset `index`: an empty one takes the live loadout.
Dict apply(GameState &game, int64_t index);
// Sets the oath page of preset `index` (filling an empty one from the live loadout); on the active
// preset the hero switches to that page too.
Dict set_oath_page(GameState &game, int64_t index, std::string_view page);

// A scratch copy of `game` that never saves, with preset `index` put on it; `result` is what the
// switch answered there. The arena fights with it.
struct Fighter {
    std::unique_ptr<GameState> game;
    Dict result;
};
Fighter fighter(const GameState &game, int64_t index);

// True without the sub-state; otherwise its layout and every preset's fields. Only reads.
bool valid(const Dict &state);
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};
// A save from before the presets kept whole loadouts: lifted to the record's present form.
void repair_read(const GameState *game, Dict &state);
inline constexpr SaveReadRepair READ_REPAIR{repair_read};

// Everything the game registers of the feature, for the feature list.
// The lanterns never fold a copy a preset holds back into a count: they ask the presets which those are.
void lend_preset_holds(GameState &game);
inline constexpr RuntimeLink PRESET_HOLDS{lend_preset_holds};

inline constexpr Feature FEATURE{
    .name = "battle_presets",
    .saved = SAVED,
    .read_repairs = placed<70, READ_REPAIR>,
    .runtime_links = placed<10, PRESET_HOLDS>,
};

} // namespace battle_presets
