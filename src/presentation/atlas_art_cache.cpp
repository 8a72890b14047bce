// The atlas battle view's art cache (which sheets are asked for, taken in and let go stage by stage),
// the sampling of a sheet cell for an actor, clip and age, painting a sampled cell at an actor's
// foot, the action clocks, the buff auras behind the hero and the diagnostic read-out.

#include "engine/json_geometry.h"
#include "presentation/atlas_battle_view.h"

#include "engine/resources.h"
#include "engine/thread_load.h"
#include "engine/tree.h"
#include "game/saved_state.h"

#include <algorithm>
#include <cmath>

namespace {

bool pinned(std::string_view name) {
    return std::find(AtlasBattleView::FIRST_ACTORS.begin(), AtlasBattleView::FIRST_ACTORS.end(), name) !=
           AtlasBattleView::FIRST_ACTORS.end();
}

std::string sheet_file(const Dict *entry) {
    return entry ? json::text(*entry, "file") : std::string();
}

// Clamped to a million either way while still 64-bit, so a huge number in the document cannot
// overflow the narrowing to int.
int whole_int(const Dict &d, std::string_view key, int fallback) {
    return int(std::clamp<int64_t>(json::whole(d, key, fallback), -1000000, 1000000));
}

} // namespace

// Only starts a background load; the texture enters the cache when _art_ready takes it. Names
// already loaded, pending or missing return early, so asking again with each snapshot costs
// little.
void AtlasBattleView::_art_request(const std::string &name) {
    Tree *t = tree();
    if (!t || t->platform().headless())
        return;
    if (_art_textures.contains(name) || _art_pending.contains(name) || _art_missing.contains(name))
        return;
    const std::string file = sheet_file(_art_actor(name));
    if (file.empty())
        return;
    // Marked pending only when the request is accepted, so a refused one can be asked for again.
    if (thread_load::request(thread_load::of(t), file))
        _art_pending[name] = file;
}

TextureRef AtlasBattleView::_take_art(const std::string &path) const {
    return thread_load::take_texture(thread_load::of(*this), path, _files());
}

// Tells whether a sheet can be drawn and takes it in on the first ask. A failure, or a name with
// no sheet file, goes into the missing set and is not tried again. Each success stamps the sheet
// with the current stage, which _art_evict reads as its last use, so even a mere question keeps a
// sheet alive.
bool AtlasBattleView::_art_ready(const std::string &name) const {
    if (auto it = _art_textures.find(name); it != _art_textures.end() && it->second) {
        _art_used[name] = _art_stage;
        return true;
    }
    if (_art_missing.contains(name))
        return false;
    const std::string file = sheet_file(_art_actor(name));
    if (file.empty()) {
        _art_missing.insert(name);
        return false;
    }
    _art_pending.erase(name);
    TextureRef texture = _take_art(file);
    if (!texture) {
        _art_missing.insert(name);
        return false;
    }
    _art_textures[name] = std::move(texture);
    _art_used[name] = _art_stage;
    return true;
}

// For single pictures outside the actor manifest, kept in the same map as the sheets, so a key
// must not clash with an actor's name. No stage is stamped here. An empty path returns null
// without marking the key missing, so a later call with a real path can still load it.
TextureRef AtlasBattleView::_cached_picture(const std::string &key, const std::string &path) {
    if (auto it = _art_textures.find(key); it != _art_textures.end() && it->second)
        return it->second;
    if (path.empty() || _art_missing.contains(key))
        return nullptr;
    TextureRef texture = _take_art(path);
    if (!texture) {
        // Looked for once: a missing picture costs no file access per frame.
        _art_missing.insert(key);
        return nullptr;
    }
    _art_textures[key] = texture;
    return texture;
}

