// The atlas battle view's start-up, snapshot intake, skill cues and their routes through the effect
// modules, deaths and the corpse pool, the rime bindings of the ice skill, the dash and the ageing
// of this class's own state each frame.

#include "presentation/atlas_battle_view.h"
#include "combat/combat_events.h"
#include "ui/screen_content.h"
#include "ui/screen_host.h"

#include "combat/actor_footprint.h"

#include "base/device.h"
#include "base/format.h"
#include "combat/combat_state.h"
#include "engine/resources.h"
#include "engine/thread_load.h"
#include "engine/tree.h"
#include "game/content_db.h"
#include "presentation/actor_manifest.h"
#include "presentation/belfry_ambient_layer.h"
#include "presentation/damage_readout.h"
#include "presentation/mire_ambient_objects_layer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

Dict parsed_object(ResourceCache &files, std::string_view path) {
    return files.json_object(path).object;
}

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

AtlasBattleView::AtlasBattleView() = default;
AtlasBattleView::~AtlasBattleView() = default;

// The floor of 1.3 s keeps a corpse in view even when _death_seconds finds no death clip and gives
// 0.
double AtlasBattleView::corpse_life(double clip_seconds) {
    return std::max(1.3, clip_seconds + CORPSE_REST);
}

const Dict &AtlasBattleView::_art() const {
    return actor_manifest::cached(tree());
}

const Dict *AtlasBattleView::_art_actor(const std::string &name) const {
    return actor_manifest::cached_actor(tree(), name);
}

// A malformed entry still adds a frame, so the indexes of those after it do not shift.
std::vector<AtlasBattleView::RimeFrame> AtlasBattleView::_read_rime_map(const Dict &map) {
    std::vector<RimeFrame> frames;
    for (const Value &v : json::list(map, "frames")) {
        const Dict &frame = v.is_object() ? json::rec(v.get_object(), "frame") : json::rec(Dict{}, "");
        frames.push_back({Rect2(float(json::num(frame, "x")), float(json::num(frame, "y")),
                                float(json::num(frame, "w")), float(json::num(frame, "h")))});
    }
    return frames;
}

// The files the class reads once, before its first start-up: they need the tree's packaged root.
void AtlasBattleView::_load_class_files() {
    if (_classes_loaded)
        return;
    // Set before the file check, so a call made while _files() is null still uses up the one read.
    // The view must be able to reach its files when this first runs.
    _classes_loaded = true;
    ResourceCache *files = _files();
    if (!files)
        return;
    if (files->exists(RIME_SHEET))
        _rime_texture = files->texture(RIME_SHEET);
    _rime_frames = _read_rime_map(parsed_object(*files, RIME_MAP));
    _collection_weapon_art = parsed_object(*files, WEAPON_ART);
}

// Each of these calls keeps the first content it is given and ignores later ones. Content may come
// before or after _start_up; whichever happens second completes the loading.
void AtlasBattleView::take_screen_content(const ScreenContent &content) {
    take_layer_documents(content.battle_layers);
    take_ambient_documents(content.ambient_scenes);
    take_skill_effects(content.skill_effects);
    take_legend_skills(content.legend_skills);
}

void AtlasBattleView::take_legend_skills(const LegendSkillView::Content &content) {
    if (_legend_skills)
        return;
    _legend_skills = content;
    _load_legend_skills();
}

// The legend visuals adopt their content once the overlay is attached at start-up.
void AtlasBattleView::_load_legend_skills() {
    ResourceCache *files = _files();
    // Reached from both take_legend_skills and _start_up. The call that first finds content, files
    // and overlay together does the adopting, and the flag keeps it to one.
    if (!_legend_skills || !files || !legend_fx.overlay() || _legend_adopted)
        return;
    _legend_adopted = true;
    legend_fx.adopt(*_legend_skills, files, thread_load::of(tree()));
}

void AtlasBattleView::take_skill_effects(const std::optional<skill_fx_document::Effects> &effects) {
    if (_skill_effects_taken)
        return;
    // The effects may rightly be none, so a separate flag records that they were handed over.
    _skill_effects_taken = true;
    _skill_effects = effects;
    _load_skill_effects();
}

// Like the layers, the effects wait for the view's start-up when handed over before it.
void AtlasBattleView::_load_skill_effects() {
    ResourceCache *files = _files();
    if (!_skill_effects_taken || !files)
        return;
    // Null tells the module that there are no effects. A view outside a tree counts as headless
    // here.
    skill_fx.load(_skill_effects ? &*_skill_effects : nullptr, files,
                  !tree() || tree()->platform().headless(), thread_load::of(tree()));
}

void AtlasBattleView::take_layer_documents(const battle_layer_documents::Set &docs) {
    if (_layer_documents)
        return;
    _layer_documents = docs;
    _load_layer_documents();
}

