/*
 * Turns a fight's skill events into short-lived visual bindings and owns the sheet textures behind
 * them. The JSON record is checked into a Content, adopt installs it, and attach hangs the overlay
 * on the battle view. want then requests sheets ahead of need and, when called again with the same
 * skills, collects those that have arrived. cast, hit and proc mostly end in _bind, which gives
 * nothing until the skill's main sheet is held and refuses a key it has seen before. prune must be
 * run with the current clock, since it is what ends bindings, beam casts and ice tints.
 */
#include "presentation/legend_skill_view.h"

#include "combat/battle_snapshot.h"
#include "combat/classic_skill_runtime.h"
#include "combat/combat_events.h"
#include "engine/control.h"
#include "engine/json_geometry.h"
#include "engine/resources.h"
#include "engine/thread_load.h"
#include "engine/tree.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "presentation/arena_overlay.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/damage_readout.h"

#include <algorithm>
#include <cmath>

namespace {

// A list of [x, y, w, h] rectangles; nullopt when any entry is malformed or not positive in size.
std::optional<std::vector<Rect2>> rect_list(const Value *v) {
    // A null pointer counts as malformed, while an empty array is valid and gives an empty list.
    // Positions may be negative; just width and height must be above zero.
    if (!v || !v->is_array())
        return std::nullopt;
    std::vector<Rect2> out;
    for (const Value &item : v->get_array()) {
        if (!item.is_array() || item.get_array().size() != 4)
            return std::nullopt;
        double n[4];
        for (size_t i = 0; i < 4; ++i) {
            std::optional<double> x = json::finite_of(&item.get_array()[i]);
            if (!x)
                return std::nullopt;
            n[i] = *x;
        }
        if (!(n[2] > 0.0) || !(n[3] > 0.0))
            return std::nullopt;
        out.emplace_back(float(n[0]), float(n[1]), float(n[2]), float(n[3]));
    }
    return out;
}

// Reads a row's renderer keys; answers the first fault, empty when the row is usable.
std::string read_row(const Dict &d, LegendSkillView::Row &row, bool giant_named) {
    // The colour is the one key every row needs, with or without a giant sheet. _bind copies it
    // into the pulse, so there is no fallback for it.
    const Value *color = d.if_contains("color");
    std::optional<Color> c =
        color && color->is_string() ? Color::from_hex(color->get_string()) : std::optional<Color>{};
    if (!c)
        return "color: missing or not a colour";
    row.color = *c;
    // An absent key leaves the row's default alone and is no fault. A key that is present must be
    // finite and not negative, and `positive` also refuses zero: 0 passes for prepare_origin_x but
    // fails for strike_fps.
    auto number = [&](const char *key, double &out, bool positive) -> bool {
        const Value *v = d.if_contains(key);
        if (!v)
            return true;
        std::optional<double> n = json::finite_of(v);
        if (!n || (positive && !(*n > 0.0)) || *n < 0.0)
            return false;
        out = *n;
        return true;
    };
    // Follows the same rule as the numbers: absent keeps the default, malformed is a fault. The
    // list is replaced whole, so one bad rectangle never leaves half a list in the row.
    auto rects = [&](const char *key, std::vector<Rect2> &out) -> bool {
        const Value *v = d.if_contains(key);
        if (!v)
            return true;
        std::optional<std::vector<Rect2>> r = rect_list(v);
        if (!r)
            return false;
        out = std::move(*r);
        return true;
    };
    // Anything but a literal true reads as false, so a mistyped flag turns the feature off without
    // faulting the row.
    auto flag = [&](const char *key) {
        const Value *v = d.if_contains(key);
        return v && v->is_bool() && v->get_bool();
    };
    row.morvane_v3 = flag("morvane_v3");
    row.beam_corridor_v4 = flag("beam_corridor_v4");
    row.natural_fragment_v1 = flag("natural_fragment_v1");
    struct NumberKey {
        const char *key;
        double *out;
        bool positive;
    };
    // Zero stands for "not given" here. The key is read as a positive number, so a written zero is
    // refused below and cannot be mistaken for absence.
    double effective = 0.0;
    const NumberKey numbers[] = {{"duration", &row.duration, true},
                                 {"world_size", &row.world_size, true},
                                 {"giant_world_size", &row.giant_world_size, true},
                                 {"giant_fps", &row.giant_fps, true},
                                 {"contact_world_size", &row.contact_world_size, true},
                                 {"prepare_source_span_x", &row.prepare_source_span_x, true},
                                 {"prepare_origin_x", &row.prepare_origin_x, false},
                                 {"prepare_ground_y", &row.prepare_ground_y, false},
                                 {"strike_fps", &row.strike_fps, true},
                                 {"strike_world_size", &row.strike_world_size, true},
                                 {"strike_origin_x", &row.strike_origin_x, false},
                                 {"strike_duration", &row.strike_duration, true},
                                 {"contact_fps", &row.contact_fps, true},
                                 {"contact_ground_y", &row.contact_ground_y, false},
                                 {"curtain_visible_span", &row.curtain_visible_span, true},
                                 {"effective_frames", &effective, true}};
    // Reading stops at the first bad key and leaves the row partly filled. Both callers throw the
    // row away when a fault comes back, so a new caller must do the same.
    for (const NumberKey &k : numbers)
        if (!number(k.key, *k.out, k.positive))
            return std::string(k.key) + ": not a usable number";
    // These two may be negative and are optional in the row, so they bypass the number helper.
    // Zero is a real value for them, distinct from a missing key.
    for (const char *key : {"giant_ground_y", "giant_front_x"}) {
        if (const Value *v = d.if_contains(key)) {
            std::optional<double> n = json::finite_of(v);
            if (!n)
                return std::string(key) + ": not a number";
            (std::string_view(key) == "giant_ground_y" ? row.giant_ground_y : row.giant_front_x) = *n;
        }
    }
    struct RectKey {
        const char *key;
        std::vector<Rect2> *out;
    };
    const RectKey lists[] = {{"giant_rects", &row.giant_rects},
                             {"prepare_rects", &row.prepare_rects},
                             {"strike_rects", &row.strike_rects},
                             {"contact_rects", &row.contact_rects},
                             {"natural_fragment_rects", &row.natural_fragment_rects},
                             {"curtain_rects", &row.curtain_rects}};
    for (const RectKey &k : lists)
        if (!rects(k.key, *k.out))
            return std::string(k.key) + ": not a list of [x, y, w, h]";
    if (const Value *v = d.if_contains("strike_ground_y_by_frame")) {
        if (!v->is_array())
            return "strike_ground_y_by_frame: not a list";
        for (const Value &item : v->get_array()) {
            std::optional<double> n = json::finite_of(&item);
            if (!n)
                return "strike_ground_y_by_frame: holds something other than a number";
            row.strike_ground_y_by_frame.push_back(*n);
        }
    }
    for (const char *key : {"beam_source_start", "beam_source_end"})
        if (const Value *v = d.if_contains(key)) {
            std::optional<Vec2> p = vec2_of(v);
            if (!p)
                return std::string(key) + ": not [x, y]";
            (std::string_view(key) == "beam_source_start" ? row.beam_source_start : row.beam_source_end) = *p;
        }
    // The frame count defaults to every giant rectangle, and a given count can just shorten it.
    // With 8 rectangles, 5.9 becomes 5, 12 becomes 8 and 0.5 is raised to 1. The inner max keeps
    // the clamp's upper bound at 1 or more when there are no rectangles.
    row.effective_frames = int(row.giant_rects.size());
    if (effective > 0.0)
        row.effective_frames = std::clamp(int(effective), 1, std::max(1, int(row.giant_rects.size())));
    // The single keys are optional when read, so this is where a named giant sheet makes them
    // necessary. A row without such a sheet passes untouched.
    if (giant_named && (row.giant_rects.empty() || !(row.giant_fps > 0.0) || !(row.giant_world_size > 0.0)))
        return "giant_path: a giant sheet needs giant_rects, giant_fps and giant_world_size";
    // Tests for absence, not for zero, so a ground line at 0 is accepted.
    if (row.morvane_v3 && giant_named && !row.giant_ground_y)
        return "giant_ground_y: missing for third-generation giant art";
    // Must follow the reading of giant_front_x, so that a written value wins over the 64. Rows
    // without morvane_v3 keep it empty, which lets a reader tell "not set" from a position.
    if (!row.giant_front_x)
        row.giant_front_x = row.morvane_v3 ? 64.0 : std::optional<double>{};
    return "";
}

// Missing, not a string and empty all give nullopt, so callers have one case to handle for an
// unusable text.
std::optional<std::string> text_value(const Dict &d, const char *key) {
    const Value *v = d.if_contains(key);
    if (!v || !v->is_string() || v->get_string().empty())
        return std::nullopt;
    return std::string(v->get_string());
}

// Zero, negative and non-finite values give the fallback. A skill therefore cannot switch a
// parameter off by writing 0; it gets the default instead.
double param(const Dict &params, const char *key, double fallback) {
    const double v = json::num(params, key, fallback);
    return std::isfinite(v) && v > 0.0 ? v : fallback;
}

} // namespace

