/*
 * Draws the companions who have joined the hero as a party: each follows him, swings on a shared
 * beat and may send a shot at an enemy. `load` does its work once, from whichever of `step` and
 * `paint` comes first, and keeps the settings, the usable actor rows and the shot images. `step`
 * then advances the beat, the flying shots and one follow record per member, and picks the actor
 * each one wears. `paint` turns those records into figures and launches shots, which `paint_shots`
 * draws from the per-member states under its own transforms.
 */
#include "presentation/companion_party_view.h"

#include "base/files.h"
#include "base/log.h"
#include "companions/witness_support.h"
#include "engine/canvas.h"
#include "engine/json_geometry.h"
#include "engine/resources.h"
#include "engine/thread_load.h"
#include "game/game_state.h"
#include "presentation/actor_manifest.h"
#include "presentation/atlas_battle_view.h"
#include "ui/host_feedback.h"
#include "ui/host_session.h"
#include "ui/proto_audio.h"
#include "ui/screen_host.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr const char *COMPANION_PARTY_VIEW_LOG = "MORVANE_COMPANION";

// Entries that are not finite numbers are dropped without a fault, so each lookup has to supply a
// value for a missing name.
std::map<std::string, double, std::less<>> number_table(const Dict &doc, std::string_view key) {
    std::map<std::string, double, std::less<>> out;
    for (const auto &[name, value] : json::rec(doc, key)) {
        if (const std::optional<double> n = json::finite_of(&value))
            out.emplace(std::string(name), *n);
    }
    return out;
}

// Limits a shot kind to ASCII letters, digits and underscores because it is pasted into a file
// path, where a dot or slash would change which file is meant.
bool short_id(std::string_view text) {
    if (text.empty() || text.size() > CompanionPartyView::KIND_MAX)
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

} // namespace

const CompanionPartyView::Clip *CompanionPartyView::ActorRow::clip(std::string_view name) const {
    auto it = animations.find(name);
    return it == animations.end() ? nullptr : &it->second;
}

