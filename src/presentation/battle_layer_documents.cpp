/*
 * Turns packaged JSON documents into typed records and collects faults in a list instead of
 * stopping at the first one. `load` takes each path through `layer_doc_load`, which calls the
 * matching `read_*` function; that one tests the switch and then runs a lambda over a
 * `LayerDocReader`, copying checked fields into the record. The readers made for one document,
 * nested ones included, append to the same fault list. `layer_doc_record` compares the length of
 * that list before and after the lambda, and this alone decides whether the record is kept.
 */
#include "presentation/battle_layer_documents.h"

#include "engine/json_geometry.h"
#include "game/content_cache.h"

#include <cmath>
#include <sstream>

namespace battle_layer_documents {

namespace {

// A bound as an author wrote it: 8, 0.01, -400.
std::string layer_doc_number(double n) {
    // Default stream formatting drops trailing zeros, so a fault says "from 0.05 to 60", where
    // std::to_string would print 0.050000 and 60.000000.
    std::ostringstream out;
    out << n;
    return out.str();
}

// The field checks of one row; each failed check adds a fault and answers none.
class LayerDocReader {
public:
    // The row and the fault list are held by reference and must outlive the reader; only the name
    // is its own copy.
    LayerDocReader(const Dict &row, std::string name, std::vector<Fault> &faults)
        : row_(row), name_(std::move(name)), faults_(faults) {}

