/*
 * Reads, compares, parses and prints JSON values held in Boost.JSON containers. The small readers
 * look up a key and fall back to a default or an empty container when the member is missing or of
 * the wrong kind, while the _mut forms create or replace it. Parsing drives Boost's parser with a
 * handler that builds the value on a stack; printing walks the value recursively through one
 * Printer template that writes to a string or straight into a hash. Comparison, parsing and
 * printing share MAX_DEPTH as their nesting limit. Parse and print results carry an error text
 * when they fail.
 */
#include "base/json.h"

#include <boost/container/small_vector.hpp>
#include <boost/json/basic_parser_impl.hpp>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <vector>

namespace json {

namespace {

// Powers of two are exact as doubles, unlike the largest integers just below them, so range tests
// against these limits involve no rounding.
constexpr double TWO_63 = 9223372036854775808.0;
constexpr double TWO_64 = 18446744073709551616.0;
constexpr double TWO_31 = 2147483648.0;

const Value *find(const Dict &d, std::string_view key) {
    return d.if_contains(key);
}

} // namespace

bool is_number(const Value &v) {
    return v.is_int64() || v.is_uint64() || v.is_double();
}

// Integers beyond 2^53 may be rounded here, so code that needs them exact should go through
// whole() instead. A text that looks like a number is not converted.
std::optional<double> number_of(const Value &v) {
    switch (v.kind()) {
    case boost::json::kind::int64:
        return static_cast<double>(v.get_int64());
    case boost::json::kind::uint64:
        return static_cast<double>(v.get_uint64());
    case boost::json::kind::double_:
        return v.get_double();
    default:
        return std::nullopt;
    }
}

// Accepts null, which lets the overload below pass on the result of a failed lookup. NaN and
// infinities count as no number.
std::optional<double> finite_of(const Value *v) {
    const std::optional<double> n = v ? number_of(*v) : std::nullopt;
    if (!n || !std::isfinite(*n))
        return std::nullopt;
    return n;
}

std::optional<double> finite_of(const Dict &d, std::string_view key) {
    return finite_of(find(d, key));
}

// The default covers a missing key and a member that is not a number. A stored NaN or infinity is
// returned as it is; finite_of is the form that filters those out.
double num(const Dict &d, std::string_view key, double def) {
    const Value *v = find(d, key);
    if (!v)
        return def;
    return number_of(*v).value_or(def);
}

// Gives the nearest int64 the value allows: an unsigned value above the signed maximum is held at
// that maximum, and a real loses its fraction, so 2.9 gives 2 and 1e30 gives the maximum.
int64_t whole(const Value &v, int64_t def) {
    switch (v.kind()) {
    case boost::json::kind::int64:
        return v.get_int64();
    case boost::json::kind::uint64:
        return v.get_uint64() > uint64_t(std::numeric_limits<int64_t>::max())
                   ? std::numeric_limits<int64_t>::max()
                   : int64_t(v.get_uint64());
    case boost::json::kind::double_: {
        double x = v.get_double();
        // Infinities take the default here, although saturate_int64 alone would turn them into the
        // limits.
        return std::isfinite(x) ? saturate_int64(x) : def;
    }
    default:
        return def;
    }
}

int64_t whole(const Dict &d, std::string_view key, int64_t def) {
    const Value *v = find(d, key);
    return v ? whole(*v, def) : def;
}

// Returns a copy, so the result stays valid when the record changes later.
std::string text(const Dict &d, std::string_view key, std::string_view def) {
    const Value *v = find(d, key);
    if (v && v->is_string())
        return std::string(v->get_string());
    return std::string(def);
}

// Only a real JSON boolean counts; 0, 1 or "true" give the default.
bool flag(const Dict &d, std::string_view key, bool def) {
    const Value *v = find(d, key);
    return v && v->is_bool() ? v->get_bool() : def;
}

// The result refers either into `d` or to one shared empty record, so it can be chained without
// null checks. A reference into `d` holds only as long as that member stays in place.
const Dict &rec(const Dict &d, std::string_view key) {
    static const Dict empty;
    const Value *v = find(d, key);
    return v && v->is_object() ? v->get_object() : empty;
}

const List &list(const Dict &d, std::string_view key) {
    static const List empty;
    const Value *v = find(d, key);
    return v && v->is_array() ? v->get_array() : empty;
}

// Afterwards the member is certain to be a record. A missing key is inserted as null and then made
// an object, and a value of another kind is discarded. Inserting may move the members of `d`, so
// references taken from it earlier must not be used after this call.
Dict &rec_mut(Dict &d, std::string_view key) {
    Value &v = d[key];
    if (!v.is_object())
        v.emplace_object();
    return v.get_object();
}

// Works as rec_mut does, including the loss of a value of another kind and the possible move of
// the other members.
List &list_mut(Dict &d, std::string_view key) {
    Value &v = d[key];
    if (!v.is_array())
        v.emplace_array();
    return v.get_array();
}

namespace {

// Comparisons are made on the truncated value against exact powers of two (`bound` is Int's), so the
// cast that follows is always in range (2^63 - 1 itself is not a double; the largest double below 2^63
// is fine).
template <class Int> std::optional<Int> truncated_in_range(double x, double bound) {
    // NaN needs its own test because both comparisons below are false for it and it would reach
    // the cast.
    if (std::isnan(x))
        return std::nullopt;
    double t = std::trunc(x);
    // The lower bound is included and the upper one is not, as in two's complement. For int32,
    // 2147483647.9 truncates to 2147483647 and passes, while 2147483648.0 is refused. Infinities
    // fail here too.
    if (t < -bound || t >= bound)
        return std::nullopt;
    return static_cast<Int>(t);
}

// Same limits as truncated_in_range, but a value outside them is held at the nearest end: for
// int32, 3e9 gives 2147483647 and negative infinity gives the minimum.
template <class Int> Int truncated_saturated(double x, Int if_nan, double bound) {
    if (std::isnan(x))
        return if_nan;
    double t = std::trunc(x);
    if (t >= bound)
        return std::numeric_limits<Int>::max();
    if (t < -bound)
        return std::numeric_limits<Int>::min();
    return static_cast<Int>(t);
}

} // namespace

std::optional<int64_t> to_int64(double x) {
    return truncated_in_range<int64_t>(x, TWO_63);
}

int64_t saturate_int64(double x, int64_t if_nan) {
    return truncated_saturated(x, if_nan, TWO_63);
}

std::optional<int32_t> to_int32(double x) {
    return truncated_in_range<int32_t>(x, TWO_31);
}

int32_t saturate_int32(double x, int32_t if_nan) {
    return truncated_saturated(x, if_nan, TWO_31);
}

// The remaining members keep their order, whereas Boost's plain erase moves the last one into the
// gap. Order matters to identical() and to the unsorted print. True means that the key was there.
bool erase_stable(Dict &d, std::string_view key) {
    return d.stable_erase(key) > 0;
}

namespace {

// Too deep reads as different: the caller then does the full work.
bool identical_at(const Value &a, const Value &b, int depth);

// Scalars answered in place: a save's snapshot compares whole states, most of them numbers in
// lists, and a call per number would cost most of the comparison.
bool identical_member(const Value &a, const Value &b, int depth) {
    const boost::json::kind k = a.kind();
    if (k != b.kind() || depth > MAX_DEPTH)
        return false;
    switch (k) {
    case boost::json::kind::null:
        return true;
    case boost::json::kind::bool_:
        return a.get_bool() == b.get_bool();
    case boost::json::kind::int64:
        return a.get_int64() == b.get_int64();
    case boost::json::kind::uint64:
        return a.get_uint64() == b.get_uint64();
    case boost::json::kind::double_:
        // Comparing bits makes 0.0 and -0.0 differ and lets a NaN match one with the same bits,
        // which == would do the other way round.
        return std::bit_cast<uint64_t>(a.get_double()) == std::bit_cast<uint64_t>(b.get_double());
    case boost::json::kind::string:
        return a.get_string() == b.get_string();
    default:
        // Only lists and records get here, and identical_at handles both itself, so the two
        // functions cannot call each other forever on the same value.
        return identical_at(a, b, depth);
    }
}

// Entry for any kind of value; scalars are passed to identical_member. The depth grows by one for
// each level of members.
bool identical_at(const Value &a, const Value &b, int depth) {
    if (a.kind() != b.kind() || depth > MAX_DEPTH)
        return false;
    switch (a.kind()) {
    case boost::json::kind::array: {
        const List &x = a.get_array(), &y = b.get_array();
        if (x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!identical_member(x[i], y[i], depth + 1))
                return false;
        return true;
    }
    case boost::json::kind::object: {
        const Dict &x = a.get_object(), &y = b.get_object();
        if (x.size() != y.size())
            return false;
        // Members are compared pairwise in stored order, so two records with the same members in a
        // different order read as different. The equal sizes checked above keep `j` in range.
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->key() != j->key() || !identical_member(i->value(), j->value(), depth + 1))
                return false;
        return true;
    }
    default:
        // Reached when the compared values are themselves scalars; scalars inside containers go to
        // identical_member directly.
        return identical_member(a, b, depth);
    }
}

} // namespace

