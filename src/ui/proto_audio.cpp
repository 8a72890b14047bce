/*
 * Plays short effect cues on the engine's reserved voices and fades looping music and ambient
 * layers on voices it makes itself. A JSON manifest supplies the cue files, their play rules and
 * the layer files; play_sound applies the rules and resolve checks a cue's files against the
 * engine on first use. Setters such as set_region and suspend change one piece of state and call
 * refresh, which chooses the layer keys, sets their targets and applies the volumes. process then
 * moves the mixes frame by frame. Without an engine the state is still kept, but nothing sounds.
 */
#include "ui/proto_audio.h"

#include "base/clock.h"
#include "base/files.h"
#include "combat/combat_events.h"
#include "engine/audio.h"
#include "engine/thread_load.h"
#include "game/audio_cues.h"

#include <algorithm>
#include <cmath>

namespace {

// NaN and infinity give the default, since clamping a NaN would leave it a NaN.
double clamp01(double v, double def) {
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : def;
}

// A manifest name is a plain file name inside the sound folder.
bool plain_name(std::string_view name) {
    // Refusing separators and the dot names keeps a manifest entry from pointing outside the sound
    // folder.
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name != "." && name != "..";
}

const Dict &dict_of(const Dict &d, std::string_view key) {
    return json::rec(d, key);
}

} // namespace

ProtoAudio::ProtoAudio(AudioEngine *engine, FileSystem *pack, const Clock *clock, bool headless,
                       uint64_t seed, thread_load::Table *loads)
    : Node("ProtoAudio"), engine_(engine), pack_(pack), clock_(clock), headless_(headless), loads_(loads),
      rng_(seed) {
    set_process(true);
    if (engine_) {
        engine_->set_limiter(LIMITER_THRESHOLD_DB, LIMITER_CEILING_DB);
        // The effect voices and the reward voice are the engine's reserved ones.
        if (engine_->reserved_voices() < VOICES + 1)
            engine_ = nullptr;
    }
    // Both loads come before refresh, which reads the music and ambient tables to choose its
    // layers.
    load_manifest();
    load_skill_rows();
    refresh();
}

ProtoAudio::~ProtoAudio() {
    teardown();
}

double ProtoAudio::now() const {
    return clock_ ? clock_->monotonic_ms() : 0.0;
}

void ProtoAudio::load_manifest() {
    std::optional<std::string> text = pack_ ? pack_->read_text(MANIFEST) : std::nullopt;
    json::Parsed parsed = text && !text->empty() ? json::parse_object(*text) : json::Parsed{};
    if (!parsed.ok() || !parsed.value.is_object()) {
        missing_files_.emplace_back(MANIFEST);
        return;
    }
    const Dict &m = parsed.value.get_object();
    rules_ = dict_of(m, "sfx_rules");
    aliases_ = dict_of(m, "aliases");
    music_ = dict_of(m, "music");
    ambient_ = dict_of(m, "ambient");
    for (const auto &[name, files] : dict_of(m, "sfx")) {
        if (!files.is_array())
            continue;
        Cue cue;
        for (const Value &f : files.get_array()) {
            // An entry that is not a string becomes an empty name, which plain_name refuses, so it
            // ends up among the missing files.
            const std::string file = f.is_string() ? std::string(f.get_string()) : std::string();
            const std::string path = SOUND_DIR + file;
            if (!plain_name(file) || !path_ok(path) || !pack_->exists(path)) {
                missing_files_.push_back(path);
                continue;
            }
            cue.paths.push_back(path);
            // Only asks for the load; resolve collects the result when the cue is first needed.
            if (!headless_ && thread_load::has_loader(loads_))
                loads_->request(path);
        }
        // A cue without a usable file is not stored, so has_cue answers false and callers can fall
        // back.
        if (!cue.paths.empty())
            cues_.emplace(std::string(name), std::move(cue));
    }
}

