// The skill texts over a catalogue with one row of each trigger, effect and area: the behaviour
// sentence, the summary and the full rules, with the game's effective values and without, under a
// Japanese language, and with translations that fill badly.

#include "engine/translation.h"
#include "screens/skills/skill_brief_ui.h"
#include "support/skill_content.h"

#include <gtest/gtest.h>

using namespace test_support;
namespace brief = skill_brief_ui;

namespace {

// Builds one catalogue row from shared defaults, then lays `extra` over them. The id doubles as
// the English name, rarity is Common and the mana cost is 0 unless `extra` says otherwise, so a
// row in the list spells out just what its sentence depends on.
Dict brief_row(const char *id, const char *element, const char *trigger, double value, Dict extra) {
    Dict row{{"id", id},           {"name_en", id}, {"element", element},
             {"rarity", "Common"}, {"mp_cost", 0},  {"trigger", Dict{{"type", trigger}, {"value", value}}}};
    // Runs after the defaults so that a repeated key wins: b_count's mp_cost of 20 replaces the 0.
    // The replacement is whole, not merged, which is why b_bell repeats the type and the 14 inside
    // its own trigger to add initial_delay.
    for (const auto &kv : extra)
        row[kv.key()] = kv.value();
    return row;
}

// The expected texts further down are tied to these numbers, so a change here needs the matching
// row there. The ids matter too: skill_s33, skill_s40 and skill_s41 get wording that no field in
// their rows supplies, such as the double last strike or the cost of half the current HP.
List brief_rows() {
    return List{
        // The class's own skill, which every character knows.
        brief_row("skill_a", "fire", "cooldown", 5, Dict{{"base_percent", 100}}),
        brief_row("b_bolt", "fire", "cooldown", 8,
                  Dict{{"base_percent", 120}, {"per_level_percent", 3}, {"area", "nearest"}}),
        brief_row("b_count", "water", "attack_count", 10,
                  Dict{{"base_percent", 150}, {"targets", 3}, {"range", 2.5}, {"hits", 2}, {"mp_cost", 20}}),
        brief_row("b_bell", "earth", "delayed_cooldown", 14,
                  Dict{{"trigger", Dict{{"type", "delayed_cooldown"}, {"value", 14}, {"initial_delay", 6}}},
                       {"base_percent", 320},
                       {"area", "all"},
                       {"hits", 5},
                       {"ramp", List{1, 1, 2, 3}},
                       {"control", Dict{{"chance", 0.25}, {"seconds", 1.5}}}}),
        brief_row("b_rain", "wind", "time_ramp", 12,
                  Dict{{"base_percent", 90}, {"area", "random_strikes"}, {"targets", 6}}),
        brief_row("b_dash", "", "cooldown", 5,
                  Dict{{"base_percent", 100}, {"area", "line"}, {"range", 3}, {"movement", "dash"}}),
        brief_row("b_one", "fire", "cooldown", 4, Dict{{"base_percent", 80}, {"area", "random_one"}}),
        brief_row("b_splash", "water", "cooldown", 7,
                  Dict{{"base_percent", 95}, {"area", "projectile_splash"}}),
        brief_row("skill_s40", "earth", "cooldown", 14, Dict{{"base_percent", 300}, {"area", "nearest"}}),
        brief_row("b_stack", "fire", "attack_count", 3,
                  Dict{{"effect", "buff_attack"}, {"stacking", true}, {"base_percent", 2}}),
        brief_row("b_haste", "wind", "always_on", 0,
                  Dict{{"effect", "buff_attack_speed"}, {"base_percent", 20}}),
        brief_row("skill_s33", "fire", "cooldown", 20,
                  Dict{{"effect", "buff_attack"},
                       {"base_percent", 0.5},
                       {"per_level_percent", 0.01},
                       {"duration_seconds", 10}}),
        brief_row("b_run", "wind", "cooldown", 12,
                  Dict{{"effect", "buff_move_speed"}, {"base_percent", 15}, {"duration_seconds", 6}}),
        brief_row("skill_s41", "fire", "cooldown", 25,
                  Dict{{"effect", "buff_attack"}, {"base_percent", 40}, {"duration_seconds", 8}}),
        brief_row("b_mana", "water", "cooldown", 14, Dict{{"effect", "mana_regen"}, {"base_percent", 30}}),
        brief_row("b_heal", "water", "cooldown", 15,
                  Dict{{"effect", "hp_regen"}, {"base_percent", 150}, {"per_level_percent", 5}}),
        brief_row("b_restore", "earth", "cooldown", 24, Dict{{"effect", "restore"}, {"base_percent", 200}}),
        brief_row("b_dodge", "water", "cooldown", 18,
                  Dict{{"effect", "dodge"}, {"base_percent", 2.5}, {"per_level_percent", 0.1}}),
        brief_row("b_recharge", "earth", "cooldown", 20, Dict{{"effect", "recharge"}, {"base_percent", 25}}),
        brief_row("b_record", "earth", "record_release", 18,
                  Dict{{"effect", "record_release"}, {"base_percent", 40}}),
        brief_row("b_vigor", "fire", "always_on", 0,
                  Dict{{"effect", "stat_multiplier"}, {"base_percent", 4}}),
        brief_row("b_capped", "fire", "cooldown", 6,
                  Dict{{"base_percent", 100}, {"per_level_percent", 2}, {"value_level_cap", 3}}),
    };
}

// The game over the skill catalogue with these rows, a strike limit on random strikes.
SkillGame brief_game() {
    return SkillGame([](fixture::Root &root) {
        // Replaces the whole skill document, so these rows are its full list of skills. The strike
        // limit of 2 is the number that reappears in b_rain's "at most 2 of them".
        root.doc("data/combat/catalogue_skills_v1.json") =
            Dict{{"rules", Dict{{"strike_limit_per_target", 2}}}, {"skills", brief_rows()}};
    });
}

} // namespace

