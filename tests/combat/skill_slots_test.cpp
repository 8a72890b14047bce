// The skill dock of the game state: capacity and the early opening of slots, slotting and clearing
// with their saves, the repair of the slot list, the locks, and what the dock reads of a skill.

#include "combat/catalogue_skill_runtime.h"
#include "combat/combat_state.h"
#include "save/game_saver.h"
#include "save/save_paths.h"
#include "support/analytics_recorder.h"
#include "support/game_probe.h"
#include "support/skill_content.h"

#include <gtest/gtest.h>

using namespace test_support;
namespace cat = catalogue_skill_runtime;

namespace {

using Op = FaultyFileSystem::Op;

// Turns the stored slot list into plain strings so that a whole dock can be compared at once. An
// empty string is a vacant slot and the length is kept, so {"skill_a", ""} and {"skill_a"} count
// as different docks.
std::vector<std::string> slots_of(const GameState &g) {
    std::vector<std::string> out;
    for (const Value &v : json::list(g.state(), "skill_slots"))
        out.emplace_back(v.get_string());
    return out;
}

// Skills of the content table only, beside the catalogue.
void table_skills(fixture::Root &root) {
    List &skills = root.doc("data/skills.json")["skills"].as_array();
    auto skill = [](const char *id, const char *element, Dict extra) {
        // These are defaults: the extra fields are written over them afterwards, so a row can
        // replace one of these keys as well as add its own.
        Dict row{{"id", id}, {"prototype", true}, {"element", element}, {"catalogue_element", "fire"}};
        for (const auto &kv : extra)
            row[kv.key()] = kv.value();
        return row;
    };
    // The lookup test reads this skill as cost 10 and cooldown 4, not the 5 and 2 written here,
    // while skill_t below keeps its 40 and 9. Changing these numbers therefore changes which of
    // the two outcomes is covered.
    skills.emplace_back(skill("skill_01", "fire",
                              Dict{{"name_en", "Fire Bolt"}, {"resource_cost", 5}, {"cooldown_seconds", 2}}));
    skills.emplace_back(skill("skill_t", "fire", Dict{{"resource_cost", 40}, {"cooldown_seconds", 9}}));
    skills.emplace_back(skill("skill_p", "fire", Dict{{"kind", "passive"}, {"resource_cost", 40}}));
    skills.emplace_back(
        skill("skill_c", "fire",
              Dict{{"activation_mode", "strike_charge"}, {"required_strikes", 4}, {"cooldown_seconds", 9}}));
}

TEST(SkillCapacity, LevelsEarnSlotsAndTheFloorKeepsThem) {
    SkillGame sg;
    GameState &g = sg.g();
    // The shipped progression opens three slots at level 1, then at 8, 15, 25, 40, 60, 85 and 120.
    struct Case {
        // The rows sit on both sides of a threshold: level 7 still has three slots and level 8 has
        // four, level 119 has nine and level 120 has ten. Level 0 keeps one slot, and no level
        // goes beyond ten.
        int64_t level, earned;
    } cases[] = {{0, 1}, {1, 3}, {7, 3}, {8, 4}, {119, 9}, {120, 10}, {100000, 10}};
    for (const Case &c : cases)
        EXPECT_EQ(g.fight().level_active_capacity(c.level), c.earned) << c.level;
    // Level 1 reaches neither 5 nor 6, so a plain count would give zero; one slot is the least a
    // hero has.
    GameProbe(g).active_slot_progression()["levels"] = List{5, 6};
    EXPECT_EQ(g.fight().level_active_capacity(1), 1);
    // All twelve entries are reached at level 1, yet the answer stops at ten.
    GameProbe(g).active_slot_progression()["levels"] = List(12, Value(1));
    EXPECT_EQ(g.fight().level_active_capacity(1), 10);

    // The capacity is the larger of the floor and the level's; the recalculation raises the floor.
    SkillGame fresh;
    GameState &h = fresh.g();
    // Level 1 earns three slots, so the floor of 4 wins; level 25 earns six, so the level wins.
    // Asking for the capacity writes nothing, which is why the floor still reads 4 until
    // recalculate() raises it to 6.
    h.state()["level"] = 1;
    h.state()["active_slot_floor"] = 4;
    EXPECT_EQ(h.active_skill_capacity(), 4);
    h.state()["level"] = 25;
    EXPECT_EQ(h.active_skill_capacity(), 6);
    EXPECT_EQ(json::whole(h.state(), "active_slot_floor"), 4);
    h.recalculate();
    EXPECT_EQ(json::whole(h.state(), "active_slot_floor"), 6);
    // Levels that open later (or a lower level) never take a slot away.
    h.state()["level"] = 1;
    // With this list level 1 earns a single slot. The answer of 6 can then come only from the
    // stored floor, which must not be lowered by a recalculation.
    GameProbe(h).active_slot_progression()["levels"] = List{1, 99, 99, 99, 99, 99, 99, 99, 99, 99};
    h.recalculate();
    EXPECT_EQ(h.active_skill_capacity(), 6);
    EXPECT_EQ(json::whole(h.state(), "active_slot_floor"), 6);
}

TEST(SkillCapacity, RequirementNamesTheOpeningLevel) {
    SkillGame sg;
    // The index counts from zero, so index 3 is the fourth slot, the one that level 8 opens. Valid
    // indexes run from 0 to 9; both neighbours of that range get a text instead of a level.
    EXPECT_EQ(sg.g().active_slot_requirement(0), "Lv. 1");
    EXPECT_EQ(sg.g().active_slot_requirement(3), "Lv. 8");
    EXPECT_EQ(sg.g().active_slot_requirement(9), "Lv. 120");
    EXPECT_EQ(sg.g().active_slot_requirement(-1), "Invalid slot");
    EXPECT_EQ(sg.g().active_slot_requirement(10), "Invalid slot");
}

TEST(SkillEarlyOpening, QuotesOnlyTheNextClosedSlot) {
    SkillGame sg;
    GameState &g = sg.g();
    // The table below relies on this: slots 0 to 2 are open, which makes 3 the next closed one and
    // 5 a slot with a closed one before it.
    ASSERT_EQ(g.active_skill_capacity(), 3);
    // The shipped prices: slot 3 costs 650 Hollow Jade, slot 5 costs 1500; slots 7 to 9 have none.
    struct Case {
        int64_t index;
        int64_t jade;
        bool ok;
        std::string message;
        int64_t cost;
    } cases[] = {
        {3, 650, true, "", 650},
        {3, 649, false, "Not enough Hollow Jade.", 650},
        {5, 99999, false, "Open the slots before it first.", 1500},
        {2, 99999, false, "This slot is already open.", -1},
        {7, 99999, false, "This slot cannot be opened.", -1},
        {-1, 99999, false, "This slot cannot be opened.", -1},
        {10, 99999, false, "This slot cannot be opened.", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        // The whole wallet is replaced for each row, so a balance never carries over into the next
        // case. With 650 the price is just met, with 649 it is missed by one.
        g.state()["wallets"] = Dict{{"hollow_jade", c.jade}};
        const Dict quote = g.active_slot_early_quote(c.index);
        EXPECT_EQ(json::flag(quote, "ok"), c.ok);
        EXPECT_EQ(json::text(quote, "message"), c.message);
        // The lookup falls back to -1 when the quote holds no cost. A slot that is merely too
        // expensive or out of turn still names its price, while an open or unpriced one does not.
        EXPECT_EQ(json::whole(quote, "cost", -1), c.cost);
        if (c.cost >= 0) {
            EXPECT_EQ(json::text(quote, "currency"), "hollow_jade");
        }
        if (c.index == 3) {
            EXPECT_EQ(json::whole(quote, "wallet"), c.jade);
            EXPECT_EQ(json::whole(quote, "index"), 3);
            // This is the level at which the slot would open by itself, not the hero's own level.
            EXPECT_EQ(json::whole(quote, "level"), 8);
        }
    }
    // A quote is no operation: nothing is said.
    EXPECT_TRUE(sg.f->rec.events.empty());
    EXPECT_EQ(sg.f->rec.changed, 0);
}

TEST(SkillEarlyOpening, BuysTheSlotAndSavesIt) {
    SkillGame sg;
    GameState &g = sg.g();
    // Saving has to be on before the purchase, because the test looks for the save file
    // afterwards.
    sg.saving_on();
    g.state()["wallets"] = Dict{{"hollow_jade", 1000}, {"diamond", 5}};
    Dict r = g.open_active_slot_early(3);
    EXPECT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "Skill slot 4 opened.");
    EXPECT_EQ(json::whole(r, "index"), 3);
    // 1000 less the price of 650 leaves 350. The purchase is recorded as a floor raised from 3 to
    // 4, not as a separate list of bought slots, so the capacity needs no other source.
    EXPECT_EQ(json::whole(json::rec(g.state(), "wallets"), "hollow_jade"), 350);
    EXPECT_EQ(json::whole(g.state(), "active_slot_floor"), 4);
    EXPECT_EQ(g.active_skill_capacity(), 4);
    EXPECT_EQ(sg.f->rec.events, std::vector<std::string>{"Skill slot 4 opened."});
    EXPECT_EQ(sg.f->rec.changed, 1);
    EXPECT_TRUE(sg.f->disk.exists(GameState::SAVE_FILE_NAME));

    // Refusals change nothing and say why.
    const Dict before = g.state();
    // The floor is now 4, so index 3 counts as open. Index 4 has become the next one in turn, and
    // the refusal moves on to the 350 left in the wallet.
    EXPECT_EQ(json::text(g.open_active_slot_early(3), "message"), "This slot is already open.");
    EXPECT_EQ(json::text(g.open_active_slot_early(4), "message"), "Not enough Hollow Jade.");
    EXPECT_EQ(g.state(), before);
    // Unlike a quote, a refused purchase is also announced to the player.
    EXPECT_EQ(sg.f->rec.events.back(), "Not enough Hollow Jade.");

    // Once the level opens more slots, capacity follows the level and the floor follows at the next
    // recalculation; it never falls back.
    g.state()["level"] = 15;
    // Level 15 earns five slots, which overtakes the bought floor of 4: a slot opened early is not
    // added on top of those the level gives.
    EXPECT_EQ(g.active_skill_capacity(), 5);
    g.recalculate();
    EXPECT_EQ(json::whole(g.state(), "active_slot_floor"), 5);
}

TEST(SkillEarlyOpening, DiamondPricesReachAnalyticsAndAFailedSaveKeepsTheSlot) {
    SkillGame sg;
    GameState &g = sg.g();
    sg.saving_on();
    AnalyticsRecorder analytics(g);
    // Only the currency changes; the price of slot 3 stays 650, so 700 diamonds leave 50.
    GameProbe(g).active_slot_progression()["early_unlock_currency"] = "diamond";
    g.state()["wallets"] = Dict{{"diamond", 700}};
    // The fault hits the writing of the temporary file, so the save made during the purchase fails
    // after the price has been taken.
    sg.f->faulty.fail_on(Op::Write, SavePaths(GameState::SAVE_FILE_NAME).tmp());
    Dict r = g.open_active_slot_early(3);
    // The purchase stands in play and the deferred save writes it later.
    EXPECT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(json::whole(json::rec(g.state(), "wallets"), "diamond"), 50);
    EXPECT_EQ(g.active_skill_capacity(), 4);
    EXPECT_TRUE(g.saver().has_pending_save());
    // The save failure speaks first and the purchase second. The first text is only required to
    // differ from the second, so its wording can change without breaking this test.
    ASSERT_EQ(sg.f->rec.events.size(), 2u);
    EXPECT_NE(sg.f->rec.events[0], "Skill slot 4 opened.");
    EXPECT_EQ(sg.f->rec.events[1], "Skill slot 4 opened.");
    EXPECT_EQ(analytics.events, std::vector<std::string>{"spend skill_slot 650"});
    // The fault must be lifted before the flush, since the pending save would otherwise run into
    // it again.
    sg.f->faulty.clear();
    EXPECT_TRUE(g.saver().flush_deferred_save());
}

TEST(SkillSlotting, SwapsPadsAndRefuses) {
    struct Case {
        const char *name;
        List slots;
        int64_t capacity;
        int64_t index;
        const char *id;
        std::string message;
        // Read only for rows that succeed. Refused rows leave it empty and are compared with the
        // list they started from.
        std::vector<std::string> after;
    } cases[] = {
        {"into an empty list", List{}, 3, 0, "skill_bolt", "Skill equipped.", {"skill_bolt", "", ""}},
        {"padding to the slot",
         List{},
         5,
         4,
         "skill_bolt",
         "Skill equipped.",
         {"", "", "", "", "skill_bolt"}},
        {"a swap",
         List{"skill_a", "", "skill_bolt"},
         3,
         0,
         "skill_bolt",
         "Skill equipped.",
         {"skill_bolt", "", "skill_a"}},
        {"a move into an empty slot",
         List{"", "", "skill_bolt"},
         3,
         0,
         "skill_bolt",
         "Skill equipped.",
         {"skill_bolt", "", ""}},
        {"over another skill",
         List{"skill_a", "skill_cap"},
         3,
         1,
         "skill_bolt",
         "Skill equipped.",
         {"skill_a", "skill_bolt", ""}},
        {"the same slot", List{"skill_bolt"}, 3, 0, "skill_bolt", "Skill equipped.", {"skill_bolt", "", ""}},
        {"past the capacity", List{}, 3, 3, "skill_bolt", "This skill is still locked.", {}},
        {"below zero", List{}, 3, -1, "skill_bolt", "This skill is still locked.", {}},
        {"not learned", List{}, 3, 0, "skill_rally", "This skill is still locked.", {}},
        {"no table entry", List{}, 3, 0, "skill_noart", "This skill is still locked.", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SkillGame sg;
        GameState &g = sg.g();
        // skill_rally is missing here and is refused as not learned. skill_noart has a rank and is
        // refused all the same, because it has no table entry; both get the message used for a bad
        // index.
        g.state()["skill_ranks"] =
            Dict{{"skill_a", 1}, {"skill_bolt", 1}, {"skill_cap", 1}, {"skill_noart", 1}};
        g.state()["skill_slots"] = c.slots;
        // The capacity is set through the floor, which can only add to what the level gives. A new
        // game already has three slots, so the row with 5 is the one that gains any.
        g.state()["active_slot_floor"] = c.capacity;
        // Slotting a skill that is already in the dock exchanges two places: with {skill_a, "",
        // skill_bolt}, putting skill_bolt in slot 0 sends skill_a to slot 2. A skill coming from
        // outside the dock pushes the old one out, as skill_cap shows. A success also pads the
        // list to the capacity.
        const Dict r = g.set_skill_slot(c.index, c.id);
        EXPECT_EQ(json::text(r, "message"), c.message);
        EXPECT_EQ(json::flag(r, "ok"), c.message == "Skill equipped.");
        // A success gives one change signal and one message, a refusal the message alone.
        EXPECT_EQ(sg.f->rec.changed, json::flag(r, "ok") ? 1 : 0);
        EXPECT_EQ(sg.f->rec.events, std::vector<std::string>{c.message});
        // A refused call must not even pad the list: an empty one stays empty.
        if (json::flag(r, "ok"))
            EXPECT_EQ(slots_of(g), c.after);
        else
            EXPECT_EQ(Value(json::list(g.state(), "skill_slots")), Value(c.slots));
    }
}

TEST(SkillSlotting, ClearingEmptiesTheFirstSlotOfTheSkill) {
    SkillGame sg;
    GameState &g = sg.g();
    sg.learn_and_slot({"skill_a", "skill_bolt"});
    // The empty id gets the same refusal as a skill that is in no slot, although vacant slots are
    // themselves stored as empty strings.
    EXPECT_EQ(json::text(g.clear_skill_slot(""), "message"), "This skill is not equipped.");
    EXPECT_EQ(json::text(g.clear_skill_slot("skill_cap"), "message"), "This skill is not equipped.");
    const Dict r = g.clear_skill_slot("skill_a");
    EXPECT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "Skill removed.");
    // The others do not move up: skill_bolt stays at index 1, so a player's arrangement survives
    // the removal.
    EXPECT_EQ(slots_of(g), (std::vector<std::string>{"", "skill_bolt"}));
}

TEST(SkillSlotting, LockedFightsRefuseEveryChangeAndTheFieldAllowsThem) {
    const FightMode locked[] = {FightMode::Boss, FightMode::Trial, FightMode::Dungeon, FightMode::Advance,
                                FightMode::CompanionDuel};
    for (FightMode mode : locked) {
        SCOPED_TRACE(std::string(text_of(mode)));
        SkillGame sg;
        GameState &g = sg.g();
        sg.learn_and_slot({"skill_a", "skill_bolt"});
        // The stage has to begin before the mode is set, because begin_stage puts the mode back to
        // the field.
        g.begin_stage(1);
        g.combat().mode = mode;
        EXPECT_TRUE(g.skills_locked());
        const Dict before = g.state();
        EXPECT_EQ(json::text(g.set_skill_slot(2, "skill_a"), "message"), GameState::SKILLS_LOCKED_MESSAGE);
        EXPECT_EQ(json::text(g.clear_skill_slot("skill_a"), "message"), GameState::SKILLS_LOCKED_MESSAGE);
        EXPECT_EQ(g.state(), before);
        // Outside the fight the same mode locks nothing.
        g.combat().finish_stage(true, 1.0);
        EXPECT_FALSE(g.skills_locked());
    }
    // The same calls on the same dock succeed here, which shows that the refusals above come from
    // the mode and not from the ranks or the slot index.
    for (FightMode mode : {FightMode::Field, FightMode::Arena}) {
        SkillGame sg;
        GameState &g = sg.g();
        sg.learn_and_slot({"skill_a", "skill_bolt"});
        g.begin_stage(1);
        g.combat().mode = mode;
        EXPECT_FALSE(g.skills_locked());
        EXPECT_TRUE(json::flag(g.set_skill_slot(2, "skill_a"), "ok"));
        EXPECT_TRUE(json::flag(g.clear_skill_slot("skill_bolt"), "ok"));
    }
}

TEST(SkillSlotting, AFailedSaveRestoresTheWholeState) {
    struct Case {
        const char *name;
        // Kept as a function because each change runs twice: first against a failing save, then
        // with saves deferred.
        std::function<Dict(GameState &)> change;
        std::string refusal;
    } cases[] = {
        {"slotting", [](GameState &g) { return g.set_skill_slot(2, "skill_cap"); },
         "Your skill could not be equipped safely. Please try again."},
        {"clearing", [](GameState &g) { return g.clear_skill_slot("skill_a"); },
         "Your skill could not be removed safely. Please try again."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SkillGame sg;
        GameState &g = sg.g();
        sg.saving_on();
        sg.learn_and_slot({"skill_a", "skill_bolt"});
        // The slotting case needs a skill that is learned but not yet in the dock; without the
        // rank it would be refused before reaching the save.
        json::rec_mut(g.state(), "skill_ranks")["skill_cap"] = 1;
        g.recalculate();
        // Recalculating and saving come before the snapshots, so whatever those steps write into
        // the state is already in the copy that the rollback is compared with.
        ASSERT_TRUE(json::flag(g.save_game(), "ok"));
        const Dict state = g.state();
        // Copied by value: the stats behind the pointer may be rebuilt during the change, and the
        // comparison needs the old numbers.
        const HeroStats stats = *g.stats();
        const std::string tmp = SavePaths(GameState::SAVE_FILE_NAME).tmp();
        // The temporary file can be written but not moved into place. Here a failed save undoes
        // the change, stats included, and the temporary file is removed. Opening a slot early
        // behaves differently: that purchase stands and is saved later.
        sg.f->faulty.fail_on(Op::Rename, tmp);
        const Dict r = c.change(g);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), c.refusal);
        EXPECT_EQ(g.state(), state);
        EXPECT_EQ(*g.stats(), stats);
        EXPECT_FALSE(sg.f->disk.exists(tmp));

        // While saves are deferred the change stands and waits for its save.
        sg.f->faulty.clear();
        g.set_defer_saves(true);
        // The same change works a second time because the rollback put the dock back; clearing,
        // for one, needs skill_a in its slot again.
        EXPECT_TRUE(json::flag(c.change(g), "ok"));
        EXPECT_TRUE(g.saver().has_pending_save());
    }
}