// A lookup that remembers where the key was. `at` is a position kept by the caller: if the key is
// still there, one comparison answers, otherwise a normal search runs and updates it. Any starting
// value will do, since it is checked against the size and the key. When the key is absent, `at` is
// left unchanged.
const Value *find_kept(const Dict &d, std::string_view key, size_t &at) {
    if (at < d.size()) {
        const auto &entry = d.begin()[at];
        if (entry.key() == key)
            return &entry.value();
    }
    const auto it = d.find(key);
    if (it == d.end())
        return nullptr;
    at = size_t(it - d.begin());
    return &it->value();
}

// Strict equality of kind, value and member order: the integer 1 and the real 1.0 are different.
// False can also mean that the nesting went past MAX_DEPTH, so it does not prove a difference.
bool identical(const Value &a, const Value &b) {
    return identical_at(a, b, 0);
}

namespace {

// Builds values like Boost's own parser, but converts reals with std::from_chars: Boost 1.81's
// conversion is off by one unit in the last place for a good share of doubles, so a saved real
// would not read back as the same number.
struct Builder {
    // basic_parser reads these four limits from its handler and reports an error when the input
    // exceeds one.
    static constexpr std::size_t max_object_size = Dict::max_size();
    static constexpr std::size_t max_array_size = List::max_size();
    static constexpr std::size_t max_key_size = boost::json::string::max_size();
    static constexpr std::size_t max_string_size = boost::json::string::max_size();

