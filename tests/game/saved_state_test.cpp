// The saved state's stamps: a save shares every entry whose stamp stayed put without looking at it,
// so each way of reaching an entry for writing must move that entry's stamp, and reading must not
// (or every save would compare everything again).

#include "game/saved_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

SavedState stamped_sample() {
    return SavedState(Dict{{"gold", 10}, {"inventory", List{1, 2, 3}}, {"wallets", Dict{{"iron", 4}}}});
}

} // namespace

TEST(SavedState, EveryWritableAccessMovesTheStampOfWhatItReachesAlone) {
    struct Row {
        const char *name;
        std::function<void(SavedState &)> write;
        // Of gold, inventory and wallets, the entries whose stamps must move.
        std::vector<std::string> moved;
    };
    const std::vector<Row> rows = {
        {"operator[]", [](SavedState &s) { s["gold"] = 11; }, {"gold"}},
        {"at", [](SavedState &s) { s.at("gold") = 12; }, {"gold"}},
        {"if_contains", [](SavedState &s) { *s.if_contains("wallets") = Dict{}; }, {"wallets"}},
        {"emplace over an entry", [](SavedState &s) { s.emplace("gold", 1); }, {"gold"}},
        {"find_kept at a wrong hint",
         [](SavedState &s) {
             size_t at = 2;
             *s.find_kept("gold", at) = 2;
         },
         {"gold"}},
        {"rec_mut", [](SavedState &s) { json::rec_mut(s, "wallets")["iron"] = 5; }, {"wallets"}},
        {"list_mut", [](SavedState &s) { json::list_mut(s, "inventory").emplace_back(4); }, {"inventory"}},
        {"a new entry", [](SavedState &s) { s["level"] = 3; }, {}},
        {"erase", [](SavedState &s) { s.erase("gold"); }, {}},
        {"erase_stable", [](SavedState &s) { json::erase_stable(s, "gold"); }, {}},
        {"edit", [](SavedState &s) { s.edit()["gold"] = 1; }, {"gold", "inventory", "wallets"}},
        {"clear and refill",
         [](SavedState &s) {
             s.clear();
             s = Dict{{"gold", 10}, {"inventory", List{}}, {"wallets", Dict{}}};
         },
         {"gold", "inventory", "wallets"}},
        {"assign a state", [](SavedState &s) { s = stamped_sample(); }, {"gold", "inventory", "wallets"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SavedState s = stamped_sample();
        const std::vector<std::string> keys = {"gold", "inventory", "wallets"};
        std::vector<uint64_t> before;
        for (const std::string &key : keys)
            before.push_back(s.stamp(key));
        row.write(s);
        for (size_t i = 0; i < keys.size(); ++i) {
            if (!s.contains(keys[i]))
                continue;
            const bool moved = std::find(row.moved.begin(), row.moved.end(), keys[i]) != row.moved.end();
            EXPECT_EQ(s.stamp(keys[i]) != before[i], moved) << keys[i];
        }
    }
}

TEST(SavedState, ReadingMovesNoStamp) {
    SavedState s = stamped_sample();
    const uint64_t gold = s.stamp("gold"), inventory = s.stamp("inventory"), wallets = s.stamp("wallets");
    const SavedState &read = s;
    EXPECT_EQ(json::num(s, "gold"), 10.0);
    EXPECT_EQ(json::list(s, "inventory").size(), 3u);
    EXPECT_NE(read.if_contains("wallets"), nullptr);
    EXPECT_EQ(read.at("gold"), 10);
    EXPECT_TRUE(s.contains("gold"));
    EXPECT_NE(s.find("inventory"), s.end());
    EXPECT_EQ(s.if_contains("missing"), nullptr);
    EXPECT_EQ(s.view().size(), 3u);
    EXPECT_EQ(s.stamp("gold"), gold);
    EXPECT_EQ(s.stamp("inventory"), inventory);
    EXPECT_EQ(s.stamp("wallets"), wallets);
}

// Stamps are kept by position: erasing fills the gap with the last entry (or shifts the rest), and
// each entry's stamp must travel with it, or a later write would be read as an old one.
TEST(SavedState, StampsFollowTheirEntriesWhenOthersAreErased) {
    for (const bool stable : {false, true}) {
        SCOPED_TRACE(stable ? "erase_stable" : "erase");
        SavedState s;
        for (int i = 0; i < 6; ++i)
            s["k" + std::to_string(i)] = i;
        s["k5"] = 50; // the last entry, written after the others
        std::vector<uint64_t> stamps;
        for (int i = 0; i < 6; ++i)
            stamps.push_back(s.stamp("k" + std::to_string(i)));
        if (stable)
            s.erase_stable("k1");
        else
            s.erase("k1");
        for (int i : {0, 2, 3, 4, 5})
            EXPECT_EQ(s.stamp("k" + std::to_string(i)), stamps[size_t(i)]) << i;
        s["k5"] = 51;
        EXPECT_GT(s.stamp("k5"), stamps[5]);
        for (int i : {0, 2, 3, 4})
            EXPECT_EQ(s.stamp("k" + std::to_string(i)), stamps[size_t(i)]) << i;
    }
}

// An entry a whole-record write added has a stamp at least as new as that write.
TEST(SavedState, EntriesAddedThroughTheWholeRecordReadAsWritten) {
    SavedState s = stamped_sample();
    const uint64_t gold = s.stamp("gold");
    Dict &whole = s.edit();
    whole["level"] = 4;
    EXPECT_GT(s.stamp("level"), gold);
    const uint64_t level = s.stamp("level");
    s["gold"] = 1;
    EXPECT_EQ(s.stamp("level"), level);
    EXPECT_GT(s.stamp("gold"), level);
}
