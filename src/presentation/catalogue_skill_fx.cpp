// The catalogue skill effects' data, sheet residency, casts, hits, ageing, shake and boss reveal.

#include "presentation/catalogue_skill_fx.h"
#include "combat/combat_events.h"
#include "engine/json_geometry.h"

#include "combat/catalogue_skill_runtime.h"
#include "engine/resources.h"
#include "engine/thread_load.h"
#include "presentation/atlas_battle_view.h"
#include "skills/skill_rarity.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// A finite number of the record, else the default; `floor` bounds it from below.
double number(const Dict &d, std::string_view key, double def, double floor = -1e9) {
    const Value *v = d.if_contains(key);
    const std::optional<double> n = v ? json::number_of(*v) : std::nullopt;
    // A missing, non-numeric or non-finite value gives the default as it stands; the floor applies
    // to values that were read. A width of -5 with floor 0 becomes 0, which the hit sheet loader
    // then skips as an empty frame.
    if (!n || !std::isfinite(*n))
        return def;
    return std::max(floor, *n);
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Tells `cast` which effects get no element aura when they are cast without targets; such a cast
// still flashes.
bool untargeted_buff(catalogue_skill_runtime::Effect effect) {
    using catalogue_skill_runtime::Effect;
    return effect == Effect::BuffAttack || effect == Effect::BuffAttackSpeed ||
           effect == Effect::BuffMoveSpeed || effect == Effect::Dodge || effect == Effect::RecordRelease;
}

} // namespace

std::vector<std::string> CatalogueSkillFx::prefetch_paths(const skill_fx_document::Effects *effects,
                                                          ResourceCache &files) {
    std::vector<std::string> out;
    if (!effects)
        return out;
    auto add = [&](const std::string &path) {
        // The linear search drops duplicates while keeping first-seen order, and files that do not
        // exist are left out, so a caller can request every returned path.
        if (!path.empty() && std::find(out.begin(), out.end(), path) == out.end() && files.exists(path))
            out.push_back(path);
    };
    for (const std::string &path : effects->element_pictures())
        add(path);
    for (const auto &[id, layout] : effects->sheets)
        add(layout.texture);
    for (const auto &[name, base] : HIT_SHEETS)
        add(std::string(base) + ".png");
    return out;
}

CatalogueSkillFx::CatalogueSkillFx() = default;

// The tier is the position in ORDER divided by the last index, so the first rarity gives 0 and the
// last gives 1; in a table of five, the third would give 2 / 4 = 0.5.
double CatalogueSkillFx::tier_of(std::string_view rarity) {
    const std::string wanted = lower(rarity);
    for (size_t i = 0; i < skill_rarity::ORDER.size(); ++i)
        if (lower(skill_rarity::ORDER[i]) == wanted)
            return double(i) / double(skill_rarity::ORDER.size() - 1);
    return 0.0;
}

// A null game or a skill without a row counts as tier 0, the same as the lowest rarity.
double CatalogueSkillFx::tier(const GameState *game, std::string_view id) {
    if (!game)
        return 0.0;
    const catalogue_skill_runtime::Row *row = catalogue_skill_runtime::find(*game, id);
    return row ? tier_of(row->rarity) : 0.0;
}

