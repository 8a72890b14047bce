/*
 * Turns JSON documents into sword-carrying hero figures and decides which one is active for a
 * given hero. Setup waits until the documents and the packaged files are both present, then builds
 * a base figure per gender through _pd_model, which validates, parses and caches each manifest.
 * configure_two_hand is the one step that installs a figure: it writes _two_hand,
 * _two_hand_errors, _effects and _active_gender, so code that only wants to check a candidate has
 * to put those back. _select_two_hand_body has to run for a hero before _uses_two_hand can answer
 * for that hero's gender. Textures are cached by path and dropped by folder when the outfit
 * changes.
 */
#include "presentation/two_hand_view.h"

#include "engine/json_geometry.h"
#include "engine/thread_load.h"
#include "engine/tree.h"
#include "game/content_cache.h"
#include "ui/screen_content.h"

#include <cmath>

namespace {

// substr clamps to the text length, so a text shorter than the prefix compares unequal and does
// not throw.
bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

TwoHandView::Frame read_frame(const Dict &f) {
    TwoHandView::Frame out;
    out.body_png = json::text(f, "body_png", json::text(f, "body_noblade_png"));
    out.foot_pivot = vec2_of(f.if_contains("footPivotPx")).value_or(Vec2());
    out.grip = vec2_of(f.if_contains("gripPx")).value_or(Vec2());
    out.sword_angle_deg = json::num(f, "swordAngleDeg", 0.0);
    out.sword_behind = json::flag(f, "swordBehind");
    // The hands stay optional, unlike the pivot and grip above, so a reader can tell a missing
    // anchor from one at (0, 0). Baked figures pass validation without them.
    out.right_hand = vec2_of(f.if_contains("rightHandGripPx"));
    out.left_hand = vec2_of(f.if_contains("leftHandGripPx"));
    out.near_hand_mask = json::text(f, "nearHandMaskPng");
    return out;
}

TwoHandView::Clip read_clip(const Dict &c) {
    TwoHandView::Clip out;
    // An entry that is not an object still adds an empty frame. Dropping it would shift the later
    // frames, and contact_frame, windup_frames and release_frame are indexes into this list.
    for (const Value &v : json::list(c, "frames"))
        out.frames.push_back(read_frame(v.is_object() ? v.get_object() : Dict{}));
    out.fps = json::num(c, "fps", 0.0);
    out.contact_frame = int(json::whole(c, "contact_frame", 0));
    for (const Value &v : json::list(c, "windup_frames"))
        out.windup_frames.push_back(int(json::whole(v, 0)));
    out.stride_world = json::num(c, "stride_world", 0.0);
    // A missing release frame becomes -1 because 0 is a valid index; validation turns down a
    // negative one for the death clip.
    out.release_frame = int(json::whole(c, "release_frame", -1));
    out.fx = json::text(c, "fx");
    out.fx_frames = int(json::whole(c, "fx_frames", 0));
    out.fx_peak_frame = int(json::whole(c, "fx_peak_frame", 0));
    out.fx_scale = json::num(c, "fx_scale", 1.0);
    out.fx_contact_angle_rad = json::num(c, "fx_contact_angle_rad", 0.0);
    return out;
}

// A phase names its pose as a two-item list of clip and frame: ["idle", 2] gives clip "idle" and
// frame 2. With another length, or a first item that is not a string, clip and frame keep their
// defaults while the hilt is still read.
TwoHandView::RigPhase read_phase(const Dict &p) {
    TwoHandView::RigPhase out;
    const List &body = json::list(p, "body");
    if (body.size() == 2 && body[0].is_string()) {
        out.clip = std::string(body[0].as_string());
        out.frame = int(json::whole(body[1], 0));
    }
    out.hilt = vec2_of(p.if_contains("hilt")).value_or(Vec2());
    return out;
}

// Returns nullopt when the document has no swing_rig object, which keeps "no rig" apart from a rig
// whose type table is empty.
std::optional<TwoHandView::SwingRig> read_rig(const Dict &doc) {
    const Value *v = doc.if_contains("swing_rig");
    if (!v || !v->is_object())
        return std::nullopt;
    const Dict &rig = v->get_object();
    TwoHandView::SwingRig out;
    out.rest = read_phase(json::rec(rig, "rest"));
    for (const auto &kv : json::rec(rig, "types")) {
        const Dict *t = kv.value().if_object();
        if (!t)
            continue;
        // The three phases are filled by position, so their order here has to match the order of
        // the members they initialise.
        out.types[std::string(kv.key())] = {read_phase(json::rec(*t, "raise")),
                                            read_phase(json::rec(*t, "strike")),
                                            read_phase(json::rec(*t, "follow"))};
    }
    return out;
}

TwoHandView::Model read_model(const Dict &doc, bool paperdoll) {
    TwoHandView::Model m;
    m.paperdoll = paperdoll;
    m.gender = json::text(doc, "gender", "male");
    m.actor_identity = json::text(doc, "actor_identity");
    m.weapon_mode = json::text(doc, "weapon_mode");
    m.body_height_world = json::num(doc, "body_height_world", 56.0);
    m.nominal_body_height_px = json::num(doc, "nominal_body_height_px", 56.0);
    // The default above covers only a missing key. The negated comparison also catches NaN, and
    // isfinite catches infinity, so a height of 0, -3 or NaN ends up as 56 and the stored height
    // is always positive and finite.
    if (!(m.nominal_body_height_px > 0.0) || !std::isfinite(m.nominal_body_height_px))
        m.nominal_body_height_px = 56.0;
    if (!(m.body_height_world > 0.0) || !std::isfinite(m.body_height_world))
        m.body_height_world = 56.0;
    for (const auto &kv : json::rec(doc, "clips"))
        if (const Dict *c = kv.value().if_object())
            m.clips[std::string(kv.key())] = read_clip(*c);
    m.swing_rig = read_rig(doc);
    // Only the presence of weapons is kept. _uses_two_hand needs it for figures whose weapon_mode
    // is not "baked".
    m.has_weapons = !json::rec(doc, "weapons").empty();
    return m;
}

} // namespace

