/*
 * Runs boss trials in chains of grades: reads them from a content document, decides whether the
 * next grade may be entered, sets up the fight and records a win. The state holds one mark per
 * chain under KEY; stat bonuses and the Deathblow cap are worked out again from those marks and
 * the document whenever they are asked for. The document is loaded first and then resolved against
 * the boss table. In play, status gates start, and settle takes the finished run and moves the
 * mark. The save check judges the same record by the same helpers.
 */
#include "growth/morvane_lore.h"

#include "base/big_number.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "combat/enemy.h"
#include "combat/game_fight.h"
#include "game/catalogue_stage_curve.h"
#include "game/content_db.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>

namespace morvane_lore {

namespace {

// Bounds that keep every cap sum exact in 64 bits.
constexpr int64_t LORE_MAX_GRADES = 1000;
constexpr int64_t LORE_MAX_CAP = 1'000'000'000;
// The cap sums use g * (g + 1) / 2 steps: 1000 grades make 500,500 steps, so at this limit one sum
// reaches 500,500,000,000, far inside 64 bits.
constexpr int64_t LORE_MAX_STEP = 1'000'000;
constexpr int64_t LORE_MAX_NEED = 1'000'000'000;
constexpr double LORE_MAX_STAGE = 1'000'000.0;

// Reads on after a fault, so that one pass reports as many errors as it can. The caller always
// gets a document, perhaps a partial one, and has to look at loaded to tell.
Document read_lore_document(FileSystem &files, std::vector<std::string> &errors) {
    Document d;
    const content_cache::Document read = content_error::required(files, PATH, errors);
    if (!read.ok())
        return d;
    // The list may already hold errors from elsewhere; only those added from here on decide
    // whether this document counts as loaded.
    const size_t before = errors.size();
    const content_error::Fields top{PATH, read.doc, "", errors};
    top.whole("base_cap", d.base_cap, 0, LORE_MAX_CAP, true);
    top.whole("grade_cap_step", d.grade_cap_step, 0, LORE_MAX_STEP, false);
    top.whole("beyond_cap_step", d.beyond_cap_step, 0, LORE_MAX_STEP, false);
    top.real("boss_health_factor", d.boss_health_factor, 0.0, 1e12, false);

    const Value *chains = read.doc.if_contains("chains");
    const Value *bosses = read.doc.if_contains("bosses");
    if (!chains || !chains->is_object())
        top.fail("chains", chains ? "not a record" : "missing");
    if (!bosses || !bosses->is_object())
        top.fail("bosses", bosses ? "not a record" : "missing");
    for (size_t c = 0; c < ALL.size(); ++c) {
        const std::string name(ALL[c]);
        if (bosses && bosses->is_object()) {
            const Value *id = bosses->get_object().if_contains(name);
            if (!id || !id->is_string() || id->get_string().empty())
                top.fail("bosses." + name, id ? "not a non-empty text" : "missing");
            else
                d.bosses[c] = std::string(id->get_string());
        }
        // A missing or malformed record was reported once above, so it is not reported again for
        // every chain.
        if (!chains || !chains->is_object())
            continue;
        const Value *list = chains->get_object().if_contains(name);
        if (!list || !list->is_array() || list->get_array().empty() ||
            int64_t(list->get_array().size()) > LORE_MAX_GRADES) {
            top.fail("chains." + name,
                     list ? fill("not a list of 1 to %d grades", {LORE_MAX_GRADES}) : "missing");
            // The chain stays empty, which the length comparison below skips and which later reads
            // as a chain of no grades.
            continue;
        }
        const List &rows = list->get_array();
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string where = fill("chains.%s[%d]", {name, int64_t(i)});
            const Dict *row = rows[i].if_object();
            if (!row) {
                errors.push_back(content_error::line(PATH, where, "not a record"));
                continue;
            }
            const content_error::Fields f{PATH, *row, where + ".", errors};
            Grade g;
            f.whole("need", g.need, 0, LORE_MAX_NEED, true);
            // Chains past the end of CHAINS raise no trained stat, so no reward is read for them.
            if (c < CHAINS.size())
                f.real("catalogue_reward", g.catalogue_reward, 0.0, 1e300, true);
            // A stage may have a fraction; boss_health then lands between two whole stages.
            f.real("stage", g.stage, 1.0, LORE_MAX_STAGE, true);
            f.real("seconds", g.seconds, 1.0, 3600.0, true);
            d.chains[c].push_back(g);
        }
    }
    // Equal lengths let death_strike_max count the grades of one chain for all of them. Empty
    // chains are left out because their fault has already been reported.
    for (size_t c = 1; c < ALL.size(); ++c)
        if (!d.chains[c].empty() && !d.chains[0].empty() && d.chains[c].size() != d.chains[0].size())
            top.fail("chains." + std::string(ALL[c]), "not as many grades as might");
    d.loaded = errors.size() == before;
    return d;
}

Dict lore_fresh_view() {
    return Dict{{"version", 1}, {"revision", 0}, {"cleared", Dict{}}};
}

// Base enemy health of a stage: the stage curve's, continued past its end; a catalogue without the
// curve keeps the stage record's own.
double lore_stage_health(const ContentDB &db, int64_t number) {
    const catalogue_stage_curve::Curve &curve = catalogue_stage_curve::curve(db);
    if (catalogue_stage_curve::active(curve))
        return catalogue_stage_curve::value(curve, "hp", number);
    // The clamp comes before the narrowing to int. boss_health also asks for the stage after its
    // own, so 1,000,001 can arrive here and reads as 1,000,000.
    const StageRecord held = db.stage(int(std::clamp<int64_t>(number, 1, 1'000'000)));
    return std::max(1.0, json::num(json::rec(*held, "base_enemy_stats"), "health", 1.0));
}

int64_t lore_training_level(const Dict &state, std::string_view stat) {
    return std::max<int64_t>(0, json::whole(json::rec(state, "training"), stat));
}

} // namespace