    // Finished values wait here until their container closes; push_array and push_object then
    // replace the last `n` of them with one container.
    boost::json::value_stack st;
    std::string number; // the leading pieces of a number split across buffers

    using error_code = boost::json::error_code;
    using string_view = boost::json::string_view;

    bool on_document_begin(error_code &) { return true; }
    bool on_document_end(error_code &) { return true; }
    bool on_object_begin(error_code &) { return true; }
    bool on_object_end(std::size_t n, error_code &) {
        st.push_object(n);
        return true;
    }
    bool on_array_begin(error_code &) { return true; }
    bool on_array_end(std::size_t n, error_code &) {
        st.push_array(n);
        return true;
    }
    bool on_key_part(string_view s, std::size_t, error_code &) {
        // Pieces of a long or escaped key collect on the stack, and push_key joins them with the
        // last piece. Strings work the same way through push_string.
        st.push_chars(s);
        return true;
    }
    bool on_key(string_view s, std::size_t, error_code &) {
        st.push_key(s);
        return true;
    }
    bool on_string_part(string_view s, std::size_t, error_code &) {
        st.push_chars(s);
        return true;
    }
    bool on_string(string_view s, std::size_t, error_code &) {
        st.push_string(s);
        return true;
    }
    bool on_number_part(string_view s, error_code &) {
        number.append(s.data(), s.size());
        return true;
    }
    bool on_int64(std::int64_t i, string_view, error_code &) {
        // The integer arrives already converted, so any collected pieces are dropped. Left in
        // place they would be put in front of the next real.
        number.clear();
        st.push_int64(i);
        return true;
    }
    bool on_uint64(std::uint64_t u, string_view, error_code &) {
        number.clear();
        st.push_uint64(u);
        return true;
    }
    bool on_double(double d, string_view s, error_code &) {
        const char *first = s.data();
        const char *last = first + s.size();
        // `s` is only the last piece when the number came in parts, so it is joined to the earlier
        // ones first. Otherwise the parser's text is read in place, without a copy.
        if (!number.empty()) {
            number.append(s.data(), s.size());
            first = number.data();
            last = first + number.size();
        }
        double exact;
        auto r = std::from_chars(first, last, exact);
        // Out of range (1e400, 1e-400) keeps Boost's infinity or zero.
        if (r.ec == std::errc() && r.ptr == last)
            d = exact;
        number.clear();
        st.push_double(d);
        return true;
    }
    bool on_bool(bool b, error_code &) {
        st.push_bool(b);
        return true;
    }
    bool on_null(error_code &) {
        st.push_null();
        return true;
    }
    bool on_comment_part(string_view, error_code &) { return true; }
    bool on_comment(string_view, error_code &) { return true; }
};

std::string describe_failure(const std::string &what, std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    std::size_t line = 1, line_start = 0;
    for (std::size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return what + " at line " + std::to_string(line) + ", column " + std::to_string(at - line_start + 1) +
           " (byte " + std::to_string(at) + ")";
}

const char *kind_name(const Value &v) {
    switch (v.kind()) {
    case boost::json::kind::object:
        return "an object";
    case boost::json::kind::array:
        return "a list";
    case boost::json::kind::string:
        return "a text";
    case boost::json::kind::bool_:
        return "true or false";
    case boost::json::kind::null:
        return "null";
    // The three number kinds share this name, since a reader of the message has no use for the
    // difference.
    default:
        return "a number";
    }
}

} // namespace

Parsed parse(std::string_view text) {
    Parsed out;
    try {
        boost::json::parse_options options;
        options.max_depth = MAX_DEPTH;
        boost::json::basic_parser<Builder> parser(options);
        // The value stack has to be reset before the parser pushes anything onto it; release()
        // below then takes out the one finished value.
        parser.handler().st.reset();
        boost::json::error_code ec;
        // The first argument says that no more input follows, so a document that breaks off is an
        // error and not a pause.
        std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
        // The parser stops after one complete value and the whitespace behind it. Anything left
        // over, as in "{} x", is turned into an error here.
        if (!ec && used < text.size())
            ec = boost::json::error::extra_data;
        if (ec) {
            out.error = describe_failure(ec.message(), text, used);
            return out;
        }
        out.value = parser.handler().st.release();
    } catch (const std::exception &e) {
        // A failed parse carries null and a message, so a half-made value does not reach the
        // caller.
        out.value = nullptr;
        out.error = std::string("could not parse: ") + e.what();
    } catch (...) {
        out.value = nullptr;
        out.error = "could not parse";
    }
    return out;
}

// A parse failure passes through with its own message; only a document that parsed but is not a
// record gets the new one.
Parsed parse_object(std::string_view text) {
    Parsed out = parse(text);
    if (out.ok() && !out.value.is_object()) {
        // The message is built before the value is cleared, because kind_name has to see what was
        // found.
        out.error = std::string("expected an object at the top level, found ") + kind_name(out.value);
        out.value = nullptr;
    }
    return out;
}

namespace {

// Writes a value as JSON text without spaces. `Out` needs += and append like std::string, which
// lets the same code fill a string or feed a hash. After a refusal the output already written
// stays in `Out`, so the caller must discard it. One printer serves one print, as the problem, the
// path and the replacement flag are not reset.
template <class Out> class Printer {
public:
    Printer(Out &out, Reals reals, bool sorted) : out_(out), reals_(reals), sorted_(sorted) {}

    // False on a value that cannot be printed; `problem_` says what, `path_` holds where (innermost
    // segment first), filled in while the recursion unwinds so a good print pays nothing for it.
    bool value(const Value &v, int depth) {
        switch (v.kind()) {
        case boost::json::kind::null:
            out_ += "null";
            return true;
        case boost::json::kind::bool_:
            out_ += v.get_bool() ? "true" : "false";
            return true;
        case boost::json::kind::int64:
            integer(v.get_int64());
            return true;
        case boost::json::kind::uint64:
            integer(v.get_uint64());
            return true;
        case boost::json::kind::double_:
            if (!real(v.get_double())) {
                problem_ = "non-finite number";
                return false;
            }
            return true;
        case boost::json::kind::string:
            string(v.get_string());
            return true;
        case boost::json::kind::array:
            // `depth` is the number of containers around the value, so a list or record counts
            // itself in before it checks the limit.
            return array(v.get_array(), depth + 1);
        case boost::json::kind::object:
            return object(v.get_object(), depth + 1);
        }
        return true;
    }

    std::string error() const {
        std::string where;
        // The path was collected from the inside out and is read backwards. With "hp", index 2 and
        // "units" stored in that order, the result is "units[2].hp".
        for (auto it = path_.rbegin(); it != path_.rend(); ++it) {
            if (it->is_index) {
                where += '[' + it->text + ']';
            } else {
                if (!where.empty())
                    where += '.';
                where += it->text;
            }
        }
        return problem_ + " at " + (where.empty() ? std::string("the top level") : where);
    }

    // Checked before the opening bracket and before any recursion, which bounds the call stack.
    // MAX_DEPTH itself is still allowed, matching the limit given to the parser.
    bool too_deep(int depth) {
        if (depth <= MAX_DEPTH)
            return false;
        problem_ = "nesting deeper than " + std::to_string(MAX_DEPTH);
        return true;
    }

    bool array(const List &a, int depth) {
        if (too_deep(depth))
            return false;
        out_ += '[';
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (i)
                out_ += ',';
            if (!value(a[i], depth)) {
                // Each level adds its own step after the inner one has failed, which gives the
                // innermost-first order that error() relies on.
                path_.push_back({std::to_string(i), true});
                return false;
            }
        }
        out_ += ']';
        return true;
    }

