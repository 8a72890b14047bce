/*
 * Turns the companions' content document and their saved passive levels into hero bonuses, and
 * handles the wallets those levels are bought from. The document is checked once into a Content,
 * which the other functions take as read-only. Raising a level checks everything first, then
 * changes wallets and record under one snapshot and commits. The levels of joined companions are
 * summed into a dictionary of totals, which is applied to the hero's stats and stored on them. The
 * fight's damage and guard factors read those stored totals, not the save, so a changed level
 * counts only once the stats have been rebuilt.
 */
#include "companions/companions_v2.h"
#include "combat/game_fight.h"

#include "base/find_row.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/enemy.h"
#include "companions/companion_options.h"
#include "companions/witness_support.h"
#include "game/catalogue_stage_drops.h"
#include "game/content_db.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace companions_v2 {

namespace {

// Each saved level is bounded well below the sums' range, so a hostile save cannot overflow them.
constexpr int64_t COMPANIONS_LEVEL_MAX = 1'000'000'000;
// The price of a level stops growing here, although the level itself may go on.
constexpr int64_t COMPANIONS_PRICE_STEPS = 50;

// How a passive's stat names its totals key: as it is, or followed by a field of its companion.
enum class KeyPart { Same, Element, Soul, BoardSoul, Boss };
struct StatKey {
    std::string_view stat;
    KeyPart part;
};
// A stat missing from this table is refused when the document is read. The keys built from it must
// match those that totals, apply and the boss factors look up: "boss_damage" on a companion whose
// boss is "trial" becomes "boss_damage:trial".
constexpr StatKey COMPANION_STAT_KEYS[] = {
    {"attack_percent", KeyPart::Same}, {"attack_total", KeyPart::Same},
    {"health_percent", KeyPart::Same}, {"crit_multiplier", KeyPart::Same},
    {"accuracy", KeyPart::Same},       {"dodge", KeyPart::Same},
    {"gold", KeyPart::Same},           {"xp", KeyPart::Same},
    {"mana", KeyPart::Same},           {"mana_regen", KeyPart::Same},
    {"skill_damage", KeyPart::Same},   {"opening_cut", KeyPart::Same},
    {"damage_resist", KeyPart::Same},  {"element_damage", KeyPart::Element},
    {"spirit_bond", KeyPart::Element}, {"soul_gain", KeyPart::Soul},
    {"breakdown_pale", KeyPart::Soul}, {"board_bonus", KeyPart::BoardSoul},
    {"boss_damage", KeyPart::Boss},    {"boss_guard", KeyPart::Boss},
    {"splinter_gain", KeyPart::Same},  {"chaos_gain", KeyPart::Same},
    {"oil_gain", KeyPart::Same},
};
constexpr std::string_view COMPANION_ELEMENTS[] = {"fire", "water", "earth", "wind"};

const StatKey *companion_stat_key(std::string_view stat) {
    return find_row::where(COMPANION_STAT_KEYS, &StatKey::stat, stat);
}

// Collects errors and goes on, so one pass reports as many as it can. The element, soul, board
// soul and boss must be read before the passives, whose totals keys are built from them.
void read_companion(const content_error::Fields &f, std::string_view id, int64_t max_level, Companion &c) {
    c.id = std::string(id);
    // The path in `where` ends in a dot, ready for a field name; it is cut off here because the
    // error is about the whole record.
    if (!witness_support::definition(id))
        f.errors.push_back(content_error::line(PATH, f.where.substr(0, f.where.size() - 1),
                                               "not a companion of the support roster"));
    f.text("element", c.element, true);
    if (!c.element.empty() && std::find(std::begin(COMPANION_ELEMENTS), std::end(COMPANION_ELEMENTS),
                                        c.element) == std::end(COMPANION_ELEMENTS))
        f.fail("element", "not fire, water, earth or wind");
    f.text("stone", c.stone, true);
    if (!c.stone.empty() && std::find(STONES.begin(), STONES.end(), c.stone) == STONES.end())
        f.fail("stone", "not an element stone");
    f.text("soul", c.soul);
    f.text("board_soul", c.board_soul);
    f.text("boss", c.boss);
    f.text("class_skin", c.class_skin, false, false);
    f.each_record("passives", true, [&](size_t, const content_error::Fields &p) {
        Passive row;
        p.text("id", row.id, true);
        p.text("name", row.name, true);
        p.text("stat", row.stat, true);
        p.real("per_level", row.per_level, 0.0, 1e12);
        p.real("k", row.k, 0.0, 1e12);
        p.real("m", row.m, 0.0, 1e12);
        // The document's max_level is the default peak, and a row may set its own.
        row.max = max_level;
        p.whole("max", row.max, 1, COMPANIONS_LEVEL_MAX);
        p.whole("limit_grade", row.limit_grade, 0, companion_options::STEPS);
        p.whole("page", row.page, 1, 3);
        const StatKey *key = companion_stat_key(row.stat);
        if (!row.stat.empty() && !key)
            p.fail("stat", "not a passive stat");
        // Stays null for a stat whose key is the bare stat name, and otherwise points at the field
        // to be appended.
        const std::string *suffix = nullptr;
        if (key && key->part == KeyPart::Element)
            suffix = &c.element;
        else if (key && key->part == KeyPart::Soul)
            suffix = &c.soul;
        else if (key && key->part == KeyPart::BoardSoul)
            suffix = &c.board_soul;
        else if (key && key->part == KeyPart::Boss)
            suffix = &c.boss;
        if (suffix && suffix->empty())
            p.fail("stat", "needs the companion's element, soul, board soul or boss");
        // For example, "element_damage" on a fire companion becomes "element_damage:fire".
        row.key = suffix ? row.stat + ":" + *suffix : row.stat;
        // The look-up covers the rows kept so far, so of two passives with one id the first stays
        // and the second is reported. A row without an id or with an unknown stat is left out too.
        if (!row.id.empty() && c.passive(row.id))
            p.fail("id", "used twice");
        else if (!row.id.empty() && key)
            c.passives.push_back(std::move(row));
    });
    // Rows stand in grade order from grade 1, each holding diamonds and then jade, which is how
    // the rewards are looked up.
    if (const List *rows = f.list("advancement")) {
        for (size_t i = 0; i < rows->size(); ++i) {
            const List *pair = (*rows)[i].if_array();
            if (!pair || pair->size() != 2 || !validator_kit::whole_in(&(*pair)[0], 0, double(WALLET_CAP)) ||
                !validator_kit::whole_in(&(*pair)[1], 0, double(WALLET_CAP))) {
                f.fail("advancement[" + std::to_string(i) + "]", "not two whole numbers from 0 to 1e12");
                continue;
            }
            c.advancement.push_back({json::whole((*pair)[0]), json::whole((*pair)[1])});
        }
    }
}

int64_t companions_clamped(int64_t v, int64_t lo, int64_t hi) {
    return std::clamp(v, lo, hi);
}

// The saved levels of one companion, null when absent or damaged.
const Dict *companion_levels(const Dict &state, std::string_view companion) {
    const Value *record = state.if_contains(KEY);
    const Value *levels =
        record && record->is_object() ? record->get_object().if_contains("levels") : nullptr;
    const Value *mine = levels && levels->is_object() ? levels->get_object().if_contains(companion) : nullptr;
    return mine ? mine->if_object() : nullptr;
}

int64_t companions_level_value(const Value &level) {
    const std::optional<double> n = json::number_of(level);
    if (!n || !std::isfinite(*n) || *n <= 0.0)
        return 0;
    return int64_t(std::min(std::floor(*n), double(COMPANIONS_LEVEL_MAX)));
}

// Adds to a wallet, stopping at the cap; answers what was added.
int64_t companions_credit(SavedState &state, std::string_view id, int64_t amount) {
    Dict &wallets = json::rec_mut(state, "wallets");
    const int64_t held = companions_clamped(json::whole(wallets, id), 0, WALLET_CAP);
    const int64_t added = companions_clamped(amount, 0, WALLET_CAP - held);
    // A missing wallet is created even when nothing was added; an existing one is then left
    // unwritten.
    if (added > 0 || !wallets.contains(id))
        wallets[id] = held + added;
    return added;
}

bool companions_any_joined(const Content &c, const Dict &state) {
    return std::any_of(c.companions.begin(), c.companions.end(),
                       [&](const Companion &m) { return witness_support::joined(state, m.id); });
}

} // namespace

