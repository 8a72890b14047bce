#pragma once
// A small beast document and a game over it. The beasts:
//   1 Wolf   (Wild, wolf)     rides: attack 10, move speed 20; "kills" 3 → attack +10 (+2 a step) for 5 s
//   2 Elk    (Wild, boar)     rides: affection 50;            always on (condition 0): move speed +5
//   3 Bat    (Flying, bat)    not rideable;                   "hits_taken" 2.5 → move speed +20 for 4 s
//   4 Golem  (Magic, golem)   not rideable;                   "rift_idle" 2 s → 50 % of the guardian, stun 2
//   s 5 Imp    (Magic, golem)   not rideable;                   "rift_idle" 0 → 50 %, stun 3 s at chance 0.5
//   6 Drake  (Dragon, wyrm)   rides: attack 40;               "skill_casts" 2 → attack +30 for 3 s
// Three levels (the third needs one awakening), three awakening steps, a second mount seat from stage
// 10, presets 1 or 3 (from 3 beasts owned), a call pool without the wyrm, five shop rows and three scouts.

#include "beasts/beasts.h"
#include "combat/combat_state.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "support/combat_content.h"
#include "support/game_fixture.h"

#include <memory>
#include <string>

namespace beast_test {

inline Dict beast_row(int64_t index, const char *name, const char *kind, const char *family, List mount,
                      List factors, const char *trigger, double condition, const char *effect, double value) {
    return Dict{{"index", index},
                {"name", name},
                {"kind", kind},
                {"family", family},
                {"owned_factor", 2.0},
                {"mount", std::move(mount)},
                {"mount_factor", std::move(factors)},
                {"trigger", trigger},
                {"condition", condition},
                {"effect", effect},
                {"seconds", 5.0},
                {"value", value},
                {"skill_factor", 2.0},
                {"dup_tokens", 5},
                {"dup_tokens_full", 50}};
}

inline Dict beasts_doc() {
    List rows{
        beast_row(1, "Wolf", "Wild", "wolf", List{"mounted_attack", "mounted_move_speed"}, List{10, 20},
                  "kills", 3, "attack", 10),
        beast_row(2, "Elk", "Wild", "boar", List{"mounted_affection"}, List{50}, "kills", 0, "move_speed", 5),
        beast_row(3, "Bat", "Flying", "bat", List{}, List{}, "hits_taken", 2.5, "move_speed", 20),
        beast_row(4, "Golem", "Magic", "golem", List{}, List{}, "rift_idle", 2, "", 50),
        beast_row(5, "Imp", "Magic", "golem", List{}, List{}, "rift_idle", 0, "", 50),
        beast_row(6, "Drake", "Dragon", "wyrm", List{"mounted_attack"}, List{40}, "skill_casts", 2, "attack",
                  30),
    };
    rows[1].as_object()["owned_factor"] = 1.0;
    rows[2].as_object()["seconds"] = 4.0;
    rows[3].as_object()["stun_seconds"] = 2.0;
    rows[3].as_object()["skill_factor"] = 0.0;
    rows[4].as_object()["stun_seconds"] = 3.0;
    rows[4].as_object()["stun_chance"] = 0.5;
    rows[4].as_object()["skill_factor"] = 0.0;
    rows[5].as_object()["seconds"] = 3.0;
    auto level = [](int64_t exp, double atk, double mount, int64_t awaken) {
        return Dict{{"exp", exp}, {"atk", atk}, {"mount", mount}, {"awaken", awaken}};
    };
    auto step = [](double atk, double mount, double skill, int64_t need) {
        return Dict{{"atk", atk}, {"mount", mount}, {"skill", skill}, {"need", need}};
    };
    auto shop = [](int64_t id, const char *period, int64_t limit, const char *pay, int64_t cost,
                   const char *item, int64_t amount) {
        Dict r{{"id", id},   {"period", period}, {"limit", limit},
               {"pay", pay}, {"cost", cost},     {"item", item}};
        if (std::string(item) == "beast")
            r["beast"] = amount;
        else
            r["amount"] = amount;
        return r;
    };
    return Dict{
        {"beasts", std::move(rows)},
        {"levels", List{level(10, 1.0, 1.0, 0), level(20, 2.0, 1.5, 0), level(30, 3.0, 2.0, 1)}},
        {"awaken", List{step(1.0, 1.0, 0.0, 0), step(1.5, 2.0, 1.0, 2), step(2.0, 3.0, 2.0, 0)}},
        {"config", Dict{{"mount_slot_stage", 10},
                        {"call_whistles", 1},
                        {"fruit_exp", Dict{{"bubble_fruit", 5}, {"heart_fruit", 10}}},
                        {"preset_count", 1},
                        {"preset_count_expanded", 3},
                        {"preset_expand_condition", 3},
                        {"scout_slots", 2},
                        {"scout_bonus_percent", 25},
                        {"scout_awaken_percent", 10}}},
        {"call_pool", List{Dict{{"index", 1}}, Dict{{"index", 2}}, Dict{{"tokens", 7}}, Dict{{"index", 3}}}},
        {"shop", List{shop(1, "daily", 1, "diamond", 0, "whistles", 1),
                      shop(2, "weekly", 1, "diamond", 50, "lure_wolf", 2),
                      shop(3, "monthly", 1, "beast_tokens", 10, "beast", 6),
                      shop(4, "once", 1, "diamond", 5, "heart_fruit", 3),
                      shop(5, "none", 0, "beast_tokens", 1, "bubble_fruit", 1)}},
        {"scouts",
         List{Dict{{"id", 1},
                   {"seconds", 3600},
                   {"count", 1},
                   {"beasts", List{1, 2}},
                   {"bonus", List{1}},
                   {"fruit", 10}},
              Dict{{"id", 2}, {"seconds", 7200}, {"count", 2}, {"beasts", List{1, 2, 3}}, {"fruit", 21}},
              Dict{{"id", 3}, {"seconds", 60}, {"count", 1}, {"beasts", List{3}}, {"fruit", 5}}}},
    };
}

inline const beasts::Content &fixture_content() {
    static const beasts::Content c = [] {
        std::vector<std::string> errors;
        beasts::Content read = beasts::read_content(beasts_doc(), errors);
        if (!errors.empty())
            ADD_FAILURE() << errors.front();
        return read;
    }();
    return c;
}

inline Dict record(int64_t level, int64_t exp = 0, int64_t awaken = 0, int64_t copies = 0) {
    return Dict{{"level", level}, {"exp", exp}, {"awaken", awaken}, {"copies", copies}};
}

// A saved state holding the sub-state `sub` (over the empty one) and a highest stage.
inline Dict state_with(const Dict &sub, int64_t highest_stage = 1) {
    Dict beasts = beasts::empty();
    for (const auto &kv : sub)
        beasts[kv.key()] = kv.value();
    return Dict{{"highest_stage", highest_stage}, {std::string(beasts::KEY), std::move(beasts)}};
}

// A new game over the combat test catalogue and the beast document, its generator at a fixed state
// and its server clock at `unix_s`.
struct BeastGame {
    explicit BeastGame(Value doc = beasts_doc()) {
        test_support::combat_content(root);
        root.files[std::string(beasts::PATH)] = std::move(doc);
        root.write();
        data = std::make_shared<const ContentDB>(root.pack());
        f = std::make_unique<test_support::GameFixture>(nullptr, &root.pack());
        f->services.development = true;
        game = std::make_unique<GameState>(f->services, data);
        f->watch(*game);
        game->set_save_path("");
        game->set_auto_save_enabled(false);
        game->new_game();
        game->rng().set_state(20270102);
        f->rec = test_support::Recorded{};
    }
    GameState &g() { return *game; }
    // Puts the sub-state `sub` (over the empty one) on the game and recalculates the hero.
    void beasts(const Dict &sub) {
        Dict made = beasts::empty();
        for (const auto &kv : sub)
            made[kv.key()] = kv.value();
        g().state()[beasts::KEY] = std::move(made);
        g().recalculate();
    }
    Dict sub() { return beasts::view(g().state()); }
    int64_t held(std::string_view id) { return beasts::wallet(g().state(), id); }
    void set_now(double unix_s) { f->clock.set_unix_ms(unix_s * 1000.0); }
    std::string printed() { return json::print(Value(g().state().view())).text; }
    std::string message(const Dict &result) const { return json::text(result, "message"); }
    // The beast_skill events so far, in the text form.
    std::vector<Dict> skills() const {
        std::vector<Dict> out;
        for (const auto &[kind, payload] : f->rec.combat)
            if (kind == "beast_skill")
                out.push_back(payload);
        return out;
    }

    fixture::Root root;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<test_support::GameFixture> f;
    std::unique_ptr<GameState> game;
};

} // namespace beast_test