// A faulty member is skipped, but its fault still rejects the whole document; the loop goes on
// only to gather more faults. An empty member list passes here and ends in `load` with `ready`
// false, since no actor is then available.
std::optional<CompanionPartyView::Config> CompanionPartyView::read_config(const Dict &doc,
                                                                          std::vector<std::string> &faults) {
    const size_t before = faults.size();
    const Value *enabled = doc.if_contains("enabled");
    if (!enabled || !enabled->is_bool() || !enabled->get_bool())
        faults.push_back("enabled is not true");
    Config c;
    const Value *members = doc.if_contains("members");
    if (!members || !members->is_array())
        faults.push_back("members must be a list");
    else
        for (size_t i = 0; i < members->get_array().size(); ++i) {
            const Dict *m = members->get_array()[i].if_object();
            const std::string at = "members[" + std::to_string(i) + "]";
            if (!m || json::text(*m, "id").empty()) {
                faults.push_back(at + " needs an id");
                continue;
            }
            Member member;
            member.id = json::text(*m, "id");
            if (!witness_support::definition(member.id)) {
                faults.push_back(at + ": " + member.id + " is no companion");
                continue;
            }
            for (const Value &a : json::list(*m, "actors"))
                if (a.is_string() && !a.get_string().empty())
                    member.actors.emplace_back(a.get_string());
            if (member.actors.empty()) {
                faults.push_back(at + " has no actors");
                continue;
            }
            member.looks = companion_options::costumes(doc, member.id);
            const std::optional<double> gap = json::finite_of(*m, "gap");
            if (!gap || *gap < 0.0) {
                faults.push_back(at + ": gap must be a number of at least 0");
                continue;
            }
            member.gap = *gap;
            // Left out, the screen gap is the world gap and the member stands on the hero's line.
            member.screen_gap = member.gap;
            bool placed = true;
            for (auto [key, out] :
                 {std::pair{"screen_gap", &member.screen_gap}, std::pair{"depth", &member.depth}})
                if (const Value *v = m->if_contains(key)) {
                    const std::optional<double> n = json::finite_of(v);
                    if (!n) {
                        faults.push_back(at + ": " + key + " must be a number");
                        placed = false;
                    } else {
                        *out = *n;
                    }
                }
            if (!placed)
                continue;
            member.projectile = json::text(*m, "projectile");
            c.members.push_back(std::move(member));
        }
    for (const Value &t : json::list(doc, "tier_thresholds")) {
        const std::optional<double> n = json::finite_of(&t);
        // The cap of 1e12 lies well inside the range where a double holds whole numbers exactly,
        // so the cast below loses nothing.
        if (!n || *n != std::floor(*n) || *n < 0.0 || *n > 1e12) {
            faults.push_back("tier_thresholds must hold whole numbers");
            break;
        }
        c.tier_thresholds.push_back(int64_t(*n));
    }
    // An optional key may be absent, which keeps the default, but once present it must be valid: a
    // negative `body_spacing` is a fault, a missing one is not.
    auto number = [&](std::string_view key, double &out, bool required) {
        const std::optional<double> n = json::finite_of(doc, key);
        if (n && *n >= 0.0)
            out = *n;
        else if (required || doc.if_contains(key))
            faults.push_back(std::string(key) + " must be a number of at least 0");
    };
    number("catchup_speed", c.catchup_speed, true);
    number("world_height", c.world_height, true);
    number("min_screen_x", c.min_screen_x, false);
    number("body_spacing", c.body_spacing, false);
    if (doc.if_contains("uniform_body_height")) {
        const std::optional<double> n = json::finite_of(doc, "uniform_body_height");
        if (n && *n > 0.0)
            c.uniform_body_height = n;
        else
            faults.push_back("uniform_body_height must be above 0");
    }
    c.body_heights = number_table(doc, "body_heights");
    // A bad flight or size keeps the `Shots` default instead of raising a fault; flight must be
    // above 0 because `paint_shots` divides by it. The path pattern is not checked until
    // `shot_path` fills it in.
    if (const Value *p = doc.if_contains("projectiles"); p && p->is_object()) {
        const Dict &d = p->get_object();
        Shots s;
        s.path = json::text(d, "path");
        if (const std::optional<double> n = json::finite_of(d, "flight"); n && *n > 0.0)
            s.flight = *n;
        if (const std::optional<double> n = json::finite_of(d, "size"); n && *n > 0.0)
            s.size = *n;
        s.arc = number_table(d, "arc");
        s.sprite_angle = number_table(d, "sprite_angle");
        c.projectiles = std::move(s);
    }
    if (faults.size() != before)
        return std::nullopt;
    return c;
}

std::optional<CompanionPartyView::ActorRow> CompanionPartyView::read_actor(const Dict &entry) {
    ActorRow row;
    row.file = json::text(entry, "file");
    const std::optional<Vec2> cell = vec2_of(entry.if_contains("cell"));
    if (row.file.empty() || !path_ok(row.file) || !cell || !(cell->x > 0.0f) || !(cell->y > 0.0f))
        return std::nullopt;
    row.cell = *cell;
    // Without a pivot the foot is the bottom centre of the cell: a 96 by 80 cell gives (48, 80).
    row.pivot = vec2_of(entry.if_contains("pivot")).value_or(Vec2(cell->x / 2.0f, cell->y));
    for (const auto &[name, value] : json::rec(entry, "animations")) {
        const Dict *a = value.if_object();
        if (!a)
            continue;
        Clip clip;
        const std::optional<double> row_n = json::finite_of(*a, "row"), count = json::finite_of(*a, "count"),
                                    fps = json::finite_of(*a, "fps");
        // Values out of range leave the clip's defaults in place. The lower limit of 1 on `count`
        // matters because `paint` takes a remainder by it and `battle_action` uses `count - 1` as
        // the last frame.
        if (row_n && *row_n >= 0.0 && *row_n < 4096.0)
            clip.row = int(*row_n);
        if (count && *count >= 1.0 && *count < 4096.0)
            clip.count = int(*count);
        if (fps && *fps > 0.0)
            clip.fps = *fps;
        row.animations.emplace(std::string(name), clip);
    }
    return row;
}

// Puts the kind in place of the single "%s": "fx/%s.png" with "axe" becomes "fx/axe.png". A
// pattern with no placeholder or with two gives an empty string, as does a kind `short_id` refuses
// or a result that fails `path_ok`. `load` takes the empty string to mean no shot.
std::string CompanionPartyView::shot_path(std::string_view pattern, std::string_view kind) {
    const size_t at = pattern.find("%s");
    if (at == std::string_view::npos || pattern.find("%s", at + 2) != std::string_view::npos ||
        !short_id(kind))
        return "";
    std::string path(pattern.substr(0, at));
    path += kind;
    path += pattern.substr(at + 2);
    return path_ok(path) ? path : "";
}