// Checks three texts for each row without a game or a translation service, so the catalogue's own
// numbers appear in English.
TEST(SkillBrief, SentencesSummariesAndRulesByTriggerEffectAndArea) {
    struct Row {
        const char *id;
        int64_t level;
        // `last_line` holds just the closing level line; the loop joins it to `describe` with a
        // blank line to form the full rules.
        std::string describe, brief, last_line;
    };
    // Values grow from level 1: b_bolt at level 5 is 120 + 4 × 3 = 132%. Growth stops at
    // value_level_cap: b_capped is 102% at level 2, 104% at 3 and still 104% at 9, and from the
    // cap on the level line drops its "Each level adds" part. Units differ by effect: b_heal's 150
    // reads as 15% of max HP, skill_s33's 0.5 as 50%, b_dodge's 2.5 as seconds. For b_bell the
    // four ramp entries give "over 4 hits", not its hits of 5.
    const Row rows[] = {
        {"b_bolt", 1, "Every 8 s: 120% ATK Fire damage to the nearest enemy.", "Fire · 120% ATK",
         "Lv. 1. Each level adds 3%."},
        {"b_bolt", 5, "Every 8 s: 132% ATK Fire damage to the nearest enemy.", "Fire · 132% ATK",
         "Lv. 5. Each level adds 3%."},
        {"b_count", 1,
         "Every 10 basic attacks: 150% ATK Water damage to up to 3 nearest enemies (range 2.5), 2 hits. 20 "
         "Mana.",
         "Water · 150% ATK", "Lv. 1. Each level adds 0%."},
        {"b_bell", 1,
         "First after 6 s, then every 14 s: 320% ATK Earth damage to every enemy in range, over 4 hits. 25% "
         "chance "
         "to stop them for 1.5 s (bosses a quarter).",
         "Earth · 320% ATK", "Lv. 1. Each level adds 0%."},
        {"b_rain", 1,
         "Every 12 s in battle: 90% ATK Wind damage to 6 strikes on random enemies in range. One enemy takes "
         "at "
         "most 2 of them.",
         "Wind · 90% ATK", "Lv. 1. Each level adds 0%."},
        {"b_dash", 1,
         "Every 5 s: 100% ATK Neutral damage to everything in a forward line (range 3). Each strike dashes "
         "forward "
         "up to range 3, also between groups.",
         "Neutral · 100% ATK", "Lv. 1. Each level adds 0%."},
        {"b_one", 1, "Every 4 s: 80% ATK Fire damage to one random enemy in range.", "Fire · 80% ATK",
         "Lv. 1. Each level adds 0%."},
        {"b_splash", 1, "Every 7 s: 95% ATK Water damage to the first enemy and those beside it.",
         "Water · 95% ATK", "Lv. 1. Each level adds 0%."},
        {"skill_s40", 1,
         "Every 14 s: 300% ATK Earth damage to the nearest enemy. The last strike lands double.",
         "Earth · 300% ATK", "Lv. 1. Each level adds 0%."},
        {"b_stack", 1, "Every 3 basic attacks: +2% ATK, stacking up to 10 times this battle.",
         "Fire · +2% ATK", "Lv. 1. Each level adds 0%."},
        {"b_haste", 1, "While equipped: +20% Attack Speed.", "Wind · +20% Attack Speed",
         "Lv. 1. Each level adds 0%."},
        {"skill_s33", 1, "Every 20 s: up to +50% ATK for 10 s, more the lower your HP.", "Fire · +50% ATK",
         "Lv. 1. Each level adds 1%."},
        {"b_run", 1, "Every 12 s: +15% Movement Speed for 6 s.", "Wind · +15% Movement Speed",
         "Lv. 1. Each level adds 0%."},
        {"skill_s41", 1, "Every 25 s: +40% ATK for 8 s. Costs half of current HP.", "Fire · +40% ATK",
         "Lv. 1. Each level adds 0%."},
        {"b_mana", 1, "Every 14 s: restore 30 Mana.", "Water · +30 Mana", "Lv. 1. Each level adds 0 Mana."},
        {"b_heal", 1, "Every 15 s: restore 15% of max HP.", "Water · Heal 15% HP",
         "Lv. 1. Each level adds 0.5% of max HP."},
        {"b_restore", 1, "Every 24 s: restore 20% of max HP and 30% of max Mana.", "Earth · Heal 20% HP",
         "Lv. 1. Each level adds 0% of max HP."},
        {"b_dodge", 1, "Every 18 s: dodge every attack for 2.5 s.", "Water · Dodge 2.5 s",
         "Lv. 1. Each level adds 0.1 s."},
        {"b_recharge", 1, "Every 20 s: the other equipped skills recharge 25% of their wait.",
         "Earth · Recharge 25%", "Lv. 1. Each level adds 0%."},
        {"b_record", 1,
         "Every 18 s: record the damage you deal for 5 s, then release 40% of it on every enemy in range. "
         "Press "
         "again to release early.",
         "Record · Release 40%", "Lv. 1. Each level adds 0%."},
        {"b_vigor", 1, "Always active, no slot needed: +4% ATK and HP.", "+4% ATK · HP",
         "Lv. 1. Each level adds 0%."},
        {"b_capped", 2, "Every 6 s: 102% ATK Fire damage to up to 1 nearest enemies.", "Fire · 102% ATK",
         "Lv. 2. Each level adds 2%."},
        {"b_capped", 3, "Every 6 s: 104% ATK Fire damage to up to 1 nearest enemies.", "Fire · 104% ATK",
         "Lv. 3"},
        {"b_capped", 9, "Every 6 s: 104% ATK Fire damage to up to 1 nearest enemies.", "Fire · 104% ATK",
         "Lv. 9"},
    };
    SkillGame sg = brief_game();
    // A reference to data reached through the game, so `sg` is a named local that lives as long as
    // the test uses `db`.
    const ContentDB &db = *sg.g().data();
    // Stops here if the catalogue did not load cleanly, since every row below would then fail for
    // the same reason. The message is evaluated on failure alone, so front() is not called on an
    // empty list.
    ASSERT_TRUE(db.errors.empty()) << db.errors.front();
    for (const Row &r : rows) {
        // Names the id and level in a failure, because b_bolt and b_capped appear at more than one
        // level.
        SCOPED_TRACE(std::string(r.id) + " at " + std::to_string(r.level));
        EXPECT_EQ(brief::describe(db, nullptr, r.id, r.level), r.describe);
        EXPECT_EQ(brief::brief(db, nullptr, r.id, r.level), r.brief);
        EXPECT_EQ(brief::full_description(db, nullptr, r.id, r.level), r.describe + "\n\n" + r.last_line);
    }
    // An unknown id gives empty text rather than a partial sentence.
    EXPECT_EQ(brief::describe(db, nullptr, "no_such_skill"), "");
    EXPECT_EQ(brief::brief(db, nullptr, "no_such_skill"), "");
}