    bool object(const Dict &d, int depth) {
        if (too_deep(depth))
            return false;
        out_ += '{';
        if (!sorted_) {
            bool first = true;
            // Unsorted printing keeps the order in which the record holds its members.
            for (const auto &kv : d) {
                if (!member(kv.key(), kv.value(), first, depth))
                    return false;
                first = false;
            }
        } else {
            // Most records have a handful of keys: sorting them needs no allocation.
            boost::container::small_vector<const boost::json::key_value_pair *, 8> keys;
            for (const auto &kv : d)
                keys.push_back(&kv);
            std::sort(keys.begin(), keys.end(),
                      [](const boost::json::key_value_pair *a, const boost::json::key_value_pair *b) {
                          // Keys sort by their bytes, not by language rules, so "B" comes before
                          // "a". That gives the same text for equal members whatever order they
                          // were added in.
                          return std::string_view(a->key()) < std::string_view(b->key());
                      });
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (!member(keys[i]->key(), keys[i]->value(), i == 0, depth))
                    return false;
            }
        }
        out_ += '}';
        return true;
    }

    // A record of `entries`, keys sorted.
    bool entries(std::span<const Entry> entries, int depth) {
        if (too_deep(depth))
            return false;
        out_ += '{';
        // Sorts pointers, so the caller's span keeps its order. Each entry's value pointer is
        // followed without a check and must not be null. Keys should be distinct, because entries
        // that share one are both printed.
        boost::container::small_vector<const Entry *, 64> keys;
        for (const Entry &e : entries)
            keys.push_back(&e);
        std::sort(keys.begin(), keys.end(), [](const Entry *a, const Entry *b) { return a->key < b->key; });
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (!member(keys[i]->key, *keys[i]->value, i == 0, depth))
                return false;
        }
        out_ += '}';
        return true;
    }

    // Gives append_text access to the quoting and escaping without printing a whole value.
    void text(std::string_view s) { string(s); }

