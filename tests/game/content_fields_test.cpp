// The list readers every content loader shares: what they report for a missing, wrong or partly wrong
// list, and which rows reach the loader.

#include "base/json.h"
#include "game/content_documents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ListCase {
    const char *doc;
    bool required;
    std::vector<int64_t> read; // the "n" of each row handed over, in order
    std::vector<std::string> errors;
};

class EachRecord : public ::testing::TestWithParam<ListCase> {};

TEST_P(EachRecord, HandsOverTheRecordsAndNamesEveryOtherRow) {
    const ListCase &c = GetParam();
    const json::Parsed parsed = json::parse(c.doc);
    ASSERT_TRUE(parsed.ok()) << c.doc;
    std::vector<std::string> errors;
    const content_error::Fields top{"data/x.json", parsed.value.get_object(), "", errors};
    std::vector<int64_t> read;
    top.each_record("rows", c.required, [&](size_t i, const content_error::Fields &f) {
        int64_t n = -1;
        f.whole("n", n, 0, 10, true);
        read.push_back(n);
        EXPECT_EQ(f.where, "rows[" + std::to_string(i) + "].");
    });
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(errors, c.errors);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, EachRecord,
    ::testing::Values(ListCase{R"({"rows": [{"n": 1}, {"n": 2}]})", true, {1, 2}, {}},
                      ListCase{R"({})", false, {}, {}},
                      ListCase{R"({})", true, {}, {"data/x.json: rows: missing"}},
                      ListCase{R"({"rows": {"n": 1}})", false, {}, {"data/x.json: rows: not a list"}},
                      ListCase{R"({"rows": [{"n": 1}, 7, {"n": 11}]})",
                               true,
                               {1, -1},
                               {"data/x.json: rows[1]: not a record",
                                "data/x.json: rows[2].n: not a whole number from 0 to 10"}}));

} // namespace
