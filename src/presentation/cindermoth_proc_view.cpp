/*
 * Turns accepted hit events into short atlas animations that follow the struck enemy. `attach`
 * loads and checks the data once and settles `ready`; without that flag `hit` refuses events and
 * `draw_into` paints nothing. Each accepted hit becomes a Binding, which `step` drops once its age
 * on the view's clock reaches the configured duration. `draw_into` moves a binding with its target
 * while the snapshot still holds a record of it, and uses `cut` to keep the picture off the hero.
 * `hit` and `step` both refresh the attempt context first, so bindings and seen plans from an
 * earlier attempt are gone before they are used.
 */
#include "presentation/cindermoth_proc_view.h"

#include "base/files.h"
#include "base/log.h"
#include "combat/battle_snapshot.h"
#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "engine/canvas.h"
#include "engine/control.h"
#include "engine/json_geometry.h"
#include "engine/resources.h"
#include "presentation/arena_overlay.h"
#include "presentation/atlas_battle_view.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char *LOG_TAG = "MORVANE_CINDERMOTH";

std::string trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t\r\n\f\v");
    return std::string(text.substr(first, last - first + 1));
}

const Value *field(const Dict &d, std::string_view key) {
    return d.if_contains(key);
}

} // namespace

std::optional<CindermothProcView::Config> CindermothProcView::read_config(const Dict &doc,
                                                                          std::vector<std::string> &faults) {
    // The caller's list may already hold faults, so success is judged by whether this call added
    // any, not by the list being empty.
    const size_t before = faults.size();
    const Value *enabled = field(doc, "enabled");
    // Missing, not a boolean and false are one and the same fault, so a document that is switched
    // off yields no config, just like a broken one.
    if (!enabled || !enabled->is_bool() || !enabled->get_bool())
        faults.push_back("enabled is not true");
    // Absence is reported here alone: the shape checks further down skip a missing key, so it
    // gives one fault and not two. `texture` is left out because its own check also covers
    // absence.
    static constexpr const char *REQUIRED[] = {
        "atlas_size",          "rects",        "pivot",      "duration", "fps", "uniform_world_scale",
        "anchor_height_ratio", "alpha_normal", "alpha_lowfx"};
    for (const char *key : REQUIRED)
        if (!field(doc, key))
            faults.push_back(std::string(key) + " is missing");
    Config c;
    const Value *texture = field(doc, "texture");
    if (!texture || !texture->is_string() || texture->get_string().empty() ||
        !path_ok(std::string_view(texture->get_string())))
        faults.push_back("texture is not a packaged path");
    else
        c.texture = std::string(texture->get_string());
    // A refused value leaves the default in `out`, which does no harm because the fault makes the
    // whole config be dropped. Writing the test as !(n > 0) puts zero on the refused side.
    auto number = [&](const char *key, double &out, bool positive) {
        const Value *v = field(doc, key);
        if (!v)
            return;
        const std::optional<double> n = json::finite_of(v);
        if (!n || (positive && !(*n > 0.0)))
            faults.push_back(std::string(key) + (positive ? " must be above 0" : " must be a number"));
        else
            out = *n;
    };
    // These two must be positive: a burn with no duration would expire at once, and a zero frame
    // rate would hold the first frame. The four numbers after them may be zero or negative.
    number("duration", c.duration, true);
    number("fps", c.fps, true);
    number("uniform_world_scale", c.uniform_world_scale, false);
    number("anchor_height_ratio", c.anchor_height_ratio, false);
    number("alpha_normal", c.alpha_normal, false);
    number("alpha_lowfx", c.alpha_lowfx, false);
    if (field(doc, "atlas_size")) {
        const std::optional<Vec2> size = vec2_of(field(doc, "atlas_size"));
        if (!size || !(size->x > 0.0f) || !(size->y > 0.0f))
            faults.push_back("atlas_size must be a pair of sizes");
        else
            c.atlas_size = *size;
    }
    if (field(doc, "pivot")) {
        if (const std::optional<Vec2> pivot = vec2_of(field(doc, "pivot")))
            c.pivot = *pivot;
        else
            faults.push_back("pivot must be a pair of numbers");
    }
    if (const Value *rects = field(doc, "rects")) {
        const List *l = rects->if_array();
        if (!l || l->empty())
            faults.push_back("rects must be a non-empty list");
        else
            for (size_t i = 0; i < l->size(); ++i) {
                const List *r = (*l)[i].if_array();
                // The four slots stay empty when the entry is not a list of four, so the check
                // below fails without reading them. x and y may be any finite number, but [0, 0,
                // 32, 0] is refused for its zero height.
                std::optional<double> v[4];
                if (r && r->size() == 4)
                    for (size_t k = 0; k < 4; ++k)
                        v[k] = json::number_of((*r)[k]);
                const bool ok = r && r->size() == 4 && std::all_of(std::begin(v), std::end(v), [](auto &n) {
                                    return n && std::isfinite(*n);
                                });
                if (!ok || !(*v[2] > 0.0) || !(*v[3] > 0.0)) {
                    faults.push_back("rects[" + std::to_string(i) + "] must be [x, y, w, h] with a size");
                    // Carrying on reports each bad rectangle in one pass. The skipped entry would
                    // shift later frame numbers, but its fault already rules the config out.
                    continue;
                }
                c.rects.emplace_back(float(*v[0]), float(*v[1]), float(*v[2]), float(*v[3]));
            }
    }
    if (faults.size() != before)
        return std::nullopt;
    return c;
}