// The index is shared by ALL, TITLE and the chains and bosses of the document. CHAINS, STAT and
// STAT_NAME use it too, so CHAINS must stay the leading part of ALL in the same order.
std::optional<size_t> chain_index(std::string_view chain) {
    for (size_t i = 0; i < ALL.size(); ++i)
        if (ALL[i] == chain)
            return i;
    return std::nullopt;
}

// The type is erased here and restored by resolve, so both must name the same Document.
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return std::make_shared<const Document>(read_lore_document(files, errors));
}

// Runs against the finished boss table. An empty id is skipped, as loading has already reported
// it.
void resolve(const ContentDB &db, const void *loaded, std::vector<std::string> &errors) {
    const Document &d = content_document::of<Document>(loaded);
    for (size_t c = 0; c < ALL.size(); ++c)
        if (!d.bosses[c].empty() && !db.bosses.contains(d.bosses[c]))
            errors.push_back(content_error::line(PATH, "bosses." + std::string(ALL[c]),
                                                 "names no boss of the boss table: " + d.bosses[c]));
}

// Returns a copy, never a reference into the state: settle edits it freely and stores it back. A
// record that is absent or not an object reads as a fresh one.
Dict view(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v && v->is_object() ? v->get_object() : lore_fresh_view();
}

int64_t grades(const Document &d, std::string_view chain) {
    const std::optional<size_t> i = chain_index(chain);
    return i ? int64_t(d.chains[*i].size()) : 0;
}

// The mark is held between 0 and the chain's length in the document, so a save with mark 12 reads
// as 10 when the chain has 10 grades. An unknown chain has length 0 and gives 0.
int64_t cleared(const Document &d, const Dict &state, std::string_view chain) {
    const Value *v = state.if_contains(KEY);
    if (!v || !v->is_object())
        return 0;
    return std::clamp<int64_t>(json::whole(json::rec(v->get_object(), "cleared"), chain), 0,
                               grades(d, chain));
}