// Asks for the sheets a new snapshot will need before anything draws them. The plain hero sheet is
// requested as well as the class one, because _appearance_actor falls back to it until the other
// is ready.
void AtlasBattleView::_art_prefetch(const BattleSnapshot &snapshot) {
    const SnapshotHero &hero = snapshot.hero;
    const std::string gender = hero.gender == "male" ? "male" : "female";
    _art_request(gender == "male" ? "arel" : "ira");
    for (const Value &v : json::list(_appearance_profiles, "profiles")) {
        if (!v.is_object() || json::text(v.get_object(), "class_id") != hero.class_id)
            continue;
        const std::string actor = json::text(json::rec(v.get_object(), "runtime_actor_by_gender"), gender);
        if (!actor.empty())
            _art_request(actor);
        // Only the first profile of the class counts, the same choice _appearance_actor makes.
        break;
    }
    if (!snapshot.terminal_visual.empty())
        _art_request(snapshot.terminal_visual);
    for (const SnapshotEnemy &e : snapshot.enemies) {
        if (!e.record)
            continue;
        if (!e.enemy.visual_id.empty())
            _art_request(e.enemy.visual_id);
        // _enemy_art draws this boss with the bell_devourer sheet whatever its visual_id says.
        if (e.enemy.id == "boss_01")
            _art_request("bell_devourer");
    }
}

// Gives both effect modules the ids in the saved skill slots, skipping empty and non-string
// entries. Without a saved slot list the modules are not called at all, so what they were last
// told stands.
void AtlasBattleView::_want_skill_art() {
    if (!_saved)
        return;
    const Value *slots = _saved->if_contains("skill_slots");
    if (!slots || !slots->is_array())
        return;
    std::vector<std::string> ids;
    for (const Value &v : slots->get_array())
        if (v.is_string() && !v.get_string().empty())
            ids.emplace_back(v.get_string());
    legend_fx.want(ids);
    skill_fx.want(ids);
}

// Works by two rules. A pinned first actor goes once it has been unused for more than
// ART_PIN_STAGES stages; other sheets go oldest first while more than ART_KEEP remain. _art_stage
// must already hold the new stage, since ages are counted from it.
void AtlasBattleView::_art_evict() {
    const int64_t now = _art_stage;
    std::vector<std::pair<int64_t, std::string>> evictable;
    std::vector<std::string> stale;
    for (const auto &[key, texture] : _art_textures) {
        // Spells, weapons, collection art and layer-made actors without a sheet of their own stay.
        if (sheet_file(_art_actor(key)).empty())
            continue;
        auto used = _art_used.find(key);
        if (pinned(key)) {
            // A pinned sheet with no stamp counts as used now and stays; an unpinned one without a
            // stamp counts as stage 0 below and is first in line to go.
            const int64_t last = used == _art_used.end() ? now : used->second;
            if (last < now - ART_PIN_STAGES)
                stale.push_back(key);
            continue;
        }
        evictable.emplace_back(used == _art_used.end() ? 0 : used->second, key);
    }
    // Erased after the walk, because erasing inside the range loop would invalidate its iterator.
    for (const std::string &key : stale) {
        _art_textures.erase(key);
        _art_used.erase(key);
    }
    thread_load::Table *loads = thread_load::of(*this);
    // First actors requested at start-up but not yet taken in are let go too. While drop_if_done
    // refuses, the entry stays pending and is tried again at the next eviction.
    if (now > ART_PIN_STAGES)
        for (const char *name : FIRST_ACTORS)
            if (auto it = _art_pending.find(name);
                it != _art_pending.end() && (!loads || loads->drop_if_done(it->second)))
                _art_pending.erase(it);
    if (evictable.size() <= ART_KEEP)
        return;
    // Oldest first; equal stages by name, so a run evicts the same sheets every time.
    std::sort(evictable.begin(), evictable.end());
    size_t excess = evictable.size() - ART_KEEP;
    for (const auto &[last, key] : evictable) {
        if (excess == 0)
            break;
        // Sheets used in this stage or the one before are passed over, even if more than ART_KEEP
        // then remain.
        if (last >= now - 1)
            continue;
        _art_textures.erase(key);
        _art_used.erase(key);
        --excess;
    }
}