int64_t CompanionPartyView::tier(const Dict &state, std::string_view id,
                                 const std::vector<int64_t> &thresholds) {
    const int64_t total = companion_options::rank_total(state, id);
    int64_t t = 0;
    // The last index whose threshold is met wins, so the result is meaningful for a rising list.
    // With thresholds 0, 100, 300 and a total of 150 the loop ends at 1.
    for (size_t i = 0; i < thresholds.size(); ++i)
        if (total >= thresholds[i])
            t = int64_t(i);
    // The member's step can raise the tier by itself, one for each 7 steps up to 3: step 15 gives
    // 2. The result may lie beyond the member's actor list; `worn_actor` clamps it.
    return std::max(t, std::min<int64_t>(3, companion_options::member(state, id).step / 7));
}

double CompanionPartyView::beat_interval(double duration) {
    // Written as a negated comparison so that NaN is caught too. `step` divides by the result, so
    // a zero, negative or endless duration must not pass through.
    if (!(duration > 0.0) || !std::isfinite(duration))
        return 1.0;
    return std::clamp(duration, BEAT_MIN, BEAT_MAX);
}

double CompanionPartyView::foot_x(double hero_x, double offset, double rest_gap, double min_x) {
    // The member stays at least `rest_gap` behind the hero, and the left limit is applied last, so
    // it wins. With the hero at 200, a gap of 50 and a limit of 20, offset -80 gives 120, offset
    // -10 gives 150 and offset -300 gives 20.
    return std::max(min_x, std::min(hero_x - rest_gap, hero_x + offset));
}

// Works from the member nearest the hero backwards, pushing each one at least `spacing` behind the
// one before. With feet 100 and 95, rests 30 and 60, the hero at 130, spacing 20 and limit 10, the
// first stays at 100 and the second moves to 80.
std::vector<double> CompanionPartyView::party_line(const std::vector<double> &feet,
                                                   const std::vector<double> &rests, double hero_x,
                                                   double spacing, double min_x) {
    const size_t n = feet.size();
    std::vector<double> out(n);
    double ahead = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < n; ++i) {
        const double rest = i < rests.size() ? rests[i] : 0.0;
        // The floor leaves room at the left edge for those still to come: of two members with
        // spacing 20 and limit 10, the first may not go below 30. The hero's own distance caps the
        // floor, so near the edge nobody is pushed past their rest gap towards him.
        const double floor = std::min(min_x + double(n - 1 - i) * spacing, hero_x - rest);
        out[i] = std::max(std::min(feet[i], ahead - spacing), floor);
        ahead = out[i];
    }
    return out;
}

// Derives the pose from the beat alone and keeps no state, so the same beat gives the same frame.
// Each place in the party is shifted by `BEAT_OFFSET`, which keeps the swings from falling
// together. Nothing is returned while the member runs, no enemy is present or the party travels.
std::optional<CompanionPartyView::Action> CompanionPartyView::battle_action(double beat, size_t place,
                                                                            std::string_view id,
                                                                            const ActorRow &row, bool running,
                                                                            bool enemies, bool travel) {
    if (running || !enemies || travel)
        return std::nullopt;
    const double t = beat + BEAT_OFFSET * double(place);
    const double cycle = std::floor(t);
    const bool odd = std::fmod(cycle, 2.0) != 0.0;
    // Odd cycles use the cast clip for this one member, provided the actor has it; otherwise the
    // attack clip serves for both.
    const char *name = id == "neral" && odd && row.clip("cast") ? "cast" : "attack";
    const Clip *clip = row.clip(name);
    if (!clip)
        return std::nullopt;
    // The clip fills only the first `CLIP_SHARE` of a beat. After that the share reaches 1 and the
    // member goes back to its idle pose until the next cycle.
    const double share = (t - cycle) / CLIP_SHARE;
    if (share >= 1.0)
        return std::nullopt;
    Action a;
    a.clip = name;
    a.share = share;
    a.cycle = int64_t(cycle);
    // A share of 0.5 in a six-frame clip shows frame 3. The minimum guards the last frame against
    // rounding up to `count`.
    a.frame = std::min(clip->count - 1, int(std::floor(share * clip->count)));
    a.released = share >= RELEASE_SHARE;
    return a;
}

