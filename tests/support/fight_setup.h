#pragma once
// A fight laid out by hand over the combat catalogue: a stage past the opening ones started with its
// waves emptied, the hero with plain known stats at x 90, and enemies placed where a test wants them.
// The steps are then driven one by one (`_hero_tick`, `_enemy_tick`, ...) or through `tick`.

#include "combat/game_fight.h"
#include "support/combat_content.h"
#include "support/game_probe.h"

#include <functional>
#include <string>

namespace test_support {

// An enemy that neither misses nor falls by accident: no stage miss, a deep health pool.
inline Enemy foe(const std::string &uid, double x, double hp = 1e6) {
    Enemy e;
    e.uid = uid;
    e.id = "enemy_01";
    e.type = EnemyKind::Normal;
    e.hp = e.max_hp = hp;
    e.attack = 10.0;
    e.accuracy = 300.0;
    e.interval = 2.0;
    e.attack_timer = 1.0;
    e.position = {x, GameState::LANE_Y};
    return e;
}

struct Fight {
    explicit Fight(std::function<void(fixture::Root &)> edit = nullptr, int stage = 6) : cg(std::move(edit)) {
        GameState &game = g();
        game.state()["highest_stage"] = 20;
        game.begin_stage(stage);
        game.fight().spawn_queue().clear();
        game.combat().enemies.clear();
        HeroStats plain;
        plain.attack = 100.0;
        plain.health = 1000.0;
        plain.attack_speed = 1.0;
        plain.element_power = 50.0;
        plain.crit_multiplier = 1.5;
        GameProbe(game).stats() = plain;
        game.combat().hero_hp = game.combat().hero_max_hp = 1000.0;
        cg.f->rec = Recorded{};
    }
    TracingGame &g() { return cg.g(); }
    HeroStats &stats() { return *GameProbe(cg.g()).stats(); }
    Enemy &add(Enemy e) { return cg.enemies().emplace_back(std::move(e)); }
    Enemy *find(const std::string &uid) { return cg.g().fight().enemy_by_uid(uid); }
    std::vector<Dict> events(const std::string &kind) const { return cg.events(kind); }
    // The kinds of the combat events so far, in order.
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const auto &[k, payload] : cg.f->rec.combat)
            out.push_back(k);
        return out;
    }

    CombatGame cg;
};

} // namespace test_support
