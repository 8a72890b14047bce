#pragma once
// The runes window's texts and rules that need no window: percents, effect lines, the bag's ready
// badge, a runeword's missing tiles, the draw buttons' names and the bulk runner over the rune
// operations. Kept apart so the tests and the bench reach them without building the window.

#include "base/json.h"
#include "relics/runes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class GameState;
class TranslationService;

namespace runes_ui {

// The bulk choices of the rune detail: "×1", "×10" and "ALL".
inline constexpr int64_t BULK_ALL = 100'000;
inline constexpr int64_t BULK_CHOICES[] = {1, 10, BULK_ALL};
inline constexpr const char *NO_BAND_COLOR = "#b9b2a4";

// `v` to one decimal, a whole result without decimals: 12, 12.5.
std::string pct(double v);
// "+" at or above 0, "-" below, then `pct` of the size and "%": +12.5%, -1.3%.
std::string signed_pct(double v);
// The short name of a stat key ("ATK", "Mana Rec." …), the key itself when unknown; translated when
// `tr` is given.
std::string stat_name(std::string_view key, const TranslationService *tr = nullptr);
// "ATK +10%  ·  HP +20%": every effect at value × scale.
std::string describe(const std::vector<runes::Effect> &effects, double scale = 1.0,
                     const TranslationService *tr = nullptr);
// The short form from 100,000 on, the grouped form below it.
std::string _num(double n);
// The band's colour, NO_BAND_COLOR for a band the content lacks.
std::string band_color(const runes::Content &c, std::string_view band);
// The band of the highest-tier rune in the word's recipe; "" for a recipe of unknown runes.
std::string _word_band(const runes::Content &c, const runes::Word &word);
// The bag's gold badge: this rune can be tempered or combined now.
bool ready(const runes::Content &c, const Dict &record, std::string_view rune_id);
// One flag per recipe position, true where the position is still missing: each id in `missing`
// marks the first position of that rune not yet marked.
std::vector<bool> missing_tiles(const std::vector<std::string> &recipe, const List &missing);
// The draw buttons' names: "RuneSummon_diamond_10", and the accessible "×10 · 100".
std::string summon_name(std::string_view funding, int64_t count);
std::string summon_text(std::string_view caption, int64_t price);

// The reveal's rarity of a band: "Common", "Rare", "Epic" or "Legendary".
std::string rarity(std::string_view band);
// "%d:%02d" of a wait in seconds.
std::string clock(int64_t seconds);
// The help page's arguments: the three pity limits of `altar` (an `altar_view`), the smallest
// combine count `n` (3 when none is below 99) and the first runes combining from 4 and 5 copies.
Dict _help_args(const runes::Content &c, const Dict &altar);

// Runs `step` up to `times` times with automatic saving off, stopping at the first refusal, then
// saves once. The answer is the first refusal when nothing succeeded, otherwise the last success,
// its message followed by " ×N" when N > 1 steps succeeded. When that one save fails every step is
// put back and the answer is a refusal with runes::SAVE_FAILED.
Dict _many(GameState &game, int64_t times, const std::function<Dict()> &step,
           const TranslationService *tr = nullptr);

} // namespace runes_ui
