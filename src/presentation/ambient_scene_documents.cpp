/*
 * Turns four packaged JSON documents into typed settings for scene layers, or into none plus error
 * lines. `load` passes a path and a reader to `ambient_doc_load`, which fetches the document; the
 * reader goes through `ambient_doc_read`, which tests `enabled` and then fills the result by way
 * of an `AmbientDocReader`. They all append to one error list, and a record counts as good when
 * that list did not grow while it was read. Checking goes on after a bad field, so one load can
 * report several faults.
 */
#include "presentation/ambient_scene_documents.h"

#include "game/content_cache.h"

#include <cmath>

namespace ambient_scene_documents {

namespace {

// The field checks of one record (the document itself or an `items` row); each failed check adds
// `file: where.field: what` and leaves the member as it was.
class AmbientDocReader {
public:
    // The record and the error list are held by reference and the file name as a view, so all
    // three must outlive the reader. `where` is a ready prefix: "items[2]." joined with "id"
    // reports as "items[2].id".
    AmbientDocReader(const Dict &d, std::string_view file, std::string where,
                     std::vector<std::string> &errors)
        : d_(d), file_(file), where_(std::move(where)), errors_(errors), before_(errors.size()) {}

    // Compares with the size at construction, so errors from earlier documents do not count: a
    // reader that began at 3 errors turns unclean at the fourth.
    bool clean() const { return errors_.size() == before_; }
    void fault(std::string_view field, std::string_view what) {
        errors_.push_back(std::string(file_) + ": " + where_ + std::string(field) + ": " + std::string(what));
    }
    // A text that must be there.
    void text(std::string_view key, std::string &out) {
        const Value *v = d_.if_contains(key);
        if (!v)
            fault(key, "missing");
        else if (!v->is_string())
            fault(key, "not a text");
        else
            out = std::string(v->get_string());
    }
    // A packaged file's path that must be there.
    void path(std::string_view key, std::string &out) {
        // Stricter than `text`, which accepts an empty string.
        const Value *v = d_.if_contains(key);
        if (!v)
            fault(key, "missing");
        else if (!v->is_string() || v->get_string().empty() || !path_ok(v->get_string()))
            fault(key, "not a path inside the packaged root");
        else
            out = std::string(v->get_string());
    }
    // An optional finite number.
    void number(std::string_view key, double &out, double lo = -1e9, double hi = 1e9) {
        const Value *v = d_.if_contains(key);
        if (!v)
            return;
        const std::optional<double> n = json::finite_of(v);
        // Both bounds are allowed values. With a range of 0 to 1, an alpha of 1 is taken, while
        // 1.5 is reported and leaves the default in place.
        if (!n || *n < lo || *n > hi)
            fault(key, "not a number");
        else
            out = *n;
    }
    void number(std::string_view key, std::optional<double> &out, double lo, double hi) {
        double n = 0.0;
        const size_t before = errors_.size();
        number(key, n, lo, hi);
        // Set only when the key exists and passed, so an absent key leaves the optional as it was
        // instead of storing the local 0.
        if (d_.contains(key) && errors_.size() == before)
            out = n;
    }
    // An optional count of frames.
    void count(std::string_view key, int64_t &out) {
        // Seeded with the current count, so an absent key passes the checks below and writes the
        // same value back. A given 12.0 is stored as 12, and 12.5 is a fault.
        double n = double(out);
        const size_t before = errors_.size();
        number(key, n, 0.0, 1e6);
        if (errors_.size() != before)
            return;
        if (n != std::floor(n))
            fault(key, "not a whole number");
        else
            out = int64_t(n);
    }
    // A pair of finite numbers; `needed` makes a missing one a fault, `sizes` demands both above 0.
    void pair(std::string_view key, Vec2 &out, bool needed, bool sizes) {
        const Value *v = d_.if_contains(key);
        if (!v) {
            if (needed)
                fault(key, "missing");
            return;
        }
        const List *l = v->if_array();
        std::optional<double> x, y;
        if (l && l->size() == 2) {
            x = json::finite_of(&(*l)[0]);
            y = json::finite_of(&(*l)[1]);
        }
        // A wrong type or length leaves `x` and `y` unset and ends here too. [64, 0] passes as
        // plain numbers but fails when `sizes` is set; [64, 96, 1] fails either way.
        if (!x || !y || (sizes && (!(*x > 0.0) || !(*y > 0.0))))
            fault(key, sizes ? "not a pair of sizes" : "not a pair of numbers");
        else
            out = Vec2(float(*x), float(*y));
    }
    // An optional list of stage numbers.
    void stages(std::string_view key, std::vector<int64_t> &out) {
        const Value *v = d_.if_contains(key);
        if (!v)
            return;
        const List *l = v->if_array();
        // Collected apart from `out`, so a bad element late in the list cannot leave it half
        // replaced.
        std::vector<int64_t> read;
        if (l)
            for (const Value &e : *l) {
                const std::optional<double> n = json::finite_of(&e);
                if (!n || *n != std::floor(*n) || std::abs(*n) >= 1e15) {
                    // A null `l` doubles as the failure mark, giving a non-list and a bad element
                    // the same single fault. For [1, 2.5] the 1 is read, 2.5 clears `l`, and `out`
                    // keeps its old stages. The size limit in the test above keeps the conversion
                    // to `int64_t` in range.
                    l = nullptr;
                    break;
                }
                read.push_back(int64_t(*n));
            }
        if (!l)
            fault(key, "not a list of stage numbers");
        else
            out = std::move(read);
    }
    // Null for an absent key and for a wrong type, but only the wrong type is a fault; callers
    // simply skip their loop.
    const List *list(std::string_view key) {
        const Value *v = d_.if_contains(key);
        if (v && !v->is_array())
            fault(key, "not a list");
        return v ? v->if_array() : nullptr;
    }

private:
    const Dict &d_;
    std::string_view file_;
    std::string where_;
    std::vector<std::string> &errors_;
    size_t before_;
};

// Whether the document asks for its layer: `enabled` true. Left out it is off; another type is a fault.
bool ambient_doc_switched_on(const Dict &doc, std::string_view file, std::vector<std::string> &errors) {
    const Value *enabled = doc.if_contains("enabled");
    if (enabled && !enabled->is_bool())
        errors.push_back(std::string(file) + ": enabled: not true or false");
    return enabled && enabled->is_bool() && enabled->get_bool();
}

// A whole document when it asks for its layer, its fields read by `fill`; none when it is off or has
// a fault.
template <class Doc, class Fill>
std::optional<Doc> ambient_doc_read(const Dict &doc, std::string_view file, std::vector<std::string> &errors,
                                    Fill fill) {
    // Returns before any field is read, so a document that is switched off may have missing or
    // malformed fields without adding errors.
    if (!ambient_doc_switched_on(doc, file, errors))
        return std::nullopt;
    AmbientDocReader r(doc, file, "", errors);
    Doc out;
    fill(r, out);
    return r.clean() ? std::optional<Doc>(std::move(out)) : std::nullopt;
}

// A sprite's place in its scene and its frames, after its picture.
void ambient_doc_frames(AmbientDocReader &r, SpritePlacement &out) {
    // Neither pair is required or tested for sign, so zero and negative coordinates are accepted.
    r.pair("source_anchor", out.anchor, false, false);
    r.pair("raw_pivot", out.pivot, false, false);
    r.number("uniform_source_scale", out.source_scale);
    r.number("fps", out.fps);
    r.count("frame_count", out.frame_count);
}

std::optional<ObjectRow> ambient_doc_row(const Dict &row, std::string_view file, std::string where, Vec2 cell,
                                         std::vector<std::string> &errors) {
    AmbientDocReader r(row, file, std::move(where), errors);
    ObjectRow out;
    r.text("id", out.id);
    // Tested only while the row is clean: a missing or mistyped `id` has already been reported and
    // would otherwise gain a second fault.
    if (r.clean() && out.id.empty())
        r.fault("id", "empty");
    r.path("texture", out.texture);
    r.pair("atlas_size", out.atlas_size, true, true);
    out.cell = cell;
    // A zero `cell` argument means the rows share no common cell, so this row must bring its own.
    // With any other value the row's `cell` key is not read.
    if (cell == Vec2())
        r.pair("cell", out.cell, true, true);
    ambient_doc_frames(r, out);
    r.stages("stages", out.stages);
    return r.clean() ? std::optional<ObjectRow>(std::move(out)) : std::nullopt;
}

template <class Doc, class Read>
std::optional<Doc> ambient_doc_load(FileSystem &pack, const char *path, Read read,
                                    std::vector<std::string> &errors) {
    const content_cache::Document doc = content_cache::read_document(pack, path);
    // A missing file is no error: the layer is just absent. A file that is there but cannot be
    // read as a record does add one.
    if (doc.status == content_cache::Document::Status::Missing)
        return std::nullopt;
    if (!doc.ok()) {
        errors.push_back(std::string(path) + ": file: not a JSON record");
        return std::nullopt;
    }
    return read(doc.doc, path, errors);
}

} // namespace

std::optional<BelfryPatches> read_belfry_patches(const Dict &doc, std::string_view file,
                                                 std::vector<std::string> &errors) {
    return ambient_doc_read<BelfryPatches>(doc, file, errors, [](AmbientDocReader &r, BelfryPatches &out) {
        r.path("texture", out.texture);
        r.text("scene", out.scene);
        r.number("fps", out.fps);
        r.count("frame_count", out.frame_count);
        r.number("alpha", out.alpha, 0.0, 1.0);
        r.number("low_alpha", out.low_alpha, 0.0, 1.0);
        if (const List *rects = r.list("source_rects"))
            for (size_t i = 0; i < rects->size(); ++i) {
                const List *q = (*rects)[i].if_array();
                std::optional<double> n[4];
                if (q && q->size() == 4)
                    for (size_t k = 0; k < 4; ++k)
                        n[k] = json::finite_of(&(*q)[k]);
                if (!n[0] || !n[1] || !n[2] || !n[3]) {
                    r.fault("source_rects[" + std::to_string(i) + "]", "not four numbers");
                    // Goes on to the next rectangle, so every malformed one is reported by its
                    // index; the document is refused at the end all the same.
                    continue;
                }
                // The list holds two corners, while the rectangle takes a corner and a size: [10,
                // 20, 50, 80] becomes position 10, 20 and size 40, 60.
                out.source_rects.emplace_back(float(*n[0]), float(*n[1]), float(*n[2] - *n[0]),
                                              float(*n[3] - *n[1]));
            }
    });
}

std::optional<BelfryLantern> read_belfry_lantern(const Dict &doc, std::string_view file,
                                                 std::vector<std::string> &errors) {
    return ambient_doc_read<BelfryLantern>(doc, file, errors, [](AmbientDocReader &r, BelfryLantern &out) {
        r.path("texture", out.texture);
        r.text("source_scene", out.source_scene);
        ambient_doc_frames(r, out);
    });
}

std::optional<SceneObjects> read_scene_objects(const Dict &doc, std::string_view file, Vec2 cell, double fps,
                                               std::vector<std::string> &errors) {
    return ambient_doc_read<SceneObjects>(doc, file, errors, [&](AmbientDocReader &r, SceneObjects &out) {
        // Set before the optional `fps` key is read, so the caller's rate stands unless the
        // document gives its own.
        out.fps = fps;
        r.text("source_scene", out.source_scene);
        r.text("source_scene_sha256", out.source_scene_sha256);
        r.number("fps", out.fps);
        r.stages("stages", out.stages);
        if (const List *items = r.list("items"))
            for (size_t i = 0; i < items->size(); ++i) {
                const std::string where = "items[" + std::to_string(i) + "]";
                if (const Dict *row = (*items)[i].if_object()) {
                    // Row faults land in the same list the document's reader measures, so one bad
                    // row makes the whole document none, though the remaining rows are still
                    // checked.
                    if (std::optional<ObjectRow> o = ambient_doc_row(*row, file, where + ".", cell, errors))
                        out.items.push_back(std::move(*o));
                } else {
                    r.fault(where, "not a record");
                }
            }
    });
}

// The documents are read independently: a fault in one leaves its own member empty and the others
// still load, with the errors gathered in reading order.
Set load(FileSystem &pack) {
    Set set;
    set.belfry_patches =
        ambient_doc_load<BelfryPatches>(pack, BELFRY_PATCHES, read_belfry_patches, set.errors);
    set.belfry_lantern =
        ambient_doc_load<BelfryLantern>(pack, BELFRY_LANTERN, read_belfry_lantern, set.errors);
    set.belfry_objects = ambient_doc_load<SceneObjects>(
        pack, BELFRY_OBJECTS,
        [](const Dict &d, std::string_view f, std::vector<std::string> &e) {
            // The wrapper supplies the shared cell and default rate, fitting the reader to the
            // three arguments `ambient_doc_load` passes.
            return read_scene_objects(d, f, BELFRY_PROP_CELL, BELFRY_PROPS_FPS, e);
        },
        set.errors);
    set.mire_objects = ambient_doc_load<SceneObjects>(
        pack, MIRE_OBJECTS,
        [](const Dict &d, std::string_view f, std::vector<std::string> &e) {
            // The zero cell makes `cell` a required key in each row of this document.
            return read_scene_objects(d, f, Vec2(), MIRE_TICK_FPS, e);
        },
        set.errors);
    return set;
}

} // namespace ambient_scene_documents