void AtlasBattleView::take_ambient_documents(const ambient_scene_documents::Set &docs) {
    if (_ambient_documents)
        return;
    _ambient_documents = docs;
    // Covers documents that arrive after the layers exist. Before _start_up both pointers are null
    // and skipped, and the layers are bound there instead.
    for (AmbientSceneLayer *layer : {static_cast<AmbientSceneLayer *>(belfry_ambient),
                                     static_cast<AmbientSceneLayer *>(mire_ambient_objects)})
        if (layer)
            layer->bind(*this);
}

// Each layer takes its document once; a view handed its documents before it entered a tree waits
// for its start-up, when the packaged files are there for the sheets.
void AtlasBattleView::_load_layer_documents() {
    ResourceCache *files = _files();
    if (!_layer_documents || !files)
        return;
    sealstrike_fx.load(files, _layer_documents->sealstrike);
    region_ambient.load(files, _layer_documents->region_ambient);
    spirit_pets.load(_layer_documents->spirit_pets);
}

// The order matters: class files and effect documents first, then the actor manifest, then the
// companions and sheet requests that look things up in it. The base start-up follows, and the glow
// and ambient layers are added as children after it.
void AtlasBattleView::_start_up() {
    _load_class_files();
    // The overlay must be attached first, as _load_legend_skills returns early without one.
    legend_fx.attach(*this);
    _load_legend_skills();
    _load_skill_effects();
    cindermoth_proc.attach(*this);
    ResourceCache *files = _files();
    _load_layer_documents();
    if (files) {
        _appearance_profiles = parsed_object(*files, APPEARANCE_RULES);
        if (files->exists(ATTACHMENTS))
            _attachments = parsed_object(*files, ATTACHMENTS);
        if (files->exists(actor_manifest::PATH) && tree())
            actor_manifest::doc(*tree(), files->files());
    }
    // The party view needs the manifest read first; the follower stands in only while it is off.
    companion_party.load(files, actor_manifest::cached_actors(tree()), thread_load::of(tree()));
    if (!companion_party.ready)
        companion_follow.load(files);
    // The manifest must have been read by now, because _art_request finds each sheet's file
    // through it.
    for (const char *name : FIRST_ACTORS)
        _art_request(name);
    if (files && files->exists(SPELLS_ART))
        if (TextureRef spells = files->texture(SPELLS_ART))
            _art_textures["spells"] = spells;
    for (const auto &[family, icon] : WEAPON_ICONS) {
        const std::string path = std::string("assets/presentation/icons/") + icon + ".png";
        if (files && files->exists(path))
            if (TextureRef art = files->texture(path))
                _art_textures[std::string("weapon_") + family] = art;
    }
    BattleView::_start_up();
    _load_side_regions();
    auto glow = std::make_unique<CachedBackdrop>("SkillFxGlow");
    glow->set_mouse_filter(MouseFilter::Ignore);
    glow->set_additive(true);
    glow->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    glow->paint = [this](Canvas &canvas) {
        // The same origin and scale that _draw_target_effects sets, so the additive glow lines up
        // with the effects it belongs to.
        canvas.set_transform(Transform2D::make(_origin, 0.0f, Vec2(float(_scale), float(_scale))));
        skill_fx.draw_glow(*this, canvas);
        canvas.reset_transform();
    };
    _fx_glow = add(std::move(glow));
    belfry_ambient = add(std::make_unique<BelfryAmbientLayer>());
    belfry_ambient->bind(*this);
    mire_ambient_objects = add(std::make_unique<MireAmbientObjectsLayer>());
    mire_ambient_objects->bind(*this);
}

// Picks the hero's sheet by class and gender; any gender other than "male" counts as female. A
// class sheet that is not listed or not ready gives way to the plain one, which is returned
// without checking that it is ready.
std::string AtlasBattleView::_appearance_actor(const SnapshotHero &hero) const {
    const std::string gender = hero.gender == "male" ? "male" : "female";
    const std::string fallback = gender == "male" ? "arel" : "ira";
    for (const Value &v : json::list(_appearance_profiles, "profiles")) {
        if (!v.is_object() || json::text(v.get_object(), "class_id") != hero.class_id)
            continue;
        const std::string actor = json::text(json::rec(v.get_object(), "runtime_actor_by_gender"), gender);
        return !actor.empty() && _art_ready(actor) ? actor : fallback;
    }
    return fallback;
}

