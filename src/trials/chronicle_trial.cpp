/*
 * Fights one chapter on a sandboxed copy of the game. prepare_chapter turns the chapter and its
 * difficulty into the combat's trial record and puts the first foes on the field; from then on
 * tick drives the fight. Kills arrive through a death listener, while tick tops up the stream and
 * compares the count with the goal. Both paths ask counting(), which turns false once a horde's
 * finale begins, so the boss's fight neither adds kills nor brings new foes. _finish_stage stands
 * before the base class's ending and lets a win through only when the chapter's own goal is met.
 */
#include "trials/chronicle_trial.h"

#include "base/format.h"
#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "game/content_db.h"
#include "growth/promotion.h"

#include <algorithm>
#include <cmath>

namespace {

// Used by arm for a foe whose own interval is not above 0, so there is a pace to divide.
constexpr double CHRONICLE_DEFAULT_INTERVAL = 2.5;

// Casting a NaN, an infinity or a number outside int64 is undefined, so those that are not finite
// count as 0 and the rest are held to ±1e15 first. 7.9 gives 7.
int64_t chronicle_floor(double v) {
    return std::isfinite(v) ? int64_t(std::clamp(std::floor(v), -1e15, 1e15)) : 0;
}

} // namespace

// Adds one line per problem and goes on, so a single load reports them all. An empty boss and an
// empty roster both pass.
void check_chronicle_fight(const ContentDB &db, std::string_view path, const std::string &at,
                           std::string_view stage_key, int64_t stage, const std::string &boss,
                           const std::vector<std::string> &roster, bool trial_bosses,
                           std::vector<std::string> &errors) {
    if (stage > db.max_stage())
        errors.push_back(content_error::line(path, at + std::string(stage_key), "past the last stage"));
    // substr(6) cuts off "trial_", so a boss "trial_x" is looked up as "x" in the promotion book.
    const bool known = db.bosses.contains(boss) || (trial_bosses && boss.starts_with("trial_") &&
                                                    promotion::trial_book(&db).boss(boss.substr(6)));
    if (!boss.empty() && !known)
        errors.push_back(content_error::line(path, at + "boss", "names no boss"));
    for (size_t r = 0; r < roster.size(); ++r)
        if (!db.enemies.contains(roster[r]))
            errors.push_back(
                content_error::line(path, fill("%sroster[%d]", {at, int64_t(r)}), "names no enemy"));
}

ChronicleTrial::~ChronicleTrial() = default;

// Takes 60% of the authored kills, rounded up; the 1e-9 keeps a product a hair above a whole
// number from gaining a kill. 50 authored give 30 and 51 give 31. A horde must also leave time for
// its boss: with 30 seconds, 50 authored are cut to 25.
int64_t ChronicleTrial::goal_for(int64_t authored, double seconds, bool horde) {
    int64_t goal = int64_t(std::ceil(double(authored) * STATIONARY_GOAL_SHARE - 1e-9));
    if (horde)
        goal = std::min(goal, std::max<int64_t>(1, chronicle_floor((seconds - HORDE_BOSS_SECONDS) *
                                                                   HORDE_KILLS_PER_SECOND)));
    return goal;
}

// Unlike goal_for, keeps the full authored count and caps both kinds by time, never below 1. 40
// authored in 30 seconds give 30, or 25 for a horde.
int64_t ChronicleTrial::errand_goal(int64_t authored, double seconds, bool horde) {
    const double room = horde ? seconds - HORDE_BOSS_SECONDS : seconds;
    return std::max<int64_t>(1, std::min(authored, chronicle_floor(room * HORDE_KILLS_PER_SECOND)));
}

