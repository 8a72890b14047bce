#pragma once
// What the atlas view tests share: a view whose sheets count as ready for every actor the manifest
// lists, a manifest put into the shared slot for one test, and actor entries built inline.

#include "presentation/actor_manifest.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/two_hand_view.h"
#include "view_probe.h"

#include "engine/tree.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace atlas_test {

class Atlas : public view_probe::ProbeOf<AtlasBattleView> {
public:
    using AtlasBattleView::_dash_age;
    using AtlasBattleView::_rime_bindings;
    using AtlasBattleView::_side_regions;
    using AtlasBattleView::_summon_slots;
    using BattleView::_lane_offset;
    bool sheets_ready = true;
    bool _art_ready(const std::string &name) const override {
        return sheets_ready && _art_actor(name) != nullptr;
    }
    int summon_slot(const std::string &key) const {
        auto it = _summon_slots.find(key);
        return it == _summon_slots.end() ? -2 : it->second;
    }
};

inline List numbers(std::initializer_list<double> values) {
    List out;
    for (double v : values)
        out.emplace_back(v);
    return out;
}

// An actor with a pivot and, when given, an idle clip whose first frame has those bounds.
inline Dict actor(std::initializer_list<double> pivot, std::optional<std::vector<double>> idle_bounds = {}) {
    Dict entry{{"file", "assets/presentation/actors/fixture.png"}, {"cell", numbers({48, 64})}};
    entry["pivot"] = numbers(pivot);
    Dict idle{{"row", 0}, {"count", 1}, {"fps", 1}, {"loop", true}};
    if (idle_bounds) {
        List b;
        for (double v : *idle_bounds)
            b.emplace_back(v);
        idle["frames"] = List{Dict{{"alpha_bounds", b}}};
    }
    entry["animations"] = Dict{{"idle", idle}};
    return entry;
}

inline SnapshotEnemy enemy(const std::string &uid, const std::string &visual, double x = 200.0) {
    SnapshotEnemy e = view_probe::foe(uid, x);
    e.enemy.visual_id = visual;
    return e;
}

inline SnapshotEnemy boss(const std::string &uid, const std::string &visual, double x = 250.0) {
    SnapshotEnemy e = enemy(uid, visual, x);
    e.enemy.boss = true;
    return e;
}

inline BattleSnapshot fight(std::vector<SnapshotEnemy> enemies, bool fill = false) {
    BattleSnapshot s;
    s.fill_viewport = fill;
    s.hero.hp = 100.0;
    s.hero.max_hp = 100.0;
    s.hero.position = Point{90.0, 160.0};
    s.enemies = std::move(enemies);
    s.stage = 3;
    return s;
}

// No host reads a content set in these trees: the view is handed the root's documents as a host would.
inline void hand_paperdoll_documents(TwoHandView &view, FileSystem &pack) {
    std::vector<std::string> errors;
    view.take_paperdoll_documents(paperdoll_documents::load(pack, errors));
}
inline void hand_screen_documents(AtlasBattleView &view, FileSystem &pack) {
    view.take_layer_documents(battle_layer_documents::load(pack));
    view.take_ambient_documents(ambient_scene_documents::load(pack));
    std::vector<std::string> errors;
    view.take_skill_effects(skill_fx_document::load(pack, errors));
    view.take_legend_skills(LegendSkillView::load_content(pack, errors));
    if (auto *two_hand = dynamic_cast<TwoHandView *>(&view))
        hand_paperdoll_documents(*two_hand, pack);
}

// An atlas view in a tree of its own; `actors`, when given, are the tree's actor manifest before
// the view is made.
struct Stage {
    Tree tree;
    Atlas *view = nullptr;
    explicit Stage(Vec2 size, BattleSnapshot first, ResourceCache *files = nullptr, Dict actors = {}) {
        if (!actors.empty())
            actor_manifest::put(tree, Dict{{"actors", std::move(actors)}});
        if (files)
            tree.set_service<ResourceCache>(files);
        view = tree.root().make_child<Atlas>();
        if (files)
            hand_screen_documents(*view, files->pack());
        view->set_size(size);
        view->set_snapshot(std::move(first));
    }
    ~Stage() { tree.set_service<ResourceCache>(nullptr); }
    Stage(const Stage &) = delete;
    Stage &operator=(const Stage &) = delete;
};

} // namespace atlas_test