bool CindermothProcView::accepts(const HitEvent &hit) {
    if (hit.origin != HitEvent::Origin::Spirit || hit.spirit_id != SPIRIT_ID || hit.element != "fire")
        return false;
    // The finite test comes first because an infinite amount would pass the comparison. Zero and
    // negative damage start no burn.
    if (!std::isfinite(hit.amount) || !(hit.amount > 0.0))
        return false;
    // Trimming serves this test alone: an id made of blanks counts as empty, while `hit` stores
    // and compares the ids exactly as they came.
    if (trimmed(hit.plan_uid).empty() || trimmed(hit.target_uid).empty())
        return false;
    if (!std::isfinite(hit.position.x) || !std::isfinite(hit.position.y))
        return false;
    // An event that also names a normal action or a skill is refused, even when its spirit fields
    // match.
    return hit.normal_action_uid.empty() && hit.skill_action_uid.empty() && hit.skill_id.empty();
}

std::vector<CindermothProcView::Piece> CindermothProcView::cut(const Rect2 &dest, const Rect2 &source,
                                                               Vec2 overlay_size, double foot_y,
                                                               const Rect2 &hero_box) {
    std::vector<Piece> out;
    if (dest.empty())
        return out;
    // The foot line is held between 0 and the overlay's height. With an overlay 300 high, a foot
    // at 250 gives a band of 250, one at 400 gives 300, and one at -20 gives 0, which leaves
    // nothing to draw.
    const float band = float(std::min(double(overlay_size.y), std::max(0.0, foot_y)));
    const Rect2 clipped = dest.intersection(Rect2(0.0f, 0.0f, overlay_size.x, band));
    if (clipped.empty())
        return out;
    std::vector<Rect2> parts;
    if (hero_box.empty() || !clipped.intersects(hero_box)) {
        parts.push_back(clipped);
    } else {
        const float l = clipped.left(), r = clipped.right(), t = clipped.top(), b = clipped.bottom();
        // The hero box splits the picture into four strips: full-width ones above and below it,
        // and side ones only between `bt` and `bb`. They must not overlap, or a translucent frame
        // would blend twice there. A 100 by 100 picture at the origin and a box spanning x 40 to
        // 60, y 30 to 200 give a top strip 30 high, an empty bottom one, and two sides 40 wide and
        // 70 high.
        const float bt = std::max(t, hero_box.top()), bb = std::min(b, hero_box.bottom());
        parts.emplace_back(l, t, r - l, bt - t);
        parts.emplace_back(l, bb, r - l, b - bb);
        parts.emplace_back(l, bt, std::max(0.0f, hero_box.left() - l), bb - bt);
        const float right_from = std::max(l, hero_box.right());
        parts.emplace_back(right_from, bt, r - right_from, bb - bt);
    }
    // Atlas pixels per overlay pixel; the early return on an empty `dest` keeps the divisors from
    // zero. A frame 64 wide drawn 128 wide has a ratio of 0.5, so a part starting 20 pixels into
    // `dest` reads from 10 pixels into the frame.
    const Vec2 ratio(source.size.x / dest.size.x, source.size.y / dest.size.y);
    for (const Rect2 &p : parts) {
        if (p.empty())
            continue;
        const Vec2 from = source.position + (p.position - dest.position) * ratio;
        out.push_back({p, Rect2(from, p.size * ratio)});
    }
    return out;
}

