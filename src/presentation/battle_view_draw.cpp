// The battle view's draw pass: the layers in their order, the depth order of the actors, the mapping
// from simulation points to world units, the gutters and the procedural belfry scene that stands in
// for the background art. Once the main backdrop plane exists the scene is painted into it, and a
// pass paints only the live torches, the actors, effects and bars over it.

#include "presentation/battle_view.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Color GROUND = Color::bytes(0x1b, 0x1e, 0x24);
constexpr Color WALL = Color::bytes(0x27, 0x29, 0x2e);
constexpr Color FLAGSTONE = Color::bytes(0x2d, 0x30, 0x33);
constexpr Color PILLAR = Color::bytes(0x37, 0x3b, 0x3d);
constexpr Color BEAM = Color::bytes(0x41, 0x43, 0x46);
constexpr Color BOTTOM_BAND = Color::bytes(0x16, 0x19, 0x1e);
constexpr Color FLAME = Color::bytes(0x41, 0x6d, 0x72);
constexpr Color FLAME_CORE = Color::bytes(0xb7, 0xd5, 0xc5);

} // namespace

// _canvas is set only for the length of this call. Painting runs back to front, so moving a step
// changes what covers what.
void BattleView::draw(Canvas &canvas) {
    ++_draw_passes;
    _canvas = &canvas;
    _update_foreground_clip();
    // The same flag decides the pop at the end, so it must not change during the pass or push and
    // pop would no longer pair up.
    if (_clip_active)
        canvas.push_clip(_arena_bounds);
    const float s = float(_scale);
    // From here coordinates are world units: with origin (10, 0) and scale 2, world (65, 58) lands
    // at (140, 116).
    canvas.set_transform(Transform2D::make(_origin, 0.0f, Vec2(s, s)));
    if (!_has_cached_background())
        _draw_environment();
    if (!_has_background_texture()) {
        _torch(Vec2(65.0f, 58.0f + _lane_offset));
        _torch(Vec2(215.0f, 54.0f + _lane_offset));
    }
    if (_combat_foreground_visible()) {
        const SnapshotHero &hero = _snapshot.hero;
        const Vec2 hero_at = _render_position("hero", _hero_position(hero));
        // Each spell is drawn twice, with true here for the part beneath the actors and with false
        // after them for the part on top.
        for (const SpellEffect &effect : _spell_effects)
            _draw_spell(effect, true);
        _draw_ground_remnants();
        const Dict &minion = _snapshot.minion;
        if (json::num(minion, "hp") > 0.0 && json::num(minion, "time") > 0.0)
            _draw_minion(hero_at + _minion_offset(), minion);
        for (const ActorEntry &actor : _actor_list()) {
            if (actor.is_hero) {
                _draw_hero_backdrop(actor.position, hero);
                _draw_hero(actor.position, hero);
            } else {
                _draw_enemy(actor.position, *actor.enemy);
            }
        }
        _draw_target_effects();
        for (const SpellEffect &effect : _spell_effects)
            _draw_spell(effect, false);
        for (const Spark &spark : _sparks) {
            // Position is computed from age rather than stepped, so it does not depend on how
            // often the view is drawn. Velocity (10, -20) at age 0.25 adds (2.5, -5). The camera
            // shift is added, then the sum is floored to whole world units.
            const Vec2 at = (spark.position + spark.velocity * float(spark.age) +
                             _camera_shift(spark.camera, spark.lane_offset))
                                .floor();
            canvas.draw_rect(Rect2(at, Vec2(2.0f, 2.0f)),
                             spark.color.with_alpha(float(1.0 - spark.age / SPARK_LIFE)));
        }
        const BossTelegraph &telegraph = _snapshot.boss_telegraph;
        if (telegraph.active)
            _draw_telegraph(hero_at, telegraph.progress);
        if (_region_boss && _boss_hud_visible(true))
            _draw_region_boss_bar();
        else if (_terminal_boss && _boss_hud_visible(false))
            _draw_terminal_boss_bar();
    }
    // Gutters are measured in view units, so the world transform has to go first. Coming last,
    // they cover anything that spilled past the visible world.
    canvas.reset_transform();
    _draw_gutters();
    if (_clip_active)
        canvas.pop_clip();
    _canvas = nullptr;
}