const Passive *Companion::passive(std::string_view id) const {
    return find_row::where(passives, &Passive::id, id);
}

const Companion *Content::companion(std::string_view id) const {
    return find_row::where(companions, &Companion::id, id);
}

// Bad entries are reported and skipped, so the result can be partly filled. It sets `loaded`
// whatever happened, and load() then corrects that from the number of errors.
Content read(const Dict &doc, std::vector<std::string> &errors) {
    Content c;
    const content_error::Fields top{PATH, doc, "", errors};
    // Comes first because each passive takes this value as its default peak.
    top.whole("max_level", c.max_level, 1, COMPANIONS_LEVEL_MAX, true);
    const Value *companions = top.present("companions", true);
    if (companions && !companions->is_object())
        top.fail("companions", "not a record");
    if (companions && companions->is_object()) {
        for (const auto &entry : companions->get_object()) {
            const std::string at = "companions." + std::string(entry.key());
            const Dict *row = entry.value().if_object();
            if (!row) {
                errors.push_back(content_error::line(PATH, at, "not a record"));
                continue;
            }
            Companion m;
            read_companion(content_error::Fields{PATH, *row, at + ".", errors}, entry.key(), c.max_level, m);
            c.companions.push_back(std::move(m));
        }
    }
    if (const Value *advancement = top.present("advancement")) {
        if (!advancement->is_object()) {
            top.fail("advancement", "not a record");
        } else {
            const content_error::Fields a{PATH, advancement->get_object(), "advancement.", errors};
            // Indexed by the grade itself, so the first entry is for a companion who has won no
            // duel.
            if (const List *factors = a.list("grade_factor"))
                for (size_t i = 0; i < factors->size(); ++i) {
                    if (!validator_kit::number_in(&(*factors)[i], 0.0, 1e6))
                        a.fail("grade_factor[" + std::to_string(i) + "]", "not a number from 0 to 1000000");
                    else
                        c.grade_factor.push_back(*json::number_of((*factors)[i]));
                }
            // Unlike the grade factors this list starts at grade 1, so entry 0 is the stage of the
            // first duel.
            if (const List *stages = a.list("duel_stage"))
                for (size_t i = 0; i < stages->size(); ++i) {
                    if (!validator_kit::whole_in(&(*stages)[i], 1, 1e9))
                        a.fail("duel_stage[" + std::to_string(i) + "]",
                               "not a whole number from 1 to 1000000000");
                    else
                        c.duel_stage.push_back(json::whole((*stages)[i]));
                }
        }
    }
    if (const Value *income = top.present("income")) {
        if (!income->is_object()) {
            top.fail("income", "not a record");
        } else {
            const content_error::Fields in{PATH, income->get_object(), "income.", errors};
            in.whole("jade_per_boss_clear", c.jade_per_boss_clear, 0, WALLET_CAP);
            in.whole("jade_per_stages", c.jade_per_stages, 0, WALLET_CAP);
        }
    }
    c.loaded = true;
    return c;
}