std::string AtlasBattleView::_enemy_art(const Enemy &enemy) const {
    const std::string &visual = enemy.visual_id;
    if (enemy.id == "boss_01" || visual == "boss_01" || visual == "bell_devourer")
        return "bell_devourer";
    if (visual == "vigil_shard" && enemy.layers) {
        // Layers lost choose the variant: 2 left of 4 gives vigil_shard_c2. Nothing lost leaves
        // the whole shard, and more than 3 lost still shows c3.
        const int64_t lost = std::clamp<int64_t>(enemy.layers_max.value_or(4) - *enemy.layers, 0, 3);
        const std::string cracked = "vigil_shard_c" + std::to_string(lost);
        if (lost > 0 && _art_actor(cracked) && _art_ready(cracked))
            return cracked;
    }
    if (!visual.empty() && _art_actor(visual) && _art_ready(visual))
        return visual;
    return actor_footprint::stand_in_art(enemy);
}

// The pointer leads into _snapshot, so it must not be kept past the next set_snapshot; play_death
// copies the enemy for that reason.
const SnapshotEnemy *AtlasBattleView::_snapshot_enemy(std::string_view uid) const {
    if (uid.empty())
        return nullptr;
    for (const SnapshotEnemy &e : _snapshot.enemies)
        if (e.record && e.enemy.uid == uid)
            return &e;
    return nullptr;
}

void AtlasBattleView::_clear_field_state() {
    _corpse_pool.clear();
    _dead_uids.clear();
    _actor_clocks.clear();
    _forced_enemy_actions.clear();
    _mimic_rewards.clear();
    _mimic_seen.clear();
    _ember_rewards.clear();
}