TEST(SkillBrief, TheGameShowsEffectiveCooldownsAndStrikes) {
    SkillGame sg = brief_game();
    GameState &g = sg.g();
    const ContentDB &db = *g.data();
    // Writes refinements straight into the game's state, before any sentence is asked for. The
    // cooldown value is a percentage taken off: 8 s less 25% is 6 s. The strikes value of 10
    // brings b_count from ten basic attacks down to nine.
    g.state()["skill_mods"] =
        Dict{{"refine", Dict{{"b_bolt", Dict{{"rows", List{Dict{{"opt", "cooldown"}, {"value", 25}}}}}},
                             {"b_count", Dict{{"rows", List{Dict{{"opt", "strikes"}, {"value", 10}}}}}}}}};
    // Passing the game as the last argument is what selects the effective numbers.
    EXPECT_EQ(brief::describe(db, nullptr, "b_bolt", 1, &g),
              "Every 6 s: 120% ATK Fire damage to the nearest enemy.");
    EXPECT_TRUE(brief::describe(db, nullptr, "b_count", 1, &g).starts_with("Every 9 basic attacks: "));
    // The full rules and a game-less sentence keep the catalogue's numbers.
    EXPECT_TRUE(brief::describe(db, nullptr, "b_count", 1).starts_with("Every 10 basic attacks: "));
    // The refinement is still in the state at this point; the 8 s comes back because no game is
    // passed.
    EXPECT_TRUE(brief::full_description(db, nullptr, "b_bolt", 1).starts_with("Every 8 s: "));
}