void BattleView::_update_foreground_clip() {
    _clip_active = _fill_viewport && _snapshot.arena_rect.has_value();
    _arena_bounds = _clip_active && _arena_active ? _arena_rect : Rect2();
}

// Lists the hero and the admitted enemies in paint order. _admitted must not exceed the number of
// snapshot enemies, as the index is unchecked. Entries point into _snapshot, so the list must not
// outlive a change to it.
std::vector<BattleView::ActorEntry> BattleView::_actor_list() const {
    std::vector<ActorEntry> actors;
    actors.reserve(size_t(_admitted) + 1);
    actors.push_back({true, nullptr, _render_position("hero", _hero_position(_snapshot.hero))});
    for (int i = 0; i < _admitted; ++i) {
        const SnapshotEnemy &e = _snapshot.enemies[size_t(i)];
        if (!e.record)
            continue;
        actors.push_back(
            {false, &e, _render_position(_enemy_key(e, i), _enemy_position(e, enemy_default_position(i)))});
    }
    std::stable_sort(actors.begin(), actors.end(), _actor_depth_order);
    return actors;
}

// The hero sorts last and is painted over the enemies, whatever his height. Among enemies a
// smaller y goes first, so one at 120 is drawn behind one at 150. At equal height a boss goes
// behind the others, and the stable sort keeps remaining ties in snapshot order.
bool BattleView::_actor_depth_order(const ActorEntry &a, const ActorEntry &b) {
    if (a.is_hero != b.is_hero)
        return b.is_hero;
    if (std::abs(a.position.y - b.position.y) > 1e-5f)
        return a.position.y < b.position.y;
    const bool a_boss = a.enemy && a.enemy->enemy.boss;
    const bool b_boss = b.enemy && b.enemy->enemy.boss;
    return a_boss && !b_boss;
}

Vec2 BattleView::_position_value(const std::optional<Point> &value, Vec2 fallback) {
    return value ? Vec2(float(value->x), float(value->y)) : fallback;
}

// The same scaling as _map_position without camera, lane, rounding or limits: y = 100 gives 117.
Vec2 BattleView::_camera_neutral_position(Point value) const {
    return Vec2(float(value.x * POSITION_X_SCALE), float(value.y * 0.66 + 51.0));
}

// Camera mode follows the camera in x only and sets no limits, so actors can leave the view.
// Otherwise the point is held in the arena: y = 50 maps to 84 and is raised to 112, y = 200 maps
// to 183 and is cut to 181. The lane offset is added after that clamp and may carry y beyond it.
Vec2 BattleView::_map_position(Point value) const {
    if (_camera_mode)
        return Vec2(float(std::floor((value.x - _visual_camera_offset.x) * POSITION_X_SCALE)),
                    float(std::floor(value.y * 0.66 + 51.0 + _lane_offset)));
    const double x = std::clamp(std::floor(value.x * POSITION_X_SCALE), 20.0, 300.0);
    const double y = std::clamp(std::floor(value.y * 0.66 + 51.0), 112.0, 181.0) + _lane_offset;
    return Vec2(float(x), float(y));
}

Vec2 BattleView::_hero_position(const SnapshotHero &hero) const {
    const Vec2 p = _position_value(hero.position);
    Vec2 at = _map_position(Point{p.x, p.y});
    if (!_camera_mode)
        at.x = std::clamp(at.x, 42.0f, 266.0f);
    return at;
}