// With texel_scale the cell grows and frames wrap over `columns`: a 64 by 64 cell at scale 2, row
// 2, frame 6 of 4 columns becomes row 3, column 2, so the region starts at 256, 384. Without
// texel_scale, `columns` is ignored and a clip's frames run along one row.
Rect2 AtlasBattleView::sheet_region(const Dict &info, int row, int frame) {
    const Value *ts_value = info.if_contains("texel_scale");
    const double ts = ts_value ? json::num(info, "texel_scale", 1.0) : 1.0;
    const Vec2 cell = leading_vec2_of(info, "cell").value_or(Vec2()) * float(ts);
    const int columns = ts_value ? whole_int(info, "columns", 0) : 0;
    if (columns > 0) {
        row += frame / columns;
        frame %= columns;
    }
    return Rect2(float(std::round(double(frame) * cell.x)), float(std::round(double(row) * cell.y)),
                 float(std::round(cell.x)), float(std::round(cell.y)));
}

// Turns an actor, action and age into a sheet region, plus a second region when two frames blend.
// The result is empty when the sheet is not ready, the cell is missing, or neither the clip nor
// idle exists, so callers must test it before use.
AtlasBattleView::Sample AtlasBattleView::_sample(const std::string &name, const std::string &action,
                                                 double age) const {
    if (!_art_ready(name))
        return {};
    const Dict *entry = _art_actor(name);
    auto texture = _art_textures.find(name);
    if (!entry || texture == _art_textures.end() || !texture->second)
        return {};
    const std::optional<Vec2> cell = leading_vec2_of(*entry, "cell");
    if (!cell)
        return {};
    std::string_view clip_name = action;
    // The acolyte's cast borrows the attack clip and holds it at the pose reached by 0.16 s.
    if (name == "acolyte" && action == "cast") {
        clip_name = "attack";
        age = std::min(age, 0.16);
    }
    const Dict &clips = json::rec(*entry, "animations");
    const Value *clip_value = clips.if_contains(clip_name);
    // An unknown action shows idle. clip_name changes with it, so the sample reports the clip
    // really shown.
    if (!clip_value || !clip_value->is_object()) {
        clip_name = "idle";
        clip_value = clips.if_contains(clip_name);
    }
    if (!clip_value || !clip_value->is_object())
        return {};
    const Dict &clip = clip_value->get_object();
    const int count = std::max(1, whole_int(clip, "count", 1));
    const double fps = std::max(0.0, json::num(clip, "fps", 0.0));
    const bool loop = json::flag(clip, "loop");
    // A negative or non-finite age counts as 0. Age 1.3 at 8 fps gives 10.4, so frame 10: with 4
    // frames a loop shows 10 % 4 = 2 and a one-shot clip holds 3.
    const double raw = std::isfinite(age) ? std::max(0.0, age) * fps : 0.0;
    const double whole = std::floor(raw);
    // The cap keeps the value within int range after a very long run.
    int frame = int(std::min(whole, 1e9));
    frame = loop ? frame % count : std::min(frame, count - 1);
    const int row = whole_int(clip, "row", 0);

    Sample out;
    out.texture = texture->second;
    out.region = sheet_region(*entry, row, frame);
    out.size = *cell;
    out.pivot = leading_vec2_of(*entry, "pivot").value_or(DEFAULT_PIVOT);
    out.frame = frame;
    out.action = std::string(clip_name);
    // A clip's own pivot is used only when the clip also gives a scale; otherwise the actor's
    // pivot stands.
    if (const Value *s = clip.if_contains("scale"); s && json::number_of(*s)) {
        out.scale = *json::number_of(*s);
        if (std::optional<Vec2> pivot = leading_vec2_of(clip, "pivot"))
            out.pivot = *pivot;
    }
    // Slow loops fade between frames by default. The actor's crossfade flag overrides that, and
    // the clip's flag overrides both.
    if (loop && count > 1) {
        bool fade = fps <= CROSSFADE_MAX_FPS;
        if (const Value *f = entry->if_contains("crossfade"); f && f->is_bool())
            fade = f->get_bool();
        if (const Value *f = clip.if_contains("crossfade"); f && f->is_bool())
            fade = f->get_bool();
        if (fade) {
            // The fade fills only the last CROSSFADE_SPAN of each frame, w going from 0 to 1. The
            // curve eases both ends: w = 0.25 gives a blend of about 0.16, w = 0.5 gives 0.5.
            // Below 0.02 the second draw is saved.
            const double w = std::clamp((raw - whole - (1.0 - CROSSFADE_SPAN)) / CROSSFADE_SPAN, 0.0, 1.0);
            if (w > 0.02) {
                out.next_region = sheet_region(*entry, row, (frame + 1) % count);
                out.blend = w * w * (3.0 - 2.0 * w);
            }
        }
    }
    return out;
}