// Names the files an art really has, main sheet first. Unused kinds are empty strings and are left
// out, so nobody requests or waits for an empty path.
std::vector<std::string> LegendSkillView::ArtFiles::all() const {
    std::vector<std::string> out;
    for (const std::string *p : {&main, &giant, &curtain, &strike, &prepare})
        if (!p->empty())
            out.push_back(*p);
    return out;
}

// Skills are strict and variants lenient: the first faulty skill ends the reading, a faulty
// variant is passed over. Rows read before a fault remain in the result, so `ready`, set at the
// very end, is what tells whether the content may be used.
LegendSkillView::Content
LegendSkillView::read_content(const Dict &doc, const std::function<bool(const std::string &)> &exists) {
    Content c;
    // Switched off is no fault: the visuals are simply off.
    const Value *enabled = doc.if_contains("enabled");
    if (!enabled || !enabled->is_bool()) {
        c.fault = "enabled: not true or false";
        return c;
    }
    if (!enabled->get_bool())
        return c;
    const Value *skills = doc.if_contains("skills");
    if (!skills || !skills->is_object() || skills->get_object().empty()) {
        c.fault = "skills: missing or empty";
        return c;
    }
    for (const auto &[id, value] : skills->get_object()) {
        const std::string name(id);
        const std::string row_name = "skills[" + name + "]";
        if (!value.is_object()) {
            c.fault = row_name + ": not a record";
            return c;
        }
        const Dict &row = value.get_object();
        const std::optional<std::string> path = text_value(row, "path");
        if (!path || !exists(*path)) {
            c.fault = row_name + ".path: missing or not packaged";
            return c;
        }
        ArtFiles files;
        files.main = *path;
        // Tests for the key itself, not for a usable text. A giant_path that is present but null,
        // empty or not packaged is thus a fault, while leaving the key out is fine.
        if (row.contains("giant_path")) {
            const std::optional<std::string> giant = text_value(row, "giant_path");
            if (!giant || !exists(*giant)) {
                c.fault = row_name + ".giant_path: missing or not packaged";
                return c;
            }
            files.giant = *giant;
        }
        // These three sheets are extras. An unusable path leaves the entry empty, and the skill
        // does without that sheet instead of losing all content.
        for (auto [key, out] :
             {std::pair{"curtain_path", &files.curtain}, std::pair{"strike_path", &files.strike},
              std::pair{"prepare_path", &files.prepare}})
            if (const std::optional<std::string> v = text_value(row, key); v && exists(*v))
                *out = *v;
        Row parsed;
        if (std::string fault = read_row(row, parsed, !files.giant.empty()); !fault.empty()) {
            c.fault = row_name + "." + fault;
            return c;
        }
        c.rows[name] = std::move(parsed);
        c.paths[name] = std::move(files);
    }
    // A variant is another look for a skill and needs both a main and a giant sheet. An id already
    // used by a skill is skipped because both share `paths`, where the variant would overwrite the
    // skill's files.
    if (const Value *variants = doc.if_contains("variants"); variants && variants->is_object())
        for (const auto &[id, value] : variants->get_object()) {
            const std::string name(id);
            if (!value.is_object() || c.rows.contains(name))
                continue;
            const Dict &row = value.get_object();
            const std::optional<std::string> path = text_value(row, "path");
            const std::optional<std::string> giant = text_value(row, "giant_path");
            if (!path || !giant || !exists(*path) || !exists(*giant))
                continue;
            Row parsed;
            if (!read_row(row, parsed, true).empty())
                continue;
            c.variants[name] = std::move(parsed);
            c.paths[name] = ArtFiles{*path, *giant, "", "", ""};
        }
    // Holds just the skills, not the variants. cast looks ids up here, so a variant's id can never
    // be cast as a skill.
    c.manifest = skills->get_object();
    c.ready = true;
    return c;
}

