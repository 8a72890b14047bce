/*
 * Runs an endless chain of tasks: it reads the chain from content, measures the player's progress
 * in the current task and pays it out. `read` turns the document into steps, labels and routes;
 * `step_def` gives the row for any index, and `current` joins that row with the saved record and
 * the game state into one task. `claim` pays a finished task, moves the index on and stores the
 * next task's starting count as `base`. Counted kinds are measured as the lifetime counter less
 * that `base`; other kinds read the game state directly. Kills and casts enter through `bump`.
 */
#include "quests/guide_quests.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "quests/wanted_hunts.h"
#include "shop/ad_items.h"

#include <algorithm>
#include <cmath>

namespace guide_quests {

namespace {

using content_error::Fields;

constexpr double NEED_MAX = 1e12;
constexpr double REWARD_MAX = 1e9;
constexpr int64_t ROUTE_MAX = 9;
constexpr std::string_view DUNGEON_GATES[] = {"cinder_mine", "hollow_cave", "mourning_rift", "unslain_ember",
                                              "vigil_grove"};

bool known_kind(std::string_view kind) {
    return std::find(KINDS.begin(), KINDS.end(), kind) != KINDS.end();
}

bool counted(std::string_view kind) {
    return std::find(COUNTERS.begin(), COUNTERS.end(), kind) != COUNTERS.end();
}

// A label names the need once as "%d", or not at all; nothing else may look like a placeholder.
bool label_ok(std::string_view label) {
    // Every '%' is a mark, and one followed by 'd' is also a fill. "Kill %d" gives 1 and 1 and
    // passes; "100%%" gives 2 and 0 and is refused, as is a text with two "%d".
    size_t marks = 0, fills = 0;
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] != '%')
            continue;
        ++marks;
        if (i + 1 < label.size() && label[i + 1] == 'd') {
            ++fills;
            ++i;
        }
    }
    return marks == fills && fills <= 1;
}

// Growth compounds at 10% a block and starts from the listed need, not from an earlier grown one.
// Rounding up lets small needs move too: 5 becomes 6 in block 1 (5.5) and 7 in block 2 (6.05). A
// need of 0 or less comes back unchanged.
int64_t grown(double need, int64_t block) {
    if (need <= 0.0)
        return int64_t(need);
    const double v = std::ceil(need * std::pow(1.1, double(block)));
    // A far block leaves the range a whole number can hold: the need stops at 2^53 first.
    if (!(v < double(GROWN_MAX)))
        return GROWN_MAX;
    return int64_t(v);
}

// Linear growth, for stage needs and for rewards: a stage need of 40 with step 30 is 100 in block
// 2.
int64_t plus_saturated(int64_t base, int64_t step, int64_t block) {
    // block < 2^61 and step <= 250, so the product stays inside 64 bits before the clamp.
    const __int128 v = __int128(base) + __int128(step) * __int128(block);
    return int64_t(std::min<__int128>(v, GROWN_MAX));
}

// Answers progress in the units of the row's need. A counted kind can come out negative, when its
// counter stands below the saved base, and is not cut here. Equipping gear and promotion give only
// 1 or 0, so their rows can be met only with a need of at most 1.
int64_t progress(const GameState &game, const Dict &record, std::string_view kind) {
    const Dict &state = game.state();
    if (counted(kind))
        return counter(state, kind) - std::clamp<int64_t>(json::whole(record, "base", 0), 0, GROWN_MAX);
    // Both "train_" and "equip_" are six characters long, so `substr(6)` leaves the key of the
    // record: "train_attack" reads "attack" and "equip_weapon" reads "weapon".
    if (kind.starts_with("train_"))
        return json::whole(json::rec(state, "training"), kind.substr(6), 0);
    if (kind == "level")
        return json::whole(state, "level", 1);
    if (kind == "growth_str")
        return json::whole(json::rec(json::rec(state, "growth_points"), "spent"), "str", 0);
    if (kind == "stage")
        return json::whole(state, "highest_stage", 0);
    if (kind == "summon_weapon")
        return json::whole(json::rec(state, "economy_balance_v2"), "weapon_draws", 0);
    if (kind == "summon_accessory")
        return json::whole(json::rec(state, "economy_balance_v2"), "accessory_draws", 0);
    if (kind == "equip_weapon" || kind == "equip_accessory") {
        const Dict &equipped = json::rec(json::rec(state, "equipment_collection"), "equipped");
        return json::text(equipped, kind.substr(6)).empty() ? 0 : 1;
    }
    if (kind == "learn_skill")
        return int64_t(json::rec(state, "skill_ranks").size());
    if (kind == "equip_skill") {
        int64_t n = 0;
        for (const Value &v : json::list(state, "skill_slots"))
            if (v.is_string() && !v.get_string().empty())
                ++n;
        return n;
    }
    if (kind == "promotion")
        return json::whole(json::rec(state, "promotion"), "rank", 0) >= 1 || counter(state, "trial") > 0 ? 1
                                                                                                         : 0;
    return 0;
}

} // namespace