// Puts the sample's pivot on `position`, flooring the corner to whole units. A blending frame is
// painted over the first with its alpha scaled by the blend. The draw counter rises even when
// there is no canvas.
AtlasBattleView::Sample AtlasBattleView::_paint_actor(const std::string &name, const std::string &action,
                                                      double age, Vec2 position, Color tint) {
    Sample sample = _sample(name, action, age);
    if (!sample)
        return sample;
    if (Canvas *canvas = _target()) {
        const float k = float(sample.scale.value_or(1.0));
        const Rect2 dest((position - sample.pivot * k).floor(), sample.size * k);
        canvas->draw_texture_region(sample.texture, dest, sample.region, tint);
        if (sample.next_region)
            canvas->draw_texture_region(sample.texture, dest, *sample.next_region,
                                        tint.with_alpha(float(tint.a * sample.blend)));
    }
    ++_raster_draws;
    return sample;
}

// A new key or a changed action starts at 0; the same action keeps its age, which _frame advances.
// Asking for one key with two actions in turn would restart the clip each time.
double AtlasBattleView::_actor_age(const std::string &key, const std::string &action) {
    auto it = _actor_clocks.find(key);
    if (it == _actor_clocks.end())
        it = _actor_clocks.emplace(key, std::pair<std::string, double>{action, 0.0}).first;
    else if (it->second.first != action)
        it->second = {action, 0.0};
    return it->second.second;
}

void AtlasBattleView::_draw_hero_backdrop(Vec2 foot, const SnapshotHero & /*hero*/) {
    if (_snapshot.hero_buffs.empty() || _snapshot.low_effects)
        return;
    const std::vector<std::string> kinds = skill_fx.buff_aura_kinds(_snapshot.hero_buffs);
    if (!kinds.empty())
        skill_fx.draw_buff_auras(*this, foot, _arena_body_scale(), kinds, _time);
}

// Survivors are moved into a new list that replaces the old one. A reward exactly at its life span
// is kept, one past it is dropped, and so is an entry that is not an object.
void AtlasBattleView::_age_rewards(double delta) {
    auto age = [delta](List &rewards, double life) {
        List kept;
        for (Value &v : rewards) {
            if (!v.is_object())
                continue;
            Dict &reward = v.get_object();
            const double next = json::num(reward, "age") + delta;
            if (next > life)
                continue;
            reward["age"] = next;
            kept.push_back(std::move(v));
        }
        rewards = std::move(kept);
    };
    if (!_mimic_rewards.empty())
        age(_mimic_rewards, MIMIC_LIFE);
    if (!_ember_rewards.empty())
        age(_ember_rewards, EMBER_LIFE);
}

// loaded_actors lists each key of the shared cache, so spell and weapon pictures appear among the
// actor sheets.
Dict AtlasBattleView::debug_art_state() const {
    List loaded;
    for (const auto &[key, texture] : _art_textures)
        loaded.emplace_back(key);
    Dict clocks;
    for (const auto &[key, clock] : _actor_clocks)
        clocks[key] = Dict{{"action", clock.first}, {"age", clock.second}};
    return Dict{{"loaded_actors", std::move(loaded)},           {"actor_clocks", std::move(clocks)},
                {"corpse_count", int64_t(_corpse_pool.size())}, {"raster_draws", int64_t(_raster_draws)},
                {"raster_fx_draws", int64_t(_raster_fx_draws)}, {"hurt_count", int64_t(_hurt_timers.size())}};
}
