#pragma once
// JSON values for content, saves and payloads, on Boost.JSON.
// Readers accept integers and reals alike and fall back to the caller's default on a missing key or a
// wrong type. All printing goes through our own printer: Boost's prints 42.0 as "4.2E1" and an
// overflowed real as "Infinity", neither of which the save files or digests may contain.

#include <boost/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

using Dict = boost::json::object;
using List = boost::json::array;
using Value = boost::json::value;

namespace json {

// Readers. A key that is missing or of the wrong type gives `def`. `num` hands back what is stored,
// which may be an infinity read from an overflowing literal: callers clamp to their caps.
bool is_number(const Value &v);
std::optional<double> number_of(const Value &v);
// A number that content may use as is: null, non-numbers, NaN and infinities give nullopt.
std::optional<double> finite_of(const Value *v);
std::optional<double> finite_of(const Dict &d, std::string_view key);
double num(const Dict &d, std::string_view key, double def = 0.0);
// A count that may come back from a save as a real: truncated toward zero, clamped to int64;
// NaN, infinities and non-numbers give `def`.
int64_t whole(const Dict &d, std::string_view key, int64_t def = 0);
int64_t whole(const Value &v, int64_t def = 0);
std::string text(const Dict &d, std::string_view key, std::string_view def = "");
bool flag(const Dict &d, std::string_view key, bool def = false);
// Sub-records: an empty shared record or list when missing or of another type.
const Dict &rec(const Dict &d, std::string_view key);
const List &list(const Dict &d, std::string_view key);
// Writable access that creates (or replaces a wrong-typed value with) an empty record or list.
Dict &rec_mut(Dict &d, std::string_view key);
List &list_mut(Dict &d, std::string_view key);

// Bounded conversion from double. Truncates toward zero. `to_int64` refuses NaN and anything outside
// the int64 range; `saturate_int64` clamps to the range and maps NaN to `if_nan`.
std::optional<int64_t> to_int64(double x);
int64_t saturate_int64(double x, int64_t if_nan = 0);
std::optional<int32_t> to_int32(double x);
int32_t saturate_int32(double x, int32_t if_nan = 0);

// Boost's erase moves the last entry into the gap; this keeps the order of the rest.
bool erase_stable(Dict &d, std::string_view key);

// The value of `key`, looked for first at entry `at` (where it stood last time; updated when it
// moved), or null. For checks that run every step against a large record.
const Value *find_kept(const Dict &d, std::string_view key, size_t &at);

// The same kinds, the same bits and the same order throughout, so that the two print alike in every
// form. Stricter than ==: 42 and 42.0, 0.0 and -0.0, or keys in another order are not identical.
bool identical(const Value &a, const Value &b);

// Parsing never throws: a failure leaves `error` set (with line, column and byte offset) and `value`
// null. Reals are read exactly (Boost's own conversion is not always the nearest double). A number too
// large for a double (1e400) reads as an infinity, which the printer then refuses.
// Containers nest at most MAX_DEPTH deep, in parsing and in printing, so whatever prints parses back.
constexpr int MAX_DEPTH = 256;
struct Parsed {
    Value value;
    std::string error;
    bool ok() const { return error.empty(); }
};
Parsed parse(std::string_view text);
// Parses and requires a top-level object.
Parsed parse_object(std::string_view text);

// Compact printing with keys sorted recursively (byte order). A non-finite number is refused with the
// path of its key ("non-finite number at state.gold", "... at list[3]"). Reals print as the shortest
// decimal that reads back as the same double. Text is escaped as JSON; a byte that is not part of
// well-formed UTF-8 prints as U+FFFD so the document stays readable.
enum class Reals {
    Keep,      // a whole real prints as 42.0, an integer as 42
    Canonical, // 42 and 42.0 both print as 42 (for digests)
};
struct Printed {
    std::string text;
    std::string error;
    // A text held bytes that are not well-formed UTF-8, printed as U+FFFD: parsing the print back
    // gives another text.
    bool replaced = false;
    bool ok() const { return error.empty(); }
};
Printed print_sorted(const Value &v, Reals reals = Reals::Keep);
// The same for a record, which is printed where it lies (a `Value` made of it would be a copy).
Printed print_sorted(const Dict &d, Reals reals = Reals::Keep);
// A record given as its entries, each key once: printed as `print_sorted` prints a record of them.
struct Entry {
    std::string_view key;
    const Value *value;
};
Printed print_sorted(std::span<const Entry> entries, Reals reals = Reals::Keep);
// Appends `s` as a JSON text, escaped as the printer escapes every text.
void append_text(std::string &out, std::string_view s);
// What `print_sorted` prints, streamed into an FNV-1a hash without building the text. False where
// `print_sorted` refuses the value; the hash is then of no use.
struct Fnv1a32 {
    uint32_t h = 0x811c9dc5u;
    void operator+=(char c) {
        h ^= uint8_t(c);
        h *= 0x01000193u;
    }
    void operator+=(std::string_view s) { append(s.data(), s.size()); }
    void append(const char *p, size_t n) {
        for (size_t i = 0; i < n; ++i)
            *this += p[i];
    }
    void append(const char *first, const char *last) { append(first, size_t(last - first)); }
};
bool hash_sorted(const Value &v, Reals reals, Fnv1a32 &hash);
// Compact printing in insertion order (same number rules).
Printed print(const Value &v, Reals reals = Reals::Keep);

} // namespace json
