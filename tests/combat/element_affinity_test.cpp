/*
 * Checks the element rules: names, relations between elements, their factors, the element of a
 * region and the validation of the rules document. The name, relation and region tests build a
 * Rules fixture, which writes the documents into a test root and loads a ContentDB from its pack;
 * the element functions then answer from that database. The validation tests edit a copy of the
 * fixture's rules and judge the Dict directly, or write it out and load it. Documents must be
 * written before the pack is loaded, and a later change is seen after another write and load_all.
 */
#include "combat/element_affinity.h"
#include "combat/enemy.h"
#include "game/content_db.h"

#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

namespace ea = element_affinity;
using fixture::Root;

Value v(const char *s) {
    return Value(s);
}

// A root with the test rules and four region elements.
struct Rules {
    Root root;
    Rules() {
        root.doc(std::string(ea::RULES_PATH)) = fixture::element_rules();
        root.doc(std::string(ea::REGIONS_PATH)) = Dict{{"regions", Dict{{"region_01", "earth"},
                                                                        {"region_02", "water"},
                                                                        {"region_03", "fire"},
                                                                        {"region_04", "wind"}}}};
        // Has to follow both documents and precede the ContentDB: the database reads the pack when
        // it is built, so a document added later would stay unseen until another write and load.
        root.write();
        db = std::make_unique<ContentDB>(root.pack());
    }
    // The rest of the catalogue is missing; the element documents load all the same.
    const ContentDB &content() { return *db; }
    // Held by pointer because the database can be built only once the constructor body has written
    // the documents; a plain member would be built before that body runs.
    std::unique_ptr<ContentDB> db;
};

TEST(ElementNames, NormalizeIsExactAndEverythingElseIsUntyped) {
    Rules r;
    EXPECT_EQ(ea::normalize(r.content(), v("fire")), "fire");
    // Case counts and nothing is coerced: "Fire", null, the number 3 and the unknown name "ice"
    // all end as the empty text, which means untyped.
    EXPECT_EQ(ea::normalize(r.content(), v("Fire")), "");
    EXPECT_EQ(ea::normalize(r.content(), Value(nullptr)), "");
    EXPECT_EQ(ea::normalize(r.content(), Value(3)), "");
    EXPECT_EQ(ea::normalize(r.content(), v("ice")), "");
    // Old names are translated by a separate call. "ice" becomes water here though normalize
    // refuses it, "wind" passes through unchanged, and "physical" or null comes out untyped.
    EXPECT_EQ(ea::from_legacy(r.content(), v("ice")), "water");
    EXPECT_EQ(ea::from_legacy(r.content(), v("wind")), "wind");
    EXPECT_EQ(ea::from_legacy(r.content(), v("physical")), "");
    EXPECT_EQ(ea::from_legacy(r.content(), Value(nullptr)), "");
    // A defender may be untyped by holding null. A text that is no element and a number are
    // refused, although normalize turns them into the same empty text as null.
    EXPECT_TRUE(ea::valid_defender(r.content(), Value(nullptr)));
    EXPECT_TRUE(ea::valid_defender(r.content(), v("earth")));
    EXPECT_FALSE(ea::valid_defender(r.content(), v("ice")));
    EXPECT_FALSE(ea::valid_defender(r.content(), Value(1)));
    EXPECT_EQ(ea::elements(r.content()), (std::vector<std::string>{"water", "fire", "wind", "earth"}));
    EXPECT_EQ(ea::defender_element(r.content(), Dict{{"affinity_element", "wind"}}), "wind");
    EXPECT_EQ(ea::defender_element(r.content(), Dict{}), "");
    // The same question asked of an Enemy must agree with the Dict form: a fresh enemy is untyped,
    // and the enum value Earth comes back as the rules' text.
    Enemy enemy;
    EXPECT_EQ(ea::defender_element(r.content(), enemy), "");
    enemy.affinity_element = Element::Earth;
    EXPECT_EQ(ea::defender_element(r.content(), enemy), "earth");
}

