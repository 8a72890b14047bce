/*
 * Reads the skill effects document into an Effects value, all or nothing. load fetches the
 * packaged record and read walks its sections; each section or row gets a SkillFxDocReader that
 * checks fields and writes the good ones over the defaults. The readers share one error list, and
 * reading goes on after a bad field, so one run reports the problems of all sections. Only at the
 * end does read compare the list's length with its start and decide whether the result may be
 * used.
 */
#include "presentation/skill_fx_document.h"

#include "engine/json_geometry.h"
#include "game/content_cache.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace skill_fx_document {

namespace {

// A bound as an author wrote it: 4096, 0.01, -1e+06.
std::string skill_fx_doc_number(double n) {
    std::ostringstream out;
    out << n;
    return out.str();
}

// The field checks of one record named `where` ("" for the top level, "sheets[lance]" for a row);
// each failed check adds one problem and answers none.
class SkillFxDocReader {
public:
    // The reader keeps references to the record and the error list and a view of the file name, so
    // all three must outlive it.
    SkillFxDocReader(const Dict &rec, std::string where, std::string_view file,
                     std::vector<std::string> &errors)
        : rec_(rec), where_(std::move(where)), file_(file), errors_(errors) {}

    // Joins the place from its parts: where "sheets[lance]" and field "fps" give
    // "sheets[lance].fps" after the file name. When both are empty the place and its colon are
    // left out.
    void fault(std::string_view field, std::string_view what) {
        std::string at = where_;
        if (!field.empty())
            at += (at.empty() ? "" : ".") + std::string(field);
        errors_.push_back(std::string(file_) + ": " + at + (at.empty() ? "" : ": ") + std::string(what));
    }
    const std::string &where() const { return where_; }
    const Value *optional(std::string_view key) const { return rec_.if_contains(key); }
    const Value *required(std::string_view key) {
        const Value *v = rec_.if_contains(key);
        if (!v)
            fault(key, "missing");
        return v;
    }
    // A finite number within [lo, hi], into `out`; a missing key leaves `out` alone.
    bool number(std::string_view key, double &out, double lo, double hi) {
        return number_at(optional(key), key, out, lo, hi);
    }
    bool number_at(const Value *v, std::string_view key, double &out, double lo, double hi) {
        if (!v)
            return true;
        const std::optional<double> n = json::finite_of(v);
        if (!n || *n < lo || *n > hi) {
            fault(key, "not a number from " + skill_fx_doc_number(lo) + " to " + skill_fx_doc_number(hi));
            return false;
        }
        out = *n;
        return true;
    }
    bool optional_number(std::string_view key, std::optional<double> &out, double lo, double hi) {
        // Reads into a local, so a value out of range leaves the optional as it was. The shared
        // exit answers !v: true for a missing key, which is no fault, and false for a bad value.
        double n = 0.0;
        const Value *v = optional(key);
        if (!v || !number_at(v, key, n, lo, hi))
            return !v;
        out = n;
        return true;
    }
    bool whole(std::string_view key, int &out, int lo, int hi) {
        // Starts from the present value, so a missing key passes the whole-number test and writes
        // the same value back.
        double n = out;
        const Value *v = optional(key);
        if (!number_at(v, key, n, lo, hi))
            return false;
        // 3.0 passes and 2.5 is a fault. The range check has already run with int bounds, so the
        // cast below cannot overflow.
        if (n != std::floor(n)) {
            fault(key, "not a whole number");
            return false;
        }
        out = int(n);
        return true;
    }
    bool flag(std::string_view key, bool &out) {
        const Value *v = optional(key);
        if (!v)
            return true;
        if (!v->is_bool()) {
            fault(key, "not true or false");
            return false;
        }
        out = v->get_bool();
        return true;
    }
    bool text(std::string_view key, std::string &out) {
        const Value *v = optional(key);
        if (!v)
            return true;
        if (!v->is_string()) {
            fault(key, "not a text");
            return false;
        }
        out = std::string(v->get_string());
        return true;
    }
    // A packaged file's path inside the root; an empty text names no picture.
    bool path(std::string_view key, std::string &out) {
        // Read into a local first, so a refused path never reaches `out`. A missing key leaves the
        // local empty, and `out` then becomes empty as well rather than keeping its value.
        std::string p;
        if (!text(key, p))
            return false;
        if (!p.empty() && !path_ok(p)) {
            fault(key, "not a path inside the packaged root");
            return false;
        }
        out = std::move(p);
        return true;
    }
    bool colour(std::string_view key, std::optional<Color> &out) {
        const Value *v = optional(key);
        if (!v)
            return true;
        // A value that is not a string becomes an empty optional here, so a wrong type and an
        // unreadable colour share one fault.
        const std::optional<Color> c =
            v->is_string() ? Color::from_hex(std::string_view(v->get_string())) : std::optional<Color>();
        if (!c) {
            fault(key, "not a colour");
            return false;
        }
        out = c;
        return true;
    }
    bool colour(std::string_view key, Color &out) {
        std::optional<Color> c;
        if (!colour(key, c))
            return false;
        // A missing key leaves `c` empty without a fault, and the default already in `out` stays.
        out = c.value_or(out);
        return true;
    }
    // A pair of sizes of at least one pixel, or any pair of finite numbers.
    bool pair(std::string_view key, std::optional<Vec2> &out, bool sizes) {
        const Value *v = optional(key);
        if (!v)
            return true;
        const std::optional<Vec2> p = leading_vec2_of(v);
        if (!p || (sizes && (p->x < 1.0f || p->y < 1.0f))) {
            fault(key, sizes ? "not a pair of sizes of at least 1" : "not a pair of numbers");
            return false;
        }
        out = p;
        return true;
    }
    // A record under `key`; none when missing (and `need` is false) or of another type.
    const Dict *record(std::string_view key, bool need) {
        const Value *v = need ? required(key) : optional(key);
        // Null comes back for a missing record and for one of the wrong type, but only the second
        // is certain to add a problem. Callers can skip the section on null and leave the verdict
        // to the error count.
        if (v && !v->is_object()) {
            fault(key, "not a record");
            return nullptr;
        }
        return v ? &v->get_object() : nullptr;
    }

private:
    const Dict &rec_;
    std::string where_;
    std::string_view file_;
    std::vector<std::string> &errors_;
};

// Each table's rows, every one a record; a row of another type is a fault of its own.
template <class Read>
void skill_fx_doc_rows(SkillFxDocReader &top, std::string_view table, std::string_view file,
                       std::vector<std::string> &errors, Read read) {
    const Dict *rows = top.record(table, false);
    if (!rows)
        return;
    // Carries the outer record's name into nested tables, so a row of kinds inside buff_auras is
    // reported as "buff_auras.kinds[name]".
    const std::string prefix = top.where().empty() ? "" : top.where() + ".";
    for (const auto &[key, value] : *rows) {
        const std::string where = prefix + std::string(table) + "[" + std::string(key) + "]";
        if (const Dict *row = value.if_object()) {
            // The reader lives only for this one call, so the callback must copy what it wants to
            // keep.
            SkillFxDocReader r(*row, where, file, errors);
            read(std::string(key), r);
        } else {
            errors.push_back(std::string(file) + ": " + where + ": not a record");
        }
    }
}

Layout skill_fx_doc_layout(SkillFxDocReader &r) {
    Layout l;
    r.path("texture", l.texture);
    r.whole("frames", l.frames, 1, MAX_FRAMES);
    r.number("fps", l.fps, 0.01, 1000.0);
    std::optional<Vec2> cell;
    // The cell has to be settled before the anchor and ground_y, which both depend on it.
    if (r.pair("cell", cell, true) && cell)
        l.cell = *cell;
    r.whole("columns", l.columns, 1, MAX_FRAMES);
    std::optional<Vec2> anchor;
    r.pair("anchor", anchor, false);
    // Without an anchor the cell's centre is used: a cell of 64 x 48 gives (32, 24).
    l.anchor = anchor.value_or(Vec2(l.cell.x / 2.0f, l.cell.y / 2.0f));
    // The upper bound is the height of this layout's cell, so a ground line below the picture is a
    // fault. If the cell was missing or bad, the default height is the bound.
    r.optional_number("ground_y", l.ground_y, 0.0, double(l.cell.y));
    r.number("world_size", l.world_size, 0.0, 1e6);
    r.number("seconds", l.seconds, 0.0, 1e6);
    return l;
}

Entry skill_fx_doc_entry(const std::string &id, SkillFxDocReader &r) {
    Entry e;
    e.id = id;
    // The presence test adds the problem for a missing key; text alone would accept its absence.
    // An empty text passes both.
    if (r.required("sheet"))
        r.text("sheet", e.sheet);
    r.text("place", e.place);
    r.number("front", e.front, -1e6, 1e6);
    r.flag("hero_body", e.hero_body);
    r.flag("ground", e.ground);
    r.flag("once", e.once);
    r.number("stagger", e.stagger, 0.0, 1e6);
    r.number("lead", e.lead, -1e6, 1e6);
    r.whole("max", e.max, 0, MAX_IMPACTS);
    r.optional_number("world_height", e.world_height, 0.0, 1e6);
    r.number("body_lift", e.body_lift, -1e6, 1e6);
    r.colour("tint", e.tint);
    r.colour("light", e.light);
    r.colour("flash", e.flash);
    r.number("flash_alpha", e.flash_alpha, 0.0, 1e6);
    r.number("flash_seconds", e.flash_seconds, 0.0, 1e6);
    r.flag("sky", e.sky);
    r.number("ground_scale", e.ground_scale, 0.0, 1e6);
    return e;
}

AuraKind skill_fx_doc_aura_kind(SkillFxDocReader &r) {
    AuraKind k;
    r.path("texture", k.texture);
    std::optional<Vec2> cell;
    if (r.pair("cell", cell, true) && cell)
        k.cell = *cell;
    // Zero is allowed here, while a Layout's fps starts at 0.01.
    r.number("fps", k.fps, 0.0, 1000.0);
    r.whole("frames", k.frames, 1, MAX_FRAMES);
    r.whole("columns", k.columns, 1, MAX_FRAMES);
    r.number("world_height", k.world_height, 0.0, 1e6);
    std::optional<Vec2> anchor;
    r.pair("anchor", anchor, false);
    // The default anchor is the middle of the bottom edge, not the centre as in a Layout: a cell
    // of 64 x 48 gives (32, 48).
    k.anchor = anchor.value_or(Vec2(k.cell.x / 2.0f, k.cell.y));
    r.colour("tint", k.tint);
    r.number("alpha", k.alpha, 0.0, 1e6);
    return k;
}

} // namespace

