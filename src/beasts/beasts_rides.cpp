// The ride art document of the beasts: how a mounted beast is drawn.
#include "base/files.h"
#include "base/validator_kit.h"
#include "beasts/beasts.h"
#include "game/content_cache.h"
#include "game/content_db.h"

#include <charconv>

namespace beasts {

namespace {

// Reads one record's fields, each error naming the document and `where` + the key.
struct RideFields {
    // Borrowed, like `errors` below: both references must outlive the reader, which lives no
    // longer than one call of the functions below.
    const Dict &row;
    // Ends with its own dot, because `fail` only appends the key: "beasts.3." and "cell" give
    // "beasts.3.cell".
    std::string where;
    std::vector<std::string> &errors;

    void fail(std::string_view key, std::string_view what) const {
        errors.push_back(content_error::line(RIDE_PATH, where + std::string(key), what));
    }
    // A present number that is finite and at least `low` (above it when `strict`).
    void number(std::string_view key, double &out, double low, bool strict) const {
        const Value *v = row.if_contains(key);
        // An absent key is no error and leaves the caller's default in `out`; so does a value that
        // is refused below. A key that must be there needs its own check.
        if (!v)
            return;
        const std::optional<double> n = json::finite_of(v);
        if (!n || *n < low || (strict && *n == low))
            fail(key, strict ? "not a number above 0" : "not a number of at least 0");
        else
            out = *n;
    }
    void finite(std::string_view key, double &out) const {
        content_error::finite(row, key, out, RIDE_PATH, where, errors);
    }
    void whole(std::string_view key, int &out) const {
        const Value *v = row.if_contains(key);
        if (!v)
            return;
        if (!validator_kit::whole_in(v, 0.0, 4096.0))
            fail(key, "not a whole number from 0 to 4096");
        else
            out = int(json::whole(*v));
    }
};

RideClip read_ride_clip(const Dict &clips, std::string_view name, const std::string &where,
                        std::vector<std::string> &errors) {
    RideClip c;
    const Value *v = clips.if_contains(name);
    // A clip is optional: without a record, the defaults of `RideClip` stand and nothing is
    // reported.
    if (!v)
        return c;
    const std::string at = where + std::string(name);
    if (!v->is_object()) {
        errors.push_back(content_error::line(RIDE_PATH, at, "not a record"));
        return c;
    }
    const RideFields f{v->get_object(), at + ".", errors};
    f.whole("row", c.row);
    // Has to be read before `order`, whose entries are checked against this count.
    f.whole("frames", c.frames);
    f.number("fps", c.fps, 0.0, true);
    const Value *order = v->get_object().if_contains("order");
    if (!order)
        return c;
    if (!order->is_array()) {
        f.fail("order", "not a list");
        return c;
    }
    for (size_t i = 0; i < order->get_array().size(); ++i) {
        const Value *frame = &order->get_array()[i];
        // Frames count from 0, so a clip of 4 takes 0 to 3, and a clip of 0 has the upper bound -1
        // and refuses every entry. A refused entry is reported with its position and skipped while
        // the rest are still checked.
        if (!validator_kit::whole_in(frame, 0.0, double(c.frames) - 1.0))
            f.fail("order[" + std::to_string(i) + "]", "not a frame of the clip");
        else
            c.order.push_back(int(json::whole(*frame)));
    }
    return c;
}

// Reads on after a fault, so one pass reports as many errors of the row as it can. Only `sheet`
// and `cell` must be present; other absent keys leave the defaults of `RideRow`. The result may be
// half filled, and `read_rides` keeps it only if no error was added.
RideRow read_ride_row(const Dict &row, const std::string &where, std::vector<std::string> &errors) {
    RideRow r;
    const RideFields f{row, where + ".", errors};
    if (const Value *sheet = row.if_contains("sheet"); !sheet)
        f.fail("sheet", "missing");
    else if (!sheet->is_string() || sheet->get_string().empty() || !path_ok(sheet->get_string()))
        f.fail("sheet", "not a packaged path");
    else
        r.sheet = std::string(sheet->get_string());
    // `number` passes over an absent key in silence, so the missing cell has to be reported here.
    if (!row.contains("cell"))
        f.fail("cell", "missing");
    f.number("cell", r.cell, 0.0, true);
    f.number("scale", r.scale, 0.0, true);
    if (const Value *clips = row.if_contains("clips")) {
        if (!clips->is_object()) {
            f.fail("clips", "not a record");
        } else {
            r.idle = read_ride_clip(clips->get_object(), "idle", where + ".clips.", errors);
            r.run = read_ride_clip(clips->get_object(), "run", where + ".clips.", errors);
            r.attack = read_ride_clip(clips->get_object(), "attack", where + ".clips.", errors);
        }
    }
    f.number("stride_world", r.stride_world, 0.0, true);
    if (const Value *seat = row.if_contains("seat")) {
        const List *xy = seat->if_array();
        // Both coordinates are empty unless the value is a list of exactly two, so one test below
        // covers a wrong type, a wrong length and a number that is not finite.
        const std::optional<double> x = xy && xy->size() == 2 ? json::finite_of(&(*xy)[0]) : std::nullopt;
        const std::optional<double> y = xy && xy->size() == 2 ? json::finite_of(&(*xy)[1]) : std::nullopt;
        if (!x || !y) {
            f.fail("seat", "not two finite numbers");
        } else {
            r.seat_x = *x;
            r.seat_y = *y;
        }
    }
    f.finite("foot_y", r.foot_y);
    f.number("shadow", r.shadow, 0.0, false);
    if (row.contains("front_px")) {
        // Read into a local first, so that `r.front_px` is assigned only when the key is present
        // and its number is accepted.
        double front = 0.0;
        if (content_error::finite(row, "front_px", front, RIDE_PATH, where + ".", errors))
            r.front_px = front;
    }
    return r;
}

// A beast index as a row key: its plain decimal form.
std::optional<int64_t> ride_index(std::string_view key) {
    int64_t n = 0;
    const auto [end, fault] = std::from_chars(key.data(), key.data() + key.size(), n);
    // Printing the number back must give the same key, so each index has one spelling: "007"
    // parses to 7 but prints as "7" and is refused, as is "-0". "12a" stops before the end, and a
    // number too large for 64 bits sets `fault`.
    if (fault != std::errc() || end != key.data() + key.size() || n < 0 || std::to_string(n) != key)
        return std::nullopt;
    return n;
}

} // namespace

const RideRow *Rides::find(int64_t index) const {
    // The pointer leads into `rows` and is good only while this object keeps that entry; null
    // means no row was accepted for the index.
    const auto found = rows.find(index);
    return found == rows.end() ? nullptr : &found->second;
}

Rides read_rides(const Dict &doc, std::vector<std::string> &errors) {
    Rides rides;
    const Value *rows = doc.if_contains("beasts");
    if (!rows)
        return rides;
    if (!rows->is_object()) {
        errors.push_back(content_error::line(RIDE_PATH, "beasts", "not a record"));
        return rides;
    }
    for (const auto &[key, value] : rows->get_object()) {
        const std::string where = "beasts." + std::string(key);
        const std::optional<int64_t> index = ride_index(key);
        if (!index) {
            errors.push_back(content_error::line(RIDE_PATH, where, "not a beast index"));
            continue;
        }
        if (!value.is_object()) {
            errors.push_back(content_error::line(RIDE_PATH, where, "not a record"));
            continue;
        }
        // The error count before and after tells whether this row was clean. One fault drops the
        // whole row, while the other beasts are still read and kept.
        const size_t before = errors.size();
        RideRow row = read_ride_row(value.get_object(), where, errors);
        if (errors.size() == before)
            rides.rows.emplace(*index, std::move(row));
    }
    return rides;
}

std::shared_ptr<const void> load_rides(FileSystem &files, std::vector<std::string> &errors) {
    const content_cache::Document read = content_error::read(files, RIDE_PATH, errors);
    // The type is erased here, so `rides` below must ask for exactly `Rides`; the shared pointer
    // still destroys the object as its real type.
    return std::make_shared<const Rides>(read_rides(read.doc, errors));
}

const Rides &rides(const ContentDB &db) {
    return content_document::of<Rides>(db.document(RIDES_CONTENT));
}

} // namespace beasts