void ProtoAudio::load_skill_rows() {
    std::optional<std::string> text = pack_ ? pack_->read_text(SKILL_ROWS) : std::nullopt;
    // The rows are optional: without them skill_cue works from the event's element alone.
    if (!text)
        return;
    json::Parsed parsed = json::parse_object(*text);
    if (!parsed.ok() || !parsed.value.is_object())
        return;
    for (const Value &row : json::list(parsed.value.get_object(), "skills")) {
        if (!row.is_object())
            continue;
        const Dict &r = row.get_object();
        const std::string id = json::text(r, "id");
        if (id.empty())
            continue;
        Dict kept;
        // Only the fields that skill_cue reads, and the id, are kept. A missing one is stored as
        // the empty text.
        for (const char *key : {"id", "kind", "element", "area", "movement"})
            kept[key] = json::text(r, key);
        skill_rows_.emplace(id, std::move(kept));
    }
}

// Settles a cue's file list on first use: open loads are taken, and only paths the engine really
// has remain. On false the cue has been erased, so references to it held by the caller are dead.
bool ProtoAudio::resolve(const std::string &name) {
    auto it = cues_.find(name);
    if (it == cues_.end())
        return false;
    Cue &cue = it->second;
    if (cue.resolved)
        return true;
    std::vector<std::string> loaded;
    for (const std::string &path : cue.paths) {
        if (loads_ && loads_->is_open(path))
            loads_->take(path);
        if (engine_ && engine_->has_sound(path))
            loaded.push_back(path);
        else
            missing_files_.push_back(path);
    }
    if (loaded.empty()) {
        // Forgotten, so callers fall back to their generic cue.
        cues_.erase(it);
        return false;
    }
    cue.paths = std::move(loaded);
    cue.resolved = true;
    return true;
}

void ProtoAudio::warm_all() {
    // The names are copied first because resolve may erase from cues_, which would break a loop
    // running over the map itself.
    std::vector<std::string> names;
    for (const auto &[name, cue] : cues_)
        names.push_back(name);
    for (const std::string &name : names)
        resolve(name);
}

bool ProtoAudio::has_cue(std::string_view cue) const {
    return cues_.find(cue) != cues_.end();
}

bool ProtoAudio::voice_busy(int voice) const {
    return engine_ && engine_->is_playing(voice);
}

void ProtoAudio::stop_effects() {
    if (!engine_)
        return;
    // The bound is inclusive to cover all VOICES + 1 reserved voices, the reward voice among them.
    // Layer voices are left alone.
    for (int v = 0; v <= VOICES; ++v)
        engine_->stop(v);
}

void ProtoAudio::configure(const AudioSettings &s) {
    settings_.enabled = s.enabled;
    settings_.music_enabled = s.music_enabled;
    settings_.music_volume = clamp01(s.music_volume, 0.45);
    settings_.effects_volume = clamp01(s.effects_volume, 0.65);
    // Sounds already playing are cut here, since play_sound checks these settings only when a cue
    // starts.
    if (!settings_.enabled || settings_.effects_volume <= 0.0)
        stop_effects();
    refresh();
}