// A missing document is no error and gives a default Content. The pointer has lost its type, so
// whoever takes it must know that it holds a Content.
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    if (!files.exists(PATH))
        return std::make_shared<const Content>();
    const content_cache::Document d = content_error::read(files, PATH, errors);
    const size_t before = errors.size();
    Content c = read(d.doc, errors);
    // One error from read() is enough to leave the content marked as not loaded, and valid() then
    // stops judging saved names by it.
    c.loaded = errors.size() == before;
    return std::make_shared<const Content>(std::move(c));
}

const Passive *passive(const Content &c, std::string_view companion, std::string_view id) {
    const Companion *m = c.companion(companion);
    return m ? m->passive(id) : nullptr;
}

// The grade lives in the advancement record of companion_options, not in the record of levels kept
// here.
int64_t grade(const Dict &state, std::string_view companion) {
    return companion_options::member(state, companion).step;
}

// A grade past the end of the table takes the last factor; an empty table gives 0, which removes
// the status bonus.
double grade_factor(const Content &c, int64_t g) {
    if (c.grade_factor.empty())
        return 0.0;
    return c.grade_factor[size_t(companions_clamped(g, 0, int64_t(c.grade_factor.size()) - 1))];
}

// Factors are written in percent: 25 means 0.25 for each companion level, so level 12 adds 3.0 in
// totals().
double status_per_level(const Content &c, const Dict &state, std::string_view companion) {
    return grade_factor(c, grade(state, companion)) / 100.0;
}