// The pointer refers into this model's own map, so it must not be kept after the model is
// replaced, moved or destroyed. An unknown name gives null.
const TwoHandView::Clip *TwoHandView::Model::clip(std::string_view name) const {
    auto it = clips.find(name);
    return it == clips.end() ? nullptr : &it->second;
}

// Null means there is no resource cache to read from; callers take that as a reason to do nothing
// or fall back.
FileSystem *TwoHandView::_pack() const {
    ResourceCache *files = _files();
    return files ? &files->files() : nullptr;
}

void TwoHandView::_start_up() {
    FrontMimicView::_start_up();
    FileSystem *pack = _pack();
    if (!pack)
        return;
    const Dict &doc = _look().swords_doc;
    _slash = json::rec(doc, "slash");
    _glint = json::rec(doc, "glint");
    // The documents may have arrived before start-up, in which case the earlier attempt stopped
    // for want of files. Trying from both places makes the order of arrival unimportant.
    _set_up_paperdoll();
}

void TwoHandView::take_screen_content(const ScreenContent &content) {
    FrontMimicView::take_screen_content(content);
    take_paperdoll_documents(content.paperdoll);
}

void TwoHandView::take_paperdoll_documents(const paperdoll_documents::Set &docs) {
    // The first set wins and later ones are ignored. Cached entries are built from that set, so
    // replacing it would also mean clearing _model_cache and the pointers into it.
    if (_paperdoll_docs)
        return;
    _paperdoll_docs = docs;
    _set_up_paperdoll();
}

// The base figures are built once both the documents and the packaged files are there.
void TwoHandView::_set_up_paperdoll() {
    FileSystem *pack = _pack();
    if (!_paperdoll_docs || !pack || _paperdoll_set_up)
        return;
    // Set before the work begins, so setup is attempted once even if neither gender yields a
    // figure.
    _paperdoll_set_up = true;
    for (const char *gender : {"male", "female"}) {
        if (!paperdoll_look::available(_look(), gender))
            continue;
        // _models_by_gender borrows these pointers from _model_cache. The entries sit behind
        // unique_ptr, so their addresses hold while the cache grows, but erasing one would leave a
        // dangling pointer here.
        if (const Entry *e = _pd_model(paperdoll_look::base_manifest(gender)))
            _models_by_gender[gender] = e;
    }
    if (auto it = _models_by_gender.find("male"); it != _models_by_gender.end()) {
        // _pd_model restores the active state after its check, so building the male entry did not
        // activate it. This call does.
        configure_two_hand(it->second->document);
        _active_path = paperdoll_look::MALE_BASE;
    }
    _active_gender = "male";
}

