/*
 * Measures enemies by choosing an art name, looking up its figures and scaling them into world
 * units. Loading joins the constant art metrics with the checked foot reach file, and `tables`
 * hands out that result or a set without reach. Width, front and spacing all go through `art_name`
 * and `size_factor`, so a change in either moves all three together.
 */
#include "combat/actor_footprint.h"

#include "combat/art_metrics.h"
#include "game/content_cache.h"
#include "game/content_db.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace actor_footprint {

// Shares of height for bodies that the common 0.6 does not fit; the lookup goes by the chosen art
// name, not by the enemy's id.
const std::map<std::string, double, std::less<>> &WIDTH_OVERRIDES() {
    static const std::map<std::string, double, std::less<>> table = {
        {"vigil_shard", 0.95},
        {"vigil_shard_c1", 0.95},
        {"vigil_shard_c2", 0.95},
        {"vigil_shard_c3", 0.95},
    };
    return table;
}

namespace {

// What the content database holds: the tables are shared with every stage's spawn template.
struct LoadedTables {
    std::shared_ptr<const Tables> tables;
};

double lookup(const std::map<std::string, double, std::less<>> &m, std::string_view key, double def) {
    auto it = m.find(key);
    return it == m.end() ? def : it->second;
}

// Boss art is drawn larger, and a display scale only ever enlarges a body.
double size_factor(const Enemy &enemy) {
    // A boss with display scale 2 gets 1.45 * 2 = 2.9. A display scale of 0.5 or a non-finite one
    // counts as 1, so no body shrinks or grows without end.
    double factor = enemy.boss ? BOSS_GRANDEUR : 1.0;
    const double display = enemy.display_scale.value_or(1.0);
    return factor * (std::isfinite(display) ? std::max(1.0, display) : 1.0);
}

std::string fallback_art(std::string_view fallback_id) {
    if (fallback_id == "enemy_02")
        return "hound";
    if (fallback_id == "enemy_03")
        return "guardian";
    if (fallback_id == "enemy_04")
        return "acolyte";
    return "skeleton";
}

std::string role_art(EnemyKind kind) {
    switch (kind) {
    case EnemyKind::Fast:
        return "hound";
    case EnemyKind::Tank:
        return "guardian";
    case EnemyKind::Ranged:
        return "acolyte";
    default:
        return "skeleton";
    }
}

} // namespace

// Problems are added to `errors` and loading goes on, so the tables come back with the entries
// that passed.
std::shared_ptr<const void> load_tables(FileSystem &pack, std::vector<std::string> &errors) {
    auto t = std::make_shared<Tables>();
    t->body_heights = art_metrics::BODY_HEIGHTS();
    t->actor_scales = art_metrics::ACTOR_SCALES();
    const content_cache::Document doc = content_error::read(pack, FOOT_REACH_PATH, errors);
    if (const Value *reach = doc.doc.if_contains("reach_px"); reach && !reach->is_object())
        errors.push_back(content_error::line(FOOT_REACH_PATH, "reach_px", "not a record"));
    for (const auto &[name, value] : json::rec(doc.doc, "reach_px")) {
        const std::string field = "reach_px." + std::string(name);
        double px = 0.0;
        if (!content_error::finite(json::rec(doc.doc, "reach_px"), name, px, FOOT_REACH_PATH, "reach_px.",
                                   errors))
            continue;
        // Zero is allowed and means the same as a missing entry, since `front_world` looks up with
        // a default of 0.
        if (px < 0.0)
            errors.push_back(content_error::line(FOOT_REACH_PATH, field, "must not be negative"));
        else
            t->reach_px[std::string(name)] = px;
    }
    return std::make_shared<LoadedTables>(LoadedTables{std::move(t)});
}

std::shared_ptr<const Tables> tables(const ContentDB &db) {
    // Built once, on the first call, and shared by databases that hold no loaded document; its
    // empty `reach_px` makes every front 0.
    static const auto art_only = [] {
        auto t = std::make_shared<Tables>();
        t->body_heights = art_metrics::BODY_HEIGHTS();
        t->actor_scales = art_metrics::ACTOR_SCALES();
        return std::shared_ptr<const Tables>(std::move(t));
    }();
    // The pointer is untyped, so this cast holds only while `load_tables`, the loader named in
    // `CONTENT`, returns a `LoadedTables`. Change both together. The shared pointer handed out
    // keeps the tables alive by itself.
    const void *loaded = db.document(CONTENT);
    return loaded ? static_cast<const LoadedTables *>(loaded)->tables : art_only;
}

std::string stand_in_art(const Enemy &enemy) {
    if (!enemy.fallback_enemy_id.empty())
        return fallback_art(enemy.fallback_enemy_id);
    // A probe has no kind yet, only the role of its definition.
    return role_art(enemy.type != EnemyKind::None ? enemy.type : enemy.role.value_or(EnemyKind::Normal));
}

std::string art_name(const Tables &t, const Enemy &enemy) {
    const std::string &visual = enemy.visual_id;
    if (!visual.empty() && t.body_heights.count(visual))
        return visual;
    return stand_in_art(enemy);
}

// An ordinary skeleton is 85 * 0.73 * 0.6 = 37.23, divided by 300/340 gives about 42.2 world
// units; as a boss it is 1.45 times that.
double width_world(const Tables &t, const Enemy &enemy) {
    const std::string art = art_name(t, enemy);
    const double height = lookup(t.body_heights, art, DEFAULT_BODY_HEIGHT);
    const double scale = lookup(t.actor_scales, art, 1.0);
    const double share = lookup(WIDTH_OVERRIDES(), art, WIDTH_PER_HEIGHT);
    return height * scale * size_factor(enemy) * share / POSITION_X_SCALE;
}

double front_world(const Tables &t, const Enemy &enemy) {
    const std::string art = art_name(t, enemy);
    const double reach = lookup(t.reach_px, art, 0.0);
    const double scale = lookup(t.actor_scales, art, 1.0);
    return reach * scale * size_factor(enemy) / POSITION_X_SCALE;
}

double spacing(const Tables &t, const Enemy &a, const Enemy &b, double minimum) {
    // Half of each width is the distance at which two bodies just touch: two skeletons stand about
    // 42.2 apart, and `minimum` matters only for narrower pairs.
    return std::max(minimum, RANK_SHARE * (width_world(t, a) + width_world(t, b)));
}

} // namespace actor_footprint