void ProtoAudio::play_sound(std::string_view kind) {
    if (kind.empty())
        return;
    asked_.emplace_back(kind);
    // Requests are logged even when they stay silent. The 65th entry drops the oldest 32, so 33
    // remain and the list stays bounded.
    if (asked_.size() > 64)
        asked_.erase(asked_.begin(), asked_.begin() + 32);
    std::string name(kind);
    if (const Value *alias = aliases_.if_contains(name); alias && alias->is_string())
        name = std::string(alias->get_string());
    // has_cue must pass before the lookup below, which dereferences the found entry without
    // another check.
    if (!engine_ || !settings_.enabled || suspended_ || boot_hold_ || settings_.effects_volume <= 0.0 ||
        !has_cue(name))
        return;
    const Dict &rule = dict_of(rules_, name);
    const double t = now();
    Cue &cue = cues_.find(name)->second;
    // Negative limits in the data read as none.
    const double cooldown = std::max(0.0, json::num(rule, "cooldown_ms", 80.0));
    // With the default of 80 ms, a cue started at 1000 is refused at 1079 and allowed again at
    // 1080.
    if (t - cue.last_start < cooldown)
        return;
    const int priority = int(json::whole(rule, "priority", 0));
    const bool reward = json::text(rule, "group") == "reward";
    // A running reward gives way to one of equal or higher priority; a lower one is dropped.
    if (reward && voice_busy(REWARD_VOICE) && voices_[REWARD_VOICE].priority > priority)
        return;
    for (const Value &other : json::list(rule, "replaces")) {
        if (!other.is_string())
            continue;
        const std::string o(other.get_string());
        if (auto oc = cues_.find(o); oc != cues_.end())
            oc->second.last_start = t;
        for (int v = 0; v <= VOICES; ++v)
            if (voice_busy(v) && voices_[v].cue == o && t - voices_[v].started < REPLACE_WINDOW_MS)
                engine_->stop(v);
    }
    int voice = -1;
    if (reward) {
        engine_->stop(REWARD_VOICE);
        voice = REWARD_VOICE;
    } else {
        int busy = 0, same = 0;
        for (int v = 0; v < VOICES; ++v) {
            if (!voice_busy(v))
                continue;
            ++busy;
            same += voices_[v].cue == name;
        }
        const int64_t max_voices = std::max<int64_t>(0, json::whole(rule, "max_voices", 2));
        // Two limits: copies of this cue, whatever its priority, and busy effect voices overall,
        // which priority 2 and above may exceed. A max_voices of 0 mutes a cue outside the reward
        // group.
        if (same >= max_voices || (busy >= MAX_ACTIVE_EFFECTS && priority < 2))
            return;
        // The search starts one voice further after each accepted cue, so starts are spread over
        // the voices. If all are busy, the voice at the starting place is cut and reused.
        const int start = int(play_counter_ % VOICES);
        for (int i = 0; i < VOICES && voice < 0; ++i)
            if (!voice_busy((start + i) % VOICES))
                voice = (start + i) % VOICES;
        if (voice < 0) {
            voice = start;
            engine_->stop(voice);
        }
    }
    cue.last_start = t;
    ++play_counter_;
    on_start(name);
    // Failure erases the cue, so the earlier reference must not be used after this; the entry is
    // looked up afresh below.
    if (!resolve(name))
        return;
    Cue &ready = cues_.find(name)->second;
    const int n = int(ready.paths.size());
    int variant = int(rng_.randi_range(0, n - 1));
    // Avoids the same variant twice running: with 3 files, drawing 2 again after 2 gives (2 + 1) %
    // 3 = 0.
    if (n >= 2 && variant == ready.last_variant)
        variant = (variant + 1) % n;
    ready.last_variant = variant;
    const double spread = json::num(rule, "pitch", 0.0);
    // A spread of 0.05 draws a pitch between 0.95 and 1.05.
    const double pitch = spread > 0.0 ? rng_.randf_range(1.0 - spread, 1.0 + spread) : 1.0;
    const float db = gain_to_db(float(settings_.effects_volume * audio_cues::EFFECT_LEVEL)) +
                     float(json::num(rule, "gain_db", 0.0));
    PlayOptions options;
    options.volume_db = db;
    options.pitch = clamp_pitch(float(pitch));
    // Recorded for later calls: the reward check reads the priority, the copy count reads the name
    // and the replace window reads the start time.
    voices_[voice] = {name, t, priority};
    engine_->play(voice, ready.paths[size_t(variant)], options);
}

void ProtoAudio::play_skill(const SkillEvent &cast) {
    play_sound(skill_cue(cast.id, cast.element));
}

// The skill's own cue wins, then the kind, then a cue built from element and reach. "skill_void"
// is the last resort when that cue is not there.
std::string ProtoAudio::skill_cue(std::string_view id, std::string_view event_element) const {
    const std::string own = audio_cues::own_skill_cue(id);
    if (has_cue(own))
        return own;
    auto row = skill_rows_.find(id);
    const Dict empty;
    const Dict &r = row != skill_rows_.end() ? row->second : empty;
    const std::string kind = json::text(r, "kind");
    if (kind == "buff")
        return "skill_buff";
    if (kind == "utility")
        return "skill_heal";
    std::string element = json::text(r, "element");
    // The cast event's element counts only when the skill's row names none.
    if (element.empty())
        element = std::string(event_element);
    const std::string cue =
        audio_cues::element_cue(audio_cues::fold_element(element),
                                audio_cues::wide_skill(json::text(r, "area"), json::text(r, "movement")));
    return has_cue(cue) ? cue : "skill_void";
}