const Dict &TwoHandView::_paperdoll_atlas(const std::string &path) const {
    static const Dict none;
    return _paperdoll_docs ? _paperdoll_docs->atlas(path) : none;
}

// Gathers the problems found instead of stopping at the first; an empty list means the candidate
// is accepted. It changes no member, but it needs the packaged files, because without them each
// image lookup fails.
std::vector<std::string> TwoHandView::validate_two_hand(const Dict &candidate) {
    std::vector<std::string> errors;
    FileSystem *pack = _pack();
    auto exists = [&](const std::string &path) {
        return pack && !path.empty() && path_ok(path) && pack->exists(path);
    };
    auto image = [&](const std::string &path) { return is_image_path(path) && exists(path); };

    const Value *schema = candidate.if_contains("schema_version");
    // Two readings are compared so that a fraction such as 2.5 is turned down even if the
    // whole-number reading yields 2. A missing version fails as well.
    if (!schema || json::whole(*schema, -1) != 2 || json::number_of(*schema) != 2.0)
        errors.emplace_back("Two-hand schema 2 is required.");
    // A paperdoll candidate skips the acceptance mark and may take its bodies from a second
    // folder, but only while the look has paperdolls enabled.
    const bool paperdoll = candidate.contains("paperdoll") && pack && paperdoll_look::enabled(_look());
    if (!paperdoll && json::text(candidate, "acceptance") != ACCEPTED)
        errors.emplace_back("Gameplay acceptance is required before enabling this actor.");
    const bool baked = json::text(candidate, "weapon_mode") == "baked";
    const Dict &clips = json::rec(candidate, "clips");
    for (const char *name : REQUIRED_CLIPS) {
        const Dict &clip = json::rec(clips, name);
        const List &frames = json::list(clip, "frames");
        if (frames.empty()) {
            errors.push_back(std::string("Missing clip: ") + name);
            continue;
        }
        for (const Value &fv : frames) {
            const Dict frame = fv.is_object() ? fv.get_object() : Dict{};
            const std::string body = json::text(frame, "body_png");
            const bool under = starts_with(body, "assets/presentation/barbarian/") ||
                               (paperdoll && starts_with(body, "assets/presentation/paperdoll/"));
            if (!under || !image(body))
                errors.push_back("Missing body: " + body);
            for (const char *key : {"footPivotPx", "rightHandGripPx", "leftHandGripPx"}) {
                // Baked figures need only the foot pivot. Leaving the loop here works because
                // footPivotPx is first in the list; moved further back, it would go unchecked.
                if (baked && std::string_view(key) != "footPivotPx")
                    break;
                if (!vec2_of(frame.if_contains(key)))
                    errors.push_back(std::string("Invalid frame anchor: ") + key);
            }
            const std::string mask = json::text(frame, "nearHandMaskPng");
            if (!mask.empty() && !exists(mask))
                errors.push_back("Missing hand mask: " + mask);
        }
        const int64_t count = int64_t(frames.size());
        const std::string_view n(name);
        if (starts_with(n, "combo")) {
            const int64_t contact = json::whole(clip, "contact_frame", 0);
            // At least one frame has to come before contact: with 4 frames, 1 to 3 are accepted. A
            // missing value reads as 0 and is rejected.
            if (contact < 1 || contact >= count)
                errors.push_back(std::string("Invalid contact frame: ") + name);
        }
        if (n == "run" && !(json::num(clip, "stride_world", 0.0) > 0.0))
            errors.emplace_back("Invalid run stride.");
        if (n == "death") {
            const int64_t release = json::whole(clip, "release_frame", -1);
            // Release may be any index in the clip, including 0, so 4 frames allow 0 to 3. The
            // default of -1 makes a missing value fail.
            if (!(json::num(clip, "fps", 0.0) > 0.0) || release < 0 || release >= count)
                errors.emplace_back("Invalid death release.");
        }
    }
    // Weapons are optional: an absent or empty table adds no error, but each entry present must be
    // complete.
    for (const auto &kv : json::rec(candidate, "weapons")) {
        const Dict *w = kv.value().if_object();
        if (!w || !image(json::text(*w, "texture")) || !vec2_of(w->if_contains("rightHiltPx")) ||
            !vec2_of(w->if_contains("leftHiltPx")) || !(json::num(*w, "fixed_ratio", 0.0) > 0.0))
            errors.emplace_back("Invalid held weapon.");
    }
    const Dict &effects = json::rec(candidate, "effects");
    for (const char *name : REQUIRED_EFFECTS) {
        const Dict &effect = json::rec(effects, name);
        const std::string metadata = json::text(effect, "metadata");
        bool ok = image(json::text(effect, "texture")) && exists(metadata);
        if (ok) {
            // The frame list comes from the handed-over documents, not from the pack. Before they
            // arrive the atlas is empty, and a required effect fails even if its files exist.
            const Value *frames = _paperdoll_atlas(metadata).if_contains("frames");
            ok = frames && frames->is_array() && !frames->get_array().empty();
        }
        if (!ok)
            errors.push_back(std::string("Missing effect atlas: ") + name);
    }
    return errors;
}

