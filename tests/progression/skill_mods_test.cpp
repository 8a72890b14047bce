#include "progression/skill_mods.h"

#include "support/content_fixture.h"

#include <gtest/gtest.h>

namespace {

const std::string SKILL_MODS(skill_mods::PATH);

std::vector<std::string> skill_mods_errors(const Value &file, std::vector<double> *levels = nullptr) {
    fixture::Root root;
    root.files[SKILL_MODS] = file;
    root.write();
    std::vector<std::string> errors;
    auto loaded = skill_mods::load(root.pack(), errors);
    if (levels)
        *levels = static_cast<const skill_mods::Content *>(loaded.get())->slot_proficiency;
    return errors;
}

TEST(SkillModsContent, GroundsLevelsLoadInFileOrder) {
    std::vector<double> levels;
    EXPECT_TRUE(
        skill_mods_errors(Dict{{"grounds", Dict{{"slot_proficiency", List{0, 5, 50}}}}}, &levels).empty());
    EXPECT_EQ(levels, (std::vector<double>{0, 5, 50}));
    // Without grounds no slot floor is reached, and nothing is wrong.
    EXPECT_TRUE(skill_mods_errors(Dict{}, &levels).empty());
    EXPECT_TRUE(levels.empty());
}

TEST(SkillModsContent, AWrongValueIsAnErrorNamingIt) {
    struct Case {
        const char *name;
        Value file;
        std::string error;
    } cases[] = {
        {"a level as text", Dict{{"grounds", Dict{{"slot_proficiency", List{0, "5"}}}}},
         SKILL_MODS + ": grounds.slot_proficiency[1]: not a finite number"},
        {"levels that are no list", Dict{{"grounds", Dict{{"slot_proficiency", 5}}}},
         SKILL_MODS + ": grounds.slot_proficiency: not a list"},
        {"grounds that are no record", Dict{{"grounds", List{}}}, SKILL_MODS + ": grounds: not a record"},
        {"broken JSON", "{ not json", SKILL_MODS + ": file: not a JSON record"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(skill_mods_errors(c.file), std::vector<std::string>{c.error});
    }
}

} // namespace
