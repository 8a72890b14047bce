// The promotion trials: the trial file, the plans and strengths it gives, the start with its
// refusals, the three kinds of fight inside the main fight and the end that promotes.

#include "base/find_row.h"
#include "base/format.h"
#include "combat/combat_events.h"
#include "combat/game_fight.h"
#include "game/content_db.h"
#include "game/feature_kit.h"
#include "game/game_state.h"
#include "growth/promotion.h"
#include "quests/guide_quests.h"
#include "shop/offers.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace promotion {

namespace {

// Upper bound for the fixed strengths read from the file and for the results of trial_clamp, so a
// product that overflows to infinity comes back as a finite number.
constexpr double TRIAL_STRENGTH_CAP = 1e300;
// Handed to finish_stage after a won trial as well as a lost one.
constexpr double TRIAL_RESTART_SECONDS = 2.5;
// A horde never has more adds alive at once; they come in this order.
constexpr int64_t TRIAL_HORDE_ALIVE = 3;
// refill_horde walks this list by the number of adds so far and starts over after the last name.
constexpr std::string_view TRIAL_HORDE_ROSTER[] = {"enemy_01", "enemy_02", "enemy_03", "enemy_04"};
// An effigy's strikes and patterns never come.
constexpr double TRIAL_NEVER = 99999.0;
// Used twice: in the boss definition for a fight opened through start_terminal, and set by hand in
// spawn_trial_boss when a horde's boss joins a terminal that already runs.
constexpr double TRIAL_PATTERN_DELAY = 3.0;
// The boss-pattern effects the fight knows.
const std::set<std::string, std::less<>> TRIAL_PATTERN_EFFECTS{
    "strike", "volley", "barrier", "enrage",        "poison",
    "scorch", "drain",  "summon",  "shift_element", "vulnerable"};

// Checks each pattern field by field but keeps none of the parsed values; the boss gets the raw
// list. Problems are collected in f.errors and the loop goes on, so one load reports the faults of
// several patterns together.
void read_trial_patterns(const content_error::Fields &f, TrialBoss &boss) {
    const Value *patterns = f.present("patterns", true);
    if (!patterns)
        return;
    if (!patterns->is_array() || patterns->as_array().empty()) {
        f.fail("patterns", "not a list of patterns");
        return;
    }
    // Ids must be unique within one boss; two bosses may use the same id.
    std::set<std::string> seen;
    for (size_t i = 0; i < patterns->as_array().size(); ++i) {
        // The path grows with the nesting: with f.where at "bosses[1]." the third pattern becomes
        // "bosses[1].patterns[2]", and its fields are reported below that with a dot.
        const std::string at = fill("patterns[%d]", {int64_t(i)});
        const Dict *p = patterns->as_array()[i].if_object();
        if (!p) {
            f.fail(at, "not a record");
            continue;
        }
        const content_error::Fields pf{f.path, *p, f.where + at + ".", f.errors};
        std::string id, name, hint;
        pf.text("id", id, true);
        // An empty id stays out of the set, so two patterns without an id are not also reported as
        // twins.
        if (!id.empty() && !seen.insert(id).second)
            pf.fail("id", "named twice");
        pf.text("name_en", name, true);
        pf.text("counter_hint", hint, true);
        double telegraph = 0.0;
        pf.real("telegraph_seconds", telegraph, 1.0, 600.0, true);
        // An absent effect and one that is not a record both end as null here and give the same
        // error as an unknown kind.
        const Dict *effect = p->if_contains("effect") ? p->at("effect").if_object() : nullptr;
        if (!effect || !TRIAL_PATTERN_EFFECTS.count(json::text(*effect, "kind")))
            pf.fail("effect", "not a known effect");
    }
    // The list is stored even when entries were reported; the error list, not the boss, tells that
    // something was wrong.
    boss.patterns = patterns->as_array();
}

void read_trial_boss(const content_error::Fields &f, TrialBoss &boss) {
    f.text("key", boss.key, true);
    f.text("kind", boss.kind_text, true);
    // An empty kind is skipped here because the required read above already covers it.
    if (!boss.kind_text.empty() && boss.kind_text != "duel" && boss.kind_text != "horde" &&
        boss.kind_text != "effigy")
        f.fail("kind", "not duel, horde or effigy");
    // The fight code branches on this enum, while the text is kept beside it for the check above.
    boss.kind = trial_kind_from(boss.kind_text);
    f.text("name", boss.name, true);
    f.real("seconds", boss.seconds, 1.0, 3600.0, true);
    f.real("health", boss.health, 0.0, 1e12, true);
    f.real("attack", boss.attack, 0.0, 1e12, true);
    // Not a required field, since a duel or an effigy has no adds to count.
    f.whole("horde_kills", boss.horde_kills, 0, 1000);
    f.text("story", boss.story);
    read_trial_patterns(f, boss);
}

void read_trial_row(const content_error::Fields &f, TrialRow &row) {
    f.whole("rank_index", row.rank_index, 1, 1000, true);
    f.text("boss", row.boss, true);
    f.whole("ascension", row.ascension, 0, 1000);
    f.whole("recommended_stage", row.recommended_stage, 1, 1'000'000'000, true);
    f.whole("shown_stage", row.shown_stage, 0, 1'000'000'000);
    // Without this record row.strength stays empty, and trial_stats then works from the stage base
    // instead of fixed numbers.
    const Value *strength = f.present("strength");
    if (!strength)
        return;
    const Dict *s = strength->if_object();
    if (!s) {
        f.fail("strength", "not a record");
        return;
    }
    const content_error::Fields sf{f.path, *s, f.where + "strength.", f.errors};
    TrialStrength made;
    // Fills the optional only if the key is present and reading it added no error. The caller can
    // therefore tell "not given" from a given 0, and a rejected value counts as not given.
    auto optional_real = [&](std::string_view key, std::optional<double> &out, double lo, double hi) {
        if (!s->contains(key))
            return;
        double v = 0.0;
        // The read shares its error list with f, so an unchanged length means that this value was
        // accepted.
        const size_t before = f.errors.size();
        sf.real(key, v, lo, hi);
        if (f.errors.size() == before)
            out = v;
    };
    optional_real("time_limit", made.time_limit, 1.0, 3600.0);
    optional_real("enemy_hp", made.enemy_hp, 0.0, TRIAL_STRENGTH_CAP);
    optional_real("enemy_atk", made.enemy_atk, 0.0, TRIAL_STRENGTH_CAP);
    sf.real("boss_hp_factor", made.boss_hp_factor, 0.0, 1e12);
    sf.real("boss_atk_factor", made.boss_atk_factor, 0.0, 1e12);
    // A fixed health without a fixed attack would leave the boss harmless by accident.
    if (made.enemy_hp && !s->contains("enemy_atk"))
        sf.fail("enemy_atk", "missing");
    row.strength = made;
}

void read_ascension(const content_error::Fields &f, Ascension &a) {
    // A list in the file replaces the names already in the record instead of extending them.
    // Without the key they stay as they are.
    if (const Value *names = f.present("names")) {
        if (!names->is_array() || names->as_array().empty()) {
            f.fail("names", "not a list of texts");
        } else {
            a.names.clear();
            for (const Value &name : names->as_array()) {
                if (!name.is_string()) {
                    f.fail("names", "not a list of texts");
                    // One bad entry drops the whole list for a single empty name, so that
                    // trial_plan finds no half-read list; with an empty prefix ascended_name
                    // returns the boss name unchanged.
                    a.names = {""};
                    break;
                }
                a.names.emplace_back(name.as_string());
            }
        }
    }
    f.real("seconds_bonus", a.seconds_bonus, 0.0, 3600.0);
    f.real("health_per_level", a.health_per_level, 0.0, 1e6);
    f.real("attack_per_level", a.attack_per_level, 0.0, 1e6);
}

// Reads a list of records into rows with the given reader. A missing list is accepted silently, an
// entry that is not a record is reported and left out, and a row whose fields failed is still
// added.
template <class Row, class Read>
void read_trial_list(const Dict &doc, std::string_view key, std::vector<Row> &out,
                     std::vector<std::string> &errors, Read read) {
    const Value *list = doc.if_contains(key);
    if (!list)
        return;
    if (!list->is_array()) {
        errors.push_back(content_error::line(TRIALS_PATH, key, "not a list"));
        return;
    }
    for (size_t i = 0; i < list->as_array().size(); ++i) {
        // Gives paths such as "trials[4]"; the dot added below lets the reader append its field
        // names.
        const std::string where = fill("%s[%d]", {std::string(key), int64_t(i)});
        const Dict *row = list->as_array()[i].if_object();
        if (!row) {
            errors.push_back(content_error::line(TRIALS_PATH, where, "not a record"));
            continue;
        }
        Row made;
        read(content_error::Fields{TRIALS_PATH, *row, where + ".", errors}, made);
        out.push_back(std::move(made));
    }
}

// NaN needs its own test because std::clamp compares with less-than, which is false for NaN, and
// would hand it through. It becomes the lower bound here, while positive infinity becomes the cap.
double trial_clamp(double v, double lo) {
    return std::isnan(v) ? lo : std::clamp(v, lo, TRIAL_STRENGTH_CAP);
}

// Null for an index outside the rank table; start_trial then leaves the rank name empty.
const Rank *trial_rank_row(const ContentDB *db, int64_t index) {
    const std::vector<Rank> &rows = rank_table(db).rows;
    return index >= 0 && index < int64_t(rows.size()) ? &rows[size_t(index)] : nullptr;
}

bool trial_running(const GameState &game) {
    return game.combat().mode == FightMode::Trial;
}

// Tops the horde up to its limit of living adds, but not beyond what the goal still needs. Called
// once at the start and again by after_remove while the goal is not reached.
void refill_horde(GameState &game) {
    TrialRecord &t = game.combat().trial;
    if (t.finale)
        return;
    int64_t living = 0;
    for (const Enemy &e : game.combat().enemies)
        if (e.hp > 0.0)
            ++living;
    CombatState &c = game.combat();
    // The anchor moves forward with the hero and does not go back if the hero stands behind it.
    c.wave_anchor = std::max(c.wave_anchor, c.hero_position.x);
    const StageBase base = stage_base(game, t.stats_stage);
    const double m = multiplier(game.state().view(), game.data().get());
    // Adds already alive count towards the goal. With a goal of 10, 8 kills and 1 living add, one
    // more comes (8 + 1 < 10) and then the loop stops at 8 + 2.
    while (living < TRIAL_HORDE_ALIVE && t.kills + living < t.kill_goal) {
        // Kills plus living is the running number of the next add, so the order survives uneven
        // kills: 5 kills and 2 living give 7 % 4 = 3, which is enemy_04.
        const size_t slot = size_t((t.kills + living) % int64_t(std::size(TRIAL_HORDE_ROSTER)));
        const size_t before = c.enemies.size();
        game.spawn_enemy(TRIAL_HORDE_ROSTER[slot], false);
        // Without this test a spawn that added nothing would let back() rewrite the strength of
        // another enemy, or read from an empty list.
        if (c.enemies.size() > before) {
            Enemy &add = c.enemies.back();
            // The fallbacks serve plans whose stats carry no add values, which is the last branch
            // of trial_stats.
            add.hp = add.max_hp = t.add_health.value_or(base.health * 1.5 * m);
            add.attack = t.add_attack.value_or(base.attack * m);
        }
        // Counted even if nothing was added, so the loop ends in any case.
        ++living;
    }
}

} // namespace

const TrialBoss *TrialBook::boss(std::string_view key) const {
    return find_row::where(bosses, &TrialBoss::key, key);
}

// Returns a book in every case. If the document cannot be read the book is empty, and
// resolve_trials asks nothing of an empty one.
std::shared_ptr<const void> load_trials(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<TrialBook>();
    const content_cache::Document doc = content_error::read(files, TRIALS_PATH, errors);
    if (!doc.ok())
        return made;
    const Dict &d = doc.doc;
    read_trial_list(d, "bosses", made->bosses, errors, read_trial_boss);
    read_trial_list(d, "trials", made->trials, errors, read_trial_row);
    // The boss keys are gathered first because the trials below are checked against them.
    std::set<std::string> keys;
    for (size_t i = 0; i < made->bosses.size(); ++i)
        if (!made->bosses[i].key.empty() && !keys.insert(made->bosses[i].key).second)
            errors.push_back(
                content_error::line(TRIALS_PATH, fill("bosses[%d].key", {int64_t(i)}), "named twice"));
    for (size_t i = 0; i < made->trials.size(); ++i)
        if (!made->trials[i].boss.empty() && !keys.count(made->trials[i].boss))
            errors.push_back(
                content_error::line(TRIALS_PATH, fill("trials[%d].boss", {int64_t(i)}), "names no boss row"));
    if (const Value *a = d.if_contains("ascension")) {
        if (const Dict *rec = a->if_object())
            read_ascension(content_error::Fields{TRIALS_PATH, *rec, "ascension.", errors}, made->ascension);
        else
            errors.push_back(content_error::line(TRIALS_PATH, "ascension", "not a record"));
    }
    // Any other text, or none, leaves the anchor mode off.
    made->stage_anchor = json::text(d, "strength_scale") == "stage_anchor";
    const content_error::Fields top{TRIALS_PATH, d, "", errors};
    top.real("anchor_boss_hp_factor", made->anchor_boss_hp_factor, 0.0, 1e12);
    top.real("anchor_boss_atk_factor", made->anchor_boss_atk_factor, 0.0, 1e12);
    return made;
}

// Runs the checks that need other tables: a trial for each rank above 0, and a known enemy for
// each summon pattern. A book without trials and bosses passes unchecked.
void resolve_trials(const ContentDB &db, const void *loaded, std::vector<std::string> &errors) {
    const TrialBook &book = content_document::of<TrialBook>(loaded);
    if (book.trials.empty() && book.bosses.empty())
        return;
    const int64_t ranks = int64_t(rank_table(&db).rows.size());
    std::vector<bool> tried(size_t(std::max<int64_t>(ranks, 0)), false);
    for (size_t i = 0; i < book.trials.size(); ++i) {
        // A trial beyond the ranks is never asked for; a shorter rank table may stand without it.
        const int64_t r = book.trials[i].rank_index;
        // The bounds keep the write inside the vector and leave out rank 0, which no trial leads
        // to. With 5 rank rows, ranks 1 to 4 must each have a trial.
        if (r > 0 && r < ranks)
            tried[size_t(r)] = true;
    }
    for (int64_t r = 1; r < ranks; ++r)
        if (!tried[size_t(r)])
            errors.push_back(content_error::line(TRIALS_PATH, "trials", fill("no trial for rank %d", {r})));
    for (size_t i = 0; i < book.bosses.size(); ++i)
        for (size_t p = 0; p < book.bosses[i].patterns.size(); ++p) {
            const Dict *pattern = book.bosses[i].patterns[p].if_object();
            const Dict &effect = pattern ? json::rec(*pattern, "effect") : json::rec(Dict{}, "");
            // A summon that names no enemy is looked up as enemy_01, so that enemy must exist too.
            if (json::text(effect, "kind") == "summon" &&
                !db.enemies.contains(json::text(effect, "enemy_id", "enemy_01")))
                errors.push_back(content_error::line(
                    TRIALS_PATH, fill("bosses[%d].patterns[%d].effect.enemy_id", {int64_t(i), int64_t(p)}),
                    "names no enemy"));
        }
}

const TrialBook &trial_book(const ContentDB *db) {
    return feature_kit::doc<TrialBook>(db, TRIALS_CONTENT);
}

Dict trial_boss_definition(const TrialBoss &boss) {
    const std::string id = "trial_" + boss.key;
    return Dict{{"id", id},
                {"visual_id", id},
                {"name_en", boss.name},
                {"name_tr", boss.name},
                {"region_id", "promotion_hall"},
                {"prototype", false},
                {"sprite_cell", List{128, 128}},
                {"normal_attack_interval_seconds", 2.6},
                {"attack_multiplier", 1.0},
                {"defense_multiplier", 1.0},
                {"health_multiplier", 1.0},
                {"patterns", boss.patterns},
                {"overlap_patterns", false},
                {"initial_pattern_delay_seconds", TRIAL_PATTERN_DELAY},
                {"minimum_gap_after_pattern_seconds", 2.5},
                {"phase_two_health_fraction", 0.5},
                {"phase_two_interval_multiplier", 0.8},
                {"time_limit_seconds", boss.seconds},
                {"resistances", Dict{}},
                {"trial_boss", true}};
}

// An id already in the table is left alone, so calling this again changes nothing.
void add_trial_bosses(ContentDB &db) {
    for (const TrialBoss &boss : trial_book(&db).bosses)
        if (!boss.key.empty() && !db.bosses.contains("trial_" + boss.key))
            db.bosses["trial_" + boss.key] = trial_boss_definition(boss);
}

// Despite the name this adds nothing. It tells whether each boss of the book is in the table,
// which is also true for a book without bosses; start_trial refuses to begin otherwise.
bool inject_bosses(const ContentDB &db) {
    return std::all_of(trial_book(&db).bosses.begin(), trial_book(&db).bosses.end(),
                       [&](const TrialBoss &b) { return db.bosses.contains("trial_" + b.key); });
}

// Puts the prefix behind a leading "The ": "Risen" with "The Warden" gives "The Risen Warden", and
// with "Warden" it gives "Risen Warden".
std::string ascended_name(std::string_view prefix, std::string_view boss_name) {
    if (prefix.empty())
        return std::string(boss_name);
    if (boss_name.starts_with("The "))
        return "The " + std::string(prefix) + " " + std::string(boss_name.substr(4));
    return std::string(prefix) + " " + std::string(boss_name);
}

// Joins the trial row for a rank with its boss row and the ascension rules. The first row with
// that rank wins; without a row, or without its boss, there is no plan.
std::optional<TrialPlan> trial_plan(const ContentDB *db, int64_t index) {
    const TrialBook &book = trial_book(db);
    const auto row = std::find_if(book.trials.begin(), book.trials.end(),
                                  [&](const TrialRow &r) { return r.rank_index == index; });
    if (row == book.trials.end())
        return std::nullopt;
    const TrialBoss *b = book.boss(row->boss);
    if (!b)
        return std::nullopt;
    const Ascension &a = book.ascension;
    const int64_t n = row->ascension;
    // An ascension past the end of the list keeps the last name: with 3 names and ascension 5 the
    // index is 2.
    const std::string prefix =
        a.names.empty() ? "" : a.names[size_t(std::min<int64_t>(n, int64_t(a.names.size()) - 1))];
    TrialPlan plan;
    plan.rank_index = index;
    plan.boss = *b;
    plan.boss_id = "trial_" + b->key;
    plan.kind = b->kind;
    plan.ascension = n;
    plan.name = ascended_name(prefix, b->name);
    // A fixed time limit replaces the whole sum, ascension bonus included. Otherwise 60 seconds
    // with a bonus of 10 at ascension 2 give 80.
    plan.seconds = row->strength && row->strength->time_limit ? *row->strength->time_limit
                                                              : b->seconds + a.seconds_bonus * double(n);
    // Grows in a straight line with the ascension, not compounding: health 2.0 with 0.5 per level
    // at ascension 3 gives 2.0 * 2.5 = 5.0.
    plan.health_multiplier = b->health * (1.0 + a.health_per_level * double(n));
    plan.attack_multiplier = b->attack * (1.0 + a.attack_per_level * double(n));
    plan.horde_kills = b->horde_kills;
    plan.story = b->story;
    plan.recommended_stage = row->recommended_stage;
    plan.shown_stage = row->shown_stage;
    plan.strength = row->strength;
    return plan;
}

// Picks one of three sources in a fixed order: the book's stage anchor, then a fixed health in the
// trial row, then the stage base with the plan's multipliers. Health ends at 1 or more, since a
// boss at 0 would count as dead at once.
TrialStats trial_stats(const GameState &game, const TrialPlan &plan) {
    const TrialBook &book = trial_book(game.data().get());
    const int64_t s = plan.recommended_stage;
    TrialStats out;
    if (book.stage_anchor) {
        const StageBase base = stage_base(game, std::max<int64_t>(1, s));
        out.health = trial_clamp(base.health * book.anchor_boss_hp_factor, 1.0);
        out.attack = trial_clamp(base.attack * book.anchor_boss_atk_factor, 0.0);
        out.add_health = std::max(1.0, base.health);
        out.add_attack = base.attack;
    } else if (plan.strength && plan.strength->enemy_hp) {
        const TrialStrength &st = *plan.strength;
        const double atk = st.enemy_atk.value_or(0.0);
        out.health = trial_clamp(*st.enemy_hp * st.boss_hp_factor, 1.0);
        out.attack = trial_clamp(atk * st.boss_atk_factor, 0.0);
        out.add_health = std::max(1.0, *st.enemy_hp);
        out.add_attack = atk;
    } else {
        // Here the hero's own multiplier raises the boss as well. The add strengths stay unset,
        // which makes refill_horde work them out from the same stage base.
        const StageBase base = stage_base(game, s);
        const double m = multiplier(game.state().view(), game.data().get());
        out.health = trial_clamp(base.health * 12.0 * plan.health_multiplier * m, 1.0);
        out.attack = trial_clamp(base.attack * plan.attack_multiplier * m, 0.0);
        out.defense = base.defense;
    }
    // The damage per second that empties the health in 60% of the time: 9000 health in 60 seconds
    // asks for 9000 / 36 = 250. The lower bound of 1 keeps the divisor from getting near zero.
    out.recommended_power = out.health / std::max(1.0, plan.seconds * 0.6);
    out.stage = s;
    return out;
}

double hero_power(const GameState &game) {
    const HeroStats &h = game.fight().fight_stats();
    const double speed = h.attack_speed > 0.0 ? h.attack_speed : 1.0;
    const double c = std::clamp(h.crit_chance, 0.0, 1.0);
    return h.attack * speed * (1.0 + c * (h.crit_multiplier - 1.0));
}

std::optional<TrialPreview> trial_preview(const GameState &game) {
    const Dict info = next_info(game);
    // The default is true, so an info record without the flag is treated as the highest rank;
    // start_trial reads it the same way.
    if (json::flag(info, "max", true))
        return std::nullopt;
    std::optional<TrialPlan> plan = trial_plan(game.data().get(), rank_of(game) + 1);
    if (!plan)
        return std::nullopt;
    TrialPreview preview{*plan, trial_stats(game, *plan), hero_power(game), info};
    return preview;
}

// All refusals come before the first change, so a refused start leaves the running field fight as
// it was. After that the field enemies go, the record is filled, and the kind decides whether adds
// or the boss come first.
Dict start_trial(GameState &game) {
    const ContentDB *db = game.data().get();
    if (json::flag(next_info(game), "max", true))
        return game.result(false, "Highest rank reached.");
    CombatState &c = game.combat();
    if (c.phase() != FightPhase::Fighting || c.mode != FightMode::Field)
        return game.result(false, "Enter a stage to begin the promotion trial.");
    const int64_t next = rank_of(game) + 1;
    const std::optional<TrialPlan> plan = trial_plan(db, next);
    if (!db || !inject_bosses(*db) || !plan || !db->bosses.contains(plan->boss_id))
        return game.result(false, "This trial is not ready.");
    // shown_stage is the one that locks the trial; recommended_stage feeds the strength and does
    // not refuse anyone.
    if (json::whole(game.state().view(), "highest_stage", 0) < plan->shown_stage)
        return game.result(false, fill("Clear Stage %d to take this trial.", {plan->shown_stage}));

    const TrialStats stats = trial_stats(game, *plan);
    game.fight().cancel_normal_action("promotion_trial");
    // The queue has to go along with the living enemies, or field enemies still waiting in it
    // could join the trial.
    game.fight().spawn_queue().clear();
    c.enemies.clear();
    guide_quests::bump(game.state(), "trial", 1);

    const Rank *rank = trial_rank_row(db, next);
    TrialRecord t;
    t.rank = next;
    t.name = rank ? rank->name_en : "";
    t.boss_name = plan->name;
    t.kind = plan->kind;
    t.seconds = plan->seconds;
    t.boss_id = plan->boss_id;
    t.kill_goal = plan->horde_kills;
    t.health = stats.health;
    t.attack = stats.attack;
    t.defense = stats.defense;
    t.stats_stage = stats.stage;
    t.add_health = stats.add_health;
    t.add_attack = stats.add_attack;
    // Mode and record must be in place before anything spawns, because refill_horde and
    // spawn_trial_boss read their numbers from c.trial.
    c.mode = FightMode::Trial;
    c.trial = std::move(t);
    c.wave_anchor = c.hero_position.x;
    // Left false, this makes spawn_trial_boss open the terminal itself. A horde sets it below and
    // enters the terminal phase without a boss.
    c.terminal_started = false;
    if (plan->kind == TrialKind::Horde) {
        c.terminal_started = true;
        c.terminal_elapsed = 0.0;
        c.enter(EncounterPhase::Terminal);
        c.terminal_kills = 0;
        c.boss_telegraph = {};
        refill_horde(game);
    } else {
        spawn_trial_boss(game);
    }
    game.emit_combat(TrialStartEvent{next, plan->name, std::string(text_of(plan->kind))});
    return game.result(true, fill("Trial of %s begins.", {c.trial.name}));
}

// Brings in the boss and then writes the trial's strengths over the spawned enemy. Duel and effigy
// come here from start_trial, a horde from after_remove once its goal is met.
void spawn_trial_boss(GameState &game) {
    CombatState &c = game.combat();
    TrialRecord &t = c.trial;
    // From here on after_remove watches for the boss instead of counting adds.
    t.boss_spawned = true;
    if (!c.terminal_started) {
        game.fight().start_terminal(Dict{
            {"kind", "boss"}, {"id", "promotion_trial"}, {"name_en", t.boss_name}, {"boss_id", t.boss_id}});
    } else {
        c.wave_anchor = std::max(c.wave_anchor, c.hero_position.x);
        game.spawn_enemy(t.boss_id, false);
        // This path does not go through start_terminal, so the first pattern's delay is set here.
        c.boss_next_pattern = TRIAL_PATTERN_DELAY;
    }
    // The receivers of the terminal's event may have replaced the fight.
    CombatState &now = game.combat();
    const TrialRecord &held = now.trial;
    for (Enemy &e : now.enemies) {
        if (e.id != held.boss_id)
            continue;
        e.hp = e.max_hp = held.health;
        e.attack = held.attack;
        e.defense = held.defense;
        e.name = held.boss_name;
        // An effigy is a target to be broken in time: it deals no damage and its timers are put
        // out of reach.
        if (held.kind == TrialKind::Effigy) {
            e.attack = 0.0;
            e.interval = TRIAL_NEVER;
            e.attack_timer = TRIAL_NEVER;
        }
    }
    if (held.kind == TrialKind::Effigy)
        now.boss_next_pattern = TRIAL_NEVER;
}

// Has to run while the dead are still in the list, since the kills are read from there. Adds that
// die after the finale has begun are not counted.
void before_remove(GameState &game) {
    CombatState &c = game.combat();
    TrialRecord &t = c.trial;
    if (!trial_running(game) || t.kind != TrialKind::Horde || t.finale)
        return;
    for (const Enemy &e : c.enemies)
        if (e.hp <= 0.0 && t.counted.insert(e.uid).second)
            t.kills += 1;
}

// Decides what follows a removal: the end of a boss fight, the horde's finale or fresh adds. It
// relies on before_remove having counted the same dead.
void after_remove(GameState &game) {
    CombatState &c = game.combat();
    if (!trial_running(game) || c.phase() != FightPhase::Fighting)
        return;
    TrialRecord &t = c.trial;
    if (t.boss_spawned) {
        const bool boss_left = std::any_of(c.enemies.begin(), c.enemies.end(),
                                           [&](const Enemy &e) { return e.id == t.boss_id; });
        // When the boss is gone, whatever it summoned goes too, so no leftover add holds up the
        // end.
        if (!boss_left)
            c.enemies.clear();
        return;
    }
    if (t.kind != TrialKind::Horde || t.finale)
        return;
    if (t.kills >= t.kill_goal) {
        // Set before the spawn, so that counting and refilling have stopped by the time the boss
        // appears.
        t.finale = true;
        spawn_trial_boss(game);
        // Read again from the game because the spawn may have replaced the fight.
        const TrialRecord &held = game.combat().trial;
        game.emit_combat(TrialFinaleEvent{held.boss_name, held.boss_id});
    } else {
        refill_horde(game);
    }
}

// Ends the fight first and then, on a win, raises the rank as one saved transaction. The result
// event and the change signal come last, so listeners see the settled state.
void finish_trial(GameState &game, bool success, std::string_view cause) {
    game.fight().cancel_normal_action("trial_finished");
    CombatState &c = game.combat();
    c.finish_stage(success, TRIAL_RESTART_SECONDS);
    c.trial_done = true;
    // A copy, so the message and the event keep the values of this trial whatever the steps below
    // do to the fight.
    const TrialRecord t = c.trial;
    std::string message = "Trial failed. Grow stronger and try again.";
    // The rank must still be the next one. After a promotion from 3 to 4, a second call with rank
    // 4 finds 5 expected and changes nothing.
    if (success && t.rank == rank_of(game) + 1) {
        // Taken before the first write, because the commit needs the earlier state in case the
        // save fails.
        Dict snapshot = game.path_transaction_snapshot();
        Dict record = json::rec(game.state().view(), KEY);
        record["rank"] = t.rank;
        record["revision"] = json::whole(record, "revision", 0) + 1;
        game.state()[std::string(KEY)] = record;
        game.recalculate();
        // The new rank's offers open in the same saved step.
        offers::check(game);
        if (game.commit_path_transaction(std::move(snapshot))) {
            message = fill("Promoted to %s.", {t.name});
        } else {
            message = "Promotion could not be saved. Try the trial again.";
        }
    }
    game.emit_combat(
        TrialResultEvent{success, message, t.rank, std::string(cause.empty() ? "unknown" : cause)});
    game.changed().emit();
}

} // namespace promotion
