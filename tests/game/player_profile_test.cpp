/*
 * Pins down how a stored player profile is repaired. The nickname test calls nickname_error
 * directly; the others hand normalize a stored Value, or null, and read single fields back from
 * the Dict it returns. ensure_id and ensure_name run after normalize and fill the id and the name
 * it left empty. A bad field does not spoil its neighbours: it falls back to a default or is left
 * out, while the rest of the record is kept.
 */
#include "game/player_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(PlayerProfile, NicknameRules) {
    // Spaces at the ends are dropped before the length is judged, so the row of three spaces gets
    // the length message and not the letters one. Length counts characters, not bytes: each ğ
    // takes two bytes in UTF-8, yet that row passes, while the 17 letters from a to q are one too
    // many. A space inside the name is a forbidden character.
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
    // The numbers are doubles on purpose: 3.0 must come back as the whole number 3, and 2e11 lies
    // above 99999999999, a value that is still kept.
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
    // The -1 tells a stored 0 from an absent field, which would read as -1. The "?" fallbacks
    // below do the same for empty texts.
    EXPECT_EQ(json::whole(p, "name_changed_at", -1), 0) << "out of range falls back";
    EXPECT_EQ(json::whole(p, "worn_garb"), 7);
    EXPECT_FALSE(p.contains("stray"));
    EXPECT_EQ(json::text(p, "reservation_status"), "local_unreserved");

    Value bad = Dict{{"local_profile_id", "xyz"}, {"nickname", "a b"}, {"avatar_id", "nope"}};
    Dict q = player_profile::normalize(&bad, "female");
    EXPECT_EQ(json::text(q, "local_profile_id", "?"), "");
    EXPECT_EQ(json::text(q, "nickname", "?"), "");
    // An unknown avatar is replaced according to the second argument: "female" gives avatar_ira
    // and "male" gives avatar_arel.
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
    // "Cinder" has six letters, so a size of 10 to 12 means four to six digits, and the digit
    // search starts at position 6.
    ASSERT_TRUE(name.starts_with("Cinder"));
    EXPECT_GE(name.size(), 10u);
    EXPECT_LE(name.size(), 12u);
    EXPECT_EQ(name.find_first_not_of("0123456789", 6), std::string::npos);
    EXPECT_EQ(player_profile::nickname_error(name), "");
    // On a filled profile both calls must change nothing, or a player would get a new identity at
    // a later call.
    player_profile::ensure_id(p);
    player_profile::ensure_name(p);
    EXPECT_EQ(json::text(p, "local_profile_id"), id);
    EXPECT_EQ(json::text(p, "nickname"), name);
}

TEST(PlayerProfile, NormalizeJudgesEachFieldAtItsEdges) {
    // Each row stores one field and states what the repaired profile holds there (null: absent).
    struct Case {
        const char *stored;
        const char *field;
        Value kept;
    };
    // Rows sit on both sides of each limit. The ids are 31 and 33 characters long, then 32 with a
    // g, which is no hex digit. Fallbacks differ by field: name_changes cuts 2.7 to 2 and turns
    // 1000000 into 0, but worn_garb is dropped for 2.5, 0 and 100. Owned lists keep their
    // first-seen order and lose repeats and entries that are not text; frame_arena can be worn but
    // is not kept as owned.
    const std::vector<Case> cases = {
        {R"({"local_profile_id": "0123456789abcdef0123456789abcde"})", "local_profile_id", ""},
        {R"({"local_profile_id": "0123456789abcdef0123456789abcdef0"})", "local_profile_id", ""},
        {R"({"local_profile_id": "0123456789abcdef0123456789abcdeg"})", "local_profile_id", ""},
        {R"({"nickname": "Şahin_7"})", "nickname", "Şahin_7"},
        {R"({"nickname": "Mi"})", "nickname", ""},
        {R"({"nickname": "Mira\u00ff"})", "nickname", ""},
        {R"({"avatar_id": "avatar_seal"})", "avatar_id", "avatar_seal"},
        {R"({"avatar_id": "female"})", "avatar_id", "avatar_arel"},
        {R"({"name_changes": 999999})", "name_changes", 999999},
        {R"({"name_changes": 1000000})", "name_changes", 0},
        {R"({"name_changes": 2.7})", "name_changes", 2},
        {R"({"name_changed_at": -1})", "name_changed_at", 0},
        {R"({"name_changed_at": 99999999999})", "name_changed_at", int64_t(99999999999)},
        {R"({"worn_garb": 3.0})", "worn_garb", 3},
        {R"({"worn_garb": 99})", "worn_garb", 99},
        {R"({"worn_garb": 0})", "worn_garb", nullptr},
        {R"({"worn_garb": 100})", "worn_garb", nullptr},
        {R"({"worn_garb": 2.5})", "worn_garb", nullptr},
        {R"({"worn_garb": "3"})", "worn_garb", nullptr},
        {R"({"portrait_frame": "frame_arena"})", "portrait_frame", "frame_arena"},
        {R"({"portrait_frame": "frame_paper"})", "portrait_frame", nullptr},
        {R"({"frames_owned": ["frame_ember", 4, "frame_arena", "frame_bronze", "frame_ember"]})",
         "frames_owned", List{"frame_ember", "frame_bronze"}},
        {R"({"frames_owned": ["frame_arena"]})", "frames_owned", nullptr},
        {R"({"look_weapon": "sword_moon"})", "look_weapon", "sword_moon"},
        {R"({"look_weapon": ""})", "look_weapon", nullptr},
        {R"({"look_weapon": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})", "look_weapon", nullptr},
        {R"({"looks_owned": ["a", "b", "a", 7]})", "looks_owned", List{"a", "b"}},
        {R"({"looks_owned": "a"})", "looks_owned", nullptr},
        {R"({"version": 9, "reservation_status": "claimed"})", "reservation_status", "local_unreserved"},
        {R"({"confirmed_online_binding": {"uid": "x"}})", "confirmed_online_binding", Value()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        const Value stored = json::parse_object(c.stored).value;
        const Dict p = player_profile::normalize(&stored, "male");
        const Value *at = p.if_contains(c.field);
        // A null in kept means the field must be absent, except for the online binding, which must
        // be present and hold null.
        if (c.kept.is_null() && std::string_view(c.field) != "confirmed_online_binding") {
            EXPECT_EQ(at, nullptr);
        } else {
            // This has to be an ASSERT, since the next line dereferences the pointer.
            ASSERT_NE(at, nullptr);
            EXPECT_TRUE(json::identical(*at, c.kept)) << json::print(*at).text;
        }
        // Holds for the row that stores version 9 too: the stored number is not carried over.
        EXPECT_EQ(json::whole(p, "version"), 1);
        // Repairing a repaired profile changes nothing.
        const Value once = p;
        EXPECT_TRUE(json::identical(player_profile::normalize(&once, "male"), once));
    }
    EXPECT_TRUE(json::identical(player_profile::normalize(nullptr, "female"),
                                player_profile::default_profile("female")));
    // Text in place of a record is treated like no profile at all.
    const Value text = "a profile";
    EXPECT_TRUE(
        json::identical(player_profile::normalize(&text, "male"), player_profile::default_profile("male")));
}
