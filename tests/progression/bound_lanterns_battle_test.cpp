// The spirits in the fight, over the spirit party fixture (two support spirits in slots 0 and 1, a
// rarity-5 role spirit in slot 2): focus restored at a swing's contact, cooldowns in live combat only,
// the active roles and their caches, the spirits' piece of the build hash, bond kills, the battle roles'
// health cuts, freeze, skill recovery and gold doubling, and the hooks' neutral answers wherever the
// spirits cannot act.

#include "base/format.h"
#include "combat/combat_state.h"
#include "companions/companions_v2.h"
#include "game/game_economy.h"
#include "game/reference_math.h"
#include "game/saved_state.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_growth_rules.h"
#include "spirits/spirit_role_rules.h"
#include "support/combat_content.h"
#include "support/fight_probe.h"
#include "support/game_content.h"
#include "support/spirit_party.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

using namespace test_support;

namespace {

// Each test builds a small real game, puts one condition into its state or combat record, calls a
// spirit hook directly or plays some steps, and then reads back the combat numbers, the saved
// record and the recorded events. PartyFight holds a ready swing and the usual party, and
// RoleFight derives from it to slot chosen spirits against hand-placed enemies. The saved spirit
// record and the live combat state are shared by the hooks, so the order of calls within a test
// matters. Expected values are worked out beside the call, through the reference math or from the
// rarity and slot factors.
constexpr const char *DAWN = "spirit_dawn_wick";
constexpr const char *TIDE = "spirit_tide_wick";
constexpr const char *CROWN = "spirit_crown_ghost";
constexpr const char *SWING = "normal_7";

// A fight at stage 1 with the swing normal_7 already in contact. Pass false for `party` to bind
// other spirits or write another record, and `edit` to change the content after the party's
// content is in and before the game is made.
struct PartyFight {
    explicit PartyFight(bool party = true, void (*edit)(fixture::Root &) = nullptr)
        : cg([edit](fixture::Root &root) {
              spirit_party_content(root);
              if (edit)
                  edit(root);
          }) {
        cg.g().begin_stage(1);
        if (party)
            bind_spirit_party(cg.g());
        EXPECT_TRUE(lanterns().valid(cg.g().state()));
        // Focus is put at 50 so a gain of 10 has room and shows exactly. The recorder is cleared
        // last, which keeps setup events out of the counts.
        swing(SWING);
        c().focus = 50.0;
        cg.f->rec = Recorded{};
    }
    GameState &g() { return cg.g(); }
    CombatState &c() { return cg.g().combat(); }
    BoundLanterns &lanterns() { return cg.g().part<BoundLanterns>(); }
    // The hero's swing `uid`, its contact fired.
    void swing(const std::string &uid) {
        // The whole action is replaced, so a target_uid set earlier is lost. Tests that need the
        // swing to aim at an enemy must set the target again after calling this.
        NormalAction action;
        action.uid = uid;
        action.contact_fired = true;
        c().normal_action = action;
    }
    const Dict &stored() { return json::rec(g().state(), "bound_lanterns"); }
    // A missing entry reads as -1, so a check for 0 also proves that the spirit has a cooldown
    // entry at all.
    double cooldown(const char *id) { return json::num(json::rec(stored(), "cooldowns"), id, -1.0); }
    void set_cooldown(const char *id, double seconds) {
        // This writes into the saved record in place and leaves its revision alone, so caches have
        // to notice the change by other means.
        json::rec_mut(g().state(), "bound_lanterns")["cooldowns"].as_object()[id] = seconds;
    }
    // The record of slot 2's spirit, changed in place.
    void edit_crown(const std::function<void(Dict &)> &edit) {
        // Like set_cooldown, this keeps the revision as it was. The crown spirit has to be bound
        // already, as the instance is looked up by its id and edited as an object.
        edit(json::rec_mut(g().state(), "bound_lanterns")["instances"].as_object()[CROWN].as_object());
    }
    std::vector<Dict> procs() { return cg.events("lantern_proc"); }
    CombatGame cg;
};

// An accepted field kill of `uid`: born in the saved cycle and counted by it.
Enemy accepted_kill(PartyFight &p, const std::string &uid) {
    // Only a state without a cycle stage gets the starting values. A cycle that a test has moved
    // on, say to cycle 1, is kept, and the enemy is then born in that one.
    Dict &cycle = json::rec_mut(p.g().state(), "field_cycle");
    if (!cycle.contains("stage")) {
        cycle["stage"] = p.c().stage;
        cycle["run"] = 1;
        cycle["cycle"] = 0;
    }
    // The seen list holds run and uid together: for run 1 and uid e3 the entry is "1:e3". The
    // enemy below carries the same stage, run and cycle, so the kill matches the cycle that
    // counted it.
    json::list_mut(cycle, "seen").emplace_back(fill("%d:%s", {json::whole(cycle, "run"), uid}));
    Enemy e;
    e.uid = uid;
    e.hp = 0.0;
    e.max_hp = 10.0;
    e.field_stage = json::whole(cycle, "stage");
    e.field_run = json::whole(cycle, "run");
    e.field_cycle = json::whole(cycle, "cycle");
    return e;
}

} // namespace

// One contact wakes both support spirits. The dawn spirit gives 6 and the tide spirit 4, so the
// answer is 10 and focus goes from 50 to 60, with one event per spirit in slot order.
TEST(SpiritContact, TwoSupportSpiritsRestoreFocusOnceASwing) {
    PartyFight p;
    const BoundLanterns::ContactAnswer first = p.lanterns().on_contact(p.g(), SWING);
    EXPECT_TRUE(first.triggered);
    EXPECT_DOUBLE_EQ(first.amount, 10.0);
    EXPECT_DOUBLE_EQ(p.c().focus, 60.0);
    const std::vector<Dict> procs = p.procs();
    ASSERT_EQ(procs.size(), 2u);
    const Dict expected[] = {
        {{"id", DAWN},
         {"uid", DAWN},
         {"element", "light"},
         {"role", "support"},
         {"amount", 6.0},
         {"normal_action_uid", SWING}},
        {{"id", TIDE},
         {"uid", TIDE},
         {"element", "water"},
         {"role", "support"},
         {"amount", 4.0},
         {"normal_action_uid", SWING}},
    };
    EXPECT_EQ(procs[0], expected[0]);
    EXPECT_EQ(procs[1], expected[1]);
    // Each spirit starts its own cooldown in the saved record, 4 seconds for one and 3 for the
    // other, while the counts of procs and focus added live in the combat record.
    EXPECT_DOUBLE_EQ(p.cooldown(DAWN), 4.0);
    EXPECT_DOUBLE_EQ(p.cooldown(TIDE), 3.0);
    ASSERT_TRUE(p.c().lanterns);
    EXPECT_EQ(p.c().lanterns->procs, 2);
    EXPECT_DOUBLE_EQ(p.c().lanterns->mana_added, 10.0);
    // Hooks never raise the revision, and the record they leave is still sound.
    EXPECT_EQ(json::whole(p.stored(), "revision"), 0);
    EXPECT_TRUE(p.lanterns().valid(p.g().state()));

    // The same swing again, even with the cooldowns over, wakes neither.
    p.set_cooldown(DAWN, 0.0);
    // With both cooldowns at 0, only the remembered swing uid can hold the spirits back, so this
    // separates the once-a-swing rule from the cooldown rule.
    p.set_cooldown(TIDE, 0.0);
    EXPECT_FALSE(p.lanterns().on_contact(p.g(), SWING).triggered);
    EXPECT_EQ(p.procs().size(), 2u);
    EXPECT_DOUBLE_EQ(p.c().focus, 60.0);
    // The ledger is part of the fight's record.
    EXPECT_EQ(combat_state_from(to_json(p.c())), p.c());
}

// The tide spirit still gives its 4 while the dawn spirit waits. The waiting spirit's cooldown is
// neither restarted nor shortened by the contact.
TEST(SpiritContact, ASpiritOnCooldownRecordsTheSwingAndRestoresNothing) {
    PartyFight p;
    p.set_cooldown(DAWN, 2.0);
    const BoundLanterns::ContactAnswer answer = p.lanterns().on_contact(p.g(), SWING);
    EXPECT_DOUBLE_EQ(answer.amount, 4.0);
    ASSERT_EQ(p.procs().size(), 1u);
    EXPECT_EQ(json::text(p.procs()[0], "id"), TIDE);
    EXPECT_DOUBLE_EQ(p.cooldown(DAWN), 2.0);
    // The swing is noted even for the spirit that could not fire, so it cannot wake later in the
    // same swing once its cooldown ends.
    EXPECT_EQ(p.c().lanterns->contacts.at(DAWN), SWING);
    EXPECT_EQ(p.c().lanterns->procs, 1);
}

// Full focus does not save the proc for later. The answer says triggered with an amount of 0 and
// both cooldowns start, yet no lantern_proc event is emitted, so the ledger's 2 and the event
// count of 0 differ on purpose.
TEST(SpiritContact, AtFullFocusTheSpiritsFireAndStartTheirCooldownsWithoutAGain) {
    PartyFight p;
    p.c().focus = p.g().mana_max();
    const BoundLanterns::ContactAnswer answer = p.lanterns().on_contact(p.g(), SWING);
    EXPECT_TRUE(answer.triggered);
    EXPECT_DOUBLE_EQ(answer.amount, 0.0);
    EXPECT_TRUE(p.procs().empty());
    EXPECT_DOUBLE_EQ(p.c().focus, p.g().mana_max());
    EXPECT_DOUBLE_EQ(p.cooldown(DAWN), 4.0);
    EXPECT_DOUBLE_EQ(p.cooldown(TIDE), 3.0);
    EXPECT_EQ(p.c().lanterns->procs, 2);
}

