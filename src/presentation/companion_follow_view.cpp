/*
 * Validates the follower's settings document, advances its position from the combat state, and
 * draws one sheet cell or the standing image beside the hero. `load` runs first in both `step` and
 * `paint` and settles `ready`; nothing moves or draws while that is false. `step` stores the
 * projection's record together with the hero's world point of the same moment, and `paint` uses
 * the pair to offset the sprite from the hero's drawn foot. A `paint` before the first working
 * `step` therefore draws nothing.
 */
#include "presentation/companion_follow_view.h"

#include "base/files.h"
#include "base/log.h"
#include "combat/combat_state.h"
#include "companions/witness_support.h"
#include "engine/canvas.h"
#include "engine/json_geometry.h"
#include "engine/resources.h"
#include "game/saved_state.h"
#include "presentation/atlas_battle_view.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"

#include <cmath>

namespace {

constexpr const char *COMPANION_FOLLOW_VIEW_LOG = "MORVANE_COMPANION";

bool host_suspended(const AtlasBattleView &view) {
    const ScreenHost *host = view.host_screen();
    return host && host->session().suspended();
}

} // namespace

std::optional<CompanionFollowView::Config>
CompanionFollowView::read_config(const Dict &doc, std::vector<std::string> &faults) {
    // `faults` may already hold entries from the caller, so success is judged by whether the list
    // grew, not by whether it is empty.
    const size_t before = faults.size();
    const Value *enabled = doc.if_contains("enabled");
    if (!enabled || !enabled->is_bool() || !enabled->get_bool())
        faults.push_back("enabled is not true");
    Config c;
    for (auto [key, out] : {std::pair{"run", &c.run}, std::pair{"static_stop", &c.static_stop}}) {
        const std::string path = json::text(doc, key);
        if (path.empty() || !path_ok(path))
            faults.push_back(std::string(key) + " is not a packaged path");
        else
            *out = path;
    }
    auto number = [&](const char *key, double &out, bool positive) {
        const std::optional<double> n = json::finite_of(doc, key);
        if (!n || (positive ? !(*n > 0.0) : *n < 0.0))
            faults.push_back(std::string(key) +
                             (positive ? " must be above 0" : " must be a number of at least 0"));
        else
            out = *n;
    };
    number("scale", c.scale, true);
    number("gap", c.follow.gap, false);
    number("visible_support_gap", c.follow.visible_support_gap, false);
    number("arrival", c.follow.arrival, false);
    number("visible_support_arrival", c.follow.visible_support_arrival, false);
    number("catchup_speed", c.follow.catchup_speed, false);
    number("fps", c.follow.fps, true);
    double frames = 0.0;
    number("frames", frames, true);
    // A rejected `frames` is still 0 here, which avoids a second fault for the same key. The upper
    // limit of 8 matches the 4 by 2 sheet; 2.5 and 9 are both refused.
    if (frames > 0.0) {
        if (frames != std::floor(frames) || frames > 8.0)
            faults.push_back("frames must be a whole number from 1 to 8");
        else
            c.follow.frames = int(frames);
    }
    if (const std::optional<Vec2> pivot = vec2_of(doc.if_contains("pivot")))
        c.pivot = *pivot;
    else
        faults.push_back("pivot must be a pair of numbers");
    if (faults.size() != before)
        return std::nullopt;
    return c;
}

Rect2 CompanionFollowView::run_cell(int frame) {
    // Cells run left to right, then down: frame 5 is column 1, row 1, so its corner is at (92,
    // 92).
    return Rect2(float(CELL * (frame % RUN_COLUMNS)), float(CELL * (frame / RUN_COLUMNS)), float(CELL),
                 float(CELL));
}

void CompanionFollowView::load(ResourceCache *files) {
    if (loaded_)
        return;
    loaded_ = true;
    const ResourceCache::JsonObject doc = files ? files->json_object(PATH) : ResourceCache::JsonObject{};
    // A missing document turns the follower off without a warning; the other faults reach the log
    // below.
    if (doc.fault == ResourceCache::JsonObject::Fault::Missing) {
        faults_.push_back(doc.fault_text());
        return;
    }
    if (!doc.ok())
        faults_.push_back(doc.fault_text());
    else
        config_ = read_config(doc.object, faults_);
    if (config_) {
        run_ = files->exists(config_->run) ? files->texture(config_->run) : nullptr;
        still_ = files->exists(config_->static_stop) ? files->texture(config_->static_stop) : nullptr;
        if (!run_ || run_->size() != RUN_SIZE)
            faults_.push_back("run sheet " + config_->run + " does not load at 368 x 184");
        if (!still_ || still_->size() != STILL_SIZE)
            faults_.push_back("standing image " + config_->static_stop + " does not load at 92 x 92");
    }
    // A picture of the wrong size leaves `config_` set, so `ready` is the test to use, not the
    // presence of a config.
    ready = config_ && faults_.empty();
    if (!ready)
        for (const std::string &fault : faults_)
            log_line::warn(COMPANION_FOLLOW_VIEW_LOG,
                           std::string(PATH) + ": " + fault + "; the follower stays off");
}

void CompanionFollowView::step(AtlasBattleView &view, double delta) {
    load(view.packaged_files());
    if (!ready || !view.world_combat())
        return;
    const CombatState &combat = *view.world_combat();
    const bool joined = witness_support::joined(*view.world_state(), "mara_bellwatch");
    const bool frozen = combat.paused || host_suspended(view);
    const bool own_duel = combat.mode == FightMode::CompanionDuel || combat.mode == FightMode::Advance;
    // The minion counts as support only while it has both health and time left.
    const bool support = json::num(combat.minion, "hp") > 0.0 && json::num(combat.minion, "time") > 0.0;
    hero_world_ = combat.hero_position;
    record_ = projection_.step(combat.hero_position, combat.elapsed, combat.stage, delta, joined, frozen,
                               own_duel, support, config_->follow);
}

void CompanionFollowView::paint(AtlasBattleView &view) {
    load(view.packaged_files());
    // Cleared before the early return so that an undrawn frame does not report the previous
    // square.
    painted_.reset();
    if (!ready || !record_ || !record_->visible || view.snapshot().environment_only)
        return;
    const Vec2 hero_foot = view._render_position("hero", view._hero_position(view.snapshot().hero));
    // Only the horizontal distance between the two mapped world points is used. Adding it to the
    // hero's rendered foot keeps whatever shift that foot already carries, and y stays on the
    // hero's line.
    const float dx = view._map_position(record_->position).x - view._map_position(hero_world_).x;
    const Vec2 foot(hero_foot.x + dx, hero_foot.y);
    const float scale = float(config_->scale);
    // Puts the pivot pixel on the foot: with pivot (46, 90) and scale 0.5 the corner lies 23 left
    // of it and 45 above.
    const Rect2 dest(foot - config_->pivot * scale, Vec2(float(CELL) * scale, float(CELL) * scale));
    const bool still = record_->frame < 0;
    const Rect2 source = still ? Rect2(0.0f, 0.0f, float(CELL), float(CELL)) : run_cell(record_->frame);
    painted_ = Painted{dest, source, still};
    if (Canvas *canvas = view.draw_canvas())
        canvas->draw_texture_region(still ? still_ : run_, dest, source);
}