TEST(ElementNames, ACatalogueElementDecidesEvenWhenItIsNotAnElement) {
    Rules r;
    EXPECT_EQ(ea::attack_element(r.content(), v("ice")), "water");
    // Once the record holds catalogue_element, that key alone decides. "lava" and null give
    // untyped instead of falling back to "ice", which would have read as water; the presence of
    // the key matters, not whether its value is usable.
    EXPECT_EQ(ea::attack_element(r.content(), v("ice"), Dict{{"catalogue_element", "fire"}}), "fire");
    EXPECT_EQ(ea::attack_element(r.content(), v("ice"), Dict{{"catalogue_element", "lava"}}), "");
    EXPECT_EQ(ea::attack_element(r.content(), v("ice"), Dict{{"catalogue_element", nullptr}}), "");
    // A key named element is not consulted, so the first argument is translated as if the record
    // were empty.
    EXPECT_EQ(ea::attack_element(r.content(), v("ice"), Dict{{"element", "fire"}}), "water");
}

TEST(ElementRelations, UntypedSidesAreNeutral) {
    Rules r;
    const ContentDB &f = r.content();
    EXPECT_EQ(ea::relation(f, v("water"), v("fire")), "strong");
    EXPECT_EQ(ea::relation(f, v("fire"), v("water")), "weak");
    EXPECT_EQ(ea::relation(f, v("fire"), v("earth")), "neutral");
    EXPECT_DOUBLE_EQ(ea::multiplier(f, v("water"), v("fire")), 1.3);
    EXPECT_DOUBLE_EQ(ea::multiplier(f, v("fire"), v("water")), 0.7);
    // relation and multiplier do not translate old names: "ice" is not read as water on the way.
    // Such a name has to go through from_legacy or attack_element first; otherwise the pair is
    // neutral, whichever side it stands on.
    for (const Value &other : {Value(nullptr), v("ice"), v("Fire"), Value(2)}) {
        EXPECT_EQ(ea::relation(f, v("water"), other), "neutral");
        EXPECT_EQ(ea::relation(f, other, v("fire")), "neutral");
        EXPECT_DOUBLE_EQ(ea::multiplier(f, other, v("fire")), 1.0);
    }
    EXPECT_DOUBLE_EQ(ea::multiplier(f, Value(nullptr), Value(nullptr)), 1.0);
}

TEST(ElementRelations, CountersAndProfilesFollowTheCycle) {
    Rules r;
    const ContentDB &f = r.content();
    // water > fire > wind > earth > water
    Dict counters = ea::counters(f, v("fire"));
    // Counters are seen from the other side: "strong" names the element that beats fire, "weak"
    // the one fire beats. The profile below looks outward instead, so wind is strong_against
    // earth, which it beats, and weak_against fire, which beats it.
    EXPECT_EQ(json::text(counters, "strong"), "water");
    EXPECT_EQ(json::text(counters, "weak"), "wind");
    Dict untyped = ea::counters(f, Value(nullptr));
    EXPECT_EQ(json::text(untyped, "strong"), "");
    EXPECT_EQ(json::text(untyped, "weak"), "");
    Dict profile = ea::profile(f, v("wind"));
    EXPECT_EQ(json::text(profile, "element"), "wind");
    EXPECT_EQ(json::list(profile, "strong_against"), (List{"earth"}));
    EXPECT_EQ(json::list(profile, "weak_against"), (List{"fire"}));
    EXPECT_DOUBLE_EQ(json::num(json::rec(profile, "multipliers"), "strong"), 1.3);
}

// With four regions in the table, number n lands on (n - 1) % 4 + 1: 5 gives region 1 and earth, 6
// gives region 2 and water, 13 gives region 1 again. Zero and -3 fit C++'s signed remainder: (0 -
// 1) % 4 is -1 and finds no region, while (-3 - 1) % 4 is 0 and lands on region_01. A name without
// a number has no element.
TEST(ElementRegions, RegionNumbersWrapAroundTheTable) {
    Rules r;
    struct Case {
        const char *region;
        const char *element;
    } cases[] = {{"region_01", "earth"}, {"region_04", "wind"}, {"region_05", "earth"},
                 {"region_06", "water"}, {"region_08", "wind"}, {"region_13", "earth"},
                 {"region_", ""},        {"region_xx", ""},     {"elsewhere", ""},
                 {"region_00", ""},      {"region_-3", "earth"}};
    for (const auto &c : cases)
        EXPECT_EQ(ea::region_element(r.content(), c.region), c.element) << c.region;
}

