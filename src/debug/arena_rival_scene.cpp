/*
 * Adds a node to the host that rewrites the battle view's snapshot on each processed frame; the
 * fight is not touched, only the drawn snapshot loses its enemies and gains the rival.
 */
#include "debug/arena_rival_scene.h"

#include "engine/node.h"
#include "presentation/battle_view.h"
#include "shell/atlas_main.h"

namespace arena_rival_scene {

namespace {

// Processed after the host and its battle view, so the rival's snapshot is the one drawn.
class RivalFeed : public Node {
public:
    explicit RivalFeed(AtlasMain &host) : Node(FEED), host_(&host) { set_process(true); }

    void process(double /*dt*/) override {
        auto *host = host_.as<AtlasMain>();
        BattleView *view = host && host->started() && host->game() ? host->battle_view() : nullptr;
        if (!view)
            return;
        // Works on a copy, so the hero and the rest of the snapshot carry through and just the
        // enemies are swapped.
        BattleSnapshot s = view->snapshot();
        // Without a hero position the fallback puts the rival at x = 90 + 70 = 160, y = 160.
        const Point hero = s.hero.position.value_or(Point{90.0, 160.0});
        SnapshotEnemy entry;
        entry.enemy = rival(Point{hero.x + AHEAD, hero.y});
        s.enemies = {entry};
        view->set_snapshot(std::move(s));
    }

private:
    NodeRef host_;
};

} // namespace

Enemy rival(Point at) {
    Enemy e;
    e.uid = "arena_rival";
    e.id = "arena_rival";
    e.name = "Rival";
    e.hp = 80.0;
    e.max_hp = 100.0;
    e.position = at;
    e.mirror_x = true;
    e.swing_combo = 1;
    e.arena_look = Enemy::ArenaLook{"female", 4.0, "immortal_lastlight"};
    return e;
}

void dress(AtlasMain &host) {
    host.add_child(std::make_unique<RivalFeed>(host));
}

} // namespace arena_rival_scene