// Validates, then installs the candidate as the active figure. On failure the active model is
// cleared and the errors are kept, while _effects and _active_gender retain their earlier values;
// callers that must not lose the current figure save it first.
bool TwoHandView::configure_two_hand(const Dict &candidate) {
    _two_hand_errors = validate_two_hand(candidate);
    if (!_two_hand_errors.empty()) {
        _two_hand.reset();
        return false;
    }
    FileSystem *pack = _pack();
    _two_hand =
        read_model(candidate, candidate.contains("paperdoll") && pack && paperdoll_look::enabled(_look()));
    _active_gender = _two_hand->gender;
    // Effects belong to the figure, so the old ones go first; otherwise a name missing from the
    // new document would keep its old art.
    _effects.clear();
    for (const auto &kv : json::rec(candidate, "effects")) {
        const Dict *e = kv.value().if_object();
        if (!e)
            continue;
        Effect effect;
        effect.texture_path = json::text(*e, "texture");
        effect.texture = _texture(effect.texture_path);
        effect.rotation_offset = json::num(*e, "rotation_offset_rad", 0.0);
        const std::string metadata = json::text(*e, "metadata");
        if (pack && !metadata.empty() && path_ok(metadata))
            for (const Value &fv : json::list(_paperdoll_atlas(metadata), "frames")) {
                const Dict *f = fv.if_object();
                if (!f)
                    continue;
                const Dict &r = json::rec(*f, "frame");
                const Dict &p = json::rec(*f, "pivot");
                // A frame without a pivot gets (0.5, 0.5), while missing rectangle fields take the
                // reader's own default.
                effect.frames.push_back(
                    EffectFrame{Rect2(float(json::num(r, "x")), float(json::num(r, "y")),
                                      float(json::num(r, "w")), float(json::num(r, "h"))),
                                Vec2(float(json::num(p, "x", 0.5)), float(json::num(p, "y", 0.5)))});
            }
        _effects[std::string(kv.key())] = std::move(effect);
    }
    return true;
}

