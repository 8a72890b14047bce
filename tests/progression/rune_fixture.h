/*
 * Builds a complete rune catalogue in memory and starts a game on it. small_doc makes the base
 * document and add_economy fills in its prices and drops; RuneGame lets a test edit the result,
 * plants it under the runes path before the economy fixture loads its data, then makes a GameState
 * from that data. A test next writes a rune record straight into the state, calls the game or the
 * rune functions, and reads copies of the record back. Catalogue edits therefore have to go
 * through the constructor, while the record can be replaced at any moment.
 */
#pragma once
// The rune tests' small catalogue and game: five low and mid runes, two high ones, five words, three
// owned blades with one, two and three sockets, and prices, drops and an altar small enough to follow
// by hand.

#include "relics/runes.h"

#include "economy/economy_fixture.h"
#include "game/game_state.h"

#include <functional>
#include <string>

namespace rune_test {

using namespace economy_test;
using Op = FaultyFileSystem::Op;

inline constexpr const char *TWO = "weapon_rare_g4";        // two sockets
inline constexpr const char *THREE = "weapon_legendary_g4"; // three sockets
inline constexpr const char *ONE = "weapon_common_g4";      // one socket

inline Dict rune_row(const char *id, int64_t tier, Dict effects, const char *band = "low") {
    return Dict{{"id", id},     {"name", std::string("Rune ") + id}, {"tier", tier},
                {"band", band}, {"icon", "assets/rune.png"},         {"effects", std::move(effects)}};
}

// The name is built from the id, so a test can predict the message: the word ab is announced as
// "Word ab".
inline Dict word_row(const char *id, List recipe, Dict effects) {
    return Dict{
        {"id", id}, {"name", std::string("Word ") + id}, {"runes", std::move(recipe)}, {"effects", effects}};
}

// Prices, drops and the altar. Every drop table names one tier, so a hit's rune is known; the
// chances are 0 or 1 unless a test sets them.
inline void add_economy(Dict &d) {
    // One weight for one tier leaves nothing to chance: the pick can give just that tier.
    auto pick = [](int64_t tier) { return Dict{{"weights", List{1}}, {"tiers", List{tier}}}; };
    // tempering and resonance must already be objects in d, because both are extended here. New
    // keys may move the values d holds, so the last use of this reference comes before the first
    // key added to d.
    Dict &tempering = d["tempering"].as_object();
    const Dict steps{{"every", 2}, {"base", 1}, {"step", 4}, {"skip_zero", true}};
    tempering["copies"] =
        Dict{{"low", steps}, {"mid", Dict{{"every", 3}, {"base", 2}, {"step", 3}}}, {"high", steps}};
    tempering["salt"] = Dict{{"low", List{10, 1.5}}, {"mid", List{20, 2}}, {"high", List{1e11, 100}}};
    // List lengths matter: beside seven tiers, combine has six entries and shatter_salt seven, and
    // a combine list cut to one entry is refused at load.
    d["combine"] = Dict{{"copies", List{3, 3, 3, 4, 5, 5}}, {"salt", List{5, 6, 7, 8, 9, 10}}};
    d["shatter_salt"] = List{1, 2, 3, 4, 5, 6, 7};
    d["transmute"] = Dict{{"bands", List{"high"}}, {"copies", 2}, {"salt", Dict{{"high", 50}}}};
    d["resonance"].as_object()["salt"] = List{10, 20};
    Dict field{{"chance_base", 0.0}, {"chance_per_stage", 0.0}, {"chance_cap", 1.0}};
    // Different tiers tell the two stage tables apart: tier 1 from stage 1, tier 2 from stage 5.
    Dict low = pick(1), later = pick(2);
    low["from"] = 1;
    later["from"] = 5;
    field["by_stage"] = List{low, later};
    Dict first{{"salt_base", 10}, {"salt_per_100_stages", 5}, {"salt_cap", 12}, {"rune_chance", 0.0}};
    first["weights"] = List{1};
    first["tiers"] = List{1};
    // boss_a and drill_yard have to exist in the content the economy fixture loads, since an
    // unknown boss or dungeon id is a load error. The pick tables keep to the bands below: tier 5
    // for mid, tiers 6 and 7 for high.
    d["drops"] = Dict{{"field", field},
                      {"first_clear", first},
                      {"region_boss", Dict{{"salt", 7},
                                           {"first_rune", 2},
                                           {"first_high_chance", 1.0},
                                           {"repeat_chance", 0.0},
                                           {"mid", pick(5)},
                                           {"high", pick(6)}}},
                      {"warden", Dict{{"boss_id", "boss_a"},
                                      {"salt", 100},
                                      {"first_rune", 1},
                                      {"legendary_chance", 0.0},
                                      {"high", pick(6)},
                                      {"legendary", pick(7)}}},
                      {"dungeon", Dict{{"salt_success", 3},
                                       {"salt_fail", 1},
                                       {"chance_success", 0.0},
                                       {"chance_fail", 0.0},
                                       {"mid", pick(5)}}},
                      {"weekly", Dict{{"dungeon", "drill_yard"},
                                      {"salt", 40},
                                      {"legendary_chance", 1.0},
                                      {"high", pick(6)},
                                      {"legendary", pick(7)}}},
                      {"mine", Dict{{"chance", 0.0}, {"salt", 2}, {"mid", pick(5)}}},
                      {"daily", Dict{{"salt", 9}}}};
}

// a: attack 10, b: health 20, c: crit 50, d: fire 10, e: gold 10, f and g high. Words in catalogue
// order: ab, cd, abc, aa, bcde.
inline Dict small_doc() {
    // Taken from the code's own key list, so the catalogue declares the same stats in the same
    // order and the effects below all find their stat.
    List stats;
    for (std::string_view k : runes::STAT_KEYS)
        stats.emplace_back(k);
    // Rune tiers run from 1 to 7 without a gap, as a repeated tier or one above the rune count is
    // refused. weights_by_level needs one list more than level_draws has entries: one threshold,
    // two lists, each summing to weight_total.
    Dict d{{"enabled", true},
           {"unlock", Dict{{"promotion_rank_index", 2}}},
           {"stats", stats},
           {"runes", List{rune_row("a", 1, {{"attack", 10}}), rune_row("b", 2, {{"health", 20}}),
                          rune_row("c", 3, {{"crit_damage", 50}}), rune_row("d", 4, {{"fire", 10}}),
                          rune_row("e", 5, {{"gold", 10}}, "mid"), rune_row("f", 6, {{"skill", 10}}, "high"),
                          rune_row("g", 7, {{"xp", 10}}, "high")}},
           {"runewords",
            List{word_row("ab", {"a", "b"}, {{"attack", 10}}), word_row("cd", {"c", "d"}, {{"fire", 20}}),
                 word_row("abc", {"a", "b", "c"}, {{"health", 10}}), word_row("aa", {"a", "a"}, {{"xp", 10}}),
                 word_row("bcde", {"b", "c", "d", "e"}, {{"skill", 10}})}},
           {"socket_cap", 5},
           {"tempering", Dict{{"max_level", 10}, {"effect_per_level", 0.1}, {"runeword_per_level", 0.5}}},
           {"resonance", Dict{{"per_rank", 0.25}, {"max", 5}}},
           {"reforge", Dict{{"salt", List{10, 20}}}},
           {"altar", Dict{{"counts", List{1, 10, 30}},
                          {"diamond_cost", 10},
                          {"weight_total", 100},
                          {"level_draws", List{1000}},
                          {"weights_by_level", List{List{100}, List{0, 0, 0, 0, 100}}},
                          {"pity_limit", 10},
                          {"pity_min_tier", 5},
                          {"high_pity_limit", 20},
                          {"high_pity_min_tier", 6},
                          {"legendary_pity_limit", 30},
                          {"legendary_pity_min_tier", 7}}},
           {"bands", Dict{{"low", Dict{{"color", "#999999"}, {"tiers", List{1, 2, 3, 4}}}},
                          {"mid", Dict{{"color", "#55aa77"}, {"tiers", List{5}}}},
                          {"high", Dict{{"color", "#aa55cc"}, {"tiers", List{6, 7}}}}}}};
    // Has to come after d is filled, because it adds to the tempering and resonance objects made
    // above.
    add_economy(d);
    return d;
}

struct RuneGame {
    // edit sees the finished small catalogue and runs before it is loaded, so it can change or
    // break any part. Without an edit the function is empty, and calling it would throw; hence the
    // test before the call.
    explicit RuneGame(std::function<void(Dict &)> edit = nullptr)
        : economy(false, [edit](fixture::Root &root) {
              Dict d = small_doc();
              if (edit)
                  edit(d);
              root.files[std::string(runes::PATH)] = d;
          }) {
        economy.f->services.development = true;
        game = economy.make();
        // Rank 2 is exactly the catalogue's opening rank, so runes are just open. A test that
        // raises the opening rank or lowers this one gets a locked game.
        g().state()["promotion"] = Dict{{"rank", 2}, {"revision", 0}};
        for (const char *blade : {ONE, TWO, THREE})
            own(blade);
        wear(THREE);
    }
    GameState &g() { return *game; }
    // Writes the blade into the state directly, without a save or a recalculation; calling it
    // again resets the entry.
    void own(const char *blade) {
        Dict &col = g().state().rec_mut("equipment_collection");
        json::rec_mut(col, "types")[blade] = Dict{{"copies", 1}, {"enhancement_level", 0}};
    }
    // Changes the worn weapon alone and moves no runes, unlike equip_collection_weapon. An empty
    // name stands for no blade worn.
    void wear(const char *blade) {
        Dict &col = g().state().rec_mut("equipment_collection");
        json::rec_mut(col, "equipped")["weapon"] = blade;
    }
    // A record holding `bag` and the stored rows.
    void have(Dict bag, Dict sockets = {}, Dict extra = {}) {
        // Starts from an empty record, so whatever is not given, such as the revision, the
        // awakened words or temper levels from an earlier call, is reset.
        Dict r = runes::empty();
        r["bag"] = std::move(bag);
        r["sockets"] = std::move(sockets);
        // Written last, so a key in extra wins over the bag and sockets set above.
        for (const auto &kv : extra)
            r[kv.key()] = kv.value();
        g().state()[runes::KEY] = std::move(r);
    }
    // Returned by value, so a record taken before an action stays as it was and can be compared
    // afterwards.
    Dict record() const { return json::rec(game->state(), runes::KEY); }
    Dict bag() const { return json::rec(record(), "bag"); }
    List row(const char *blade) const { return json::list(json::rec(record(), "sockets"), blade); }
    int64_t revision() const { return json::whole(record(), "revision"); }
    List awakened() const { return json::list(record(), "awakened"); }
    // Makes the write of the save's temporary file fail, which a test uses to see a change undone.
    void fail_next_save() {
        economy.f->faulty.fail_on(Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    }
    const runes::Content &doc() const { return runes::doc(economy.data.get()); }
    // Declared before game so that it is built first and destroyed last: the game is made from
    // this fixture's services and data.
    economy_test::EconomyGame economy;
    std::unique_ptr<GameState> game;
};

inline std::string said(const Dict &r) {
    return json::text(r, "message");
}

inline runes::Row row_of(std::initializer_list<const char *> ids) {
    return runes::Row(ids.begin(), ids.end());
}

} // namespace rune_test
