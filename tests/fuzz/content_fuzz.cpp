// The content loader over the shipped tables with one replaced by the input (its first byte names
// which, the rest is the text); when the content loads, a new character and two seconds of ticks.
// An input whose first byte has its high bit set goes on to a long fight: the character grown late,
// then a walk over stages of every terminal kind, each boss fought out after its field, the first and
// the last field run to their next cycle, with skills cast on their own. The short fight keeps the
// rate up for the rest. A text that is no JSON record stops before the database is built, and the
// database takes the documents the shipped root loaded once, so a run reads only the ten tables.

#include "base/log.h"
#include "combat/catalogue_skill_runtime.h"
#include "combat/combat_state.h"
#include "fuzz_world.h"
#include "save/crash_file_system.h"
#include "support/game_probe.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// One function per table, so each table's seed (the shipped text, the same content for every table)
// reaches code of its own and the fuzzer keeps them all.
template <size_t N> [[gnu::noinline]] const std::string &table() {
    return fuzz_world::tables()[N];
}

template <size_t... N> const std::string &table_named(uint8_t byte, std::index_sequence<N...>) {
    const size_t index = byte % sizeof...(N);
    const std::string *name = nullptr;
    ((index == N ? (name = &table<N>(), 0) : 0), ...);
    return *name;
}

// A tenth of a second a step: the walk's timers, waves and bosses come round in a third of the steps
// a 30-frame second would take.
constexpr double STEP = 0.1;
// A leader, a miniboss, a boss and a region boss of the first region, then the next region's first.
constexpr int STAGES[] = {1, 5, 10, 20, 21};
// Bounds on each part of a stage, so a fight that never ends cannot stall the run.
constexpr int CYCLE_TICKS = 200;
constexpr int FIELD_TICKS = 40;
constexpr int BOSS_TICKS = 200;

void step(fuzz_world::Clocks &clocks, GameState &game, double dt) {
    clocks.clock.advance_ms(dt * 1000.0);
    game.tick(dt);
}

int64_t field_run(const GameState &game) {
    return json::whole(json::rec(game.state(), "field_cycle"), "run");
}

// The new hero grown far: levels, training, the best stage well ahead and a carried item of each of
// the first two dozen kinds (hundreds would make every stat pass and save slow).
void grow(GameState &game) {
    SavedState &s = game.state();
    s["level"] = 2400;
    s["highest_stage"] = 1200;
    s["training"] = Dict{{"attack", 150000},          {"health", 140000},        {"recovery", 90000},
                         {"crit_chance", 800},        {"crit_multiplier", 6000}, {"death_strike", 40},
                         {"death_strike_chance", 300}};
    List inventory;
    for (const auto &entry : game.data()->items) {
        if (inventory.size() >= 24)
            break;
        const std::string uid = "i" + std::to_string(inventory.size() + 1);
        inventory.emplace_back(Dict{{"uid", uid},
                                    {"item_id", entry.key()},
                                    {"level", 1 + int64_t(inventory.size() % 10)},
                                    {"upgrade", int64_t(inventory.size() % 11)},
                                    {"affixes", List{Dict{{"id", "attack_percent"}, {"value", 2.5}}}},
                                    {"locked", false},
                                    {"spent_iron", 0},
                                    {"spent_gold", 0}});
    }
    GameProbe(game).uid() = int64_t(inventory.size());
    s["inventory"] = std::move(inventory);
    game.recalculate();
}

void long_fight(fuzz_world::Clocks &clocks, GameState &game) {
    grow(game);
    // Every catalogue skill learned, and as many slotted as the hero has room for, one of each kind
    // of trigger first; automatic casting on, as the AUTO gear sets it, so each fires when it is due.
    const catalogue_skill_runtime::Catalogue &catalogue = *game.data()->catalogue_skills;
    Dict &ranks = json::rec_mut(game.state(), "skill_ranks");
    std::vector<const catalogue_skill_runtime::Row *> learned;
    for (const auto &entry : game.data()->skills)
        if (const catalogue_skill_runtime::Row *row = catalogue.find(entry.key()); row && row->needs_slot) {
            ranks[entry.key()] = 1;
            learned.push_back(row);
        }
    std::vector<const catalogue_skill_runtime::Row *> order;
    for (const catalogue_skill_runtime::Row *row : learned)
        if (std::none_of(order.begin(), order.end(), [&](auto *r) { return r->trigger == row->trigger; }))
            order.push_back(row);
    for (const catalogue_skill_runtime::Row *row : learned)
        if (std::find(order.begin(), order.end(), row) == order.end())
            order.push_back(row);
    List slots;
    for (const catalogue_skill_runtime::Row *row : order)
        if (int64_t(slots.size()) < game.active_skill_capacity())
            slots.emplace_back(row->id);
    game.state()["skill_slots"] = std::move(slots);
    game.state()["auto_skills"] = true;
    for (int number : STAGES) {
        // Only the last stage saves, through the game's own saves of its field cycle and its victory:
        // a save after every change of the walk would check much the same state against the same
        // content again and again, and the fight would wait for each.
        game.set_auto_save_enabled(number == std::end(STAGES)[-1]);
        if (!game.data()->has_stage(number) || !json::flag(game.begin_stage(number), "ok"))
            continue;
        // The first and the last field are cleared as fast as they stand in, through their waves,
        // walks and chest to the next cycle; the others are fought a while, skills and all.
        const bool cycle = number == STAGES[0] || number == std::end(STAGES)[-1];
        const int64_t run = field_run(game);
        for (int i = 0; i < (cycle ? CYCLE_TICKS : FIELD_TICKS) && field_run(game) == run; ++i) {
            if (cycle)
                for (Enemy &e : game.combat().enemies)
                    e.hp = 0.0;
            step(clocks, game, STEP);
        }
        if (!json::flag(game.begin_stage_boss(), "ok"))
            continue;
        for (int i = 0; i < BOSS_TICKS && game.combat().phase() == FightPhase::Fighting; ++i)
            step(clocks, game, STEP);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return -1;
    log_line::TestSink quiet;
    const uint8_t selector = data[0] & uint8_t(~fuzz_world::LONG_FIGHT);
    const std::string &table = table_named(selector, std::make_index_sequence<fuzz_world::TABLE_COUNT>());
    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    // Most mutations of a table's text are no JSON at all. The loader meets such a table with the one
    // line "not a JSON record", whatever the text, so only the parser learns from it: the database is
    // not built for it, and it does not join the corpus to breed more of its kind.
    if (!json::parse_object(text).ok())
        return -1;
    fuzz_world::ReplacedTable pack(fuzz_world::shipped(), table, text);
    auto content = std::make_shared<const ContentDB>(pack, fuzz_world::shipped_content());
    if (!content->errors.empty())
        return 0;
    crash_test::CrashFileSystem files;
    fuzz_world::Clocks clocks;
    GameState game(fuzz_world::services(files, pack, clocks), content);
    std::string root;
    for (const auto &entry : content->classes)
        if (entry.value().is_object() && json::whole(entry.value().get_object(), "tier", -1) == 0) {
            root = std::string(entry.key());
            break;
        }
    if (root.empty() || !json::flag(game.new_game("female", root), "ok"))
        return 0;
    for (int frame = 0; frame < 120; ++frame)
        step(clocks, game, 1.0 / 60.0);
    if (data[0] & fuzz_world::LONG_FIGHT)
        long_fight(clocks, game);
    return 0;
}
