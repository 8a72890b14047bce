// The skill catalogue: its loading and checks, the merge into the skills table, levels, coefficients
// and effective values, the skills acting in a fight, the battle record with its upkeep and publish,
// and the stat hook.

#include "combat/catalogue_skill_runtime.h"

#include "combat/combat_state.h"
#include "skills/skill_mods.h"
#include "support/game_probe.h"
#include "support/skill_content.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace test_support;
namespace cat = catalogue_skill_runtime;

namespace {

// Matches the whole message, not a part of it, so an expected line must carry the file prefix and
// the exact wording.
bool has(const std::vector<std::string> &lines, const std::string &line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Reduces rows to their ids in the order given, so a test can compare which skills act and in what
// order with one equality.
std::vector<std::string> ids(const std::vector<const cat::Row *> &rows) {
    std::vector<std::string> out;
    for (const cat::Row *r : rows)
        out.push_back(r->id);
    return out;
}

// The catalogue is the one document put into this root, and cat::load is called directly instead
// of through ContentDB. The list that comes back therefore holds the loader's own messages, which
// lets callers compare it whole.
std::vector<std::string> load_errors(const Value &doc) {
    fixture::Root root;
    root.files[std::string(cat::PATH)] = doc;
    root.write();
    std::vector<std::string> errors;
    cat::load(root.pack(), errors);
    return errors;
}

TEST(CatalogueLoad, EveryFaultNamesTheFileAndTheRow) {
    // Loader messages have the form "path: place: fault", where the place is a row id or "rules".
    // Faults that belong to no named row follow the path directly.
    const std::string p = std::string(cat::PATH) + ": ";
    struct Case {
        const char *name;
        Dict row;
        std::string error;
    };
    // Each case overrides one top-level field of a row that is otherwise valid. A new check in the
    // loader needs a case here with its exact message; a check that the plain cooldown row fails
    // would add a second message to these cases and break them all.
    const Case cases[] = {
        {"no name", Dict{{"name_en", nullptr}}, p + "skill_x: name_en must be a text that is not empty"},
        {"no rarity", Dict{{"rarity", ""}}, p + "skill_x: rarity must be a text that is not empty"},
        {"negative mana", Dict{{"mp_cost", -1}}, p + "skill_x: mp_cost must be a number of at least 0"},
        {"mana as text", Dict{{"mp_cost", "5"}}, p + "skill_x: mp_cost must be a number of at least 0"},
        {"unknown trigger", Dict{{"trigger", Dict{{"type", "sometimes"}}}},
         p + "skill_x: unknown trigger type"},
        {"trigger not a record", Dict{{"trigger", "cooldown"}},
         p + "skill_x: trigger must be a record with a type"},
        {"negative delay",
         Dict{{"trigger", Dict{{"type", "delayed_cooldown"}, {"value", 5}, {"initial_delay", -1}}}},
         p + "skill_x: trigger initial_delay must be a number of at least 0"},
        {"unknown effect", Dict{{"effect", "explode"}}, p + "skill_x: unknown effect"},
        {"multiplier on a cooldown", Dict{{"effect", "stat_multiplier"}},
         p + "skill_x: stat_multiplier is for always_on rows only"},
        {"half a hit", Dict{{"hits", 1.5}}, p + "skill_x: hits must be a whole number from 1 to 100"},
        {"empty ramp weight", Dict{{"ramp", List{1, 0}}},
         p + "skill_x: ramp must be a list of at most 100 numbers above 0"},
        {"unknown area", Dict{{"area", "everywhere"}}, p + "skill_x: unknown area"},
        {"control chance above one", Dict{{"control", Dict{{"chance", 2}, {"seconds", 1}}}},
         p + "skill_x: control chance must be a number from 0 to 1"},
        {"slot flag as text", Dict{{"needs_slot", "no"}}, p + "skill_x: needs_slot must be true or false"},
        {"icon outside the pack", Dict{{"icon", "../secret.png"}},
         p + "skill_x: icon must be a packaged path"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dict row = catalogue_row("skill_x", "cooldown", 5);
        // The override works on top-level keys, so a trigger given by a case replaces the whole
        // trigger record instead of merging into it. That is why the negative-delay case brings
        // its own value of 5 along with the bad initial_delay.
        for (const auto &kv : c.row)
            row[kv.key()] = kv.value();
        const std::vector<std::string> errors = load_errors(Dict{{"skills", List{row}}});
        // Comparing the full list proves two things at once: the fault is reported, and it is
        // reported once, without follow-up messages from later checks on the same row.
        EXPECT_EQ(errors, std::vector<std::string>{c.error});
    }
    // Ids name files, so only plain ones are rows; a repeated id keeps the first row.
    const std::vector<std::string> errors = load_errors(
        Dict{{"skills", List{catalogue_row("Skill X", "cooldown", 1), catalogue_row("skill_y", "cooldown", 1),
                             catalogue_row("skill_y", "cooldown", 2), 7}},
             {"rules", Dict{{"stack_cap", 0}}}});
    EXPECT_TRUE(has(errors, p + "rules: stack_cap must be a whole number from 1 to 1000000"))
        << errors.size();
    EXPECT_TRUE(has(errors, p + "skill_y: duplicate id"));
    EXPECT_EQ(std::count(errors.begin(), errors.end(),
                         p + "a row without a valid id (lower-case letters, digits and _)"),
              2);
    // A record where the list belongs gives one message for the whole field, even when that record
    // is empty.
    EXPECT_EQ(load_errors(Dict{{"skills", Dict{}}}),
              std::vector<std::string>{p + "skills must be a list of rows"});
}

TEST(CatalogueLoad, AMissingOrBrokenDocumentIsAContentError) {
    fixture::Root root;
    fixture::minimal_content(root);
    // A null entry stands for a file that is not in the pack, so the loader has to report it as
    // missing rather than as malformed.
    root.files[std::string(cat::PATH)] = nullptr;
    root.write();
    ContentDB missing(root.pack());
    EXPECT_TRUE(has(missing.errors, "data/combat/catalogue_skills_v1.json: file: missing"));
    // Without rows no starting class has its skill.
    EXPECT_TRUE(
        has(missing.errors, "data/classes.json: class_muhurcu.signature_skill_id: not a catalogue skill"));
    // catalogue_skills is still a usable object after a failed load, just without rows, so code
    // that looks up a skill can go through the pointer and find nothing.
    EXPECT_TRUE(missing.catalogue_skills->rows.empty());

    root.files[std::string(cat::PATH)] = "{ not json";
    root.write();
    ContentDB broken(root.pack());
    EXPECT_TRUE(has(broken.errors, "data/combat/catalogue_skills_v1.json: file: not a JSON record"));
}

TEST(CatalogueMerge, RowsJoinTheSkillsTableWithTheirFields) {
    fixture::Root root;
    combat_content(root);
    skill_catalogue(root);
    root.write();
    ContentDB db(root.pack());
    // Asserted rather than expected, because every field check below would fail in confusing ways
    // if the content itself had not loaded cleanly.
    ASSERT_EQ(db.errors, std::vector<std::string>{});
    EXPECT_TRUE(db.catalogue_merged);

    // A new row copies the template and takes its own fields.
    const Dict &bolt = json::rec(db.skills, "skill_bolt");
    EXPECT_EQ(json::text(bolt, "name_en"), "Row skill_bolt");
    // Both language fields carry the row's English name, so a new row has a text to show in either
    // language.
    EXPECT_EQ(json::text(bolt, "name_tr"), "Row skill_bolt");
    EXPECT_EQ(json::text(bolt, "icon_path"), "assets/presentation/icons/skill_bolt.png");
    EXPECT_EQ(json::text(bolt, "unlock"), "stage_01_01");
    EXPECT_EQ(json::text(bolt, "design_unlock"), "catalogue_entry_s6c");
    EXPECT_EQ(json::text(bolt, "kind"), "active");
    EXPECT_EQ(json::text(bolt, "catalogue_kind"), "active");
    // The table and the catalogue use different element words. The entry keeps both: "ice" for
    // code that reads the skills table and "water" as the catalogue wrote it.
    EXPECT_EQ(json::text(bolt, "element"), "ice");
    EXPECT_EQ(json::text(bolt, "catalogue_element"), "water");
    EXPECT_EQ(json::text(bolt, "rarity"), "common");
    EXPECT_EQ(json::num(bolt, "resource_cost"), 20.0);
    EXPECT_EQ(json::num(bolt, "cooldown_seconds"), 6.0);
    // 130 is the catalogue's level cap, the same limit at which cat::level stops a larger saved
    // rank.
    EXPECT_EQ(json::whole(bolt, "rank_max"), 130);
    EXPECT_EQ(json::text(bolt, "acquisition"), "card");
    EXPECT_EQ(json::text(bolt, "formula"), "Reference catalogue: 150% + 3%/level");
    EXPECT_TRUE(json::flag(bolt, "catalogue_entry"));
    EXPECT_TRUE(json::rec(bolt, "params").empty());

    // Element words of the table, and the cooldown only of cooldown triggers.
    EXPECT_EQ(json::text(json::rec(db.skills, "skill_free"), "element"), "physical");
    EXPECT_EQ(json::text(json::rec(db.skills, "skill_delay"), "element"), "lightning");
    // A delayed trigger has its own timing, so the table shows 0 here instead of passing that time
    // off as a plain cooldown.
    EXPECT_EQ(json::num(json::rec(db.skills, "skill_delay"), "cooldown_seconds"), 0.0);
    EXPECT_EQ(json::text(json::rec(db.skills, "skill_might"), "kind"), "passive");
    EXPECT_EQ(json::text(json::rec(db.skills, "skill_stack"), "kind"), "passive");

    // A content skill of the same id keeps its own name: its row names no icon of its own.
    const Dict &a = json::rec(db.skills, "skill_a");
    EXPECT_EQ(json::text(a, "name_en"), "skill_a");
    EXPECT_TRUE(json::flag(a, "catalogue_entry"));
    EXPECT_EQ(json::text(a, "acquisition"), "card");

    // Without art a new row gets no entry; its row still answers.
    EXPECT_FALSE(db.skills.contains("skill_noart"));
    // The lookup goes to the catalogue, not to the skills table. A missing icon keeps the skill
    // out of the table, but its row can still be found by id.
    ASSERT_NE(db.catalogue_skills->find("skill_noart"), nullptr);

    // The content file's order first, then the catalogue's own rows in file order.
    std::vector<std::string> order;
    for (const auto &kv : db.skills)
        order.emplace_back(kv.key());
    // skill_a has a catalogue row too, yet it stays at the front: merging into an existing entry
    // keeps its place, and new entries are appended behind skill_22.
    EXPECT_EQ(order.front(), "skill_a");
    EXPECT_EQ(order[1], "skill_22");
    EXPECT_EQ(order[2], "skill_bolt");
    EXPECT_EQ(order.back(), "skill_rally");

    // Merging again changes nothing.
    const Dict merged = db.skills;
    cat::inject(db);
    EXPECT_EQ(db.skills, merged);
}

TEST(CatalogueMerge, NothingJoinsWithoutTheTemplateAndAnOwnIconRenames) {
    fixture::Root bare;
    fixture::minimal_content(bare);
    bare.write();
    ContentDB without(bare.pack());
    // The minimal content does have a catalogue, since leaving it out would be reported as an
    // error. The merge is skipped quietly: no error, the flag stays false and skill_a gets no
    // catalogue fields.
    EXPECT_EQ(without.errors, std::vector<std::string>{});
    EXPECT_FALSE(json::rec(without.skills, "skill_a").contains("catalogue_entry"));
    EXPECT_FALSE(without.catalogue_merged);

    fixture::Root root;
    combat_content(root);
    skill_catalogue(root);
    // This is a reference into the root's document, so the edit has to come before root.write(),
    // which is what puts it into the pack.
    List &rows = root.doc(std::string(cat::PATH))["skills"].as_array();
    rows[0].as_object()["icon"] = "assets/art/strike.png";
    root.files["assets/art/strike.png"] = "png";
    root.write();
    ContentDB db(root.pack());
    const Dict &a = json::rec(db.skills, "skill_a");
    // In the merge test above, the same skill without an icon in its row kept the name "skill_a".
    // Naming an icon makes the row's name replace the content's name together with the picture.
    EXPECT_EQ(json::text(a, "name_en"), "Test Strike");
    EXPECT_EQ(json::text(a, "icon_path"), "assets/art/strike.png");

    // The screens' icon: the row's own when packaged, else the one named by the id.
    SkillGame sg([](fixture::Root &r) {
        List &rows = r.doc(std::string(cat::PATH))["skills"].as_array();
        rows[0].as_object()["icon"] = "assets/art/strike.png";
        rows[1].as_object()["icon"] = "assets/art/missing.png";
        r.files["assets/art/strike.png"] = "png";
    });
    EXPECT_EQ(cat::icon_for(sg.g(), "skill_a"), "assets/art/strike.png");
    EXPECT_EQ(cat::icon_for(sg.g(), "skill_bolt"), "assets/presentation/icons/skill_bolt.png");
    // The fallback path is built from the id without asking whether the file is there: skill_noart
    // has no art and skill_zz has no row, and both still get a path.
    EXPECT_EQ(cat::icon_for(sg.g(), "skill_noart"), "assets/presentation/icons/skill_noart.png");
    EXPECT_EQ(cat::icon_for(sg.g(), "skill_zz"), "assets/presentation/icons/skill_zz.png");
    // An id that is not plain gives an empty path, because the id becomes part of a file name and
    // "../x" would point out of the icon folder.
    EXPECT_EQ(cat::icon_for(sg.g(), "../x"), "");
}

TEST(CatalogueMerge, FormulaNumbersShowAtMostTwoDecimals) {
    struct Case {
        double base, per;
        const char *text;
    } cases[] = {{35, 2.5, "Reference catalogue: 35% + 2.5%/level"},
                 {120, 4, "Reference catalogue: 120% + 4%/level"},
                 {0.126, 0.004, "Reference catalogue: 0.13% + 0%/level"},
                 {1.5, 0.02, "Reference catalogue: 1.5% + 0.02%/level"},
                 {-3, 0, "Reference catalogue: -3% + 0%/level"}};
    for (const Case &c : cases) {
        // catalogue_fields needs no game or content, so a default row with two numbers set is
        // enough to read the formula text.
        cat::Row row;
        row.base_percent = c.base;
        row.per_level_percent = c.per;
        EXPECT_EQ(json::text(cat::catalogue_fields(row, cat::Rules{}), "formula"), c.text);
    }
}

TEST(CatalogueValues, CoefficientFollowsTheLevelAndItsCap) {
    SkillGame sg;
    GameState &g = sg.g();
    const cat::Row &capped = *cat::find(g, "skill_cap");
    cat::Row uncapped = capped;
    // A value_level_cap of 0 means no cap. It is set on a copy, so the shared catalogue row keeps
    // its own limit.
    uncapped.value_level_cap = 0;
    struct Case {
        int64_t level;
        double capped, uncapped;
    } cases[] = {{1, 120, 120}, {50, 316, 316}, {80, 316, 436}, {0, 120, 120}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_DOUBLE_EQ(cat::coefficient_at(capped, c.level), c.capped);
        EXPECT_DOUBLE_EQ(cat::coefficient_at(uncapped, c.level), c.uncapped);
    }
    // The saved rank counts from 1 and stops at the catalogue's level cap.
    struct Rank {
        Value saved;
        int64_t level;
    } ranks[] = {{Value(nullptr), 1}, {Value(0), 1}, {Value(-4), 1}, {Value(7.0), 7}, {Value(500), 130}};
    // Null in the table means that the key is absent from the save, not that a null is stored. The
    // 7.0 case shows that a rank saved as a floating number still reads as a whole level.
    for (const Rank &r : ranks) {
        Dict &saved = json::rec_mut(g.state(), "skill_ranks");
        if (r.saved.is_null())
            json::erase_stable(saved, "skill_bolt");
        else
            saved["skill_bolt"] = r.saved;
        EXPECT_EQ(cat::level(g, "skill_bolt"), r.level);
    }
    // This relies on the last case of the loop, whose saved rank of 500 is still in the state and
    // reads as level 130, so 129 steps of 3 are added to 150. An id without a row gives 0 instead
    // of failing.
    EXPECT_DOUBLE_EQ(cat::coefficient(g, "skill_bolt"), 150.0 + 129 * 3.0);
    EXPECT_DOUBLE_EQ(cat::coefficient(g, "skill_unknown"), 0.0);
}

TEST(CatalogueValues, RefinementRowsShapeTheEffectiveValues) {
    SkillGame sg;
    GameState &g = sg.g();
    auto refine = [&](List rows) {
        // The whole skill_mods record is replaced, so each call of refine starts from its own rows
        // and nothing is left from the rows before.
        g.state()["skill_mods"] = Dict{{"refine", Dict{{"skill_bolt", Dict{{"rows", std::move(rows)}}}}}};
    };
    auto row = [](const char *opt, double value) {
        return Dict{{"opt", opt}, {"tier", 1}, {"value", value}, {"locked", false}};
    };
    // Without refinement rows the values pass through unchanged, which gives the base that the
    // cuts below are measured against.
    EXPECT_DOUBLE_EQ(cat::eff_mana(g, "skill_bolt"), 20.0);
    EXPECT_DOUBLE_EQ(cat::eff_cooldown(g, "skill_bolt", 6.0), 6.0);
    EXPECT_EQ(cat::eff_strikes(g, "skill_bolt", 5.0), 5);

    refine(
        List{row("mana", 10), row("mana", 15), row("cooldown", 20), row("strikes", 30), row("damage", 12)});
    // Rows with the same option add up before they are applied: 10 + 15 cuts 25 percent of 20,
    // which leaves 15. Applied one after the other they would leave 15.3. The cooldown keeps 80
    // percent of 6, which is 4.8.
    EXPECT_DOUBLE_EQ(cat::eff_mana(g, "skill_bolt"), 15.0);
    EXPECT_DOUBLE_EQ(cat::eff_cooldown(g, "skill_bolt", 6.0), 4.8);
    // floor(5 × 0.7 + 0.0001) = 3; floor(10 × 0.7 + 0.0001) = 7 though 0.7 × 10 falls just short.
    EXPECT_EQ(cat::eff_strikes(g, "skill_bolt", 5.0), 3);
    EXPECT_EQ(cat::eff_strikes(g, "skill_bolt", 10.0), 7);
    EXPECT_DOUBLE_EQ(cat::eff_duration(g, "skill_bolt"), 0.0);

    // Cuts never pass zero, a cooldown keeps a hundredth, and strikes never fall below one.
    refine(List{row("mana", 150), row("cooldown", 100), row("strikes", 99)});
    EXPECT_DOUBLE_EQ(cat::eff_mana(g, "skill_bolt"), 0.0);
    EXPECT_DOUBLE_EQ(cat::eff_cooldown(g, "skill_bolt", 6.0), 0.06);
    EXPECT_EQ(cat::eff_strikes(g, "skill_bolt", 5.0), 1);
    // Another skill's rows do not count.
    EXPECT_DOUBLE_EQ(cat::eff_mana(g, "skill_a"), 20.0);

    // Damage rows always count; counter rows only against an element the skill's is strong against.
    refine(List{row("damage", 12), row("counter", 50)});
    Enemy fire, wind;
    fire.affinity_element = Element::Fire;
    wind.affinity_element = Element::Wind;
    // The damage and counter parts multiply instead of adding: 1.12 × 1.5 = 1.68. The skill's
    // water element is strong against fire but not against wind, so the second enemy meets just
    // the damage part. A skill without rows gives the neutral factor 1.
    EXPECT_DOUBLE_EQ(skill_mods::damage(g, "skill_bolt", fire), 1.12 * 1.5);
    EXPECT_DOUBLE_EQ(skill_mods::damage(g, "skill_bolt", wind), 1.12);
    EXPECT_DOUBLE_EQ(skill_mods::damage(g, "skill_cap", fire), 1.0);
}

// The price a cast pays is kept between casts; a refinement written between them is paid at the next,
// also when it is written through a reference taken before the price was kept.
TEST(CatalogueValues, KeptManaPriceFollowsTheRefinements) {
    SkillGame sg;
    GameState &g = sg.g();
    // The row belongs to the catalogue and not to the save, so this reference stays usable when
    // the whole state is replaced near the end of the test.
    const cat::Row &bolt = *cat::find(g, "skill_bolt");
    auto mana_rows = [](double value) {
        return Dict{
            {"refine",
             Dict{{"skill_bolt",
                   Dict{{"rows",
                         List{Dict{{"opt", "mana"}, {"tier", 1}, {"value", value}, {"locked", false}}}}}}}}};
    };
    EXPECT_DOUBLE_EQ(cat::eff_mana(g, bolt), 20.0);
    // The repeated call matters: the first one works the price out, and the second must give the
    // same answer from the kept price.
    EXPECT_DOUBLE_EQ(cat::eff_mana(g, bolt), 20.0);
    g.state()["skill_mods"] = mana_rows(10);
    EXPECT_DOUBLE_EQ(cat::eff_mana(g, bolt), 18.0);
    Value &held = g.state()["skill_mods"];
    EXPECT_DOUBLE_EQ(cat::eff_mana(g, bolt), 18.0);
    // The write goes through the held reference without a new call to g.state(). A kept price that
    // was refreshed just on access to the state would miss it and still say 18 instead of 10.
    held = mana_rows(50);
    EXPECT_DOUBLE_EQ(cat::eff_mana(g, bolt), 10.0);
    EXPECT_DOUBLE_EQ(cat::eff_mana(g, bolt), 10.0);
    // Erasing the record ends the life of held, so it must not be used from here on. The kept
    // price has to fall back to the unrefined 20.
    g.state().erase("skill_mods");
    EXPECT_DOUBLE_EQ(cat::eff_mana(g, bolt), 20.0);
    // Replacing the whole state is a different path from editing one key, and the kept price must
    // notice it as well: 25 percent off 20 is 15.
    g.state() = Dict{{"skill_mods", mana_rows(25)}};
    EXPECT_DOUBLE_EQ(cat::eff_mana(g, bolt), 15.0);
}

TEST(CatalogueActing, SlotsWithinTheCapacityThenSlotlessLearnedRows) {
    SkillGame sg;
    GameState &g = sg.g();
    // The cases below are written for three open slots. With a larger capacity the skill in the
    // fifth slot could act and the second case would mean something else.
    ASSERT_EQ(g.active_skill_capacity(), 3);
    struct Case {
        const char *name;
        List slots;
        std::vector<const char *> learned;
        std::vector<std::string> acting;
    } cases[] = {
        {"left to right", List{"skill_bolt", "", "skill_a"}, {}, {"skill_bolt", "skill_a"}},
        {"past the capacity", List{"", "", "", "", "skill_bolt"}, {}, {}},
        {"no row", List{"skill_22", "skill_cap"}, {}, {"skill_cap"}},
        {"slotless and learned", List{}, {"skill_free"}, {"skill_free"}},
        {"slotless after the slots", List{"skill_bolt"}, {"skill_free"}, {"skill_bolt", "skill_free"}},
        {"slotless but unlearned", List{"skill_bolt"}, {}, {"skill_bolt"}},
        {"slotless and slotted once", List{"skill_free"}, {"skill_free"}, {"skill_free"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dict ranks;
        for (const char *id : c.learned)
            ranks[id] = 1;
        g.state()["skill_ranks"] = ranks;
        g.state()["skill_slots"] = c.slots;
        EXPECT_EQ(ids(cat::equipped(g)), c.acting);
    }
}

// The acting list is kept between calls, so every input it was made from is checked again: a slot
// edited in place, a floor or a level that opens a slot, a slotless row learned, and a save loaded
// over the running game all reach the next call.
TEST(CatalogueActing, AKeptListFollowsEveryChangeOfItsInputs) {
    using Ids = std::vector<std::string>;
    SkillGame sg;
    GameState &g = sg.g();
    // Saving has to be on for the save_game and load_game steps further down.
    sg.saving_on();
    sg.learn_and_slot({"skill_bolt", "skill_a", "skill_cap", "skill_stack"});
    // Four skills are slotted but three slots are open, so skill_stack waits in the fourth and
    // shows up as soon as the capacity grows.
    EXPECT_EQ(ids(cat::equipped(g)), (Ids{"skill_bolt", "skill_a", "skill_cap"}));
    // Changes one element while the list keeps its size, so a check of the slot count alone would
    // miss it.
    g.state()["skill_slots"].as_array()[1] = "skill_stack";
    EXPECT_EQ(ids(cat::equipped(g)), (Ids{"skill_bolt", "skill_stack", "skill_cap"}));
    g.state()["skill_slots"].as_array()[1] = "skill_a";
    g.state()["active_slot_floor"] = 4;
    EXPECT_EQ(ids(cat::equipped(g)), (Ids{"skill_bolt", "skill_a", "skill_cap", "skill_stack"}));
    // With the floor back at 1 the level decides the capacity. The count at level 1 is read from
    // the game rather than written down, so the test holds if the opening levels are retuned, as
    // long as level 99 opens at least four slots.
    g.state()["active_slot_floor"] = 1;
    g.state()["level"] = 1;
    const int64_t opened = g.active_skill_capacity();
    g.state()["level"] = 99;
    ASSERT_GT(g.active_skill_capacity(), opened);
    EXPECT_EQ(ids(cat::equipped(g)), (Ids{"skill_bolt", "skill_a", "skill_cap", "skill_stack"}));
    g.state()["level"] = 1;
    EXPECT_EQ(cat::equipped(g).size(), size_t(std::min<int64_t>(opened, 4)));
    g.state()["level"] = 99;
    json::rec_mut(g.state(), "skill_ranks")["skill_free"] = 1;
    EXPECT_EQ(ids(cat::equipped(g)),
              (Ids{"skill_bolt", "skill_a", "skill_cap", "skill_stack", "skill_free"}));

    ASSERT_TRUE(json::flag(g.save_game(), "ok"));
    // Changed after the save, so the running game and the file differ. skill_free still follows
    // because it is learned and needs no slot.
    g.state()["skill_slots"] = List{"skill_cap"};
    EXPECT_EQ(ids(cat::equipped(g)), (Ids{"skill_cap", "skill_free"}));
    ASSERT_TRUE(json::flag(g.load_game(false), "ok"));
    EXPECT_EQ(ids(cat::equipped(g)),
              (Ids{"skill_bolt", "skill_a", "skill_cap", "skill_stack", "skill_free"}));
    // A slot written through a reference taken before the last call.
    List &slots = g.state()["skill_slots"].as_array();
    EXPECT_EQ(cat::equipped(g).size(), size_t(5));
    slots[0] = "";
    EXPECT_EQ(ids(cat::equipped(g)), (Ids{"skill_a", "skill_cap", "skill_stack", "skill_free"}));
}

// The record's maps are walked in order into the events and the dock: the in-line order must be the
// texts' own.
TEST(CatalogueBattleRecord, IdsKeepTheTextsOwnOrder) {
    // A byte above 0x7f tells signed from unsigned comparison: std::string orders bytes as
    // unsigned, so this text comes after "skill_z", while a plain signed char would put it before.
    const std::string high = "skill_\xe9";
    const std::string high_word = "abcdefg\xe9x";
    // The pairs cover prefixes, an empty text, equal texts, and differences at the eighth byte and
    // after it. "skill_s10" comes before "skill_s9" because this is text order and not number
    // order.
    const std::string cases[][2] = {
        {"skill_s01", "skill_s02"},
        {"skill_s10", "skill_s9"},
        {"skill_a", "skill_aa"},
        {"", "a"},
        {"skill_s01", "skill_s01"},
        {"skill_abcdefgh1", "skill_abcdefgh2"},
        {"skill_abcdefgh", "skill_abcdefg"},
        {"skill_z", high},
        {"abcdefgzx", high_word},
        {"abcdefgh", "abcdefgi"},
        {"abcdefghij", "abcdefgh"},
        {"Skill", "skill"},
    };
    const SkillIdOrder order;
    for (const auto &c : cases) {
        SCOPED_TRACE(c[0] + " / " + c[1]);
        // Both directions are checked, so for equal ids the order must answer false twice.
        // Anything else would break the strict ordering that a map needs to find its keys.
        EXPECT_EQ(order(c[0], c[1]), c[0] < c[1]);
        EXPECT_EQ(order(c[1], c[0]), c[1] < c[0]);
    }
}

TEST(CatalogueBattleRecord, KeyedByStageAndModeAndReplacedOnAModeChange) {
    SkillGame sg;
    GameState &g = sg.g();
    sg.learn_and_slot({"skill_bolt", "skill_stack"});
    g.begin_stage(1);
    // Starting a stage creates no record; the first call of _battle does. It starts dirty, so the
    // first publish recalculates the stats.
    EXPECT_FALSE(g.combat().catalogue.has_value());
    CatalogueBattle &first = cat::_battle(g);
    EXPECT_EQ(first.key, "1:field");
    EXPECT_TRUE(first.dirty);
    first.cd["skill_bolt"] = 2.5;
    first.count["skill_count"] = 3;
    first.stacks["skill_stack"] = 2;
    cat::_publish(g);
    EXPECT_EQ(json::num(g.combat().skills_cooldown, "skill_bolt"), 2.5);

    // Slotting in the field keeps the record.
    ASSERT_TRUE(json::flag(g.set_skill_slot(2, "skill_bolt"), "ok"));
    // The values set before are still there, so the record was neither rebuilt nor cleared by the
    // slot change.
    EXPECT_EQ(cat::_battle(g).cd.at("skill_bolt"), 2.5);
    EXPECT_EQ(cat::charge(g, "skill_count"), 3);

    // A boss challenge starts over: the dock reads no cooldown until the next publish.
    g.combat().mode = FightMode::Boss;
    CatalogueBattle &boss = cat::_battle(g);
    EXPECT_EQ(boss.key, "1:boss");
    EXPECT_TRUE(boss.cd.empty() && boss.count.empty() && boss.stacks.empty() && boss.buffs.empty());
    // The published cooldowns are cleared together with the record, otherwise the dock would go on
    // showing 2.5 seconds from the field.
    EXPECT_TRUE(g.combat().skills_cooldown.empty());
    EXPECT_EQ(cat::charge(g, "skill_count"), 0);

    // The record goes with the path transaction's copy of the fight.
    boss.evade = 1.5;
    EXPECT_EQ(catalogue_battle_from(to_json(boss)), boss);
    EXPECT_EQ(combat_state_from(to_json(g.combat())), g.combat());

    // Put back from that copy, it stays with the fight its key names, and only with that one.
    g.combat() = combat_state_from(to_json(g.combat()));
    EXPECT_EQ(cat::_battle(g).evade, 1.5);
    // Everything in this copy is valid except the key, which names stage 2. _battle must drop it
    // and start again, which shows in the evade time going from 1.5 back to 0.
    Dict other = to_json(cat::_battle(g));
    other["key"] = "2:boss";
    g.combat().catalogue = catalogue_battle_from(other);
    EXPECT_EQ(cat::_battle(g).key, "1:boss");
    EXPECT_EQ(cat::_battle(g).evade, 0.0);
}

TEST(CatalogueBattleRecord, UpkeepRunsBuffsDownAndDropsWhatNoLongerActs) {
    SkillGame sg;
    GameState &g = sg.g();
    sg.learn_and_slot({"skill_bolt", "skill_stack", "skill_rally"});
    g.begin_stage(1);
    CatalogueBattle &b = cat::_battle(g);
    // A new record is dirty, so the flag is cleared first; otherwise the checks below could not
    // tell who set it.
    b.dirty = false;
    b.evade = 0.05;
    b.buffs = {{"skill_rally", BuffStat::Attack, 25.0, 1.0, false},
               {"skill_rally", BuffStat::MoveSpeed, 30.0, 5.0, false}};
    b.stacks["skill_stack"] = 3;
    b.cd["skill_bolt"] = 3.0;
    b.cd["skill_cap"] = 0.05;
    // Ids that sort before and after every acting one.
    b.cd["skill_aa"] = 2.0;
    b.cd["skill_zz"] = 2.0;
    b.cd["skill_stack"] = 4.0;

    cat::_upkeep(g, b, 0.5);
    EXPECT_DOUBLE_EQ(b.evade, 0.0);
    EXPECT_DOUBLE_EQ(b.buffs[0].time, 0.5);
    // Time running down changes no stat, so no recalculation is asked for until a buff really
    // ends.
    EXPECT_FALSE(b.dirty);
    // Slotted cooldowns are the triggers' to run; one out of the slots runs down here, not below 0.
    EXPECT_DOUBLE_EQ(b.cd.at("skill_bolt"), 3.0);
    EXPECT_DOUBLE_EQ(b.cd.at("skill_stack"), 4.0);
    EXPECT_DOUBLE_EQ(b.cd.at("skill_cap"), 0.0);
    EXPECT_DOUBLE_EQ(b.cd.at("skill_aa"), 1.5);
    EXPECT_DOUBLE_EQ(b.cd.at("skill_zz"), 1.5);

    cat::_upkeep(g, b, 0.5);
    // The attack buff reaches exactly 0 here, and 0 counts as over. Its removal changes the stats,
    // so the record becomes dirty.
    ASSERT_EQ(b.buffs.size(), 1u);
    EXPECT_EQ(b.buffs[0].stat, BuffStat::MoveSpeed);
    EXPECT_TRUE(b.dirty);

    // Taken out of the slots, the skill loses its stacks and buffs.
    b.dirty = false;
    g.state()["skill_slots"] = List{"skill_bolt"};
    cat::_upkeep(g, b, 0.1);
    EXPECT_TRUE(b.stacks.empty());
    // The movement buff still had 4 seconds left, so it goes because skill_rally is no longer
    // slotted and not because its time is up.
    EXPECT_TRUE(b.buffs.empty());
    EXPECT_TRUE(b.dirty);
    EXPECT_DOUBLE_EQ(b.cd.at("skill_bolt"), 3.0);
    // The stack skill's cooldown stood still while it was slotted. Now out of the slots, it loses
    // the 0.1 of this step.
    EXPECT_DOUBLE_EQ(b.cd.at("skill_stack"), 3.9);

    // A list handed in that is not the acting one is read as given.
    cat::_upkeep(g, b, 0.5, {});
    EXPECT_DOUBLE_EQ(b.cd.at("skill_bolt"), 2.5);
    EXPECT_DOUBLE_EQ(b.cd.at("skill_stack"), 3.4);
}

TEST(CatalogueBattleRecord, PublishRecalculatesOnlyWhenBuffsOrStacksChanged) {
    SkillGame sg;
    GameState &g = sg.g();
    sg.learn_and_slot({"skill_rally"});
    g.begin_stage(1);
    int reads = 0;
    // The catalogue's stat reader runs when the stats are recalculated, so wrapping it with a
    // counter shows how often a publish or tick asked for that.
    StatHooks::Reader &reader = GameProbe(g).stat_hooks().reader(StatInput::CatalogueSkills);
    // Must be a copy: the slot behind reader is overwritten next, and a reference would make the
    // wrapper call itself without end.
    const StatHooks::Reader real = reader;
    reader = [&](const GameState &game) {
        ++reads;
        return real(game);
    };
    const double attack = g.fight().fight_stats().attack;
    CatalogueBattle &b = cat::_battle(g);
    b.cd["skill_rally"] = -0.5;
    cat::_publish(g);
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(b.dirty);
    // The dock never reads a negative time.
    EXPECT_EQ(json::num(g.combat().skills_cooldown, "skill_rally"), 0.0);
    for (int i = 0; i < 5; ++i)
        cat::tick(g, 1.0 / 30.0);
    // Five ticks without a change of buffs or stacks leave the counter where the first publish put
    // it.
    EXPECT_EQ(reads, 1);

    // A buff with a second left ends at the step where its time runs out; the stats drop there.
    b.buffs.push_back({"skill_rally", BuffStat::Attack, 25.0, 1.0, false});
    b.dirty = true;
    cat::_publish(g);
    EXPECT_NEAR(g.fight().fight_stats().attack, attack * 1.25, 1e-9 * attack);
    // Three steps of 0.3 leave about 0.1 of the second, so the buff still holds in full; its
    // strength does not fade with its time. The step of 0.1 after them ends it.
    for (int i = 0; i < 3; ++i)
        cat::tick(g, 0.3);
    EXPECT_NEAR(g.fight().fight_stats().attack, attack * 1.25, 1e-9 * attack);
    EXPECT_EQ(reads, 2);
    cat::tick(g, 0.1);
    EXPECT_TRUE(b.buffs.empty());
    EXPECT_EQ(reads, 3);
    EXPECT_DOUBLE_EQ(g.fight().fight_stats().attack, attack);
}

TEST(CatalogueStatHook, AlwaysOnStacksAndBuffsRaiseTheHero) {
    SkillGame sg;
    GameState &g = sg.g();
    g.begin_stage(1);
    // The baselines are read with nothing slotted, so the cases can state their effect as a
    // percentage or factor on top.
    const double attack = g.fight().fight_stats().attack;
    const double health = g.fight().fight_stats().health;
    const double speed = g.fight().fight_stats().attack_speed;
    ASSERT_GT(attack, 0.0);

    struct Case {
        const char *name;
        std::vector<const char *> slots;
        std::function<void(CatalogueBattle &)> battle;
        double attack_percent, speed_percent, health_factor;
    } cases[] = {
        {"nothing acting", {}, nullptr, 0, 0, 1},
        {"always-on attack", {"skill_might"}, nullptr, 10, 0, 1},
        {"always-on speed", {"skill_haste"}, nullptr, 0, 20, 1},
        {"always-on multiplier", {"skill_vigor"}, nullptr, 10, 0, 1.1},
        {"three stacks of two",
         {"skill_stack"},
         [](CatalogueBattle &b) { b.stacks["skill_stack"] = 3; },
         6,
         0,
         1},
        {"speed stacks",
         {"skill_speedstack"},
         [](CatalogueBattle &b) { b.stacks["skill_speedstack"] = 2; },
         0,
         20,
         1},
        {"buffs of both stats",
         {"skill_rally"},
         [](CatalogueBattle &b) {
             // The movement buff must show up in neither percentage; it is read through
             // move_speed_bonus instead.
             b.buffs = {{"skill_rally", BuffStat::Attack, 25.0, 5.0, false},
                        {"skill_rally", BuffStat::AttackSpeed, 15.0, 5.0, true},
                        {"skill_rally", BuffStat::MoveSpeed, 40.0, 5.0, false}};
         },
         25,
         15,
         1},
        {"stacks of an unslotted skill",
         {},
         [](CatalogueBattle &b) { b.stacks["skill_stack"] = 3; },
         0,
         0,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        List slots;
        Dict ranks;
        for (const char *id : c.slots) {
            slots.emplace_back(id);
            ranks[id] = 1;
        }
        g.state()["skill_slots"] = slots;
        g.state()["skill_ranks"] = ranks;
        // The record of the previous case has the same stage and mode, so without this reset its
        // stacks and buffs would carry over into the next one.
        g.combat().catalogue.reset();
        // Cases without a setup leave the record uncreated, which also shows that the hook works
        // on always-on skills before the fight has a record.
        if (c.battle)
            c.battle(cat::_battle(g));
        // Slots, ranks and the record were written directly, so the fight's stats are stale until
        // they are recalculated here.
        g.recalculate(true);
        EXPECT_DOUBLE_EQ(g.fight().fight_stats().catalogue_skill_attack_percent, c.attack_percent);
        EXPECT_DOUBLE_EQ(g.fight().fight_stats().catalogue_skill_speed_percent, c.speed_percent);
        EXPECT_NEAR(g.fight().fight_stats().attack, attack * (1 + c.attack_percent / 100), 1e-9 * attack);
        EXPECT_NEAR(g.fight().fight_stats().health, health * c.health_factor, 1e-9 * health);
        EXPECT_NEAR(g.fight().fight_stats().attack_speed,
                    std::clamp(speed * (1 + c.speed_percent / 100), 0.5, 3.0), 1e-12);
    }
}

TEST(CatalogueStatHook, AttackSpeedStaysWithinHalfAndTheCap) {
    struct Case {
        double speed_percent, cap, expected_low, expected_high;
    } cases[] = {
        {-99.0, 3.0, 0.5, 0.5}, {1000.0, 3.0, 3.0, 3.0}, {1000.0, 2.0, 2.0, 2.0}, {0.0, 3.0, 0.5, 3.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.speed_percent);
        SkillGame sg([&](fixture::Root &root) {
            root.doc(std::string(cat::PATH))["rules"] = Dict{{"attack_speed_cap", c.cap}};
        });
        GameState &g = sg.g();
        g.begin_stage(1);
        // The reader is replaced to feed percentages that no skill of the fixture has to supply.
        // The cap is also written to the catalogue's rules, so the real stat_percents can be
        // checked against it at the end.
        GameProbe(g).stat_hooks().reader(StatInput::CatalogueSkills) = [&](const GameState &) {
            return Dict{{"attack_percent", 0.0}, {"speed_percent", c.speed_percent}, {"speed_cap", c.cap}};
        };
        g.recalculate(true);
        EXPECT_GE(g.fight().fight_stats().attack_speed, c.expected_low);
        EXPECT_LE(g.fight().fight_stats().attack_speed, c.expected_high);
        EXPECT_DOUBLE_EQ(json::num(cat::stat_percents(g), "speed_cap"), c.cap);
    }
}

TEST(CatalogueHooks, RecordingEvasionAndMovement) {
    SkillGame sg;
    GameState &g = sg.g();
    g.begin_stage(1);
    // Before the fight's record exists nothing is kept and nothing holds.
    cat::on_damage(g, 500.0);
    EXPECT_FALSE(cat::evading(g));
    EXPECT_DOUBLE_EQ(cat::move_speed_bonus(g), 0.0);

    CatalogueBattle &b = cat::_battle(g);
    // The first number is the time the recording stays open and the second is what it has stored.
    // One is open and the other has run out, so of the two just the open one may grow.
    b.record["skill_record"] = {2.0, 0.0};
    b.record["skill_closed"] = {0.0, 40.0};
    cat::on_damage(g, 120.0);
    // A negative amount is ignored, so the stored damage stays at 120 instead of falling to 90.
    cat::on_damage(g, -30.0);
    EXPECT_DOUBLE_EQ(b.record.at("skill_record").stored, 120.0);
    EXPECT_DOUBLE_EQ(b.record.at("skill_closed").stored, 40.0);

    b.evade = 0.2;
    EXPECT_TRUE(cat::evading(g));
    // The ids here belong to no skill. The bonus sums the movement buffs as they stand, 30 + 12.5
    // = 42.5, and leaves it to the upkeep to remove buffs of skills that no longer act.
    b.buffs = {{"a", BuffStat::MoveSpeed, 30.0, 1.0, false},
               {"b", BuffStat::MoveSpeed, 12.5, 1.0, false},
               {"c", BuffStat::Attack, 50.0, 1.0, false}};
    EXPECT_DOUBLE_EQ(cat::move_speed_bonus(g), 42.5);
}

} // namespace