TEST(SpiritContact, ARecordWithoutItsGrowthPartIsReadAsTheGameReadsItAndStoredSound) {
    PartyFight p(false);
    // A record from before spirit growth: the contact works on the read form and stores it whole.
    bind_spirit_party(p.g());
    // The part is erased from a copy, which then replaces the stored record whole. That record
    // must already pass as valid, since the hook does nothing on a broken one.
    Dict older = p.stored();
    older.erase("development");
    p.g().state()["bound_lanterns"] = older;
    ASSERT_TRUE(p.lanterns().valid(p.g().state()));
    EXPECT_DOUBLE_EQ(p.lanterns().on_contact(p.g(), SWING).amount, 10.0);
    EXPECT_EQ(p.procs().size(), 2u);
    // The contact has written the completed form back, not just the cooldowns. The revision stays
    // 0, because filling in the missing part is not a player's change.
    EXPECT_TRUE(p.stored().contains("development"));
    EXPECT_DOUBLE_EQ(p.cooldown(DAWN), 4.0);
    EXPECT_EQ(json::whole(p.stored(), "revision"), 0);
    EXPECT_TRUE(p.lanterns().valid(p.g().state()));
}

// Every row breaks one condition of an otherwise working contact, so a failure points at the
// single guard that let it through.
TEST(SpiritContact, NoSwingOrNoLiveFightWakesNoSpirit) {
    struct Row {
        const char *what;
        std::string uid;
        std::function<void(PartyFight &)> make;
    };
    const std::vector<Row> rows = {
        {"no uid", "", [](PartyFight &) {}},
        {"another swing's uid", "normal_8", [](PartyFight &) {}},
        {"before the contact", SWING, [](PartyFight &p) { p.c().normal_action->contact_fired = false; }},
        {"no swing at all", SWING, [](PartyFight &p) { p.c().normal_action.reset(); }},
        {"paused", SWING, [](PartyFight &p) { p.c().paused = true; }},
        {"the arena", SWING, [](PartyFight &p) { p.c().mode = FightMode::Arena; }},
        {"the hero fallen", SWING, [](PartyFight &p) { p.c().hero_hp = 0.0; }},
        {"a broken record", SWING,
         [](PartyFight &p) { json::rec_mut(p.g().state(), "bound_lanterns")["slots"] = List{DAWN}; }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A new fight for each row keeps one row's pause, fallen hero or damaged record from
        // hiding the next row's result.
        PartyFight p;
        row.make(p);
        EXPECT_FALSE(p.lanterns().on_contact(p.g(), row.uid).triggered);
        EXPECT_TRUE(p.procs().empty());
        // 50 is the focus the fixture starts with, and cooldown 0 shows that the refused contact
        // did not start the wait either.
        EXPECT_DOUBLE_EQ(p.c().focus, 50.0);
        EXPECT_DOUBLE_EQ(p.cooldown(DAWN), 0.0);
    }
}

// A step of 0.25 seconds counts and one of 0.3 is refused whole, not cut down to the limit.
// Negative, infinite and not-a-number steps are refused too, so no bad value can reach the saved
// cooldowns.
TEST(SpiritCooldowns, RunDownOnlyInALiveFightWithASoundStep) {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char *what;
        double delta;
        std::function<void(PartyFight &)> make;
        double dawn_after;
    };
    // The live step gives 2.0 - 0.25 = 1.75. When only 0.1 is left, the same step stops at 0 and
    // does not go below.
    const std::vector<Row> rows = {
        {"a live step", 0.25, [](PartyFight &) {}, 1.75},
        {"a step longer than the cooldown", 0.25, [](PartyFight &p) { p.set_cooldown(DAWN, 0.1); }, 0.0},
        {"paused", 0.25, [](PartyFight &p) { p.c().paused = true; }, 2.0},
        {"the arena", 0.25, [](PartyFight &p) { p.c().mode = FightMode::Arena; }, 2.0},
        {"the hero fallen", 0.25, [](PartyFight &p) { p.c().hero_hp = 0.0; }, 2.0},
        {"the hero's death beat", 0.25, [](PartyFight &p) { p.c().hero_death_beat = 1.0; }, 2.0},
        {"no fight", 0.25, [](PartyFight &p) { p.c().stop(); }, 2.0},
        {"a step too long", 0.3, [](PartyFight &) {}, 2.0},
        {"a negative step", -0.1, [](PartyFight &) {}, 2.0},
        {"not a number", NaN, [](PartyFight &) {}, 2.0},
        {"infinite", std::numeric_limits<double>::infinity(), [](PartyFight &) {}, 2.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        PartyFight p;
        // The cooldown is set before the row's own change, so a row may replace it, as the one
        // with 0.1 left does.
        p.set_cooldown(DAWN, 2.0);
        row.make(p);
        p.lanterns().tick(p.g(), row.delta);
        EXPECT_DOUBLE_EQ(p.cooldown(DAWN), row.dawn_after);
        // A cooldown that is already over must stay at exactly 0 in each row.
        EXPECT_DOUBLE_EQ(p.cooldown(TIDE), 0.0);
        EXPECT_EQ(json::whole(p.stored(), "revision"), 0);
    }
}

// The old form of the record has one cooldown_remaining for its single lantern. The step takes it
// from 1.0 to 0.75, and the record's revision 3 is kept.
TEST(SpiritCooldowns, TheFoundingSpiritsMirrorFollowsItsCooldown) {
    PartyFight p(false);
    // An older player's founding lantern, read as the game reads it: retired, so it never fires, but
    // its cooldown still runs down and its mirror keeps pace.
    p.g().state()["bound_lanterns"] = Dict{{"version", 1},
                                           {"owned", List{"lantern_lumen_01"}},
                                           {"equipped", "lantern_lumen_01"},
                                           {"revision", 3},
                                           {"cooldown_remaining", 1.0}};
    ASSERT_TRUE(p.lanterns().valid(p.g().state()));
    p.lanterns().tick(p.g(), 0.25);
    EXPECT_DOUBLE_EQ(json::num(p.stored(), "cooldown_remaining"), 0.75);
    // The swing is live and in contact here, so the refusal comes from the spirit and not from the
    // fight's state.
    EXPECT_FALSE(p.lanterns().on_contact(p.g(), SWING).triggered);
    EXPECT_EQ(json::whole(p.stored(), "revision"), 3);
}

// Three spirits are slotted, but only the crown spirit in slot 2 yields a row. The list is
// therefore not indexed by slot, and the row's `slot` field has to be used for that.
TEST(SpiritRoles, OnlyAnOpenSkillOfABattleRoleGivesARow) {
    PartyFight p;
    const auto &rows = p.lanterns().active_roles(p.g().state());
    // The support spirits in slots 0 and 1 are outside the battle roles.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, CROWN);
    EXPECT_EQ(rows[0].uid, CROWN);
    EXPECT_EQ(rows[0].role, "high_hp_target_bonus");
    EXPECT_EQ(rows[0].element, "dark");
    EXPECT_EQ(rows[0].slot, 2);
    EXPECT_GT(rows[0].value, 0.0);

    // The same party with the crown spirit at rarity 4 gives no row at all, rather than a row with
    // value 0.
    PartyFight below(false);
    bind_spirit_party(below.g(),
                      [](Dict &stored) { stored["instances"].as_object()[CROWN].as_object()["rarity"] = 4; });
    EXPECT_TRUE(below.lanterns().active_roles(below.g().state()).empty());
}

// Both the validity answer and the role rows are cached, and the edits here keep the same
// revision. A cache keyed on the revision alone would go on serving the old rows.
TEST(SpiritRoles, AWriteInPlaceOrARollbackIsSeenByBothCaches) {
    PartyFight p;
    // This refers to the live state, so the writes below are seen through it without being fetched
    // again.
    const SavedState &state = p.g().state();
    const double first = p.lanterns().active_roles(state)[0].value;

    // The same stored object, the same revision: the rank changed in place still counts.
    p.edit_crown([](Dict &r) { r["unique_rank"] = 3; });
    ASSERT_EQ(p.lanterns().active_roles(state).size(), 1u);
    EXPECT_GT(p.lanterns().active_roles(state)[0].value, first);

    // The snapshot is taken after the rank was raised to 3, so the rollback has to bring back a
    // value above `first`, not `first` itself.
    const Dict before = p.g().path_transaction_snapshot();
    p.edit_crown([](Dict &r) { r["rarity"] = 4; });
    EXPECT_TRUE(p.lanterns().active_roles(state).empty());
    // A slot list with a single entry makes the record invalid. Roles from an invalid record must
    // come out empty, even though the spirits' instances are still there.
    json::rec_mut(p.g().state(), "bound_lanterns")["slots"] = List{DAWN};
    EXPECT_FALSE(p.lanterns().hot_valid(state));
    EXPECT_TRUE(p.lanterns().active_roles(state).empty());
    // A rollback puts the earlier record back: validated anew, its roles read again.
    p.g().restore_path_snapshot(before);
    EXPECT_TRUE(p.lanterns().hot_valid(state));
    ASSERT_EQ(p.lanterns().active_roles(state).size(), 1u);
    EXPECT_GT(p.lanterns().active_roles(state)[0].value, first);

    // A step's own write of the cooldowns keeps the caches, and a later change is still seen.
    p.set_cooldown(DAWN, 1.0);
    // Reading the roles here fills the cache before the step, so the edit after the step tests a
    // warm cache.
    p.lanterns().active_roles(state);
    p.lanterns().tick(p.g(), 0.25);
    p.edit_crown([](Dict &r) { r["rarity"] = 4; });
    EXPECT_TRUE(p.lanterns().active_roles(state).empty());
    p.edit_crown([](Dict &r) { r["rarity"] = 5; });
    // Dropping the caches by hand must cost only a new read: the record is judged valid again and
    // the crown spirit's row returns.
    p.lanterns().invalidate_cache();
    EXPECT_TRUE(p.lanterns().hot_valid(state));
    EXPECT_EQ(p.lanterns().active_roles(state).size(), 1u);
}

// The key joins revision, version, the slot list, the number of instances, the synced slots and
// the highest stage with bars between them.
TEST(SpiritRoles, TheRawKeyNamesWhatTheCachesAreKeyedOn) {
    PartyFight p;
    const BoundLanterns &l = p.lanterns();
    const Dict raw{{"revision", 4},
                   {"version", 2},
                   {"slots", List{"a", "", ""}},
                   {"instances", Dict{{"a", Dict{}}}},
                   {"sync", Dict{{"slots", List{"b"}}}}};
    // One instance gives the 1 in the fourth place, and the 7 at the end comes from the state, not
    // from the spirit record.
    EXPECT_EQ(l._raw_key(Dict{{"highest_stage", 7}}, raw), "4|2|[\"a\",\"\",\"\"]|1|[\"b\"]|7");
    // Missing parts leave their places empty. Instances of the wrong type, a list here, give -1,
    // which keeps them apart from an empty dictionary.
    EXPECT_EQ(l._raw_key(Dict{}, Dict{{"instances", List{}}}), "|||-1||");
}

// The fingerprint feeds the build hash, so it must change when a usable spirit changes and stay
// out when none is slotted. Neither a fresh game nor the retired founding spirit adds anything.
TEST(SpiritBuildHash, TheSpiritsPieceFollowsTheUsableSlottedSpirits) {
    PartyFight none(false);
    EXPECT_TRUE(none.lanterns().fingerprint(none.g().state()).empty());
    // The retired founding spirit alone gives no piece.
    none.g().state()["bound_lanterns"] = Dict{{"version", 1},
                                              {"owned", List{"lantern_lumen_01"}},
                                              {"equipped", "lantern_lumen_01"},
                                              {"revision", 0},
                                              {"cooldown_remaining", 0.0}};
    ASSERT_TRUE(none.lanterns().valid(none.g().state()));
    EXPECT_TRUE(none.lanterns().fingerprint(none.g().state()).empty());
    const std::string founding_only = none.g().economy().build_hash();

    PartyFight p;
    const Dict piece = p.lanterns().fingerprint(p.g().state());
    // All three slotted spirits are listed, the support ones as well, unlike active_roles, which
    // leaves those out.
    const List &active = json::list(piece, "active");
    ASSERT_EQ(active.size(), 3u);
    // The piece carries a revision of its own as text. It reads "1" although the party's stored
    // record is at revision 0, so the two must not be mixed up.
    EXPECT_EQ(json::text(piece, "revision"), "1");
    const Dict &last = active[2].as_object();
    EXPECT_EQ(json::whole(last, "slot"), 2);
    EXPECT_EQ(json::text(last, "uid"), CROWN);
    EXPECT_EQ(json::whole(json::rec(last, "record"), "rarity"), 5);
    EXPECT_FALSE(piece.contains("mana_restore"));

    const std::string hash = p.g().economy().build_hash();
    EXPECT_NE(hash, founding_only);
    // Raising the level changes the hash and lowering it brings back the same one, so the hash
    // follows what the spirits are and not how often they were edited.
    p.edit_crown([](Dict &r) { r["normal_level"] = 2; });
    EXPECT_NE(p.g().economy().build_hash(), hash);
    p.edit_crown([](Dict &r) { r["normal_level"] = 1; });
    EXPECT_EQ(p.g().economy().build_hash(), hash);
}

TEST(SpiritHooks, WithoutARoleEffectEveryHookAnswersNeutrally) {
    // The party fight, and one whose spirit record is broken: no hook may change a number or throw.
    for (const bool broken : {false, true}) {
        // The second round empties the slot list, which makes the record unusable. The answers
        // expected from the hooks are the same in both rounds.
        SCOPED_TRACE(broken ? "a broken record" : "the party");
        PartyFight p;
        if (broken)
            json::rec_mut(p.g().state(), "bound_lanterns")["slots"] = List{};
        Enemy enemy;
        enemy.uid = "e9";
        enemy.hp = 100.0;
        enemy.max_hp = 100.0;
        // The enemy is at full health and the crown spirit has a high-health bonus, but the swing
        // has no target set, so this hit is not the swing's own and the 40 stays 40.
        EXPECT_DOUBLE_EQ(bound_lanterns::damage_after_critical(p.g(), enemy, 40.0, SWING, "", ""), 40.0);
        EXPECT_DOUBLE_EQ(bound_lanterns::damage_factor(p.g(), enemy, SWING, "", ""), 1.0);
        EXPECT_DOUBLE_EQ(bound_lanterns::enemy_delta(p.g(), enemy, 0.2), 0.2);
        // No plan was queued under this name, so asking for it gives an empty result and not an
        // error.
        EXPECT_FALSE(bound_lanterns::consume_hp_plan(p.g(), "plan_1"));
        // The same kill and chest answer the same, and nothing doubles without a doubling role.
        for (int again = 0; again < 2; ++again) {
            EXPECT_DOUBLE_EQ(bound_lanterns::normal_gold_bonus(p.g(), enemy, 30.0), 0.0);
            EXPECT_DOUBLE_EQ(bound_lanterns::chest_xp_bonus(p.g(), 30.0), 0.0);
        }
        EXPECT_DOUBLE_EQ(p.lanterns().health_bonus(p.g().state()), 0.0);
        // These two may take health away for the cutting and finishing roles. Neither role is in
        // this party, so the enemy keeps its 100.
        bound_lanterns::before_normal(p.g(), enemy, SWING, 40.0);
        bound_lanterns::after_normal(p.g(), enemy, SWING, 40.0);
        EXPECT_DOUBLE_EQ(enemy.hp, 100.0);
    }
}

// 600 steps of a thirtieth of a second play 20 seconds. The hand-made swing is removed first, so
// each proc has to come from a swing the fight made itself.
TEST(SpiritContact, APlayedFightWakesTheSupportSpiritsAtItsSwings) {
    PartyFight p;
    p.c().normal_action.reset();
    for (int step = 0; step < 600; ++step)
        p.g().tick(1.0 / 30.0);
    const std::vector<Dict> procs = p.procs();
    ASSERT_FALSE(procs.empty());
    // Each proc names a swing that made contact, and no swing wakes one spirit twice.
    std::set<std::string> seen;
    // The set holds spirit and swing as one text; insert reports false for a pair already there,
    // which would be a second waking in one swing.
    for (const Dict &proc : procs)
        EXPECT_TRUE(seen.insert(json::text(proc, "id") + "@" + json::text(proc, "normal_action_uid")).second);
    for (const Dict &proc : procs) {
        const std::string uid = json::text(proc, "normal_action_uid");
        bool contact = false;
        // The contacts come from the fight's own events, so a proc naming a swing that never
        // landed fails with that swing's uid.
        for (const Dict &c : p.cg.events("normal_attack_contact"))
            contact = contact || json::text(c, "normal_action_uid") == uid;
        EXPECT_TRUE(contact) << uid;
    }
}

// A minute of play, 1800 steps, is long enough for real kills. The number of normal_gold_gain
// events is the yardstick, so the test does not depend on how many enemies happen to fall.
TEST(SpiritBond, EveryCountedFieldKillCountsForEachSlottedSpiritWithoutARevision) {
    PartyFight p;
    p.c().normal_action.reset();
    for (int step = 0; step < 1800; ++step)
        p.g().tick(1.0 / 30.0);
    const size_t kills = p.cg.events("normal_gold_gain").size();
    ASSERT_GT(kills, 0u);
    const Dict &mastery = json::rec(json::rec(p.stored(), "development"), "mastery");
    for (const char *id : {DAWN, TIDE, CROWN}) {
        SCOPED_TRACE(id);
        // Each slotted spirit gets the full count and not a share of it, and bond experience grows
        // by one per kill alongside.
        EXPECT_EQ(json::whole(json::rec(mastery, id), "kills"), int64_t(kills));
        EXPECT_EQ(json::whole(json::rec(mastery, id), "bond_xp"), int64_t(kills));
    }
    EXPECT_EQ(json::whole(p.stored(), "revision"), 0);
    EXPECT_TRUE(p.lanterns().valid(p.g().state()));
}

// The bond is counted inside the gold hook, so it is earned even though no gold spirit is slotted.
// Each row but the first spoils one condition and expects no kill.
TEST(SpiritBond, OnlyADeadNormalEnemyOfALiveFieldFightCounts) {
    struct Row {
        const char *what;
        std::function<void(PartyFight &, Enemy &)> make;
        int64_t kills;
    };
    const std::vector<Row> rows = {
        {"a normal kill", [](PartyFight &, Enemy &) {}, 1},
        {"an enemy still standing", [](PartyFight &, Enemy &e) { e.hp = 1.0; }, 0},
        {"a boss", [](PartyFight &, Enemy &e) { e.boss = true; }, 0},
        {"the field chest", [](PartyFight &, Enemy &e) { e.field_chest = true; }, 0},
        {"a dungeon", [](PartyFight &p, Enemy &) { p.c().mode = FightMode::Dungeon; }, 0},
        {"paused", [](PartyFight &p, Enemy &) { p.c().paused = true; }, 0},
        {"a broken record",
         [](PartyFight &p, Enemy &) { json::rec_mut(p.g().state(), "bound_lanterns")["slots"] = List{DAWN}; },
         0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        PartyFight p;
        // The kill is made acceptable first and then spoiled by the row, so the cycle's
        // bookkeeping is right in each case and only the named condition can refuse it.
        Enemy enemy = accepted_kill(p, "e3");
        row.make(p, enemy);
        // The returned bonus is ignored; what matters is what the call writes into the mastery
        // record.
        bound_lanterns::normal_gold_bonus(p.g(), enemy, 30.0);
        const Dict &mastery = json::rec(json::rec(p.stored(), "development"), "mastery");
        EXPECT_EQ(json::whole(json::rec(mastery, DAWN), "kills"), row.kills);
    }

    // A record from before spirit growth earns on its read form, which it then stores.
    PartyFight p;
    Dict older = p.stored();
    older.erase("development");
    p.g().state()["bound_lanterns"] = older;
    Enemy enemy = accepted_kill(p, "e4");
    bound_lanterns::normal_gold_bonus(p.g(), enemy, 30.0);
    EXPECT_EQ(
        json::whole(json::rec(json::rec(json::rec(p.stored(), "development"), "mastery"), TIDE), "kills"), 1);
    EXPECT_TRUE(p.lanterns().valid(p.g().state()));
}

TEST(SpiritRoles, OnlyTheFirstSlottedHealthSupportCountsAndThePartnerSlotAddsATenth) {
    // The health spirit's base 0.06 at rarity 5 grows by 0.075 with the rarity axis.
    const double base = 0.06 * 1.075;
    struct Case {
        const char *what;
        List party;
        double bonus;
    };
    const Dict halo{{"id", "spirit_dawn_halo"}, {"rarity", 5}};
    const Dict crown{{"id", CROWN}, {"rarity", 5}};
    const Dict weak_halo{{"id", "spirit_dawn_halo"}, {"rarity", 4}};
    // The party order decides the slots, so placing the crown spirit first moves the health spirit
    // to slot 1 and takes away the tenth. At rarity 4 the bonus is 0, not a smaller one.
    const Case cases[] = {
        {"in the partner slot", List{halo, crown}, base * 1.1},
        {"in a later slot", List{crown, halo}, base},
        {"below Legendary", List{crown, weak_halo}, 0.0},
        {"not slotted", List{crown}, 0.0},
    };
    for (const Case &c : cases) {
        PartyFight p(false);
        // The slot list is filled up with empty names to its full length, because a list that is
        // too short makes the record invalid.
        bind_spirits(p.g(), c.party, [](Dict &d) {
            List &slots = d["slots"].as_array();
            slots.resize(BoundLanterns::SLOT_COUNT, Value(""));
        });
        SaveCheck check;
        // Validity is checked first with its reason, so a badly built party is reported as such
        // and not as a wrong bonus.
        ASSERT_TRUE(p.lanterns().valid(p.g().state(), check)) << c.what << ": " << check.reason;
        EXPECT_NEAR(p.lanterns().health_bonus(p.g().state()), c.bonus, 1e-12) << c.what;
    }
}

// Two castable skills, one of them the one the spirits never boost.
void castable_skills(fixture::Root &root) {
    // The skills are added to the content document before the game reads it. Their cooldown of 8
    // seconds is the full length that the recovery test reckons with.
    List &skills = root.doc("data/skills.json")["skills"].as_array();
    for (const char *id : {"skill_22", "skill_06"})
        skills.emplace_back(Dict{{"id", id},
                                 {"prototype", true},
                                 {"name_en", id},
                                 {"element", "fire"},
                                 {"unlock", "stage_01_01"},
                                 {"cooldown_seconds", 8.0},
                                 {"rank_max", 10},
                                 {"params", Dict{}}});
}

TEST(SpiritDamage, TheHighHealthBonusNeedsTheSwingsOwnHitOrACastableSkillAboveSeventyPercent) {
    // The crown spirit's high-HP bonus at rarity 5: 0.03 grown by 0.075.
    const double percent = 0.03 * 1.075 * 100.0;
    struct Case {
        const char *what;
        double hp;
        std::string target;
        const char *normal_uid;
        const char *skill_uid;
        const char *skill_id;
        bool immune;
        bool bonus;
    };
    // The limit is strict: 70.01 of 100 earns the bonus and 70.0 does not. A skill hit ignores the
    // swing's target, but its uid must be the skill's id with a number, so "skill_22_3:mark" and
    // "burn_3" both fail.
    const Case cases[] = {
        {"the swing at full health", 100.0, "e9", SWING, "", "", false, true},
        {"just above seventy percent", 70.01, "e9", SWING, "", "", false, true},
        {"at exactly seventy percent", 70.0, "e9", SWING, "", "", false, false},
        {"immune to health ratios", 100.0, "e9", SWING, "", "", true, false},
        {"a splash on another enemy", 100.0, "e1", SWING, "", "", false, false},
        {"an older swing", 100.0, "e9", "normal_6", "", "", false, false},
        {"a castable skill", 100.0, "e1", "", "skill_22_3", "skill_22", false, true},
        {"a skill's mark", 100.0, "e1", "", "skill_22_3:mark", "skill_22", false, false},
        {"the excluded skill", 100.0, "e1", "", "skill_06_3", "skill_06", false, false},
        {"not a skill action", 100.0, "e1", "", "burn_3", "skill_22", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PartyFight p(true, castable_skills);
        // If the content edit had not taken effect, the excluded skill would get no bonus merely
        // for being unknown, so its presence is checked first.
        ASSERT_TRUE(p.g().data()->skills.contains("skill_06"));
        p.c().normal_action->target_uid = c.target;
        Enemy enemy;
        enemy.uid = "e9";
        enemy.hp = c.hp;
        enemy.max_hp = 100.0;
        if (c.immune)
            enemy.hp_ratio_immune = true;
        const double amount = 4000.0;
        // The damage and the factor are two separate hooks, and both must agree on whether the
        // bonus applies.
        const double expected = c.bonus ? reference_math::big_damage_bonus(amount, percent) : amount;
        EXPECT_DOUBLE_EQ(bound_lanterns::damage_after_critical(p.g(), enemy, amount, c.normal_uid,
                                                               c.skill_uid, c.skill_id),
                         expected);
        EXPECT_NEAR(bound_lanterns::damage_factor(p.g(), enemy, c.normal_uid, c.skill_uid, c.skill_id),
                    c.bonus ? reference_math::damage_bonus_factor(percent) : 1.0, 1e-12);
    }
}

// The hit would earn the bonus, as the swing aims at a full-health e9. The pause, the fallen hero
// and the chest each take it away in turn.
TEST(SpiritDamage, NoBonusOutsideALiveFight) {
    PartyFight p;
    p.c().normal_action->target_uid = "e9";
    Enemy enemy;
    enemy.uid = "e9";
    enemy.hp = enemy.max_hp = 100.0;
    p.c().paused = true;
    EXPECT_DOUBLE_EQ(bound_lanterns::damage_after_critical(p.g(), enemy, 4000.0, SWING, "", ""), 4000.0);
    // Each condition is put right before the next is set, so every check fails for one reason
    // alone. The hero gets health back below for the same purpose.
    p.c().paused = false;
    p.c().hero_hp = 0.0;
    EXPECT_DOUBLE_EQ(bound_lanterns::damage_after_critical(p.g(), enemy, 4000.0, SWING, "", ""), 4000.0);
    p.c().hero_hp = 50.0;
    enemy.field_chest = true;
    EXPECT_DOUBLE_EQ(bound_lanterns::damage_after_critical(p.g(), enemy, 4000.0, SWING, "", ""), 4000.0);
}

TEST(SpiritDamage, SkillDamageRolesSplitBetweenBossesAndTheRest) {
    // At rarity 5 both grow 0.04 by 0.075; the storm spirit sits in the partner slot.
    const double normal_percent = 0.04 * 1.075 * 1.1 * 100.0;
    // In numbers, 0.04 x 1.075 = 0.043 gives 4.3 percent for bosses, and the partner slot lifts
    // the other spirit to 4.73 percent.
    const double boss_percent = 0.04 * 1.075 * 100.0;
    struct Case {
        const char *what;
        bool boss;
        bool guardian;
        const char *normal_uid;
        double percent;
    };
    // A stage guardian counts with the bosses even though its boss flag is off. The swing row
    // expects the plain amount, because both roles act on skill damage only.
    const Case cases[] = {
        {"a skill on a normal enemy", false, false, "", normal_percent},
        {"a skill on a boss", true, false, "", boss_percent},
        {"a skill on a stage guardian", false, true, "", boss_percent},
        {"the swing on a normal enemy", false, false, SWING, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PartyFight p(false, castable_skills);
        // List order is slot order: the storm spirit, for normal enemies, goes into slot 0 and the
        // stone spirit, for bosses, into slot 1.
        bind_spirits(p.g(),
                     List{Dict{{"id", "spirit_storm_kite"}, {"rarity", 5}},
                          Dict{{"id", "spirit_stone_lantern"}, {"rarity", 5}}},
                     [](Dict &d) { d["slots"].as_array().resize(BoundLanterns::SLOT_COUNT, Value("")); });
        p.c().normal_action->target_uid = "e9";
        Enemy enemy;
        enemy.uid = "e9";
        enemy.boss = c.boss;
        enemy.stage_guardian = c.guardian;
        // Half health: the high-health bonus stays out of it.
        enemy.hp = 50.0;
        enemy.max_hp = 100.0;
        const double amount = 4000.0;
        const double expected =
            c.percent > 0.0 ? reference_math::big_damage_bonus(amount, c.percent) : amount;
        // A row without a swing uid is sent as a skill hit, and a row with one gets an empty skill
        // uid, so exactly one of the two sources is named.
        EXPECT_DOUBLE_EQ(bound_lanterns::damage_after_critical(p.g(), enemy, amount, c.normal_uid,
                                                               *c.normal_uid ? "" : "skill_22_3", "skill_22"),
                         expected);
    }
}

TEST(SpiritFreeze, AFrozenEnemyActsOnlyInThePartOfTheStepAfterItsFreeze) {
    PartyFight p;
    Enemy frozen;
    frozen.uid = "e1";
    frozen.hp = frozen.max_hp = 100.0;
    frozen.spirit_freeze_remaining = 0.5;
    // Copying the frozen enemy and clearing only the freeze leaves the two alike in everything
    // else but their uid.
    Enemy free = frozen;
    free.uid = "e2";
    free.spirit_freeze_remaining.reset();
    p.c().enemies = {frozen, free};
    // Steps of 0.2 s: held whole, held whole, then free for the last 0.1 s.
    const double shares[] = {0.0, 0.0, 0.1, 0.2};
    for (const double share : shares) {
        // The step has to come before enemy_delta, since it is what works out each enemy's share.
        // From 0.5 the freeze falls to 0.3, then 0.1; the third step is held for 0.1 and free for
        // 0.1, and the fourth is whole.
        p.lanterns().tick(p.g(), 0.2);
        EXPECT_NEAR(bound_lanterns::enemy_delta(p.g(), p.c().enemies[0], 0.2), share, 1e-12);
        EXPECT_DOUBLE_EQ(bound_lanterns::enemy_delta(p.g(), p.c().enemies[1], 0.2), 0.2);
    }
    // A spent freeze and an enemy no freeze touched keep no marks, so their records stay as without spirits.
    for (const Enemy &e : p.c().enemies) {
        // Both marks are optional values that must be empty again, not zero, once the freeze is
        // over.
        EXPECT_FALSE(e.spirit_freeze_remaining) << e.uid;
        EXPECT_FALSE(e.spirit_ai_delta) << e.uid;
    }
    // A share is never above the step nor below 0, and a missing one is the whole step.
    Enemy odd;
    // Shares are set by hand to values no step should give: 9.0 is brought down to the step of 0.2
    // and -1.0 up to 0.
    odd.spirit_ai_delta = 9.0;
    EXPECT_DOUBLE_EQ(bound_lanterns::enemy_delta(p.g(), odd, 0.2), 0.2);
    odd.spirit_ai_delta = -1.0;
    EXPECT_DOUBLE_EQ(bound_lanterns::enemy_delta(p.g(), odd, 0.2), 0.0);
    odd.spirit_ai_delta.reset();
    EXPECT_DOUBLE_EQ(bound_lanterns::enemy_delta(p.g(), odd, 0.2), 0.2);
}

namespace {

// A fight with `party` ({id, rarity} rows) slotted in order, the swing SWING fired at "e1".
struct RoleFight : PartyFight {
    // The base is built without its party and the given one is bound instead. The stage's own
    // enemies are removed, so each target is one the test adds.
    explicit RoleFight(const List &party, void (*edit)(fixture::Root &) = nullptr) : PartyFight(false, edit) {
        bind_spirits(g(), party,
                     [](Dict &d) { d["slots"].as_array().resize(BoundLanterns::SLOT_COUNT, Value("")); });
        c().normal_action->target_uid = "e1";
        c().enemies.clear();
    }
    // The reference points into the fight's enemy list, so after adding another enemy fetch the
    // earlier one again through enemy().
    Enemy &add(const char *uid, double hp, double max_hp, bool boss = false) {
        Enemy e;
        e.uid = uid;
        e.hp = hp;
        e.max_hp = max_hp;
        e.boss = boss;
        e.ledger = true;
        c().enemies.push_back(e);
        return c().enemies.back();
    }
    // The lookup result is used without a check, so the uid has to be in the fight at that moment.
    Enemy &enemy(const char *uid) { return *g().fight().enemy_by_uid(uid); }
    // Returns 0 when no slotted spirit has the role, so tests check that the value is above 0
    // before building an expectation on it.
    double value_of(const char *role) {
        for (const spirit_role_rules::ActiveRole &row : spirit_role_rules::active(lanterns(), g().state()))
            if (row.role == role)
                return row.value;
        return 0.0;
    }
};

// A single spirit lands in slot 0, the partner slot, so its value includes the partner tenth where
// that applies. Rarity 5 is needed for its role to be active.
List one(const char *id) {
    return List{Dict{{"id", id}, {"rarity", 5}}};
}

constexpr const char *GALE = "spirit_gale_feather";
constexpr const char *VENOM = "spirit_venom_lamp";
constexpr const char *DUSK = "spirit_dusk_shade";
constexpr const char *FROST = "spirit_frost_wisp";
constexpr const char *GOLD = "spirit_gold_firefly";
constexpr const char *TIDE_ORB = "spirit_tide_orb";

} // namespace

TEST(SpiritCuts, AnOpeningCutTakesItsShareOfAFullHealthNormalEnemyBeforeItsFirstHit) {
    struct Case {
        const char *what;
        double hp;
        bool boss;
        bool immune;
        bool cut;
    };
    // The cut needs exactly full health. An enemy 50 points short of 1000050 is treated as already
    // hurt and gets none, and a boss or an immune enemy gets none even at full health.
    const Case cases[] = {
        {"a full-health normal enemy", 1000050.0, false, false, true},
        {"one already hurt by a poison tick", 1000000.0, false, false, false},
        {"a boss", 1000050.0, true, false, false},
        {"an enemy that shrugs off spirit cuts", 1000050.0, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RoleFight p(one(GALE));
        Enemy &e = p.add("e1", c.hp, 1000050.0, c.boss);
        e.spirit_hp_cut_immune = c.immune;
        // The value is a fraction while the reference function takes percent, hence the factor of
        // 100 in the expected cut.
        const double value = p.value_of("first_hit_hp_cut");
        ASSERT_GT(value, 0.0);
        bound_lanterns::before_normal(p.g(), p.enemy("e1"), SWING, 40.0);
        const double cut = c.cut ? reference_math::big_hp_percent(1000050.0, value * 100.0) : 0.0;
        EXPECT_DOUBLE_EQ(p.enemy("e1").hp, c.hp - cut);
        EXPECT_EQ(p.cg.events("spirit_proc").size(), c.cut ? 1u : 0u);
        // The ledger keeps spirit damage under "spirit:" and the spirit's id, and the entry must
        // equal the health actually taken. Cases without a cut read the default of 0.
        EXPECT_EQ(json::num(p.c().damage_ledger, std::string("spirit:") + GALE, 0.0), cut);
        if (c.cut) {
            // The proc names the first plan of this fight, which shows that the cut passed through
            // the plan queue and did not touch health directly.
            const Dict proc = p.cg.events("spirit_proc")[0];
            EXPECT_EQ(json::text(proc, "role"), "first_hit_hp_cut");
            EXPECT_EQ(json::text(proc, "plan_uid"), "spirit_plan_1");
            bool spirit_hit = false;
            for (const Dict &hit : p.cg.events("hit"))
                spirit_hit = spirit_hit || json::text(hit, "damage_origin") == "spirit";
            EXPECT_TRUE(spirit_hit);
        }
        // The first hit is used up, whatever it did: the next one cuts nothing.
        p.enemy("e1").hp = 1000050.0;
        // Health is put back to full first, so only the spent first hit can stop a second cut.
        // This holds also for the enemy whose first hit came while it was hurt.
        bound_lanterns::before_normal(p.g(), p.enemy("e1"), SWING, 40.0);
        EXPECT_DOUBLE_EQ(p.enemy("e1").hp, 1000050.0);
    }
}

TEST(SpiritCuts, AFinisherTakesTheRestOfANormalEnemyAtOrBelowItsShareOncePerSwing) {
    struct Case {
        const char *what;
        double hp;
        bool boss;
        bool immune;
        double dealt;
        bool finished;
    };
    // With 1000 maximum health, 30 is 3 percent and falls within the finisher's share, while 100
    // is 10 percent and does not. The swing must also have dealt something, so 0 damage finishes
    // nobody.
    const Case cases[] = {
        {"a normal enemy at 3%", 30.0, false, false, 5.0, true},
        {"one at 10%", 100.0, false, false, 5.0, false},
        {"a boss at 3%", 30.0, true, false, 5.0, false},
        {"an enemy that shrugs off executes", 30.0, false, true, 5.0, false},
        {"a swing that dealt nothing", 30.0, false, false, 0.0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RoleFight p(one(VENOM));
        Enemy &e = p.add("e1", c.hp, 1000.0, c.boss);
        e.execute_immune = c.immune;
        // The hook runs after the hit and judges the health as it stands, so the 5 dealt is not
        // taken off again.
        bound_lanterns::after_normal(p.g(), p.enemy("e1"), SWING, c.dealt);
        EXPECT_DOUBLE_EQ(p.enemy("e1").hp, c.finished ? 0.0 : c.hp);
        EXPECT_EQ(p.cg.events("spirit_proc").size(), c.finished ? 1u : 0u);
    }
    // The same swing's second after-hit step does nothing; the next swing's does.
    RoleFight p(one(VENOM));
    p.add("e1", 100.0, 1000.0);
    // At 100 health nothing is finished, yet the swing has now had its one chance. That is why
    // dropping the enemy to 30 does not help until normal_8 comes.
    bound_lanterns::after_normal(p.g(), p.enemy("e1"), SWING, 5.0);
    p.enemy("e1").hp = 30.0;
    bound_lanterns::after_normal(p.g(), p.enemy("e1"), SWING, 5.0);
    EXPECT_DOUBLE_EQ(p.enemy("e1").hp, 30.0);
    p.swing("normal_8");
    // The new swing came without a target, so it is aimed at e1 again before its after-hit step.
    p.c().normal_action->target_uid = "e1";
    bound_lanterns::after_normal(p.g(), p.enemy("e1"), "normal_8", 5.0);
    EXPECT_DOUBLE_EQ(p.enemy("e1").hp, 0.0);
}

TEST(SpiritCuts, APlanIsDueOnlyInTheStepThatQueuedItAndOnlyOnce) {
    RoleFight p(one(VENOM));
    p.add("e1", 30.0, 1000.0);
    // The row is taken from the live roles, and `at` fails loudly if the finisher is not active.
    const spirit_role_rules::ActiveRole row = spirit_role_rules::active(p.lanterns(), p.g().state()).at(0);
    const std::string first = spirit_role_rules::queue_hp(p.g(), row, p.enemy("e1"), "periodic");
    EXPECT_EQ(first, "spirit_plan_1");
    // Moving the fight's clock by one step makes the queued plan stale, so consuming it gives
    // nothing although it was never used.
    p.c().elapsed += 1.0 / 30.0;
    EXPECT_FALSE(bound_lanterns::consume_hp_plan(p.g(), first));
    // An execute plan of the step, taken once; a replaced swing voids the next.
    p.enemy("e1").spirit_last_normal_uid = SWING;
    const std::string second = spirit_role_rules::queue_hp(p.g(), row, p.enemy("e1"), "execute");
    EXPECT_EQ(second, "spirit_plan_2");
    const std::optional<SpiritHpPlan> plan = bound_lanterns::consume_hp_plan(p.g(), second);
    ASSERT_TRUE(plan);
    // An execute plan asks for all the health left, here the enemy's 30, and not for a share of
    // its maximum.
    EXPECT_DOUBLE_EQ(plan->amount, 30.0);
    EXPECT_TRUE(plan->execute);
    EXPECT_FALSE(bound_lanterns::consume_hp_plan(p.g(), second));
    // The plan belongs to the swing it was queued under. Once normal_9 replaces that swing, the
    // plan is void even within the same step.
    const std::string third = spirit_role_rules::queue_hp(p.g(), row, p.enemy("e1"), "execute");
    p.swing("normal_9");
    EXPECT_FALSE(bound_lanterns::consume_hp_plan(p.g(), third));
    // The step's start empties what is left.
    const std::string fourth = spirit_role_rules::queue_hp(p.g(), row, p.enemy("e1"), "execute");
    spirit_role_rules::tick(p.lanterns(), p.g(), 1.0 / 30.0);
    EXPECT_TRUE(p.c().lanterns->hp_plans.pending.empty());
    EXPECT_FALSE(bound_lanterns::consume_hp_plan(p.g(), fourth));
    // Four plans were queued, and the counter keeps counting when plans are taken, voided or
    // emptied, so no plan name comes back within the fight.
    EXPECT_EQ(p.c().lanterns->hp_plans.sequence, 4);
}

// With only a normal enemy present, the spirit does not spend its turn: the cooldown stays at 0
// and is ready as soon as a boss appears.
TEST(SpiritCuts, APeriodicCutWaitsForABossAndRestartsItsCooldownEachPeriod) {
    RoleFight p(one(DUSK));
    p.add("e1", 100.0, 100.0);
    spirit_role_rules::tick(p.lanterns(), p.g(), 1.0 / 30.0);
    EXPECT_DOUBLE_EQ(p.cooldown(DUSK), 0.0);
    EXPECT_DOUBLE_EQ(p.enemy("e1").hp, 100.0);
    p.add("b1", 1000050.0, 1000050.0, true);
    const double value = p.value_of("remaining_hp_boss");
    spirit_role_rules::tick(p.lanterns(), p.g(), 1.0 / 30.0);
    // The boss is at full health, so the share of its remaining health can be worked out from
    // 1000050 here.
    const double cut = reference_math::big_hp_percent(1000050.0, value * 100.0);
    ASSERT_GT(cut, 0.0);
    EXPECT_DOUBLE_EQ(p.enemy("b1").hp, 1000050.0 - cut);
    EXPECT_DOUBLE_EQ(json::num(p.c().damage_ledger, std::string("spirit:") + DUSK, 0.0), cut);
    EXPECT_DOUBLE_EQ(p.cooldown(DUSK), 20.0);
    // While the cooldown runs nothing more; a boss that shrugs off cuts takes nothing, the cooldown
    // restarts all the same.
    spirit_role_rules::tick(p.lanterns(), p.g(), 1.0 / 30.0);
    EXPECT_DOUBLE_EQ(p.enemy("b1").hp, 1000050.0 - cut);
    p.enemy("b1").spirit_hp_cut_immune = true;
    // The cooldown is ended by hand, so the next step is a due one and the missing cut can only
    // come from the immunity.
    p.set_cooldown(DUSK, 0.0);
    spirit_role_rules::tick(p.lanterns(), p.g(), 1.0 / 30.0);
    EXPECT_DOUBLE_EQ(p.enemy("b1").hp, 1000050.0 - cut);
    EXPECT_DOUBLE_EQ(p.cooldown(DUSK), 20.0);
    EXPECT_TRUE(p.lanterns().valid(p.g().state()));
}

TEST(SpiritFreeze, TheNearestEnemyFreezesOnceAnEncounterAtItsEighthSecond) {
    RoleFight p(one(FROST));
    // The farther enemy, 30 away, is added first, and the nearer, 10 away, second, so picking the
    // first in the list would fail.
    p.add("e1", 100.0, 100.0).position = {p.c().hero_position.x + 30.0, p.c().hero_position.y};
    p.add("e2", 100.0, 100.0).position = {p.c().hero_position.x + 10.0, p.c().hero_position.y};
    const double duration = p.value_of("one_enemy_clock_freeze");
    ASSERT_GT(duration, 0.1);
    // The role step is called directly with a long delta to reach 7.98 in one go; lanterns().tick
    // refuses steps this long.
    spirit_role_rules::tick(p.lanterns(), p.g(), 7.98);
    EXPECT_FALSE(p.enemy("e2").spirit_freeze_remaining);
    EXPECT_TRUE(p.cg.events("spirit_proc").empty());
    // The step ending at 8.02 holds the enemy for the duration less the 0.02 s already past.
    spirit_role_rules::tick(p.lanterns(), p.g(), 0.04);
    ASSERT_TRUE(p.enemy("e2").spirit_freeze_remaining);
    EXPECT_NEAR(*p.enemy("e2").spirit_freeze_remaining, duration - 0.02, 1e-12);
    // Of the 0.04 seconds, the first 0.02 pass before the eighth second and stay the enemy's own.
    // The other 0.02 are held and already taken off the freeze.
    EXPECT_NEAR(bound_lanterns::enemy_delta(p.g(), p.enemy("e2"), 0.04), 0.02, 1e-12);
    EXPECT_FALSE(p.enemy("e1").spirit_freeze_remaining);
    ASSERT_EQ(p.cg.events("spirit_proc").size(), 1u);
    EXPECT_EQ(json::text(p.cg.events("spirit_proc")[0], "target_uid"), "e2");
    // The event reports the full duration, not the part left at the end of the step.
    EXPECT_NEAR(json::num(p.cg.events("spirit_proc")[0], "duration"), duration, 1e-12);
    // A new wave of the same encounter gets no second freeze.
    p.add("e3", 100.0, 100.0);
    spirit_role_rules::tick(p.lanterns(), p.g(), 10.0);
    EXPECT_EQ(p.cg.events("spirit_proc").size(), 1u);

    // A boss gets half, and a new stage starts the clock again.
    p.c().enemies.clear();
    p.add("b1", 100.0, 100.0, true);
    p.c().stage = 2;
    // The step ends exactly on the eighth second, so nothing of the freeze has run yet and the
    // boss shows its whole half.
    spirit_role_rules::tick(p.lanterns(), p.g(), 8.0);
    ASSERT_TRUE(p.enemy("b1").spirit_freeze_remaining);
    EXPECT_NEAR(*p.enemy("b1").spirit_freeze_remaining, duration / 2.0, 1e-12);
}

TEST(SpiritRecovery, SkillRecoveryShortensRunningSkillCooldownsByItsShareEachPeriod) {
    RoleFight p(one(TIDE_ORB), castable_skills);
    p.g().state()["skill_slots"] = List{"skill_22"};
    // The skill has 6 of its 8 seconds left. The recovery takes a share of the full 8, not of the
    // 6, hence 6.0 - 8.0 x value.
    p.c().skills_cooldown["skill_22"] = 6.0;
    const double value = p.value_of("cooldown_progress");
    spirit_role_rules::tick(p.lanterns(), p.g(), 1.0 / 30.0);
    EXPECT_NEAR(json::num(p.c().skills_cooldown, "skill_22"), 6.0 - 8.0 * value, 1e-12);
    EXPECT_DOUBLE_EQ(p.cooldown(TIDE_ORB), 15.0);
    // A catalogue skill's running cooldown falls by the same share of its own full length.
    p.c().catalogue.emplace().cd["skill_22"] = 5.0;
    p.set_cooldown(TIDE_ORB, 0.0);
    spirit_role_rules::tick(p.lanterns(), p.g(), 1.0 / 30.0);
    EXPECT_NEAR(p.c().catalogue->cd["skill_22"], 5.0 - p.g().skill_cooldown("skill_22") * value, 1e-12);
    EXPECT_EQ(p.cg.events("spirit_proc").size(), 1u);
    // Never below 0, and a ready skill stays as it is.
    p.c().skills_cooldown["skill_22"] = 0.01;
    // With 0.01 left, the reduction is larger than the rest, and the result has to stop at 0.
    p.set_cooldown(TIDE_ORB, 0.0);
    spirit_role_rules::tick(p.lanterns(), p.g(), 1.0 / 30.0);
    EXPECT_DOUBLE_EQ(json::num(p.c().skills_cooldown, "skill_22"), 0.0);
}

namespace {
// A fixed reward seed, so which rewards double is the same in every run.
void fix_seed(PartyFight &p) {
    Dict &stored = json::rec_mut(p.g().state(), "bound_lanterns");
    // A record without its growth part is first replaced by the form the game reads, because the
    // seed lives in that part. Call this before any roll, as the rolls depend on it.
    if (!stored.contains("development"))
        stored = p.lanterns()._saved(p.g().state());
    json::rec_mut(stored, "development")["reward_seed"] = std::string(64, 'a');
}
} // namespace

// The test makes the same roll with the same key as the game, so each kill's outcome is known
// beforehand. A win returns the kill's own gold once more, 30 for 30.
TEST(SpiritRewards, GoldDoublesOnTheSeededRollOncePerAcceptedFieldKill) {
    RoleFight p(one(GOLD));
    fix_seed(p);
    const double value = p.value_of("gold_double_proc");
    std::vector<std::string> doubled;
    for (int i = 0; i < 60; ++i) {
        const std::string uid = "e" + std::to_string(i);
        const Enemy e = accepted_kill(p, uid);
        const std::string key =
            "normal_gold:" + spirit_growth_rules::cycle_key(p.g()) + ":" + uid + ":" + std::string(GOLD);
        // The roll is read before the hook is called, from the record as it stands for this kill.
        // A roll below the role's value wins.
        const bool wins = spirit_role_rules::roll(p.stored(), key) < value;
        if (wins)
            doubled.push_back(uid);
        EXPECT_DOUBLE_EQ(bound_lanterns::normal_gold_bonus(p.g(), e, 30.0), wins ? 30.0 : 0.0) << uid;
        // The same kill again: no bonus, no second bond kill.
        EXPECT_DOUBLE_EQ(bound_lanterns::normal_gold_bonus(p.g(), e, 30.0), 0.0) << uid;
    }
    // Worked out apart from the game: the rolls of these three kills fall under the role's 0.035475.
    EXPECT_EQ(doubled, (std::vector<std::string>{"e23", "e52", "e56"}));
    // 120 calls were made, but only the 60 distinct kills count, so the repeat is refused for the
    // bond as well as for gold.
    EXPECT_EQ(
        json::whole(json::rec(json::rec(json::rec(p.stored(), "development"), "mastery"), GOLD), "kills"),
        60);
    // Outside the field nothing doubles and nothing is earned.
    const Enemy e = accepted_kill(p, "e_dungeon");
    // The kill was accepted by the field cycle; only the fight's mode has changed, and that alone
    // must refuse it.
    p.c().mode = FightMode::Dungeon;
    EXPECT_DOUBLE_EQ(bound_lanterns::normal_gold_bonus(p.g(), e, 1e9), 0.0);
    EXPECT_TRUE(p.lanterns().valid(p.g().state()));
}

TEST(SpiritRewards, WithAThousandReceiptsTheNextKillGetsNothingAndTheSaveStaysValid) {
    RoleFight p(one(GOLD));
    // A real kill goes first, so the receipts belong to the current cycle before they are filled
    // up around it.
    Enemy first = accepted_kill(p, "e_first");
    bound_lanterns::normal_gold_bonus(p.g(), first, 30.0);
    Dict &seen = json::rec_mut(
        json::rec_mut(json::rec_mut(json::rec_mut(p.g().state(), "bound_lanterns"), "development"),
                      "normal_receipts"),
        "seen");
    // The loop runs on the size, so the first kill's own receipt is included and the list ends
    // exactly at the limit.
    for (int i = 0; seen.size() < spirit_role_rules::RECEIPTS_MAX; ++i)
        seen["r" + std::to_string(i)] = true;
    const int64_t kills_before =
        json::whole(json::rec(json::rec(json::rec(p.stored(), "development"), "mastery"), GOLD), "kills");
    const Enemy late = accepted_kill(p, "e_late");
    // A full list refuses the kill instead of dropping an old receipt, which could let that old
    // kill be paid again. The bond count stays put too, so the kill is lost as a whole.
    EXPECT_DOUBLE_EQ(bound_lanterns::normal_gold_bonus(p.g(), late, 1e9), 0.0);
    const Dict &development = json::rec(p.stored(), "development");
    EXPECT_EQ(json::rec(json::rec(development, "normal_receipts"), "seen").size(),
              spirit_role_rules::RECEIPTS_MAX);
    EXPECT_EQ(json::whole(json::rec(json::rec(development, "mastery"), GOLD), "kills"), kills_before);
    EXPECT_TRUE(p.lanterns().valid(p.g().state()));
    // The next cycle starts the receipts again.
    json::rec_mut(p.g().state(), "field_cycle")["cycle"] = 1;
    // The cycle already has a stage, so accepted_kill keeps the new cycle number, and the receipts
    // shrink from the limit to this one kill.
    const Enemy next = accepted_kill(p, "e_next");
    bound_lanterns::normal_gold_bonus(p.g(), next, 30.0);
    EXPECT_EQ(json::rec(json::rec(json::rec(p.stored(), "development"), "normal_receipts"), "seen").size(),
              1u);
}

TEST(SpiritRoles, TheCompanionsSpiritBondRaisesTheRolesOfItsElementOnly) {
    // An earth spirit in the partner slot and a wind one beside it; the joined companion's bond is earth.
    RoleFight p(List{Dict{{"id", "spirit_stone_lantern"}, {"rarity", 5}}, Dict{{"id", GALE}, {"rarity", 5}}},
                [](fixture::Root &root) {
                    root.files["data/progression/companions_v2.json"] =
                        shipped_document("data/progression/companions_v2.json");
                });
    const double earth = p.value_of("boss_skill_damage");
    const double wind = p.value_of("first_hit_hp_cut");
    ASSERT_GT(earth, 0.0);
    // The companion is added to a copy of the state, and compute_active is handed that copy, so
    // the live game and the values read above stay as they were.
    Dict state = p.g().state();
    state["oath_companions"] = Dict{{"owned", true}};
    state["companions_v2"] = Dict{{"levels", Dict{{"mara_bellwatch", Dict{{"oath_resonance", 10}}}}}};
    // The bond is asked from the companion rules rather than written down here, so the test holds
    // when the shipped numbers change, as long as the bond is above 0.
    const double bond = json::num(companions_v2::totals(p.g(), state), "spirit_bond:earth", 0.0);
    ASSERT_GT(bond, 0.0);
    const std::vector<spirit_role_rules::ActiveRole> rows =
        spirit_role_rules::compute_active(p.lanterns(), state, json::rec(state, "bound_lanterns"));
    ASSERT_EQ(rows.size(), 2u);
    // The rows come in slot order: the earth spirit first, raised by one plus the bond, and the
    // wind spirit second with its value unchanged.
    EXPECT_DOUBLE_EQ(rows[0].value, earth * (1.0 + bond));
    EXPECT_DOUBLE_EQ(rows[1].value, wind);
}

TEST(SpiritRewards, AFieldChestsXpDoublesOnItsRollOncePerChest) {
    RoleFight p(one("spirit_sage_candle"));
    fix_seed(p);
    const double value = p.value_of("xp_double_proc");
    ASSERT_GT(value, 0.0);
    Dict &cycle = json::rec_mut(p.g().state(), "field_cycle");
    cycle["stage"] = p.c().stage;
    cycle["run"] = 1;
    // Before the cycle's kills are in and the chest stands, nothing.
    EXPECT_DOUBLE_EQ(bound_lanterns::chest_xp_bonus(p.g(), 50.0), 0.0);
    // This is far more than any target the cycle asks for, so the kills are in. The bonus is still
    // 0 because the fight has not entered the chest phase.
    json::rec_mut(p.g().state(), "field_cycle")["kills"] = 100000;
    ASSERT_GT(json::whole(p.g().field_cycle_snapshot(), "target"), 0);
    EXPECT_DOUBLE_EQ(bound_lanterns::chest_xp_bonus(p.g(), 50.0), 0.0);
    p.c().enter(EncounterPhase::Chest);
    // Each cycle's chest is one receipt; the bonus follows its roll.
    std::vector<int64_t> doubled;
    for (int64_t c = 0; c < 90; ++c) {
        // Changing only the cycle number makes a new chest each time, while the kill count and the
        // phase stay good for all 90.
        json::rec_mut(p.g().state(), "field_cycle")["cycle"] = c;
        // The receipt is kept without the spirit's name, and the roll adds it to the key. One
        // chest is thus settled once, whichever spirit rolled for it.
        const std::string key = "chest_xp:" + spirit_growth_rules::cycle_key(p.g());
        const bool wins = spirit_role_rules::roll(p.stored(), key + ":spirit_sage_candle") < value;
        if (wins)
            doubled.push_back(c);
        EXPECT_DOUBLE_EQ(bound_lanterns::chest_xp_bonus(p.g(), 50.0), wins ? 50.0 : 0.0) << c;
        EXPECT_EQ(json::text(json::rec(p.stored(), "development"), "chest_receipt"), key);
        // The second call finds its own receipt and gives 0 even in the cycles that won.
        EXPECT_DOUBLE_EQ(bound_lanterns::chest_xp_bonus(p.g(), 50.0), 0.0) << c;
    }
    EXPECT_EQ(doubled, (std::vector<int64_t>{64, 83}));
    EXPECT_TRUE(p.lanterns().valid(p.g().state()));
}

TEST(SpiritDamage, TheDeadlineBurstAddsItsShareOnlyInABossFightsLastFiveSeconds) {
    struct Case {
        const char *what;
        double left;
        bool terminal;
        bool boss;
        bool bonus;
    };
    // The window includes 5.0 and leaves out 0: a boss fight with no time left, or past its limit,
    // gets nothing more.
    const Case cases[] = {
        {"five seconds left", 5.0, true, true, true},
        {"a hundredth left", 0.01, true, true, true},
        {"just over five seconds left", 5.01, true, true, false},
        {"no time left", 0.0, true, true, false},
        {"past the limit", -1.0, true, true, false},
        {"before the terminal encounter", 3.0, false, true, false},
        {"a normal enemy", 3.0, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RoleFight p(one("spirit_ember_moth"));
        const double share = p.value_of("deadline_burst");
        ASSERT_GT(share, 0.0);
        p.c().mode = FightMode::Trial;
        p.c().trial.seconds = 30.0;
        // The trial's own seconds must be what sets the limit, or the elapsed times below would
        // mean something else.
        ASSERT_DOUBLE_EQ(p.g().stage_boss_time_limit(), 30.0);
        // Five seconds left becomes 25.0 elapsed, 5.01 becomes 24.99 and one second past the limit
        // becomes 31.0.
        p.c().terminal_elapsed = 30.0 - c.left;
        if (c.terminal)
            p.c().enter(EncounterPhase::Terminal);
        // Half health: the high-health bonus stays out of it.
        Enemy &target = p.add("e1", 50.0, 100.0, c.boss);
        const double amount = 4000.0;
        // The share is added to the amount once, so the damage is 4000 + 4000 x share and the
        // factor 1 + share.
        EXPECT_DOUBLE_EQ(bound_lanterns::damage_after_critical(p.g(), target, amount, SWING, "", ""),
                         c.bonus ? amount + amount * share : amount);
        EXPECT_NEAR(bound_lanterns::damage_factor(p.g(), target, SWING, "", ""), c.bonus ? 1.0 + share : 1.0,
                    1e-12);
    }
}

TEST(SpiritFreeze, AHeldEnemyOrBossKeepsItsActionClocksForTheStep) {
    PartyFight p;
    p.c().enemies.clear();
    for (const char *uid : {"held", "free"}) {
        Enemy e;
        e.uid = uid;
        e.hp = e.max_hp = 100.0;
        // Standing at the hero's own x keeps both enemies within reach, so their running windup
        // goes on and movement plays no part.
        e.position.x = p.c().hero_position.x;
        e.contact_frontage = 30.0;
        e.windup = 0.3;
        e.attack_timer = 1.0;
        p.c().enemies.push_back(e);
    }
    // A share of 0 is set by hand, as if a freeze covered the whole step. The other enemy has no
    // share and gets the full 0.1, so its windup goes from 0.3 to 0.2.
    p.c().enemies[0].spirit_ai_delta = 0.0;
    FightProbe(p.g())._enemy_tick(0.1);
    const Enemy &held = *p.g().fight().enemy_by_uid("held");
    const Enemy &free = *p.g().fight().enemy_by_uid("free");
    ASSERT_TRUE(held.windup && free.windup);
    EXPECT_DOUBLE_EQ(*held.windup, 0.3);
    EXPECT_NEAR(*free.windup, 0.2, 1e-12);

    // A boss's pattern telegraph stands still the same way.
    for (const bool frozen : {true, false}) {
        SCOPED_TRACE(frozen ? "a held boss" : "a free boss");
        PartyFight f;
        Enemy boss;
        boss.uid = "b1";
        boss.id = "boss_a";
        boss.boss = true;
        boss.hp = boss.max_hp = 1000.0;
        boss.position.x = f.c().hero_position.x;
        if (frozen)
            boss.spirit_ai_delta = 0.0;
        f.c().enemies = {boss};
        // The telegraph names the same boss id and uid as the enemy placed above, so the step
        // treats it as that boss's running pattern.
        BossTelegraph &shown = f.c().boss_telegraph;
        shown.active = true;
        shown.index = 0;
        shown.pattern_id = "p1";
        shown.boss_id = "boss_a";
        shown.boss_uid = "b1";
        shown.duration = 2.0;
        shown.remaining = 1.0;
        FightProbe(f.g())._boss_tick(0.1);
        // One second was left, so a step of 0.1 cannot end the telegraph; a free boss goes to 0.9
        // and a held one stays at 1.0.
        ASSERT_TRUE(f.c().boss_telegraph.active);
        EXPECT_NEAR(f.c().boss_telegraph.remaining, frozen ? 1.0 : 0.9, 1e-12);
    }
}

TEST(SpiritRoles, ACompanionRecordThatAppearsOrGoesIsSeenByTheCachedRoles) {
    RoleFight p(one("spirit_stone_lantern"), [](fixture::Root &root) {
        root.files["data/progression/companions_v2.json"] =
            shipped_document("data/progression/companions_v2.json");
    });
    // Read once with neither companion record in the state, so the cache has found them missing.
    ASSERT_FALSE(p.g().state().contains("companions_v2"));
    // This read fills the cache with the plain value, so the later checks show whether the cache
    // notices the companion.
    const double plain = p.value_of("boss_skill_damage");
    ASSERT_GT(plain, 0.0);
    p.g().state()["oath_companions"] = Dict{{"owned", true}};
    p.g().state()["companions_v2"] =
        Dict{{"revision", 1}, {"levels", Dict{{"mara_bellwatch", Dict{{"oath_resonance", 10}}}}}};
    const double bond = json::num(companions_v2::totals(p.g(), p.g().state()), "spirit_bond:earth", 0.0);
    ASSERT_GT(bond, 0.0);
    // No spirit was changed and nothing was invalidated by hand; the new companion records alone
    // must bring the raised value.
    EXPECT_DOUBLE_EQ(p.value_of("boss_skill_damage"), plain * (1.0 + bond));
    // Gone again: the cached value is the one read afresh from the state as it stands.
    p.g().state().erase("companions_v2");
    const Dict &state = p.g().state();
    // compute_active works from the state passed to it, which makes it the measure for the cached
    // answer. The oath_companions record is still there, so the value is only required to be below
    // the bonded one, not equal to `plain`.
    const std::vector<spirit_role_rules::ActiveRole> rows =
        spirit_role_rules::compute_active(p.lanterns(), state, json::rec(state, "bound_lanterns"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_LT(rows[0].value, plain * (1.0 + bond));
    EXPECT_DOUBLE_EQ(p.value_of("boss_skill_damage"), rows[0].value);
}