void CatalogueSkillFx::load(const skill_fx_document::Effects *effects, ResourceCache *files, bool headless,
                            thread_load::Table *loads) {
    // The flag is set before the null checks below, so a call without a document also counts as
    // the load: repeating it with the same cache does nothing.
    if (loaded_ && files == files_)
        return;
    loaded_ = true;
    loads_ = loads;
    files_ = files;
    headless_ = headless;
    if (!files || !effects)
        return;

    for (const auto &[name, row] : effects->elements) {
        Element e;
        // Assigning through the base class copies the document's fields and leaves the two texture
        // fields empty for the lines below to fill.
        static_cast<skill_fx_document::Element &>(e) = row;
        if (!e.impact.empty() && files->exists(e.impact))
            e.impact_texture = thread_load::take_texture(loads, e.impact, files);
        if (!e.aura.empty() && files->exists(e.aura))
            e.aura_texture = thread_load::take_texture(loads, e.aura, files);
        elements_.emplace(name, std::move(e));
    }
    for (const auto &[id, layout] : effects->sheets) {
        // Only the path is recorded here; the picture is taken later by `want` or on first use. A
        // sheet whose file is absent gets a layout but no residency state, so lookups must handle
        // an id that is in `layouts_` but not in `sheets_`.
        if (!layout.texture.empty() && files->exists(layout.texture))
            sheets_[id].path = layout.texture;
        layouts_.emplace(id, layout);
    }
    impact_ = effects->impact;
    aura_ = effects->aura;
    entries_ = effects->per_skill;
    replace_legend_ = effects->replace_legend;
    flash_seconds_ = effects->flash_seconds;
    flash_alpha_ = effects->flash_alpha;
    shake_single_ = effects->shake_single;
    shake_multi_ = effects->shake_multi;
    shake_seconds_ = effects->shake_seconds;
    glow_scale_ = effects->glow_scale;
    evade_aura_ = effects->evade_aura;
    aura_by_stat_ = effects->aura_by_stat;
    for (const auto &[kind, row] : effects->aura_kinds) {
        // The aura pictures are not taken here: `loaded` stays false and `image` empty.
        AuraKind k;
        static_cast<skill_fx_document::AuraKind &>(k) = row;
        aura_kinds_.emplace(kind, std::move(k));
    }

    // The wind is every unknown element's stand-in: without it the module stays off.
    const bool wind = elements_.contains("wind");
    bool usable = false;
    for (const auto &[name, e] : elements_)
        usable = usable || e.impact_texture || e.aura_texture;
    // Sheets count as usable by their file being present, since their textures are not loaded yet
    // at this point.
    usable = usable || !sheets_.empty();
    ready = wind && usable;
    if (ready)
        bloom_texture();

    // The hit sheets load whether or not `ready` was set, which is why `hit` tests their textures
    // instead. A sheet that fails at some step leaves its slot empty, and the other keeps its own
    // index.
    for (size_t i = 0; i < HIT_SHEETS.size(); ++i) {
        const std::string base = HIT_SHEETS[i].second;
        if (!files->exists(base + ".png") || !files->exists(base + ".json"))
            continue;
        std::shared_ptr<const std::string> frames_text = files->data(base + ".json");
        if (!frames_text)
            continue;
        json::Parsed frames = json::parse_object(*frames_text);
        if (!frames.ok())
            continue;
        HitSheet sheet;
        sheet.texture = thread_load::take_texture(loads_, base + ".png", files);
        if (!sheet.texture)
            continue;
        bool first = true;
        for (const Value &f : json::list(frames.value.get_object(), "frames")) {
            if (!f.is_object())
                continue;
            const Dict &rec = f.get_object();
            const Dict &r = json::rec(rec, "frame");
            // The floor of 0 on width and height turns negative sizes into 0, so the one check
            // below catches missing, zero and negative sizes alike.
            const Rect2 rect(float(number(r, "x", 0.0)), float(number(r, "y", 0.0)),
                             float(number(r, "w", 0.0, 0.0)), float(number(r, "h", 0.0, 0.0)));
            if (rect.size.x <= 0.0f || rect.size.y <= 0.0f)
                continue;
            // The first usable frame sets pivot and timing for the whole sheet; later frames add
            // their rectangle only. Durations are in milliseconds: the default 63 becomes 0.063 s,
            // and a duration of 0 is raised to 0.001 s.
            if (first) {
                const Dict &pivot = json::rec(rec, "pivot");
                sheet.pivot = Vec2(float(number(pivot, "x", 0.5)), float(number(pivot, "y", 0.5)));
                sheet.frame_time = std::max(0.001, number(rec, "duration", 63.0) / 1000.0);
                first = false;
            }
            sheet.frames.push_back(rect);
        }
        // Storing the sheet only when it has frames keeps a rule: a hit sheet with a texture has
        // at least one frame.
        if (!sheet.frames.empty())
            hit_sheets_[i] = std::move(sheet);
    }
}

const CatalogueSkillFx::Layout *CatalogueSkillFx::sheet_layout(std::string_view id) const {
    auto it = layouts_.find(id);
    return it == layouts_.end() ? nullptr : &it->second;
}

const CatalogueSkillFx::Element *CatalogueSkillFx::element(std::string_view name) const {
    auto it = elements_.find(name);
    // Unknown names fall back to wind, so the result is null only when wind itself is absent,
    // which cannot be the case while `ready` holds after `load`.
    if (it == elements_.end())
        it = elements_.find("wind");
    return it == elements_.end() ? nullptr : &it->second;
}

