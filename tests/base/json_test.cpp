/*
 * The tests pin down the JSON helpers: readers that fall back when a key or type is wrong, number
 * conversion that never leaves the integer range, parsing with positioned errors, and printing in
 * plain, sorted or canonical form. Reader tests work on a sample record parsed anew for each test,
 * so changes made in one never reach another. Printer tests often feed the printed text back to
 * the parser, so the two must agree on nesting depth, escaping and the exact bits of a real.
 * Errors come back as text beside an empty result, and the tests check both.
 */
#include "base/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Infinity and NaN are built here because JSON has no literal for either; only an overflowing
// number such as 1e400 yields an infinity from text.
const double JSON_INF = std::numeric_limits<double>::infinity();
const double JSON_NAN = std::numeric_limits<double>::quiet_NaN();
const int64_t I64_MAX = std::numeric_limits<int64_t>::max();
const int64_t I64_MIN = std::numeric_limits<int64_t>::min();
const int32_t I32_MAX = std::numeric_limits<int32_t>::max();
const int32_t I32_MIN = std::numeric_limits<int32_t>::min();

// Each call returns a fresh record that the caller may change. Two entries are deliberately out of
// range: "big" is above the int64 limit and is held unsigned, and "over" overflows a double and is
// stored as infinity.
Dict sample() {
    return json::parse_object(R"({"int": 42, "neg": -7, "big": 18446744073709551615, "real": 2.75,
        "whole_real": 12.0, "name": "Mira", "yes": true, "none": null, "rec": {"a": 1},
        "list": [1, 2], "huge": 1e300, "over": 1e400, "neg_real": -3.99})")
        .value.as_object();
}

TEST(JsonReaders, NumAcceptsIntegersAndRealsAlike) {
    Dict d = sample();
    EXPECT_EQ(json::num(d, "int"), 42.0);
    EXPECT_EQ(json::num(d, "neg"), -7.0);
    // The literal is 2^64 - 1, which a double cannot hold, so both sides round to 2^64 before they
    // are compared.
    EXPECT_EQ(json::num(d, "big"), 18446744073709551615.0);
    EXPECT_EQ(json::num(d, "real"), 2.75);
    EXPECT_EQ(json::num(d, "huge"), 1e300);
    EXPECT_EQ(json::num(d, "over"), JSON_INF); // what was stored; callers clamp
}