private:
    bool member(std::string_view key, const Value &v, bool first, int depth) {
        if (!first)
            out_ += ',';
        string(key);
        out_ += ':';
        if (!value(v, depth)) {
            // The key is copied because the path is read only after the recursion has unwound.
            path_.push_back({std::string(key), false});
            return false;
        }
        return true;
    }

    template <class Int> void integer(Int i) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, i);
        out_.append(buf, r.ptr);
    }

    // False means NaN or infinity, for which JSON has no notation; value() turns that into the
    // error message.
    bool real(double x) {
        if (!std::isfinite(x))
            return false;
        if (reals_ == Reals::Canonical && x == std::trunc(x)) {
            // A whole real prints exactly as the integer it equals (and -0.0 as 0).
            if (x >= -TWO_63 && x < TWO_63) {
                integer(static_cast<int64_t>(x));
                return true;
            }
            if (x > 0 && x < TWO_64) {
                integer(static_cast<uint64_t>(x));
                return true;
            }
        }
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, x);
        out_.append(buf, r.ptr);
        // "42" would read back as an integer; "1e+300" already reads back as a real.
        if (reals_ == Reals::Keep &&
            std::find_if(buf, r.ptr, [](char c) { return c == '.' || c == 'e'; }) == r.ptr)
            out_ += ".0";
        return true;
    }

    void string(std::string_view s) {
        static const char HEX[] = "0123456789abcdef";
        out_ += '"';
        // Bytes are handled as unsigned, because with a signed char everything from 0x80 up would
        // compare as negative and be taken for a control character.
        const auto *p = reinterpret_cast<const unsigned char *>(s.data());
        const auto *end = p + s.size();
        while (p < end) {
            const auto *run = p;
            // Plain ASCII is copied in whole runs, so ordinary text costs one append instead of
            // one per character.
            while (p < end && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\')
                ++p;
            out_.append(reinterpret_cast<const char *>(run), p - run);
            if (p == end)
                break;
            unsigned char c = *p;
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += char(c);
                ++p;
            } else if (c < 0x20) {
                switch (c) {
                case '\n':
                    out_ += "\\n";
                    break;
                case '\r':
                    out_ += "\\r";
                    break;
                case '\t':
                    out_ += "\\t";
                    break;
                case '\b':
                    out_ += "\\b";
                    break;
                case '\f':
                    out_ += "\\f";
                    break;
                default:
                    out_ += "\\u00";
                    out_ += HEX[c >> 4];
                    out_ += HEX[c & 15];
                }
                ++p;
            } else if (std::size_t n = utf8_length(p, end)) {
                // Well-formed sequences are copied unescaped, so the printed text is UTF-8 and not
                // pure ASCII.
                out_.append(reinterpret_cast<const char *>(p), n);
                p += n;
            } else {
                // A broken byte would make the whole document unreadable; the replacement keeps it whole.
                out_ += "\\ufffd";
                replaced_ = true;
                // Only one byte is skipped and the next is judged afresh, so valid text right
                // after the damage survives. A three-byte character cut to its first two bytes
                // yields two replacements.
                ++p;
            }
        }
        out_ += '"';
    }

    // The length of the well-formed UTF-8 sequence at p (no overlongs, surrogates or values past
    // U+10FFFF), or 0.
    static std::size_t utf8_length(const unsigned char *p, const unsigned char *end) {
        // Tests that byte `i` exists before reading it, so a sequence cut off at the end of the
        // text counts as broken. The limits are narrowed only for the second byte after certain
        // lead bytes.
        auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
            return p + i < end && p[i] >= lo && p[i] <= hi;
        };
        unsigned char c = p[0];
        // Lead bytes 0xC0 and 0xC1 could only start overlong forms of ASCII, so the range starts
        // at 0xC2.
        if (c >= 0xC2 && c <= 0xDF)
            return cont(1) ? 2 : 0;
        // After 0xE0 a second byte below 0xA0 would encode a value under U+0800, which fits in two
        // bytes.
        if (c == 0xE0)
            return cont(1, 0xA0) && cont(2) ? 3 : 0;
        if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
            return cont(1) && cont(2) ? 3 : 0;
        // After 0xED a second byte above 0x9F would reach the surrogates, which begin at U+D800.
        if (c == 0xED)
            return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
        // After 0xF0 a second byte below 0x90 would encode a value under U+10000, which fits in
        // three bytes.
        if (c == 0xF0)
            return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
        if (c >= 0xF1 && c <= 0xF3)
            return cont(1) && cont(2) && cont(3) ? 4 : 0;
        // U+10FFFF is F4 8F BF BF, so a second byte above 0x8F goes past the last code point.
        if (c == 0xF4)
            return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
        // Covers stray continuation bytes, 0xC0, 0xC1 and everything from 0xF5 up.
        return 0;
    }

