// The arena fight and its bots. Every step below is the shared definition the server follows too, in
// 64-bit reals and in this order: a reordered product or one draw more and the two logs part.

#include "cloud/arena_client.h"

#include "base/format.h"
#include "base/unicode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace arena_client {

namespace {

// Keeps the low 32 bits of the product; the generator's mixing relies on that wrap.
uint32_t imul(uint32_t x, uint32_t y) {
    return static_cast<uint32_t>(static_cast<uint64_t>(x) * y);
}

} // namespace

// The state moves one fixed stride per draw and the rest only mixes a copy of it, so the n-th draw
// depends on nothing but the seed and n. The result is at most 4294967295 / 4294967296, which a
// double holds exactly, so 1.0 never comes out.
double Mulberry32::operator()() {
    state_ += 0x6D2B79F5u;
    const uint32_t a = state_;
    uint32_t t = imul(a ^ (a >> 15), a | 1u);
    t = (t + imul(t ^ (t >> 7), t | 61u)) ^ t;
    return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
}

// Only the low 32 bits of the seed count: 1 and 4294967297 give the same draws.
Mulberry32 rng(int64_t seed) {
    return Mulberry32(seed);
}

namespace {

// One side's running state over a borrowed snapshot, which has to outlive it. `timers` runs
// parallel to the snapshot's skills, so an untimed skill still takes a slot.
struct Fighter {
    const Snapshot &snap;
    double health;
    double swing = 0.0;
    int64_t basics = 0;
    std::vector<double> timers;
    double familiar_timer;
    char side;

    Fighter(const Snapshot &s, char name)
        : snap(s), health(s.hp),
          familiar_timer(s.familiar ? s.familiar->every_s : std::numeric_limits<double>::infinity()),
          side(name) {
        timers.reserve(s.skills.size());
        // Timed skills start half charged: a cooldown of 8 s first strikes about 4 s in, then
        // about every 8 s. The familiar waits its whole interval.
        for (const Skill &skill : s.skills)
            timers.push_back(skill.cooldown > 0.0 ? skill.cooldown / 2.0 : 0.0);
    }
};

class Fight {
public:
    Fight(const Snapshot &atk, const Snapshot &def, int64_t seed) : draw_(seed), a_(atk, 'a'), d_(def, 'd') {}

    FightLog run() {
        while (t_ < SIM_SECONDS && a_.health > 0.0 && d_.health > 0.0) {
            // The side moving first alternates, the attacker on even steps. Rounding finds the
            // step number because 0.3 / 0.1 comes out just under 3, and cutting off the fraction
            // would give step 2.
            const bool a_first = std::llround(t_ / TICK) % 2 == 0;
            if (a_first) {
                act(a_, d_);
                act(d_, a_);
            } else {
                act(d_, a_);
                act(a_, d_);
            }
            // Rounding to thousandths stops the error of adding 0.1 from building up, which could
            // shift the last step before 60 s.
            t_ = std::round((t_ + TICK) * 1000.0) / 1000.0;
        }
        log_.seconds = t_;
        log_.winner = winner();
        // The log is moved out, so a Fight is good for one run.
        return std::move(log_);
    }

private:
    // With time up, 300 of 1000 against 200 of 500 compares 0.3 with 0.4, so the defender wins
    // despite having less health.
    char winner() const {
        if (d_.health <= 0.0 && a_.health > 0.0)
            return 'a';
        if (a_.health <= 0.0)
            return 'd';
        // Time ran out: the larger share of health left wins, and a tie goes to the defender.
        return a_.health / a_.snap.hp > d_.health / d_.snap.hp ? 'a' : 'd';
    }

    void act(Fighter &me, Fighter &foe) {
        // A side felled earlier in the step gets no answering blow.
        if (me.health <= 0.0 || foe.health <= 0.0)
            return;
        const Snapshot &s = me.snap;
        // Fractions of a swing carry over: a speed of 2.5 adds 0.25 a step and lands a basic every
        // fourth step, while 20 lands two a step.
        me.swing += TICK * s.attack_speed;
        while (me.swing >= 1.0 && foe.health > 0.0) {
            me.swing -= 1.0;
            me.basics += 1;
            strike(me, foe, BASIC, 1.0, 1);
            for (size_t i = 0; i < s.skills.size(); ++i) {
                const Skill &skill = s.skills[i];
                // With `every` 3 the skill follows basics 3, 6 and 9; checking inside the loop
                // lets two basics in one step both count.
                if (skill.every > 0 && me.basics % skill.every == 0)
                    strike(me, foe, static_cast<int>(i), skill.coef, skill.hits);
            }
        }
        for (size_t i = 0; i < s.skills.size(); ++i) {
            const Skill &skill = s.skills[i];
            // An untimed skill's timer sits at 0 and would otherwise strike every step.
            if (skill.cooldown <= 0.0)
                continue;
            me.timers[i] -= TICK;
            if (me.timers[i] <= 0.0 && foe.health > 0.0) {
                // Adding the cooldown instead of resetting the timer carries the overshoot into
                // the next wait, so the pace does not slip.
                me.timers[i] += skill.cooldown;
                strike(me, foe, static_cast<int>(i), skill.coef, skill.hits);
            }
        }
        me.familiar_timer -= TICK;
        // Without a familiar the timer is infinite and stays so after each subtraction.
        if (me.familiar_timer <= 0.0 && s.familiar && foe.health > 0.0) {
            me.familiar_timer += s.familiar->every_s;
            strike(me, foe, FAMILIAR, s.familiar->coef, 1);
        }
        // Healing comes last and stops at full health, so the health logged by this turn's own
        // strikes does not include it yet.
        me.health = std::min(s.hp, me.health + s.heal_per_s * TICK);
    }

