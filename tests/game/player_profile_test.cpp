#include "game/player_profile.h"

#include <gtest/gtest.h>

TEST(PlayerProfile, NicknameRules) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"Mira", ""},
        {"  Mira_07  ", ""},
        {"Çağrı", ""},
        {"İlkşÜ", ""},
        {"ab", "Use 3–16 letters, numbers or underscores."},
        {"   ", "Use 3–16 letters, numbers or underscores."},
        {"abcdefghijklmnopq", "Use 3–16 letters, numbers or underscores."},
        {"ğğğğğğğğğğğğğğğğ", ""},
        {"Mira Dawn", "Use English or Turkish letters, numbers or underscores."},
        {"Mira%s", "Use English or Turkish letters, numbers or underscores."},
        {"Míra", "Use English or Turkish letters, numbers or underscores."},
    };
    for (const auto &[name, error] : rows)
        EXPECT_EQ(player_profile::nickname_error(name), error) << name;
}

TEST(PlayerProfile, NormalizeKeepsOnlyValidFields) {
    Value old = Dict{{"local_profile_id", "0123456789abcdef0123456789ABCDEF"},
                     {"nickname", " Mira "},
                     {"avatar_id", "avatar_ira"},
                     {"name_changes", 3.0},
                     {"name_changed_at", 2e11},
                     {"worn_garb", 7},
                     {"stray", true}};
    Dict p = player_profile::normalize(&old, "male");
    EXPECT_EQ(json::text(p, "local_profile_id"), "0123456789abcdef0123456789ABCDEF");
    EXPECT_EQ(json::text(p, "nickname"), "Mira");
    EXPECT_EQ(json::text(p, "avatar_id"), "avatar_ira");
    EXPECT_EQ(json::whole(p, "name_changes"), 3);
    EXPECT_EQ(json::whole(p, "name_changed_at", -1), 0) << "out of range falls back";
    EXPECT_EQ(json::whole(p, "worn_garb"), 7);
    EXPECT_FALSE(p.contains("stray"));
    EXPECT_EQ(json::text(p, "reservation_status"), "local_unreserved");

    Value bad = Dict{{"local_profile_id", "xyz"}, {"nickname", "a b"}, {"avatar_id", "nope"}};
    Dict q = player_profile::normalize(&bad, "female");
    EXPECT_EQ(json::text(q, "local_profile_id", "?"), "");
    EXPECT_EQ(json::text(q, "nickname", "?"), "");
    EXPECT_EQ(json::text(q, "avatar_id"), "avatar_ira");
    EXPECT_EQ(json::text(player_profile::normalize(nullptr, "male"), "avatar_id"), "avatar_arel");
}

TEST(PlayerProfile, EnsureGivesIdAndNameOnlyWhenMissing) {
    Dict p = player_profile::normalize(nullptr, "female");
    player_profile::ensure_id(p);
    player_profile::ensure_name(p);
    const std::string id = json::text(p, "local_profile_id");
    const std::string name = json::text(p, "nickname");
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    ASSERT_TRUE(name.starts_with("Cinder"));
    EXPECT_GE(name.size(), 10u);
    EXPECT_LE(name.size(), 12u);
    EXPECT_EQ(name.find_first_not_of("0123456789", 6), std::string::npos);
    EXPECT_EQ(player_profile::nickname_error(name), "");
    player_profile::ensure_id(p);
    player_profile::ensure_name(p);
    EXPECT_EQ(json::text(p, "local_profile_id"), id);
    EXPECT_EQ(json::text(p, "nickname"), name);
}