// Compares the incoming snapshot with the stored one, then hands it to the base. `previous` refers
// to the member itself, so each comparison must come before BattleView::set_snapshot replaces it.
// The layout and backdrop updates come after that call.
void AtlasBattleView::set_snapshot(BattleSnapshot snapshot) {
    const BattleSnapshot &previous = _snapshot;
    const bool stage_changed = snapshot.stage != previous.stage;

    // The hero's walk, in pixels of its own sheet, drives its walk clip.
    const double x = snapshot.hero.position ? snapshot.hero.position->x : 90.0;
    // The walk restarts on the first snapshot, on a new stage and when the hero moves back.
    // Otherwise the distance is divided by the sprite's size: 20 units at size 2 add 10 *
    // POSITION_X_SCALE, so bigger sprites do not step faster.
    if (_gait_last_world_x < 0.0 || x < _gait_last_world_x || stage_changed) {
        _gait_native_distance = 0.0;
    } else {
        const double size = _actor_size(_appearance_actor(snapshot.hero), Enemy{});
        _gait_native_distance +=
            std::max(0.0, x - _gait_last_world_x) * POSITION_X_SCALE / std::max(0.01, size);
    }
    _gait_last_world_x = x;

    std::string region = snapshot.region_id;
    if (region.empty()) {
        const int64_t stage = std::max<int64_t>(1, snapshot.stage);
        // Twenty stages to a region: stages 1 to 20 give region_01 and stage 21 gives region_02. A
        // stage below 1 counts as 1.
        region = fill("region_%02d", {int64_t(1 + (stage - 1) / 20)});
    }
    // The rift shares one region id, so the enemies decide its scene: an id of boss_rift_x picks
    // dungeon_rift_x if that side region exists. Failing that, the boss row's own region_id is
    // tried. When several enemies match, the last one wins.
    if (region == "dungeon_mourning_rift") {
        std::string picked;
        for (const SnapshotEnemy &e : snapshot.enemies) {
            std::string_view id = e.enemy.id;
            if (starts_with(id, "boss_rift_"))
                id.remove_prefix(std::string_view("boss_rift_").size());
            std::string candidate = "dungeon_rift_" + std::string(id);
            if (_side_regions.contains(candidate))
                picked = std::move(candidate);
        }
        if (picked.empty() && _db)
            for (const SnapshotEnemy &e : snapshot.enemies) {
                const Value *row = _db->bosses.if_contains(e.enemy.boss_id.value_or(e.enemy.id));
                if (!row || !row->is_object())
                    continue;
                std::string own = json::text(row->get_object(), "region_id");
                if (!own.empty() && _side_regions.contains(own))
                    picked = std::move(own);
            }
        if (!picked.empty())
            region = std::move(picked);
    }
    // The fallback is used only when the region has no side scene of its own.
    if (!_side_regions.contains(region) && !snapshot.fallback_region_id.empty())
        region = snapshot.fallback_region_id;
    Color tint = WHITE;
    if (_db) {
        auto it = _region_templates.find(region);
        // A region may borrow another's picture under its own tint. A region without a template is
        // remembered too, with an empty id, so the content is not searched again at each snapshot.
        // At 32 entries the whole cache is emptied and refills as needed.
        if (it == _region_templates.end()) {
            const Dict row = _db->region(region);
            RegionTemplate entry{json::text(row, "template_region_id"), WHITE};
            if (!entry.template_id.empty())
                entry.tint = Color::from_hex(json::text(row, "tint", "#ffffff")).value_or(WHITE);
            if (_region_templates.size() >= 32)
                _region_templates.clear();
            it = _region_templates.emplace(region, std::move(entry)).first;
        }
        if (!it->second.template_id.empty()) {
            tint = it->second.tint;
            region = it->second.template_id;
        }
    }
    if (_region_tint != tint) {
        _region_tint = tint;
        if (_backdrop)
            _backdrop->set_modulate(tint);
    }
    // Taken before the move below. A change of fit further down can also set it, to force the
    // backdrop's repaint.
    bool region_changed = region != _side_region;
    _side_region = std::move(region);

    const bool knocked_back = snapshot.hero.knockback && !snapshot.hero.knockback->phase.empty();
    // A camera that jumps back by more than CAMERA_CUT_REWIND means a new scene, so corpses and
    // clocks must go. A knockback moves the camera back as well but belongs to the same fight, so
    // it is left out.
    const bool rewound = _camera_mode && snapshot.camera_offset &&
                         snapshot.camera_offset->x < _target_camera_offset.x - CAMERA_CUT_REWIND &&
                         !knocked_back;
    if (stage_changed || rewound || snapshot.environment_only) {
        // An environment-only snapshot also drops the effects in flight; a mere stage change or
        // rewind clears just the field state here.
        if (snapshot.environment_only) {
            _rime_bindings.clear();
            poison_fx.clear();
            elemental_fx.clear();
            legend_fx.clear();
            cindermoth_proc.clear_visuals();
            spirit_pets.clear_visuals();
        }
        _clear_field_state();
    }

    // The minion's time ran out between the two snapshots. Its last place is worked out from the
    // previous hero, while that is still stored, so the dismissal can play where it stood.
    if (json::num(previous.minion, "time") > 0.0 && json::num(snapshot.minion, "time") <= 0.0) {
        _minion_dismiss_age = 0.0;
        _minion_last_position = _render_position("hero", _hero_position(previous.hero)) + _minion_offset();
    }
    if (snapshot.hero.hp > 0.0)
        _hero_dead_age = 0.0;

    const bool intro = snapshot.encounter_phase == EncounterPhase::BossIntro;
    const bool was_intro = previous.encounter_phase == EncounterPhase::BossIntro;
    // Starts the reveal once: on entering the intro with enemies present, or when the first
    // enemies appear during an intro already under way.
    if (intro && !snapshot.enemies.empty() && (!was_intro || previous.enemies.empty())) {
        _boss_reveal_age = 0.0;
        skill_fx.boss_reveal(snapshot.low_effects, snapshot.screen_shake);
    }

    // _snapshot still holds the old enemies, so play_enemy_attack looks through this pointer
    // first. It must be null again before the snapshot is moved away below.
    _snapshot_enemies_for_attack = &snapshot.enemies;
    for (const SnapshotEnemy &e : snapshot.enemies)
        if (e.record && e.enemy.windup.value_or(0.0) > 0.0 &&
            !_forced_enemy_actions.contains("enemy:" + e.enemy.uid))
            play_enemy_attack(e.enemy.uid);
    _snapshot_enemies_for_attack = nullptr;

    _art_prefetch(snapshot);
    _want_skill_art();
    if (snapshot.stage != _art_stage) {
        // Set before _art_evict, which measures how long each sheet has gone unused from this
        // stage.
        _art_stage = snapshot.stage;
        _art_evict();
    }

    ++_snapshot_serial;
    BattleView::set_snapshot(std::move(snapshot));

    // The layout is redone only for a difference above FIT_EPSILON, so rounding noise does not
    // trigger it at each snapshot.
    if (std::abs(_epic_lane_shift_wanted() - _epic_applied) > FIT_EPSILON ||
        std::abs(_epic_fit_wanted() - _epic_fit) > FIT_EPSILON) {
        _update_layout();
        region_changed = true;
    }
    if (region_changed && _backdrop) {
        _update_environment_offsets();
        _backdrop->queue_redraw();
    }
}

// For casts whose effect module supplies the visuals: the hero strikes the pose, and sparks added
// by play_action are cut back to the earlier count.
void AtlasBattleView::_hero_action_without_sparks(const std::string &action) {
    const size_t kept = _sparks.size();
    play_action(action);
    if (_sparks.size() > kept)
        _sparks.resize(kept);
}

