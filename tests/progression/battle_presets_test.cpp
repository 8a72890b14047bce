// Battle presets over a game with the skill catalogue, spirits, wraithkin and beasts: switching keeps
// the loadout being left and puts on the chosen one, keeping only what still exists and fits; an
// empty preset takes the live loadout; a refusal, a loadout that breaks the save check or a failed
// save changes nothing; the oath page of a preset; the saved sub-state's check; the arena's scratch
// copy never writes.

#include "base/save_check.h"
#include "combat/combat_state.h"
#include "companions/oath_inscriptions.h"
#include "presets/battle_presets.h"
#include "progression/beasts_fixture.h"
#include "progression/familiars_fixture.h"
#include "save/save_paths.h"
#include "support/skill_content.h"
#include "support/spirit_party.h"

#include <gtest/gtest.h>

using namespace test_support;
namespace bp = battle_presets;

namespace {

List slots_of(const GameState &g) {
    return json::list(g.state(), "skill_slots");
}

std::string said(const Dict &r) {
    return json::text(r, "message");
}

// Returns a reference into the stored presets and does no range check of its own, so `i` must be
// from 0 to 4 and the result should not be held across a change of the state.
const Dict &preset(const GameState &g, int64_t i) {
    return json::list(bp::view(g.state()), "presets")[size_t(i)].as_object();
}

// Writes preset `i` of the stored sub-state (made when missing) as the chat or an older build might.
void store_preset(GameState &g, int64_t i, Dict p) {
    // A copy of the whole record is changed and written back, so presets stored by earlier calls
    // stay. This goes round the checks of bp::apply and bp::save, which lets a test store stale
    // names or an invalid preset.
    Dict sub = bp::view(g.state());
    if (!g.state().contains(bp::KEY))
        sub = bp::empty();
    json::list_mut(sub, "presets")[size_t(i)] = std::move(p);
    g.state()[bp::KEY] = std::move(sub);
}

// The skill catalogue with the wraithkin and beast documents of their own tests.
struct PresetGame : SkillGame {
    // The callback adds the two documents to the content files that SkillGame builds its game
    // from, so they have to be handed to the base constructor and cannot be added in the body.
    PresetGame()
        : SkillGame([](fixture::Root &root) {
              root.files[std::string(beasts::PATH)] = beast_test::beasts_doc();
              root.files[std::string(familiars::PATH)] = familiars_test::familiars_doc();
          }) {
        learn_and_slot({"skill_a", "skill_bolt"});
        // This skill is learned by writing its rank directly and is not slotted, so a test can put
        // it on and see the difference from the two live skills.
        json::rec_mut(g().state(), "skill_ranks")["skill_cap"] = 1;
        g().state()[oath_inscriptions::KEY] = oath_inscriptions::empty();
        // The rank and the oath record were written straight into the state, so the stats are
        // worked out again before a test looks at them.
        g().recalculate();
    }
    // Owns the beasts 1 (rides), 3 (does not) and 6 (rides), with 1 as partner and mount.
    void own_beasts() {
        Dict sub = beasts::empty();
        sub["owned"] =
            Dict{{"1", beast_test::record(1)}, {"3", beast_test::record(1)}, {"6", beast_test::record(1)}};
        sub["partner"] = 1;
        sub["mount"] = 1;
        g().state()[beasts::KEY] = std::move(sub);
    }
    // Owns fire:1, fox:0 and scythe:0, the first two equipped.
    void own_familiars() {
        g().state()[familiars::KEY] =
            familiars_test::record(Dict{{"fire:1", 1}, {"fox:0", 1}, {"scythe:0", 1}},
                                   Dict{{"attribute", "fire:1"}, {"battle", "fox:0"}});
    }
    // Fails the write of the temporary save file. The tests that use it call saving_on() as well,
    // since a fault on writing shows nothing unless the game tries to save.
    void fail_saves() {
        f->faulty.fail_on(FaultyFileSystem::Op::Write, SavePaths(GameState::SAVE_FILE_NAME).tmp());
    }
    // The whole state as text. Comparing it before and after a call catches a change in any part
    // of the state, but not in the computed stats, which have to be compared separately.
    std::string printed() { return json::print(Value(g().state().view())).text; }
};

} // namespace