// Builds the entry for a manifest path on first use and returns the cached one afterwards. Null
// means the manifest is not usable. The active figure is the same before and after the call,
// though effect textures loaded during the check stay in _textures.
const TwoHandView::Entry *TwoHandView::_pd_model(const std::string &path) {
    // Nothing is remembered before the documents are handed over.
    if (!_paperdoll_docs)
        return nullptr;
    if (auto it = _model_cache.find(path); it != _model_cache.end())
        return it->second.get();
    std::unique_ptr<Entry> entry;
    FileSystem *pack = _pack();
    if (pack && !path.empty() && path_ok(path)) {
        const Dict &doc = _paperdoll_docs->manifest(path);
        if (doc.contains("paperdoll")) {
            // The manifest is shared and read-only, so the changes below are made on a copy. That
            // copy is what the entry keeps and what configure_two_hand receives later.
            Dict copy = doc;
            // Baked mode lets the figure pass without hand anchors, and lets _uses_two_hand accept
            // it without a weapons table.
            copy["weapon_mode"] = "baked";
            Dict &clips = json::rec_mut(copy, "clips");
            for (auto &kv : clips) {
                if (!kv.value().is_object())
                    continue;
                // The bladeless picture replaces the body, so validation and parsing both see that
                // one. A frame lacking it gets an empty path and fails the body check.
                for (Value &fv : json::list_mut(kv.value().get_object(), "frames"))
                    if (fv.is_object())
                        fv.get_object()["body_png"] = json::text(fv.get_object(), "body_noblade_png");
            }
            // Checking a candidate must leave the active figure exactly as it was.
            std::optional<Model> kept_model = std::move(_two_hand);
            std::vector<std::string> kept_errors = std::move(_two_hand_errors);
            std::map<std::string, Effect, std::less<>> kept_effects = std::move(_effects);
            // Copied, not moved, because a failed configure_two_hand does not assign the gender.
            std::string kept_gender = _active_gender;
            const bool ok = configure_two_hand(copy);
            // The new model must be taken out before the next line puts the old one back, or it
            // would be overwritten.
            std::optional<Model> made = std::move(_two_hand);
            _two_hand = std::move(kept_model);
            _two_hand_errors = std::move(kept_errors);
            _effects = std::move(kept_effects);
            _active_gender = std::move(kept_gender);
            if (ok && made)
                entry = std::make_unique<Entry>(Entry{std::move(copy), std::move(*made)});
        }
    }
    const Entry *out = entry.get();
    // Failures are cached too, as null, so a bad manifest is not validated again at each request.
    // A call without a pack would also be remembered as null, which is why callers test _pack()
    // beforehand.
    _model_cache[path] = std::move(entry);
    return out;
}

// Returns the manifest path for the hero's outfit, or the gender's base manifest if the outfit's
// cannot be used. Empty means no paperdoll applies, for instance when the weapon is not a sword. A
// gender other than "female" counts as male.
std::string TwoHandView::_pd_wanted(const SnapshotHero &hero) {
    FileSystem *pack = _pack();
    if (!pack || !paperdoll_look::available(_look(), hero.gender) || hero.weapon_type != "sword")
        return "";
    const std::string gender = hero.gender == "female" ? "female" : "male";
    std::string path = paperdoll_look::manifest_path(_look(), hero.worn_garb, gender);
    // This asks whether the path is usable and also builds the entry, so the first request for an
    // outfit carries the cost of validating it.
    if (!_pd_model(path)) {
        path = paperdoll_look::base_manifest(gender);
        if (!_pd_model(path))
            return "";
    }
    return path;
}

std::string TwoHandView::_pd_sword_of(const SnapshotHero &hero) {
    FileSystem *pack = _pack();
    if (!pack)
        return "";
    // A sword name missing from the look's table is treated like no name and falls through to the
    // bare-hands entry.
    if (!hero.paperdoll_sword.empty() && paperdoll_look::swords(_look()).contains(hero.paperdoll_sword))
        return hero.paperdoll_sword;
    return paperdoll_look::sword_for_weapon(_look(), paperdoll_look::BARE_HANDS_WEAPON);
}

// Derives the figure's folder from its first idle frame by cutting two path parts:
// "p/garb/idle/0.png" becomes "p/garb/idle", then "p/garb", and the result is "p/garb/". A path
// with fewer than two slashes gives an empty string.
std::string TwoHandView::body_folder(const Model &model) {
    const Clip *idle = model.clip("idle");
    if (!idle || idle->frames.empty())
        return "";
    std::string path = idle->frames.front().body_png;
    for (int level = 0; level < 2; ++level) {
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            return "";
        path.resize(slash);
    }
    // The closing slash matters for prefix matching: without it, "p/garb" would also match files
    // under "p/garb2".
    return path.empty() ? "" : path + "/";
}