Rect2 Layout::region(int frame) const {
    // A negative frame shows the first cell, and at least one column is assumed so the division
    // cannot be by zero. Frame 7 in 4 columns of 32 x 32 cells is column 3, row 1, at (96, 32).
    // There is no upper bound, so the caller keeps the frame within the sheet.
    const int f = std::max(0, frame);
    const int c = std::max(1, columns);
    return Rect2(cell.x * float(f % c), cell.y * float(f / c), cell.x, cell.y);
}

std::vector<std::string> Effects::element_pictures() const {
    std::vector<std::string> out;
    // Skips empty paths and those already listed, so a picture shared by several elements appears
    // once, where it was first met.
    auto add = [&out](const std::string &path) {
        if (!path.empty() && std::find(out.begin(), out.end(), path) == out.end())
            out.push_back(path);
    };
    for (const auto &[name, e] : elements) {
        add(e.impact);
        add(e.aura);
    }
    return out;
}

std::optional<Effects> read(const Dict &doc, std::vector<std::string> &errors, std::string_view file) {
    // The list may already hold problems from other documents; only those added from here on count
    // against this one.
    const size_t before = errors.size();
    SkillFxDocReader top(doc, "", file, errors);
    bool enabled = true;
    // A document switched off gives none without a problem, and a bad flag gives none with one.
    // Both stop here, so faults further down go unreported in these cases.
    if (!top.flag("enabled", enabled) || !enabled)
        return std::nullopt;
    Effects out;
    skill_fx_doc_rows(top, "elements", file, errors, [&](const std::string &name, SkillFxDocReader &r) {
        Element e;
        r.path("impact", e.impact);
        r.path("aura", e.aura);
        r.colour("light", e.light);
        out.elements.emplace(name, std::move(e));
    });
    skill_fx_doc_rows(top, "sheets", file, errors, [&](const std::string &id, SkillFxDocReader &r) {
        out.sheets.emplace(id, skill_fx_doc_layout(r));
    });
    // Stands in for a missing impact or aura record, so those layouts still pass through
    // skill_fx_doc_layout and get its computed default anchor. The reader refers to it, so it must
    // live through the loop.
    const Dict none;
    for (auto [key, layout] : {std::pair{"impact", &out.impact}, std::pair{"aura", &out.aura}}) {
        const Dict *d = top.record(key, false);
        SkillFxDocReader r(d ? *d : none, key, file, errors);
        *layout = skill_fx_doc_layout(r);
    }
    skill_fx_doc_rows(top, "per_skill", file, errors, [&](const std::string &id, SkillFxDocReader &r) {
        out.per_skill.emplace(id, skill_fx_doc_entry(id, r));
    });
    if (const Value *v = top.optional("replace_legend")) {
        const List *ids = v->if_array();
        if (!ids)
            top.fault("replace_legend", "not a list of skill ids");
        else
            for (size_t i = 0; i < ids->size(); ++i) {
                // Rows are checked one by one, and a bad one is named by its zero-based index, as
                // in "replace_legend[2]", without ending the loop.
                if ((*ids)[i].is_string())
                    out.replace_legend.emplace((*ids)[i].get_string());
                else
                    top.fault("replace_legend[" + std::to_string(i) + "]", "not a text");
            }
    }
    // An absent section leaves the defaults of Effects in place; the same holds for shake and
    // buff_auras.
    if (const Dict *flash = top.record("flash", false)) {
        SkillFxDocReader r(*flash, "flash", file, errors);
        r.number("seconds", out.flash_seconds, 0.0, 1e6);
        r.number("alpha", out.flash_alpha, 0.0, FLASH_ALPHA_CAP);
    }
    if (const Dict *shake = top.record("shake", false)) {
        SkillFxDocReader r(*shake, "shake", file, errors);
        r.number("single", out.shake_single, 0.0, 1e6);
        r.number("multi", out.shake_multi, 0.0, 1e6);
        r.number("seconds", out.shake_seconds, 0.0, 1e6);
    }
    // The document's key is "scale", while the value lands in glow_scale.
    top.number("scale", out.glow_scale, 0.0, 1e6);
    if (const Dict *buffs = top.record("buff_auras", false)) {
        SkillFxDocReader r(*buffs, "buff_auras", file, errors);
        r.text("evade", out.evade_aura);
        if (const Dict *by_stat = r.record("by_stat", false))
            for (const auto &[stat, kind] : *by_stat) {
                if (kind.is_string())
                    out.aura_by_stat.emplace(std::string(stat), std::string(kind.get_string()));
                else
                    r.fault("by_stat[" + std::string(stat) + "]", "not a text");
            }
        // Given the buff_auras reader instead of the top one, so the table is looked up inside
        // that record and its faults carry that name.
        skill_fx_doc_rows(r, "kinds", file, errors, [&](const std::string &kind, SkillFxDocReader &k) {
            out.aura_kinds.emplace(kind, skill_fx_doc_aura_kind(k));
        });
    }
    // A single bad field anywhere refuses the whole document, so a caller never gets effects that
    // are partly defaults because of a fault.
    if (errors.size() != before)
        return std::nullopt;
    return out;
}

std::optional<Effects> load(FileSystem &pack, std::vector<std::string> &errors) {
    const content_cache::Document doc = content_cache::read_document(pack, PATH);
    // Tested before ok, so an absent document is simply none, while one that is there but
    // unreadable also adds a problem.
    if (doc.status == content_cache::Document::Status::Missing)
        return std::nullopt;
    if (!doc.ok()) {
        errors.push_back(std::string(PATH) + ": not a JSON record");
        return std::nullopt;
    }
    return read(doc.doc, errors);
}

} // namespace skill_fx_document