// Offers a cast to the effect modules in a fixed order: skill_fx, then legend_fx, then the routes
// of single skills, and last the base view. The first to take it ends the search, so moving a
// branch changes which visuals win.
void AtlasBattleView::play_skill(const SkillEvent &payload) {
    const std::string &id = payload.id;
    if (payload.movement == "dash")
        _dash_age = 0.0;
    const bool own_route = id == "skill_02" || id == "skill_07" || id == "skill_08" || id == "skill_19";
    const bool has_entry = skill_fx.skill_entry(id) != nullptr;
    const bool legend_has = legend_fx.ready && legend_fx.manifest.contains(id);
    // skill_fx gets a catalogue cast if it replaces the legend visuals, has an entry, or no legend
    // visual exists. The four skills with their own route reach it only through an entry: skill_07
    // without one goes on to legend_fx or elemental_fx. A cast that skill_fx refuses also falls
    // through to the routes below.
    if (payload.catalogue && (skill_fx.replaces_legend(id) || has_entry || !legend_has) &&
        (!own_route || has_entry)) {
        if (skill_fx.cast(*this, payload)) {
            const bool targeted = !payload.targets.empty();
            // The device buzzes only for the stronger tiers, with vibration switched on and at
            // least one target hit.
            if (skill_fx.last_tier >= 0.5 && _snapshot.vibration && targeted)
                if (Device *device = tree() ? tree()->service<Device>() : nullptr)
                    device->vibrate(35);
            _hero_action_without_sparks(targeted ? "attack" : "cast");
            queue_redraw();
            return;
        }
    }
    if (legend_has) {
        _prepare_rime_attempt();
        legend_fx.cast(*this, payload);
        _hero_action_without_sparks("cast");
        queue_redraw();
        return;
    }
    if (id == "skill_07" || id == "skill_08") {
        _prepare_rime_attempt();
        // A refused cast ends here without a pose, and the base view is not asked to draw it
        // instead.
        if (elemental_fx.accept(*this, payload)) {
            _hero_action_without_sparks("cast");
            queue_redraw();
        }
        return;
    }
    if (id == "skill_19" && sealstrike_fx.ready) {
        // The base view makes the spell effects, and its sparks are undone by restoring this copy.
        // When sealstrike_fx is not ready the skill goes through the plain base route further
        // down.
        const std::vector<Spark> sparks = _sparks;
        BattleView::play_skill(payload);
        const std::string &uid = payload.skill_action_uid;
        for (SpellEffect &effect : _spell_effects) {
            if (effect.id != "skill_19" || effect.skill_action_uid != uid || effect.sealstrike_bound)
                continue;
            // Fixes this cast's effects to where the enemy is drawn now, with the camera and lane
            // of this moment. The bound flag keeps an effect from being fixed twice.
            effect.target_final =
                SpellEffect::Anchor{_render_position("enemy:" + effect.target_uid, effect.target),
                                    _visual_camera_offset, _lane_offset};
            effect.sealstrike_bound = true;
        }
        _sparks = sparks;
        return;
    }
    if (id == "skill_09") {
        _prepare_rime_attempt();
        if (poison_fx.accept(*this, payload)) {
            _hero_action_without_sparks("cast");
            queue_redraw();
        }
        return;
    }
    if (id != "skill_02") {
        BattleView::play_skill(payload);
        return;
    }

    // From here on only skill_02 is left. It makes one binding per target, which note_rime_contact
    // later matches by cast and target uid; without an action uid, a target or the ice element
    // nothing plays.
    _prepare_rime_attempt();
    const std::string &uid = payload.skill_action_uid;
    const std::vector<Enemy> &targets = payload.targets;
    if (uid.empty() || targets.empty() || payload.element != "ice")
        return;
    // A repeat of the same cast must not bind its targets a second time.
    if (!_skill_effect_seen.add(_skill_key(payload)))
        return;
    const double clock = _rime_clock();
    std::vector<std::string> bound;
    for (const Enemy &target : targets) {
        if (bound.size() >= RIME_TARGETS_PER_CAST)
            break;
        std::string target_uid = target.uid;
        // A target listed twice gets one binding. Skipped entries do not count towards
        // RIME_TARGETS_PER_CAST, since only `bound` is measured.
        if (target_uid.empty() || std::find(bound.begin(), bound.end(), target_uid) != bound.end())
            continue;
        // With the pool full, the oldest binding makes room for the new one.
        if (_rime_bindings.size() >= RIME_BINDINGS_MAX)
            _rime_bindings.pop_front();
        RimeBinding binding;
        binding.cast_uid = uid;
        binding.target_uid = target_uid;
        contact_sheet::place(*this, binding, target.position);
        binding.born = clock;
        binding.expiry = clock + RIME_LIFE;
        _rime_bindings.push_back(std::move(binding));
        // Moved only now, after the binding has taken its own copy of the uid.
        bound.push_back(std::move(target_uid));
    }
    _hero_action_without_sparks("cast");
    queue_redraw();
}

void AtlasBattleView::play_skill_proc(const SkillProcEvent &payload) {
    if (!legend_fx.ready)
        return;
    _prepare_rime_attempt();
    legend_fx.proc(*this, payload);
    queue_redraw();
}

