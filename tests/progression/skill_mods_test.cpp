// Skill refinements: the content document, the hooks the fight reads, the stat bonuses, the stone bag
// and sockets, and the validator.

#include "skills/skill_mods.h"

#include "base/save_check.h"
#include "combat/enemy.h"
#include "support/content_fixture.h"
#include "support/skill_mods_content.h"

#include <gtest/gtest.h>

using namespace test_support;

namespace {

const std::string SKILL_MODS(skill_mods::PATH);

// Loads the document from a root of its own and returns the errors; a null `file` leaves the
// document out. The loaded content is held in a static, because `out` receives a plain pointer
// that must outlive this call. The next call replaces that content, so a pointer from an earlier
// call must not be used after it.
std::vector<std::string> skill_mods_errors(const Value *file, const skill_mods::Content **out = nullptr) {
    static std::shared_ptr<const void> kept;
    fixture::Root root;
    if (file)
        root.files[SKILL_MODS] = *file;
    root.write();
    std::vector<std::string> errors;
    kept = skill_mods::load(root.pack(), errors);
    // The pointer was kept as const void, so the cast relies on load returning a
    // skill_mods::Content.
    if (out)
        *out = static_cast<const skill_mods::Content *>(kept.get());
    return errors;
}

// The stones and refine sections have to be present but may be empty, so a case about grounds can
// leave them bare without causing errors of its own.
Dict three_sections(Dict grounds) {
    return Dict{{"stones", Dict{}}, {"refine", Dict{}}, {"grounds", std::move(grounds)}};
}

TEST(SkillModsContent, GroundsLevelsLoadInFileOrder) {
    const skill_mods::Content *c = nullptr;
    const Value file = three_sections(Dict{{"slot_proficiency", List{0, 5, 50}}});
    EXPECT_TRUE(skill_mods_errors(&file, &c).empty());
    EXPECT_EQ(c->slot_proficiency, (std::vector<double>{0, 5, 50}));
    // Without the document no slot floor is reached, and nothing is wrong.
    EXPECT_TRUE(skill_mods_errors(nullptr, &c).empty());
    // `c` was set again by the call above and is not null: a missing document still gives a
    // content object, just without levels.
    EXPECT_TRUE(c->slot_proficiency.empty());
}

TEST(SkillModsContent, TheShippedShapeLoadsWithItsDefaultsAndTheCaveFloor) {
    const skill_mods::Content *c = nullptr;
    Dict doc = skill_mods_doc();
    // A negative count would make no sense as a divisor of hits; loading raises it to 1 without
    // reporting an error.
    doc["stones"].as_object()["cave_hits_per_stone"] = -4;
    Dict &first_tier = doc["refine"].as_object()["tiers"].as_array()[0].as_object();
    // Written with a leading #, which the loader strips: the stored colour is 4fb36b.
    first_tier["color"] = "#4fb36b";
    first_tier["name"] = "Keen";
    const Value file = doc;
    // Has to stop the test on errors, since the lines below read the content through `c`.
    ASSERT_TRUE(skill_mods_errors(&file, &c).empty());
    EXPECT_EQ(c->kinds.size(), 2u);
    EXPECT_EQ(c->kinds[0].id, "ember");
    EXPECT_EQ(c->options.size(), 7u);
    EXPECT_EQ(c->options[0].id, "cooldown");
    EXPECT_EQ(c->tiers.back().id, "top");
    EXPECT_EQ(c->tiers[0].name, "Keen");
    EXPECT_EQ(c->tiers[0].color, "4fb36b");
    // A tier or option without shown texts shows its id, a tier in white.
    EXPECT_EQ(c->tiers.back().name, "top");
    EXPECT_EQ(c->tiers.back().color, "ffffff");
    EXPECT_EQ(c->options[0].label, "cooldown");
    // Fewer than one hit per stone counts one.
    EXPECT_EQ(c->cave_hits_per_stone, 1);
}

TEST(SkillModsContent, AWrongValueIsAnErrorNamingIt) {
    // Replaces one field in one section of an otherwise valid document, so the expected error can
    // come from that field alone.
    auto edited = [](const char *section, const char *key, Value v) {
        Dict doc = skill_mods_doc();
        doc[section].as_object()[key] = std::move(v);
        return doc;
    };
    Dict short_bounds = skill_mods_doc();
    short_bounds["refine"].as_object()["options"].as_object()["mana"] = Dict{{"bounds", List{1, 2, 3}}};
    Dict one_grade = skill_mods_doc();
    // Leaves the kind with grade a only. Combining turns A stones into a B stone of the same kind,
    // so a kind without b cannot be complete.
    one_grade["stones"].as_object()["kinds"].as_object()["vein"].as_object()["grades"] = Dict{{"a", 1}};
    // The first tier gets a valid colour and name and the second a bad colour, so the error has to
    // name index 1 and leave the first tier alone.
    Dict shown = skill_mods_doc();
    List &tiers = shown["refine"].as_object()["tiers"].as_array();
    tiers[0].as_object()["color"] = "#4fb36b";
    tiers[0].as_object()["name"] = "Keen";
    tiers[1].as_object()["color"] = "green";
    Dict no_refine = skill_mods_doc();
    no_refine.erase("refine");
    struct Case {
        const char *name;
        Value file;
        std::string error;
    } cases[] = {
        {"a level as text", three_sections(Dict{{"slot_proficiency", List{0, "5"}}}),
         SKILL_MODS + ": grounds.slot_proficiency[1]: not a finite number"},
        {"levels that are no list", three_sections(Dict{{"slot_proficiency", 5}}),
         SKILL_MODS + ": grounds.slot_proficiency: not a list"},
        {"grounds that are no record", Dict{{"stones", Dict{}}, {"refine", Dict{}}, {"grounds", List{}}},
         SKILL_MODS + ": grounds: not a record"},
        {"broken JSON", "{ not json", SKILL_MODS + ": file: not a JSON record"},
        {"a missing section", no_refine, SKILL_MODS + ": refine: missing"},
        {"bounds short of the tiers", short_bounds,
         SKILL_MODS + ": refine.options.mana.bounds: needs 4 entries"},
        {"a tier colour that is no rrggbb", shown,
         SKILL_MODS + ": refine.tiers[1].color: not a colour rrggbb"},
        {"a kind without grade b", one_grade, SKILL_MODS + ": stones.kinds.vein.grades: no grade b"},
        {"a combine count of 0", edited("stones", "combine_a_to_b", 0),
         SKILL_MODS + ": stones.combine_a_to_b: not a whole number from 1"},
        {"a chance above 1", edited("stones", "cave_grade_b_chance", 1.5),
         SKILL_MODS + ": stones.cave_grade_b_chance: not within 0 to 1"},
        {"a daily count as text", edited("grounds", "daily", "2"),
         SKILL_MODS + ": grounds.daily: not a finite number"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The full list is compared, so a wrong value must give exactly one error and no follow-up
        // errors from fields that depend on it.
        EXPECT_EQ(skill_mods_errors(&c.file), std::vector<std::string>{c.error});
    }
}

TEST(SkillModsHooks, RowsShapeCooldownManaStrikesAndDamageWithinTheirBounds) {
    ModsGame mg;
    GameState &g = mg.g();
    // Has no element set, so counter rows could not apply and the plain damage factor is measured.
    Enemy plain;
    // In "summed per option" 10 + 15 cuts the cooldown by 25 percent, 6.0 to 4.5, and 10 strikes
    // become 7.5, rounded down to 7. Sums past the limits are held: the cooldown keeps 1 percent,
    // 0.06, mana stops at 0 and strikes at 1. A damage sum of -150 gives the factor 0 and not a
    // negative one.
    struct Case {
        const char *name;
        List rows;
        double cooldown, mana, damage;
        int64_t strikes_of_10;
    } cases[] = {
        {"no rows", List{}, 6.0, 20.0, 1.0, 10},
        {"summed per option",
         List{mods_row("cooldown", "low", 10), mods_row("cooldown", "mid", 15), mods_row("mana", "low", 25),
              mods_row("damage", "low", 12), mods_row("strikes", "low", 25)},
         4.5, 15.0, 1.12, 7},
        {"an unknown option changes nothing", List{mods_row("gold", "low", 50)}, 6.0, 20.0, 1.0, 10},
        {"sums of 100 and 150",
         List{mods_row("cooldown", "top", 100), mods_row("mana", "top", 150),
              mods_row("strikes", "top", 150)},
         0.06, 0.0, 1.0, 1},
        {"negative rows add nothing to a cost",
         List{mods_row("cooldown", "low", -50), mods_row("mana", "low", -50)}, 6.0, 20.0, 1.0, 10},
        {"a damage sum below -100", List{mods_row("damage", "low", -150)}, 6.0, 20.0, 0.0, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        mg.mods(Dict{{"refine", Dict{{"skill_bolt", Dict{{"rows", c.rows}}}}}});
        EXPECT_NEAR(skill_mods::cooldown(g.state(), "skill_bolt", 6.0), c.cooldown, 1e-9);
        EXPECT_NEAR(skill_mods::mana(g.state(), "skill_bolt", 20.0), c.mana, 1e-9);
        // None of the cases has a row for the duration, so it has to come back unchanged.
        EXPECT_DOUBLE_EQ(skill_mods::duration(g.state(), "skill_bolt", 8.0), 8.0);
        EXPECT_NEAR(skill_mods::damage(g, "skill_bolt", plain), c.damage, 1e-9);
        EXPECT_EQ(skill_mods::strikes(g.state(), "skill_bolt", 10.0), c.strikes_of_10);
        // Another skill's rows do not count.
        EXPECT_DOUBLE_EQ(skill_mods::cooldown(g.state(), "skill_a", 6.0), 6.0);
    }
    mg.mods(Dict{{"refine", Dict{{"skill_bolt", Dict{{"rows", List{mods_row("strikes", "top", 60)}}}}}}});
    // One strike less 60 percent is 0.4, which would round down to none; a skill keeps at least
    // one strike.
    EXPECT_EQ(skill_mods::strikes(g.state(), "skill_bolt", 1.0), 1);
}

// skill_bolt is a water skill, so fire is the element it beats. The counter row multiplies the
// damage row, 1.12 * 1.5 = 1.68, and is not added to it, which would give 1.62.
TEST(SkillModsHooks, CounterRowsCountOnlyAgainstAnElementTheSkillBeats) {
    ModsGame mg;
    GameState &g = mg.g();
    mg.mods(Dict{{"refine", Dict{{"skill_bolt", Dict{{"rows", List{mods_row("damage", "low", 12),
                                                                   mods_row("counter", "low", 50)}}}}}}});
    Enemy fire, wind, none;
    fire.affinity_element = Element::Fire;
    wind.affinity_element = Element::Wind;
    EXPECT_DOUBLE_EQ(skill_mods::damage(g, "skill_bolt", fire), 1.12 * 1.5);
    EXPECT_DOUBLE_EQ(skill_mods::damage(g, "skill_bolt", wind), 1.12);
    EXPECT_DOUBLE_EQ(skill_mods::damage(g, "skill_bolt", none), 1.12);
}

TEST(SkillModsStats, ResistAccuracyAndTheTopTierCollection) {
    // The collection pays from the third top row on, 2 percent of attack a row: three rows give
    // 102, four 104, five 106.
    struct Case {
        const char *name;
        int top_rows;
        double attack;
    } cases[] = {{"two top rows", 2, 100.0}, {"three", 3, 102.0}, {"four", 4, 104.0}, {"five", 5, 106.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModsGame mg;
        GameState &g = mg.g();
        mg.learn("skill_bolt", 1);
        // skill_bolt is slotted so that its resist and accuracy rows count. skill_a stays out of
        // the slots, yet its top rows still count for the collection.
        g.state()["skill_slots"] = List{"skill_bolt"};
        List rows;
        // There are five rows in each case and just the number of top ones changes, so the attack
        // bonus cannot come from the number of rows.
        for (int i = 0; i < 5; ++i)
            rows.emplace_back(mods_row("mana", i < c.top_rows ? "top" : "low", 1));
        mg.mods(Dict{
            {"refine", Dict{{"skill_a", Dict{{"rows", rows}}},
                            {"skill_bolt",
                             Dict{{"rows", List{mods_row("resist", "low", 30), mods_row("resist", "low", 50),
                                                mods_row("accuracy", "low", 12)}}}}}}});
        HeroStats stats;
        stats.attack = 100.0;
        skill_mods::apply_stats(g, stats);
        EXPECT_DOUBLE_EQ(stats.attack, c.attack);
        // 80 resist is capped at half the damage.
        EXPECT_DOUBLE_EQ(stats.skill_resist, 0.5);
        EXPECT_DOUBLE_EQ(stats.accuracy, 112.0);
    }
    // Rows of a skill that is not equipped give no resist.
    ModsGame mg;
    // The same kind of row as above, but in a game where skill_bolt was not put into a slot.
    mg.mods(Dict{{"refine", Dict{{"skill_bolt", Dict{{"rows", List{mods_row("resist", "low", 20)}}}}}}});
    HeroStats stats;
    skill_mods::apply_stats(mg.g(), stats);
    EXPECT_DOUBLE_EQ(stats.skill_resist, 0.0);
}

TEST(SkillModsStones, SocketTakeOutAndCombine) {
    ModsGame mg;
    GameState &g = mg.g();
    auto message = [&](const Dict &r) { return json::text(r, "message"); };
    auto bag = [&](const char *key) { return json::whole(json::rec(mg.sub(), "bag"), key); };
    // A stone key is kind, element and grade joined by colons. The fire stone is held on purpose:
    // it is refused for its element and not for being absent.
    mg.mods(Dict{{"bag", Dict{{"ember:water:a", 4}, {"vein:water:b", 1}, {"ember:fire:a", 1}}}});

    // An empty key asks to take the stone out, which is refused while the socket is empty.
    EXPECT_EQ(message(skill_mods::socket(g, "skill_bolt", "")), "No stone set.");
    EXPECT_EQ(message(skill_mods::socket(g, "skill_bolt", "ember:fire:a")),
              "The stone must share the skill's element.");
    // An unknown kind gets the same refusal as a wrong element, and gets it before the bag is
    // looked at, since no such stone is held either.
    EXPECT_EQ(message(skill_mods::socket(g, "skill_bolt", "halo:water:a")),
              "The stone must share the skill's element.");
    EXPECT_EQ(message(skill_mods::socket(g, "skill_bolt", "ember:water:b")), "You have no such stone.");

    Dict r = skill_mods::socket(g, "skill_bolt", "vein:water:b");
    EXPECT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(message(r), "Vein · Water · B set.");
    EXPECT_EQ(skill_mods::socket_of(g.state(), "skill_bolt"), "vein:water:b");
    // Using the last stone removes its entry. A count of 0 must not stay behind, because the
    // validator refuses it.
    EXPECT_FALSE(json::rec(mg.sub(), "bag").contains("vein:water:b"));
    // A new stone sends the set one back in the same change.
    EXPECT_EQ(message(skill_mods::socket(g, "skill_bolt", "ember:water:a")), "Ember · Water · A set.");
    EXPECT_EQ(bag("vein:water:b"), 1);
    EXPECT_EQ(bag("ember:water:a"), 3);
    EXPECT_EQ(message(skill_mods::socket(g, "skill_bolt", "")), "Stone returned to the bag.");
    EXPECT_EQ(skill_mods::socket_of(g.state(), "skill_bolt"), "");
    EXPECT_EQ(bag("ember:water:a"), 4);

    EXPECT_EQ(message(skill_mods::combine(g, "vein:water:b")), "Only A stones combine.");
    // A key with its grade missing is answered like a B stone.
    EXPECT_EQ(message(skill_mods::combine(g, "ember:water")), "Only A stones combine.");
    EXPECT_EQ(message(skill_mods::combine(g, "ember:fire:a")), "Needs 3 of the same stone.");
    // Of the 4 stones held, 3 are used up and 1 is left, and one B stone of the same kind and
    // element is added.
    EXPECT_EQ(message(skill_mods::combine(g, "ember:water:a")), "Ember · Water · B forged.");
    EXPECT_EQ(bag("ember:water:a"), 1);
    EXPECT_EQ(bag("ember:water:b"), 1);
    // Two sockets, one removal and one combination make four changes; the refusals in between add
    // none.
    EXPECT_EQ(json::whole(mg.sub(), "revision"), 4);
    EXPECT_GE(mg.f->rec.changed, 4);
}

TEST(SkillModsStones, ASocketThatCannotBeSavedChangesNothing) {
    ModsGame mg;
    GameState &g = mg.g();
    // Exactly as many stones as one combination takes, so the failed commit is the only thing that
    // stops it. Afterwards all three A stones must be back and no B stone added.
    mg.mods(Dict{{"bag", Dict{{"ember:water:a", 3}}}});
    const std::string before = mg.printed();
    g.set_debug_fail_next_commit(true);
    const Dict r = skill_mods::combine(g, "ember:water:a");
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "Could not be saved. Nothing changed.");
    EXPECT_EQ(mg.printed(), before);
}

TEST(SkillModsStones, CaveHitsGrantStonesFromTheModuleStream) {
    ModsGame mg;
    GameState &g = mg.g();
    // Nine hits are too few for a stone, and the call must then leave the state without a
    // sub-state of this module.
    EXPECT_TRUE(skill_mods::grant_cave_stones(g, 9).empty());
    EXPECT_FALSE(g.state().view().contains(skill_mods::KEY));

    // A fixed stream state makes the draws repeatable; it is stored as text.
    mg.mods(Dict{{"rng_state", "77"}});
    const std::vector<std::string> first = skill_mods::grant_cave_stones(g, 35);
    ASSERT_EQ(first.size(), 3u);
    // A copy, because the sub-state is set anew further down.
    const Dict after = mg.sub();
    // The stream has to move on with the grant, or the next cave would give the same stones again.
    EXPECT_NE(json::text(after, "rng_state"), "77");
    // Three stones granted together are one change.
    EXPECT_EQ(json::whole(after, "revision"), 1);
    int64_t held = 0;
    for (const auto &kv : json::rec(after, "bag")) {
        EXPECT_TRUE(skill_mods::key_ok(skill_mods::content(g), kv.key()));
        held += json::whole(kv.value());
    }
    // The counts are added up because two of the stones may share a key.
    EXPECT_EQ(held, 3);
    // The same stream state draws the same stones.
    mg.mods(Dict{{"rng_state", "77"}});
    EXPECT_EQ(skill_mods::grant_cave_stones(g, 35), first);

    // A count at the bound stays there.
    mg.mods(Dict{{"rng_state", "77"}, {"bag", Dict{{first[0], skill_mods::COUNT_CAP}}}});
    // From the same stream state the first stone drawn is first[0] again, so the grant falls on
    // the count that is already full.
    skill_mods::grant_cave_stones(g, 10);
    EXPECT_EQ(json::whole(json::rec(mg.sub(), "bag"), first[0]), skill_mods::COUNT_CAP);
}

TEST(SkillModsValid, TheSubStateLayoutAndItsRanges) {
    ModsGame mg;
    SaveCheck check;
    check.data = mg.data.get();
    // Starts from the empty sub-state, which is valid, and sets one key, so that key alone decides
    // the result.
    auto with = [](const char *key, Value v) {
        Dict sub = skill_mods::empty();
        sub[key] = std::move(v);
        return Value(sub);
    };
    auto rows = [&](List r) { return with("refine", Dict{{"skill_bolt", Dict{{"rows", std::move(r)}}}}); };
    // A valid grounds record from which grounds_with changes one field at a time.
    const Dict grounds{{"day", 3}, {"used", 1}, {"slots", List{"skill_a"}}, {"until", 0}, {"reward", Dict{}}};
    auto grounds_with = [&](const char *key, Value v) {
        Dict g = grounds;
        g[key] = std::move(v);
        return with("grounds", g);
    };
    // Counts differ by section: a bag entry has to be at least 1, while an entry under "stones"
    // may be 0. Whole reals such as 1.0 pass as a revision, but a row value given as text does
    // not. skill_rally is a buff, and it is refused in grounds slots, stones and refine alike.
    struct Case {
        const char *name;
        Value sub;
        bool ok;
    } cases[] = {
        {"fresh", Value(skill_mods::empty()), true},
        {"not a record", List{}, false},
        {"version 2", with("version", 2), false},
        {"revision past the bound", with("revision", 2'000'000'001), false},
        {"revision 1.0", with("revision", 1.0), true},
        {"stream as a number", with("rng_state", 5), false},
        {"a stone", with("bag", Dict{{"ember:fire:b", 2}}), true},
        {"a stone count of 0", with("bag", Dict{{"ember:fire:b", 0}}), false},
        {"an unknown stone", with("bag", Dict{{"halo:fire:b", 1}}), false},
        {"a socket of the skill's element", with("sockets", Dict{{"skill_bolt", "ember:water:a"}}), true},
        {"a socket of another element", with("sockets", Dict{{"skill_bolt", "ember:fire:a"}}), false},
        {"a socket of no catalogue skill", with("sockets", Dict{{"skill_zzz", "ember:fire:a"}}), false},
        {"grounds", with("grounds", grounds), true},
        {"grounds day -2", grounds_with("day", -2), false},
        {"grounds slot of a buff", grounds_with("slots", List{"skill_rally"}), false},
        {"grounds without reward", grounds_with("reward", 0), false},
        {"stones", with("stones", Dict{{"skill_a", 0}, {"skill_bolt", 2'000'000'000}}), true},
        {"stones of a buff", with("stones", Dict{{"skill_rally", 1}}), false},
        {"stones below 0", with("stones", Dict{{"skill_a", -1}}), false},
        {"rows", rows(List{mods_row("damage", "top", 20), mods_row("mana", "low", 1)}), true},
        {"more rows than unlock levels", rows(List(6, Value(mods_row("mana", "low", 1)))), false},
        {"rows of a buff", with("refine", Dict{{"skill_rally", Dict{{"rows", List{}}}}}), false},
        {"a row without a lock", rows(List{Dict{{"opt", "mana"}, {"tier", "low"}, {"value", 1}}}), false},
        {"a value past its option's range", rows(List{mods_row("mana", "low", 9)}), false},
        {"a value below its option's range", rows(List{mods_row("damage", "low", -30)}), false},
        {"a value as text",
         rows(List{Dict{{"opt", "mana"}, {"tier", "low"}, {"value", "1"}, {"locked", false}}}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dict state{{"skill_mods", c.sub}};
        // The check is shared by the cases, so an old reason would otherwise be printed with a
        // later failure.
        check.reason.clear();
        EXPECT_EQ(skill_mods::valid(state, check), c.ok) << check.reason;
    }
    // A state without this sub-state is valid.
    EXPECT_TRUE(skill_mods::valid(Dict{}, check));
}

TEST(SkillModsValid, RowsOfOptionsOrTiersTheContentDroppedGoOnRead) {
    ModsGame mg;
    // Three rows: one intact, one with an option the content does not have, and one with a tier it
    // does not have.
    Dict state{{"skill_mods", [] {
                    Dict sub = skill_mods::empty();
                    sub["refine"] =
                        Dict{{"skill_bolt",
                              Dict{{"rows", List{mods_row("mana", "low", 1), mods_row("haste", "low", 1),
                                                 mods_row("mana", "gone", 1)}}}}};
                    return sub;
                }()}};
    // Edits the state in place and has to run before the rows are read. It drops the two unknown
    // rows and keeps the first as it was.
    skill_mods::repair_read(&mg.g(), state);
    const List &rows = skill_mods::refine_rows(state, "skill_bolt");
    // Stops the test before rows[0] is read from an empty list.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(json::text(rows[0].as_object(), "opt"), "mana");
    SaveCheck check;
    check.data = mg.data.get();
    // What the repair leaves behind has to pass the validator, so that the repaired state can be
    // saved again.
    EXPECT_TRUE(skill_mods::valid(state, check));
}

} // namespace