bool CatalogueSkillFx::sheet_resident(std::string_view id) const {
    auto it = sheets_.find(id);
    // A sheet whose load failed is marked taken but has no texture, so both are checked.
    return it != sheets_.end() && it->second.taken && it->second.texture;
}

bool CatalogueSkillFx::sheet_started(std::string_view id) const {
    auto it = sheets_.find(id);
    return it != sheets_.end() && it->second.started;
}

// Takes the sheet's texture once and then returns the stored one. A failed load is also marked
// taken, so it is not tried again on each cast; it gets another chance after `want` has released
// the sheet.
TextureRef CatalogueSkillFx::take_sheet(std::string_view id) {
    auto it = sheets_.find(id);
    if (it == sheets_.end())
        return nullptr;
    SheetState &s = it->second;
    if (!s.taken) {
        if (files_)
            s.texture = thread_load::take_texture(loads_, s.path, files_);
        s.taken = true;
        s.started = false;
    }
    return s.texture;
}

void CatalogueSkillFx::want(const std::vector<std::string> &skill_ids) {
    std::set<std::string, std::less<>> wanted;
    for (const std::string &id : skill_ids) {
        // Skills without an entry, or whose sheet has no file, are skipped. Everything in `wanted`
        // is therefore a key of `sheets_`, which lets the code below use find without checking for
        // the end.
        auto e = entries_.find(id);
        if (e != entries_.end() && sheets_.contains(e->second.sheet))
            wanted.insert(e->second.sheet);
    }
    // With an unchanged set, the usual case when called on every snapshot, the work is just to
    // collect requested sheets whose load has finished.
    if (wanted == wanted_) {
        for (const std::string &id : wanted_) {
            SheetState &s = sheets_.find(id)->second;
            if (!s.taken && s.started && thread_load::ready(loads_, s.path))
                take_sheet(id);
        }
        return;
    }
    wanted_ = std::move(wanted);
    if (!headless_)
        for (const std::string &id : wanted_) {
            SheetState &s = sheets_.find(id)->second;
            // Without a display or a loader nothing is requested, and the sheet is taken when
            // `entry_for` first needs it. A sheet dropped from the set while still loading keeps
            // `started`, so wanting it again does not request it twice.
            if (!s.taken && !s.started && thread_load::has_loader(loads_))
                s.started = thread_load::request(loads_, s.path);
        }
    // Releases sheets that no equipped skill uses. One that a live impact still shows is kept,
    // because dropping its texture would cut the animation short.
    for (auto &[id, s] : sheets_) {
        if (!s.taken || wanted_.contains(id))
            continue;
        const bool drawn =
            std::any_of(impacts_.begin(), impacts_.end(), [&id](const Impact &i) { return i.sheet == id; });
        if (drawn)
            continue;
        s.texture = nullptr;
        s.taken = false;
    }
}

// Gives the entry only when both its layout and its texture are there; otherwise null, and `cast`
// falls back to the generic element impact. This may take the texture on the spot.
const CatalogueSkillFx::Entry *CatalogueSkillFx::entry_for(std::string_view id) {
    auto it = entries_.find(id);
    if (it == entries_.end() || !layouts_.contains(it->second.sheet))
        return nullptr;
    return take_sheet(it->second.sheet) ? &it->second : nullptr;
}

const CatalogueSkillFx::Entry *CatalogueSkillFx::skill_entry(std::string_view id) {
    return entry_for(id);
}