void CindermothProcView::attach(AtlasBattleView &view) {
    if (attached_)
        return;
    // Set before any loading, so a failed load is not tried again by a second call.
    attached_ = true;
    ResourceCache *files = view.packaged_files();
    const ResourceCache::JsonObject doc = files ? files->json_object(PATH) : ResourceCache::JsonObject{};
    if (doc.ok())
        config_ = read_config(doc.object, faults_);
    else
        faults_.push_back(doc.fault_text());
    if (config_) {
        // `files` needs no null test here: a config exists only when a document was read through
        // it.
        texture_ = files->exists(config_->texture) ? files->texture(config_->texture) : nullptr;
        if (!texture_)
            faults_.push_back("texture " + config_->texture + " did not load");
        else if (texture_->size() != config_->atlas_size)
            faults_.push_back("texture " + config_->texture + " does not measure atlas_size");
    }
    // A texture of the wrong size stays in `texture_`, so the fault list has to be tested too. The
    // rectangles are atlas pixels and would pick the wrong parts of such a picture.
    ready = config_ && texture_ && faults_.empty();
    // A lone "missing" fault is passed over without a warning; any other fault is logged, one line
    // each.
    if (!ready && !(faults_.size() == 1 && faults_[0] == "missing"))
        for (const std::string &fault : faults_)
            log_line::warn(LOG_TAG, std::string(PATH) + ": " + fault + "; the burn stays off");
    // The overlay is added even when the data failed; `step` then keeps it hidden. The view takes
    // ownership, and `overlay_` is a plain pointer that owns nothing.
    auto overlay = std::make_unique<ArenaOverlay<CindermothProcView>>(OVERLAY_NAME, *this, view);
    overlay->set_filter(CanvasItem::FilterMode::Nearest);
    overlay_ = view.add(std::move(overlay));
}

Control *CindermothProcView::overlay() const {
    // The cast holds because `overlay_` is only ever given the overlay made in `attach`. Before
    // that the result is null, which callers test.
    return static_cast<Control *>(overlay_);
}

void CindermothProcView::_update_context(AtlasBattleView &view) {
    const CombatState *combat = view.world_combat();
    if (!combat)
        return;
    // The record's address stands for its game: one record per game, for the game's life.
    const std::vector<int64_t> now{int64_t(reinterpret_cast<intptr_t>(combat)), combat->stage, combat->wave};
    const double elapsed = combat->elapsed;
    // The small tolerance lets the clock slip back by a rounding error: after 12.5, a reading of
    // 12.49995 keeps the attempt, while 3.0 ends it.
    if (now != context_ || elapsed < last_elapsed_ - 0.0001) {
        // Clearing must come before the assignment, because `clear_attempt` empties `context_` as
        // well.
        clear_attempt();
        context_ = now;
    }
    last_elapsed_ = elapsed;
}

bool CindermothProcView::hit(AtlasBattleView &view, const HitEvent &payload) {
    if (!ready || !accepts(payload))
        return false;
    // Must run before the duplicate test, or a plan id used again in a new attempt would be taken
    // for one already played.
    _update_context(view);
    const std::string &plan = payload.plan_uid;
    if (seen_.contains(plan)) {
        ++duplicates_;
        return false;
    }
    const std::string &uid = payload.target_uid;
    const Point at = payload.position;
    const Vec2 target = view._render_position("enemy:" + uid, view._map_position(at));
    // The floor keeps the divisions below from zero. Height is stored without the arena scale and
    // `draw_into` puts the current one back: a body of 90 at scale 1.5 is kept as 60 and would be
    // drawn 120 high at scale 2.
    const double arena_scale = std::max(0.001, view._arena_body_scale());
    double body = 0.0;
    if (const CombatState *combat = view.world_combat())
        for (const Enemy &e : combat->enemies)
            if (e.uid == uid) {
                body = view._body_height(view._enemy_art(e), e) / arena_scale;
                break;
            }
    // The snapshot is the second source, for a target that the live enemy list no longer holds or
    // gives no height for.
    if (!(body > 0.0))
        for (const SnapshotEnemy &e : view.snapshot().enemies)
            if (e.record && e.enemy.uid == uid) {
                body = view._body_height(view._enemy_art(e.enemy), e.enemy) / arena_scale;
                break;
            }
    // Leaves before the plan is marked as seen, so a later event of the same plan can still start
    // the burn.
    if (!(body > 0.0) || !std::isfinite(body))
        return false;
    seen_.insert(plan);
    Binding b;
    b.plan_uid = plan;
    b.target_uid = uid;
    b.context = context_;
    b.target = target;
    b.body_height = body;
    b.hit_world_position = at;
    b.camera = view.visual_camera_offset();
    b.lane_offset = view.lane_offset();
    b.born = view._rime_clock();
    b.amount = payload.amount;
    bindings_.push_back(std::move(b));
    if (overlay_)
        static_cast<Control *>(overlay_)->queue_redraw();
    return true;
}