public:
    // True once any broken byte was exchanged for U+FFFD. The print still succeeds, but the text
    // then no longer matches the value exactly.
    bool replaced() const { return replaced_; }

private:
    // A reference, not a copy: the output must outlive the printer.
    Out &out_;
    Reals reals_;
    bool sorted_;
    bool replaced_ = false;
    std::string problem_;
    struct Segment {
        std::string text;
        bool is_index;
    };
    std::vector<Segment> path_;
};

// Runs `print` on a printer into a new text; a refusal empties the text and says why.
template <class Print> Printed run_printer(Reals reals, bool sorted, Print print) {
    Printed out;
    try {
        Printer<std::string> printer(out.text, reals, sorted);
        if (!print(printer)) {
            out.text.clear();
            out.error = printer.error();
        }
        // Set after a refusal as well, for the part that was printed before it.
        out.replaced = printer.replaced();
    } catch (const std::exception &e) {
        // An exception such as a failed allocation can leave half a document in the text, so it is
        // emptied just as after a refusal.
        out.text.clear();
        out.error = std::string("could not print: ") + e.what();
    }
    return out;
}

Printed run_printer(const Value &v, Reals reals, bool sorted) {
    // Depth 0, because no container surrounds the top value yet.
    return run_printer(reals, sorted, [&](Printer<std::string> &p) { return p.value(v, 0); });
}

} // namespace