// A missing document and one that is switched off both give content that is not ready, without an
// error. An unreadable record or a faulty row is reported with the document's path. A sheet path
// has to pass path_ok before the pack is asked for it.
LegendSkillView::Content LegendSkillView::load_content(FileSystem &pack, std::vector<std::string> &errors) {
    const content_cache::Document doc = content_cache::read_document(pack, PATH);
    Content content;
    if (doc.status == content_cache::Document::Status::Missing)
        return content;
    if (!doc.ok())
        content.fault = "not a JSON record";
    else
        content =
            read_content(doc.doc, [&pack](const std::string &p) { return path_ok(p) && pack.exists(p); });
    if (!content.ready && !content.fault.empty())
        errors.push_back(std::string(PATH) + ": " + content.fault);
    return content;
}

// Lists each sheet once even when several arts share it, since their paths may coincide. Content
// that is not ready yields an empty list.
std::vector<std::string> LegendSkillView::prefetch_paths(const Content &content, ResourceCache &files) {
    std::vector<std::string> out;
    if (!content.ready)
        return out;
    for (const auto &[id, art] : content.paths)
        for (const std::string &p : art.all())
            if (std::find(out.begin(), out.end(), p) == out.end() && files.exists(p))
                out.push_back(p);
    return out;
}

// May be called repeatedly: while the overlay exists nothing changes, not even the remembered
// view. If the overlay is gone a new one is added, but `headless` keeps the answer from the first
// call.
void LegendSkillView::attach(AtlasBattleView &view) {
    if (attached_ && overlay_)
        return;
    view_ = &view;
    if (!attached_) {
        attached_ = true;
        // A view outside any tree counts as headless, which keeps want from starting background
        // requests.
        Tree *tree = view.tree();
        headless = !tree || tree->platform().headless();
    }
    auto overlay = std::make_unique<ArenaOverlay<LegendSkillView>>(OVERLAY_NAME, *this, view);
    overlay_ = view.add(std::move(overlay));
}

