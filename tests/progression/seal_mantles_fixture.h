#pragma once
// A game over the economy catalogue with the shipped seal mantles on a manual clock: a hero who has
// reached the mantles (level 25, the stage 20 boss beaten), field cycles put in place by hand and a save
// that can be made to fail.

#include "economy/economy_fixture.h"
#include "game/game_state.h"
#include "mantles/seal_mantles.h"

#include <functional>
#include <memory>
#include <string>

namespace mantle_test {

namespace sm = seal_mantles;

constexpr double START_MS = 1'700'000'000'000.0; // 22:13:20 UTC
constexpr const char *ASH = "mantle_ash_linen";
constexpr const char *CAPE = "mantle_cinderstitch_cape";
constexpr const char *SHROUD = "mantle_bellbound_shroud";

// The shipped document, parsed.
inline Dict shipped_mantles() {
    return test_support::shipped_document(std::string(sm::DATA_PATH)).as_object();
}

struct MantleGame {
    explicit MantleGame(std::function<void(Dict &)> edit = nullptr)
        : economy(false, [edit](fixture::Root &root) {
              if (!edit)
                  return;
              Dict doc = shipped_mantles();
              edit(doc);
              root.files[std::string(sm::DATA_PATH)] = doc;
          }) {
        economy.f->clock.set_unix_ms(START_MS);
        game = economy.make();
        game->recalculate();
        economy.f->rec = {};
    }
    GameState &g() { return *game; }
    SealMantles &m() { return game->part<SealMantles>(); }
    Dict sub() { return json::rec(g().state(), sm::KEY); }
    int64_t revision() { return json::whole(sub(), "revision"); }
    int64_t copies(const char *id) { return json::whole(json::rec(sub(), "copies"), id); }
    void unlock() {
        g().state()["level"] = 25;
        g().state()["first_clears"] = List{1, 2, 20};
    }
    // Puts copies of the mantles straight into a sound record.
    void own(std::initializer_list<std::pair<const char *, int64_t>> held) {
        Dict s = SealMantles::empty();
        for (const auto &h : held) {
            json::rec_mut(s, "copies")[h.first] = h.second;
            json::list_mut(s, "discovered").emplace_back(h.first);
        }
        g().state()[sm::KEY] = std::move(s);
        g().recalculate();
    }
    void edit_sub(const std::function<void(Dict &)> &edit) {
        Dict &s = json::rec_mut(g().state(), sm::KEY);
        edit(s);
    }
    int64_t splinters() { return json::whole(json::rec(g().state(), "equipment_collection"), "cubes"); }
    void set_splinters(int64_t n) { json::rec_mut(g().state(), "equipment_collection")["cubes"] = n; }
    void fail_saves() {
        economy.f->faulty.fail_on(FaultyFileSystem::Op::Write,
                                  std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    }
    void heal_saves() { economy.f->faulty.clear(); }
    int writes() { return economy.f->faulty.calls(FaultyFileSystem::Op::Write); }
    void next_day(int days = 1) { economy.f->clock.advance_seconds(86'400.0 * days); }
    static std::string said(const Dict &r) { return json::text(r, "message"); }
    economy_test::EconomyGame economy;
    std::unique_ptr<GameState> game;
};

} // namespace mantle_test