TEST(JsonReaders, MissingKeysAndWrongTypesGiveTheDefault) {
    Dict d = sample();
    // Type mismatches are not converted: true does not read as 1, and a list does not read as its
    // length. The fallbacks are nonzero and absent from the sample, so a stored value or a plain
    // zero cannot pass for them.
    for (const char *key : {"missing", "name", "yes", "none", "rec", "list"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(json::num(d, key, -1.5), -1.5);
        EXPECT_EQ(json::whole(d, key, -9), -9);
    }
    for (const char *key : {"missing", "int", "yes", "none", "rec"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(json::text(d, key, "def"), "def");
    }
    for (const char *key : {"missing", "int", "name", "none"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(json::flag(d, key, true));
        // Records and lists take no fallback argument here. A missing key or wrong type reads as
        // an empty container, so nested reads such as whole(rec(d, "rec"), "a") need no check in
        // between.
        EXPECT_TRUE(json::rec(d, key).empty());
        EXPECT_TRUE(json::list(d, key).empty());
    }
    EXPECT_TRUE(json::rec(d, "list").empty());
    EXPECT_TRUE(json::list(d, "rec").empty());
}

TEST(JsonReaders, ReadWhatIsThere) {
    Dict d = sample();
    EXPECT_EQ(json::text(d, "name"), "Mira");
    EXPECT_TRUE(json::flag(d, "yes"));
    EXPECT_EQ(json::whole(json::rec(d, "rec"), "a"), 1);
    EXPECT_EQ(json::list(d, "list").size(), 2u);
    EXPECT_TRUE(json::is_number(d.at("int")));
    EXPECT_TRUE(json::is_number(d.at("big")));
    EXPECT_TRUE(json::is_number(d.at("real")));
    EXPECT_FALSE(json::is_number(d.at("name")));
    EXPECT_FALSE(json::number_of(d.at("none")).has_value());
}

// Unlike num, which hands back a stored infinity, finite_of gives an empty optional for anything
// that is not a finite number. There is no default, so a caller can tell a real 0 from an absent
// value.
TEST(JsonReaders, FiniteOfRefusesNonNumbersAndInfinities) {
    const struct {
        const char *text;
        std::optional<double> want;
    } cases[] = {
        {"null", std::nullopt},
        {"true", std::nullopt},
        {"\"3\"", std::nullopt},
        {"[3]", std::nullopt},
        {"3", 3.0},
        {"-2.5", -2.5},
        {"1e300", 1e300},
        {"18446744073709551615", 18446744073709551615.0},
        {"1e400", std::nullopt},
        {"-1e400", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Every text here must parse, 1e400 included: overflow is no syntax error, so the refusal
        // has to come from finite_of.
        const json::Parsed p = json::parse(c.text);
        ASSERT_TRUE(p.ok());
        EXPECT_EQ(json::finite_of(&p.value), c.want);
    }
    // A null pointer counts as an absent value, so a failed lookup can be passed straight in.
    EXPECT_EQ(json::finite_of(nullptr), std::nullopt);
    // The parser rejects NaN as a syntax error, so this case can only be reached with a value
    // built in code.
    const Value nan(JSON_NAN);
    EXPECT_EQ(json::finite_of(&nan), std::nullopt);
    Dict d = sample();
    EXPECT_EQ(json::finite_of(d, "int"), 42.0);
    EXPECT_EQ(json::finite_of(d, "real"), 2.75);
    for (const char *key : {"missing", "over", "name", "none", "list"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(json::finite_of(d, key), std::nullopt);
    }
}

// A finite real is cut toward zero and then clamped, so -3.99 gives -3 and 1e300 gives the int64
// maximum. A non-finite one has no whole part and gives the default instead.
TEST(JsonReaders, WholeTruncatesRealsAndClampsToInt64) {
    Dict d = sample();
    EXPECT_EQ(json::whole(d, "int"), 42);
    EXPECT_EQ(json::whole(d, "whole_real"), 12);
    EXPECT_EQ(json::whole(d, "real"), 2);
    EXPECT_EQ(json::whole(d, "neg_real"), -3);
    EXPECT_EQ(json::whole(d, "big"), I64_MAX);
    EXPECT_EQ(json::whole(d, "huge"), I64_MAX);
    // An infinity takes the default here, whereas saturate_int64 clamps it to the limit; the two
    // are not interchangeable.
    EXPECT_EQ(json::whole(d, "over", 5), 5);
    EXPECT_EQ(json::whole(Value(-1e300)), I64_MIN);
    EXPECT_EQ(json::whole(Value(JSON_NAN), 3), 3);
    EXPECT_EQ(json::whole(Value(-JSON_INF), 3), 3);
    EXPECT_EQ(json::whole(Value(9.2233720368547758e18)), I64_MAX);
}

// The mutable accessors hand out a reference into the record itself. An entry of the right type is
// kept with its contents, a missing one is created empty, and one of another type is overwritten.
TEST(JsonReaders, MutableAccessCreatesOrReplacesWrongTypes) {
    Dict d = sample();
    json::rec_mut(d, "rec")["b"] = 2;
    EXPECT_EQ(json::whole(json::rec(d, "rec"), "a"), 1); // kept
    EXPECT_EQ(json::whole(json::rec(d, "rec"), "b"), 2);
    json::rec_mut(d, "name")["x"] = 1; // a text becomes a record
    EXPECT_EQ(json::rec(d, "name").size(), 1u);
    json::list_mut(d, "fresh").push_back(3);
    json::list_mut(d, "fresh").push_back(4);
    EXPECT_EQ(json::list(d, "fresh").size(), 2u);
    // The stored 42 is dropped rather than becoming the first element, so the list holds just the
    // pushed 1.
    json::list_mut(d, "int").push_back(1);
    EXPECT_EQ(json::list(d, "int").size(), 1u);
}

// One input with both expected results: `exact` is empty when the truncated value does not fit in
// int64, and `saturated` is what clamping gives. Fractions still count as exact, so 2.99 expects 2
// in both.
struct Conversion {
    double x;
    std::optional<int64_t> exact;
    int64_t saturated;
};

// GoogleTest calls this to show the case. Seventeen significant digits tell any two finite doubles
// apart, which matters for neighbours around 2^63; the longest such text has 24 characters, so the
// buffer has room to spare.
void PrintTo(const Conversion &c, std::ostream *os) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", c.x);
    *os << buf;
}

class Int64Edges : public testing::TestWithParam<Conversion> {};

TEST_P(Int64Edges, ConvertWithinRangeOnly) {
    const Conversion &c = GetParam();
    EXPECT_EQ(json::to_int64(c.x), c.exact);
    // The fallback 77 is expected for NaN alone. An infinity lies on a known side of the range and
    // goes to that limit.
    EXPECT_EQ(json::saturate_int64(c.x, 77), c.saturated);
}

// The limits are not symmetric. -2^63 is itself a double and converts, and the next double below
// it, -2^63 - 2048, is the first to fail; at the top, 2^63 already fails because the int64 maximum
// is one less.
INSTANTIATE_TEST_SUITE_P(
    Edges, Int64Edges,
    testing::Values(Conversion{0.0, 0, 0}, Conversion{-0.0, 0, 0}, Conversion{2.99, 2, 2},
                    Conversion{-2.99, -2, -2},
                    // 2^63 - 1024 is the largest double below the int64 limit
                    Conversion{9223372036854774784.0, 9223372036854774784, 9223372036854774784},
                    // 9223372036854775807 is not a double: the literal means 2^63, out of range
                    Conversion{9.2233720368547758e18, std::nullopt, I64_MAX},
                    Conversion{-9.2233720368547758e18, I64_MIN, I64_MIN},
                    Conversion{-9223372036854777856.0, std::nullopt, I64_MIN},
                    Conversion{1e300, std::nullopt, I64_MAX}, Conversion{-1e300, std::nullopt, I64_MIN},
                    Conversion{JSON_INF, std::nullopt, I64_MAX}, Conversion{-JSON_INF, std::nullopt, I64_MIN},
                    Conversion{JSON_NAN, std::nullopt, 77}));

// The range is judged after truncation: 2147483647.9 becomes 2147483647 and fits, while
// 2147483648.0 does not. Comparing the untruncated value with the limits would wrongly refuse the
// first two inputs.
TEST(BoundedConversion, Int32Edges) {
    EXPECT_EQ(json::to_int32(2147483647.9), I32_MAX);
    EXPECT_EQ(json::to_int32(-2147483648.9), I32_MIN);
    EXPECT_EQ(json::to_int32(2147483648.0), std::nullopt);
    EXPECT_EQ(json::to_int32(-2147483649.0), std::nullopt);
    EXPECT_EQ(json::to_int32(JSON_NAN), std::nullopt);
    EXPECT_EQ(json::saturate_int32(2147483648.0), I32_MAX);
    EXPECT_EQ(json::saturate_int32(-1e300), I32_MIN);
    EXPECT_EQ(json::saturate_int32(JSON_INF), I32_MAX);
    EXPECT_EQ(json::saturate_int32(JSON_NAN, -1), -1);
    EXPECT_EQ(json::saturate_int32(-7.5), -7);
}

// The result says whether the key was there, so a second removal of "b" gives false. Filling the
// gap with the last entry would be quicker but would leave a, e, c, d, which the printed text
// would reveal.
TEST(EraseStable, KeepsTheOrderOfTheRest) {
    Dict d = json::parse_object(R"({"a":1,"b":2,"c":3,"d":4,"e":5})").value.as_object();
    EXPECT_TRUE(json::erase_stable(d, "b"));
    EXPECT_FALSE(json::erase_stable(d, "b"));
    EXPECT_EQ(json::print(d).text, R"({"a":1,"c":3,"d":4,"e":5})");
    // The first and last entries are the edge positions: one moves all the others, the other moves
    // none.
    EXPECT_TRUE(json::erase_stable(d, "a"));
    EXPECT_TRUE(json::erase_stable(d, "e"));
    EXPECT_EQ(json::print(d).text, R"({"c":3,"d":4})");
    EXPECT_EQ(json::whole(d, "d"), 4); // the index still finds the moved entries
}

// Identical values print alike in every form; values that are merely equal may not.
TEST(Identical, SameKindsBitsAndOrder) {
    auto parsed = [](const char *text) { return json::parse(text).value; };
    // These rows part identity from equality. 0.0 equals -0.0 but differs in its sign bit, NaN is
    // unequal to itself yet has the same bits, and 7 differs from 7 when one is signed and the
    // other unsigned. Key order counts as well.
    const struct {
        Value a, b;
        bool identical;
    } rows[] = {
        {parsed(R"({"a":[1,2.5,"x",null,true],"b":{"c":{}}})"),
         parsed(R"({"a":[1,2.5,"x",null,true],"b":{"c":{}}})"), true},
        {Value(42), Value(42.0), false},
        {Value(0.0), Value(-0.0), false},
        {Value(std::nan("")), Value(std::nan("")), true},
        {Value(int64_t(7)), Value(uint64_t(7)), false},
        {parsed(R"({"a":1,"b":2})"), parsed(R"({"b":2,"a":1})"), false},
        {parsed(R"([1,2])"), parsed(R"([1,2,3])"), false},
        {parsed(R"({"a":"x"})"), parsed(R"({"a":"y"})"), false},
        {Value(true), Value(false), false},
    };
    for (const auto &row : rows) {
        // For the NaN row both printed texts are empty, because printing refuses non-finite
        // numbers; the trace then shows only the slash.
        SCOPED_TRACE(json::print(row.a).text + " / " + json::print(row.b).text);
        EXPECT_EQ(json::identical(row.a, row.b), row.identical);
        // Swapping the sides catches a comparison that walks only the first value: [1,2] would
        // then match [1,2,3] in one direction but not in the other.
        EXPECT_EQ(json::identical(row.b, row.a), row.identical);
    }
}

TEST(Parse, ReportsErrorsWithPositionAndNeverThrows) {
    struct Bad {
        const char *text;
        const char *error;
    };
    for (const Bad &b : std::vector<Bad>{
             {"", "incomplete JSON at line 1, column 1 (byte 0)"},
             {"{\"a\": [1, 2,, 3]}", "syntax error at line 1, column 13 (byte 12)"},
             {"{\n  \"a\": 1,\n  \"b\": x\n}", "syntax error at line 3, column 8 (byte 19)"},
             {"{\"a\": 1", "incomplete JSON at line 1, column 8 (byte 7)"},
             {"{} []", "extra data at line 1, column 4 (byte 3)"},
             {"[NaN]", "syntax error at line 1, column 2 (byte 1)"},
             {"\"\xff\"", "syntax error at line 1, column 2 (byte 1)"},
         }) {
        SCOPED_TRACE(b.text);
        json::Parsed p = json::parse(b.text);
        EXPECT_FALSE(p.ok());
        EXPECT_EQ(p.error, b.error);
        // A failed parse leaves null, so what was read before the error cannot be taken for a
        // document.
        EXPECT_TRUE(p.value.is_null());
    }
}

// Valid JSON of the wrong kind is an error too, and the list that was read is discarded. Blanks
// around the object are allowed and do not count as extra data.
TEST(Parse, ObjectRequiredAtTheTop) {
    json::Parsed p = json::parse_object("[1, 2]");
    EXPECT_EQ(p.error, "expected an object at the top level, found a list");
    EXPECT_TRUE(p.value.is_null());
    EXPECT_TRUE(json::parse_object(" {\"a\": 1} \n").ok());
    EXPECT_FALSE(json::parse_object("oops").ok());
}

// Depth counts the outermost list, so nested(2), which is [[]], has depth 2. MAX_DEPTH itself is
// still accepted.
TEST(Parse, NestingIsBounded) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(json::parse(nested(json::MAX_DEPTH)).ok());
    EXPECT_FALSE(json::parse(nested(json::MAX_DEPTH + 1)).ok());
}

// The spelling decides the kind: a point or an exponent makes a double even when the value is
// whole, and an integer above the int64 maximum becomes unsigned. Written as -0, zero is an
// integer and loses its sign.
TEST(Parse, NumbersKeepTheirKinds) {
    List a = json::parse("[1, -1, 18446744073709551615, 1.0, 1e2, -0, 1e400]").value.as_array();
    EXPECT_TRUE(a[0].is_int64());
    EXPECT_TRUE(a[1].is_int64());
    EXPECT_TRUE(a[2].is_uint64());
    EXPECT_TRUE(a[3].is_double());
    EXPECT_TRUE(a[4].is_double());
    EXPECT_TRUE(a[5].is_int64());
    EXPECT_EQ(a[6].as_double(), JSON_INF);
}

// A fixture of everything a save holds, so the key order in the printed text is the sorted one.
TEST(PrintSorted, SortsKeysAtEveryDepth) {
    // Keys sort by their bytes: "B" comes before "a", "a" before the longer "aa", and the key
    // starting with byte C3 after "z". Elements of a list keep their order.
    Value v = json::parse(R"({"z": {"b": [{"y": 1, "x": 2}], "a": true}, "m": null, "a": "t", "B": 0,
        "\u00e9": 1, "aa": 2})")
                  .value;
    EXPECT_EQ(json::print_sorted(v).text,
              "{\"B\":0,\"a\":\"t\",\"aa\":2,\"m\":null,\"z\":{\"a\":true,\"b\":[{\"x\":2,\"y\":1}]},"
              "\"\xc3\xa9\":1}");
    // Insertion order is kept by plain printing.
    EXPECT_EQ(json::print(json::parse(R"({"b":1,"a":{"d":2,"c":3}})").value).text,
              R"({"b":1,"a":{"d":2,"c":3}})");
}

struct RealCase {
    Value v;
    const char *keep;
    const char *canonical;
};

// Under Keep a whole real carries ".0" or an exponent, so 42.0 stays distinct from 42 and parses
// back as a real. Canonical drops that mark, turning 1e6 into 1000000 and -0.0 into 0. Digits are
// still written out for 1e19, but 1e300 keeps its exponent.
TEST(PrintSorted, RealsKeepTheirFormOrPrintCanonically) {
    for (const RealCase &c : std::vector<RealCase>{
             {Value(42), "42", "42"},
             {Value(42.0), "42.0", "42"},
             {Value(-3.0), "-3.0", "-3"},
             {Value(-0.0), "-0.0", "0"},
             {Value(0.1), "0.1", "0.1"},
             {Value(2.5e-8), "2.5e-08", "2.5e-08"},
             {Value(1e6), "1e+06", "1000000"},
             {Value(123456789012.0), "123456789012.0", "123456789012"},
             {Value(9.2233720368547758e18), "9223372036854775808.0", "9223372036854775808"},
             {Value(1e19), "1e+19", "10000000000000000000"},
             {Value(1e300), "1e+300", "1e+300"},
             {Value(uint64_t(18446744073709551615u)), "18446744073709551615", "18446744073709551615"},
             {Value(I64_MIN), "-9223372036854775808", "-9223372036854775808"},
         }) {
        SCOPED_TRACE(c.keep);
        EXPECT_EQ(json::print_sorted(c.v, json::Reals::Keep).text, c.keep);
        EXPECT_EQ(json::print_sorted(c.v, json::Reals::Canonical).text, c.canonical);
    }
}

// Canonical text allows records to be compared by value when one side holds integers and the other
// whole reals. Without it the same data differs, since 3.0 prints with its point.
TEST(PrintSorted, CanonicalFormIsTheSameForIntegersAndWholeReals) {
    Value ints = json::parse(R"({"gold": 1000000, "lv": [3, {"n": 42}], "f": 0.5})").value;
    Value reals = json::parse(R"({"lv": [3.0, {"n": 4.2e1}], "gold": 1e6, "f": 0.5})").value;
    EXPECT_NE(json::print_sorted(ints).text, json::print_sorted(reals).text);
    EXPECT_EQ(json::print_sorted(ints, json::Reals::Canonical).text,
              json::print_sorted(reals, json::Reals::Canonical).text);
    EXPECT_EQ(json::print_sorted(reals, json::Reals::Canonical).text,
              R"({"f":0.5,"gold":1000000,"lv":[3,{"n":42}]})");
}

// The path joins keys with dots and puts list positions, counted from 0, in brackets. Keys appear
// as they are, so one containing a blank is not quoted.
TEST(Print, RefusesNonFiniteNumbersWithTheirPath) {
    Dict save;
    json::rec_mut(json::rec_mut(save, "state"), "wallets")["diamond"] = 5;
    json::rec_mut(save, "state")["gold"] = JSON_INF;
    EXPECT_EQ(json::print_sorted(save).error, "non-finite number at state.gold");
    EXPECT_EQ(json::print(save).error, "non-finite number at state.gold");
    // On refusal the text is empty, so no half-printed document can be stored by mistake.
    EXPECT_TRUE(json::print_sorted(save).text.empty());

    Dict d;
    List &l = json::list_mut(d, "list");
    for (double x : {1.0, 2.0, 3.0, JSON_NAN})
        l.push_back(x);
    EXPECT_EQ(json::print(d, json::Reals::Canonical).error, "non-finite number at list[3]");

    // The number overflows to infinity while parsing. Its path is read off level by level: key a,
    // element 0, element 1 of that inner list, key "b c", element 0.
    Value nested = json::parse(R"({"a": [[0, {"b c": [1e400]}]]})").value;
    EXPECT_EQ(json::print_sorted(nested).error, "non-finite number at a[0][1].b c[0]");
    EXPECT_EQ(json::print(Value(-JSON_INF)).error, "non-finite number at the top level");
}

// The value starts as one empty list and the loop adds MAX_DEPTH - 1 more, reaching exactly the
// allowed depth. Each list receives a single element, so nothing pushed later moves a list that
// `inner` has pointed to.
TEST(Print, RefusesNestingTheParserWouldRefuse) {
    Value v = List();
    Value *inner = &v;
    for (int i = 1; i < json::MAX_DEPTH; ++i) {
        inner->as_array().push_back(List());
        inner = &inner->as_array()[0];
    }
    json::Printed ok = json::print(v);
    ASSERT_TRUE(ok.ok());
    EXPECT_TRUE(json::parse(ok.text).ok());
    inner->as_array().push_back(List());
    // Searching backwards from position 0 can only match at the start, so this is a prefix test;
    // the full path repeats [0] for every level and is not spelled out.
    EXPECT_EQ(json::print(v).error.rfind(
                  "nesting deeper than " + std::to_string(json::MAX_DEPTH) + " at [0][0]", 0),
              0u);
}

TEST(Print, EscapesTextAsJson) {
    Dict d;
    d["q\"k"] = std::string("a\"b\\c/d\n\t\r\b\f") + '\x01' + '\x1f' + "\x7f";
    d["utf8"] = "h\xc3\xa9llo \xe2\x82\xac \xf0\x9f\x90\x89"; // é € 🐉 pass through
    d["broken"] = "x\xff"
                  "y\xc3"
                  "z\xed\xa0\x80"
                  "w\xc0\xaf"; // stray, cut short, surrogate, overlong
    json::Printed p = json::print(d);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.text, "{\"q\\\"k\":\"a\\\"b\\\\c/d\\n\\t\\r\\b\\f\\u0001\\u001f\x7f\","
                      "\"utf8\":\"h\xc3\xa9llo \xe2\x82\xac \xf0\x9f\x90\x89\","
                      "\"broken\":\"x\\ufffdy\\ufffdz\\ufffd\\ufffd\\ufffdw\\ufffd\\ufffd\"}");
    json::Parsed back = json::parse(p.text);
    ASSERT_TRUE(back.ok()) << back.error;
    // The "broken" entry is left out of the comparison because its replaced bytes cannot be
    // recovered.
    EXPECT_EQ(json::text(back.value.as_object(), "q\"k"), json::text(d, "q\"k"));
    EXPECT_EQ(json::text(back.value.as_object(), "utf8"), json::text(d, "utf8"));
}

// A record printed where it lies, or given as its entries, prints as the value made of it, refusals
// named alike; a text appended alone is escaped as within a document.
TEST(PrintSorted, RecordsAndEntriesPrintAsTheirValue) {
    Dict d =
        json::parse(R"({"z": [1, 2.0, {"b": null, "a": "\u00e9\n"}], "a": {"y": true, "x": -0.0}, "m": 3})")
            .value.as_object();
    const std::string whole = json::print_sorted(Value(d)).text;
    EXPECT_EQ(json::print_sorted(d).text, whole);
    std::vector<json::Entry> entries;
    // Entries point at the values inside `d` instead of holding their own, so `d` must outlive
    // them and stay unchanged while they are used. They are gathered in the record's order, with z
    // before a; sorting is left to print_sorted.
    for (const auto &kv : d)
        entries.push_back({kv.key(), &kv.value()});
    EXPECT_EQ(json::print_sorted(entries).text, whole);
    // An entry list always stands for a record, so an empty one prints as {} and not as an empty
    // list.
    EXPECT_EQ(json::print_sorted(std::span<const json::Entry>()).text, "{}");

    d["a"].as_object()["x"] = JSON_INF;
    // The entries are gathered again because they must describe the record as it is after the
    // change.
    entries.clear();
    for (const auto &kv : d)
        entries.push_back({kv.key(), &kv.value()});
    EXPECT_EQ(json::print_sorted(d).error, "non-finite number at a.x");
    EXPECT_EQ(json::print_sorted(entries).error, "non-finite number at a.x");
    EXPECT_TRUE(json::print_sorted(entries).text.empty());

    const std::string awkward = std::string("q\"\\\n\x01 \xc3\xa9 \xff");
    std::string out = "[";
    // append_text adds the quotes itself and leaves what `out` already holds, here the opening
    // bracket.
    json::append_text(out, awkward);
    EXPECT_EQ(out, "[" + json::print_sorted(Value(awkward)).text);
}

// Comparing with == would let -0.0 pass for 0.0, so the raw bytes are compared.
bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(PrintParse, AwkwardRealsRoundTripToTheSameBits) {
    // The list includes the edges of the double range: 5e-324 is the smallest positive value, the
    // two near 2.225e-308 are the smallest normal and the largest subnormal, and 1.797e308 is the
    // largest finite one.
    const std::vector<double> reals = {0.1,
                                       1e-300,
                                       5e-324,
                                       2.2250738585072014e-308,
                                       2.2250738585072009e-308,
                                       1.7976931348623157e308,
                                       -0.0,
                                       1e300,
                                       1e23,
                                       9007199254740993.0,
                                       0.30000000000000004,
                                       1.3927926388013963e-143, // Boost 1.81's own reader gets these wrong
                                       5.409760742964738e+124,
                                       -2.128409656321987e-239,
                                       42.0};
    for (json::Reals form : {json::Reals::Keep, json::Reals::Canonical}) {
        List l;
        for (double x : reals)
            l.push_back(x);
        json::Printed p = json::print(l, form);
        ASSERT_TRUE(p.ok()) << p.error;
        json::Parsed back = json::parse(p.text);
        ASSERT_TRUE(back.ok()) << back.error;
        const List &got = back.value.as_array();
        ASSERT_EQ(got.size(), reals.size());
        for (std::size_t i = 0; i < reals.size(); ++i) {
            SCOPED_TRACE(p.text);
            // Canonical text turns 42.0 into 42, which parses back as an integer, so number_of is
            // used to read either kind as a double.
            double x = *json::number_of(got[i]);
            if (form == json::Reals::Canonical && reals[i] == 0) {
                EXPECT_EQ(x, 0.0); // canonical 0 has no sign
            } else {
                EXPECT_TRUE(same_bits(x, reals[i])) << i;
            }
            // Only Keep promises that a real comes back as a real, so the kind is checked for that
            // form alone.
            if (form == json::Reals::Keep) {
                EXPECT_TRUE(got[i].is_double()) << i;
            }
        }
    }
}

TEST(PrintParse, EveryRealOfASweepRoundTrips) {
    // Boost 1.81's own reader misses about a quarter of these by one unit in the last place.
    uint64_t bits = 0x243F6A8885A308D3ull;
    List l;
    // A fixed start and wrapping unsigned arithmetic give the same bit patterns on every run,
    // spread over signs and exponents. Infinities and NaNs are skipped because print would refuse
    // the whole list, and the loop counts only what was kept, so exactly 20000 values are tested.
    while (l.size() < 20000) {
        bits = bits * 6364136223846793005ull + 1442695040888963407ull;
        double x;
        std::memcpy(&x, &bits, sizeof x);
        if (std::isfinite(x))
            l.push_back(x);
    }
    json::Printed p = json::print(l);
    ASSERT_TRUE(p.ok());
    json::Parsed back = json::parse(p.text);
    ASSERT_TRUE(back.ok());
    int wrong = 0;
    // Mismatches are summed and checked once, so a broken reader reports one count instead of
    // thousands of failures.
    for (std::size_t i = 0; i < l.size(); ++i)
        wrong += !same_bits(back.value.as_array()[i].as_double(), l[i].as_double());
    EXPECT_EQ(wrong, 0);
}

} // namespace