TEST(ElementRules, AMissingRulesFileLeavesEverythingNeutral) {
    // Neither rules nor regions are written, yet the database still loads. The queries have to
    // give their neutral answers, and validation reports the one missing foundation instead of a
    // chain of errors that follow from it.
    Root root;
    root.write();
    ContentDB f(root.pack());
    EXPECT_TRUE(ea::elements(f).empty());
    EXPECT_EQ(ea::normalize(f, v("fire")), "");
    EXPECT_EQ(ea::relation(f, v("water"), v("fire")), "neutral");
    EXPECT_DOUBLE_EQ(ea::multiplier(f, v("water"), v("fire")), 1.0);
    EXPECT_EQ(ea::region_element(f, "region_01"), "");
    EXPECT_EQ(ea::validation_errors(f),
              std::vector<std::string>{"Affinity rules require the four reference elements"});
    // The next load reads the file once it is there.
    root.doc(std::string(ea::RULES_PATH)) = fixture::element_rules();
    root.write();
    // The same ContentDB is loaded again, so what it held from the first load must be replaced;
    // with the empty rules kept, "fire" would stay untyped.
    f.load_all();
    EXPECT_EQ(ea::normalize(f, v("fire")), "fire");
    EXPECT_TRUE(ea::validation_errors(f).empty());
}

TEST(ElementRules, ValidationListsEveryFaultInOrder) {
    using V = std::vector<std::string>;
    Rules r;
    EXPECT_TRUE(ea::validation_errors(r.content()).empty());

    Dict five = fixture::element_rules();
    // Validation stops when the number of elements is not four: the emptied multipliers would
    // bring errors of their own, yet a single message is expected.
    five["elements"] = List{"water", "fire", "wind", "earth", "void"};
    five["multipliers"] = Dict{};
    EXPECT_EQ(ea::validation_errors_of(five), V{"Affinity rules require the four reference elements"});

    Dict one_sided = fixture::element_rules();
    // The rows give the order of the messages: the water row finds strong answered by strong, then
    // the fire row finds the same pair from its side and counts two strengths, over water and
    // wind.
    one_sided["relations"].as_object()["fire"].as_object()["water"] = "strong";
    // fire now has two strengths and no weakness; water -> fire stays strong: not reciprocal from both rows.
    EXPECT_EQ(ea::validation_errors_of(one_sided),
              (V{"Affinity relation must be reciprocal", "Affinity relation must be reciprocal",
                 "Each affinity requires one strength and one weakness"}));

    Dict bad = fixture::element_rules();
    // Still four entries, so validation goes past the count. "physical", the second water and the
    // number 7 give the three element errors.
    bad["elements"] = List{"water", "physical", "water", 7};
    // weak is negative and neutral is missing, so these two are named. 0.9 passes as a number; the
    // message about directions comes once for the set as a whole.
    bad["multipliers"] = Dict{{"strong", 0.9}, {"weak", -1}};
    bad["relations"] = Dict{{"water", Dict{{"water", "strong"}, {"physical", "meh"}}}};
    V expected = {
        "Invalid or duplicate affinity element",
        "Invalid or duplicate affinity element",
        "Invalid or duplicate affinity element",
        "Invalid affinity multiplier: weak",
        "Invalid affinity multiplier: neutral",
        "Affinity multiplier directions are invalid",
        "Affinity matrix row count",
    };
    // Rows: water (2 of 4 entries), physical, water again, "7" (all missing).
    for (int row = 0; row < 4; ++row) {
        const char *name[] = {"water", "physical", "water", "7"};
        // A row opens with its incompleteness, goes through the four defenders in element order
        // and ends with the strength count. A self entry of strong costs two messages, being
        // neither neutral nor its own opposite; a missing entry is unknown and, against itself,
        // also not neutral. With the seven messages above, the total is 7 + 8 + 7 + 8 + 7 = 37.
        expected.push_back(std::string("Incomplete affinity row: ") + name[row]);
        if (row == 0 || row == 2) {
            // water: water=strong (self), physical=meh, water=strong (self), 7 missing.
            expected.push_back("Self affinity must be neutral");
            expected.push_back("Affinity relation must be reciprocal");
            expected.push_back("Unknown affinity relation");
            expected.push_back("Self affinity must be neutral");
            expected.push_back("Affinity relation must be reciprocal");
            expected.push_back("Unknown affinity relation");
        } else if (row == 1) {
            // physical row missing; physical vs itself empty.
            expected.push_back("Unknown affinity relation");
            expected.push_back("Unknown affinity relation");
            expected.push_back("Self affinity must be neutral");
            expected.push_back("Unknown affinity relation");
            expected.push_back("Unknown affinity relation");
        } else {
            for (int i = 0; i < 3; ++i)
                expected.push_back("Unknown affinity relation");
            expected.push_back("Unknown affinity relation");
            expected.push_back("Self affinity must be neutral");
        }
        expected.push_back("Each affinity requires one strength and one weakness");
    }
    EXPECT_EQ(ea::validation_errors_of(bad), expected);
}