// The fallback is in simulation units and is mapped like a real position. Outside camera mode
// bosses get a narrower range, so a mapped x of 280 becomes 270 for a boss and stays 280 for
// others.
Vec2 BattleView::_enemy_position(const SnapshotEnemy &enemy, Vec2 fallback) const {
    const Vec2 p =
        enemy.has_position ? Vec2(float(enemy.enemy.position.x), float(enemy.enemy.position.y)) : fallback;
    Vec2 at = _map_position(Point{p.x, p.y});
    if (_camera_mode)
        return at;
    if (enemy.enemy.boss || _is_region_boss(enemy))
        at.x = std::clamp(at.x, 46.0f, 270.0f);
    else
        at.x = std::clamp(at.x, 35.0f, 290.0f);
    return at;
}

// Fills the strips between the visible world and the view's edges, skipping a side with no gap. A
// visible world 320 wide at scale 2 and origin x 30 in a view 700 wide leaves strips 0 to 30 and
// 670 to 700.
void BattleView::_draw_gutters() {
    if (!_canvas)
        return;
    const Vec2 view = size();
    const Vec2 end = _origin + _visible_world_size * float(_scale);
    if (_origin.x > 0.0f)
        _canvas->draw_rect(Rect2(0.0f, 0.0f, _origin.x, view.y), INK);
    if (end.x < view.x)
        _canvas->draw_rect(Rect2(end.x, 0.0f, view.x - end.x, view.y), INK);
    if (_origin.y > 0.0f)
        _canvas->draw_rect(Rect2(0.0f, 0.0f, view.x, _origin.y), INK);
    if (end.y < view.y)
        _canvas->draw_rect(Rect2(0.0f, end.y, view.x, view.y - end.y), INK);
}

void BattleView::_draw_environment() {
    const Vec2 o;
    _r(o, 0.0f, 0.0f, WORLD_SIZE.x, WORLD_SIZE.y, GROUND);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 12; ++c) {
            // Odd rows start half a step to the left, at -15, to stagger the bricks. Twelve
            // columns still reach past the right edge, as the last one begins at 315. Bricks 28
            // wide on a step of 30 leave a joint of 2.
            const float x = float(30 * c - (r % 2 == 1 ? 15 : 0));
            const float y = float(15 * r + 8);
            _r(o, x, y, 28.0f, 13.0f, WALL.lightened(0.025f * float((7 * c + 3 * r) % 3)));
            _r(o, x + 1.0f, y, 25.0f, 1.0f, STONE_LIGHT.darkened(0.3f));
        }
    struct Piece {
        float x, y, w, h;
        Color color;
    };
    // Painted in array order, so later pieces cover earlier ones; the INK strip near the end has
    // to follow the LEATHER block it lies on.
    const Piece belfry[] = {
        {230, 7, 13, 65, PILLAR},
        {289, 7, 13, 65, PILLAR},
        {241, 3, 47, 10, BEAM},
        {240, 13, 6, 25, STONE},
        {285, 13, 6, 25, STONE},
        {267, 12, 2, 15, IRON.darkened(0.45f)},
        {259, 27, 16, 18, LEATHER.darkened(0.1f)},
        {257, 39, 20, 5, IRON.darkened(0.2f)},
        {269, 32, 2, 13, INK},
        {263, 44, 3, 4, IRON},
    };
    for (const Piece &p : belfry)
        _r(o, p.x, p.y, p.w, p.h, p.color);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 12; ++c) {
            const float x = float(28 * c - (r % 2 == 1 ? 14 : 0));
            const float y = float(73 + 18 * r);
            // Derived from row and column alone, so repeated paints give the same floor. Row 0,
            // column 2 gives 34 % 11 = 1, a slab with dark lines; column 1 gives 6, a slab with a
            // MOSS patch.
            const int seed = (29 * r + 17 * c) % 11;
            _r(o, x, y, 26.0f, 16.0f, FLAGSTONE.lightened(0.025f * float(seed % 3)));
            _r(o, x, y, 24.0f, 1.0f, STONE_LIGHT.darkened(0.2f));
            _r(o, x + 24.0f, y + 1.0f, 2.0f, 15.0f, INK.lightened(0.06f));
            if (seed < 3) {
                _r(o, x + 7.0f, y + 6.0f, 10.0f, 1.0f, INK.lightened(0.08f));
                _r(o, x + 15.0f, y + 7.0f, 1.0f, 5.0f, INK.lightened(0.08f));
            }
            if (seed == 6)
                _r(o, x + 4.0f, y + 10.0f, 7.0f, 3.0f, MOSS.darkened(0.35f));
        }
    _grave(Vec2(29.0f, 88.0f), false);
    _grave(Vec2(153.0f, 86.0f), true);
    _grave(Vec2(306.0f, 115.0f), false);
    for (const Vec2 bones : {Vec2(18.0f, 148.0f), Vec2(292.0f, 186.0f), Vec2(138.0f, 188.0f)}) {
        _r(bones, -5.0f, 0.0f, 12.0f, 2.0f, BONE_DARK);
        _r(bones, -4.0f, -2.0f, 3.0f, 5.0f, BONE_DARK);
        _r(bones, 4.0f, -1.0f, 2.0f, 4.0f, BONE_DARK);
    }
    _torch(Vec2(65.0f, 58.0f));
    _torch(Vec2(215.0f, 54.0f));
    // The two bands come last because they overlap the scene: the top one hides the first two
    // units of the beam, which starts at y = 3, and the bottom one the ends of the lowest slabs.
    _r(o, 0.0f, 0.0f, 320.0f, 5.0f, BattleView::TOP_BAND);
    _r(o, 0.0f, 194.0f, 320.0f, 6.0f, BOTTOM_BAND);
}