// Problems are collected over the whole document, not stopped at. `errors` may already hold
// earlier lines, so only growth beyond `before` marks this document as faulty. One problem
// anywhere, even in a label or route, empties `steps`, and without steps `current` reports no
// task.
Document read(const Dict &d, std::vector<std::string> &errors) {
    Document doc;
    const Fields top{PATH, d, "", errors};
    const size_t before = errors.size();
    const List *rows = top.each_record("steps", true, [&](size_t, const Fields &row) {
        Step step;
        row.text("kind", step.kind, true, false);
        if (!step.kind.empty() && !known_kind(step.kind))
            row.fail("kind", "not a task kind");
        double need = 0, reward = 0;
        row.real("need", need, 0.0, NEED_MAX, true);
        row.real("reward", reward, 0.0, REWARD_MAX, true);
        // Read as whole numbers, cut toward zero.
        step.need = int64_t(need);
        step.reward = int64_t(reward);
        doc.steps.push_back(std::move(step));
    });
    if (rows && int64_t(rows->size()) < REPEAT)
        top.fail("steps", fill("fewer than %d rows", {REPEAT}));
    if (const Value *labels = top.present("labels", true)) {
        if (!labels->is_object())
            top.fail("labels", "not a record");
        else
            for (const auto &kv : labels->get_object()) {
                const std::string kind(kv.key());
                if (!known_kind(kind))
                    top.fail("labels." + kind, "not a task kind");
                else if (!kv.value().is_string())
                    top.fail("labels." + kind, "not a text");
                else if (!label_ok(kv.value().get_string()))
                    top.fail("labels." + kind, "holds a placeholder other than one \"%d\"");
                else
                    doc.labels[kind] = std::string(kv.value().get_string());
            }
    }
    if (const Value *routes = top.present("routes", true)) {
        if (!routes->is_object())
            top.fail("routes", "not a record");
        else {
            const Fields each{PATH, routes->get_object(), "routes.", errors};
            for (const auto &kv : routes->get_object()) {
                const std::string kind(kv.key());
                int64_t route = 0;
                if (!known_kind(kind))
                    each.fail(kind, "not a task kind");
                else if (each.whole(kind, route, 0, ROUTE_MAX, true))
                    doc.routes[kind] = route;
            }
        }
    }
    doc.loaded = errors.size() == before;
    if (!doc.loaded)
        doc.steps.clear();
    return doc;
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return content_error::load_read<Document>(files, PATH, errors, read);
}

// Maps an endless index onto the list. With 12 rows, indexes 0 to 11 are the rows themselves; 12
// is row 7 in block 1, 16 is row 11 in block 1, and 17 is row 7 again in block 2. The row is
// copied before it is grown, so the document stays as read. A negative index counts as 0.
Step step_def(const Document &d, int64_t index) {
    const int64_t length = int64_t(d.steps.size());
    if (length == 0)
        return {};
    index = std::max<int64_t>(index, 0);
    if (index < length)
        return d.steps[size_t(index)];
    // A list shorter than REPEAT repeats as a whole, which keeps the start of the tail from going
    // below 0.
    const int64_t rows = std::min(REPEAT, length);
    const int64_t block = (index - length) / rows + 1;
    Step step = d.steps[size_t(length - rows + (index - length) % rows)];
    // Stages rise by a fixed 30 a block instead of compounding, and the two critical trainings
    // stop at their caps however far the chain runs.
    if (step.kind == "stage")
        step.need = plus_saturated(step.need, 30, block);
    else if (step.kind == "train_crit_chance")
        step.need = std::min(CRIT_CHANCE_CAP, grown(double(step.need), block));
    else if (step.kind == "train_crit_multiplier")
        step.need = std::min(CRIT_MULTIPLIER_CAP, grown(double(step.need), block));
    else
        step.need = grown(double(step.need), block);
    step.reward = plus_saturated(step.reward, 250, block);
    return step;
}

Dict view(const Dict &state) {
    if (const Value *v = state.if_contains(KEY); v && v->is_object())
        return v->get_object();
    return Dict{{"version", 1}, {"revision", 0}, {"step", 0}, {"base", 0}, {"counters", Dict{}}};
}

int64_t counter(const Dict &state, std::string_view kind) {
    if (kind == "ad")
        return ad_items::watched(state);
    const Value *record = state.if_contains(KEY);
    if (!record || !record->is_object())
        return 0;
    return std::clamp<int64_t>(json::whole(json::rec(record->get_object(), "counters"), kind, 0), 0,
                               COUNTER_MAX);
}

// Adds only what still fits under COUNTER_MAX: with 999,999,999,998 held, an amount of 5 adds 2.
// Zero and negative amounts return before the record is made.
void bump(SavedState &state, std::string_view kind, int64_t amount) {
    if (amount <= 0)
        return;
    Value *present = state.if_contains(KEY);
    if (!present || !present->is_object()) {
        state[KEY] = view(Dict{});
        present = state.if_contains(KEY);
    }
    Dict &counters = json::rec_mut(present->get_object(), "counters");
    const int64_t held = std::clamp<int64_t>(json::whole(counters, kind), 0, COUNTER_MAX);
    counters[kind] = held + std::min(amount, COUNTER_MAX - held);
}