TEST(BattlePresets, SwitchingToAnEmptyPresetStoresTheLiveLoadoutIntoBoth) {
    PresetGame pg;
    GameState &g = pg.g();
    pg.own_beasts();
    pg.own_familiars();
    const Dict live = bp::current(g);
    EXPECT_EQ(json::list(live, "skills"), (List{"skill_a", "skill_bolt"}));
    EXPECT_EQ(json::text(live, "oath_page"), "combat");
    // A seat with 0 holds no beast.
    EXPECT_EQ(json::rec(live, "beasts"), (Dict{{"partner", 1}, {"mount", 1}, {"mount2", 0}}));
    EXPECT_EQ(json::text(json::rec(live, "familiars"), "battle"), "fox:0");

    // Preset II has nothing to put on, so it takes the live loadout, and the message says it was
    // saved. Preset I, active until now, gets the same loadout because a switch first stores what
    // is being left.
    const Dict r = bp::apply(g, 1);
    EXPECT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(said(r), "Preset II saved.");
    EXPECT_EQ(bp::active(g.state()), 1);
    EXPECT_EQ(preset(g, 0), live);
    EXPECT_EQ(preset(g, 1), live);
    // Only the preset left and the one chosen are filled; the third stays an empty record.
    EXPECT_TRUE(preset(g, 2).empty());
    EXPECT_TRUE(bp::valid(g.state()));
}

TEST(BattlePresets, SwitchingKeepsTheLeftLoadoutAndRestoresTheChosenOne) {
    SkillGame sg;
    GameState &g = sg.g();
    sg.learn_and_slot({"skill_a", "skill_bolt"});
    EXPECT_EQ(bp::active(g.state()), 0);

    ASSERT_TRUE(json::flag(bp::apply(g, 1), "ok"));
    // A change under preset II stays with it when the player goes back to I.
    ASSERT_TRUE(json::flag(g.clear_skill_slot("skill_a"), "ok"));
    // The slots after the removal, as preset II should remember them although nothing saves them
    // into it explicitly.
    const List second = slots_of(g);
    // Leaving II stores the slots without skill_a there and then puts on I, which still has both
    // skills from the first switch. The next call goes the other way and brings the shortened set
    // back. If leaving did not store first, II would return with skill_a.
    Dict r = bp::apply(g, 0);
    EXPECT_EQ(said(r), "Preset I.");
    EXPECT_EQ(slots_of(g), (List{"skill_a", "skill_bolt"}));
    r = bp::apply(g, 1);
    EXPECT_EQ(said(r), "Preset II.");
    EXPECT_EQ(slots_of(g), second);
    EXPECT_EQ(bp::active(g.state()), 1);
    // Tapping the active preset puts it on again.
    EXPECT_EQ(said(bp::apply(g, 1)), "Preset II.");
    EXPECT_EQ(slots_of(g), second);
    SaveCheck check;
    EXPECT_TRUE(bp::valid(g.state(), check));
}