    // Negative, so neither can collide with a skill's index.
    static constexpr int BASIC = -1;
    static constexpr int FAMILIAR = -2;

    // `kind` is a skill's index, or BASIC or FAMILIAR.
    void strike(Fighter &me, Fighter &foe, int kind, double coef, int64_t hits) {
        const Snapshot &s = me.snap;
        for (int64_t hit = 0; hit < hits; ++hit) {
            // Hits left over once the foe has fallen take no draws and leave no events.
            if (foe.health <= 0.0)
                return;
            // Each hit takes two draws, crit first, even when `crit` is 0; skipping one would
            // shift all later draws.
            const bool crit = draw_() < s.crit;
            const double spread = 0.95 + draw_() * 0.1;
            const double f = crit ? s.crit_mult : 1.0;
            // Attack 100, coef 1, multiplier 1.2 and a crit of 1.5 give 180 at a spread of 1.0,
            // which is a second draw of 0.5.
            double dmg = (((s.attack * coef) * s.dmg_mult) * f) * spread;
            // Only a snapshot at the bounds overflows; the hit then takes the largest real.
            if (!std::isfinite(dmg))
                dmg = std::numeric_limits<double>::max();
            // Health stops at 0, but the event keeps the whole `dmg`, so a last hit can show more
            // than it took.
            foe.health = std::max(0.0, foe.health - dmg);
            // A full log only stops recording; damage and draws go on, so the winner is
            // unaffected.
            if (log_.events.size() < MAX_EVENTS)
                log_.events.push_back(FightEvent{t_, me.side, kind_name(s, kind), dmg, crit,
                                                 me.side == 'a' ? me.health : foe.health,
                                                 me.side == 'a' ? foe.health : me.health});
        }
    }

    static std::string kind_name(const Snapshot &s, int kind) {
        if (kind == BASIC)
            return "basic";
        if (kind == FAMILIAR)
            return "familiar";
        // A skill without an id is logged by its index, the third one as "skill_2".
        const std::string &id = s.skills[static_cast<size_t>(kind)].id;
        return id.empty() ? fill("skill_%d", {kind}) : id;
    }

    Mulberry32 draw_;
    Fighter a_;
    Fighter d_;
    double t_ = 0.0;
    FightLog log_;
};

} // namespace

FightLog simulate(const Snapshot &atk, const Snapshot &def, int64_t seed) {
    return Fight(atk, def, seed).run();
}

Dict to_json(const FightLog &log) {
    List events;
    events.reserve(log.events.size());
    for (const FightEvent &e : log.events)
        events.emplace_back(Dict{{"t", e.t},
                                 {"by", std::string(1, e.by)},
                                 {"kind", e.kind},
                                 {"dmg", e.dmg},
                                 {"crit", e.crit},
                                 {"hp_a", e.hp_a},
                                 {"hp_d", e.hp_d}});
    return Dict{
        {"winner", std::string(1, log.winner)}, {"events", std::move(events)}, {"seconds", log.seconds}};
}

Bot bot_for(int64_t seed, const Snapshot &mine, std::string_view band) {
    Mulberry32 draw(seed);
    const double d = draw();
    // A draw of 0.5 gives 0.75, 1.225 or, for "equal" and any unknown band, 1.0.
    const double scale = band == "weaker"     ? 0.7 + d * 0.1
                         : band == "stronger" ? 1.15 + d * 0.15
                                              : 0.92 + d * 0.16;
    Bot bot;
    // Speed, crit, skills and familiar stay the player's own; only attack, health and healing are
    // scaled.
    bot.snap = mine;
    // A stronger bot of a fighter at the bounds stays within them.
    bot.snap.attack = std::min(mine.attack * scale, MAX_ATTACK);
    bot.snap.hp = std::min(mine.hp * scale, MAX_HP);
    bot.snap.heal_per_s = std::min(mine.heal_per_s * scale, MAX_HEAL_PER_S);
    // The second draw picks the name, so one seed gives the same name in each band. A draw of 0.99
    // gives 7.92, hence index 7.
    const size_t pick = std::min<size_t>(static_cast<size_t>(std::floor(draw() * 8.0)), BOT_NAMES.size() - 1);
    bot.name = std::string(BOT_NAMES[pick]);
    bot.points_offset = band == "weaker" ? -80 : band == "stronger" ? 80 : 0;
    return bot;
}

namespace {

// Hashes code points, not UTF-8 bytes, and wraps at 32 bits.
uint32_t djb2(std::string_view text) {
    uint32_t h = 5381;
    for (const char32_t c : unicode::code_points(text))
        h = h * 33u + static_cast<uint32_t>(c);
    return h;
}

} // namespace

Dict bot_look(const Dict &rival) {
    if (!json::flag(rival, "bot"))
        return json::rec(rival, "look");
    const std::string band = json::text(rival, "band", "equal");
    // The look comes from this hash alone, so the same name and band are drawn alike every time
    // without storing anything.
    const uint32_t h = djb2(json::text(rival, "name") + "|" + band);
    const BotBlades *blades = &BOT_BLADES[1];
    for (const BotBlades &row : BOT_BLADES)
        if (row.band == band)
            blades = &row;
    const std::string_view rarity = blades->rarities[(h >> 1) % 2];
    const int64_t grade = static_cast<int64_t>((h >> 3) % 4 + 1);
    // Two hash bits give no garb to one value in four; the others map to 5 through 25.
    const int64_t garb = (h >> 11) % 4 == 0 ? 0 : 5 + static_cast<int64_t>((h >> 6) % 21);
    return Dict{{"gender", h % 2 == 0 ? "male" : "female"},
                {"garb", garb},
                {"weapon", fill("weapon_%s_g%d", {rarity, grade})}};
}

} // namespace arena_client