// The three file hooks are filled just where empty, so hooks installed beforehand survive. The
// default ones capture `this` and read loads_ and files_ when called: a later adopt with other
// tables takes effect, but the object must stay at its address. Textures already held are not
// dropped.
void LegendSkillView::adopt(Content content, ResourceCache *files, thread_load::Table *loads) {
    content_ = std::move(content);
    files_ = files;
    loads_ = loads;
    ready = content_.ready;
    manifest = ready ? content_.manifest : Dict{};
    if (!request_file)
        request_file = [this](const std::string &p) { return thread_load::request(loads_, p); };
    if (!file_ready)
        file_ready = [this](const std::string &p) { return thread_load::ready(loads_, p); };
    if (!take_file)
        take_file = [this](const std::string &p) { return thread_load::take_texture(loads_, p, files_); };
}

Control *LegendSkillView::overlay() const {
    return static_cast<Control *>(overlay_);
}

void LegendSkillView::_request_redraw() {
    if (Control *o = overlay())
        o->queue_redraw();
}

// An id is in one map at most, because read_content skips variants named like a skill. The pointer
// leads into content_ and ends with the next adopt.
const LegendSkillView::Row *LegendSkillView::row_of(std::string_view art_id) const {
    if (auto it = content_.variants.find(art_id); it != content_.variants.end())
        return &it->second;
    if (auto it = content_.rows.find(art_id); it != content_.rows.end())
        return &it->second;
    return nullptr;
}

// Emptying seen_ together with the bindings lets the same event keys draw again. Loaded sheets and
// the wanted set stay, so nothing has to be loaded anew.
void LegendSkillView::clear() {
    bindings_.clear();
    seen_.clear();
    beam_casts_.clear();
    ice_feedback_.clear();
    pulse_born_ = -10.0;
    _request_redraw();
}

// skill_01 needs two arts because its element is known only when an event arrives, and _bind then
// switches to the ice look. Loading both beforehand means the switch finds its sheet. Without the
// variant, skill_02 serves as the ice look.
std::vector<std::string> LegendSkillView::_art_ids(std::string_view skill_id) const {
    if (skill_id == "skill_01")
        return {"skill_01", content_.variants.contains(ICE_VARIANT) ? ICE_VARIANT : "skill_02"};
    if (skill_id == "skill_23")
        return {"skill_23", "skill_02"};
    return {std::string(skill_id)};
}

