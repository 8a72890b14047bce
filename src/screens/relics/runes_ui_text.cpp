/*
 * Turns rune content and the player's record into the strings, flags and counts a window shows,
 * and runs a repeated rune operation as one saved unit. The effect texts build on one another:
 * describe goes through stat_name and signed_pct, and signed_pct through pct. The other helpers
 * read the content or a record without changing it. Only _many can change the game, through the
 * step it is given; it takes a snapshot before the first step and saves after the last, so a
 * failed save can undo the whole run.
 */
#include "screens/relics/runes_ui_text.h"

#include "base/big_number.h"
#include "base/format.h"
#include "engine/translation.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace runes_ui {

namespace {

struct StatName {
    std::string_view key, name;
};
constexpr StatName STAT_NAMES[] = {
    {"attack", "ATK"},
    {"health", "HP"},
    {"crit_damage", "CRIT DMG"},
    {"fire", "Fire"},
    {"water", "Water"},
    {"earth", "Earth"},
    {"wind", "Wind"},
    {"skill", "Skill DMG"},
    {"gold", "Gold"},
    {"xp", "EXP"},
    {"mana_regen", "Mana Rec."},
    {"hp_regen", "HP Rec."},
};

std::string rt_tr(const TranslationService *tr, std::string_view text) {
    return tr ? tr->tr(text) : std::string(text);
}

} // namespace

std::string pct(double v) {
    return trimmed_decimal(v, 1);
}

std::string signed_pct(double v) {
    // The sign comes from the value itself, so -0.04 reads "-0%" rather than hiding a loss.
    return std::string(v >= 0.0 ? "+" : "-") + pct(std::fabs(v)) + "%";
}

std::string stat_name(std::string_view key, const TranslationService *tr) {
    for (const StatName &s : STAT_NAMES)
        if (s.key == key)
            return rt_tr(tr, s.name);
    return std::string(key);
}

std::string describe(const std::vector<runes::Effect> &effects, double scale, const TranslationService *tr) {
    std::string out;
    for (const runes::Effect &fx : effects) {
        if (!out.empty())
            out += "  ·  ";
        // fx.stat is an index into STAT_KEYS, so it is checked against the size first. An effect
        // outside the table still prints its percent.
        const std::string_view key = fx.stat < runes::STAT_KEYS.size() ? runes::STAT_KEYS[fx.stat] : "";
        out += stat_name(key, tr) + " " + signed_pct(fx.percent * scale);
    }
    return out;
}

std::string _num(double n) {
    // The size decides, not the sign: -100,000 takes the short form just as 100,000 does.
    return std::fabs(n) >= 100'000 ? BigNumber::short_text(n, true) : BigNumber::grouped(n);
}

std::string band_color(const runes::Content &c, std::string_view band) {
    for (const runes::Band &b : c.bands)
        if (b.id == band && !b.color.empty())
            return b.color;
    return NO_BAND_COLOR;
}

std::string _word_band(const runes::Content &c, const runes::Word &word) {
    int64_t top = 0;
    for (const std::string &id : word.runes)
        if (const runes::Rune *r = c.rune(id))
            top = std::max(top, r->tier);
    if (top <= 0)
        return "";
    // The band is read from the rune that by_tier gives for the highest tier found. A recipe of
    // tiers 3, 7 and 5 takes the band of by_tier(7).
    const runes::Rune *r = c.rune(c.by_tier(top));
    return r ? r->band : "";
}

bool ready(const runes::Content &c, const Dict &record, std::string_view rune_id) {
    const int64_t count = runes::_count(json::rec(record, "bag"), rune_id);
    const int64_t salt = runes::salt(record);
    const runes::Cost temper = runes::temper_cost(c, rune_id, runes::mastery(record, rune_id));
    // A temper salt of -1 rules tempering out. Without that test any amount of salt would pass the
    // last comparison.
    if (temper.salt != -1 && count > 0 && count >= temper.copies && salt >= temper.salt)
        return true;
    const runes::Cost combine = runes::combine_cost(c, rune_id);
    return combine.copies > 0 && count >= combine.copies && salt >= combine.salt;
}

std::vector<bool> missing_tiles(const std::vector<std::string> &recipe, const List &missing) {
    std::vector<std::string> left;
    for (const Value &v : missing)
        if (v.is_string())
            left.emplace_back(v.as_string());
    std::vector<bool> out;
    out.reserve(recipe.size());
    for (const std::string &id : recipe) {
        // Erasing each match keeps duplicates apart: recipe A, A, B with one A missing gives true,
        // false, false.
        auto at = std::find(left.begin(), left.end(), id);
        out.push_back(at != left.end());
        if (at != left.end())
            left.erase(at);
    }
    return out;
}

std::string summon_name(std::string_view funding, int64_t count) {
    return fill("RuneSummon_%s_%d", {funding, count});
}

std::string summon_text(std::string_view caption, int64_t price) {
    return fill("%s · %d", {caption, price});
}

std::string rarity(std::string_view band) {
    if (band == "mid")
        return "Rare";
    if (band == "high")
        return "Epic";
    if (band == "legendary")
        return "Legendary";
    return "Common";
}

std::string clock(int64_t seconds) {
    // 125 seconds read "2:05" and a negative wait "0:00". Minutes do not roll into hours, so 3600
    // reads "60:00".
    seconds = std::max<int64_t>(0, seconds);
    return fill("%d:%02d", {seconds / 60, seconds % 60});
}

Dict _help_args(const runes::Content &c, const Dict &altar) {
    int64_t fewest = 0;
    std::string four, five;
    for (const runes::Rune &r : c.runes) {
        const int64_t n = runes::combine_cost(c, r.id).copies;
        // A count of 0 or less is not a combine and must not become the minimum. The first rune in
        // content order wins for `four` and `five`.
        if (n > 0 && (fewest == 0 || n < fewest))
            fewest = n;
        if (n == 4 && four.empty())
            four = r.name;
        if (n == 5 && five.empty())
            five = r.name;
    }
    return Dict{{"mid", json::whole(altar, "pity_limit")},
                {"high", json::whole(altar, "high_pity_limit")},
                {"legendary", json::whole(altar, "legendary_pity_limit")},
                {"n", fewest > 0 && fewest < 99 ? fewest : 3},
                {"four", four},
                {"five", five}};
}

Dict _many(GameState &game, int64_t times, const std::function<Dict()> &step, const TranslationService *tr) {
    Dict before = game.path_transaction_snapshot();
    const bool saving = game.auto_save_enabled();
    game.set_auto_save_enabled(false);
    Dict shown;
    int64_t done = 0;
    for (int64_t i = 0; i < times; ++i) {
        Dict r = step();
        if (!json::flag(r, "ok")) {
            // A refusal after a success only ends the loop: with materials for 7 steps, a run of
            // 100,000 answers with the seventh success.
            if (done == 0)
                shown = std::move(r);
            break;
        }
        shown = std::move(r);
        ++done;
    }
    // The old setting comes back before either return below, so a refused run leaves automatic
    // saving as it was found.
    game.set_auto_save_enabled(saving);
    if (done == 0)
        return shown;
    if (!json::flag(game.save_game(), "ok")) {
        game.restore_path_snapshot(std::move(before));
        return game.result(false, runes::SAVE_FAILED);
    }
    // The message is translated before the count is added, because the text with " ×7" on it would
    // no longer match its translation key.
    if (done > 1)
        shown["message"] = rt_tr(tr, json::text(shown, "message")) + " ×" + std::to_string(done);
    return shown;
}

} // namespace runes_ui