void BattleView::_grave(Vec2 p, bool broken) {
    _r(p, -9.0f, -22.0f, 18.0f, 22.0f, INK);
    _r(p, -7.0f, -20.0f, 14.0f, 17.0f, STONE_LIGHT);
    _r(p, -3.0f, -24.0f, 6.0f, 5.0f, STONE_LIGHT);
    _r(p, -2.0f, -17.0f, 4.0f, 10.0f, STONE);
    _r(p, -5.0f, -14.0f, 10.0f, 3.0f, STONE);
    _r(p, -8.0f, -2.0f, 17.0f, 4.0f, STONE);
    // The INK pieces blank out the upper right of the stone already painted, so they must follow
    // it.
    if (broken) {
        _r(p, 2.0f, -22.0f, 7.0f, 7.0f, INK);
        _r(p, 2.0f, -15.0f, 2.0f, 9.0f, INK);
    }
    _r(p, -10.0f, 1.0f, 12.0f, 3.0f, MOSS.darkened(0.35f));
}

void BattleView::_torch(Vec2 p) {
    // Steps through 0, 1, 2 six times a second, repeating every half second. The outer flame gains
    // in height what it loses in y, so its base stays at -2: at time 0.4, k is 2 and the flame
    // runs from -12 to -2.
    const float k = float(json::saturate_int64(std::floor(_time * 6.0)) % 3);
    _r(p, -2.0f, 0.0f, 4.0f, 15.0f, INK);
    _r(p, -3.0f, -3.0f, 6.0f, 5.0f, IRON.darkened(0.2f));
    _r(p, -2.0f, -10.0f - k, 5.0f, 8.0f + k, FLAME);
    _r(p, -1.0f, -7.0f - k, 3.0f, 6.0f, ICE);
    _r(p, 0.0f, -4.0f, 1.0f, 3.0f, FLAME_CORE);
    _r(p, -5.0f, 10.0f, 10.0f, 3.0f, STONE_LIGHT);
}

// Hooks the later layers fill.
void BattleView::_draw_target_effects() {}
// Called after the first spell pass and before the minion and actors, so anything painted here
// lies under them.
void BattleView::_draw_ground_remnants() {}
// Called right before _draw_hero with the same foot point, so it lands behind the hero but over
// the enemies.
void BattleView::_draw_hero_backdrop(Vec2 /*foot*/, const SnapshotHero & /*hero*/) {}