// Gates buying in enhance(). totals() does not ask it, so levels already saved count whatever the
// grade.
bool slot_open(const Dict &state, std::string_view companion, const Passive &p) {
    return grade(state, companion) >= p.limit_grade;
}

int64_t level_of(const Dict &state, std::string_view companion, std::string_view id) {
    const Dict *levels = companion_levels(state, companion);
    const Value *level = levels ? levels->if_contains(id) : nullptr;
    return level ? companions_level_value(*level) : 0;
}

// Sums whatever is saved under the companion, including ids that the content does not name.
int64_t passive_total(const Dict &state, std::string_view companion) {
    const Dict *levels = companion_levels(state, companion);
    int64_t total = 0;
    if (levels)
        for (const auto &entry : *levels)
            total += companions_level_value(entry.value());
    return total;
}

// Five passive levels make one companion level up to 300, and ten after that: 300 gives 60, 309
// still 60 and 310 gives 61. The two branches meet at 60, so the level never drops as the total
// grows.
int64_t companion_level(const Dict &state, std::string_view companion) {
    const int64_t p = passive_total(state, companion);
    return p <= 300 ? p / 5 : 60 + (p - 300) / 10;
}

// A negative balance reads as 0. The top is not held to WALLET_CAP, so a larger saved balance can
// be spent in full.
int64_t wallet(const Dict &state, std::string_view id) {
    return companions_clamped(json::whole(json::rec(state, "wallets"), id), 0,
                              std::numeric_limits<int64_t>::max());
}

// WALLETS and STONE_NAMES are parallel, so both must keep the same order. An id in neither is
// shown as itself.
std::string_view wallet_name(std::string_view id) {
    for (size_t i = 0; i < WALLETS.size(); ++i)
        if (WALLETS[i] == id)
            return STONE_NAMES[i];
    return id;
}

// The price grows with the current level, held between 1 and 50. With k = 10 the jade price is 10
// at levels 0 and 1, 20 at level 2 and 500 from level 50 on. An unknown passive gives an empty
// price, which a caller would read as free, so enhance() looks the passive up first.
Dict cost(const Content &c, const Dict &state, std::string_view companion, std::string_view id) {
    const Companion *m = c.companion(companion);
    const Passive *p = m ? m->passive(id) : nullptr;
    if (!p)
        return {};
    const double l = double(companions_clamped(level_of(state, companion, id), 1, COMPANIONS_PRICE_STEPS));
    Dict price;
    price[JADE] = json::saturate_int64(p->k * l);
    price[m->stone] = json::saturate_int64(p->m * l);
    return price;
}