bool adventure_open(const GameState &game) {
    if (wanted_hunts::region_open(game, 0))
        return true;
    for (std::string_view gate : DUNGEON_GATES)
        if (content_unlocks::open(game, gate))
            return true;
    return false;
}

Task current(const GameState &game) {
    return current(game, doc(game));
}

Task current(const GameState &game, const Document &d) {
    Task task;
    if (d.steps.empty())
        return task;
    const Dict record = view(game.state());
    task.known = true;
    task.index = std::clamp<int64_t>(json::whole(record, "step", 0), 0, GROWN_MAX);
    Step step = step_def(d, task.index);
    // The cap comes after the growth, so even a far block asks for no more than ADVENTURE_CAP.
    if (step.kind == "adventure")
        step.need = std::min(step.need, ADVENTURE_CAP);
    int64_t raw = progress(game, record, step.kind);
    // With no adventure content open the task could not be played, so it counts as finished and
    // the chain can move on.
    if (step.kind == "adventure" && !adventure_open(game))
        raw = step.need;
    const auto label = d.labels.find(step.kind);
    const std::string tmpl = label == d.labels.end() ? "%d" : label->second;
    task.text = tmpl.find("%d") != std::string::npos ? fill(tmpl, {step.need}) : tmpl;
    const auto route = d.routes.find(step.kind);
    task.route = route == d.routes.end() ? 0 : route->second;
    task.value = std::min(raw, step.need);
    task.done = raw >= step.need;
    task.kind = std::move(step.kind);
    task.need = step.need;
    task.reward = step.reward;
    return task;
}

// The snapshot is taken before the first change, then the wallet is paid and the record moved on,
// and the commit receives the snapshot with them. A second call finds the next task and pays only
// if that one is done as well.
Dict claim(GameState &game) {
    const Task task = current(game);
    if (!task.known || !task.done)
        return game.result(false, NOT_FINISHED);
    Dict snapshot = game.path_transaction_snapshot();
    Dict &wallets = json::rec_mut(game.state(), "wallets");
    const int64_t held = std::clamp<int64_t>(json::whole(wallets, "diamond", 0), 0, GameState::CURRENCY_CAP);
    // A wallet near the cap takes only what fits: with room for 30 and a reward of 100, 30 is
    // credited.
    const int64_t credited = std::min(GameState::CURRENCY_CAP - held, task.reward);
    wallets["diamond"] = held + credited;
    Dict record = view(game.state());
    const int64_t next = std::min(task.index + 1, GROWN_MAX);
    const std::string kind = step_def(doc(game), next).kind;
    record["version"] = 1;
    record["step"] = next;
    // The next task counts from the present lifetime count: with 240 kills now and a need of 50,
    // it is done at 290. Kinds that are not counted get 0 and may be finished at once if the
    // player already has what they ask.
    record["base"] = counted(kind) ? counter(game.state(), kind) : 0;
    record["revision"] =
        std::min(std::clamp<int64_t>(json::whole(record, "revision", 0), 0, GROWN_MAX) + 1, GROWN_MAX);
    if (!record.contains("counters") || !record.at("counters").is_object())
        record["counters"] = Dict{};
    game.state()[KEY] = std::move(record);
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, NOT_SAVED);
    // Reported once the claim is saved, and only what reached the wallet.
    game.analytics().earn("diamond", credited, SYSTEM);
    return game.result(true, fill(PAID, {task.reward}), Dict{{"reward", task.reward}});
}

// Uses the limits that `claim` and `bump` stop at, GROWN_MAX and COUNTER_MAX, so the numbers they
// write stay within these bounds.
bool valid(const Dict &state, SaveCheck &check) {
    using namespace validator_kit;
    return record_or_absent(state, KEY, check, [&](const Dict &d) {
        const Value *version = d.if_contains("version");
        if (!version || !number_in(version, 1.0, 1.0))
            return fail(check, KEY, "version must be 1");
        for (const char *key : {"step", "base", "revision"})
            if (!whole_in(d.if_contains(key), 0.0, double(GROWN_MAX)))
                return fail(check, KEY, fill("%s must be a whole number from 0 to 2^53", {key}));
        const Value *counters = d.if_contains("counters");
        if (!is_record(counters))
            return fail(check, KEY, "counters must be a record");
        for (const auto &kv : counters->get_object())
            if (!number_in(&kv.value(), 0.0, double(COUNTER_MAX)))
                return fail(check, KEY, "every counter must be a number from 0 to 1e12");
        return true;
    });
}

void count_kill(GameState &game, int64_t /*stage*/) {
    bump(game.state(), "kill");
}

void count_cast(GameState &game, std::string_view /*id*/) {
    bump(game.state(), "use_skill");
}

} // namespace guide_quests