// Passes a hit to the effect modules, then to the base view for the generic feedback, then to the
// moth and pet modules. Invalid hits are dropped before any of them see it.
void AtlasBattleView::show_hit(const HitEvent &payload) {
    if (!_valid_hit(payload))
        return;
    const std::string &skill = payload.skill_id;
    // These skills show their own contact visuals, so the generic sparks are undone. The whole
    // list is restored rather than cut to a count, which also reverses changes to sparks already
    // there.
    const bool guard = (legend_fx.ready && !skill.empty()) || skill == "skill_09" || skill == "skill_07" ||
                       skill == "skill_08";
    std::vector<Spark> kept;
    if (guard)
        kept = _sparks;
    _prepare_rime_attempt();
    if (legend_fx.ready)
        legend_fx.hit(*this, payload);
    elemental_fx.hit(*this, payload);
    poison_fx.hit(*this, payload);
    skill_fx.hit(*this, payload);
    note_rime_contact(payload);
    const bool hero = payload.is_hero();
    const std::string key = hero ? "hero" : "enemy:" + payload.target_uid;
    if (!hero) {
        // The latest hit decides the tint: skill_02 starts it for 0.18 s, and any other hit on
        // that enemy ends it early.
        if (skill == "skill_02")
            _rime_hurt_timers[key] = 0.18;
        else
            _rime_hurt_timers.erase(key);
    }
    // A hit for no damage gives no hurt reaction.
    if (payload.amount > 0.0)
        _hurt_timers[key] = 0.18;
    BattleView::show_hit(payload);
    if (guard)
        _sparks = std::move(kept);
    // Called after the sparks are restored, so sparks these two modules add are not thrown away.
    cindermoth_proc.hit(*this, payload);
    spirit_pets.hit(*this, payload);
}

// Starts an enemy's attack pose for as long as its clip lasts. A new call is ignored until three
// quarters of the running one have passed: with 6 frames at 10 fps, 0.6 s long, it can restart
// from 0.45 s. Without a clip the pose lasts 0.4 s.
void AtlasBattleView::play_enemy_attack(const std::string &source_uid) {
    const std::string key = "enemy:" + source_uid;
    if (auto it = _forced_enemy_actions.find(key);
        it != _forced_enemy_actions.end() && it->second.age < it->second.duration * 0.75)
        return;
    double duration = 0.4;
    const SnapshotEnemy *found = nullptr;
    // During set_snapshot the incoming enemies are searched first, so one that has just appeared
    // is found before it is stored.
    if (_snapshot_enemies_for_attack)
        for (const SnapshotEnemy &e : *_snapshot_enemies_for_attack)
            if (e.record && e.enemy.uid == source_uid) {
                found = &e;
                break;
            }
    if (!found)
        found = _snapshot_enemy(source_uid);
    if (found)
        if (const Dict *entry = _art_actor(_enemy_art(found->enemy))) {
            const Value *clip = json::rec(*entry, "animations").if_contains("attack");
            if (clip && clip->is_object())
                duration = json::num(clip->get_object(), "count") /
                           std::max(1.0, json::num(clip->get_object(), "fps"));
        }
    _forced_enemy_actions[key] = ForcedAction{0.0, duration};
}

void AtlasBattleView::play_minion_attack() {
    _minion_attack_age = 0.0;
}

// Clip length as frames over fps, 8 frames at 10 fps being 0.8 s. An fps below 1 counts as 1,
// which rules out a division by zero.
double AtlasBattleView::_death_seconds(const std::string &name) const {
    const Dict *entry = _art_actor(name);
    if (!entry)
        return 0.0;
    const Value *clip = json::rec(*entry, "animations").if_contains("death");
    if (!clip || !clip->is_object())
        return 0.0;
    return json::num(clip->get_object(), "count", 0.0) /
           std::max(1.0, json::num(clip->get_object(), "fps", 1.0));
}

// Leaves a corpse where the enemy was last drawn. The enemy must still be in the stored snapshot,
// so the event has to come before the snapshot that drops it; an unknown uid is not marked dead.
// Repeats for a dead uid are ignored until _clear_field_state.
void AtlasBattleView::play_death(const DeathEvent &payload) {
    const std::string &uid = payload.uid;
    if (uid.empty() || _dead_uids.contains(uid))
        return;
    const SnapshotEnemy *enemy = _snapshot_enemy(uid);
    if (!enemy)
        return;
    const Vec2 fallback = _map_position(payload.position);
    const Vec2 position = _render_position("enemy:" + uid, fallback);
    if (_corpse_pool.size() >= CORPSE_MAX)
        _corpse_pool.pop_front();
    Corpse corpse;
    // A copy, because the corpse outlives the snapshot the enemy came from.
    corpse.data = *enemy;
    corpse.life = corpse_life(_death_seconds(_enemy_art(enemy->enemy)));
    corpse.position = position;
    // Camera and lane are saved with the position, so later scrolling can be made up for when the
    // corpse is drawn.
    corpse.camera = _visual_camera_offset;
    corpse.lane_offset = _lane_offset;
    _corpse_pool.push_back(std::move(corpse));
    // Effects in flight end where the enemy fell.
    for (SpellEffect &effect : _spell_effects)
        if (effect.target_uid == uid)
            effect.target_final = SpellEffect::Anchor{position, _visual_camera_offset, _lane_offset};
    _dead_uids.insert(uid);
}