// Lists the sheets worth fetching at boot, each once and in member order, without needing a loaded
// view. It reads only the members' `actors`, not their costumes, so a costume sheet that is not
// also listed there waits until `texture` first asks for it.
std::vector<std::string> CompanionPartyView::boot_sheets(FileSystem &pack) {
    std::vector<std::string> out;
    const std::optional<std::string> text = pack.read_text(PATH);
    const json::Parsed doc = text ? json::parse_object(*text) : json::Parsed{};
    if (!doc.ok() || !doc.value.is_object() || !json::flag(doc.value.get_object(), "enabled"))
        return out;
    const std::optional<Dict> manifest = actor_manifest::read(pack);
    const Dict &actors = manifest ? json::rec(*manifest, "actors") : json::rec(Dict{}, "");
    for (const Value &m : json::list(doc.value.get_object(), "members"))
        for (const Value &a : m.is_object() ? json::list(m.get_object(), "actors") : List{}) {
            const Value *entry = a.is_string() ? actors.if_contains(a.get_string()) : nullptr;
            const std::string file =
                entry && entry->is_object() ? json::text(entry->get_object(), "file") : "";
            if (!file.empty() && path_ok(file) && std::find(out.begin(), out.end(), file) == out.end())
                out.push_back(file);
        }
    return out;
}

void CompanionPartyView::load(ResourceCache *files, const Dict &actors, thread_load::Table *loads) {
    if (loaded_)
        return;
    // Set before the work starts, so a failed load is not tried again on the next frame.
    loaded_ = true;
    files_ = files;
    loads_ = loads;
    const ResourceCache::JsonObject doc = files ? files->json_object(PATH) : ResourceCache::JsonObject{};
    // A missing document leaves the party off without a log line; other faults are logged further
    // down.
    if (doc.fault == ResourceCache::JsonObject::Fault::Missing) {
        faults_.push_back(doc.fault_text());
        return;
    }
    std::optional<Config> config;
    if (!doc.ok())
        faults_.push_back(doc.fault_text());
    else
        config = read_config(doc.object, faults_);
    if (config && actors.empty())
        faults_.push_back("the actor manifest is empty");
    if (!config || !faults_.empty()) {
        for (const std::string &fault : faults_)
            log_line::warn(COMPANION_PARTY_VIEW_LOG,
                           std::string(PATH) + ": " + fault + "; the party stays off");
        return;
    }
    config_ = std::move(*config);
    for (const Member &m : config_.members) {
        std::vector<std::string> names = m.actors;
        // Costume actors join the tier actors here, since `worn_actor` can choose only from
        // `available_`.
        for (const companion_options::Costume &look : m.looks)
            if (std::find(names.begin(), names.end(), look.actor) == names.end())
                names.push_back(look.actor);
        for (const std::string &name : names) {
            const Value *entry = actors.if_contains(name);
            const std::optional<ActorRow> row =
                entry && entry->is_object() ? read_actor(entry->get_object()) : std::nullopt;
            // Only the sheet's presence is checked; the picture itself is loaded when `texture`
            // first needs it. An actor with a bad row or no file is left out and another one
            // stands in.
            if (row && files->exists(row->file))
                available_.emplace(name, *row);
        }
        State &state = states_[m.id];
        if (config_.projectiles && !m.projectile.empty()) {
            const std::string path = shot_path(config_.projectiles->path, m.projectile);
            if (!path.empty() && files->exists(path))
                if (TextureRef image = files->texture(path)) {
                    // `state.shot` exists only for a member whose image loaded, so `launch` can
                    // take its absence to mean that the member does not shoot.
                    shot_images_[m.projectile] = image;
                    state.shot = Shot{};
                    state.shot->kind = m.projectile;
                }
        }
    }
    ready = !available_.empty();
}

