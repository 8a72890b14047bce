#include "combat/actor_footprint.h"

#include "combat/art_metrics.h"
#include "game/content_cache.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace actor_footprint {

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

Tables read_tables(FileSystem &pack) {
    Tables t;
    t.body_heights = art_metrics::BODY_HEIGHTS();
    t.actor_scales = art_metrics::ACTOR_SCALES();
    content_cache::Document doc = content_cache::read_document(pack, FOOT_REACH_PATH);
    for (const auto &[name, value] : json::rec(doc.doc, "reach_px")) {
        auto px = json::number_of(value);
        if (px && std::isfinite(*px))
            t.reach_px[std::string(name)] = *px;
    }
    return t;
}

double lookup(const std::map<std::string, double, std::less<>> &m, std::string_view key, double def) {
    auto it = m.find(key);
    return it == m.end() ? def : it->second;
}

// Boss art is drawn larger, and a display scale only ever enlarges a body.
double size_factor(const Enemy &enemy) {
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

std::shared_ptr<const Tables> tables(FileSystem &pack) {
    static content_cache::PerRoot<Tables> cache;
    return cache.get(pack, read_tables);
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
    return std::max(minimum, RANK_SHARE * (width_world(t, a) + width_world(t, b)));
}

} // namespace actor_footprint
