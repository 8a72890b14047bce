// The knockback rules as the content database reads them: defaults for what is missing, an error
// naming the field for what is wrong, and the boss references checked once the bosses are read.

#include "combat/boss_knockback.h"
#include "game/content_db.h"
#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The errors a root gets with `text` as its knockback document (null: no document).
std::vector<std::string> knockback_errors(const Value &text) {
    // The root starts from the minimal content, so the errors that come back can be compared whole
    // against the one the knockback document should cause.
    fixture::Root root;
    fixture::minimal_content(root);
    // The text goes in unparsed, which lets a case hand over broken JSON as well as a wrong value.
    root.files[std::string(boss_knockback::RULES_PATH)] = text;
    root.write();
    return ContentDB(root.pack()).errors;
}

// Runs the loader alone, without the content database, and fails the test on any error. The rules
// are returned as a copy because `made` holds the loaded object and ends with this function.
boss_knockback::Rules loaded_rules(const std::string &text) {
    fixture::Root root;
    root.files[std::string(boss_knockback::RULES_PATH)] = Value(text);
    root.write();
    std::vector<std::string> errors;
    auto made = boss_knockback::load_rules(root.pack(), errors);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    return *static_cast<const boss_knockback::Rules *>(made.get());
}

} // namespace

TEST(KnockbackRules, AMissingDocumentOrFieldKeepsTheDefaults) {
    std::vector<std::string> errors;
    fixture::Root empty;
    empty.write();
    auto none = boss_knockback::load_rules(empty.pack(), errors);
    EXPECT_TRUE(errors.empty());
    const auto &off = *static_cast<const boss_knockback::Rules *>(none.get());
    EXPECT_EQ(off.distance, 0.0);
    EXPECT_EQ(off.cooldown, 12.0);
    EXPECT_EQ(off.camera_room, 110.0);
    // The epic distance has no default number: it stays unset, which differs from a distance of 0.
    EXPECT_FALSE(off.epic_distance);

    // Fields given replace their defaults one by one, while the flight time, left out here, stays
    // at 0.45. This root holds no bosses, yet "boss_a" loads without an error: the loader leaves
    // the boss references to the content database.
    const boss_knockback::Rules some = loaded_rules(R"({"distance_world_units": 150, "cooldown_seconds": 4.5,
        "epic_distance_world_units": 60, "patterns": {"boss_a": "P"}})");
    EXPECT_EQ(some.distance, 150.0);
    EXPECT_EQ(some.cooldown, 4.5);
    EXPECT_EQ(some.epic_distance, 60.0);
    EXPECT_EQ(some.flight, 0.45);
    EXPECT_EQ(some.patterns.at("boss_a"), "P");
}

TEST(KnockbackRules, AWrongValueIsAnErrorNamingTheFileAndField) {
    const std::string file(boss_knockback::RULES_PATH);
    // A null field counts as a wrong value, not as a missing one. The two reference cases differ
    // in depth: the first names an unknown boss, the second a known boss with an unknown pattern.
    struct Case {
        const char *text;
        const char *error;
    } cases[] = {
        {R"({"distance_world_units": "far"})", "distance_world_units: not a finite number"},
        {R"({"cooldown_seconds": null})", "cooldown_seconds: not a finite number"},
        {R"({"landing_seconds": -1})", "landing_seconds: must not be negative"},
        {R"({"epic_distance_world_units": true})", "epic_distance_world_units: not a finite number"},
        {R"({"patterns": []})", "patterns: not a record"},
        {R"({"patterns": {"boss_a": 3}})", "patterns.boss_a: not a text"},
        {R"({"patterns": {"boss_nobody": "P"}})", "patterns.boss_nobody: names no boss"},
        {R"({"patterns": {"boss_a": "nothing"}})", "patterns.boss_a: names no pattern of the boss"},
        {R"([1, 2])", "file: not a JSON record"},
        {R"({"distance_world_units": )", "file: not a JSON record"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<std::string> errors = knockback_errors(Value(c.text));
        // Comparing the whole list also proves that one fault gives exactly one error.
        EXPECT_EQ(errors, std::vector<std::string>{file + ": " + c.error});
    }
    // The counterparts that must pass: no document at all, and a pattern that boss_a does have.
    EXPECT_TRUE(knockback_errors(Value(nullptr)).empty());
    EXPECT_TRUE(knockback_errors(Value(R"({"patterns": {"boss_a": "p2"}})")).empty());
}