// A worn costume comes before the tier actor, but only if its sheet is available. An empty answer
// means there is nothing to draw, and `paint` then skips the member.
std::string CompanionPartyView::worn_actor(const Dict &state, std::string_view id) const {
    const auto member = std::find_if(config_.members.begin(), config_.members.end(),
                                     [&](const Member &m) { return m.id == id; });
    if (member == config_.members.end())
        return "";
    if (const std::optional<companion_options::Costume> look =
            companion_options::worn(state, id, member->looks);
        look && available_.contains(look->actor))
        return look->actor;
    // Starts at the tier, held to the end of the list, and walks down to the first available
    // actor. Tier 3 with two actors starts at index 1 and then tries 0; a higher look is not tried
    // as a substitute.
    const int64_t top =
        std::min<int64_t>(tier(state, id, config_.tier_thresholds), int64_t(member->actors.size()) - 1);
    for (int64_t i = top; i >= 0; --i)
        if (available_.contains(member->actors[size_t(i)]))
            return member->actors[size_t(i)];
    return "";
}

std::string CompanionPartyView::cached_worn_actor(uint64_t game, const Dict &state, std::string_view id,
                                                  double clock_seconds) {
    const int64_t revision = companion_options::revision(state);
    // Any one of these empties the whole table: another game, a changed revision, an answer older
    // than the refresh time, or a clock that has gone backwards. Without the last test a restarted
    // clock would keep old answers until it caught up.
    if (worn_game_ != game || revision != worn_revision_ ||
        (clock_seconds - worn_emptied_) * 1000.0 >= double(WORN_REFRESH_MS) ||
        clock_seconds < worn_emptied_) {
        worn_.clear();
        worn_game_ = game;
        worn_revision_ = revision;
        worn_emptied_ = clock_seconds;
    }
    auto it = worn_.find(id);
    if (it == worn_.end()) {
        ++worn_computations_;
        it = worn_.emplace(std::string(id), worn_actor(state, id)).first;
    }
    return it->second;
}

// The result is stored even when it is null, so a sheet that fails to load is not requested on
// each paint.
TextureRef CompanionPartyView::texture(const std::string &actor) {
    const auto row = available_.find(actor);
    if (row == available_.end() || !files_)
        return nullptr;
    auto it = textures_.find(actor);
    if (it == textures_.end()) {
        // A sheet the boot prefetch asked for is handed over; any other loads now.
        it = textures_.emplace(actor, thread_load::take_texture(loads_, row->second.file, files_)).first;
    }
    return it->second;
}

const CompanionPartyView::ActorRow *CompanionPartyView::actor_row(std::string_view actor) const {
    auto it = available_.find(actor);
    return it == available_.end() ? nullptr : &it->second;
}

double CompanionPartyView::body_height(std::string_view actor) const {
    // A uniform height overrides the table; an actor in neither is taken as 80 pixels tall.
    if (config_.uniform_body_height)
        return *config_.uniform_body_height;
    auto it = config_.body_heights.find(actor);
    return it == config_.body_heights.end() ? 80.0 : it->second;
}

const std::optional<companion_follow::Record> &CompanionPartyView::record(std::string_view id) const {
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const std::optional<companion_follow::Record> none;
    auto it = states_.find(id);
    return it == states_.end() ? none : it->second.record;
}

const CompanionPartyView::Shot *CompanionPartyView::shot(std::string_view id) const {
    auto it = states_.find(id);
    return it == states_.end() || !it->second.shot ? nullptr : &*it->second.shot;
}

