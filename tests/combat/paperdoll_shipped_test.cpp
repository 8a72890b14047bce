// The shipped sword catalogue and event looks against the packaged art: every row is ready and every
// collection weapon shows the sword of its own cell.
#include "combat/paperdoll_look.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace pl = paperdoll_look;

namespace {

// The ranges are spelled out in ASCII, so the answer does not depend on the locale. The empty
// check is needed because all_of over no characters is true, and an empty id would pass.
bool plain_id(std::string_view id) {
    return !id.empty() && id.size() <= 48 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Every image path a sword row names: its angles, their animated variants, the run variant, the icon.
std::vector<std::string> images_of(const Dict &row) {
    // Paths are collected without being checked here. The caller runs path_ok and pack.exists on
    // each, so a bad one is reported under the trace of its sword.
    std::vector<std::string> paths{json::text(row, "icon")};
    for (const auto &kv : json::rec(row, "angles")) {
        const Dict &angle = kv.value().as_object();
        paths.push_back(json::text(angle, "png"));
        for (const Value &v : json::list(angle, "fx"))
            paths.emplace_back(v.as_string());
        // EXPECT and not ASSERT: a fatal assertion returns from its function without a value,
        // which a function returning a vector cannot do.
        EXPECT_EQ(json::list(angle, "tip").size(), 2u) << kv.key();
    }
    for (const Value &v : json::list(row, "run_fx"))
        paths.emplace_back(v.as_string());
    return paths;
}

// The look as the content database reads it.
pl::Look paperdoll_shipped_look(FileSystem &pack) {
    std::vector<std::string> errors;
    pl::Look look = pl::read(pack, errors);
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    return look;
}

} // namespace

TEST(PaperdollShipped, EverySwordRowIsReadyWithItsArt) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    const pl::Look look = paperdoll_shipped_look(pack);
    const Dict &doc = look.swords_doc;
    const Dict &rows = json::rec(doc, "swords");
    ASSERT_FALSE(rows.empty());
    // Compares the swords the look offers with the raw document, so a row that did not make it
    // through the reading shows up as a difference in size.
    EXPECT_EQ(pl::swords(look).size(), rows.size());
    std::set<std::pair<int64_t, int64_t>> cells;
    int events = 0;
    for (const auto &kv : rows) {
        SCOPED_TRACE(std::string(kv.key()));
        EXPECT_TRUE(plain_id(kv.key()));
        const Dict &row = kv.value().as_object();
        EXPECT_GE(json::rec(row, "angles").size(), 4u);
        EXPECT_FALSE(json::text(row, "name").empty());
        const std::string colour = json::text(row, "slash_color");
        // The size is tested first, which makes colour[0] valid, and the search starts at 1 to
        // step over the '#'. "#a0B1c2" passes, while "#abc" fails on its length.
        EXPECT_TRUE(colour.size() == 7 && colour[0] == '#' &&
                    colour.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos)
            << colour;
        for (const std::string &path : images_of(row))
            EXPECT_TRUE(path_ok(path) && pack.exists(path)) << path;
        // Event swords have passed the id, name, colour and art checks above. They leave here
        // because only the other rows have to own a cell.
        if (row.contains("event")) {
            ++events;
            continue;
        }
        // One sword per rarity and grade cell.
        const auto cell = std::pair{json::whole(row, "rarity_row", -1), json::whole(row, "grade_col", -1)};
        // The -1 defaults make a row without one of the fields fail the range. Seven rows by four
        // columns are 28 cells, so distinct cells in range and a count of 28 after the loop mean
        // that the grid has no gap.
        EXPECT_TRUE(cell.first >= 0 && cell.first < 7 && cell.second >= 0 && cell.second < 4);
        EXPECT_TRUE(cells.insert(cell).second) << "a second sword in one cell";
    }
    EXPECT_EQ(cells.size(), 28u);
    EXPECT_EQ(events, 2);
    EXPECT_TRUE(pl::swords(look).contains("lastlight"));
    for (const char *section : {"slash", "glint"}) {
        const std::string sheet = json::text(json::rec(doc, section), "sheet");
        EXPECT_TRUE(pack.exists(sheet)) << section << ": " << sheet;
    }
}

TEST(PaperdollShipped, EveryContentWeaponResolvesToItsCellsSword) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    const pl::Look look = paperdoll_shipped_look(pack);
    const auto text = pack.read_text("data/equipment/collection_contract.json");
    ASSERT_TRUE(text);
    const json::Parsed contract = json::parse_object(*text);
    ASSERT_TRUE(contract.ok());
    std::vector<std::string> weapons{std::string(pl::IMMORTAL_WEAPON), std::string(pl::BARE_HANDS_WEAPON)};
    for (const Value &v : json::list(contract.value.get_object(), "types"))
        if (json::text(v.as_object(), "category") == "weapon")
            weapons.push_back(json::text(v.as_object(), "id"));
    // Two ids come from constants, so the list is never empty. Without this floor a contract in
    // which no category matched would leave the loop with those two and still pass.
    ASSERT_GT(weapons.size(), 20u);
    for (const std::string &weapon : weapons) {
        SCOPED_TRACE(weapon);
        const std::string sword = pl::sword_for_weapon(look, weapon);
        // Fatal, because the row lookup below needs a real sword id.
        ASSERT_FALSE(sword.empty());
        const Dict &row = json::rec(pl::swords(look), sword);
        const pl::Cell cell = pl::weapon_cell(weapon);
        EXPECT_EQ(json::whole(row, "rarity_row", -1), cell.row);
        EXPECT_EQ(json::whole(row, "grade_col", -1), cell.column);
    }
    EXPECT_EQ(pl::sword_for_weapon(look, pl::IMMORTAL_WEAPON), "lastlight");
}

TEST(PaperdollShipped, EveryEventLookCanBeGranted) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    const pl::Look look = paperdoll_shipped_look(pack);
    const Dict &looks = json::rec(look.events, "looks");
    int swords = 0, garbs = 0;
    for (const auto &kv : looks) {
        SCOPED_TRACE(std::string(kv.key()));
        EXPECT_TRUE(plain_id(kv.key()));
        EXPECT_TRUE(pl::grantable(look, kv.key()));
        const Dict &row = kv.value().as_object();
        EXPECT_FALSE(json::text(row, "name").empty());
        const std::string kind = json::text(row, "kind");
        swords += kind == "sword";
        garbs += kind == "garb";
        if (kind == "sword") {
            // A look without a sword_id stands for the sword of its own key. Either way the sword
            // must be an event row, which keeps a collection sword from being given out as an
            // event look.
            EXPECT_TRUE(json::rec(pl::swords(look), json::text(row, "sword_id", kv.key())).contains("event"));
        }
    }
    EXPECT_EQ(swords, 2);
    EXPECT_EQ(garbs, 1);
    const List garb_rows = pl::event_garbs(look);
    // Must agree with the one garb counted above, and guards the index on the next line.
    ASSERT_EQ(garb_rows.size(), 1u);
    EXPECT_GT(json::whole(garb_rows[0].as_object(), "rank"), 90);
}
