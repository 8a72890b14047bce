// The adventure over the shipped content: an oath chapter's quote on a late-game character (it copies
// the whole saved state for the build fingerprint), the mine record's check of a run that saw every foe
// its area holds with a box from each, and making the nine chapter runtimes the story map makes.
#include "adventure/adventure_runtime.h"
#include "adventure/adventure_schema.h"
#include "adventure/cinder_mine_schema.h"
#include "base/clock.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "support/game_fixture.h"
#include "support/late_game.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

namespace cm = cinder_mine_schema;

// The member order matters: `fx` is built first because `data` reads `fx.pack`, and `game` is
// destroyed first because it was built on `fx.services` and `data`.
struct AdventureWorld {
    AdventureWorld() : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = std::make_unique<GameState>(fx.services, data);
        game->set_auto_save_enabled(false);
        // Fixed before `new_game`, so whatever the character's creation draws from this generator
        // starts from the same state in each run.
        game->rng().set_state(17);
        game->new_game("female", "class_muhurcu");
        test_support::late_game(*game);
        game->state()["first_clears"] = List{1, 2, 3};
    }
    test_support::GameFixture fx;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
};

void BM_OathQuoteLateGame(benchmark::State &st) {
    AdventureWorld w;
    AdventureRuntime rt(*w.game, "oath_01");
    // An untimed trial quote. After the skip the function goes on, but the timed loop below then
    // runs zero passes.
    if (rt.quote(*w.game).empty())
        st.SkipWithError("no quote");
    for (auto _ : st)
        benchmark::DoNotOptimize(rt.quote(*w.game));
}
BENCHMARK(BM_OathQuoteLateGame)->Unit(benchmark::kMillisecond);

// The last area's run at three candles with every death seen and a box at each.
Dict longest_mine_record(const cm::AreaTable &t) {
    // Areas count from 1, so the count is also the last area's number.
    const int64_t area = cm::area_count(t);
    const int64_t seen_max = cm::max_seen(t, area);
    const int64_t seed = 6;
    const std::string element(cm::element_stone(seed));
    List seen, boxes;
    Dict reward = cm::reward_empty_for(cm::RULE_V3);
    // Adds to the running total under a key, so box units and kill pay of the same kind sum up
    // instead of overwriting each other.
    auto add = [&](const std::string &key, double v) { reward[key] = json::num(reward, key) + v; };
    for (int64_t i = 0; i < seen_max; ++i) {
        // The same uid goes into `seen` and into the box, which ties each box to one seen foe; the
        // index keeps uids unique.
        const std::string uid = "normal:e" + std::to_string(i);
        seen.emplace_back(uid);
        // The second argument cycles through 0 to 99, so foe 257 passes 57 and the units vary
        // along the run.
        const cm::BoxUnit u = cm::unit_v3(t, i % 100, area, 3, element);
        boxes.emplace_back(
            Dict{{"uid", uid},
                 {"units",
                  List{Dict{{"roll", u.roll}, {"tier", u.tier}, {"kind", u.kind}, {"amount", u.amount}}}}});
        add(u.kind, u.amount);
    }
    const cm::KillReward per = cm::kill_reward(t, area);
    // Kill pay is per foe and per candle: 50 foes at 2 gold with three candles add 300.
    add("gold", per.gold * double(seen_max) * 3);
    add("xp", per.xp * double(seen_max) * 3);
    add("cubes", per.cubes * double(seen_max) * 3);
    // These fields depend on each other: `count` is the 3 used for the units and the kill pay,
    // `kills` is the length of `seen`, `element` comes from `seed`, and `day` matches the
    // adventure's own below. Change them together.
    Dict run{{"id", 1},
             {"mode", "cinder_mine"},
             {"rule", cm::RULE_V3},
             {"area", area},
             {"floor", cm::floor_of(area)},
             {"count", 3},
             {"day", 20000},
             {"fingerprint", "f"},
             {"seed", seed},
             {"rng", seed},
             {"rolls", 0},
             {"pity", 0},
             {"elapsed", 55.0},
             {"seen", seen},
             {"boxes", boxes},
             {"kills", seen_max},
             {"kill_stones", Dict{}},
             {"element", element},
             {"scroll", Dict{{"gold", 1}, {"xp", 1}, {"cube", 1}}},
             {"reward", reward}};
    Dict adventure = adventure_schema::empty();
    adventure["day"] = 20000;
    adventure["seq"] = 1;
    Dict mine = cm::empty();
    mine["active"] = std::move(run);
    adventure["mine"] = std::move(mine);
    return adventure;
}

void BM_MineRecordCheckLongestRun(benchmark::State &st) {
    test_support::GameFixture fx;
    ContentDB db(fx.pack);
    const cm::AreaTable &t = cm::areas(&db);
    const Dict adventure = longest_mine_record(t);
    SaveCheck first;
    // Checked once untimed, so a refused record is reported with its reason instead of being
    // measured.
    if (!cm::valid(adventure, t, first))
        st.SkipWithError(first.reason.c_str());
    for (auto _ : st) {
        // A fresh result for each pass, so nothing carries over from the one before.
        SaveCheck check;
        benchmark::DoNotOptimize(cm::valid(adventure, t, check));
    }
    st.counters["seen"] = double(cm::max_seen(t, cm::area_count(t)));
}
BENCHMARK(BM_MineRecordCheckLongestRun)->Unit(benchmark::kMicrosecond);

void BM_NineChapterRuntimes(benchmark::State &st) {
    test_support::GameFixture fx;
    auto db = std::make_shared<const ContentDB>(fx.pack);
    for (auto _ : st)
        for (const auto &[id, gate] : adventure_runtime::GATES) {
            // One pass makes and destroys a runtime for each gate, so the reported time covers the
            // whole set; the content is loaded once, outside the loop, and shared.
            AdventureRuntime rt(db, &fx.server, id);
            benchmark::DoNotOptimize(rt.configured());
        }
}
BENCHMARK(BM_NineChapterRuntimes)->Unit(benchmark::kMicrosecond);

} // namespace