void CindermothProcView::step(AtlasBattleView &view) {
    _update_context(view);
    Control *overlay = this->overlay();
    if (!overlay)
        return;
    if (config_) {
        const double clock = view._rime_clock();
        const double duration = config_->duration;
        // A binding goes as soon as its age equals the duration: born at 10.0 with a duration of
        // 0.5, it is gone at 10.5.
        std::erase_if(bindings_, [&](const Binding &b) { return clock - b.born >= duration; });
    }
    const Rect2 over = view.effect_overlay_rect();
    overlay->set_position(over.position);
    overlay->set_size(over.size);
    overlay->set_visible(ready && view._combat_foreground_visible() && !view.snapshot().environment_only);
    // One more redraw after the last burn ends wipes its final picture from the overlay.
    // `had_bindings_` starts true, so the first step redraws as well.
    if (!bindings_.empty() || had_bindings_)
        overlay->queue_redraw();
    had_bindings_ = !bindings_.empty();
}

void CindermothProcView::clear_attempt() {
    bindings_.clear();
    seen_.clear();
    context_.clear();
}

void CindermothProcView::clear_visuals() {
    // `seen_` is kept on purpose: a plan whose burn was removed here does not play again in the
    // same attempt.
    bindings_.clear();
}

int CindermothProcView::frame_at(double age) const {
    if (!config_ || config_->rects.empty())
        return 0;
    const double frame = std::floor(std::max(0.0, age) * config_->fps);
    const int last = int(config_->rects.size()) - 1;
    // The comparison is made in double, so a very large age never reaches the cast to int. At 12
    // fps with six frames, age 0.2 gives frame 2 and age 1.0 gives 12, held at 5.
    return frame >= double(last) ? last : std::max(0, int(frame));
}

void CindermothProcView::draw_into(AtlasBattleView &view, Canvas &canvas) {
    if (!ready || !config_ || !texture_)
        return;
    Control *overlay = this->overlay();
    const Vec2 overlay_at = overlay ? overlay->position() : Vec2();
    const Vec2 overlay_size = overlay ? overlay->size() : Vec2();
    const double scale = view.scale();
    const double arena_scale = view._arena_body_scale();
    const Vec2 origin = view.origin();

    const SnapshotHero &hero = view.snapshot().hero;
    const Vec2 hero_foot =
        origin + view._render_position("hero", view._hero_position(hero)) * float(scale) - overlay_at;
    const double box_w = HERO_BOX_WIDTH * arena_scale * scale;
    // Only the view scale is applied: `_body_height` already includes the arena scale, which is
    // why `hit` divides by it.
    const double box_h = view._body_height(view._appearance_actor(hero), Enemy{}) * scale;
    const double box_bottom = hero_foot.y - HERO_BOX_LIFT;
    const Rect2 hero_box(float(hero_foot.x - box_w / 2.0), float(box_bottom - box_h), float(box_w),
                         float(box_h));

    const double clock = view._rime_clock();
    const float alpha = float(view.snapshot().low_effects ? config_->alpha_lowfx : config_->alpha_normal);
    const double factor = config_->uniform_world_scale * arena_scale * scale;
    for (Binding &b : bindings_) {
        const double age = std::max(0.0, clock - b.born);
        // Used when the target has no record: the last known foot, moved by what the camera and
        // lane have shifted since it was stored.
        Vec2 position = b.target + view._camera_shift(b.camera, b.lane_offset);
        double height = b.body_height * arena_scale;
        for (const SnapshotEnemy &e : view.snapshot().enemies) {
            if (!e.record || e.enemy.uid != b.target_uid)
                continue;
            position = view._render_position("enemy:" + b.target_uid, view._map_position(e.enemy.position));
            height = view._body_height(view._enemy_art(e.enemy), e.enemy);
            // The binding is brought up to date on each draw, so if the enemy vanishes the burn
            // stays where it was last seen, at its last size.
            b.target = position;
            b.camera = view.visual_camera_offset();
            b.lane_offset = view.lane_offset();
            b.body_height = height / std::max(0.001, arena_scale);
            break;
        }
        const Vec2 foot = origin + position * float(scale) - overlay_at;
        // y grows downwards, so subtracting lifts the anchor. A height of 80, a ratio of 0.5 and a
        // scale of 2 put it 80 pixels above the foot.
        const Vec2 anchor = foot - Vec2(0.0f, float(height * config_->anchor_height_ratio * scale));
        const Rect2 &frame = config_->rects[size_t(frame_at(age))];
        // The pivot is measured in frame pixels and scaled by the same factor as the frame, so
        // that point of the picture lands on the anchor at any scale.
        const Rect2 dest(anchor - config_->pivot * float(factor), frame.size * float(factor));
        for (const Piece &piece : cut(dest, frame, overlay_size, foot.y, hero_box))
            canvas.draw_texture_region(texture_, piece.dest, piece.source, Color(1.0f, 1.0f, 1.0f, alpha));
    }
}
