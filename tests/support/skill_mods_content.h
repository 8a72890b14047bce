/*
 * Supplies a refinement document with small round numbers and a game built on it, so that a test
 * can work out costs and bounds by hand. The constructor layers the combat content, the skill
 * catalogue and the refinement document into one root, packs it and starts a character with a
 * fixed random state. The helpers then write straight into the saved state, going round the game's
 * own operations, and `printed` and `message` let a test see what an operation changed or
 * reported.
 */
#pragma once
// A small refinement document over the skill test catalogue, and a game on it whose commits a test can
// make fail. Attack skills of the catalogue: `skill_a` (fire), `skill_bolt` (water), `skill_cap`
// (fire), `skill_count` (strikes counted) and `skill_delay` (wind); `skill_rally` is a buff.

#include "skills/skill_mods.h"
#include "support/skill_content.h"

#include <functional>
#include <memory>
#include <string>

namespace test_support {

inline Dict skill_mods_doc() {
    auto grades = [] { return Dict{{"a", 1}, {"b", 2}}; };
    auto bounds = [](double a, double b, double c, double d) { return Dict{{"bounds", List{a, b, c, d}}}; };
    Dict options;
    options["cooldown"] = bounds(1, 2, 3, 4);
    // The trigger names match those of the catalogue rows: `skill_a` has a `cooldown` trigger and
    // `skill_count` an `attack_count` one.
    options["cooldown"].as_object()["trigger"] = "cooldown";
    options["strikes"] = bounds(1, 2, 3, 4);
    options["strikes"].as_object()["trigger"] = "attack_count";
    options["mana"] = bounds(1, 2, 3, 4);
    // This option and `accuracy` give number pairs under `low` and `high` in place of `bounds`.
    // Note that `high` is not a tier id: the tiers below are `low`, `mid` and `top`.
    options["damage"] = Dict{{"low", List{5, 6}}, {"high", List{10, 20}}};
    options["counter"] = bounds(5, 10, 15, 20);
    options["resist"] = bounds(10, 20, 30, 40);
    options["accuracy"] = Dict{{"low", List{5, 10}}, {"high", List{20, 40}}};
    return Dict{
        {"stones", Dict{{"kinds", Dict{{"ember", Dict{{"name", "Ember"}, {"grades", grades()}}},
                                       {"vein", Dict{{"name", "Vein"}, {"grades", grades()}}}}},
                        {"elements", List{"fire", "water", "wind", "earth"}},
                        {"combine_a_to_b", 3},
                        {"cave_hits_per_stone", 10},
                        {"cave_grade_b_chance", 0.5}}},
        {"refine", Dict{{"tiers", List{Dict{{"id", "low"}, {"weight", 3}}, Dict{{"id", "mid"}, {"weight", 2}},
                                       Dict{{"id", "top"}, {"weight", 1}}}},
                        {"options", options},
                        {"row_unlock_levels", List{2, 4, 6, 8, 10}},
                        {"owned", Dict{{"skill_a", Dict{{"stat", "attack_percent"}, {"value", 2}}},
                                       {"skill_bolt", Dict{{"stat", "evasion"}, {"value", 5}}}}},
                        {"owned_steps", Dict{{"3", 1}, {"4", 2}, {"5", 3}}},
                        {"dice_by_rarity", Dict{{"common", 10}}},
                        {"lock_cost_multiplier", 0.25},
                        {"stones_per_reroll", 2}}},
        {"grounds", Dict{{"slot_proficiency", List{0, 2, 4, 6, 8}},
                         {"daily", 2},
                         {"skill_level", 2},
                         {"seconds_by_rarity", Dict{{"common", 100}}},
                         {"reward_by_proficiency", List{3, 4, 5}},
                         {"stone_factor_by_rarity", Dict{{"common", 2}}}}},
    };
}

struct ModsGame {
    // `more` adds or edits further documents.
    explicit ModsGame(Value doc = skill_mods_doc(), std::function<void(fixture::Root &)> more = nullptr) {
        // The order matters: the skill catalogue appends to the skills table, which must exist by
        // then, and `more` runs last so that it can change any document, the refinement one
        // included.
        combat_content(root);
        skill_catalogue(root);
        root.files[std::string(skill_mods::PATH)] = std::move(doc);
        if (more)
            more(root);
        root.write();
        data = std::make_shared<const ContentDB>(root.pack());
        f = std::make_unique<GameFixture>(nullptr, &root.pack());
        // Set before the game is constructed, since the game is given these services.
        f->services.development = true;
        game = std::make_unique<GameState>(f->services, data);
        f->watch(*game);
        game->set_save_path("");
        // Switched off before the character is started, so the new game already runs without auto
        // save.
        game->set_auto_save_enabled(false);
        game->new_game();
        game->rng().set_state(20270102);
        // Drops what the set-up recorded, so `message` answers an empty text until the test itself
        // causes an event.
        f->rec = Recorded{};
    }
    GameState &g() { return *game; }
    // Sets the rank only; the skill is not put into a slot.
    void learn(const char *id, int64_t rank) { json::rec_mut(g().state(), "skill_ranks")[id] = rank; }
    void sigils(int64_t n) { json::rec_mut(g().state(), "oath_inscriptions")["balance"] = n; }
    // The sub-state with `edit` applied over a fresh one.
    void mods(const Dict &edit) {
        // Starts from an empty sub-state each time, so edits of an earlier call are lost. Each key
        // in `edit` replaces the whole value under that key; nested records are not merged.
        Dict sub = skill_mods::empty();
        for (const auto &kv : edit)
            sub[kv.key()] = kv.value();
        g().state()[skill_mods::KEY] = std::move(sub);
    }
    Dict sub() { return skill_mods::view(g().state()); }
    // The whole state as text, so comparing it before and after an operation shows a change in any
    // field.
    std::string printed() { return json::print(Value(g().state().view())).text; }
    std::string message() const { return f->rec.events.empty() ? "" : f->rec.events.back(); }

    // The root is declared first and so destroyed last, after the game and the fixture that was
    // given a pointer to its pack.
    fixture::Root root;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameFixture> f;
    std::unique_ptr<GameState> game;
};

inline Dict mods_row(const char *opt, const char *tier, double value, bool locked = false) {
    return Dict{{"opt", opt}, {"tier", tier}, {"value", value}, {"locked", locked}};
}

} // namespace test_support