// The main sheet doubles as the mark that an art is loaded. If it fails, a later call tries the
// whole art again; if just an extra sheet fails, it is not retried until the art has been evicted.
void LegendSkillView::_ensure(const std::string &art_id) {
    if (textures_.contains(art_id))
        return;
    auto it = content_.paths.find(art_id);
    if (it == content_.paths.end())
        return;
    const ArtFiles &files = it->second;
    struct Kind {
        const std::string *path;
        std::map<std::string, TextureRef, std::less<>> *into;
    };
    const Kind kinds[] = {{&files.main, &textures_},
                          {&files.giant, &giant_textures_},
                          {&files.curtain, &curtain_textures_},
                          {&files.strike, &strike_textures_},
                          {&files.prepare, &prepare_textures_}};
    TextureRef main;
    for (const Kind &k : kinds) {
        if (k.path->empty())
            continue;
        // The file leaves pending_ whether or not a texture came back, so a failed load does not
        // block a later request for it.
        TextureRef t = take_file(*k.path);
        pending_.erase(*k.path);
        if (t)
            (*k.into)[art_id] = t;
    }
}

// An unknown kind and a sheet that is not loaded both answer null, so a caller cannot tell them
// apart.
TextureRef LegendSkillView::sheet(std::string_view kind, std::string_view art_id) const {
    const std::map<std::string, TextureRef, std::less<>> *m = kind == "main"      ? &textures_
                                                              : kind == "giant"   ? &giant_textures_
                                                              : kind == "curtain" ? &curtain_textures_
                                                              : kind == "strike"  ? &strike_textures_
                                                              : kind == "prepare" ? &prepare_textures_
                                                                                  : nullptr;
    if (!m)
        return nullptr;
    const auto it = m->find(art_id);
    return it == m->end() ? nullptr : it->second;
}

// All five kinds go together. Leaving the main sheet behind would make _ensure believe the art is
// complete and never bring back the others.
void LegendSkillView::_evict(const std::string &art_id) {
    for (auto *m : {&textures_, &giant_textures_, &curtain_textures_, &strike_textures_, &prepare_textures_})
        m->erase(art_id);
}

// Meant to be called again and again with the skills in use. A changed set starts requests and
// evicts old arts; an unchanged set collects what has finished loading. Ids without any art are
// ignored.
void LegendSkillView::want(const std::vector<std::string> &skill_ids) {
    if (!ready)
        return;
    std::set<std::string, std::less<>> wanted;
    for (const std::string &id : skill_ids)
        for (const std::string &art : _art_ids(id))
            if (content_.paths.contains(art))
                wanted.insert(art);
    if (wanted == want_) {
        for (const std::string &art : want_) {
            if (textures_.contains(art))
                continue;
            const std::vector<std::string> files = content_.paths.at(art).all();
            // A file that is not pending counts as done: it was never requested, its request was
            // refused, or it has been taken. The art waits for all its files because _ensure takes
            // them in one go and would not come back for a late giant sheet.
            const bool done = std::all_of(files.begin(), files.end(), [&](const std::string &f) {
                return !pending_.contains(f) || file_ready(f);
            });
            if (done)
                _ensure(art);
        }
        return;
    }
    want_ = std::move(wanted);
    // Headless runs request nothing. Their next call with the same set finds no file pending and
    // takes the sheets directly through _ensure.
    if (!headless)
        for (const std::string &art : want_) {
            if (textures_.contains(art))
                continue;
            // pending_ gets just the requests that were accepted, and stops a sheet shared by two
            // arts from being requested twice.
            for (const std::string &f : content_.paths.at(art).all())
                if (!pending_.contains(f) && request_file(f))
                    pending_.insert(f);
        }
    // Ids are gathered from all five maps because an art can hold an extra sheet although its main
    // one failed. Collecting them first also keeps _evict from erasing out of a map that is being
    // walked.
    std::set<std::string, std::less<>> loaded;
    for (const auto *m :
         {&textures_, &giant_textures_, &curtain_textures_, &strike_textures_, &prepare_textures_})
        for (const auto &[art, t] : *m)
            loaded.insert(art);
    for (const std::string &art : loaded) {
        if (want_.contains(art))
            continue;
        // An unwanted art stays while a live binding draws with it. It is looked at again when the
        // wanted set next changes, not when the binding ends.
        const bool live = std::any_of(bindings_.begin(), bindings_.end(),
                                      [&](const Binding &b) { return b.art_id == art; });
        if (!live)
            _evict(art);
    }
}