// A name that cannot be worn turns into an empty text and the ones after it do not move up, so the
// skills keep the slots the player gave them.
TEST(BattlePresets, StaleSkillsBecomeEmptyInTheirPlaces) {
    struct Row {
        const char *what;
        List stored;
        // With three open slots, the fourth entry of the first row is cut but still leaves an
        // empty place, so the list stays four long. In the second row the first skill_bolt wins
        // and its repeat at place two is emptied, leaving skill_a third.
        List worn;
    } rows[] = {
        {"a skill beyond the open slots", List{"skill_a", "skill_bolt", "skill_cap", "skill_bolt"},
         List{"skill_a", "skill_bolt", "skill_cap", ""}},
        {"a repeated skill", List{"skill_bolt", "skill_bolt", "skill_a"}, List{"skill_bolt", "", "skill_a"}},
        {"a skill no longer available", List{"skill_gone", "skill_cap"}, List{"", "skill_cap"}},
        {"an empty slot", List{"", "skill_a"}, List{"", "skill_a"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        PresetGame pg;
        GameState &g = pg.g();
        // The expected lists are built on exactly three open slots; with another capacity the rows
        // would test something else.
        ASSERT_EQ(g.active_skill_capacity(), 3);
        // The stored preset has no oath page, wraithkin or beasts. Those parts are optional, and
        // the switch works without them.
        store_preset(g, 2, Dict{{"skills", row.stored}, {"spirits", List{}}});
        const Dict r = bp::apply(g, 2);
        EXPECT_EQ(said(r), "Preset III.");
        EXPECT_EQ(slots_of(g), row.worn);
        // The preset keeps what was stored; only the hero's slots are cut.
        EXPECT_EQ(json::list(preset(g, 2), "skills"), row.stored);
    }
}

TEST(BattlePresets, SpiritsWraithkinAndMountsKeepOnlyWhatStillFits) {
    PresetGame pg;
    GameState &g = pg.g();
    pg.own_beasts();
    pg.own_familiars();
    const BoundLanterns &lanterns = g.part<BoundLanterns>();
    const List catalog = json::list(lanterns.content(), "catalog");
    const std::string a = json::text(catalog[0].as_object(), "id");
    const std::string b = json::text(catalog[1].as_object(), "id");
    // Preset II remembers (and so keeps unfolded) both copies of a, a spirit that left, a wraithkin combined
    // away, the scythe, a partner that cannot ride and two mounts while one seat is open.
    store_preset(
        g, 1,
        Dict{{"skills", List{"skill_a"}},
             {"spirits", List{a + "~copy2_1", a, "spirit_gone"}},
             {"oath_page", "gold"},
             {"familiars", Dict{{"attribute", "water:2"}, {"battle", "fox:0"}, {"weapon", "scythe:0"}}},
             {"beasts", Dict{{"partner", 3}, {"mount", 6}, {"mount2", 1}}}});
    // A second copy of spirit a beside a and b.
    bind_spirits(g, List{Dict{{"id", a}, {"rarity", 1}}, Dict{{"id", b}, {"rarity", 1}}}, [&](Dict &d) {
        // The second copy begins as a's own record and gets its own key, so the collection now
        // holds two entries of one spirit. The slots set below wear a and b, which must differ
        // from the stored preset for the switch to have something to change.
        Dict copy = lanterns._record(a);
        copy["rarity"] = 2;
        copy["evolution_stage"] = 1;
        copy["copy_grade"] = 2;
        d["instances"].as_object()[a + "~copy2_1"] = std::move(copy);
        d["copies_model"] = 1;
        d["slots"] = List{a, b, ""};
    });
    SaveCheck spirit_check;
    // Confirms that the hand-made collection passes its own check, so that a refusal further down
    // cannot come from a bad setup.
    ASSERT_TRUE(g.part<BoundLanterns>().valid(g.state(), spirit_check)) << spirit_check.reason;
    // Both revisions are noted before the switch, to show that it raises each by exactly one
    // however many slots change.
    const int64_t spirit_revision = json::whole(json::rec(g.state(), "bound_lanterns"), "revision");
    const int64_t familiar_revision = json::whole(json::rec(g.state(), familiars::KEY), "revision");

    const Dict r = bp::apply(g, 1);
    ASSERT_EQ(said(r), "Preset II.");

    const Dict &spirits = json::rec(g.state(), "bound_lanterns");
    // The copy comes first and is worn. Plain a in the second place is the same spirit again and
    // is emptied, and spirit_gone is not owned, so its place is empty too.
    EXPECT_EQ(json::list(spirits, "slots"), (List{a + "~copy2_1", "", ""}));
    EXPECT_EQ(json::whole(spirits, "revision"), spirit_revision + 1);
    const Dict &fam = json::rec(g.state(), familiars::KEY);
    // An unavailable wraithkin does not empty its slot: water:2 is not owned, so the live fire:1
    // stays. The fox is unchanged, and the scythe, owned but not equipped before, is put on.
    EXPECT_EQ(json::rec(fam, "equipped"),
              (Dict{{"attribute", "fire:1"}, {"battle", "fox:0"}, {"weapon", "scythe:0"}}));
    EXPECT_EQ(json::whole(fam, "revision"), familiar_revision + 1);
    // Beast 3 may be the partner although it cannot ride, because riding matters for the mounts
    // alone. Beast 6 takes the one open seat, so the second mount becomes 0.
    EXPECT_EQ(beasts::preset_of(g.state()), (Dict{{"partner", 3}, {"mount", 6}, {"mount2", 0}}));
    EXPECT_EQ(json::text(json::rec(g.state(), oath_inscriptions::KEY), "active"), "gold");
    // The preset left holds the loadout worn before.
    EXPECT_EQ(json::list(preset(g, 0), "spirits"), (List{a, b, ""}));
    EXPECT_EQ(json::rec(preset(g, 0), "beasts"), (Dict{{"partner", 1}, {"mount", 1}, {"mount2", 0}}));
    // Every spirit a preset names is held back from folding.
    const std::vector<std::string> held = bp::uids_in_presets(g.state());
    EXPECT_EQ(held, (std::vector<std::string>{a, b, a + "~copy2_1", a, "spirit_gone"}));
}

TEST(BattlePresets, RefusalsLeaveTheStateAlone) {
    PresetGame pg;
    GameState &g = pg.g();
    ASSERT_TRUE(json::flag(bp::apply(g, 2), "ok"));
    ASSERT_TRUE(json::flag(bp::apply(g, 0), "ok"));
    // The live loadout differs from preset I, so a switch would first store it there.
    g.state()["skill_slots"] = List{"skill_cap"};

    struct Case {
        const char *what;
        int64_t index;
        bool locked;
        // The last row has both a boss fight and a bad index and expects the locked message, which
        // fixes the order: the lock is tested before the range.
        const char *message;
    } cases[] = {{"below the first", -1, false, "Choose a preset."},
                 {"past the last", bp::COUNT, false, "Choose a preset."},
                 {"in a boss fight", 2, true, GameState::SKILLS_LOCKED_MESSAGE},
                 {"in a boss fight, whatever the index", 9, true, GameState::SKILLS_LOCKED_MESSAGE}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The fight is set up before the state is printed, so changes made by begin_stage do not
        // count against the refused call.
        if (c.locked) {
            g.begin_stage(1);
            g.combat().mode = FightMode::Boss;
        }
        const std::string before = pg.printed();
        const Dict r = bp::apply(g, c.index);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(said(r), c.message);
        EXPECT_EQ(pg.printed(), before);
        // Ends the boss fight so that the next row does not start inside it.
        if (c.locked)
            g.combat().finish_stage(true, 1.0);
    }
}

TEST(BattlePresets, ALoadoutThatBreaksTheSaveOrCannotBeSavedChangesNothing) {
    struct Row {
        const char *what;
        int64_t index;
        bool broken_preset;
        bool failing_save;
        // The message depends on the chosen preset and not on the cause. A filled one gives the
        // same text for a failed check and a failed save; an empty one, which was only to be
        // stored, gives the unsaved text.
        const char *message;
    } rows[] = {
        {"a filled preset beside a broken one", 1, true, false, bp::STALE_MESSAGE},
        {"a filled preset whose save fails", 1, false, true, bp::STALE_MESSAGE},
        {"an empty preset whose save fails", 3, false, true, bp::UNSAVED_MESSAGE},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        PresetGame pg;
        GameState &g = pg.g();
        store_preset(g, 1, Dict{{"skills", List{"skill_cap"}}, {"spirits", List{}}});
        // The broken preset is number 4 while the row switches to 1. The check covers the whole
        // record, so an unknown oath page in a preset that is not being used still blocks the
        // switch.
        if (row.broken_preset)
            store_preset(g, 4, Dict{{"skills", List{}}, {"spirits", List{}}, {"oath_page", "four"}});
        // The live loadout differs from preset I, so the switch stores it there first.
        g.state()["skill_slots"] = List{"skill_bolt"};
        // Brings the stats in line with the slots just written. Without this the attack noted
        // below would belong to the old slots, and comparing it after the refusal would prove
        // nothing.
        g.recalculate();
        pg.saving_on();
        if (row.failing_save)
            pg.fail_saves();
        const std::string before = pg.printed();
        const double attack = g.stats()->attack;
        const Dict r = bp::apply(g, row.index);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(said(r), row.message);
        EXPECT_EQ(pg.printed(), before);
        // The printed state does not include the computed stats, so this shows that no bonus of
        // the tried loadout is left behind after it was taken back.
        EXPECT_EQ(g.stats()->attack, attack);
    }
}

TEST(BattlePresets, SetOathPageFillsAnEmptyPresetAndSwitchesTheActiveOnesPage) {
    PresetGame pg;
    GameState &g = pg.g();
    // Reads the page the hero uses now, as opposed to the page remembered in a preset; the two may
    // differ for an inactive preset.
    const auto oath_active = [&g] {
        return json::text(json::rec(g.state(), oath_inscriptions::KEY), "active");
    };

    // An empty, inactive preset takes the live loadout with the chosen page; the hero keeps his.
    Dict r = bp::set_oath_page(g, 2, "gold");
    EXPECT_EQ(said(r), "Preset III · page 2.");
    // The expected preset is the live loadout with one key replaced, so this also shows that the
    // skills, spirits, wraithkin and beasts were copied along with the page.
    Dict expected = bp::current(g);
    expected["oath_page"] = "gold";
    EXPECT_EQ(preset(g, 2), expected);
    EXPECT_EQ(oath_active(), "combat");
    EXPECT_EQ(bp::active(g.state()), 0);

    // On the active preset the hero's page follows.
    const int64_t oath_revision = json::whole(json::rec(g.state(), oath_inscriptions::KEY), "revision");
    r = bp::set_oath_page(g, 0, "xp");
    EXPECT_EQ(said(r), "Preset I · page 3.");
    EXPECT_EQ(json::text(preset(g, 0), "oath_page"), "xp");
    EXPECT_EQ(oath_active(), "xp");
    EXPECT_EQ(json::whole(json::rec(g.state(), oath_inscriptions::KEY), "revision"), oath_revision + 1);
    EXPECT_TRUE(bp::valid(g.state()));

    // Page and index are refused separately, each with its own message and without a trace in the
    // state. An empty page name counts as unknown and does not mean the current page.
    struct Bad {
        int64_t index;
        const char *page;
        const char *message;
    } bad[] = {{0, "four", "Choose a page."},
               {0, "", "Choose a page."},
               {5, "gold", "Choose a preset."},
               {-1, "gold", "Choose a preset."}};
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.message);
        const std::string before = pg.printed();
        r = bp::set_oath_page(g, b.index, b.page);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(said(r), b.message);
        EXPECT_EQ(pg.printed(), before);
    }

    pg.saving_on();
    pg.fail_saves();
    const std::string before = pg.printed();
    r = bp::set_oath_page(g, 0, "gold");
    EXPECT_EQ(said(r), "The preset could not be saved.");
    EXPECT_EQ(pg.printed(), before);
    // The active preset and the hero's page change together, so a failed save has to take back
    // both. The page is still xp from the successful call above.
    EXPECT_EQ(oath_active(), "xp");
}