void ProtoAudio::set_region(std::string_view region_id) {
    requested_region_ = std::string(region_id);
    std::string used = music_.contains(region_id) ? std::string(region_id) : std::string("region_01");
    // Compares the region after the fallback, so moving between two regions without music of their
    // own changes nothing.
    if (used == region_id_)
        return;
    region_id_ = std::move(used);
    refresh();
}

void ProtoAudio::set_context(std::string_view key) {
    // A key without music clears the context, which hands the choice back to the other inputs.
    std::string used = music_.contains(key) ? std::string(key) : std::string();
    if (used == context_)
        return;
    context_ = std::move(used);
    refresh();
}

void ProtoAudio::set_boss_tier(std::string_view kind) {
    std::string tier = audio_cues::boss_tier(kind);
    if (tier == boss_tier_)
        return;
    boss_tier_ = std::move(tier);
    refresh();
}

void ProtoAudio::set_menu_active(bool active) {
    if (active == menu_)
        return;
    menu_ = active;
    refresh();
}

void ProtoAudio::hold_for_boot(bool value) {
    boot_hold_ = value;
    if (value)
        stop_effects();
    refresh();
}

void ProtoAudio::suspend(bool value) {
    suspended_ = value;
    if (value)
        stop_effects();
    // Refreshes in both directions: suspending pauses the layers, and resuming also makes a layer
    // whose creation was skipped meanwhile.
    refresh();
}

bool ProtoAudio::layers_paused() const {
    return suspended_ || boot_hold_ || !settings_.music_enabled || settings_.music_volume <= 0.0;
}

std::string ProtoAudio::music_key() const {
    audio_cues::LayerMoment m;
    m.menu = menu_;
    m.context = context_;
    m.boss_tier = boss_tier_;
    m.boss_has_music = !boss_tier_.empty() && music_.contains(boss_tier_);
    m.region = region_id_;
    return audio_cues::music_key(m);
}

std::string ProtoAudio::ambient_key() const {
    audio_cues::LayerMoment m;
    m.menu = menu_;
    m.context = context_;
    m.context_has_ambient = !context_.empty() && ambient_.contains(context_);
    m.region = region_id_;
    return audio_cues::ambient_key(m);
}

void ProtoAudio::refresh() {
    if (torn_down_)
        return;
    retarget(music_layers_, "music", music_key());
    retarget(ambient_layers_, "ambient", ambient_key());
    apply();
}

// Sets a group's targets so that the wanted key fades in and the others fade out, and makes the
// wanted layer if it is new. Old layers stay in the map, so returning to a key picks up its paused
// voice.
void ProtoAudio::retarget(std::map<std::string, Layer> &group, const char *table, const std::string &key) {
    for (auto &[k, layer] : group)
        layer.target = k == key ? 1.0 : 0.0;
    // While paused only the targets change; the refresh that ends the pause comes back here and
    // makes the layer.
    if (layers_paused() || group.count(key) || !engine_)
        return;
    const Dict &files = std::string_view(table) == "music" ? music_ : ambient_;
    const Value *file = files.if_contains(key);
    if (!file || !file->is_string())
        return;
    const std::string name(file->get_string());
    const std::string path = SOUND_DIR + name;
    if (!plain_name(name) || !path_ok(path) || !engine_->has_sound(path)) {
        missing_files_.push_back(path);
        return;
    }
    Layer layer;
    layer.voice = engine_->make_voice();
    layer.target = 1.0;
    layer.path = path;
    PlayOptions options;
    options.loop = true;
    options.volume_db = MIN_DB;
    engine_->play(layer.voice, path, options);
    // The voice starts at MIN_DB and paused; apply, which refresh calls next, resumes it unless
    // the layers are paused.
    engine_->pause(layer.voice);
    group.emplace(key, std::move(layer));
}

