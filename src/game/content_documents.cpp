/*
 * Turns JSON documents into checked values for the loaders, gathering problems as text lines in a
 * caller's list instead of throwing. A loader opens its document through `read` or `required`,
 * then takes values through `Fields`, whose typed readers look the key up with `present`, test the
 * value and only then store it. Nested `Fields` share one error list, and `load_into` compares
 * that list's size before and after filling, so a single reported field leaves the content not
 * loaded.
 */
#include "game/content_documents.h"

#include "base/format.h"
#include "base/validator_kit.h"

#include <cmath>
#include <cstdio>

namespace content_error {

std::string line(std::string_view path, std::string_view field, std::string_view what) {
    return fill("%s: %s: %s", {path, field, what});
}

// A missing file adds no line here, so the caller has to look at the returned status before using
// the record.
content_cache::Document read(FileSystem &files, std::string_view path, std::vector<std::string> &errors) {
    content_cache::Document doc = content_cache::read_document(files, path);
    if (doc.status == content_cache::Document::Status::Invalid)
        errors.push_back(line(path, "file", "not a JSON record"));
    return doc;
}

content_cache::Document required(FileSystem &files, std::string_view path, std::vector<std::string> &errors) {
    content_cache::Document doc = read(files, path, errors);
    if (doc.status == content_cache::Document::Status::Missing)
        errors.push_back(line(path, "file", "missing"));
    return doc;
}

// True means no fault, not that a value was found: a missing key also gives true, with `out`
// untouched.
bool finite(const Dict &doc, std::string_view key, double &out, std::string_view path, std::string_view where,
            std::vector<std::string> &errors) {
    const Value *v = doc.if_contains(key);
    if (!v)
        return true;
    const std::optional<double> n = json::finite_of(v);
    if (!n) {
        errors.push_back(line(path, std::string(where) + std::string(key), "not a finite number"));
        return false;
    }
    out = *n;
    return true;
}

std::string number_text(double v) {
    // Infinity and NaN fail both magnitude tests and reach the exponent form below, so neither is
    // formatted as a whole number.
    if (std::fabs(v) < 1e15 && v == std::floor(v))
        return fill("%d", {v});
    if (std::fabs(v) < 1e15)
        return trimmed_decimal(v, 6);
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

void Fields::fail(std::string_view key, std::string_view what) const {
    errors.push_back(line(path, where + std::string(key), what));
}

const Value *Fields::present(std::string_view key, bool required) const {
    const Value *v = row.if_contains(key);
    if (!v && required)
        fail(key, "missing");
    return v;
}

const List *Fields::list(std::string_view key, bool required) const {
    const Value *v = present(key, required);
    if (v && !v->is_array())
        fail(key, "not a list");
    return v && v->is_array() ? &v->get_array() : nullptr;
}

std::optional<Fields> Fields::record(std::string_view key, bool required) const {
    const Value *v = present(key, required);
    if (v && !v->is_object())
        fail(key, "not a record");
    if (!v || !v->is_object())
        return std::nullopt;
    // The prefix grows with depth: `where` "grades[2]." and key "cap" give "grades[2].cap.". The
    // result refers to the nested record and the shared error list, so both must outlive it.
    return Fields{path, v->get_object(), where + std::string(key) + ".", errors};
}

bool Fields::whole(std::string_view key, int64_t &out, int64_t lo, int64_t hi, bool required) const {
    const Value *v = present(key, required);
    if (!v)
        return false;
    if (!validator_kit::whole_in(v, double(lo), double(hi))) {
        fail(key, fill("not a whole number from %d to %d", {lo, hi}));
        return false;
    }
    // Converted only after the range check, so `out` never receives a value outside `lo` to `hi`.
    out = json::whole(*v);
    return true;
}

bool Fields::wholes(std::string_view key, std::vector<int64_t> &out, int64_t lo, int64_t hi) const {
    const List *items = list(key, true);
    if (!items)
        return false;
    // Entries gather in a local list, so a bad third entry cannot leave the first two in `out`.
    // The first bad entry ends the reading, giving one error per list.
    std::vector<int64_t> read;
    for (const Value &v : *items) {
        if (!validator_kit::whole_in(&v, double(lo), double(hi))) {
            fail(key, fill("not a list of whole numbers from %d to %d", {lo, hi}));
            return false;
        }
        read.push_back(json::whole(v));
    }
    if (read.empty()) {
        fail(key, "holds no entry");
        return false;
    }
    out = std::move(read);
    return true;
}

void Fields::real(std::string_view key, double &out, double lo, double hi, bool required) const {
    const Value *v = present(key, required);
    if (!v)
        return;
    if (!validator_kit::number_in(v, lo, hi))
        fail(key, fill("not a number from %s to %s", {number_text(lo), number_text(hi)}));
    else
        out = *json::number_of(*v);
}

void Fields::finite(std::string_view key, double &out) const {
    // The qualified name is needed: inside `Fields`, plain `finite` would find this member instead
    // of the free function.
    content_error::finite(row, key, out, path, where, errors);
}

void Fields::flag(std::string_view key, bool &out) const {
    const Value *v = present(key);
    if (!v)
        return;
    if (!v->is_bool())
        fail(key, "not true or false");
    else
        out = v->get_bool();
}

void Fields::text(std::string_view key, std::string &out, bool required, bool may_be_empty) const {
    const Value *v = present(key, required);
    if (!v)
        return;
    // `required` outweighs `may_be_empty`: a required text refuses "" even with the default
    // `may_be_empty` of true.
    const bool empty_refused = required || !may_be_empty;
    if (!v->is_string() || (empty_refused && v->get_string().empty()))
        fail(key, empty_refused ? "not a non-empty text" : "not a text");
    else
        out = std::string(v->get_string());
}

} // namespace content_error
