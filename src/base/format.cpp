/*
 * Fills percent templates from typed arguments and formats decimals for display. Both fill
 * overloads pass a pointer and a count to one loop, which copies plain text, has each sequence
 * decoded into conversion, width, precision and end, and calls the writer for that conversion with
 * the next argument in order. The writers append to the caller's string and look at the type the
 * argument really holds, so the sequence decides only the layout. trimmed_decimal skips the loop
 * and uses the fixed-point writer directly. No state is kept between calls.
 */
#include "base/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Room for any double in fixed form: 309 whole digits, the point, six decimals and a sign.
constexpr std::size_t FIXED_ROOM = 330;

enum class Conversion { Text, Whole, Fixed };

// One decoded sequence. read_directive writes it only when it succeeds, and fill_impl makes a new
// one for each '%', so no width or precision carries over from an earlier sequence.
struct Directive {
    Conversion conversion = Conversion::Text;
    int width = 0;       // %0Nd
    int precision = 0;   // %.Nf
    std::size_t end = 0; // one past the sequence in the template
};

// Expects a value that is not finite. NaN is tested first because every ordering comparison with
// it is false, which would otherwise name it "-inf".
const char *non_finite(double x) {
    return std::isnan(x) ? "nan" : x > 0 ? "inf" : "-inf";
}

template <class Int> void append_int(std::string &out, Int i) {
    // The longest 64-bit integer takes 20 characters, sign included, so the conversion cannot run
    // out of room and its error code is not checked.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, i);
    out.append(buf, r.ptr);
}

// Reads the sequence that starts with the '%' at `at`; false when it is not one we fill.
bool read_directive(std::string_view t, std::size_t at, Directive &directive) {
    std::size_t i = at + 1;
    if (i >= t.size())
        return false;
    char c = t[i];
    if (c == 's' || c == 'd') {
        directive.conversion = c == 's' ? Conversion::Text : Conversion::Whole;
        directive.end = i + 1;
        return true;
    }
    if (c == '0') {
        int width = 0;
        std::size_t digits = 0;
        // At most two digits are read, so a third one lands on the 'd' test below and is refused:
        // "%012d" gives width 12, while "%0123d", "%00d" and "%0d" stay as written.
        for (++i; i < t.size() && digits < 2 && t[i] >= '0' && t[i] <= '9'; ++i, ++digits)
            width = width * 10 + (t[i] - '0');
        if (digits == 0 || width == 0 || i >= t.size() || t[i] != 'd')
            return false;
        directive.conversion = Conversion::Whole;
        directive.width = width;
        directive.end = i + 1;
        return true;
    }
    if (c == '.') {
        // The range test on i + 2 comes first, so a template that ends in "%." or "%.2" is refused
        // before anything past its end is read.
        if (i + 2 >= t.size() || t[i + 1] < '0' || t[i + 1] > '6' || t[i + 2] != 'f')
            return false;
        directive.conversion = Conversion::Fixed;
        directive.precision = t[i + 1] - '0';
        directive.end = i + 3;
        return true;
    }
    return false;
}

void put_text(std::string &out, const FormatArg &arg) {
    if (auto s = std::get_if<std::string>(&arg.value)) {
        out += *s;
    } else if (auto i = std::get_if<int64_t>(&arg.value)) {
        append_int(out, *i);
    } else if (auto u = std::get_if<uint64_t>(&arg.value)) {
        append_int(out, *u);
    } else {
        // The other three alternatives have been ruled out, so this get cannot throw.
        double x = std::get<double>(arg.value);
        if (!std::isfinite(x)) {
            out += non_finite(x);
            return;
        }
        // The shortest round-trip form of a double needs at most 24 characters, because to_chars
        // picks scientific notation when that is shorter.
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, x);
        out.append(buf, r.ptr);
    }
}

// The whole number t in plain digits, from its shortest round-trip form: 1e300 prints as a 1 and 300
// zeros (reading back as the same double), never as the binary value's tail of noise digits, and
// never through a cast that could overflow.
void whole_digits(std::string &out, double t) {
    if (t == 0) {
        out += '0'; // no "-0" for -0.5
        return;
    }
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, t, std::chars_format::scientific);
    std::string_view s(buf, r.ptr - buf);
    std::size_t e = s.find('e');
    int exponent = 0;
    // The exponent is read from after the 'e'. A '+' has to be stepped over because from_chars
    // does not accept one, while a '-' would be left for it to read.
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
    int significant = 0;
    // The point is dropped and the digits are counted without the sign. 1500 arrives as "1.5e+03":
    // digits "15", two significant, exponent 3, so 3 + 1 - 2 = 2 zeros follow.
    for (char c : s.substr(0, e)) {
        if (c == '-' || (c >= '0' && c <= '9')) {
            out += c;
            significant += c != '-';
        }
    }
    // A whole number never needs more significant digits than it has whole places.
    out.append(std::size_t(std::max(0, exponent + 1 - significant)), '0');
}

