#pragma once
// A game over small Vigil Font and Wyrmblood tables whose numbers can be worked out by hand, saves on
// and synchronous, with a switch that makes every save fail.
//
// The font: "wick" (+10 % attack a level, three levels, price 10 × 2^L up to level 2, then × 3), "flame"
// (+20 % health, opens at Grove depth 4), "halo" (+5 % monster gold, a first level at 1e15 and a second
// past the cap). Its awakening has two steps of gauge 10 and 20 over two gauge levels each, no Mythic
// spirits and no Grove clears needed, 3 oil per gauge point and crystals without spread.
//
// Wyrmblood: the five stats up to 3 points, rolls of 1 or 2 points, three pages at depths 1, 3 and 6,
// rerolls at 10 and 20 ash (× 4 advanced). The awakening opens at two pages: four steps over two
// grades, three sparks a step.

#include "economy/economy_fixture.h"
#include "game/game_state.h"
#include "growth/wyrmblood.h"
#include "growth/wyrmblood_awakening.h"
#include "trials/dungeons.h"
#include "trials/vigil_font.h"

#include <functional>
#include <memory>
#include <string>

namespace relic_test {

namespace vf = vigil_font;
namespace wb = wyrmblood;
namespace wa = wyrmblood_awakening;

inline Dict basin(const char *id, double per_level, int64_t max_level, int64_t unlock_depth, double base,
                  double growth) {
    return Dict{{"id", id},
                {"name", std::string("The ") + id},
                {"effect", "a share"},
                {"per_level", per_level},
                {"max_level", max_level},
                {"unlock_depth", unlock_depth},
                {"cost_base", base},
                {"cost_growth", growth}};
}

inline Dict small_font() {
    Dict wick = basin("wick", 0.1, 3, 1, 10, 2);
    wick["soft_after"] = 2;
    wick["soft_growth"] = 3;
    return Dict{
        {"rows", List{wick, basin("flame", 0.2, 5, 4, 10, 1.5), basin("halo", 0.05, 2, 1, 1e15, 10)}},
        {"awakening",
         Dict{{"steps", List{Dict{{"gauge", 10}, {"level_expand", 5}, {"choice_points", List{4, 10, 25}}},
                             Dict{{"gauge", 20}, {"level_expand", 12}, {"choice_points", List{7, 8, 9}}}}},
              {"max_level", 2},
              {"open_mythic_spirits", 0},
              {"clears_per_step", 0},
              {"offering_oil_per_gauge_point", 3},
              {"random_factor", 0}}}};
}

inline Dict small_blood() {
    return Dict{{"stats", List{"str", "hp", "vit", "cri", "luk"}},
                {"max_per_stat", 3},
                {"roll_weights", List{1, 1}},
                {"page_unlock_depth", List{1, 3, 6}},
                {"reroll_cost", List{10, 20}},
                {"advanced_multiplier", 4}};
}

// Rows [grade, stars, price, str, hp, vit, cri, luk].
inline Dict small_ladder() {
    return Dict{{"rows", List{List{1, 0, 5, 2, 1, 1, 1, 1}, List{1, 1, 6, 1.5, 1, 1, 1, 1},
                              List{2, 0, 7, 1, 3, 1, 1, 1}, List{2, 1, 8, 1, 1, 1, 1, 1.25}}},
                {"sparks_to_awaken", 3},
                {"random_cost_percent", List{50, 0, 100}},
                {"random_weights", List{1, 1, 1, 1}},
                {"random_values", List{-2, 0, 1, 5}},
                {"cinder_reward", List{100, 150, 225}},
                {"unlock_pages", 2},
                {"stats", List{"str", "hp", "vit", "cri", "luk"}}};
}

struct RelicTables {
    std::function<void(Dict &)> font, blood, ladder;
};

struct RelicGame {
    explicit RelicGame(RelicTables edit = {})
        : economy(false, [edit](fixture::Root &root) {
              Dict font = small_font(), blood = small_blood(), ladder = small_ladder();
              if (edit.font)
                  edit.font(font);
              if (edit.blood)
                  edit.blood(blood);
              if (edit.ladder)
                  edit.ladder(ladder);
              root.files[std::string(vf::PATH)] = font;
              root.files[std::string(wb::PATH)] = blood;
              root.files[std::string(wa::PATH)] = ladder;
          }) {
        game = economy.make();
    }
    GameState &g() { return *game; }
    const ContentDB *db() const { return economy.data.get(); }
    const Dict &state() const { return game->state(); }
    void depth(std::string_view id, int64_t level) {
        Dict r = dungeons::view(game->state());
        json::rec_mut(r, "levels")[id] = level;
        game->state()[dungeons::KEY] = std::move(r);
    }
    // The font's record, made from the empty one with `fields` over it.
    void font(Dict fields) {
        Dict r = vf::empty();
        for (const auto &kv : fields)
            r[kv.key()] = kv.value();
        game->state()[vf::KEY] = std::move(r);
    }
    Dict font() const { return vf::view(game->state()); }
    int64_t oil() const { return json::whole(font(), "oil"); }
    void blood(Dict fields) {
        Dict r = wb::empty();
        for (const auto &kv : fields)
            r[kv.key()] = kv.value();
        game->state()[wb::KEY] = std::move(r);
    }
    Dict blood() const { return wb::view(game->state()); }
    void fail_saves() {
        economy.f->faulty.fail_on(FaultyFileSystem::Op::Write,
                                  std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    }
    // Saves, then loads the file into a fresh game state over the same content.
    std::unique_ptr<GameState> reloaded() {
        EXPECT_TRUE(json::flag(game->save_game(), "ok"));
        auto other = economy.f->make(economy.data);
        EXPECT_TRUE(json::flag(other->load_game(), "ok"));
        return other;
    }
    economy_test::EconomyGame economy;
    std::unique_ptr<GameState> game;
};

inline std::string said(const Dict &r) {
    return json::text(r, "message");
}

inline Dict page(int64_t str, int64_t hp, int64_t vit, int64_t cri, int64_t luk) {
    return Dict{{"str", str}, {"hp", hp}, {"vit", vit}, {"cri", cri}, {"luk", luk}};
}

} // namespace relic_test