TEST(SkillSync, RepairsTheListAndFillsOnlyWhenAsked) {
    struct Case {
        const char *name;
        List slots;
        std::vector<const char *> learned;
        int64_t capacity;
        bool fill;
        // The length matters in these rows. The repair blanks an entry but neither shortens nor
        // pads the list: four entries at a capacity of 3 stay four, with the last one emptied.
        // Only filling an entirely empty list adds an entry.
        std::vector<std::string> after;
    } cases[] = {
        {"an unlearned skill leaves its place",
         List{"skill_a", "skill_cap", "skill_bolt"},
         {"skill_a", "skill_bolt"},
         3,
         false,
         {"skill_a", "", "skill_bolt"}},
        {"past the capacity",
         List{"skill_a", "", "", "skill_bolt"},
         {"skill_a", "skill_bolt"},
         3,
         false,
         {"skill_a", "", "", ""}},
        {"a repeat", List{"skill_a", "skill_a"}, {"skill_a"}, 3, false, {"skill_a", ""}},
        {"unknown ids", List{"skill_zz", "skill_noart"}, {"skill_noart"}, 3, true, {"", ""}},
        {"an empty list without filling", List{}, {"skill_bolt"}, 3, false, {}},
        {"the signature skill", List{}, {"skill_bolt"}, 3, true, {"skill_bolt"}},
        {"the signature skill unlearned", List{}, {"skill_a"}, 3, true, {}},
        {"empty slots are no empty list", List{"", ""}, {"skill_bolt"}, 3, true, {"", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first class gets skill_bolt as its signature skill. The filling rows differ only in
        // whether that skill is learned and in whether the list is really empty: {"", ""} counts
        // as a dock the player has emptied, so it is left alone.
        SkillGame sg([](fixture::Root &root) {
            List &classes = root.doc("data/classes.json")["classes"].as_array();
            classes[0].as_object()["signature_skill_id"] = "skill_bolt";
        });
        GameState &g = sg.g();
        Dict ranks;
        for (const char *id : c.learned)
            ranks[id] = 1;
        g.state()["skill_ranks"] = ranks;
        g.state()["skill_slots"] = c.slots;
        g.state()["active_slot_floor"] = c.capacity;
        // Called directly so that each row picks the fill flag itself.
        g.fight().sync_skills(c.fill);
        EXPECT_EQ(slots_of(g), c.after);
        // The repair touches slots, never ranks: skill_noart loses its place but stays learned.
        EXPECT_EQ(json::rec(g.state(), "skill_ranks"), ranks);
    }
}

TEST(SkillSync, SkillsNotFromCardsAreLearnedAndPlacedWithinTheFillCapacity) {
    // Without the catalogue template no row joins the table, so the content skill keeps its legacy
    // acquisition.
    struct Case {
        const char *name;
        List slots;
        int64_t capacity;
        bool fill;
        std::vector<std::string> after;
    } cases[] = {
        {"into the first gap", List{"", ""}, 3, true, {"skill_a", ""}},
        {"appended", List{}, 5, true, {"skill_a"}},
        {"already slotted", List{"", "skill_a"}, 3, true, {"", "skill_a"}},
        {"without filling", List{}, 3, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GameFixture f(nullptr, &test_root().pack());
        auto game = f.make();
        game->set_auto_save_enabled(false);
        game->set_save_path("");
        ASSERT_TRUE(json::flag(game->new_game(), "ok"));
        // Guards the whole table: were skill_a obtained in another way, the rows below would
        // exercise a different path. A missing field counts as "legacy" too, since that is the
        // fallback of the lookup.
        ASSERT_EQ(json::text(json::rec(game->data()->skills, "skill_a"), "acquisition", "legacy"), "legacy");
        // A rank of 4 instead of 1 makes a reset visible: the sync may give a missing rank but
        // must not overwrite this one.
        game->state()["skill_ranks"] = Dict{{"skill_a", 4}};
        game->state()["skill_slots"] = c.slots;
        game->state()["active_slot_floor"] = c.capacity;
        // With a single entry the level can earn no more than one slot, so the capacity of each
        // row comes from its floor alone.
        GameProbe(*game).active_slot_progression()["levels"] = List{1};
        game->fight().sync_skills(c.fill);
        EXPECT_EQ(slots_of(*game), c.after);
        EXPECT_EQ(json::whole(json::rec(game->state(), "skill_ranks"), "skill_a"), 4);
    }
}

TEST(SkillLookups, CatalogueRowsAndTableSkillsAnswer) {
    SkillGame sg(table_skills);
    GameState &g = sg.g();
    // The refinements are set for skill_bolt alone, so the other rows show their unrefined values.
    g.state()["skill_mods"] =
        Dict{{"refine", Dict{{"skill_bolt", Dict{{"rows", List{Dict{{"opt", "mana"}, {"value", 25}},
                                                               Dict{{"opt", "cooldown"}, {"value", 50}},
                                                               Dict{{"opt", "strikes"}, {"value", 40}}}}}}}}};
    g.state()["skill_slots"] = List{"skill_count"};
    g.state()["skill_ranks"] = Dict{{"skill_count", 1}};
    // Three strikes of the five that skill_count needs. skill_charge() reports this running count,
    // while skill_required_strikes() reports the target.
    cat::_battle(g).count["skill_count"] = 3;
    struct Case {
        const char *id;
        std::string name;
        bool passive;
        double cost, cooldown;
        bool charge;
        int64_t count, strikes;
    } cases[] = {
        {"skill_bolt", "Row skill_bolt", false, 15, 3, false, 0, 3},
        {"skill_count", "Row skill_count", false, 20, 0, true, 3, 5},
        {"skill_stack", "Row skill_stack", true, 0, 0, false, 0, 3},
        {"skill_might", "Row skill_might", true, 0, 0, false, 0, 1},
        {"skill_delay", "Row skill_delay", false, 20, 12, false, 0, 12},
        {"skill_record", "Row skill_record", false, 20, 18, false, 0, 18},
        // A row without a table entry still answers from its row.
        {"skill_noart", "Row skill_noart", false, 20, 5, false, 0, 5},
        {"skill_01", "Fire Bolt", false, 10, 4, false, 0, 0},
        {"skill_t", "skill_t", false, 40, 9, false, 0, 0},
        {"skill_p", "skill_p", true, 0, 0, false, 0, 0},
        {"skill_c", "skill_c", false, 100, 0, true, 0, 4},
        {"skill_22", "Fire Wave", false, 100, 8, false, 0, 0},
        {"skill_unknown", "skill_unknown", false, 100, 4, false, 0, 0},
    };
    // Passive skills cost nothing even if the table names a price: skill_p has 40 and answers 0.
    // Charge skills have no cooldown: skill_c has 9 and answers 0. A table skill without a price,
    // such as skill_c, costs 100. A strike count above zero does not make a charge skill, since
    // skill_delay answers 12 with charge false, so is_charge_skill() has to be asked.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(g.skill_name(c.id), c.name);
        EXPECT_EQ(g.is_passive_skill(c.id), c.passive);
        EXPECT_DOUBLE_EQ(g.skill_cost(c.id), c.cost);
        EXPECT_DOUBLE_EQ(g.skill_cooldown(c.id), c.cooldown);
        EXPECT_EQ(g.is_charge_skill(c.id), c.charge);
        EXPECT_EQ(g.skill_charge(c.id), c.count);
        EXPECT_EQ(g.skill_required_strikes(c.id), c.strikes);
    }
    // The first skill reads as a frost one while the hero's effects turn it to ice.
    GameProbe(g).effects().convert_element_to = "ice";
    // The new name belongs to skill_01 alone; skill_t is a fire skill as well and keeps its own.
    EXPECT_EQ(g.skill_name("skill_01"), "Frost Spike");
    EXPECT_EQ(g.skill_name("skill_t"), "skill_t");
}

TEST(SkillLookups, ReadinessAndTheDuelLock) {
    SkillGame sg;
    GameState &g = sg.g();
    sg.learn_and_slot({"skill_bolt", "skill_count", "skill_delay"});
    g.begin_stage(1);
    EXPECT_TRUE(g.skill_is_ready("skill_bolt"));
    // Any time left blocks the skill, and it is ready again at exactly zero.
    g.combat().skills_cooldown["skill_bolt"] = 0.4;
    EXPECT_FALSE(g.skill_is_ready("skill_bolt"));
    g.combat().skills_cooldown["skill_bolt"] = 0.0;
    EXPECT_TRUE(g.skill_is_ready("skill_bolt"));
    // A charge skill is ready once its strikes are counted.
    EXPECT_FALSE(g.skill_is_ready("skill_count"));
    // Five is the target that the lookup test gives for this skill, so reaching it is enough.
    cat::_battle(g).count["skill_count"] = 5;
    EXPECT_TRUE(g.skill_is_ready("skill_count"));

    // The advancement duel against a wind companion holds the wind skills only.
    g.combat().mode = FightMode::Advance;
    // The lock compares the skill's element with that of the duel. skill_delay is held while
    // skill_bolt stays free; an empty or unknown id has no element to match and is not locked.
    g.combat().advance = AdvanceDuel{.cid = "ally", .element = "wind"};
    EXPECT_TRUE(g.duel_skill_locked("skill_delay"));
    EXPECT_FALSE(g.skill_is_ready("skill_delay"));
    EXPECT_FALSE(g.duel_skill_locked("skill_bolt"));
    EXPECT_TRUE(g.skill_is_ready("skill_bolt"));
    EXPECT_FALSE(g.duel_skill_locked(""));
    EXPECT_FALSE(g.duel_skill_locked("skill_zz"));
    g.combat().advance = AdvanceDuel{.element = ""};
    EXPECT_FALSE(g.duel_skill_locked("skill_delay"));
    // The duel record names wind again but the mode is now a boss fight, so the lock needs both
    // the mode and the element.
    g.combat().advance = AdvanceDuel{.element = "wind"};
    g.combat().mode = FightMode::Boss;
    EXPECT_FALSE(g.duel_skill_locked("skill_delay"));
}

TEST(SkillLookups, FirstCastsWaitInTheTestsOfStrength) {
    SkillGame sg;
    GameState &g = sg.g();
    const std::pair<FightMode, bool> cases[] = {{FightMode::Field, false},  {FightMode::Boss, true},
                                                {FightMode::Dungeon, true}, {FightMode::Trial, true},
                                                {FightMode::Advance, true}, {FightMode::Arena, false}};
    for (const auto &[mode, waits] : cases) {
        // No stage is begun, so the mode is the only thing that varies between the rows.
        g.combat().mode = mode;
        EXPECT_EQ(g.first_cast_waits(), waits) << text_of(mode);
    }
}

TEST(SkillAcquisition, OnlyTheKnownGrantsAndWholeCardCounts) {
    SkillGame sg;
    const GameState &g = sg.g();
    // Builds a well-formed version 1 record, so that a row using it is wrong in its cards or
    // grants only. Rows with another version or another type spell out the record themselves.
    auto record = [](Dict cards, List claimed) {
        return Value(Dict{{"version", 1}, {"cards", std::move(cards)}, {"claimed", std::move(claimed)}});
    };
    struct Case {
        const char *name;
        Value value;
        // The card count is accepted up to 1,000,000 and refused at 1,000,001; 3.0 passes as a
        // whole number and 1.5 does not. Grants are matched against a fixed set and not by the
        // shape of the name: skill 19 is refused although 18 and 20 are known.
        bool valid;
    } cases[] = {
        {"empty", record(Dict{}, List{}), true},
        {"every kind of grant",
         record(Dict{{"skill_bolt", 1'000'000}},
                List{"early_ember_card_v1", "region2_blight_card_v1", "region2_skill_07_v1",
                     "region2_skill_08_v1", "region2_skill_10_v1", "region2_skill_18_v1",
                     "region2_skill_20_v1", "region2_skill_25_v1"}),
         true},
        {"whole cards as reals", record(Dict{{"skill_bolt", 3.0}}, List{}), true},
        {"a grant of skill 19", record(Dict{}, List{"region2_skill_19_v1"}), false},
        {"a grant of skill 26", record(Dict{}, List{"region2_skill_26_v1"}), false},
        {"a grant twice", record(Dict{}, List{"early_ember_card_v1", "early_ember_card_v1"}), false},
        {"a grant that is no text", record(Dict{}, List{7}), false},
        {"half a card", record(Dict{{"skill_bolt", 1.5}}, List{}), false},
        {"too many cards", record(Dict{{"skill_bolt", 1'000'001}}, List{}), false},
        {"negative cards", record(Dict{{"skill_bolt", -1}}, List{}), false},
        {"cards of an unknown skill", record(Dict{{"skill_zz", 1}}, List{}), false},
        {"cards of a skill without art", record(Dict{{"skill_noart", 1}}, List{}), false},
        {"version 2", Value(Dict{{"version", 2}, {"cards", Dict{}}, {"claimed", List{}}}), false},
        {"claimed as a record", Value(Dict{{"version", 1}, {"cards", Dict{}}, {"claimed", Dict{}}}), false},
        {"no record", Value(List{}), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(g.fight().valid_skill_acquisition(c.value), c.valid) << c.name;
}

} // namespace