    void fault(std::string_view field, std::string what) {
        faults_.push_back({name_, std::string(field), std::move(what)});
    }
    // Reports a missing key itself, so callers that get null return without adding a second fault
    // for the same field.
    const Value *field(std::string_view key) {
        const Value *v = row_.if_contains(key);
        if (!v)
            fault(key, "is missing");
        return v;
    }
    // A finite number within [lo, hi].
    std::optional<double> number(std::string_view key, double lo, double hi) {
        const Value *v = field(key);
        if (!v)
            return std::nullopt;
        const std::optional<double> n = json::finite_of(v);
        // Both bounds are allowed values: for 0 to 1, exactly 1 passes and 1.01 is a fault.
        if (!n || *n < lo || *n > hi) {
            fault(key, "is not a number from " + layer_doc_number(lo) + " to " + layer_doc_number(hi));
            return std::nullopt;
        }
        return n;
    }
    // A whole number within [lo, hi].
    std::optional<int> whole(std::string_view key, int lo, int hi) {
        // The range test comes first, and since its bounds are ints, the later cast to int cannot
        // overflow. With bounds 1 to 64, 2.5 passes here and fails the floor test below, while 70
        // gets only the range fault.
        const std::optional<double> n = number(key, lo, hi);
        if (n && *n != std::floor(*n)) {
            fault(key, "is not a whole number");
            return std::nullopt;
        }
        return n ? std::optional<int>(int(*n)) : std::nullopt;
    }
    // Two finite numbers within [lo, hi] each.
    std::optional<Vec2> pair(const Value *v, std::string_view key, double lo, double hi) {
        // Null means `field` has already reported the key as missing.
        if (!v)
            return std::nullopt;
        const std::optional<Vec2> p = vec2_of(v);
        if (!p || p->x < lo || p->x > hi || p->y < lo || p->y > hi) {
            fault(key,
                  "is not a pair of numbers from " + layer_doc_number(lo) + " to " + layer_doc_number(hi));
            return std::nullopt;
        }
        return p;
    }
    // Looks the key up in the row. The overload above takes the value directly, so a list element
    // can be checked under a made-up key such as "offsets[1]".
    std::optional<Vec2> pair(std::string_view key, double lo, double hi) {
        return pair(field(key), key, lo, hi);
    }
    // A packaged file's path inside the root.
    std::optional<std::string> path(std::string_view key) {
        const Value *v = field(key);
        if (!v)
            return std::nullopt;
        // The type test has to come first, because the string is only read once the value is known
        // to be one.
        if (!v->is_string() || v->get_string().empty() || !path_ok(v->get_string())) {
            fault(key, "is not a path inside the packaged root");
            return std::nullopt;
        }
        return std::string(v->get_string());
    }
    // A record under `key`.
    const Dict *record(std::string_view key) {
        const Value *v = field(key);
        if (v && !v->is_object()) {
            fault(key, "is not a record");
            return nullptr;
        }
        // Points into the row itself, so it is good only while the parsed document lives.
        return v ? &v->get_object() : nullptr;
    }

private:
    const Dict &row_;
    std::string name_;
    std::vector<Fault> &faults_;
};

// A value that passed its check goes straight into its member; a fault anywhere drops the whole row,
// so a failed one needs nothing.
template <class T> void layer_doc_keep(const std::optional<T> &value, T &member) {
    if (value)
        member = *value;
}

// Whether the document asks for its layer: `enabled` true. A flag of another type is a fault.
bool layer_doc_switched_on(const Dict &doc, std::vector<Fault> &faults) {
    // False comes back both for a layer switched off and for a broken flag; only the fault list
    // tells them apart.
    const Value *enabled = doc.if_contains("enabled");
    if (!enabled) {
        faults.push_back({"", "enabled", "is missing"});
        return false;
    }
    if (!enabled->is_bool()) {
        faults.push_back({"", "enabled", "is not true or false"});
        return false;
    }
    return enabled->get_bool();
}

// One record read by `fill` through a reader of its fields: none when any of them adds a fault.
template <class Record, class Fill>
std::optional<Record> layer_doc_record(const Dict &row, std::string name, std::vector<Fault> &faults,
                                       Fill fill) {
    // The list may already hold faults from earlier rows, so the test is whether it grew, not
    // whether it is empty. A row that starts with two faults listed and ends with two is kept.
    const size_t before = faults.size();
    LayerDocReader r(row, std::move(name), faults);
    Record out;
    fill(r, out);
    if (faults.size() != before)
        return std::nullopt;
    return out;
}

// A whole document, none unless it asks for its layer.
template <class Doc, class Fill>
std::optional<Doc> layer_doc_document(const Dict &doc, std::vector<Fault> &faults, Fill fill) {
    // The switch is tested before any other field, so a document that is off reports no faults for
    // the rest of its content.
    if (!layer_doc_switched_on(doc, faults))
        return std::nullopt;
    return layer_doc_record<Doc>(doc, "", faults, fill);
}

std::optional<AmbientRow> layer_doc_ambient_row(const Dict &row, std::string name,
                                                std::vector<Fault> &faults) {
    // Each field here is required, because each check goes through `field`; the defaults in the
    // record never stand in for an absent key.
    return layer_doc_record<AmbientRow>(row, std::move(name), faults, [](LayerDocReader &r, AmbientRow &out) {
        layer_doc_keep(r.path("texture"), out.texture);
        layer_doc_keep(r.pair("cell", 1, 1024), out.cell);
        layer_doc_keep(r.whole("frames", 1, 64), out.frames);
        layer_doc_keep(r.number("fps", 0, 60), out.fps);
        layer_doc_keep(r.number("y", -400, 400), out.y);
        layer_doc_keep(r.number("spacing", 1, 4096), out.spacing);
        layer_doc_keep(r.number("drift", -400, 400), out.drift);
        layer_doc_keep(r.number("alpha", 0, 1), out.alpha);
    });
}

template <class Doc>
std::optional<Doc> layer_doc_load(FileSystem &pack, const char *path,
                                  std::optional<Doc> (*read)(const Dict &, std::vector<Fault> &),
                                  std::vector<std::string> &errors) {
    const content_cache::Document doc = content_cache::read_document(pack, path);
    // An absent document returns before any fault is made, so it leaves no error line, unlike one
    // that is present but unreadable.
    if (doc.status == content_cache::Document::Status::Missing)
        return std::nullopt;
    std::vector<Fault> faults;
    std::optional<Doc> out;
    if (doc.ok())
        out = read(doc.doc, faults);
    else
        faults.push_back({"", "", "not a JSON object"});
    // Faults are worded with the path only here, so the `read_*` functions need not know which
    // file they came from.
    for (const Fault &f : faults)
        errors.push_back(describe(path, f));
    return out;
}

} // namespace

// Empty parts are skipped together with their space: row "bob", field "height" gives "file bob
// height: is missing", and a fault with neither gives "file: not a JSON object".
std::string describe(std::string_view file, const Fault &fault) {
    std::string out(file);
    if (!fault.row.empty())
        out += " " + fault.row;
    if (!fault.field.empty())
        out += " " + fault.field;
    return out + ": " + fault.what;
}

std::optional<SpiritPets> read_spirit_pets(const Dict &doc, std::vector<Fault> &faults) {
    return layer_doc_document<SpiritPets>(doc, faults, [&](LayerDocReader &top, SpiritPets &out) {
        layer_doc_keep(top.number("size", 1, 200), out.size);
        if (const Value *offsets = top.field("offsets")) {
            const List *list = offsets->if_array();
            // The length must match before the loop, which uses the list position as an index into
            // the fixed array. A list of two gives one fault and none of its pairs is looked at.
            if (!list || list->size() != out.offsets.size())
                top.fault("offsets", "is not a list of three pairs");
            else
                for (size_t i = 0; i < list->size(); ++i)
                    if (const std::optional<Vec2> p =
                            top.pair(&(*list)[i], "offsets[" + std::to_string(i) + "]", -400, 400))
                        out.offsets[i] = *p;
        }
        if (const Dict *bob = top.record("bob")) {
            // This inner reader names its faults "bob" but writes to the captured list, so a bad
            // height also drops the whole document.
            LayerDocReader r(*bob, "bob", faults);
            layer_doc_keep(r.number("height", 0, 100), out.bob_height);
            layer_doc_keep(r.number("seconds", 0.05, 60), out.bob_seconds);
        }
        if (const Dict *lunge = top.record("lunge")) {
            LayerDocReader r(*lunge, "lunge", faults);
            layer_doc_keep(r.number("distance", 0, 400), out.lunge_distance);
            layer_doc_keep(r.number("seconds", 0.01, 10), out.lunge_seconds);
        }
    });
}

std::optional<RegionAmbient> read_region_ambient(const Dict &doc, std::vector<Fault> &faults) {
    return layer_doc_document<RegionAmbient>(doc, faults, [&](LayerDocReader &top, RegionAmbient &out) {
        if (const Dict *regions = top.record("regions"))
            for (const auto &entry : *regions) {
                const std::string region(entry.key());
                const List *rows = entry.value().if_array();
                if (!rows) {
                    // Pushed directly rather than through `top`, whose row name is empty, so that
                    // the region stands in the row part of the message.
                    faults.push_back({region, "", "is not a list of rows"});
                    continue;
                }
                // Creates the region's entry before any row is read, so an empty list still leaves
                // the region present with no rows.
                std::vector<AmbientRow> &kept = out.regions[region];
                for (size_t i = 0; i < rows->size(); ++i) {
                    const std::string name = region + "[" + std::to_string(i) + "]";
                    if (const Dict *row = (*rows)[i].if_object()) {
                        // A bad row is left out and the loop goes on, so the faults of later rows
                        // are reported in the same pass. Its fault still makes the enclosing
                        // document read as none.
                        if (std::optional<AmbientRow> r = layer_doc_ambient_row(*row, name, faults))
                            kept.push_back(std::move(*r));
                    } else {
                        faults.push_back({name, "", "is not a record"});
                    }
                }
            }
    });
}

std::optional<Sealstrike> read_sealstrike(const Dict &doc, std::vector<Fault> &faults) {
    return layer_doc_document<Sealstrike>(doc, faults, [](LayerDocReader &top, Sealstrike &out) {
        // The frames are drawn from a fixed grid: any other layout is a broken document.
        const std::optional<Vec2> cell = top.pair("cell", 1, 1024);
        // Runs only when the pair passed its range check, so a missing or out-of-range cell is
        // reported once.
        if (cell && *cell != Vec2(64.0f, 64.0f))
            top.fault("cell", "is not [64, 64]");
        layer_doc_keep(cell, out.cell);
        // Equal bounds make the range check an exact match: only 8 is accepted.
        layer_doc_keep(top.whole("frames", 8, 8), out.frames);
        layer_doc_keep(top.whole("columns", 3, 3), out.columns);
        layer_doc_keep(top.whole("frame_ms", 50, 50), out.frame_ms);
        layer_doc_keep(top.path("sheet"), out.sheet);
        layer_doc_keep(top.path("sheet_low"), out.sheet_low);
    });
}

// Each document has its own fault list inside `layer_doc_load`, so a broken one does not stop the
// next from loading. The order of these calls sets the order of the error lines.
Set load(FileSystem &pack) {
    Set out;
    out.spirit_pets = layer_doc_load<SpiritPets>(pack, SPIRIT_PETS, read_spirit_pets, out.errors);
    out.region_ambient = layer_doc_load<RegionAmbient>(pack, REGION_AMBIENT, read_region_ambient, out.errors);
    out.sealstrike = layer_doc_load<Sealstrike>(pack, SEALSTRIKE, read_sealstrike, out.errors);
    return out;
}

} // namespace battle_layer_documents