// Grades count from 1, so grade 1 is element 0. Null for grade 0 means nothing is cleared yet, and
// null past the end means the chain is done; callers rely on both. The pointer leads into the
// document and must not outlive it.
const Grade *row(const Document &d, std::string_view chain, int64_t grade) {
    const std::optional<size_t> i = chain_index(chain);
    if (!i || grade < 1 || grade > int64_t(d.chains[*i].size()))
        return nullptr;
    return &d.chains[*i][size_t(grade - 1)];
}

// A grade is complete once every chain in CHAINS has cleared it, so the slowest chain decides:
// marks 5, 3 and 4 give 3.
int64_t complete(const Document &d, const Dict &state) {
    int64_t lowest = INT64_MAX;
    for (std::string_view chain : CHAINS)
        lowest = std::min(lowest, cleared(d, state, chain));
    return lowest;
}

double reward(const Document &d, std::string_view chain, int64_t grade) {
    if (chain == "beyond")
        return 0.0;
    const Grade *g = row(d, chain, grade);
    return g ? g->catalogue_reward : 0.0;
}

Dict bonuses(const Document &d, const Dict &state) {
    Dict out{{"attack", 0.0}, {"health", 0.0}, {"recovery", 0.0}};
    for (size_t c = 0; c < CHAINS.size(); ++c) {
        double sum = 0.0;
        const int64_t n = cleared(d, state, CHAINS[c]);
        for (int64_t g = 1; g <= n; ++g)
            sum += reward(d, CHAINS[c], g);
        // A thousand rewards of at most 1e300 still add up to a finite double, so limiting the sum
        // once at the end is enough.
        out[STAT[c]] = std::min(sum, 1e300);
    }
    return out;
}

// Grade n is worth n steps, so complete grade 3 adds 1 + 2 + 3 = 6 times grade_cap_step; beyond
// adds its own steps in the same way. The result is -1 when the document did not load, since 0 is
// a possible base cap.
int64_t death_strike_cap(const Document &d, const Dict &state) {
    if (!d.loaded)
        return -1;
    const int64_t g = complete(d, state);
    const int64_t b = cleared(d, state, "beyond");
    return d.base_cap + d.grade_cap_step * (g * (g + 1) / 2) + d.beyond_cap_step * (b * (b + 1) / 2);
}

int64_t death_strike_max(const Document &d) {
    if (!d.loaded)
        return -1;
    const int64_t n = grades(d, "beyond");
    return d.base_cap + (d.grade_cap_step + d.beyond_cap_step) * (n * (n + 1) / 2);
}

int64_t death_strike_max(const ContentDB &db) {
    return death_strike_max(doc(&db));
}

// Judges the grade after the last one cleared. The reason is "done" when there is no such grade,
// "need" when the requirement is not met and empty when the trial is open.
Status status(const GameState &game, std::string_view chain) {
    const Document &d = doc(game);
    const Dict &state = game.state();
    Status s;
    s.grade = cleared(d, state, chain) + 1;
    s.row = row(d, chain, s.grade);
    if (!s.row) {
        s.reason = "done";
        return s;
    }
    const std::optional<size_t> i = chain_index(chain);
    // A row was found, so the chain is known and the index holds a value. Beyond is measured by
    // the grade complete in all chains, the others by the training level of their stat.
    s.have = chain == "beyond" ? complete(d, state) : lore_training_level(state, STAT[*i]);
    s.need = s.row->need;
    s.ok = s.have >= s.need;
    s.reason = s.ok ? "" : "need";
    return s;
}

bool any_ready(const GameState &game) {
    return std::any_of(ALL.begin(), ALL.end(), [&](std::string_view c) { return status(game, c).ok; });
}

// Health grows by a constant ratio between two whole stages. For stage 2.5 with 100 at stage 2 and
// 144 at stage 3, it is 100 * 1.44^0.5 = 120, before the document's factor. The ratio is held to
// at least 1, so a drop in the curve never lowers it. Without a row or game data the result is 0.
double boss_health(const GameState &game, std::string_view chain, int64_t grade) {
    const Document &d = doc(game);
    const Grade *g = row(d, chain, grade);
    if (!g || !game.data())
        return 0.0;
    const double s = g->stage;
    const int64_t lo = std::max<int64_t>(1, int64_t(std::floor(s)));
    const double a = lore_stage_health(*game.data(), lo);
    const double b = lore_stage_health(*game.data(), lo + 1);
    const double grown = a * std::pow(std::max(1.0, b / std::max(1.0, a)), s - double(lo));
    return std::min(grown * d.boss_health_factor, 1e300);
}