TEST(BattlePresets, SaveStoresTheLiveLoadoutAndMakesItActive) {
    PresetGame pg;
    GameState &g = pg.g();
    Dict r = bp::save(g, 4);
    EXPECT_EQ(said(r), "Preset V saved.");
    // Saving into preset V also selects it, without a switch beforehand. The preset that was
    // active is not filled on the way.
    EXPECT_EQ(bp::active(g.state()), 4);
    EXPECT_EQ(preset(g, 4), bp::current(g));
    // The record did not exist before, and its first save brings the revision to 1.
    EXPECT_EQ(json::whole(bp::view(g.state()), "revision"), 1);
    // The five presets have the indexes 0 to 4, so 5 is the first one past the end.
    EXPECT_EQ(said(bp::save(g, 5)), "Choose a preset.");
    pg.saving_on();
    pg.fail_saves();
    const std::string before = pg.printed();
    EXPECT_EQ(said(bp::save(g, 2)), "The preset could not be saved.");
    // The failed save leaves V active and III empty, because the whole state has to match the text
    // printed before it.
    EXPECT_EQ(pg.printed(), before);
}

TEST(BattlePresets, TheArenasScratchCopyNeverWrites) {
    PresetGame pg;
    GameState &g = pg.g();
    store_preset(g, 3, Dict{{"skills", List{"skill_cap"}}, {"spirits", List{}}});
    // Saving is switched on so that a write could really happen. With it off, the unchanged counts
    // below would hold even if the scratch copy did try to save.
    pg.saving_on();
    const std::string before = pg.printed();
    // Counts are taken after the setup and compared afterwards, so earlier file work does not
    // matter. Renames are counted besides writes to catch any step of replacing the save file.
    const int writes = pg.f->faulty.calls(FaultyFileSystem::Op::Write);
    const int renames = pg.f->faulty.calls(FaultyFileSystem::Op::Rename);

    // The result brings its own game, on which preset IV is active with skill_cap as its single
    // skill. The player's game is printed again below and must be the same, down to the active
    // preset.
    const bp::Fighter fighter = bp::fighter(g, 3);
    EXPECT_EQ(said(fighter.result), "Preset IV.");
    EXPECT_EQ(slots_of(*fighter.game), (List{"skill_cap"}));
    EXPECT_EQ(bp::active(fighter.game->state()), 3);
    EXPECT_EQ(pg.printed(), before);
    EXPECT_EQ(pg.f->faulty.calls(FaultyFileSystem::Op::Write), writes);
    EXPECT_EQ(pg.f->faulty.calls(FaultyFileSystem::Op::Rename), renames);
}