const GameState *LegendSkillView::_game_of(const AtlasBattleView &view) {
    return view.world_game();
}

// Never fails: without content, or for an unknown skill, the defaults of Params come back, and a
// single unusable parameter falls back the same way.
LegendSkillView::Params LegendSkillView::_params_of(const AtlasBattleView &view,
                                                    std::string_view skill_id) const {
    // The fight's own content first; a view without a game reads the content it was handed.
    const Dict *skills = nullptr;
    if (const GameState *game = _game_of(view); game && game->data())
        skills = &game->data()->skills;
    else if (const ContentDB *db = view.world_content())
        skills = &db->skills;
    Params p;
    if (!skills)
        return p;
    const Value *entry = skills->if_contains(skill_id);
    if (!entry || !entry->is_object())
        return p;
    const Dict &params = json::rec(entry->get_object(), "params");
    p.projectile_speed = param(params, "projectile_speed", p.projectile_speed);
    p.range_world = param(params, "range_world", p.range_world);
    p.contact_seconds = param(params, "contact_seconds", p.contact_seconds);
    p.radius = param(params, "radius", p.radius);
    // The count is limited before the cast to int, which drops the fraction: 2.7 gives 2, 0.4
    // gives 1 and 5000 gives 1000.
    p.pulses = int(std::clamp(param(params, "pulses", p.pulses), 1.0, 1000.0));
    p.interval = param(params, "interval", p.interval);
    return p;
}

// Null means no new visual: content not ready, sheet not loaded, key already used, or the cap
// removed it. The pointer leads into bindings_, so a caller must fill in its extra fields at once,
// before another bind or prune moves the elements.
LegendSkillView::Binding *LegendSkillView::_bind(AtlasBattleView &view, const std::string &id, Point position,
                                                 const std::string &target_uid, const std::string &key,
                                                 bool passive, bool hero, std::string_view element,
                                                 bool allow_giant) {
    if (!ready)
        return nullptr;
    for (const std::string &art : _art_ids(id))
        _ensure(art);
    // Tested before the key is recorded. An event that arrives ahead of its sheet so leaves its
    // key free, and a repeat of it can still draw.
    if (!textures_.contains(id))
        return nullptr;
    if (!seen_.add(key))
        return nullptr;
    std::string art_id = id;
    if (id == "skill_01" && element == "ice")
        art_id = content_.variants.contains(ICE_VARIANT) ? ICE_VARIANT : "skill_02";
    // When the replacement look has no row, the skill's own art is used again. `id` keeps the
    // skill either way; only `art_id` names the look.
    const Row *row = row_of(art_id);
    if (!row) {
        art_id = id;
        row = row_of(id);
    }
    if (!row)
        return nullptr;
    Binding b;
    b.id = id;
    b.art_id = art_id;
    b.target_uid = target_uid;
    b.key = key;
    // Groups the bindings of one action by the part before the first colon: "a7:e3:skill_01" and
    // "a7:e4:skill_01" both give "a7". Passive procs keep the whole key, such as "proc:12", or
    // they would all fall into one group named "proc".
    b.cast_key = key.starts_with("proc:") ? key : key.substr(0, key.find(':'));
    const bool giant_art = giant_textures_.contains(art_id);
    // One live giant per action. When a cast strikes five enemies, the first binding takes the
    // giant sheet and the other four show the short burst, which is also why the duration is
    // chosen after this.
    const bool giant_taken = std::any_of(bindings_.begin(), bindings_.end(), [&](const Binding &o) {
        return o.giant && o.cast_key == b.cast_key;
    });
    b.giant = allow_giant && giant_art && !giant_taken;
    b.duration = b.giant ? row->duration : BURST_SECONDS;
    b.target = view._map_position(position);
    b.camera = view.visual_camera_offset();
    b.lane_offset = view.lane_offset();
    b.hero = hero;
    b.passive = passive;
    b.born = view._rime_clock();
    bindings_.push_back(std::move(b));
    bool kept = true;
    // Over the cap the oldest binding that is not a blizzard field goes first, and the oldest
    // field only when nothing else is left. `kept` is worked out before the erase, while the
    // iterator is still valid, and turns false if the newest entry itself is removed.
    while (bindings_.size() > BINDINGS_MAX) {
        auto it = std::find_if(bindings_.begin(), bindings_.end(),
                               [](const Binding &o) { return !o.blizzard_field(); });
        if (it == bindings_.end())
            it = bindings_.begin();
        kept = kept && std::next(it) != bindings_.end();
        bindings_.erase(it);
    }
    pulse_born_ = view._rime_clock();
    pulse_color_ = row->color;
    pulse_strength_ = passive ? 0.35 : 1.0;
    _request_redraw();
    // The cap takes the new binding itself only when every older one is a live field.
    return kept ? &bindings_.back() : nullptr;
}