TEST(ElementRules, AFieldOfTheWrongTypeIsNamedAndTheRelationsAreNotJudged) {
    const std::string file(ea::RULES_PATH);
    struct Case {
        const char *what;
        // Breaks one thing in a fresh copy of the valid rules, so the error reported can come from
        // that edit alone.
        std::function<void(Dict &)> edit;
        std::string error;
    } cases[] = {
        {"an element", [](Dict &d) { d["elements"].as_array()[2] = 7; }, "elements[2]: not a text"},
        {"no elements", [](Dict &d) { d.erase("elements"); }, "elements: missing"},
        {"a relation", [](Dict &d) { d["relations"].as_object()["fire"].as_object()["water"] = 1; },
         "relations.fire.water: not a text"},
        {"a factor", [](Dict &d) { d["multipliers"].as_object()["weak"] = "low"; },
         "multipliers.weak: not a finite number"},
        {"a legacy name",
         [](Dict &d) {
             d["from_legacy"] = Dict{{"dark", List{}}};
         },
         "from_legacy.dark: not a text"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Root root;
        Dict rules = fixture::element_rules();
        c.edit(rules);
        root.doc(file) = rules;
        root.write();
        std::vector<std::string> errors;
        ea::load_rules(root.pack(), errors);
        EXPECT_EQ(errors, std::vector<std::string>{file + ": " + c.error});
        // The content check adds no second report of the same fault.
        std::vector<std::string> checked;
        ContentDB db(root.pack());
        // Runs the content check over the same documents. Without its elements, for example, the
        // document would also fail the count of four, and that message must not appear beside the
        // one about the field.
        ea::check_content(db, checked);
        EXPECT_TRUE(std::none_of(checked.begin(), checked.end(),
                                 [](const std::string &e) { return e.starts_with("Affinity"); }));
    }
}

TEST(ElementRules, FingerprintIgnoresTheLegacyMapOnly) {
    // Goes through a written and loaded document, so the fingerprint covers the rules as the
    // database holds them, not the Dict as the test built it.
    auto print = [](const Dict &rules) {
        Root root;
        root.doc(std::string(ea::RULES_PATH)) = rules;
        root.write();
        return ea::fingerprint(ContentDB(root.pack()));
    };
    Dict base = fixture::element_rules();
    std::string reference = print(base);
    EXPECT_EQ(reference.size(), 64u);

    Dict legacy = base;
    legacy["from_legacy"].as_object()["dark"] = "fire";
    EXPECT_EQ(print(legacy), reference);

    // Five copies with one change each, so a part left out of the fingerprint fails on its own.
    // The third holds the same four elements with the first two swapped: order is part of the
    // rules.
    std::vector<Dict> changed(5, base);
    changed[0]["relations"].as_object()["fire"].as_object()["earth"] = "weak";
    changed[1]["multipliers"].as_object()["strong"] = 1.5;
    changed[2]["elements"] = List{"fire", "water", "wind", "earth"};
    changed[3]["schema_version"] = 2;
    changed[4]["design_id"] = "other";
    for (const auto &c : changed)
        EXPECT_NE(print(c), reference);
}

} // namespace