// Spots a new attempt by a changed stage or a combat clock that has run backwards, and clears the
// effects timed on the old clock. It runs before casts and hits as well as each frame; otherwise
// the next _frame would wipe out an effect the new attempt had just started.
void AtlasBattleView::_prepare_rime_attempt() {
    if (!_combat)
        return;
    const int64_t stage = _combat->stage;
    const double elapsed = _combat->elapsed;
    if (stage != _rime_stage_id || elapsed < _rime_last_elapsed - 0.0001) {
        _rime_bindings.clear();
        poison_fx.clear();
        elemental_fx.clear();
        legend_fx.clear();
        cindermoth_proc.clear_attempt();
        spirit_pets.clear_attempt();
        _rime_hurt_timers.clear();
        _rime_terminal_age = 0.0;
    }
    _rime_stage_id = stage;
    _rime_last_elapsed = elapsed;
}

// Time for the bindings and the effect modules' pruning: combat time plus the seconds counted
// since the fight ended, so effects can still run out after a win or defeat. Without a combat the
// view's own time serves.
double AtlasBattleView::_rime_clock() const {
    if (!_combat)
        return _time;
    return _combat->elapsed + _rime_terminal_age;
}

Color AtlasBattleView::_rime_hurt_tint(const std::string &key) const {
    auto it = _rime_hurt_timers.find(key);
    return it != _rime_hurt_timers.end() && it->second > RIME_HURT_SHOWN ? RIME_HURT_TINT : WHITE;
}

void AtlasBattleView::note_rime_contact(const HitEvent &payload) {
    if (payload.skill_id != "skill_02" || payload.is_hero())
        return;
    // Matched by both cast and target, so a hit from one cast does not set off another cast's
    // binding on the same enemy.
    RimeBinding *b = contact_sheet::waiting(_rime_bindings, payload.skill_action_uid, payload.target_uid);
    if (!b)
        return;
    const double clock = _rime_clock();
    contact_sheet::take_hit(*this, *b, payload, clock);
    // Contact can lengthen a binding's life so that the impact is seen, but does not shorten it.
    b->expiry = std::max(b->expiry, clock + RIME_CONTACT_LIFE);
    queue_redraw();
}

int AtlasBattleView::rime_frame(const RimeBinding &binding) const {
    return contact_sheet::frame(binding, _rime_clock(), RIME_FRAME_SECONDS, RIME_FIZZLE_AT);
}

// The other modules draw first, so they lie under the rime and still appear when its sheet is
// missing. A frame map shorter than RIME_FRAMES draws no rime at all rather than being indexed
// past its end.
void AtlasBattleView::_draw_rime_bindings() {
    legend_fx.draw(*this);
    elemental_fx.draw(*this);
    poison_fx.draw(*this);
    if (!_canvas || !_rime_texture || _rime_frames.size() < size_t(RIME_FRAMES))
        return;
    const double side = 72.0 * _arena_body_scale();
    const Color color = WHITE.with_alpha(_snapshot.low_effects ? 0.72f : 0.95f);
    for (RimeBinding &binding : _rime_bindings) {
        const int frame = rime_frame(binding);
        const Vec2 anchor = contact_sheet::foot(*this, binding);
        // Puts the foot at the middle of the picture's width and three quarters down. At body
        // scale 1 the side is 72, so the corner lies 36 left of the foot and 54 above it.
        const Vec2 corner = anchor - Vec2(32.0f, 48.0f) * float(side / 64.0);
        _canvas->draw_texture_region(_rime_texture, Rect2(corner, Vec2(float(side), float(side))),
                                     _rime_frames[size_t(frame)].region, color);
        ++_raster_fx_draws;
        // Cleared only once drawn, so a contact noted between two draws is still pending at the
        // next one.
        binding.contact_pending = false;
    }
}