// Draws just the skills that show something at the moment of casting; the others wait for hit or
// proc. Each key starts with the action's uid, so a repeated event for the same action adds
// nothing.
void LegendSkillView::cast(AtlasBattleView &view, const SkillEvent &payload) {
    if (!ready)
        return;
    const std::string &id = payload.id;
    if (!manifest.contains(id))
        return;
    const std::string &uid = payload.skill_action_uid;
    const Point position = payload.position;
    const Point target = payload.target_position;
    static const std::set<std::string, std::less<>> SELF = {"skill_03", "skill_05", "skill_06",
                                                            "skill_10", "skill_20", "skill_21"};
    if (SELF.contains(id)) {
        _bind(view, id, position, "", uid + ":self", false, true);
    } else if (id == "skill_11") {
        // The two visuals need different key endings, or seen_ would refuse the second. The
        // passive one is bound last, so the pulse ends at its weaker strength.
        _bind(view, id, target, payload.target_uid, uid + ":mark");
        _bind(view, id, position, "", uid + ":wraith", true, true);
    } else if (id == "skill_22") {
        // The starting point is kept in the event's own coordinates, unlike `target`, which _bind
        // has already passed through _map_position. The uid is prefixed, so it names the
        // projectile and not an enemy.
        if (Binding *b = _bind(view, id, position, "projectile:" + uid, uid + ":projectile")) {
            const Params p = _params_of(view, id);
            b->travel_from = position;
            b->travel_speed = p.projectile_speed;
            b->travel_range = p.range_world;
            b->cast_visual = true;
        }
    } else if (id == "skill_23") {
        if (Binding *b = _bind(view, id, target, "field:" + uid, uid + ":field")) {
            b->cast_visual = true;
            b->canonical_center = target;
        }
    } else if (id == "skill_24") {
        // The beam makes no binding here. Its origin and reach are stored under the action until
        // the contact time and the row's duration have passed: cast at 10 with 0.5 and 0.8, it is
        // dropped at 11.3.
        const Row *row = row_of(id);
        if (row && row->beam_corridor_v4) {
            const Params p = _params_of(view, id);
            beam_casts_[uid] =
                BeamCast{position, p.range_world, view._rime_clock() + p.contact_seconds + row->duration};
        }
    } else if (id == "skill_25") {
        // The aim lives exactly as long as the wait for contact, so it replaces the duration _bind
        // chose and takes no giant. `prepare` is what allows prune to cancel it early. The pulse
        // is weakened afterwards because _bind has just set it to full strength.
        if (Binding *b = _bind(view, id, target, "aim:" + uid, uid + ":aim", false, false, {}, false)) {
            const Params p = _params_of(view, id);
            b->prepare = true;
            b->duration = p.contact_seconds;
            b->prepare_world_center = target;
            b->prepare_world_radius = p.radius;
            b->prepare_action_uid = uid;
            pulse_strength_ = 0.35;
        }
    }
}