// Each refused row spoils one thing in an otherwise valid record, so a failure points at a single
// rule. The check looks at form alone: names need not exist or be owned, since what no longer fits
// is sorted out when a preset is put on.
TEST(BattlePresets, SavedSubStateCheck) {
    // Puts one preset into an otherwise empty record at a place from 0 to 4; the index is not
    // checked here.
    const auto with = [](int64_t at, Dict p) {
        Dict sub = bp::empty();
        json::list_mut(sub, "presets")[size_t(at)] = std::move(p);
        return sub;
    };
    // The valid base of the rows below. Empty texts stand for empty slots, three spirits are the
    // most allowed, and wraithkin and beasts are left out because they are optional.
    const Dict loadout{{"skills", List{"skill_a", ""}}, {"spirits", List{"", "", ""}}, {"oath_page", "xp"}};
    // Works on a copy, so a row that spoils a key does not affect the base or the other rows.
    const auto loadout_with = [&loadout](const char *key, Value v) {
        Dict p = loadout;
        p[key] = std::move(v);
        return p;
    };
    // What the chat writes: a shared set of sixteen learned skills into an empty preset filled first.
    Dict shared = loadout;
    // Sixteen times the same skill is accepted here. Repeats are a matter for putting the preset
    // on, where the later ones become empty, and do not make the save invalid.
    shared["skills"] = List(bp::MAX_SKILLS, Value("skill_a"));
    Dict shared_sub = with(2, shared);
    shared_sub["revision"] = 7;

    struct Case {
        const char *what;
        Value sub;
        bool ok;
    } cases[] = {
        {"the empty record", bp::empty(), true},
        {"the last preset active",
         [&] {
             Dict d = bp::empty();
             d["active"] = 4;
             return d;
         }(),
         true},
        {"active with a fraction",
         [&] {
             Dict d = bp::empty();
             // A fraction is accepted for the active preset, unlike for a beast, where 1.5 is
             // refused in the last row.
             d["active"] = 4.5;
             return d;
         }(),
         true},
        {"a filled preset", with(1, loadout), true},
        {"wraithkin and beasts", with(1, loadout_with("familiars", Dict{{"battle", "fox:0"}})), true},
        {"a shared skill set", shared_sub, true},
        {"not a record", List{}, false},
        {"no version",
         [&] {
             Dict d = bp::empty();
             d.erase("version");
             return d;
         }(),
         false},
        {"version 2",
         [&] {
             Dict d = bp::empty();
             d["version"] = 2;
             return d;
         }(),
         false},
        {"four presets",
         [&] {
             Dict d = bp::empty();
             // The record must hold exactly five presets, empty ones included, so a shorter list
             // is refused as well as the longer one in the next row.
             d["presets"] = List(4, Value(Dict{}));
             return d;
         }(),
         false},
        {"six presets",
         [&] {
             Dict d = bp::empty();
             d["presets"] = List(6, Value(Dict{}));
             return d;
         }(),
         false},
        {"active 5",
         [&] {
             Dict d = bp::empty();
             d["active"] = 5;
             return d;
         }(),
         false},
        {"active -1",
         [&] {
             Dict d = bp::empty();
             d["active"] = -1;
             return d;
         }(),
         false},
        {"active a text",
         [&] {
             Dict d = bp::empty();
             // The text "0" is refused although it spells a valid index; the type counts, not what
             // could be read from it.
             d["active"] = "0";
             return d;
         }(),
         false},
        {"a preset that is no record",
         [&] {
             Dict d = bp::empty();
             d["presets"].as_array()[0] = 1;
             return d;
         }(),
         false},
        {"seventeen skills", with(0, loadout_with("skills", List(17, Value("")))), false},
        {"a skill that is no text", with(0, loadout_with("skills", List{3})), false},
        {"no skills",
         [&] {
             Dict p = loadout;
             // The skills are required in a preset that holds anything. A preset with no keys at
             // all is fine, as the empty record shows.
             p.erase("skills");
             return with(0, p);
         }(),
         false},
        {"four spirits", with(0, loadout_with("spirits", List(4, Value("")))), false},
        {"an unknown page", with(0, loadout_with("oath_page", "four")), false},
        {"a page that is no text", with(0, loadout_with("oath_page", 1)), false},
        {"wraithkin of an unknown slot", with(0, loadout_with("familiars", Dict{{"tail", "fox:0"}})), false},
        {"wraithkin that is no text", with(0, loadout_with("familiars", Dict{{"battle", 2}})), false},
        {"a beast seat that is unknown", with(0, loadout_with("beasts", Dict{{"saddle", 1}})), false},
        {"a negative beast", with(0, loadout_with("beasts", Dict{{"mount", -1}})), false},
        {"a fractional beast", with(0, loadout_with("beasts", Dict{{"mount", 1.5}})), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SaveCheck check;
        const Dict state{{"battle_presets", c.sub}};
        EXPECT_EQ(bp::valid(state, check), c.ok);
        // The two forms of the check, with and without a place for the reason, have to agree on
        // every row.
        EXPECT_EQ(bp::valid(state), c.ok);
    }
    SaveCheck check;
    // A state without the record passes, so a save in which no preset was ever stored stays valid.
    EXPECT_TRUE(bp::valid(Dict{}, check));
}

TEST(BattlePresets, ASaveOfTheEarlierFormIsLiftedOnRead) {
    // The earlier form has no version, holds two presets in place of five and keeps its skills
    // under skill_slots. The number 4 among the skills is a bad entry that has to be repaired as
    // well.
    Dict state{{"battle_presets",
                Dict{{"active", 1}, {"presets", List{Dict{}, Dict{{"skill_slots", List{"skill_a", 4}}}}}}}};
    // Makes sure the record is refused as it stands, so that the check passing afterwards is the
    // work of the repair.
    ASSERT_FALSE(bp::valid(state));
    bp::repair_read(nullptr, state);
    EXPECT_TRUE(bp::valid(state));
    EXPECT_EQ(bp::active(state), 1);
    const List &presets = json::list(bp::view(state), "presets");
    // The missing presets are added up to five, while the two old ones keep their places and
    // preset II stays active.
    ASSERT_EQ(presets.size(), size_t(bp::COUNT));
    // The list moves to the new key and the bad entry becomes an empty slot instead of being
    // removed, so a skill after it would not shift.
    EXPECT_EQ(json::list(presets[1].as_object(), "skills"), (List{"skill_a", ""}));
    EXPECT_FALSE(bp::filled(presets[0]));
    // A record of the present form is left as it is.
    const Dict present = state;
    // Running the repair a second time must change nothing, since a record already in the present
    // form goes through it too.
    bp::repair_read(nullptr, state);
    EXPECT_EQ(state, present);
}