// Refusals run from the passive itself through joining, grade and peak to the price, and none of
// them has changed anything yet.
Dict enhance(GameState &game, std::string_view companion, std::string_view id) {
    const Content &c = doc(game);
    const Passive *p = passive(c, companion, id);
    if (!p)
        return game.result(false, "Unknown passive.");
    const Dict &state = game.state();
    if (!witness_support::joined(state, companion))
        return game.result(false, "This companion has not joined yet.");
    if (!slot_open(state, companion, *p))
        return game.result(false, fill("Requires Advancement %d.", {p->limit_grade}));
    const int64_t level = level_of(state, companion, id);
    if (level >= p->max)
        return game.result(false, "This passive is at its peak.");
    const Dict price = cost(c, state, companion, id);
    // Every wallet is checked before one is charged, so a price that is only half affordable takes
    // nothing.
    for (const auto &entry : price) {
        const int64_t need = json::whole(entry.value());
        if (wallet(state, entry.key()) < need)
            return game.result(false, fill("Requires %d %s.", {need, wallet_name(entry.key())}));
    }
    // Must be taken before the wallets are charged, since the commit needs the state from before
    // the purchase.
    Dict snapshot = game.path_transaction_snapshot();
    for (const auto &entry : price) {
        const int64_t left = wallet(game.state(), entry.key()) - json::whole(entry.value());
        json::rec_mut(game.state(), "wallets")[entry.key()] = left;
    }
    // A copy is edited and then put back whole, which also creates the record on the first
    // purchase.
    Dict record = json::rec(game.state(), KEY);
    record["version"] = 1;
    // The clamp to one below the cap keeps the raised revision within the range that valid()
    // accepts.
    record["revision"] = companions_clamped(json::whole(record, "revision"), 0, WALLET_CAP - 1) + 1;
    Dict &levels = json::rec_mut(json::rec_mut(record, "levels"), companion);
    levels[id] = level + 1;
    game.state()[KEY] = std::move(record);
    // The stats are rebuilt from the new level before the commit, so both belong to the same
    // purchase.
    game.recalculate();
    // The message relies on a failed commit putting the snapshot back.
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "Could not save. Nothing was spent.");
    return game.result(true, fill("%s Lv.%d", {p->name, level + 1}));
}

// Each of the first ten levels adds 0.01, each of the next ten 0.02, and so on to 0.50 a level at
// 500; from there to 1500 it stays at 0.50. Level 25 has m = 2 and r = 5, so 5 * 2 * 3 + 5 * 3 =
// 45, which gives 0.45. Levels beyond 1500 add nothing.
double understanding_value(int64_t level) {
    const int64_t l = companions_clamped(level, 0, 1500);
    const int64_t a = std::min<int64_t>(l, 500);
    const int64_t m = a / 10;
    const int64_t r = a - 10 * m;
    return double(5 * m * (m + 1) + r * (m + 1) + 50 * std::max<int64_t>(0, l - 500)) / 100.0;
}

// Element damage follows its own curve and ignores per_level; other stats grow in a straight line.
double passive_value(const Passive &p, int64_t level) {
    if (p.stat == "element_damage")
        return understanding_value(level);
    return p.per_level * double(level);
}

// Two sources add up: a status bonus from grade and companion level, which goes to the companion's
// element, and the value of each passive. Companions sharing a key are summed, and those who have
// not joined give nothing, whatever their saved levels.
Dict totals(const Content &c, const Dict &state) {
    Dict t;
    for (const Companion &m : c.companions) {
        if (!witness_support::joined(state, m.id))
            continue;
        const double status = status_per_level(c, state, m.id) * double(companion_level(state, m.id));
        const std::string element_key = "element_damage:" + m.element;
        // Written even when the status is 0, so the totals are non-empty as soon as one companion
        // has joined.
        t[element_key] = json::num(t, element_key) + status;
        const Dict *levels = companion_levels(state, m.id);
        if (!levels)
            continue;
        // Walks the content's passives rather than the saved ones, so a saved id that the content
        // does not name gives no bonus of its own.
        for (const Passive &p : m.passives) {
            const Value *level = levels->if_contains(p.id);
            const double v = level ? passive_value(p, companions_level_value(*level)) : 0.0;
            if (v != 0.0)
                t[p.key] = json::num(t, p.key) + v;
        }
    }
    return t;
}

Dict totals(const GameState &game, const Dict &state) {
    return totals(doc(game), state);
}