// Hits on the hero and hits without damage draw nothing. The negated comparison also turns away an
// amount that is not a number.
void LegendSkillView::hit(AtlasBattleView &view, const HitEvent &payload) {
    if (!ready)
        return;
    const std::string &skill = payload.skill_id;
    if (skill.empty() || payload.is_hero() || !(payload.amount > 0.0))
        return;
    // Recorded before binding, so the tint does not depend on a loaded sheet or an unused key.
    // Later hits of the same field on one enemy bind nothing new but still reach it.
    if (skill == "skill_23")
        _record_ice_tint(view, payload);
    const std::string &uid = payload.skill_action_uid;
    const std::string &target_uid = payload.target_uid;
    const Point at = payload.position;
    // These four have their own visuals for the cast as a whole, so their single hits stay with
    // the small burst.
    const bool giant =
        skill != "skill_22" && skill != "skill_23" && skill != "skill_24" && skill != "skill_25";
    // The target is part of the key: one action draws once for each enemy, and further hits on the
    // same enemy are swallowed.
    Binding *b = _bind(view, skill, at, target_uid, uid + ":" + target_uid + ":" + skill, false, false,
                       payload.element, giant);
    // Without the strike sheet the binding simply stays an ordinary burst, and a refused binding
    // gets no strike either.
    if (b && skill == "skill_25" && strike_textures_.contains(b->art_id))
        _make_strike(view, *b, payload.skill_action_uid, payload.position);
}

void LegendSkillView::proc(AtlasBattleView &view, const SkillProcEvent &payload) {
    if (!ready)
        return;
    const std::string &id = payload.id;
    const std::string &phase = payload.phase;
    // A pulse goes to its own update and returns before the generic area binding below.
    if (id == "skill_23" && phase == "blizzard_pulse") {
        _pulse_update(view, payload);
        return;
    }
    // Has to come before the next test, which looks into strike_textures_ and would miss a sheet
    // that has arrived but not yet been taken.
    for (const std::string &art : _art_ids(id))
        _ensure(art);
    // With the strike sheet at hand, hit draws the strike itself, so an area burst would double
    // it. Without the sheet the proc goes on and draws that burst.
    if (id == "skill_25" && phase == "storm_contact" && strike_textures_.contains("skill_25"))
        return;
    if (id == "skill_24" && phase == "beam_contact") {
        if (const Row *row = row_of("skill_24"); row && row->beam_corridor_v4) {
            _beam_ray(view, payload);
            return;
        }
    }
    ++serial_;
    const bool passive = payload.passive;
    // Each passive proc gets a fresh number and always counts as new. Active ones share
    // "uid:area", so one action shows a single area visual however often it procs.
    const std::string key = passive ? "proc:" + std::to_string(serial_) : payload.skill_action_uid + ":area";
    const std::string &target_uid = payload.target_uid;
    const Point at = payload.position;
    _bind(view, id, at, target_uid, key, passive, target_uid.empty());
}

// Works before attach too: without a view or game, just the time limits apply. A limit counts as
// reached when equal, so a binding born at 10 with 0.5 seconds is gone at 10.5.
void LegendSkillView::prune(double now) {
    const GameState *game = view_ ? _game_of(*view_) : nullptr;
    std::erase_if(ice_feedback_, [&](const auto &entry) { return entry.second.until <= now; });
    // A tint also ends early when its enemy has left the fight or is no longer an eligible target
    // for the blizzard around the recorded centre.
    if (game && overlay_)
        std::erase_if(ice_feedback_, [&](const auto &entry) {
            const auto &[uid, record] = entry;
            const auto it = std::find_if(game->combat().enemies.begin(), game->combat().enemies.end(),
                                         [&](const Enemy &e) { return e.uid == uid; });
            return it == game->combat().enemies.end() ||
                   !classic_skill_runtime::blizzard_target_is_eligible(*game, *it, record.center);
        });
    std::erase_if(beam_casts_, [&](const auto &entry) { return entry.second.until <= now; });
    bool aim_dropped = false;
    // Walks from the back so that an erase does not shift the entries still to be visited. The
    // decrement inside the condition lets the unsigned index stop cleanly after 0.
    for (size_t i = bindings_.size(); i-- > 0;) {
        const Binding &b = bindings_[i];
        const bool aged = now - b.born >= b.duration;
        // An aim disappears before its time when combat no longer has the matching stormfall
        // pending, so no marker remains for a strike that will not come.
        const bool cancelled = b.prepare && view_ && !_stormfall_prepare_pending(view_->world_combat(), b);
        if (aged || cancelled) {
            // Noted before the erase, which ends the reference `b`. The flag forces one more
            // redraw, without which a dropped aim that was the last binding could stay on screen.
            aim_dropped = aim_dropped || b.prepare;
            bindings_.erase(bindings_.begin() + std::ptrdiff_t(i));
        }
    }
    // The overlay repaints while visuals live, also on frames the view itself does not redraw.
    if (aim_dropped || !bindings_.empty())
        _request_redraw();
}