Dict start(GameState &game, std::string_view chain) {
    const std::optional<size_t> i = chain_index(chain);
    // Asked before status, which would report an unknown chain as done.
    if (!i)
        return game.result(false, "Unknown trial.");
    const Document &d = doc(game);
    const Status s = status(game, chain);
    if (!s.ok) {
        if (s.reason == "done")
            return game.result(false, "Every grade is mastered.");
        if (chain == "beyond")
            return game.result(false, fill("Complete grade %d first.", {s.grade}));
        return game.result(false, fill("Requires %s Lv %d.", {STAT_NAME[*i], s.need}));
    }
    CombatState &c = game.combat();
    // Everything above only reads; past this check the running fight is torn down, so a refusal
    // must come before it.
    if (c.phase() != FightPhase::Fighting || c.mode != FightMode::Field)
        return game.result(false, "Enter from a field stage.");

    game.fight().cancel_normal_action("dungeon_enter");
    game.fight().spawn_queue().clear();
    // Emptied before start_terminal, so that the loop below finds the enemies of this fight and
    // not leftovers from the field.
    c.enemies.clear();
    c.mode = FightMode::Dungeon;
    c.dungeon = DungeonRun{};
    c.dungeon.id = "morvane_lore";
    c.dungeon.kind = DungeonKind::Lore;
    c.dungeon.chain = std::string(chain);
    c.dungeon.grade = s.grade;
    c.dungeon.level = s.grade;
    c.dungeon.seconds = s.row->seconds;
    c.wave_anchor = c.hero_position.x;
    c.boss_telegraph = {};
    c.terminal_started = false;
    const std::string title(TITLE[*i]);
    game.fight().start_terminal(Dict{{"kind", "boss"},
                                     {"id", "lore_" + std::string(chain)},
                                     {"name_en", fill("%s %d", {title, s.grade})},
                                     {"boss_id", d.bosses[*i]}});
    // The boss must already stand in the enemy list, because its health is replaced there.
    const double health = boss_health(game, chain, s.grade);
    double boss_hp = 0.0;
    for (Enemy &e : game.combat().enemies) {
        if (e.id != d.bosses[*i])
            continue;
        e.hp = e.max_hp = health;
        // The lore boss never strikes back.
        e.attack = 0.0;
        e.interval = e.attack_timer = 99'999.0;
        boss_hp = std::max(boss_hp, e.max_hp);
    }
    // settle divides the damage by this value to tell how much of the boss was beaten.
    game.combat().dungeon.boss_hp = boss_hp;
    game.recalculate();
    // Filled after the recalculation, so that the hero starts with the full maximum it leaves.
    game.combat().hero_hp = game.combat().hero_max_hp;
    game.emit_combat(DungeonStartEvent{"morvane_lore"});
    return game.result(true, fill("%s %d begins.", {title, s.grade}));
}