Dict ChronicleTrial::prepare_chapter(const GameState &world, const ChronicleChapter &ch,
                                     std::string_view diff, int64_t eq_stage, int64_t identity,
                                     double boss_attack, int64_t alive_cap) {
    chapter_ = ch;
    const auto found = ch.per.find(diff);
    // An unknown difficulty is no error: it plays the default spec, 60 seconds against foes with
    // the strength of eq_stage.
    spec_ = found != ch.per.end() ? found->second : ChronicleSpec{};
    kind_ = ch.kind;
    alive_cap_ = alive_cap;
    // The arena stage only sets the place; the foes' strength comes from eq_stage below. A refusal
    // leaves before the fight is changed, though the chapter fields above are already set.
    Dict opened = prepare_beyond_reach(world, ch.arena_stage, identity);
    if (!json::flag(opened, "ok"))
        return opened;

    fight().cancel_normal_action("chronicle_start");
    fight().spawn_queue().clear();
    CombatState &c = combat();
    c.enemies.clear();
    c.mode = FightMode::Trial;

    const promotion::StageBase base = promotion::stage_base(*this, eq_stage);
    TrialRecord t;
    t.name = ch.title;
    if (!ch.boss.empty()) {
        const Value *row = data() ? data()->bosses.if_contains(ch.boss) : nullptr;
        t.boss_name = row && row->is_object() ? json::text(row->get_object(), "name_en") : "";
        if (t.boss_name.empty())
            t.boss_name = ch.boss;
    }
    t.chapter = kind_;
    t.seconds = spec_.seconds;
    t.boss_id = ch.boss;
    t.kill_goal = ch.errand ? errand_goal(ch.kills, spec_.seconds, kind_ == ChapterKind::Horde)
                            : goal_for(ch.kills, spec_.seconds, kind_ == ChapterKind::Horde);
    // The difficulty's own numbers win over the stage's, and harmless wins over an authored
    // attack. The boss scales from the plain foe: hp 200 with boss_hp 5 gives 1000, and a harmless
    // chapter's boss has attack 0 as well.
    t.unit_health = spec_.hp.value_or(base.health);
    t.unit_attack = spec_.harmless ? 0.0 : spec_.atk.value_or(base.attack);
    t.health = t.unit_health * spec_.boss_hp;
    t.attack = t.unit_attack * boss_attack;
    t.defense = base.defense;
    t.stats_stage = eq_stage;
    c.trial = std::move(t);
    c.wave_anchor = c.hero_position.x;
    // Connected before the first foe spawns, so no death is missed. The listener captures this, so
    // the connection is kept as a member.
    deaths_ = combat_event().connect([this](const CombatEvent &e) { count_death(e); });
    if (kind_ == ChapterKind::Boss) {
        c.terminal_started = false;
        spawn_boss();
    } else {
        // The chapter's clock runs from the first step.
        c.terminal_started = true;
        c.terminal_elapsed = 0.0;
        c.enter(EncounterPhase::Terminal);
        c.boss_telegraph = {};
        refill();
    }
    return opened;
}

double ChronicleTrial::time_left() const {
    return std::max(0.0, spec_.seconds - combat().terminal_elapsed);
}

int64_t ChronicleTrial::kills() const {
    return combat().trial.kills;
}

int64_t ChronicleTrial::kill_goal() const {
    return combat().trial.kill_goal;
}

bool ChronicleTrial::boss_phase() const {
    return kind_ == ChapterKind::Boss || combat().trial.finale;
}

std::pair<double, double> ChronicleTrial::boss_hp() const {
    const std::string &id = combat().trial.boss_id;
    if (!id.empty())
        for (const Enemy &e : combat().enemies)
            if (e.id == id)
                return {e.hp, e.max_hp};
    // A maximum of 1 lets a caller divide the pair into a share of 0 when no boss stands.
    return {0.0, 1.0};
}

// attack_speed switches all of this on: without it the foe keeps its own pace, evasion and
// accuracy, even if the spec sets miss. An interval of 2.5 at speed 2 becomes 1.25, and the first
// strike waits that long.
void ChronicleTrial::arm(Enemy &foe) const {
    if (!spec_.attack_speed)
        return;
    const double interval = foe.interval > 0.0 ? foe.interval : CHRONICLE_DEFAULT_INTERVAL;
    foe.interval = interval / std::max(0.01, *spec_.attack_speed);
    foe.attack_timer = foe.interval;
    foe.evasion = spec_.miss;
    foe.accuracy = spec_.accuracy;
}

