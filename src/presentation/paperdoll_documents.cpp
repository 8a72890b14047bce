/*
 * Gathers the paper-doll manifests and the effect atlases they name into one Set, dropping the
 * figures that fail their checks. load reads the manifests first, then the atlases named in them,
 * and only then checks, because an effect's check looks into the loaded atlas. Faults are gathered
 * as texts in errors and do not end the load. The Set's two lookups give an empty record for an
 * unknown path, so callers need no null test.
 */
#include "presentation/paperdoll_documents.h"

#include "combat/paperdoll_look.h"
#include "engine/json_geometry.h"
#include "engine/resources.h"
#include "game/content_cache.h"
#include "presentation/two_hand_view.h"

#include <algorithm>
#include <cmath>

namespace paperdoll_documents {

namespace {

const Dict &paperdoll_doc_of(const std::map<std::string, Dict, std::less<>> &docs, std::string_view path) {
    // Static because a reference to it is returned and must outlive the call.
    static const Dict none;
    auto it = docs.find(path);
    return it == docs.end() ? none : it->second;
}

// Reads `path` into `into`; a missing file is left out, a broken one is a problem.
void paperdoll_doc_read(FileSystem &pack, const std::string &path,
                        std::map<std::string, Dict, std::less<>> &into, std::vector<std::string> &errors) {
    // An empty or unacceptable path is passed over without a problem being reported, just as a
    // missing file is.
    if (path.empty() || !path_ok(path))
        return;
    content_cache::Document doc = content_cache::read_document(pack, path);
    if (doc.status == content_cache::Document::Status::Missing)
        return;
    if (!doc.ok()) {
        errors.push_back(path + ": not a JSON record");
        return;
    }
    into.emplace(path, std::move(doc.doc));
}

// A whole number of `d` at `key` within [lo, hi); none for anything else.
std::optional<int64_t> paperdoll_doc_frame(const Dict &d, std::string_view key, int64_t lo, int64_t hi) {
    // hi itself is excluded, so a frame count can be passed as it is: with bounds 1 and 5, the
    // values 1 to 4 pass, while 0, 5 and 2.5 give none.
    const std::optional<double> n = json::finite_of(d, key);
    if (!n || *n != std::floor(*n) || *n < double(lo) || *n >= double(hi))
        return std::nullopt;
    return int64_t(*n);
}

// The fields a figure is built from, as `file: table[row].field: what`. The pictures the fields name
// are looked for when the figure is built.
std::vector<std::string> paperdoll_doc_figure_faults(const std::string &file, const Dict &manifest,
                                                     const Set &set) {
    std::vector<std::string> out;
    // Faults are collected rather than ending the check, so one pass can report many, each in a
    // form such as "file: clips[run].frames[3].footPivotPx: not a pair of numbers".
    auto fault = [&](const std::string &field, const char *what) {
        out.push_back(file + ": " + field + ": " + what);
    };
    auto picture = [](const Value *v) {
        return v && v->is_string() && path_ok(v->get_string()) && is_image_path(v->get_string());
    };
    const Value *schema = manifest.if_contains("schema_version");
    if (!schema || json::number_of(*schema) != 2.0)
        fault("schema_version", "not 2");
    const Dict &clips = json::rec(manifest, "clips");
    for (const char *name : TwoHandView::REQUIRED_CLIPS) {
        const std::string row = std::string("clips[") + name + "]";
        const Value *clip_value = clips.if_contains(name);
        const Dict *clip = clip_value ? clip_value->if_object() : nullptr;
        const Value *frames_value = clip ? clip->if_contains("frames") : nullptr;
        const List *frames = frames_value ? frames_value->if_array() : nullptr;
        // Without frames the later checks have no count to compare with, and clip may be null, so
        // this clip is checked no further.
        if (!frames || frames->empty()) {
            fault(row + ".frames", "missing or empty");
            continue;
        }
        for (size_t i = 0; i < frames->size(); ++i) {
            const std::string where = row + ".frames[" + std::to_string(i) + "]";
            const Dict *frame = (*frames)[i].if_object();
            if (!frame) {
                fault(where, "not a record");
                continue;
            }
            if (!picture(frame->if_contains("body_noblade_png")))
                fault(where + ".body_noblade_png", "not a picture's path");
            if (!vec2_of(frame->if_contains("footPivotPx")))
                fault(where + ".footPivotPx", "not a pair of numbers");
            // The mask may be absent; only a value of another type is a fault.
            if (const Value *mask = frame->if_contains("nearHandMaskPng"); mask && !mask->is_string())
                fault(where + ".nearHandMaskPng", "not a text");
        }
        const int64_t count = int64_t(frames->size());
        const std::string_view n(name);
        // The first frame is refused as a contact frame, so a combo clip needs at least two frames
        // to pass.
        if (n.starts_with("combo") && !paperdoll_doc_frame(*clip, "contact_frame", 1, count))
            fault(row + ".contact_frame", "not a frame of the clip after the first");
        // An absent number is read as 0 and fails the same test as a zero or negative one.
        if (n == "run" && !(json::finite_of(*clip, "stride_world").value_or(0.0) > 0.0))
            fault(row + ".stride_world", "not a number above 0");
        if (n == "death") {
            if (!(json::finite_of(*clip, "fps").value_or(0.0) > 0.0))
                fault(row + ".fps", "not a number above 0");
            // Unlike a combo's contact, the release may fall on frame 0.
            if (!paperdoll_doc_frame(*clip, "release_frame", 0, count))
                fault(row + ".release_frame", "not a frame of the clip");
        }
    }
    const Dict &effects = json::rec(manifest, "effects");
    for (const char *name : TwoHandView::REQUIRED_EFFECTS) {
        const std::string row = std::string("effects[") + name + "]";
        const Value *effect_value = effects.if_contains(name);
        const Dict *effect = effect_value ? effect_value->if_object() : nullptr;
        if (!effect) {
            fault(row, "missing");
            continue;
        }
        if (!picture(effect->if_contains("texture")))
            fault(row + ".texture", "not a picture's path");
        // An atlas that was missing or unreadable comes back as an empty record, so it shows up
        // here as a fault of each figure that uses it.
        const Value *frames = set.atlas(json::text(*effect, "metadata")).if_contains("frames");
        if (!frames || !frames->is_array() || frames->get_array().empty())
            fault(row + ".metadata", "not an atlas with frames");
    }
    return out;
}

} // namespace

const Dict &Set::manifest(std::string_view path) const {
    return paperdoll_doc_of(manifests, path);
}

const Dict &Set::atlas(std::string_view path) const {
    return paperdoll_doc_of(atlases, path);
}

Set load(FileSystem &pack, std::vector<std::string> &errors) {
    Set out;
    // The garb manifests are found by name in the folder; the two base figures even where it cannot be
    // listed.
    std::vector<std::string> paths = {paperdoll_look::MALE_BASE, paperdoll_look::FEMALE_BASE};
    // A folder that cannot be listed counts as empty. The search in paths keeps a base figure
    // found in the folder from being queued twice.
    for (const std::string &name : pack.list(FOLDER).value_or(std::vector<std::string>{}))
        if (const std::string path = std::string(FOLDER) + "/" + name;
            name.ends_with(".json") && std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(path);
    for (const std::string &path : paths)
        paperdoll_doc_read(pack, path, out.manifests, errors);
    // The figures share their atlases: each is read, and each fault said, once.
    std::vector<std::string> atlases;
    // Atlases are taken from every manifest read, even one that is dropped further down.
    for (const auto &[path, manifest] : out.manifests)
        for (const auto &effect : json::rec(manifest, "effects"))
            if (const Dict *e = effect.value().if_object())
                if (std::string atlas = json::text(*e, "metadata");
                    std::find(atlases.begin(), atlases.end(), atlas) == atlases.end())
                    atlases.push_back(std::move(atlas));
    for (const std::string &path : atlases)
        paperdoll_doc_read(pack, path, out.atlases, errors);
    // A figure with a broken field is left out: only that figure is off.
    for (auto it = out.manifests.begin(); it != out.manifests.end();) {
        // A manifest with no paperdoll key is kept unchecked. The checks read only atlases from
        // the Set, so erasing manifests during the walk does not affect them.
        const std::vector<std::string> faults = it->second.contains("paperdoll")
                                                    ? paperdoll_doc_figure_faults(it->first, it->second, out)
                                                    : std::vector<std::string>{};
        errors.insert(errors.end(), faults.begin(), faults.end());
        // erase gives the iterator after the removed entry, so the loop header must not step it as
        // well.
        it = faults.empty() ? std::next(it) : out.manifests.erase(it);
    }
    return out;
}

} // namespace paperdoll_documents