void ProtoAudio::apply() {
    if (!engine_)
        return;
    const bool paused = layers_paused();
    auto one = [&](std::map<std::string, Layer> &group, double level) {
        for (auto &[key, layer] : group) {
            layer.gain_db =
                gain_to_db(float(audio_cues::layer_gain(settings_.music_volume, level, layer.mix)));
            engine_->set_voice_volume_db(layer.voice, layer.gain_db);
            // A layer with target 1 and mix 0 already counts, so its voice runs from the start of
            // the fade. A faded-out layer with target 0 is paused.
            const bool audible = layer.mix > 0.0 || layer.target > 0.0;
            if (paused || !audible) {
                engine_->pause(layer.voice);
                continue;
            }
            // Starts a voice that has stopped again from its path. The resume branch relies on a
            // paused voice still being reported as playing.
            if (!engine_->is_playing(layer.voice)) {
                PlayOptions options;
                options.loop = true;
                options.volume_db = layer.gain_db;
                engine_->play(layer.voice, layer.path, options);
            } else if (engine_->is_paused(layer.voice)) {
                engine_->resume(layer.voice);
            }
        }
    };
    one(music_layers_, audio_cues::MUSIC_LEVEL);
    one(ambient_layers_, audio_cues::AMBIENT_LEVEL);
}

void ProtoAudio::process(double dt) {
    // Runs even while the layers are paused, since the engine needs its update regardless of them.
    if (engine_)
        engine_->update();
    // The mixes freeze during a pause, so a fade continues from where it stood.
    if (layers_paused() || torn_down_)
        return;
    bool moved = false;
    for (auto *group : {&music_layers_, &ambient_layers_}) {
        for (auto &[key, layer] : *group) {
            const double next = audio_cues::step_mix(layer.mix, layer.target, dt);
            moved |= next != layer.mix;
            layer.mix = next;
        }
    }
    // Once the mixes have settled the engine gets no more volume calls. The step that reaches 0
    // still counts as a move, and so pauses that voice.
    if (moved)
        apply();
}

void ProtoAudio::teardown() {
    if (torn_down_)
        return;
    // Set before anything else, so that refresh and process no longer touch the layers and a
    // second call, such as the destructor's, returns at once.
    torn_down_ = true;
    if (!engine_)
        return;
    stop_effects();
    for (auto *group : {&music_layers_, &ambient_layers_})
        for (auto &[key, layer] : *group)
            engine_->stop(layer.voice);
    music_layers_.clear();
    ambient_layers_.clear();
    // Comes after the voices have stopped, so no sound is released while one of them plays it.
    engine_->release_sounds();
    for (auto &[name, cue] : cues_)
        cue.resolved = false;
    engine_->remove_limiter();
}

Dict ProtoAudio::debug_audio_state() const {
    Dict d;
    d["region_id"] = region_id_;
    d["requested_region_id"] = requested_region_;
    d["context_key"] = context_;
    d["boss_tier"] = boss_tier_;
    d["menu"] = menu_;
    d["music_key"] = music_key();
    d["ambient_key"] = ambient_key();
    d["music_paused"] = layers_paused();
    // Counts the layers kept, including faded ones; audible_music_voices counts only music that is
    // playing, not paused and above -70 dB.
    d["music_player_count"] = int64_t(music_layers_.size());
    int64_t audible = 0;
    Dict layers;
    auto one = [&](const std::map<std::string, Layer> &group, const char *name, bool music) {
        for (const auto &[key, layer] : group) {
            const bool playing = engine_ && engine_->is_playing(layer.voice);
            const bool paused = engine_ && engine_->is_paused(layer.voice);
            if (music && playing && !paused && layer.gain_db > -70.0f)
                ++audible;
            // The group name in front keeps music and ambient layers with the same key apart, as
            // in "music:region_01" and "ambient:region_01".
            layers[std::string(name) + ":" + key] =
                Dict{{"mix", layer.mix}, {"target", layer.target},   {"playing", playing},
                     {"paused", paused}, {"gain_db", layer.gain_db}, {"path", layer.path}};
        }
    };
    one(music_layers_, "music", true);
    one(ambient_layers_, "ambient", false);
    d["audible_music_voices"] = audible;
    d["layers"] = std::move(layers);
    d["loaded_cues"] = int64_t(cues_.size());
    d["missing_files"] = int64_t(missing_files_.size());
    return d;
}