// Changes the stats in place, multiplying some and adding to others, so it must run once on
// freshly built stats; a second run would count the bonuses twice.
void apply(HeroStats &stats, const Content &c, const Dict &state) {
    Dict t = totals(c, state);
    if (t.empty()) {
        stats.companions_v2 = Dict{};
        return;
    }
    auto get = [&t](std::string_view key) { return json::num(t, key); };
    // The two attack bonuses multiply each other: 0.1 and 0.2 give 1.1 * 1.2 = 1.32, not 1.3. The
    // upper bound keeps the result finite.
    stats.attack =
        std::clamp(stats.attack * (1.0 + get("attack_percent")) * (1.0 + get("attack_total")), 0.0, 1e300);
    // The floor prevents a division by zero below, where regeneration is scaled by the same ratio
    // as health: 1000 raised to 1250 makes it 1.25 times as large.
    const double old_health = std::max(0.001, stats.health);
    stats.health = std::clamp(stats.health * (1.0 + get("health_percent")), 0.0, 1e300);
    stats.inscription_hp_regen *= stats.health / old_health;
    stats.crit_multiplier += get("crit_multiplier");
    stats.accuracy += get("accuracy");
    stats.dodge += get("dodge");
    stats.inscription_gold += get("gold");
    stats.inscription_xp += get("xp");
    stats.mana_max *= 1.0 + get("mana");
    stats.focus_regen *= 1.0 + get("mana_regen");
    stats.witness_skill_damage += get("skill_damage");
    stats.witness_opening_cut += get("opening_cut");
    // The limit holds for the whole sum, including resistance the hero already had from elsewhere.
    stats.damage_resist = std::min(0.75, stats.damage_resist + get("damage_resist"));
    for (const auto &[name, member] : ELEMENT_FRACTIONS) {
        const double v = get("element_damage:" + std::string(name));
        if (v > 0.0)
            stats.witness_affinity.*member += v;
    }
    // Has to come last, because `get` reads `t` until then. From here bonus() finds the totals
    // during a fight.
    stats.companions_v2 = std::move(t);
}

double bonus(const GameState &game, std::string_view key) {
    return json::num(game.fight().fight_stats().companions_v2, key);
}

// Gives the last part of the boss_damage and boss_guard keys, so these words must match the `boss`
// values in the content. An empty answer means that no boss bonus applies, as with ordinary
// enemies.
std::string boss_context(const GameState &game, const Enemy &enemy) {
    if (!enemy.boss && !enemy.terminal)
        return "";
    switch (game.combat().mode) {
    case FightMode::Dungeon:
        return game.combat().dungeon.id;
    case FightMode::Trial:
        return "trial";
    case FightMode::Advance:
        return "advance";
    default:
        return enemy.id == "boss_kilnlord" ? "warden" : "";
    }
}

double boss_factor(const GameState &game, const Enemy &enemy) {
    // No companion totals, no factor: the common case costs no look-up.
    if (game.fight().fight_stats().companions_v2.empty())
        return 1.0;
    const std::string context = boss_context(game, enemy);
    if (context.empty())
        return 1.0;
    // A bonus of 0.3 makes the factor 1.3.
    return 1.0 + bonus(game, "boss_damage:" + context);
}

double guard_factor(const GameState &game, const Enemy *source) {
    double f = 1.0 - game.fight().fight_stats().damage_resist;
    if (source && !game.fight().fight_stats().companions_v2.empty()) {
        const std::string context = boss_context(game, *source);
        if (!context.empty())
            f *= 1.0 - std::min(0.5, bonus(game, "boss_guard:" + context));
    }
    return std::max(0.0, f);
}