TEST(SkillBrief, JapanesePunctuationAndTranslationsThatFillBadly) {
    SkillGame sg = brief_game();
    const ContentDB &db = *sg.g().data();
    TranslationService tr;
    auto ja = std::make_shared<MapCatalogue>("ja");
    // The trigger phrase is translated on its own and then fills the first %s of the sentence
    // patterns below, so b_mana's "14 秒ごと" is ready before the rest is put together.
    ja->add("Every %s s", "%s 秒ごと");
    // The space after "、" and the Latin full stop are there on purpose: the expected sentence has
    // the space removed and the stop turned into "。", while the spaces around 30 remain.
    ja->add("%s: restore %s Mana.", "%s、 マナを %s 回復.");
    // %n is not a placeholder the filling knows, so it must neither consume a value nor disappear;
    // the trigger and the 2.5 still land in the two %s.
    ja->add("%s: dodge every attack for %s s.", "%s%n：%s 秒 回避");
    ja->add("%s: restore %s%% of max HP.", "回復");
    tr.add_catalogue(ja);
    tr.set_locale("ja");
    EXPECT_EQ(brief::describe(db, &tr, "b_mana", 1), "14 秒ごと、マナを 30 回復。");
    // A stray conversion stays as written, and a pattern without placeholders drops the values.
    EXPECT_EQ(brief::describe(db, &tr, "b_dodge", 1), "18 秒ごと%n：2.5 秒 回避");
    EXPECT_EQ(brief::describe(db, &tr, "b_heal", 1), "回復");

    struct Row {
        const char *locale, *text, *tidy;
    };
    // Spaces next to full-width punctuation go, and a full stop after Japanese or Chinese text
    // becomes "。" without doubling one already there. The point in "v1.5" and the space after it
    // stay. The last row shows that the locale decides, not the characters: under "en" the same
    // kind of text is left untouched.
    const Row rows[] = {
        {"ja", "回復.", "回復。"},        {"zh", "恢复. 下一个", "恢复。下一个"},
        {"ja", "ゲーム。.", "ゲーム。"},  {"ja", "（テスト） 終わり 、 次", "（テスト）終わり、次"},
        {"ja", "v1.5 です", "v1.5 です"}, {"en", "回復. x", "回復. x"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        // A new service for each row, with no catalogue added, so the locale is the sole
        // difference between them.
        TranslationService language;
        language.set_locale(r.locale);
        EXPECT_EQ(brief::cjk_tidy(r.text, &language), r.tidy);
    }
    // Without a service there is no locale to go by, so the text comes back unchanged.
    EXPECT_EQ(brief::cjk_tidy("回復.", nullptr), "回復.");
}

TEST(SkillBrief, NumbersAndTables) {
    // At most two decimals, with trailing zeros dropped from the fraction alone: 2.5 stays "2.5"
    // and 10 keeps its zero. 1.005 comes to 1.00 at two decimals and so prints as "1".
    const std::pair<double, const char *> amounts[] = {
        {5, "5"}, {2.5, "2.5"}, {0.25, "0.25"}, {10, "10"}, {0.5, "0.5"}, {1.25, "1.25"}, {1.005, "1"}};
    for (const auto &[value, text] : amounts)
        EXPECT_EQ(brief::amount(value), text) << value;
    EXPECT_EQ(brief::element_name("wind"), "Wind");
    // An element outside the table falls back to Neutral, the same word b_dash gets for its empty
    // element.
    EXPECT_EQ(brief::element_name("ice"), "Neutral");
    EXPECT_EQ(brief::icon("time"), "assets/presentation/ui/icons_px/encounter_clock.png");
    // An unknown icon name gives an empty path, not a default picture.
    EXPECT_EQ(brief::icon("nothing"), "");
}