void ChronicleTrial::spawn_boss() {
    promotion::spawn_trial_boss(*this);
    const std::string &id = combat().trial.boss_id;
    for (Enemy &e : combat().enemies)
        if (e.id == id)
            arm(e);
}

// Kills and living foes together never pass the goal: with a goal of 10, a cap of 5 and 7 kills,
// at most 3 stand.
void ChronicleTrial::refill() {
    CombatState &c = combat();
    TrialRecord &t = c.trial;
    int64_t living = 0;
    for (const Enemy &e : c.enemies)
        if (e.hp > 0.0)
            ++living;
    static const std::vector<std::string> FIRST_FOE{"enemy_01"};
    const std::vector<std::string> &roster = chapter_.roster.empty() ? FIRST_FOE : chapter_.roster;
    c.wave_anchor = std::max(c.wave_anchor, c.hero_position.x);
    while (living < alive_cap_ && t.kills + living < t.kill_goal) {
        // The foe's place in the whole stream picks its kind, so the roster repeats in order: with
        // 3 kinds, 4 kills and 2 living, slot 0 is next.
        const size_t slot = size_t((t.kills + living) % int64_t(roster.size()));
        const size_t before = c.enemies.size();
        _spawn_enemy(roster[slot], false);
        if (c.enemies.size() > before) {
            Enemy &foe = c.enemies.back();
            foe.hp = foe.max_hp = t.unit_health;
            foe.attack = t.unit_attack;
            arm(foe);
        }
        // Counted even when nothing spawned, otherwise a foe the content cannot make would keep
        // the loop running for good.
        ++living;
    }
}

void ChronicleTrial::begin_finale() {
    // Set before the spawn, so that counting() is already false for whatever the boss's arrival or
    // death sets off.
    combat().trial.finale = true;
    spawn_boss();
    const TrialRecord &t = combat().trial;
    emit_combat(TrialFinaleEvent{t.boss_name, t.boss_id});
}

bool ChronicleTrial::counting() const {
    return kind_ != ChapterKind::Boss && !combat().trial.finale;
}

void ChronicleTrial::count_death(const CombatEvent &event) {
    const auto *death = std::get_if<DeathEvent>(&event);
    if (!death || death->is_hero || !counting())
        return;
    TrialRecord &t = combat().trial;
    // The set takes each uid once, so a foe whose death is announced twice still counts as one
    // kill.
    if (!death->uid.empty() && t.counted.insert(death->uid).second)
        t.kills += 1;
}

void ChronicleTrial::fell_the_rest() {
    // Copied first: each death event is counted by this trial's own listener.
    const std::vector<Enemy> standing = combat().enemies;
    for (const Enemy &e : standing)
        emit_combat(DeathEvent{.is_hero = false, .uid = e.uid, .position = e.position, .beat = std::nullopt});
    combat().enemies.clear();
    fight().spawn_queue().clear();
}

void ChronicleTrial::tick(double delta) {
    if (!terminal_result().empty() || combat().phase() != FightPhase::Fighting)
        return;
    // The base step can end the trial or bring the kills to the goal, so the result and counting()
    // are asked again after it.
    SealedMineTrial::tick(delta);
    if (!terminal_result().empty() || !counting())
        return;
    if (kills() >= kill_goal()) {
        if (kind_ == ChapterKind::Kills) {
            fell_the_rest();
            _finish_stage(true);
        } else {
            begin_finale();
        }
        return;
    }
    refill();
}

void ChronicleTrial::_finish_stage(bool success, std::string_view reason, std::string_view failure_cause) {
    // A win announced while the stream still runs is not taken as the end: short of the goal it
    // only refills, and a horde goes on to its boss. Failures, such as the time running out, pass
    // straight through.
    if (success && terminal_result().empty() && counting()) {
        if (kills() < kill_goal()) {
            refill();
            return;
        }
        if (kind_ == ChapterKind::Horde) {
            begin_finale();
            return;
        }
    }
    SealedMineTrial::_finish_stage(success, reason, failure_cause);
}