void CompanionPartyView::step(AtlasBattleView &view, double delta) {
    load(view.packaged_files(), actor_manifest::cached_actors(view.tree()), thread_load::of(view));
    const GameState *game = view.world_game();
    if (!ready || !game)
        return;
    // A bad delta becomes 0, which keeps the beat and the shot ages from running backwards or
    // turning into NaN.
    if (!std::isfinite(delta) || delta < 0.0)
        delta = 0.0;
    const CombatState &combat = game->combat();
    const ScreenHost *host = view.host_screen();
    const bool frozen = combat.paused || (host && host->session().suspended());
    const bool own_duel = combat.mode == FightMode::CompanionDuel || combat.mode == FightMode::Advance;
    const BattleSnapshot &snap = view.snapshot();
    // The party keeps time with the hero's attack. When his action gives no usable duration the
    // last interval stays, so the rhythm holds between his swings.
    const double duration = json::num(snap.hero.normal_action, "duration");
    if (duration > 0.0 && std::isfinite(duration))
        interval_ = beat_interval(duration);
    fx_off_ = snap.low_effects || json::flag(json::rec(game->state(), "settings"), "battery_saver");
    if (!frozen) {
        // `beat_` counts beats, not seconds: 0.016 s at an interval of 0.8 s adds 0.02. Dividing
        // per step means a new interval changes the pace without making the beat jump.
        beat_ += delta / interval_;
        const double flight = config_.projectiles ? config_.projectiles->flight : 0.25;
        for (auto &[id, s] : states_)
            if (s.shot && s.shot->active) {
                s.shot->age += delta;
                if (s.shot->age >= flight)
                    s.shot->active = false;
            }
    }
    // One settings object serves all members; only the two gaps change inside the loop. The
    // support flag is passed as false below.
    companion_follow::Settings settings;
    settings.catchup_speed = config_.catchup_speed;
    settings.arrival = 2.0;
    settings.visible_support_arrival = 0.0;
    settings.fps = 10.0;
    settings.frames = 8;
    for (const Member &m : config_.members) {
        State &s = states_[m.id];
        settings.gap = m.gap;
        settings.visible_support_gap = m.gap + 4.0;
        const bool joined = witness_support::joined(game->state(), m.id);
        s.record = s.projection.step(combat.hero_position, combat.elapsed, combat.stage, delta, joined,
                                     frozen, own_duel, false, settings);
        // Stored in the same step as the record, because `paint` subtracts the two; a newer hero
        // position would shift the member.
        s.hero_world = combat.hero_position;
        s.actor = cached_worn_actor(game->identity(), game->state(), m.id, view.time());
    }
}

void CompanionPartyView::play_sound(AtlasBattleView &view) {
    // A callback in `sound` replaces the host's mixer altogether.
    if (sound) {
        sound(SWING_SOUND);
        return;
    }
    if (const ScreenHost *host = view.host_screen())
        if (ProtoAudio *mixer = host->feedback().audio_mixer())
            mixer->play_sound(SWING_SOUND);
}

// Restarts the member's only shot, so one still in flight is dropped. Both end points are fixed at
// launch: the shot does not follow an enemy that moves afterwards.
void CompanionPartyView::launch(AtlasBattleView &view, State &state, const Member &member, Vec2 from) {
    if (!state.shot || fx_off_)
        return;
    const BattleSnapshot &snap = view.snapshot();
    const std::string wanted = json::text(snap.hero.normal_action, "target_uid");
    const SnapshotEnemy *target = nullptr;
    double target_x = 0.0;
    for (const SnapshotEnemy &e : snap.enemies) {
        if (!e.record || !(e.enemy.hp > 0.0))
            continue;
        const double x =
            view._render_position("enemy:" + e.enemy.uid, view._map_position(e.enemy.position)).x;
        // The hero's own target wins at once if it is alive. Otherwise the living enemy furthest
        // left on screen is taken: with enemies at 300 and 260 and no wanted one, the shot goes to
        // 260.
        if (!wanted.empty() && e.enemy.uid == wanted) {
            target = &e;
            break;
        }
        if (!target || x < target_x) {
            target = &e;
            target_x = x;
        }
    }
    if (!target)
        return;
    const std::string &uid = target->enemy.uid;
    const Vec2 foot = view._render_position("enemy:" + uid, view._map_position(target->enemy.position));
    Shot &shot = *state.shot;
    shot.active = true;
    shot.age = 0.0;
    shot.from = from;
    shot.to = foot + view._body_offset(Vec2(0.0f, -25.0f), false, uid);
    shot.uid = uid;
    shot.kind = member.projectile;
    // Kept so that `paint_shots` can make up for camera movement since the launch.
    shot.camera = view.visual_camera_offset();
}