// Makes the active figure match the hero: first by manifest path, then by warming its art, and
// last by gender for the case where the paths agree but the genders do not.
void TwoHandView::_select_two_hand_body(const SnapshotHero &hero) {
    const std::string wanted = _pd_wanted(hero);
    const std::string gender = hero.gender == "female" ? "female" : "male";
    auto by_gender = _models_by_gender.find(gender);
    const Entry *gender_model = by_gender == _models_by_gender.end() ? nullptr : by_gender->second;
    if (wanted != _active_path) {
        // An empty wanted path falls back to the gender's base figure. With no target at all, the
        // current figure and path stay as they are.
        const Entry *target = wanted.empty() ? gender_model : _pd_model(wanted);
        if (target) {
            std::string old_folder;
            // The old folder has to be worked out while _active_path still names the old figure.
            if (!_active_path.empty())
                if (const Entry *old = _pd_model(_active_path))
                    old_folder = body_folder(old->model);
            configure_two_hand(target->document);
            // Two manifests can share a folder, and releasing it then would throw away art the new
            // figure uses.
            if (!old_folder.empty() && old_folder != body_folder(target->model))
                _pd_release(old_folder);
            _active_path = wanted;
            _active_gender = gender;
            // Clearing this makes the block below warm the new figure even when the gender is
            // unchanged.
            _warmed_gender.clear();
            _reset_motion();
            if (!wanted.empty())
                _pd_prewarm_discs(target->model);
        }
    }
    if (_warmed_gender != gender && gender_model) {
        _warmed_gender = gender;
        const Entry *active = _active_path.empty() ? nullptr : _pd_model(_active_path);
        _warm_candidate(active ? active->model : gender_model->model);
    }
    // Still needed when a male hero without a sword is followed by a female one: both want the
    // empty path, so the switch above is skipped and only the gender differs.
    if (gender == _active_gender || !gender_model)
        return;
    configure_two_hand(gender_model->document);
    _active_path.clear();
    _active_gender = gender;
    _reset_motion();
}

// Judges against the figure active now and does not switch, so a hero of the other gender gets
// false until a selection has been made.
bool TwoHandView::_uses_two_hand(const SnapshotHero &hero) const {
    if (!_two_hand)
        return false;
    const std::string gender = hero.gender == "female" ? "female" : "male";
    return gender == _active_gender && hero.weapon_type == "sword" &&
           (_two_hand->weapon_mode == "baked" || _two_hand->has_weapons);
}

const std::map<std::string, TwoHandView::Clip, std::less<>> *TwoHandView::_active_clips() const {
    return _two_hand ? &_two_hand->clips : nullptr;
}

TextureRef TwoHandView::_texture(const std::string &path) {
    if (auto it = _textures.find(path); it != _textures.end())
        return it->second;
    TextureRef texture;
    if (!path.empty() && path_ok(path))
        texture = _take_art(path);
    // An empty result is stored as well, so a path that failed is not tried again until
    // _pd_release drops it.
    _textures[path] = texture;
    return texture;
}

// Requests a background load for art not yet in _textures. It stores nothing there itself;
// _texture still has to take the picture.
void TwoHandView::_warm(const std::string &path) {
    if (path.empty() || _textures.contains(path) || !tree() || tree()->platform().headless())
        return;
    thread_load::request(thread_load::of(*this), path);
}

void TwoHandView::_warm_candidate(const Model &model) {
    for (const auto &kv : model.clips)
        for (const Frame &f : kv.second.frames) {
            _warm(f.body_png);
            if (!f.near_hand_mask.empty())
                _warm(f.near_hand_mask);
        }
}

// Drops a folder's art from the texture cache, the finished loads and the resource cache. An empty
// prefix matches any path, so without this early return it would empty the whole texture cache.
void TwoHandView::_pd_release(const std::string &prefix) {
    if (prefix.empty())
        return;
    // erase returns the next valid iterator; advancing the erased one would be undefined
    // behaviour.
    for (auto it = _textures.begin(); it != _textures.end();)
        it = starts_with(it->first, prefix) ? _textures.erase(it) : std::next(it);
    // A load still running stays open: whoever takes it later gets it whole.
    if (thread_load::Table *loads = thread_load::of(*this))
        loads->drop_done_under(prefix);
    if (ResourceCache *files = _files())
        files->release_prefix(prefix);
}