Printed print_sorted(const Value &v, Reals reals) {
    return run_printer(v, reals, true);
}

Printed print_sorted(const Dict &d, Reals reals) {
    // Starts at depth 1 because object() expects the record itself to be counted. Printing the
    // same record as a Value arrives there with 1 too, so both forms refuse at the same nesting.
    return run_printer(reals, true, [&](Printer<std::string> &p) { return p.object(d, 1); });
}

// Prints a record put together from separate keys and values, without building a Dict or copying
// the values first. The pointers in `entries` must stay valid during the call.
Printed print_sorted(std::span<const Entry> entries, Reals reals) {
    return run_printer(reals, true, [&](Printer<std::string> &p) { return p.entries(entries, 1); });
}

// Appends `s` as a quoted and escaped JSON string. The two settings have no effect on text, and
// whether bytes were replaced is not reported.
void append_text(std::string &out, std::string_view s) {
    Printer<std::string>(out, Reals::Keep, true).text(s);
}

// Sends the hash the same pieces that print_sorted would write, without building the text. On
// false the hash has already taken in whatever came before the failure, so it must not be used as
// the value's hash.
bool hash_sorted(const Value &v, Reals reals, Fnv1a32 &hash) {
    try {
        Printer<Fnv1a32> printer(hash, reals, true);
        return printer.value(v, 0);
    } catch (const std::exception &) {
        return false;
    }
}

// Members come out in stored order, so equal records built in a different order can print
// differently; print_sorted is the form to use for comparing texts.
Printed print(const Value &v, Reals reals) {
    return run_printer(v, reals, false);
}

} // namespace json