void CompanionPartyView::paint(AtlasBattleView &view) {
    load(view.packaged_files(), actor_manifest::cached_actors(view.tree()), thread_load::of(view));
    figures_.clear();
    const BattleSnapshot &snap = view.snapshot();
    if (!ready || snap.environment_only)
        return;
    const double body = view._arena_body_scale();
    const Vec2 hero_foot = view._render_position("hero", view._hero_position(snap.hero));

    // One visible member on its way to being drawn. `place` is its index in the settings, so its
    // beat offset stays the same when others are hidden.
    struct Placed {
        const Member *member;
        size_t place;
        State *state;
        double x;
    };
    std::vector<Placed> line;
    std::vector<double> feet, rests;
    for (size_t i = 0; i < config_.members.size(); ++i) {
        const Member &m = config_.members[i];
        State &s = states_[m.id];
        if (!s.record || !s.record->visible || s.actor.empty() || !actor_row(s.actor))
            continue;
        const double rest = m.screen_gap;
        // Scales world distance to the closer spacing on screen. With a gap of 60 and a screen gap
        // of 30 the factor is 0.5, so a member 60 behind is drawn 30 behind. The maximum avoids
        // dividing by zero.
        const double squeeze = rest / std::max(1.0, m.gap);
        const double offset =
            double(view._map_position(s.record->position).x - view._map_position(s.hero_world).x) * squeeze;
        feet.push_back(foot_x(hero_foot.x, offset, rest, config_.min_screen_x));
        rests.push_back(rest);
        line.push_back({&m, i, &s, 0.0});
    }
    const std::vector<double> xs =
        party_line(feet, rests, hero_foot.x, config_.body_spacing, config_.min_screen_x);
    // Positions must be copied back before the sort below, since `xs` follows party order and the
    // sort changes the order of `line`.
    for (size_t i = 0; i < line.size(); ++i)
        line[i].x = xs[i];
    // A greater depth puts the foot lower on screen, so those members are drawn later and cover
    // the others. Equal depths keep party order.
    std::stable_sort(line.begin(), line.end(),
                     [](const Placed &a, const Placed &b) { return a.member->depth < b.member->depth; });

    const bool enemies = !snap.enemies.empty();
    const bool travel = snap.encounter_phase == EncounterPhase::Travel;
    Canvas *canvas = view.draw_canvas();
    for (Placed &p : line) {
        State &s = *p.state;
        const Member &m = *p.member;
        const ActorRow &row = *actor_row(s.actor);
        const Vec2 foot(float(p.x), hero_foot.y + float(std::max(0.0, m.depth)));

        Gait &g = s.gait;
        const double wx = s.record->position.x;
        // `fx` is NaN until the first paint, which then counts as no movement. The cap of 40 on
        // the next line keeps a sudden jump from racing through the run cycle.
        const double moved = std::isnan(g.fx) ? 0.0 : std::abs(wx - g.fx);
        g.d += std::min(moved, 40.0);
        g.fx = wx;
        g.still = moved > 0.05 ? 0 : g.still + 1;
        // A smoothed step length: from rest, two moves of 2 give 0.6 and then 1.02. Together with
        // the four-paint limit on `still`, this keeps the pose from flickering when movement is
        // uneven.
        g.v = 0.7 * g.v + 0.3 * std::min(moved, 40.0);
        const bool running = s.record->role == "run" && g.still < 4 && g.v > WALK_STEP;

        std::string clip_name = running && row.clip("move") ? "move" : "idle";
        const Clip fallback;
        const Clip *clip = row.clip(clip_name);
        if (!clip)
            clip = &fallback;
        int frame = int(int64_t(std::floor(view.time() * clip->fps)) % clip->count);
        if (running) {
            // Running frames follow the distance covered, not the clock, so the feet match the
            // ground. A quarter of a stride in an eight-frame clip shows frame 2. The minimum of
            // 0.2 keeps the stride above zero at small body scales.
            const double stride = RUN_STRIDE * std::max(0.2, body);
            frame = int(int64_t(std::floor(std::fmod(g.d, stride) / stride * clip->count)) % clip->count);
        }
        const std::optional<Action> action =
            battle_action(beat_, p.place, m.id, row, running, enemies, travel);
        // A swing replaces the idle pose. The clip lookup cannot fail here, because
        // `battle_action` returns an action only for a clip the row has.
        if (action) {
            clip_name = action->clip;
            clip = row.clip(clip_name);
            frame = action->frame;
        }
        // Makes the drawn body `world_height` tall whatever its size in the sheet: height 60 for
        // an 80-pixel body gives 0.75, before the arena scale is applied.
        const double scale = config_.world_height / std::max(1.0, body_height(s.actor)) * body;
        const Rect2 source(float(frame) * row.cell.x, float(clip->row) * row.cell.y, row.cell.x, row.cell.y);
        const Rect2 dest(foot - row.pivot * float(scale), row.cell * float(scale));
        // Recorded before the canvas and sheet are checked, so a figure is listed even when no
        // picture is drawn.
        figures_.push_back({m.id, s.actor, clip_name, frame, foot, dest, source});
        if (canvas)
            if (TextureRef sheet = texture(s.actor))
                canvas->draw_texture_region(sheet, dest, source);
        if (!action)
            continue;
        // Frame 0 can last for several paints; the time since the last sound keeps one swing from
        // sounding on each of them.
        if (action->frame == 0 && view.time() - s.last_sound >= SWING_REPEAT) {
            s.last_sound = view.time();
            play_sound(view);
        }
        // `released` stays true to the end of the clip, so the cycle number limits it to one
        // launch per swing. It is noted before the launch, so a swing that finds no target is not
        // tried again.
        if (action->released && s.fired_cycle != action->cycle) {
            s.fired_cycle = action->cycle;
            // The shot starts in front of the body at about hand height: for a height of 60 at
            // arena scale 1, 18 to the right of the foot and 33 above it.
            const Vec2 hand = foot + Vec2(float(0.3 * config_.world_height * body),
                                          float(-0.55 * config_.world_height * body));
            launch(view, s, m, hand);
        }
    }
}