void put_whole(std::string &out, const FormatArg &arg, int width) {
    std::string digits;
    if (auto s = std::get_if<std::string>(&arg.value)) {
        out += *s;
        return;
    } else if (auto i = std::get_if<int64_t>(&arg.value)) {
        append_int(digits, *i);
    } else if (auto u = std::get_if<uint64_t>(&arg.value)) {
        append_int(digits, *u);
    } else {
        double x = std::get<double>(arg.value);
        if (!std::isfinite(x)) {
            out += non_finite(x);
            return;
        }
        // Truncation goes toward zero, so -2.7 prints as -2 and not -3.
        whole_digits(digits, std::trunc(x));
    }
    bool negative = digits.front() == '-';
    std::size_t have = digits.size();
    // The width counts the sign, and the zeros go in after it: -42 under %05d has three
    // characters, gets two zeros and reads "-0042". A longer number is not cut.
    if (int(have) < width) {
        digits.insert(negative ? 1 : 0, std::size_t(width) - have, '0');
    }
    out += digits;
}

void put_fixed(std::string &out, const FormatArg &arg, int precision) {
    if (auto s = std::get_if<std::string>(&arg.value)) {
        out += *s;
        return;
    }
    // Integers stay exact however large they are.
    if (std::holds_alternative<int64_t>(arg.value) || std::holds_alternative<uint64_t>(arg.value)) {
        // put_text prints the integer without a detour through double, which would round values
        // above 2^53. With precision 2, 7 becomes "7.00".
        put_text(out, arg);
        if (precision > 0) {
            out += '.';
            out.append(std::size_t(precision), '0');
        }
        return;
    }
    double x = std::get<double>(arg.value);
    if (!std::isfinite(x)) {
        out += non_finite(x);
        return;
    }
    // Precision must stay at 6 or below for this buffer to be large enough; read_directive and
    // trimmed_decimal both hold to that.
    char buf[FIXED_ROOM];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, precision);
    std::string_view s(buf, r.ptr - buf);
    // -0.001 at two places reads "0.00", not "-0.00".
    if (s.front() == '-' && s.find_first_not_of("0.", 1) == std::string_view::npos)
        s.remove_prefix(1);
    out += s;
}

// Only the template is scanned, so a '%' inside an argument's text is copied and not taken for a
// sequence. Arguments are used once each, from left to right, and surplus ones are ignored.
std::string fill_impl(std::string_view tmpl, const FormatArg *args, std::size_t count) {
    std::string out;
    out.reserve(tmpl.size() + 16);
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < tmpl.size()) {
        std::size_t pct = tmpl.find('%', i);
        if (pct == std::string_view::npos) {
            out.append(tmpl.substr(i));
            break;
        }
        out.append(tmpl.substr(i, pct - i));
        if (pct + 1 < tmpl.size() && tmpl[pct + 1] == '%') {
            out += '%';
            i = pct + 2;
            continue;
        }
        Directive directive;
        if (!read_directive(tmpl, pct, directive)) {
            // Only the '%' itself is passed through and the scan goes on right after it, so in "%
            // %d" the second sequence is still filled.
            out += '%';
            i = pct + 1;
            continue;
        }
        if (next >= count) {
            out.append(tmpl.substr(pct, directive.end - pct));
        } else {
            const FormatArg &arg = args[next++];
            switch (directive.conversion) {
            case Conversion::Text:
                put_text(out, arg);
                break;
            case Conversion::Whole:
                put_whole(out, arg, directive.width);
                break;
            case Conversion::Fixed:
                put_fixed(out, arg, directive.precision);
                break;
            }
        }
        i = directive.end;
    }
    return out;
}

} // namespace

std::string fill(std::string_view tmpl, std::initializer_list<FormatArg> args) {
    return fill_impl(tmpl, args.begin(), args.size());
}

// For an empty vector data() may be null, which is fine because a count of zero keeps fill_impl
// from indexing it.
std::string fill(std::string_view tmpl, const std::vector<FormatArg> &args) {
    return fill_impl(tmpl, args.data(), args.size());
}

std::string trimmed_decimal(double v, int decimals) {
    std::string s;
    put_fixed(s, FormatArg(v), std::clamp(decimals, 0, 6));
    // Without a point the zeros belong to the whole part: 100 at no decimals must stay "100". With
    // a point the loop stops there at the latest, so 5.00 becomes "5." and then "5".
    if (std::isfinite(v) && s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    return s == "-0" ? "0" : s;
}
