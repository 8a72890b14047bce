// What a skill brand does in a fight: the strength a cast carries, bleed and leech after each hit,
// daze and haste once per cast, the bleed's payments in the enemy step and thorns on a blow taken.
// Every hook returns at once without a brand, and reads only typed records and the saved slots; no
// text key travels through the tick. A hook that deals damage or emits does so last, since either may
// end or replace the fight.

#include "skills/skill_brands.h"

#include "combat/catalogue_skill_runtime.h"
#include "combat/combat_events.h"
#include "combat/game_fight.h"
#include "combat/step_timers.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>

namespace skill_brands {

namespace {

// The saved brand slots, null without any.
const Dict *brand_slots(const GameState &game) {
    const Value *sub = game.state().if_contains(KEY);
    const Value *slots = sub && sub->is_object() ? sub->get_object().if_contains("slots") : nullptr;
    return slots && slots->is_object() && !slots->get_object().empty() ? &slots->get_object() : nullptr;
}

std::string_view slot_brand(const Dict &slots, std::string_view id) {
    const Value *v = slots.if_contains(id);
    return v && v->is_string() ? std::string_view(v->get_string()) : std::string_view();
}

bool brands_off(const GameState &game) {
    return game.combat().mode == FightMode::Arena;
}

} // namespace

BrandRecord active(const GameState &game, std::string_view id) {
    if (brands_off(game))
        return {};
    const Dict *slots = brand_slots(game);
    if (!slots)
        return {};
    const std::string_view brand = slot_brand(*slots, id);
    const Brands &all = brands(game);
    const BrandRow *row = brand.empty() ? nullptr : all.row(brand);
    if (!row || !slot_open(game, id))
        return {};
    // Only the first copy on the bar acts in full.
    int64_t before = 0;
    for (const catalogue_skill_runtime::Row *r : catalogue_skill_runtime::acting(game)) {
        if (r->id == id)
            break;
        if (slot_brand(*slots, r->id) == brand && slot_open(game, r->id))
            ++before;
    }
    return BrandRecord{row->kind, before == 0 ? 1.0 : all.repeat_strength};
}

double total(const GameState &game, BrandKind kind) {
    if (brands_off(game))
        return 0.0;
    const Dict *slots = brand_slots(game);
    const Brands &all = brands(game);
    const BrandRow *row = slots ? all.of(kind) : nullptr;
    if (!row)
        return 0.0;
    int64_t n = 0;
    for (const catalogue_skill_runtime::Row *r : catalogue_skill_runtime::acting(game))
        if (slot_brand(*slots, r->id) == row->id && slot_open(game, r->id))
            ++n;
    return n == 0 ? 0.0 : 1.0 + double(n - 1) * all.repeat_strength;
}

void on_strike(GameState &game, const BrandRecord &brand, Enemy &enemy, double dealt) {
    if (brand.empty() || !(dealt > 0.0))
        return;
    const BrandRow *row = brands(game).of(brand.kind);
    if (!row)
        return;
    if (brand.kind == BrandKind::Bleed) {
        // A strike that killed adds nothing.
        if (!enemy.alive())
            return;
        const double per =
            dealt * row->per_stack_per_second * brand.strength * (enemy.boss ? row->boss_factor : 1.0);
        BrandBleed &bleed = enemy.brand_bleed ? *enemy.brand_bleed : enemy.brand_bleed.emplace();
        bleed.stacks = std::min(bleed.stacks + 1, row->max_stacks);
        // A weaker strike adds a stack but never lowers the rate.
        bleed.dps = std::max(bleed.dps, per);
        bleed.time = row->seconds;
        game.emit_combat(combat_events::brand_proc("bleed", enemy.uid, enemy.position));
    } else if (brand.kind == BrandKind::Leech) {
        CombatState &c = game.combat();
        const double most = c.hero_max_hp;
        if (!(c.hero_hp > 0.0) || c.hero_hp >= most)
            return;
        const int64_t second = int64_t(std::floor(std::max(0.0, c.elapsed)));
        if (!c.brand_leech || c.brand_leech->second != second)
            c.brand_leech = BrandLeech{second, 0.0};
        const double budget = std::max(0.0, most * row->per_second_cap - c.brand_leech->used);
        const double heal = std::min(dealt * row->heal * brand.strength, budget);
        if (!(heal > 0.0))
            return;
        // The whole heal counts against the second, even where the health stops at its top.
        c.brand_leech->used += heal;
        c.hero_hp = std::min(most, c.hero_hp + heal);
        game.emit_combat(combat_events::brand_proc("leech", "", c.hero_position));
    }
}

void on_cast(GameState &game, std::string_view id, const BrandRecord &brand,
             const std::vector<std::string> &targets) {
    if (brand.empty())
        return;
    const BrandRow *row = brands(game).of(brand.kind);
    if (!row)
        return;
    CombatState &c = game.combat();
    if (brand.kind == BrandKind::Daze) {
        const int64_t generation = game.combat_generation();
        const double now = c.elapsed;
        for (const std::string &uid : targets) {
            Enemy *e = game.fight().enemy_by_uid(uid);
            if (!e || !e->alive() || (e->brand_daze_immune && now < e->brand_daze_immune->until))
                continue;
            if (!(game.rng().randf() < row->chance * brand.strength))
                continue;
            // The enemy's attack clock stands still while it is slowed in full.
            e->slow = 1.0;
            e->slow_time = std::max(e->slow_time, e->boss ? row->boss_seconds : row->seconds);
            e->brand_daze_immune = BrandDazeImmune{now + row->immune_seconds};
            game.emit_combat(combat_events::brand_proc("daze", uid, e->position));
            if (generation != game.combat_generation())
                return;
        }
    } else if (brand.kind == BrandKind::Haste) {
        if (!c.catalogue)
            return;
        CatalogueBattle &battle = *c.catalogue;
        const double pct = row->attack_speed * brand.strength;
        const auto kept = std::find_if(battle.buffs.begin(), battle.buffs.end(),
                                       [](const CatalogueBuff &b) { return b.brand; });
        // One buff, refreshed by every haste cast: it never stacks.
        if (kept != battle.buffs.end()) {
            kept->percent = std::max(kept->percent, pct);
            kept->time = row->seconds;
            kept->id = std::string(id);
        } else {
            battle.buffs.push_back(
                CatalogueBuff{std::string(id), BuffStat::AttackSpeed, pct, row->seconds, true});
        }
        battle.dirty = true;
        game.emit_combat(combat_events::brand_proc("haste", "", c.hero_position));
    }
}

void tick_enemy(GameState &game, Enemy &enemy, double dt) {
    if (!enemy.brand_bleed || !(enemy.brand_bleed->time > 0.0))
        return;
    BrandBleed &bleed = *enemy.brand_bleed;
    const double live = std::min(dt, bleed.time);
    bleed.time -= dt;
    bleed.acc += bleed.dps * double(bleed.stacks) * live;
    bleed.clock += dt;
    const BrandRow *row = brands(game).of(BrandKind::Bleed);
    const double tick = row ? row->tick : 0.5;
    const bool over = step_timers::ran_out(bleed.time);
    if (!over && !step_timers::reached(bleed.clock, tick))
        return;
    const double amount = bleed.acc;
    bleed.clock = 0.0;
    bleed.acc = 0.0;
    if (over)
        enemy.brand_bleed.reset();
    // Indirect: no miss, no critical, no lifesteal, no boss direct-hit cut.
    if (amount > 0.0)
        game.fight().damage_enemy(enemy, amount, "physical", false, false, true);
}

double thorns_damage(const GameState &game, const Enemy &source, double taken) {
    const double t = total(game, BrandKind::Thorns);
    if (!(t > 0.0) || !(taken > 0.0))
        return 0.0;
    const BrandRow *row = brands(game).of(BrandKind::Thorns);
    const double d =
        std::min(taken * row->reflect * t, game.fight().fight_stats().attack * row->attack_cap * t);
    return source.boss ? d * row->boss_factor : d;
}

void reflect(GameState &game, Enemy &source, double taken) {
    if (!(taken > 0.0) || !source.alive())
        return;
    // Only an enemy of the fight's own list is struck back.
    const std::vector<Enemy> &enemies = game.combat().enemies;
    if (enemies.empty() || &source < enemies.data() || &source >= enemies.data() + enemies.size())
        return;
    const double d = thorns_damage(game, source, taken);
    if (!(d > 0.0))
        return;
    const int64_t generation = game.combat_generation();
    const std::string uid = source.uid;
    const Point position = source.position;
    game.fight().damage_enemy(source, d, "physical", false, false, true);
    if (generation == game.combat_generation())
        game.emit_combat(combat_events::brand_proc("thorns", uid, position));
}

} // namespace skill_brands