void on_kill(GameState &game) {
    // Stones are for companions: until one has joined a kill draws nothing, so the fight's rolls stay as
    // they were.
    const Content &c = doc(game);
    if (!game.data() || !companions_any_joined(c, game.state()))
        return;
    const int64_t stage = game.combat().stage > 0 ? game.combat().stage : 1;
    const catalogue_stage_drops::Table &drops = catalogue_stage_drops::table(*game.data());
    // The draws run in a fixed order: chance, then amount, then kind of stone, the last two only
    // on a drop. Reordering them would change what a given random sequence yields.
    const double roll = game.rng().randf() * 100.0;
    // Written as a negated "less than", so a percentage that is not a number drops nothing. The
    // stage is bounded before the cast because the table takes an int.
    if (!(roll < catalogue_stage_drops::stone_percent(drops, int(std::min<int64_t>(stage, INT32_MAX)))))
        return;
    const int64_t amount =
        game.rng().randi_range(catalogue_stage_drops::STONE_MIN, catalogue_stage_drops::STONE_MAX);
    const std::string_view stone = STONES[size_t(game.rng().randi_range(0, int64_t(STONES.size()) - 1))];
    companions_credit(game.state(), stone, amount);
}

// With 5 jade per clear and one more per 10 stages, stage 37 pays 5 + 3 = 8. A jade_per_stages of
// 0 divides by 1 instead, and the return value is what the wallet could still take.
int64_t on_boss_clear(GameState &game, int64_t stage) {
    const Content &c = doc(game);
    const int64_t amount =
        c.jade_per_boss_clear + std::max<int64_t>(0, stage) / std::max<int64_t>(1, c.jade_per_stages);
    return companions_credit(game.state(), JADE, amount);
}

// Wallets are checked even when the companions' record is absent, since they stand outside it. The
// record itself may be missing, but if present it must have the full shape.
bool valid(const Dict &state, SaveCheck &check) {
    using namespace validator_kit;
    const Value *wallets = state.if_contains("wallets");
    if (wallets && wallets->is_object())
        for (std::string_view key : WALLETS)
            if (!absent_or_whole_in(wallets->get_object(), key, 0.0, std::numeric_limits<double>::max()))
                return fail(check, KEY,
                            "wallets." + std::string(key) + " must be a whole number of at least 0");
    // With loaded content, names are checked against its companions and passives. Without it,
    // companions are checked against the support roster, passive ids pass unchecked and levels
    // have just the general bound.
    const Content *c = check.data ? &doc(check.data) : nullptr;
    // A document that did not load says nothing about which passives exist.
    if (c && !c->loaded)
        c = nullptr;
    return record_or_absent(state, KEY, check, [&](const Dict &sub) {
        if (!whole_in(sub.if_contains("version"), 1, 1) || !is_record(sub.if_contains("levels")))
            return fail(check, KEY, "must hold version 1 and a levels record");
        if (!absent_or_whole_in(sub, "revision", 0, double(WALLET_CAP)))
            return fail(check, KEY, "revision must be a whole number from 0 to 1000000000000");
        for (const auto &entry : sub.at("levels").get_object()) {
            const Companion *m = c ? c->companion(entry.key()) : nullptr;
            if ((c && !m) || (!c && !witness_support::definition(entry.key())))
                return fail(check, KEY, "levels must name companions");
            if (!entry.value().is_object())
                return fail(check, KEY, "a companion's levels must be a record");
            for (const auto &level : entry.value().get_object()) {
                const Passive *p = m ? m->passive(level.key()) : nullptr;
                if (c && !p)
                    return fail(check, KEY, "levels must name the companion's passives");
                const double top = p ? double(p->max) : double(COMPANIONS_LEVEL_MAX);
                // Fractions are accepted here, because reading a level cuts them down to a whole
                // number.
                if (!number_in(&level.value(), 0.0, top))
                    return fail(check, KEY, "a passive's level must be a number from 0 to its peak");
            }
        }
        return true;
    });
}

// The bonus depends on whom the hit lands on; the hero, element and skill make no difference to
// it.
double hit_factor(const GameState &game, const HeroStats & /*hero*/, const Enemy &target,
                  std::string_view /*element*/, std::string_view /*skill_id*/) {
    return boss_factor(game, target);
}

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply(stats, doc(game), game.state());
}

// A first clear pays the companions' Hollow Jade. The victory's record keeps its keys as they are: the
// fight's trace prints it whole.
void stage_clear_step(GameState &game, const StageClear &clear, StageClearReport & /*report*/) {
    if (clear.first)
        on_boss_clear(game, clear.stage);
}

} // namespace companions_v2
