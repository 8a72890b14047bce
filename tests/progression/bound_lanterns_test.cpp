// What the screens read of the spirits before the spirit rules grow: the roster of the configured
// document, and no roster at all while no document was taken.

#include "base/json.h"
#include "progression/bound_lanterns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Value parse(std::string_view text) {
    json::Parsed p = json::parse_object(text);
    EXPECT_TRUE(p.ok()) << p.error;
    return p.value;
}

std::vector<std::string> roster_ids(const Dict &snapshot) {
    std::vector<std::string> out;
    for (const Value &v : json::list(snapshot, "roster"))
        out.push_back(json::text(v.get_object(), "id") + "=" + json::text(v.get_object(), "name"));
    return out;
}

} // namespace

TEST(BoundLanternsSnapshot, TheRosterFollowsTheConfiguredDocument) {
    struct Row {
        const char *name;
        const char *document; // null: nothing configured
        bool has_roster;
        std::vector<std::string> roster;
    };
    const Row rows[] = {
        {"never configured", nullptr, false, {}},
        {"a document without a catalogue", R"({"id": "wick", "name": "Wick"})", true, {}},
        {"catalogue in file order, the retired founder left out",
         R"({"id": "wick", "name": "Wick", "catalog": [
             {"id": "lantern_ash", "name": "Ash Lantern"}, {"id": "lantern_moth", "name": "Moth"}]})",
         true,
         {"lantern_ash=Ash Lantern", "lantern_moth=Moth"}},
        {"entries that are no record or have no id are skipped",
         R"({"catalog": [3, {"name": "Nameless"}, {"id": "lantern_ash"}]})",
         true,
         {"lantern_ash="}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        BoundLanterns lanterns;
        if (row.document) {
            const Value doc = parse(row.document);
            lanterns.configure(&doc, "bound_lanterns.json");
        }
        const Dict snapshot = lanterns.snapshot(Dict{}, 200);
        EXPECT_EQ(snapshot.contains("roster"), row.has_roster);
        EXPECT_EQ(roster_ids(snapshot), row.roster);
    }
}

TEST(BoundLanternsSnapshot, AFailedDocumentDropsTheEarlierRoster) {
    BoundLanterns lanterns;
    const Value doc = parse(R"({"catalog": [{"id": "lantern_ash", "name": "Ash"}]})");
    lanterns.configure(&doc, "bound_lanterns.json");
    ASSERT_TRUE(lanterns.snapshot(Dict{}, 1).contains("roster"));
    lanterns.configure(nullptr, "bound_lanterns.json");
    EXPECT_FALSE(lanterns.snapshot(Dict{}, 1).contains("roster"));
    EXPECT_FALSE(lanterns.content_errors().empty());
}