std::vector<std::string> CatalogueSkillFx::buff_aura_kinds(const std::vector<std::string> &stats) const {
    std::vector<std::string> kinds;
    for (const std::string &stat : stats) {
        // "evade" has its own setting, and other stats go through the table. Stats without a kind
        // are dropped, and two stats sharing a kind yield it once, at the place of the first.
        std::string kind = evade_aura_;
        if (stat != "evade") {
            auto it = aura_by_stat_.find(stat);
            kind = it == aura_by_stat_.end() ? "" : it->second;
        }
        if (!kind.empty() && std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            kinds.push_back(std::move(kind));
    }
    return kinds;
}

bool CatalogueSkillFx::replaces_legend(std::string_view id) const {
    return replace_legend_.contains(id);
}

Vec2 CatalogueSkillFx::hero_foot(const AtlasBattleView &view) const {
    return view._render_position("hero", view._hero_position(view.snapshot().hero));
}

Vec2 CatalogueSkillFx::target_point(const AtlasBattleView &view, const Enemy &target) const {
    Vec2 point = view._map_position(target.position);
    const std::string &uid = target.uid;
    // Without a uid there is no key to look up a rendered position, so the mapped position from
    // the record is used.
    if (!uid.empty())
        point = view._render_position("enemy:" + uid, point);
    return point;
}

void CatalogueSkillFx::set_element_flash(const std::string &element_name, double timer_share) {
    const Element *e = element(element_name);
    flash_.colour = e ? e->light : WHITE;
    flash_.length = flash_seconds_;
    flash_.timer = timer_share * flash_.length;
    flash_.alpha = flash_alpha_;
}

// Fixes the view's state at cast time on new impacts, for `frame_shift` to compare against later.
// The flag keeps impacts of earlier casts at their own values.
void CatalogueSkillFx::stamp(const AtlasBattleView &view) {
    for (Impact &i : impacts_) {
        if (i.stamped)
            continue;
        i.stamped = true;
        // This must come before the camera is filled in below: a camera already set by `cast`
        // marks an impact on targets, which follows the world, while hero impacts have none yet
        // and do not follow.
        i.follow_camera = i.camera.has_value();
        if (!i.camera)
            i.camera = view.visual_camera_offset();
        if (!i.lane_offset)
            i.lane_offset = view.lane_offset();
        i.camera_mode = view.camera_mode();
    }
}

void CatalogueSkillFx::apply_tier(const GameState *game, std::string_view id, bool low) {
    const double t = tier(game, id);
    // Impacts that already have a scale belong to earlier casts and keep it.
    for (Impact &i : impacts_)
        if (!i.tier_scale)
            i.tier_scale = tier_scale(t);
    flash_.alpha = std::max(flash_.alpha, 0.22 + 0.16 * t) * (low ? 0.6 : 1.0);
    flash_.timer *= 1.0 + 0.5 * t;
    flash_.length *= 1.0 + 0.5 * t;
    if (shake_.timer > 0.0)
        shake_.strength *= 0.8 + 0.7 * t;
    last_tier = t;
}

bool CatalogueSkillFx::cast(AtlasBattleView &view, const SkillEvent &payload) {
    if (!ready)
        return false;
    const std::string &uid = payload.skill_action_uid;
    // An action uid seen among the recent ones is refused, so a repeated event does not play
    // twice. A cast without a uid skips this test, and one refused for lack of `ready` is not
    // remembered.
    if (!uid.empty() && !casts_seen_.add(uid))
        return false;
    const std::string &id = payload.id;
    std::string element_name = payload.element;
    if (!elements_.contains(element_name))
        element_name = "wind";
    const BattleSnapshot &snap = view.snapshot();
    const bool low = snap.low_effects;
    const std::vector<Enemy> &targets = payload.targets;
    const Vec2 foot = hero_foot(view);
    const bool multi = targets.size() > 1;
    const Entry *entry = entry_for(id);
    const GameState *game = view.effect_game();

    auto add = [this](Impact impact) {
        impacts_.push_back(std::move(impact));
        // At the limit the oldest impact gives way to the new one.
        while (impacts_.size() > MAX_IMPACTS)
            impacts_.pop_front();
    };
    auto sheet_impact = [&](Vec2 at) {
        Impact i;
        i.element = element_name;
        i.foot = at;
        // Without an entry the sheet name stays empty, and `layout_of` then picks the generic
        // impact layout. The entry pointer refers into `entries_`, so that map must not be changed
        // while impacts are live.
        if (entry) {
            i.sheet = entry->sheet;
            i.entry = entry;
        }
        return i;
    };

    // A "hero" skill starts with a launch in front of the hero and, when it has targets, goes on
    // to add impacts on them as well.
    if (entry && entry->place == "hero") {
        Impact launch = sheet_impact(foot + Vec2(float(entry->front), 0.0f));
        launch.from_hero = true;
        launch.at_body = entry->hero_body;
        add(std::move(launch));
        if (targets.empty()) {
            stamp(view);
            apply_tier(game, id, low);
            return true;
        }
    }
    // Casts without targets end in this block and set no shake. A self-placed sheet plays at the
    // hero's foot; other skills get an element aura, unless their row names one of the untargeted
    // buffs.
    if (targets.empty()) {
        if (entry && (entry->place == "self" || entry->place == "selfbody")) {
            add(sheet_impact(foot));
            set_element_flash(element_name, 0.4);
            stamp(view);
            apply_tier(game, id, low);
            return true;
        }
        const catalogue_skill_runtime::Row *row = game ? catalogue_skill_runtime::find(*game, id) : nullptr;
        if (!row || !untargeted_buff(row->effect))
            auras_.push_back(Aura{element_name, 0.0, aura_.seconds});
        set_element_flash(element_name, 0.6);
        apply_tier(game, id, low);
        return true;
    }

    // Without an entry, impacts follow one another by 0.045 s and stop after six targets.
    const double gap = entry ? entry->stagger : 0.045;
    const double lead = entry ? entry->lead : 0.0;
    const size_t cap = size_t(entry ? entry->max : 6);
    // One impact stands at the average position of the targets, and the cap does not apply. The
    // division is sound because empty target lists have returned above.
    if (entry && entry->once) {
        Vec2 sum;
        for (const Enemy &t : targets)
            sum += target_point(view, t);
        Impact i = sheet_impact(sum / float(targets.size()));
        i.age = lead;
        i.camera = view.visual_camera_offset();
        i.lane_offset = view.lane_offset();
        add(std::move(i));
    } else {
        size_t made = 0;
        for (const Enemy &t : targets) {
            if (made >= cap)
                break;
            Impact i = sheet_impact(target_point(view, t));
            const std::string &target_uid = t.uid;
            // The body height comes from the snapshot's enemy with the same uid; a target not
            // found there keeps the default HERO_HEIGHT.
            for (const SnapshotEnemy &e : snap.enemies)
                if (e.record && !target_uid.empty() && e.enemy.uid == target_uid) {
                    i.height = view._body_height(view._enemy_art(e.enemy), e.enemy);
                    break;
                }
            // Later targets start at a lower age. With lead 0 and gap 0.045 the third starts at
            // -0.09, and `tick` brings it to 0 after 0.09 s.
            i.age = lead - gap * double(made);
            // Setting the camera here, before `stamp`, is what makes the impact follow the world
            // as the camera moves.
            i.camera = view.visual_camera_offset();
            i.lane_offset = view.lane_offset();
            if (entry && entry->place == "hero") {
                // The clip line lies where the launch was placed, keeping the target's picture
                // from reaching back past it towards the hero.
                i.clip_x = foot.x + entry->front;
                i.at_body = !entry->ground;
            }
            add(std::move(i));
            ++made;
        }
    }
    stamp(view);

    double strength = (multi ? shake_multi_ : shake_single_) * (low ? 0.5 : 1.0);
    const std::string &shake_class = payload.shake;
    if (game && !shake_class.empty()) {
        const Value table = catalogue_skill_runtime::rule(*game, "shake_px", Value());
        // The game's table can raise the shake but not lower it. With a base of 3, a table value
        // of 5 and low effects, the strength is max(1.5, 2.5) = 2.5.
        if (table.is_object())
            if (const Value *px = table.get_object().if_contains(shake_class))
                if (std::optional<double> n = json::number_of(*px); n && std::isfinite(*n))
                    strength = std::max(strength, *n * (low ? 0.5 : 1.0));
    }
    shake_.strength = strength;
    shake_.length = shake_seconds_;
    shake_.timer = shake_seconds_;

    const Element *e = element(element_name);
    // A skill's own flash sets colour, alpha and length together. Otherwise the colour is the
    // skill's light, then the element's light, then white, with the common alpha and length.
    if (entry && entry->flash) {
        flash_.colour = *entry->flash;
        flash_.alpha = entry->flash_alpha;
        flash_.length = entry->flash_seconds;
    } else {
        flash_.colour = entry && entry->light ? *entry->light : (e ? e->light : WHITE);
        flash_.alpha = flash_alpha_;
        flash_.length = flash_seconds_;
    }
    // Set after either branch so that the flash starts at full length; `apply_tier` then stretches
    // timer and length by the same factor.
    flash_.timer = flash_.length;
    apply_tier(game, id, low);
    return true;
}

void CatalogueSkillFx::hit(AtlasBattleView &view, const HitEvent &payload) {
    if (!hit_sheets_[0].texture && !hit_sheets_[1].texture)
        return;
    // Lets through only normal attacks that damage an enemy; skill hits are shown by `cast`. The
    // negated comparison also rejects a NaN amount.
    if (payload.is_hero() || payload.normal_action_uid.empty() || !payload.skill_id.empty() ||
        !(payload.amount > 0.0))
        return;
    Hit h;
    h.foot = view._map_position(payload.position);
    const std::string &uid = payload.target_uid;
    // When the snapshot still has the target, its rendered position and body height replace the
    // event's position and the default height.
    for (const SnapshotEnemy &e : view.snapshot().enemies)
        if (e.record && !uid.empty() && e.enemy.uid == uid) {
            h.foot = view._render_position("enemy:" + uid, h.foot);
            h.height = view._body_height(view._enemy_art(e.enemy), e.enemy);
            break;
        }
    h.crit = payload.is_critical;
    h.flip = rng.randf() < 0.5;
    hits_.push_back(h);
    while (hits_.size() > MAX_HITS)
        hits_.pop_front();
}

// Works without `ready`, since it needs no texture from the document. With the shake switched off,
// a running shake is left as it is; low effects halve the strength from 7 to 3.5.
void CatalogueSkillFx::boss_reveal(bool low_effects, bool screen_shake) {
    flash_.timer = REVEAL_FLASH_SECONDS;
    flash_.length = REVEAL_FLASH_SECONDS;
    flash_.flat = true;
    if (screen_shake) {
        shake_.timer = REVEAL_SHAKE_SECONDS;
        shake_.length = REVEAL_SHAKE_SECONDS;
        shake_.strength = low_effects ? REVEAL_SHAKE / 2.0 : REVEAL_SHAKE;
    }
}

const CatalogueSkillFx::Layout &CatalogueSkillFx::layout_of(const Impact &impact) const {
    if (!impact.sheet.empty())
        if (const Layout *l = sheet_layout(impact.sheet))
            return *l;
    return impact_;
}

void CatalogueSkillFx::tick(double delta) {
    while (impacts_.size() > MAX_IMPACTS)
        impacts_.pop_front();
    // Hits age outside the `ready` test because their sheets load independently of it; otherwise
    // they would stay on screen for good.
    for (Hit &h : hits_)
        h.age += delta;
    std::erase_if(hits_, [](const Hit &h) { return h.age > HIT_LIFE; });
    if (ready) {
        for (Impact &i : impacts_)
            i.age += delta;
        // An impact lives for the length of its own layout, so a negative starting age delays its
        // removal by the same amount.
        std::erase_if(impacts_, [this](const Impact &i) { return i.age > layout_of(i).length(); });
        for (Aura &a : auras_)
            a.age += delta;
        std::erase_if(auras_, [](const Aura &a) { return a.age > a.seconds; });
    }
    // Clamping at 0 lets `active` turn false once the timers have run out.
    shake_.timer = std::max(0.0, shake_.timer - delta);
    flash_.timer = std::max(0.0, flash_.timer - delta);
}

bool CatalogueSkillFx::active() const {
    return !impacts_.empty() || !auras_.empty() || !hits_.empty() || shake_.timer > 0.0 || flash_.timer > 0.0;
}

Vec2 CatalogueSkillFx::shake_offset(double time) const {
    if (shake_.timer <= 0.0 || shake_.length <= 0.0)
        return Vec2();
    // The strength falls with the square of the remaining share: halfway through, a shake of 3
    // moves by at most 0.75 per axis. The two axes run at different rates, so the motion does not
    // follow a fixed line.
    const double k = shake_.timer / shake_.length;
    const double s = shake_.strength * k * k;
    return Vec2(float(std::sin(91.0 * time) * s), float(std::cos(73.0 * time) * s));
}

Vec2 CatalogueSkillFx::frame_shift(const AtlasBattleView &view, const Impact &impact) const {
    // The vertical shift is the lane's change since the stamp; an impact without a stamped offset
    // gets 0.
    Vec2 shift(0.0f, view.lane_offset() - impact.lane_offset.value_or(view.lane_offset()));
    // The horizontal shift needs camera mode both now and at the stamp, as offsets from different
    // modes cannot be compared. The minus sign moves the impact left when the camera goes right.
    if (impact.follow_camera && view.camera_mode() && impact.camera_mode)
        shift.x = -float((view.visual_camera_offset().x - impact.camera.value_or(Vec2()).x) *
                         AtlasBattleView::POSITION_X_SCALE);
    return shift;
}

int CatalogueSkillFx::impact_frame(const Layout &layout, double age) {
    // At 20 fps an age of 0.13 gives 2.6, so frame 2. Negative ages count as 0, and the limit to
    // the last frame is applied before the conversion, so a very large age cannot overflow the
    // int.
    const double f = std::floor(std::max(0.0, age) * layout.fps);
    return int(std::min(double(layout.frames - 1), f));
}