// Draws the shots in flight from the states that `launch` filled. It returns before touching the
// transform when there is nothing it may draw; otherwise it puts the world transform back at the
// end.
void CompanionPartyView::paint_shots(AtlasBattleView &view) {
    if (!ready || fx_off_ || !config_.projectiles || shot_images_.empty() || view.snapshot().environment_only)
        return;
    Canvas *canvas = view.draw_canvas();
    const Shots &shots = *config_.projectiles;
    const double body = view._arena_body_scale();
    const float side = float(shots.size * body);
    const float scale = float(view.scale());
    for (auto &[id, s] : states_) {
        if (!s.shot || !s.shot->active || s.shot->age >= shots.flight)
            continue;
        const Shot &shot = *s.shot;
        // Only the horizontal part of the camera movement is applied, to both ends alike, so the
        // path keeps its shape.
        const Vec2 shift(view._camera_shift(shot.camera, view.lane_offset()).x, 0.0f);
        const Vec2 from = shot.from + shift, to = shot.to + shift;
        const auto arc = shots.arc.find(shot.kind);
        const double rise = (arc == shots.arc.end() ? 0.0 : arc->second) * body;
        // The straight line plus a sine lift that is zero at both ends and greatest halfway: a
        // rise of 20 lifts the shot by 20 at t = 0.5 and by about 14 at t = 0.25.
        auto at = [&](double t) {
            return from + (to - from) * float(t) - Vec2(0.0f, float(std::sin(t * std::numbers::pi) * rise));
        };
        const double t = shot.age / shots.flight;
        // The heading comes from a point slightly further along the curve. If the two points
        // coincide, the straight line from start to end gives the direction instead.
        const Vec2 point = at(t), next = at(std::min(1.0, t + 0.05));
        const Vec2 dir = next == point ? to - from : next - point;
        double angle = std::atan2(dir.y, dir.x);
        // An axe spins three full turns a second, so 0.1 s turns it by 108 degrees, and an orb
        // stays upright. Other kinds point along the flight, less the angle at which their sprite
        // is drawn: one drawn at 45 degrees is turned by -45 for level flight.
        if (shot.kind == "axe") {
            angle = shot.age * 3.0 * 2.0 * std::numbers::pi;
        } else if (shot.kind == "orb") {
            angle = 0.0;
        } else {
            const auto turn = shots.sprite_angle.find(shot.kind);
            angle -= (turn == shots.sprite_angle.end() ? 0.0 : turn->second) * std::numbers::pi / 180.0;
        }
        const auto image = shot_images_.find(shot.kind);
        if (!canvas || image == shot_images_.end())
            continue;
        canvas->set_transform(
            Transform2D::make(view.origin() + point * scale, float(angle), Vec2(scale, scale)));
        canvas->draw_texture_region(image->second, Rect2(-side / 2.0f, -side / 2.0f, side, side),
                                    Rect2(Vec2(), image->second->size()));
    }
    // Each shot replaced the canvas transform with its own, so the world transform is restored for
    // whatever is drawn next.
    if (canvas)
        canvas->set_transform(Transform2D::make(view.origin(), 0.0f, Vec2(scale, scale)));
}