// The results of disc_rows are not used here; the calls go through the fist and handle positions
// ahead of drawing. The body grips need only the model, so they come before the pack check.
void TwoHandView::_pd_prewarm_discs(const Model &model) {
    for (const auto &kv : model.clips)
        for (const Frame &f : kv.second.frames)
            paperdoll_look::disc_rows({f.grip.x, f.grip.y}, paperdoll_look::FIST_RADIUS, BODY_IMAGE_SIDE,
                                      BODY_IMAGE_SIDE);
    FileSystem *pack = _pack();
    if (!pack)
        return;
    for (const auto &sword : paperdoll_look::swords(_look())) {
        const Dict *row = sword.value().if_object();
        if (!row)
            continue;
        for (const auto &angle : json::rec(*row, "angles")) {
            const Dict *a = angle.value().if_object();
            if (!a)
                continue;
            const Vec2 grip = vec2_of(a->if_contains("grip")).value_or(Vec2());
            paperdoll_look::disc_rows({grip.x, grip.y}, paperdoll_look::HANDLE_RADIUS, SWORD_IMAGE_SIDE,
                                      SWORD_IMAGE_SIDE);
        }
    }
}

const Dict &TwoHandView::_sword(const std::string &id) {
    static const Dict none;
    FileSystem *pack = _pack();
    if (!pack || id.empty())
        return none;
    return json::rec(paperdoll_look::swords(_look()), id);
}

// Describes the hero in a standing pose without switching the active figure. Whenever the model,
// the ready clip or the body texture is not available, the base class answers instead.
AppearanceRecord TwoHandView::appearance_preview_data(const SnapshotHero &hero) {
    const std::string gender = hero.gender == "female" ? "female" : "male";
    const Model *model = nullptr;
    if (gender == _active_gender && _two_hand)
        model = &*_two_hand;
    else if (auto it = _models_by_gender.find(gender); it != _models_by_gender.end())
        model = &it->second->model;
    FileSystem *pack = _pack();
    if (!model || hero.weapon_type != "sword" || !pack)
        return FrontMimicView::appearance_preview_data(hero);
    if (model->paperdoll) {
        // A positive garb overrides what the hero wears: garb 3 with worn_garb 7 shows 3, while
        // garb 0 shows 7. If that outfit has no usable manifest, the model chosen above stays.
        const int64_t garb = hero.garb > 0 ? hero.garb : hero.worn_garb;
        if (const Entry *e = _pd_model(paperdoll_look::manifest_path(_look(), garb, gender)))
            model = &e->model;
    }
    const Clip *ready = model->clip("ready");
    if (!ready || ready->frames.empty())
        return FrontMimicView::appearance_preview_data(hero);
    const Frame &pose = ready->frames.front();
    TextureRef body = _texture(pose.body_png);
    if (!body)
        return FrontMimicView::appearance_preview_data(hero);
    AppearanceRecord record;
    record.actor = model->actor_identity;
    record.texture = body;
    record.region = Rect2(Vec2(), body->size());
    record.pivot = pose.foot_pivot;
    record.frame = 0;
    record.action = "ready_hold";
    // The socket is measured from the feet, not the image corner: a grip at (40, 30) with a pivot
    // at (32, 60) gives (8, -30).
    record.socket = pose.grip - pose.foot_pivot;
    record.angle = 0.0;
    const Dict &sword = _sword(_pd_sword_of(hero));
    const Dict &angles = json::rec(sword, "angles");
    // Sword art exists per angle, so the pose's angle selects the nearest picture. With no key or
    // no texture, the record is still returned, with its weapon left at the defaults.
    const std::string key = paperdoll_look::nearest_angle(angles, pose.sword_angle_deg);
    if (!key.empty()) {
        const Dict &row = json::rec(angles, key);
        if (TextureRef art = _texture(json::text(row, "png"))) {
            record.weapon.family = "sword";
            record.weapon.texture = art;
            // Only the width is recorded, so the sword picture is treated as square.
            record.weapon.side = art->size().x;
            record.weapon.grip = vec2_of(row.if_contains("grip")).value_or(Vec2());
        }
    }
    return record;
}