// A win moves the chain's mark, recalculates and commits; a loss changes no progress. Either way
// the result event and the change signal go out at the end.
void settle(GameState &game, const DungeonRun &dungeon, bool success) {
    const std::string &chain = dungeon.chain;
    const std::optional<size_t> i = chain_index(chain);
    const int64_t grade = dungeon.grade;
    const std::string title = i ? std::string(TITLE[*i]) : chain;
    // Whole percent, rounded down, so 99.9 % still reads 99. The lower bound of 1 avoids a
    // division by zero when no boss health was recorded.
    const double share = std::floor(100.0 * std::max(0.0, dungeon.damage) / std::max(1.0, dungeon.boss_hp));
    std::string message = fill("%s %d failed · %d%%", {title, grade, share});
    Dict paid;
    const Document &d = doc(game);
    if (success && i && row(d, chain, grade)) {
        // Taken before the first change to the state, as the commit below needs the state from
        // before the win.
        Dict snapshot = game.path_transaction_snapshot();
        Dict lore = view(game.state());
        const int64_t cap_before = death_strike_cap(d, game.state());
        Dict &marks = json::rec_mut(lore, "cleared");
        // The larger value wins, so settling a lower grade again never takes progress back.
        marks[chain] = std::max(cleared(d, game.state(), chain), grade);
        lore["revision"] = std::max<int64_t>(0, json::whole(lore, "revision")) + 1;
        game.state()[KEY] = std::move(lore);
        game.recalculate();
        // Often 0, as the cap rises only with the lowest chain. If the others stand at 3 and this
        // one goes from 2 to 3, the sum goes from 3 to 6 and the gain is 3 times grade_cap_step.
        const int64_t gain = death_strike_cap(d, game.state()) - cap_before;
        const double stat = reward(d, chain, grade);
        paid = Dict{{"chain", chain}, {"grade", grade}, {"stat", stat}, {"cap", gain}};
        message = fill("%s %d mastered", {title, grade});
        if (*i < CHAINS.size())
            message += fill(" · %s +%s", {STAT_NAME[*i], BigNumber::short_text(stat)});
        if (gain > 0)
            message += fill(" · Deathblow max Lv +%d", {gain});
        // On a failed commit the message and the reward are replaced, so the event does not
        // announce a payment that was not kept.
        if (!game.commit_path_transaction(std::move(snapshot))) {
            message = "The trial result could not be saved.";
            paid = Dict{};
        }
    }
    game.emit_combat(DungeonResultEvent{.id = "morvane_lore",
                                        .success = success,
                                        .reward = paid,
                                        .fraction = std::nullopt,
                                        .message = message});
    game.changed().emit();
}

// An absent record passes. The shape is checked first, because the later checks read the marks
// through cleared, which would quietly clamp bad numbers.
bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check, [&](const Dict &lore) {
        const Value *version = lore.if_contains("version");
        if (!validator_kit::whole_in(version, 1.0, 1.0))
            return validator_kit::fail(check, KEY, "version must be 1");
        const Value *marks = lore.if_contains("cleared");
        if (!validator_kit::is_record(marks))
            return validator_kit::fail(check, KEY, "cleared must be a record");
        // Below 2^53, so every whole number in this range is exact as a double.
        if (!validator_kit::absent_or_whole_in(lore, "revision", 0.0, 9e15))
            return validator_kit::fail(check, KEY, "revision must be a whole number of at least 0");
        const Document &d = doc(check.data);
        for (const auto &entry : marks->get_object()) {
            if (!chain_index(entry.key()))
                return validator_kit::fail(check, KEY, "cleared names an unknown chain");
            // Past a chain's end is read as its end: content that shrank never refuses a save.
            if (!validator_kit::whole_in(&entry.value(), 0.0, 9e15))
                return validator_kit::fail(check, KEY,
                                           "a cleared grade must be a whole number of at least 0");
        }
        // Nothing more can be judged against a document that did not load.
        if (!d.loaded)
            return true;
        // Only the highest cleared grade of a chain is compared with the saved training. With
        // nothing cleared there is no row and nothing to ask.
        for (size_t c = 0; c < CHAINS.size(); ++c) {
            const int64_t n = cleared(d, state, CHAINS[c]);
            const Grade *g = row(d, CHAINS[c], n);
            if (g && lore_training_level(state, STAT[c]) < g->need)
                return validator_kit::fail(check, KEY, "a cleared grade needs more training than saved");
        }
        // Both sides are clamped to the document, so a shortened chain lowers them together.
        if (cleared(d, state, "beyond") > complete(d, state))
            return validator_kit::fail(check, KEY, "beyond is past the grade complete in every chain");
        return true;
    });
}

} // namespace morvane_lore

// All three stats are present in the result, at 0 where nothing is cleared.
Dict morvane_lore::stat_reading(const GameState &game) {
    return bonuses(doc(game), game.state());
}