void AtlasBattleView::_draw_target_effects() {
    if (_canvas)
        _canvas->set_transform(Transform2D::make(_origin, 0.0f, Vec2(float(_scale), float(_scale))));
    _draw_rime_bindings();
    skill_fx.draw_world(*this);
    if (companion_party.ready)
        companion_party.paint_shots(*this);
    // The glow repaints while the effects live, and once more to clear the last of it.
    const bool live = skill_fx.active();
    if (_fx_glow && (live || _fx_glow_was_live))
        _fx_glow->queue_redraw();
    _fx_glow_was_live = live;
}

// Adds the dash to the base position along half a sine wave: nothing at the start, about 0.71 of
// DASH_REACH at a quarter of the time, the full reach halfway, and back to nothing at the end.
Vec2 AtlasBattleView::_hero_position(const SnapshotHero &hero) const {
    Vec2 at = BattleView::_hero_position(hero);
    if (_dash_age >= 0.0)
        at.x +=
            float(DASH_REACH * std::sin(std::numbers::pi * std::clamp(_dash_age / DASH_SECONDS, 0.0, 1.0)));
    return at;
}

// Checks for a new attempt before anything ages, so old effects do not run on into it. The base
// frame comes next, then the modules step, and only then are expired effects pruned on the shared
// clock.
void AtlasBattleView::_frame(double delta) {
    _prepare_rime_attempt();
    const FightPhase phase = _combat ? _combat->phase() : FightPhase::Idle;
    if (phase == FightPhase::Won || phase == FightPhase::Failed) {
        // Counts the time after the fight's end, but not while paused. In any other phase it goes
        // back to 0, so _rime_clock is plain combat time again.
        if (!_combat->paused)
            _rime_terminal_age += delta;
    } else {
        _rime_terminal_age = 0.0;
    }
    BattleView::_frame(delta);
    skill_fx.tick(delta);
    // With covered_hz above zero this method asks for no redraw of its own for the effects below;
    // the ages still advance.
    const bool ceiling = covered_hz > 0.0;
    // A running age (-1 when stopped) moves on, stops past its span and redraws the view while it runs.
    auto run_age = [&](double &age, double span) {
        if (age < 0.0)
            return;
        age += delta;
        if (age > span)
            age = -1.0;
        if (!ceiling)
            queue_redraw();
    };
    run_age(_boss_reveal_age, BOSS_BANNER_SECONDS);
    run_age(_dash_age, DASH_SECONDS);
    region_ambient.advance(delta);
    if (!ceiling && (skill_fx.active() || region_ambient.active(_side_region)))
        queue_redraw();
    if (belfry_ambient)
        belfry_ambient->advance(delta);
    if (mire_ambient_objects)
        mire_ambient_objects->advance(delta);
    // The two exclude each other, as in _start_up: the follower moves only when the party is not
    // ready.
    if (companion_party.ready)
        companion_party.step(*this, delta);
    else
        companion_follow.step(*this, delta);
    spirit_pets.step(*this, delta);
    cindermoth_proc.step(*this);
    const double clock = _rime_clock();
    poison_fx.prune(clock);
    elemental_fx.prune(clock);
    legend_fx.prune(clock);
    std::erase_if(_rime_bindings, [clock](const RimeBinding &b) { return b.expiry <= clock; });
    auto lower = [delta](std::map<std::string, double, std::less<>> &timers) {
        for (auto it = timers.begin(); it != timers.end();) {
            // A timer that reaches 0 is erased, so a key's presence in the map means it is still
            // running.
            it->second = std::max(0.0, it->second - delta);
            it = it->second <= 0.0 ? timers.erase(it) : std::next(it);
        }
    };
    lower(_rime_hurt_timers);
    _age_rewards(delta);
    _minion_attack_age += delta;
    _minion_dismiss_age += delta;
    for (auto it = _forced_enemy_actions.begin(); it != _forced_enemy_actions.end();) {
        it->second.age += delta;
        // Once the action is erased, set_snapshot can start a fresh one for an enemy that is still
        // winding up.
        it = it->second.age >= it->second.duration ? _forced_enemy_actions.erase(it) : std::next(it);
    }
    if (_snapshot.hero.hp <= 0.0)
        _hero_dead_age += delta;
    // These ages are what _actor_age returns. They grow for each known key, drawn or not, until
    // the field state is cleared.
    for (auto &[key, clock_entry] : _actor_clocks)
        clock_entry.second += delta;
    lower(_hurt_timers);
    for (Corpse &corpse : _corpse_pool)
        corpse.age += delta;
    std::erase_if(_corpse_pool, [](const Corpse &c) { return c.age > c.life; });
}

// Walks up from the parent to the nearest ancestor that is a ScreenHost. A view with no such
// ancestor gives null, so callers must check.
const ScreenHost *AtlasBattleView::host_screen() const {
    for (const Node *n = parent(); n; n = n->parent())
        if (const auto *host = dynamic_cast<const ScreenHost *>(n))
            return host;
    return nullptr;
}
