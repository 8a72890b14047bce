/*
 * Runs the equipment collection against a temporary game and checks its results, its refusal texts
 * and the state it leaves behind. Most tests build a Collection fixture, write ownership straight
 * into the save state through the small helpers, then call the operation through GameState or
 * EquipmentCollection. Operations that change the collection take the revision the caller last
 * saw, so tests read it immediately before each call. Expected prices, caps and bonuses are worked
 * out from the loaded documents, so a change of balance data can fail a test here as well as a
 * change of code. The last tests make the save's write fail and compare state, stats and random
 * generator before and after.
 */
#include "combat/paperdoll_look.h"
#include "economy_fixture.h"
#include "equipment/equipment_collection.h"
#include "game/reference_math.h"
#include "quests/quest_board.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace economy_test;
using Op = FaultyFileSystem::Op;

namespace {

constexpr const char *CONTRACT = "data/equipment/collection_contract.json";
constexpr const char *ENHANCE = "data/economy/equipment_enhance_v1.json";
constexpr const char *AWAKENING = "data/economy/equipment_awakening_v1.json";
constexpr const char *ART = "data/equipment/greatsword_art_v1.json";
// The save failure tests arm a write fault on this name, because saving writes the temporary file
// beside the real save.
const std::string TMP = std::string(GameState::SAVE_FILE_NAME) + ".tmp";

// Prints with sorted keys and one canonical form for reals, so two values can be compared as
// strings whatever order their keys were inserted in.
std::string sorted(const Value &v) {
    return json::print_sorted(v, json::Reals::Canonical).text;
}

// Returns a reference into the document, so an assignment through it edits the document itself.
// The key has to hold an object; calls are nested to reach deeper levels.
Dict &at(Dict &d, std::string_view key) {
    return d[key].as_object();
}

// The economy catalogue with the shipped collection; the Deathless pieces need the class's own skill.
struct Collection : EconomyGame {
    // Both skill overrides are written before the tweak runs, so a test's tweak sees the adjusted
    // document and has the last word on anything it changes, including these two entries.
    explicit Collection(std::function<void(fixture::Root &)> tweak = nullptr)
        : EconomyGame(false, [tweak](fixture::Root &root) {
              Dict &immortal = at(root.doc(AWAKENING), "immortal");
              at(immortal, "weapon")["skill"] = "skill_a";
              at(immortal, "accessory")["skill"] = "skill_a";
              if (tweak)
                  tweak(root);
          }) {}
};

// Goes through edit(), so the result is the live sub-state and writes to it are seen by the next
// rule that reads the game.
Dict &col(GameState &game) {
    return at(game.state().edit(), "equipment_collection");
}

// Replaces the whole record: a discovered flag or awakening step from an earlier call is lost
// unless passed again in extra. Entries in extra are applied last and can override the two
// defaults. The revision is not touched, so this stands for a state that was loaded, not for a
// player's operation.
void own(GameState &game, const std::string &id, int64_t copies, int64_t level = 0, Dict extra = {}) {
    Dict record{{"copies", copies}, {"enhancement_level", level}};
    for (const auto &kv : extra)
        record[kv.key()] = kv.value();
    at(col(game), "types")[id] = std::move(record);
}

int64_t revision(GameState &game) {
    return json::whole(col(game), "revision");
}

// Reads the stored number and not the discovered flag. A type that was spent completely gives 0
// here although it still counts as discovered.
int64_t copies(GameState &game, const std::string &id) {
    return json::whole(json::rec(json::rec(col(game), "types"), id), "copies");
}

const EquipmentCollection &ec(GameState &game) {
    return game.part<EquipmentCollection>();
}

// Drops the reason held in the SaveCheck. Tests that want to print why a state was refused build
// their own check and call valid directly.
bool valid(GameState &game) {
    SaveCheck check;
    return ec(game).valid(game.state(), check);
}

} // namespace

// Uses the plain game fixture and not Collection, so the documents are judged exactly as shipped,
// without the skill overrides.
TEST(EquipmentCollectionContent, ShippedDocumentsPassTheStartUpChecks) {
    test_support::GameFixture f;
    auto game = f.make();
    EXPECT_TRUE(ec(*game).content_errors().empty()) << ec(*game).content_errors().front();
    // Saved collections name these ids, caps and steps: shipped content may add, never take away.
    std::vector<std::string> ids;
    for (const Value &t : json::list(ec(*game).contract(), "types"))
        ids.push_back(json::text(t.get_object(), "id"));
    // Builds 2 categories × 6 rarities × 4 grades = 48 ids, from weapon_common_g4 to
    // accessory_mythic_g1. The vectors are compared element by element, so the order of the
    // contract counts too. The two Deathless ids are not in this list; they come from the
    // awakening document.
    std::vector<std::string> pinned;
    for (const char *category : {"weapon", "accessory"})
        for (const char *rarity : {"common", "great", "rare", "epic", "legendary", "mythic"})
            for (int grade = 4; grade >= 1; --grade)
                pinned.push_back(std::string(category) + "_" + rarity + "_g" + std::to_string(grade));
    EXPECT_EQ(ids, pinned);
    EXPECT_EQ(json::whole(json::rec(ec(*game).awakening(), "rules"), "max_step"), 20);
    EXPECT_EQ(ec(*game).enhance_cap(game->state(), "weapon"), 100);
    // max_enhance_level takes the collection sub-state itself, with "types" at the top, while
    // enhance_cap takes the whole game state. Step 20 adds 80 levels to the base cap of 100,
    // giving 180.
    Dict top{{"types", Dict{{"accessory_immortal", Dict{{"awakening", 20}}}}}};
    EXPECT_EQ(ec(*game).max_enhance_level(top, "accessory"), 180);
    EXPECT_EQ(json::text(ec(*game).definition("weapon_immortal"), "source"), "weapon_mythic_g1");
    EXPECT_EQ(ec(*game).material_name(), "Soul Splinter");
    EXPECT_EQ(ec(*game).material_name("tr_TR"), "Ruh Kıymığı");
    game->new_game();
    EXPECT_TRUE(valid(*game));
}

// Each tweak breaks one thing in otherwise good documents, and the first error has to match word
// for word: the document's path, the place inside it, then the reason. A changed wording or an
// earlier check that fires first fails the case.
TEST(EquipmentCollectionContent, BrokenDocumentsAreContentErrors) {
    struct Case {
        const char *name;
        std::function<void(fixture::Root &)> tweak;
        const char *error;
    };
    const Case cases[] = {
        {"refused texture path",
         [](fixture::Root &r) { r.doc(CONTRACT)["types"].as_array()[2].as_object()["texture"] = "../x.png"; },
         "data/equipment/collection_contract.json: types[2].texture: not a packaged path"},
        {"curve entry without definition",
         [](fixture::Root &r) {
             // Appended behind the existing entries, which occupy indexes 0 to 23, so the error
             // has to name entries[24].
             at(r.doc("data/economy/rea700_tables.json"), "equipment_attack_curve")["entries"]
                 .as_array()
                 .emplace_back(Dict{{"id", "weapon_none"}, {"base", 1}});
         },
         "data/economy/rea700_tables.json: equipment_attack_curve.entries[24].id: weapon_none has no weapon "
         "definition"},
        {"deathless source",
         [](fixture::Root &r) {
             at(at(r.doc(AWAKENING), "immortal"), "weapon")["source"] = "weapon_epic_g1";
         },
         "data/economy/equipment_awakening_v1.json: immortal.weapon.source: must be the Mythic Grade 1 "
         "weapon"},
        {"short curve",
         [](fixture::Root &r) {
             // The curve has to cover level 180, the cap at awakening step 20. The price list ends
             // one level earlier, at 179, because the price at a level pays for the step to the
             // next one.
             at(r.doc("data/economy/rea700_tables.json"), "equipment_attack_curve")["level_values"]
                 .as_array()
                 .pop_back();
         },
         "data/economy/rea700_tables.json: equipment_attack_curve.level_values: must reach level 180"},
        {"short price", [](fixture::Root &r) { r.doc(ENHANCE)["price"].as_array().pop_back(); },
         "data/economy/equipment_enhance_v1.json: price: must reach level 179"},
        {"price a text", [](fixture::Root &r) { r.doc(ENHANCE)["price"].as_array()[0] = "a text"; },
         "data/economy/equipment_enhance_v1.json: price[0]: not a finite number"},
        {"step rows", [](fixture::Root &r) { r.doc(AWAKENING)["weapon_steps"].as_array().pop_back(); },
         "data/economy/equipment_awakening_v1.json: weapon_steps: needs one row per step"},
        {"recipe destination",
         [](fixture::Root &r) {
             at(at(r.doc(CONTRACT), "combine_recipes"), "weapon_common_g4")["destination"] = "x";
         },
         "data/equipment/collection_contract.json: combine_recipes.weapon_common_g4.destination: x has no "
         "definition"},
        {"refine lengths",
         [](fixture::Root &r) {
             // One weight against the several amounts of the shipped recipe. The roll pairs the
             // two lists by index, so their lengths have to agree.
             at(at(r.doc(AWAKENING), "refine"), "weapon_mythic_g1")["weights"] = List{1};
         },
         "data/economy/equipment_awakening_v1.json: refine.weapon_mythic_g1: needs amounts and weights of "
         "one length"},
        {"shard limit", [](fixture::Root &r) { at(r.doc(AWAKENING), "rules")["light_shard_limit"] = 2e12; },
         "data/economy/equipment_awakening_v1.json: rules.light_shard_limit: must be a whole number from 0 "
         "to 1e12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Collection g(c.tweak);
        auto game = g.make();
        const auto &errors = ec(*game).content_errors();
        // An assert and not an expectation: front() on an empty list is undefined behaviour, so
        // the test has to stop here.
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front(), c.error);
        // A saved collection cannot be judged while the content is broken.
        EXPECT_FALSE(valid(*game));
    }
    // An absent texture takes another path than a refused one and names the type in its message.
    // Index 1 is weapon_common_g3, since grades run from 4 down to 1.
    Collection g([](fixture::Root &r) {
        json::erase_stable(r.doc(CONTRACT)["types"].as_array()[1].as_object(), "texture");
    });
    auto game = g.make();
    ASSERT_FALSE(ec(*game).content_errors().empty());
    EXPECT_EQ(ec(*game).content_errors().front(),
              "data/equipment/collection_contract.json: types[1].texture: weapon_common_g3 has no texture");
}

// Each entry carries its own steps as a lambda and gets a newly made game, so cases may leave the
// state changed. An ASSERT inside a lambda ends only that lambda; the loop goes on with the next
// case.
TEST(EquipmentCollectionRules, EdgeCases) {
    struct Case {
        const char *name;
        std::function<void(GameState &)> check;
    };
    const Case cases[] = {
        {"a spent type stays discovered and equippable",
         [](GameState &game) {
             // Five copies are exactly one combination, so the type drops to 0 copies. The
             // operation must leave a discovered mark, otherwise the spent type would vanish from
             // bonuses and could no longer be equipped.
             own(game, "weapon_common_g4", 5);
             ASSERT_TRUE(json::flag(game.combine_collection("weapon_common_g4", 1, revision(game)), "ok"));
             EXPECT_EQ(copies(game, "weapon_common_g4"), 0);
             Dict row = game.equipment_collection_row("weapon_common_g4");
             EXPECT_TRUE(json::flag(row, "discovered"));
             // Kept in a named variable because counted refers to a list inside it; a reference
             // into a temporary result would dangle.
             const Dict bonus = ec(game).weapon_bonus(game.state());
             const List &counted = json::list(bonus, "owned_types");
             EXPECT_NE(std::find(counted.begin(), counted.end(), Value("weapon_common_g4")), counted.end());
             EXPECT_TRUE(json::flag(game.equip_collection_weapon("weapon_common_g4", revision(game)), "ok"));
             EXPECT_EQ(ec(game).active_weapon(game.state()), "weapon_common_g4");
         }},
        {"copies 0 against copies 0 and discovered",
         [](GameState &game) {
             // Without a flag, the copies decide: 0 is undiscovered, 2 is discovered. When the
             // flag is present it wins in both directions, so 0 copies with true counts and 2
             // copies with false does not.
             EXPECT_FALSE(EquipmentCollection::_discovered(Dict{{"copies", 0}}));
             EXPECT_TRUE(EquipmentCollection::_discovered(Dict{{"copies", 0}, {"discovered", true}}));
             EXPECT_TRUE(EquipmentCollection::_discovered(Dict{{"copies", 2}}));
             EXPECT_FALSE(EquipmentCollection::_discovered(Dict{{"copies", 2}, {"discovered", false}}));
             own(game, "weapon_common_g4", 0);
             EXPECT_FALSE(json::flag(game.equipment_collection_row("weapon_common_g4"), "discovered"));
             EXPECT_EQ(game.equip_collection_weapon("weapon_common_g4", revision(game))["message"],
                       "This weapon is unavailable.");
         }},
        {"equipped 12 and owned 7.8 give 19",
         [](GameState &game) {
             own(game, "weapon_common_g1", 1, 1);  // base 11 at level 1: 12
             own(game, "weapon_common_g2", 1, 10); // base 7 at level 10: 14
             col(game)["equipped"].as_object()["weapon"] = "weapon_common_g1";
             const Dict bonus = ec(game).weapon_bonus(game.state());
             // The levels give 12 for the equipped weapon and 14 for the other one, and 7.8 equals
             // 0.3 × (12 + 14). The raw sum is 19.8, and the total drops the fraction to give 19
             // where rounding would give 20.
             EXPECT_EQ(json::whole(bonus, "equipped_percent"), 12);
             EXPECT_DOUBLE_EQ(json::num(bonus, "owned_percent"), 7.8);
             EXPECT_EQ(json::whole(bonus, "total_percent"), 19);
             EXPECT_DOUBLE_EQ(json::num(bonus, "raw_total_percent"), 19.8);
             // Checks the reference formula directly with a larger fraction: 12 + 7.9 = 19.9 still
             // gives 19.
             EXPECT_EQ(reference_math::equipment_attack_percent(12, 7.9), 19);
             // The records were written straight into the state, so the hero's stats know nothing
             // of them until they are computed again.
             game.recalculate();
             EXPECT_EQ(json::text(game.stats()->collection_weapon_bonus, "active_weapon"),
                       "weapon_common_g1");
         }},
        {"the Deathless weapon shows its step and uses its step row",
         [](GameState &game) {
             // Step 3 is inside the allowed range, so the state is valid below. The effects come
             // from the row for that step, and the row still reports 5 as the copies needed for a
             // combination.
             own(game, "weapon_immortal", 1, 0, Dict{{"awakening", 3}});
             Dict row = game.equipment_collection_row("weapon_immortal");
             EXPECT_EQ(json::whole(row, "awakening"), 3);
             EXPECT_EQ(json::whole(json::rec(row, "effects"), "equipped_percent"), 520);
             EXPECT_EQ(json::whole(json::rec(row, "effects"), "critical_percent"), 13);
             EXPECT_TRUE(json::flag(row, "immortal"));
             EXPECT_EQ(json::whole(row, "combine_threshold"), 5);
             EXPECT_TRUE(valid(game));
             // One past the largest step of 20, which makes the whole collection invalid.
             at(at(col(game), "types"), "weapon_immortal")["awakening"] = 21;
             EXPECT_FALSE(valid(game));
         }},
        {"both categories end with their Deathless piece, owned or not",
         [](GameState &game) {
             // 24 regular types and the Deathless piece give 25 rows. The piece is listed last and
             // must appear even when nothing is owned, as the undiscovered talisman shows.
             const List weapons = game.equipment_collection_rows("weapon");
             const List talismans = game.equipment_collection_rows("accessory");
             ASSERT_EQ(weapons.size(), 25u);
             ASSERT_EQ(talismans.size(), 25u);
             EXPECT_EQ(json::text(weapons.back().get_object(), "id"), "weapon_immortal");
             EXPECT_EQ(json::text(talismans.back().get_object(), "id"), "accessory_immortal");
             EXPECT_FALSE(json::flag(talismans.back().get_object(), "discovered"));
         }},
        {"an undiscovered equipped talisman is cleared on load",
         [](GameState &game) {
             // A record with 0 copies and no discovered flag does not count as owned, so naming it
             // as equipped makes the state invalid until the recovery clears it.
             own(game, "accessory_rare_g2", 0);
             col(game)["equipped"].as_object()["accessory"] = "accessory_rare_g2";
             const int64_t before = revision(game);
             EXPECT_FALSE(valid(game));
             const List cleared = ec(game).recover_empty_equipped(game.state().edit());
             ASSERT_EQ(cleared.size(), 1u);
             EXPECT_EQ(cleared[0], "accessory");
             EXPECT_EQ(json::text(json::rec(col(game), "equipped"), "accessory"), "");
             // Clearing raises the revision by one, so a request made with the earlier number is
             // refused. The second recovery further down finds nothing and returns an empty list.
             EXPECT_EQ(revision(game), before + 1);
             EXPECT_TRUE(valid(game));
             EXPECT_TRUE(ec(game).recover_empty_equipped(game.state().edit()).empty());
         }},
        {"the first weapon leaves an equipped weapon alone and comes once",
         [](GameState &game) {
             // The grant adds a copy of the common weapon but must not take the place of what the
             // player already wears. The claimed mark makes the second call return false and
             // leaves the count at 1.
             own(game, "weapon_rare_g4", 1);
             col(game)["equipped"].as_object()["weapon"] = "weapon_rare_g4";
             EXPECT_TRUE(ec(game).grant_first_weapon(game.state()));
             EXPECT_EQ(copies(game, "weapon_common_g4"), 1);
             EXPECT_EQ(json::text(json::rec(col(game), "equipped"), "weapon"), "weapon_rare_g4");
             EXPECT_FALSE(ec(game).grant_first_weapon(game.state()));
             EXPECT_EQ(copies(game, "weapon_common_g4"), 1);
         }},
        {"the first weapon claim waits for the first field chest",
         [](GameState &game) {
             EXPECT_EQ(game.claim_first_collection_weapon(revision(game))["message"],
                       "Complete your first field chest.");
             // One opened chest is the condition for the claim. Until then the call is refused
             // even with the current revision.
             at(game.state().edit(), "quest_rewards")["chests"] = 1;
             Dict claimed = game.claim_first_collection_weapon(revision(game));
             EXPECT_EQ(claimed["message"], "First weapon claimed.");
             EXPECT_EQ(claimed["id"], "weapon_common_g4");
             // Claiming only adds the weapon to the collection; equipping it stays a separate
             // operation, so the slot is still empty.
             EXPECT_EQ(json::text(json::rec(col(game), "equipped"), "weapon"), "");
             // The revision passed here is current, so the refusal comes from the earlier claim
             // and not from a stale number.
             EXPECT_EQ(game.claim_first_collection_weapon(revision(game))["message"],
                       "This reward was already claimed or equipment changed.");
         }},
        {"Soul Splinters that exactly meet the price enhance and leave none",
         [](GameState &game) {
             // The price is read from the row's quote, the same figure a screen would show. One
             // unit less is refused, the exact amount is accepted, leaves 0 and raises level 3 to
             // 4.
             own(game, "weapon_common_g4", 1, 3);
             const int64_t cost = json::whole(
                 json::rec(game.equipment_collection_row("weapon_common_g4"), "enhance_quote"), "cubes");
             ASSERT_GT(cost, 0);
             col(game)["cubes"] = cost - 1;
             EXPECT_EQ(game.enhance_collection("weapon_common_g4", revision(game))["message"],
                       "Not enough Soul Splinter.");
             col(game)["cubes"] = cost;
             EXPECT_EQ(game.enhance_collection("weapon_common_g4", revision(game))["message"],
                       "Equipment enhanced.");
             EXPECT_EQ(json::whole(col(game), "cubes"), 0);
             EXPECT_EQ(json::whole(game.equipment_collection_row("weapon_common_g4"), "enhancement_level"),
                       4);
         }},
        {"a stale revision is refused",
         [](GameState &game) {
             // A revision one off from the current one is refused before anything is equipped.
             // With the right number the same call succeeds, which shows the type itself was
             // acceptable.
             own(game, "accessory_common_g4", 1);
             EXPECT_EQ(game.equip_collection_talisman("accessory_common_g4", revision(game) + 1)["message"],
                       "Equipment changed. Review it again.");
             Dict done = game.equip_collection_talisman("accessory_common_g4", revision(game));
             EXPECT_EQ(done["message"], "Common Talisman IV equipped.");
             EXPECT_DOUBLE_EQ(json::num(ec(game).talisman_bonus(game.state()), "total_percent"), 3.9);
             // No recalculate() is called here: a successful equip has to refresh the hero's stats
             // by itself.
             EXPECT_DOUBLE_EQ(game.stats()->collection_talisman_hp, 3.9);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Collection g;
        auto game = g.make();
        c.check(*game);
    }
}

// Content with an error still loads and the game keeps running. Only the type without a texture is
// shut out: it cannot be equipped, and being named in the state gives it no effect.
TEST(EquipmentCollectionRules, AWeaponWithoutAnIconNeverCounts) {
    Collection g([](fixture::Root &r) {
        json::erase_stable(r.doc(CONTRACT)["types"].as_array()[1].as_object(), "texture");
    });
    auto game = g.make();
    // Read before the collection is touched. It names the weapon in the older equipped slot, which
    // an active collection weapon would otherwise replace.
    const std::string legacy = json::text(json::rec(game->state(), "equipped"), "weapon");
    own(*game, "weapon_common_g3", 1);
    EXPECT_EQ(game->equip_collection_weapon("weapon_common_g3", revision(*game))["message"],
              "This weapon is unavailable.");
    // Even named by a save, it stays out of the hero's hand and the legacy weapon counts again.
    col(*game)["equipped"].as_object()["weapon"] = "weapon_common_g3";
    EXPECT_EQ(ec(*game).active_weapon(game->state()), "");
    EXPECT_EQ(ec(*game).held_art(game->state()), "");
    EXPECT_TRUE(game->is_item_equipped(legacy));
}

// Every case starts from the same valid sub-state and changes as little as it can, so a refusal is
// caused by that one change. Accepted cases sit beside refused ones to fix the exact boundary.
TEST(EquipmentCollectionRules, ValidationRefusesBrokenSubStates) {
    struct Case {
        const char *name;
        std::function<void(Dict &)> edit;
        bool ok;
    };
    const Case cases[] = {
        {"as made", [](Dict &) {}, true},
        {"version", [](Dict &c) { c["version"] = 2; }, false},
        {"revision past the limit", [](Dict &c) { c["revision"] = 1e12 + 1; }, false},
        {"fractional cubes", [](Dict &c) { c["cubes"] = 1.5; }, false},
        {"equipped not text", [](Dict &c) { at(c, "equipped")["weapon"] = 3; }, false},
        {"equipped a talisman as weapon",
         [](Dict &c) {
             // The talisman is owned first, so the state is wrong only because its category does
             // not fit the weapon slot.
             at(c, "types")["accessory_common_g4"] = Dict{{"copies", 1}, {"enhancement_level", 0}};
             at(c, "equipped")["weapon"] = "accessory_common_g4";
         },
         false},
        {"unknown protected", [](Dict &c) { c["protected_types"] = List{"weapon_none"}; }, false},
        {"unknown type",
         [](Dict &c) {
             at(c, "types")["weapon_none"] = Dict{{"copies", 1}, {"enhancement_level", 0}};
         },
         false},
        {"level above the cap",
         [](Dict &c) {
             // The cap is 100 while no Deathless weapon has been awakened, so 101 is the first
             // refused level and 100, in the next case, the last accepted one.
             at(c, "types")["weapon_rare_g1"] = Dict{{"copies", 1}, {"enhancement_level", 101}};
         },
         false},
        {"level at the cap",
         [](Dict &c) {
             at(c, "types")["weapon_rare_g1"] = Dict{{"copies", 1}, {"enhancement_level", 100}};
         },
         true},
        {"a higher step raises the cap",
         [](Dict &c) {
             at(c, "types")["weapon_rare_g1"] = Dict{{"copies", 1}, {"enhancement_level", 120}};
             // Step 5 lifts the weapon cap to 120. The cap is taken from the same sub-state that
             // is being judged, so level 120 is accepted only because this record stands beside
             // it.
             at(c, "types")["weapon_immortal"] =
                 Dict{{"copies", 1}, {"enhancement_level", 0}, {"awakening", 5}};
         },
         true},
        {"awakening on a regular type",
         [](Dict &c) {
             // Only the Deathless types may carry a step. Even a small valid number on a regular
             // type is refused.
             at(c, "types")["weapon_rare_g1"] =
                 Dict{{"copies", 1}, {"enhancement_level", 0}, {"awakening", 1}};
         },
         false},
        {"discovered not a flag",
         [](Dict &c) {
             // The number 1 is not accepted in place of true: the flag has to be a real boolean.
             at(c, "types")["weapon_rare_g1"] =
                 Dict{{"copies", 1}, {"enhancement_level", 0}, {"discovered", 1}};
         },
         false},
        {"first weapon flag", [](Dict &c) { c["first_weapon_claimed"] = "yes"; }, false},
        {"equipped but not owned",
         [](Dict &c) {
             // 0 copies without a discovered flag means the type was never owned. The record
             // itself is fine; naming it as equipped is what breaks the state.
             at(c, "types")["weapon_rare_g1"] = Dict{{"copies", 0}, {"enhancement_level", 0}};
             at(c, "equipped")["weapon"] = "weapon_rare_g1";
         },
         false},
    };
    Collection g;
    auto game = g.make();
    // A copy and not a reference. It is put back before each case, so one edit never reaches the
    // next.
    const Dict fresh = col(*game);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        col(*game) = fresh;
        c.edit(col(*game));
        SaveCheck check;
        EXPECT_EQ(ec(*game).valid(game->state(), check), c.ok) << check.reason;
    }
    SaveCheck check;
    // A state without any collection sub-state passes, so a save that lacks it is not refused.
    EXPECT_TRUE(ec(*game).valid(Dict{}, check));
}

// Icons on a root of their own, with the swords of a paperdoll look and images on disk.
TEST(EquipmentCollectionIcons, PaperdollThenArtThenOwnTexture) {
    fixture::Root root;
    for (const char *path : test_support::EQUIPMENT_DOCUMENTS)
        root.files[path] = test_support::shipped_document(path);
    root.files["assets/swords/great/fwd.png"] = "png";
    root.files["assets/swords/last.png"] = "png";
    // weapon_great_g4 is given art on purpose, to show that a paperdoll sword wins over it. For
    // weapon_common_g3 the line from pommel (0, 100) to tip (100, 0) runs 100 right and 100 up,
    // since pixel rows count downward. That is already the 45 degrees wanted, so its rotation
    // comes out as 0.
    root.doc(ART) = Dict{{"weapons", Dict{{"weapon_common_g3", Dict{{"texture", "assets/art/g3.png"},
                                                                    {"tipPx", List{100, 0}},
                                                                    {"pommelPx", List{0, 100}}}},
                                          {"weapon_great_g4", Dict{{"texture", "assets/art/never.png"}}}}}};
    // The files have to be on disk before the pack is read, because the existence of a sword's
    // image decides whether that sword can be used.
    root.write();
    // Row 1 stands for the great rarity and the column counts down from grade 4: column 0 is grade
    // 4, column 3 is grade 1. Columns 1 and 2 have no ordinary sword, so grades 3 and 2 must
    // borrow from a neighbour. The sword in column 3 names an image that is never written.
    const Dict swords{
        {"great_cut", Dict{{"icon", "assets/swords/great/fwd.png"}, {"rarity_row", 1}, {"grade_col", 0}}},
        {"great_missing", Dict{{"icon", "assets/swords/gone.png"}, {"rarity_row", 1}, {"grade_col", 3}}},
        {"great_event",
         Dict{{"icon", "assets/swords/great/fwd.png"}, {"rarity_row", 1}, {"grade_col", 2}, {"event", true}}},
        {"lastlight", Dict{{"icon", "assets/swords/last.png"}, {"rarity_row", 9}, {"grade_col", 0}}}};
    EquipmentCollection collection(EquipmentCollection::read(root.pack(), swords));
    ASSERT_TRUE(collection.content_errors().empty()) << collection.content_errors().front();
    // Starts from an empty state; ensure adds the collection's default sub-state, which the rows
    // are then read from.
    Dict state;
    collection.ensure(state);
    struct Case {
        const char *id;
        const char *texture;
        // No value means the row must not have the key at all, which differs from a rotation of
        // 0.0 that is present.
        std::optional<double> rotation;
        bool pd_icon;
    };
    const double quarter = std::numbers::pi / 4;
    const Case cases[] = {
        {"weapon_great_g4", "assets/swords/great/fwd.png", -quarter, true},
        {"weapon_great_g3", "assets/swords/great/fwd.png", -quarter, true},
        // The nearest ready sword has no image on disk; the event look is never picked.
        {"weapon_great_g1", "assets/equipment/weapon_great_g1.png", std::nullopt, false},
        // Art drawn with the blade pointing up and right: a quarter turn already.
        {"weapon_common_g3", "assets/art/g3.png", 0.0, false},
        {"weapon_common_g2", "assets/equipment/weapon_common_g2.png", std::nullopt, false},
        {"weapon_immortal", "assets/swords/last.png", 0.0, false},
        {"accessory_common_g4", "assets/equipment/accessory_common_g4.png", std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const Dict row = collection.row(state, c.id);
        EXPECT_EQ(json::text(row, "texture"), c.texture);
        EXPECT_EQ(row.contains("icon_rotation"), c.rotation.has_value());
        // The value is only read when one is expected. The comparison leaves a tiny tolerance
        // because the angle comes from floating-point arithmetic.
        if (c.rotation) {
            EXPECT_NEAR(json::num(row, "icon_rotation"), *c.rotation, 1e-12);
        }
        EXPECT_EQ(json::flag(collection.definition(c.id), "pd_icon"), c.pd_icon);
    }
    // Grade 2 is column 2. The event sword there is passed over, and column 3 at distance 1 beats
    // column 0 at distance 2. This lookup sees only the table, so it returns a sword whose image
    // does not exist; the collection makes that check itself.
    EXPECT_EQ(paperdoll_look::sword_for_weapon("weapon_great_g2", swords), "great_missing");
    EXPECT_EQ(paperdoll_look::sword_for_weapon("weapon_immortal", swords), "");
    // Grade 5, the Deathless weapon and a talisman have no place in the table of rows and columns,
    // so each gives an empty id.
    EXPECT_EQ(paperdoll_look::sword_for_weapon("weapon_great_g5", swords), "");
    EXPECT_EQ(paperdoll_look::sword_for_weapon("accessory_great_g4", swords), "");
    // The light row takes the art's texture without its turn.
    EXPECT_FALSE(collection.light_row(state, "weapon_common_g3").contains("icon_rotation"));
}

// The bonuses are remembered between calls. The test edits records directly and leaves the
// revision alone, so the memory has to notice changed content and cannot rely on the revision.
TEST(EquipmentCollectionMemo, HitsHandOutCopiesAndChangesRecompute) {
    Collection g;
    auto game = g.make();
    const EquipmentCollection &c = ec(*game);
    own(*game, "weapon_epic_g4", 1, 3);
    own(*game, "weapon_epic_g3", 1, 7);
    own(*game, "weapon_legendary_g2", 1, 1);
    Dict first = c.weapon_bonus(game->state());
    const std::string printed = sorted(first);
    // Spoils the returned result. If the caller had been handed the remembered object itself, the
    // next call would print the altered values.
    first["owned_percent"] = -1.0;
    json::list_mut(first, "owned_types").clear();
    EXPECT_EQ(sorted(c.weapon_bonus(game->state())), printed);

    // Owned critical percents, rounded to single precision after each addition.
    using reference_math::equipment_owned_critical;
    using reference_math::f32;
    // The comparison below is exact, so the order of the additions and the rounding after each one
    // both matter. Summing in double precision and rounding once at the end could differ in the
    // last bits.
    double expected = f32(0.0 + equipment_owned_critical(0.5, 3));
    expected = f32(expected + equipment_owned_critical(1.0, 7));
    expected = f32(expected + equipment_owned_critical(3.5, 1));
    EXPECT_EQ(c.owned_critical_percent(game->state()), expected);

    // 42 and 42.0 are the same value; a changed level or equipped id is not.
    at(at(col(*game), "types"), "weapon_epic_g4")["enhancement_level"] = 3.0;
    EXPECT_EQ(sorted(c.weapon_bonus(game->state())), printed);
    // A real change of level has to reach both remembered results, the weapon bonus and the owned
    // critical percent.
    at(at(col(*game), "types"), "weapon_epic_g4")["enhancement_level"] = 4;
    EXPECT_NE(sorted(c.weapon_bonus(game->state())), printed);
    EXPECT_NE(c.owned_critical_percent(game->state()), expected);
    at(col(*game), "equipped")["weapon"] = "weapon_epic_g3";
    EXPECT_EQ(json::text(c.weapon_bonus(game->state()), "active_weapon"), "weapon_epic_g3");
    // Each entry of the power table is an object, so reading it as text gives an empty string. The
    // next check opens it as a record and finds level 7.
    EXPECT_EQ(json::text(c.weapon_power(game->state()), "weapon_epic_g3"), "");
    EXPECT_EQ(json::whole(json::rec(c.weapon_power(game->state()), "weapon_epic_g3"), "enhancement_level"),
              7);
}

TEST(EquipmentCollectionAwakeningBonus, AddsOwnedSecondaryBonusesOnce) {
    Collection g;
    auto game = g.make();
    own(*game, "weapon_common_g4", 1, 2);    // gold 0.5 × 1.2
    own(*game, "accessory_common_g4", 1, 0); // exp 0.5, mana 1, regen 0.5
    own(*game, "accessory_immortal", 1, 0);  // exp 10, mana 10, regen 10
    const Dict bonus = ec(*game).awakening_bonus(game->state());
    EXPECT_DOUBLE_EQ(json::num(bonus, "gold_percent"), 0.6);
    EXPECT_DOUBLE_EQ(json::num(bonus, "exp_percent"), 10.5);
    EXPECT_DOUBLE_EQ(json::num(bonus, "mana_percent"), 11.0);
    EXPECT_DOUBLE_EQ(json::num(bonus, "mana_regen_percent"), 10.5);
    game->recalculate();
    EXPECT_EQ(sorted(game->stats()->equipment_awakening), sorted(bonus));
    // A separate set of stats shows how the percents are applied: 111 is 100 raised by 11 percent,
    // and 2.0 × 1.105 = 2.21. Experience is stored as a fraction, so 10.5 percent becomes 0.105.
    HeroStats stats;
    stats.focus_regen = 2.0;
    ec(*game).apply_awakening(stats, game->state());
    EXPECT_DOUBLE_EQ(stats.mana_max, 111.0);
    EXPECT_DOUBLE_EQ(stats.focus_regen, 2.21);
    EXPECT_DOUBLE_EQ(stats.inscription_xp, 0.105);
}

TEST(EquipmentCollectionEnhance, QuotesCapsAndPrices) {
    Collection g([](fixture::Root &r) {
        Dict levels;
        // Records a price of 10 to 110 for the levels 0 to 10 without a gap. The entry for level
        // 120 stands apart with a price of 1, so a lookup that used it would be noticed at once.
        for (int l = 0; l <= 10; ++l)
            levels[std::to_string(l)] = Dict{{"cubes", 10 * (l + 1)}, {"next_level", l + 1}};
        levels["120"] = Dict{{"cubes", 1}, {"next_level", 121}};
        at(at(r.doc(CONTRACT), "enhance_quotes"), "weapon_common_g4") = levels;
    });
    auto game = g.make();
    const EquipmentCollection &c = ec(*game);
    // The price curve written out independently of the document: price(0) = 100, price(10) = 450,
    // price(14) = 646. The quotes below only agree if the shipped price list follows the same
    // formula.
    auto price = [](int64_t l) { return 100 + 25 * l + l * l; };
    // Whole-number division rounded up, valid for the positive values used here. It keeps the
    // expectation free of floating-point error.
    auto ceil_div = [](int64_t a, int64_t b) { return (a + b - 1) / b; };
    // Level 7 has a recorded quote, which is used as it stands: 10 × 8 = 80.
    EXPECT_EQ(json::whole(c._enhance_quote(game->state(), "weapon_common_g4", "weapon", 7), "cubes"), 80);
    // Level 14 is not recorded, so the last level of the unbroken range is scaled along the curve:
    // 110 × 646 / 450 = 157.9, rounded up to 158.
    EXPECT_EQ(json::whole(c._enhance_quote(game->state(), "weapon_common_g4", "weapon", 14), "cubes"),
              ceil_div(110 * price(14), price(10)));
    EXPECT_EQ(json::whole(c._enhance_quote(game->state(), "weapon_common_g4", "weapon", 14), "next_level"),
              15);
    // Level 120 is past the recorded range: level 10 prices it (once the cap allows it).
    own(*game, "weapon_immortal", 1, 0, Dict{{"awakening", 20}});
    // Step 20 raises the cap to 180, which lets the quote at level 120 exist at all. It costs 110
    // × 17500 / 450, rounded up to 4278, and not the recorded 1. At level 180 the cap is reached
    // and the quote is empty.
    EXPECT_EQ(c.enhance_cap(game->state(), "weapon"), 180);
    EXPECT_EQ(json::whole(c._enhance_quote(game->state(), "weapon_common_g4", "weapon", 120), "cubes"),
              ceil_div(110 * price(120), price(10)));
    EXPECT_TRUE(c._enhance_quote(game->state(), "weapon_common_g4", "weapon", 180).empty());
    // The Deathless talisman is priced from the Mythic Grade 1 talisman's record.
    own(*game, "accessory_immortal", 1, 30);
    EXPECT_EQ(sorted(json::rec(game->equipment_collection_row("accessory_immortal"), "enhance_quote")),
              sorted(c._enhance_quote(game->state(), "accessory_mythic_g1", "accessory", 30)));
    // price(30) is 100 + 750 + 900 = 1750, so the recorded 240 at level 0 grows to 240 × 1750 /
    // 100 = 4200.
    EXPECT_EQ(json::whole(json::rec(game->equipment_collection_row("accessory_immortal"), "enhance_quote"),
                          "cubes"),
              ceil_div(240 * price(30), price(0)));

    // cap − 1: one more level, then nothing.
    own(*game, "accessory_rare_g4", 1, 99);
    col(*game)["cubes"] = 1;
    EXPECT_EQ(game->enhance_collection("accessory_rare_g4", revision(*game))["message"],
              "Not enough Soul Splinter.");
    const int64_t cost =
        json::whole(json::rec(game->equipment_collection_row("accessory_rare_g4"), "enhance_quote"), "cubes");
    // price(99) is 12376, so 90 × 12376 / 100 = 11138.4 is rounded up to 11139. The 4 extra units
    // must remain after the payment.
    EXPECT_EQ(cost, ceil_div(90 * price(99), price(0)));
    col(*game)["cubes"] = cost + 4;
    EXPECT_EQ(game->enhance_collection("accessory_rare_g4", revision(*game))["message"],
              "Equipment enhanced.");
    EXPECT_EQ(json::whole(col(*game), "cubes"), 4);
    const Dict row = game->equipment_collection_row("accessory_rare_g4");
    EXPECT_EQ(json::whole(row, "enhancement_level"), 100);
    EXPECT_TRUE(json::rec(row, "enhance_quote").empty());
    EXPECT_EQ(game->enhance_collection("accessory_rare_g4", revision(*game))["message"],
              "Enhancement is unavailable for this equipment.");
    // This type was never owned. It gets the same refusal as a type that has reached its cap.
    EXPECT_EQ(game->enhance_collection("accessory_epic_g4", revision(*game))["message"],
              "Enhancement is unavailable for this equipment.");
}

// A divisor of 0 would break the cap calculation, so it is treated as 1 and every awakening step
// becomes a big step. Step 3 then gives 100 + 3 × 20 = 160.
TEST(EquipmentCollectionEnhance, StepsPerBigStepBelowOneCountsAsOne) {
    Collection g([](fixture::Root &r) { r.doc(ENHANCE)["steps_per_big_step"] = 0; });
    auto game = g.make();
    own(*game, "weapon_immortal", 1, 0, Dict{{"awakening", 3}});
    EXPECT_EQ(ec(*game).enhance_cap(game->state(), "weapon"), 160);
    // The category without an awakened piece stays at 100, whatever the other one has reached.
    EXPECT_EQ(ec(*game).enhance_cap(game->state(), "accessory"), 100);
    // A step that is not a whole number counts as step 0.
    at(at(col(*game), "types"), "weapon_immortal")["awakening"] = 2.5;
    EXPECT_EQ(ec(*game).max_enhance_level(col(*game), "weapon"), 100);
}

// Where several reasons apply, the order of the checks decides which message the player sees. Some
// cases therefore break more than one rule: the Deathless weapon is asked for with quantity 0, and
// the protected type has no copies either.
TEST(EquipmentCollectionCombine, RefusalsInOrder) {
    struct Case {
        const char *name;
        std::function<void(GameState &)> setup;
        const char *id;
        int64_t quantity;
        const char *message;
    };
    const Case cases[] = {
        {"no definition", nullptr, "weapon_none", 1, "This combination is unavailable."},
        {"no recipe, whatever the quantity", nullptr, "weapon_immortal", 0,
         "This combination is unavailable."},
        {"quantity 0", nullptr, "weapon_common_g4", 0, "Choose a valid quantity."},
        {"quantity past the limit", nullptr, "weapon_common_g4", 1'000'001, "Choose a valid quantity."},
        {"protected", [](GameState &g) { col(g)["protected_types"] = List{"weapon_common_g4"}; },
         "weapon_common_g4", 1, "Protected equipment cannot be combined."},
        {"the Deathless piece already owned",
         [](GameState &g) {
             // Ten copies would be enough and one combination is asked for, so only the piece
             // already owned stands in the way.
             own(g, "weapon_mythic_g1", 10);
             own(g, "weapon_immortal", 1);
         },
         "weapon_mythic_g1", 1, "The Deathless piece is already owned."},
        {"too few copies", [](GameState &g) { own(g, "weapon_common_g4", 9); }, "weapon_common_g4", 2,
         "Five matching copies are required."},
        {"full destination",
         [](GameState &g) {
             // The copies are sufficient, but the destination already holds the largest allowed
             // count, so one more would pass the limit.
             own(g, "weapon_common_g4", 5);
             own(g, "weapon_common_g3", EquipmentCollection::LIMIT);
         },
         "weapon_common_g4", 1, "Collection capacity reached."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Collection g;
        auto game = g.make();
        if (c.setup)
            c.setup(*game);
        // The whole game state is printed, not just the collection, so a refused call that changed
        // a wallet or a quest counter would be caught too.
        const std::string before = sorted(game->state().view());
        // Clears what was recorded while the game was set up, so the check for no events covers
        // this one call.
        g.f->rec = {};
        Dict refused = game->combine_collection(c.id, c.quantity, revision(*game));
        EXPECT_FALSE(json::flag(refused, "ok"));
        EXPECT_EQ(json::text(refused, "message"), c.message);
        EXPECT_TRUE(g.f->rec.events.empty()); // the screen shows the preview's message itself
        EXPECT_EQ(sorted(game->state().view()), before);
    }
}

TEST(EquipmentCollectionCombine, CombinesBatchesAndMakesTheDeathlessPiece) {
    Collection g;
    auto game = g.make();
    own(*game, "weapon_common_g4", 27);
    own(*game, "weapon_common_g2", 3);
    // The preview only calculates: 2 combinations take 2 × 5 copies and give 2. The 27 copies are
    // all still there for the batch that follows.
    Dict preview = ec(*game).combine_preview(game->state(), "weapon_common_g4", 2);
    EXPECT_EQ(json::whole(preview, "consume"), 10);
    EXPECT_EQ(json::whole(preview, "grant"), 2);
    // No talisman is owned at this point, so that category has nothing to offer.
    EXPECT_FALSE(ec(*game).can_batch_combine(game->state(), "accessory"));
    EXPECT_TRUE(ec(*game).can_batch_combine(game->state(), "weapon"));
    // 27 → 5 of g3 (2 left) → 1 of g2, which then holds 4: the pass stops there.
    Dict batch = ec(*game).batch_combine(*game, "weapon");
    EXPECT_EQ(batch["message"], "Combined 6.");
    EXPECT_EQ(json::whole(batch, "made"), 6);
    EXPECT_EQ(copies(*game, "weapon_common_g4"), 2);
    EXPECT_EQ(copies(*game, "weapon_common_g3"), 0);
    EXPECT_EQ(copies(*game, "weapon_common_g2"), 4);
    // weapon_common_g3 was made and used up within the same pass. It ends at 0 copies but must
    // still be marked as discovered.
    EXPECT_TRUE(json::flag(json::rec(json::rec(col(*game), "types"), "weapon_common_g3"), "discovered"));
    // The quest counter rises by the number of pieces made, 5 + 1, and not by one for the whole
    // batch.
    EXPECT_EQ(json::whole(json::rec(json::rec(game->state(), "quest_board"), "counters"), "combines"), 6);
    EXPECT_EQ(ec(*game).batch_combine(*game, "weapon")["message"], "Nothing to combine.");

    // Ten Mythic Grade 1 copies make two Deathless pieces; the batch never does.
    own(*game, "accessory_mythic_g1", 10);
    EXPECT_EQ(ec(*game).batch_combine(*game, "accessory")["message"], "Nothing to combine.");
    // Ownership is checked before the copies are granted, so a quantity of 2 goes through as one
    // operation. Once the piece is owned, the later attempt with five new copies is refused.
    Dict made = game->combine_collection("accessory_mythic_g1", 2, revision(*game));
    EXPECT_EQ(made["message"], "Equipment combined.");
    EXPECT_EQ(json::text(json::rec(made, "transaction"), "destination"), "accessory_immortal");
    EXPECT_EQ(copies(*game, "accessory_immortal"), 2);
    EXPECT_EQ(copies(*game, "accessory_mythic_g1"), 0);
    own(*game, "accessory_mythic_g1", 5);
    EXPECT_EQ(game->combine_collection("accessory_mythic_g1", 1, revision(*game))["message"],
              "The Deathless piece is already owned.");
}

// A protected type keeps its copies but does not stop the pass: the next grade is still combined,
// 5 copies of g3 into 1 of g2.
TEST(EquipmentCollectionCombine, ProtectedTypesAreSkippedByTheBatch) {
    Collection g;
    auto game = g.make();
    own(*game, "weapon_common_g4", 5);
    own(*game, "weapon_common_g3", 5);
    col(*game)["protected_types"] = List{"weapon_common_g4"};
    Dict batch = ec(*game).batch_combine(*game, "weapon");
    EXPECT_EQ(json::whole(batch, "made"), 1);
    EXPECT_EQ(copies(*game, "weapon_common_g4"), 5);
    EXPECT_EQ(copies(*game, "weapon_common_g2"), 1);
}

TEST(EquipmentCollectionAwaken, ReasonsInOrder) {
    struct Case {
        const char *name;
        std::function<void(GameState &)> setup;
        const char *id;
        const char *reason;
        const char *message;
    };
    // The least that allows the first step: the piece, one copy of its source and 100 shards. The
    // cases below start from it and take one thing away, so the reason they expect is the only one
    // that applies.
    auto ready = [](GameState &g) {
        own(g, "weapon_immortal", 1);
        own(g, "weapon_mythic_g1", 1);
        at(g.state().edit(), "wallets")["light_shards"] = 100;
    };
    const Case cases[] = {
        {"not Deathless", nullptr, "weapon_mythic_g1", "unavailable", "Only Deathless equipment awakens."},
        {"not owned", nullptr, "weapon_immortal", "locked", "Combine 5 Mythic Grade 1 first."},
        {"no skill",
         [ready](GameState &g) {
             ready(g);
             // Works because the fixture made skill_a the required skill; rank 0 counts as not
             // learned.
             at(g.state().edit(), "skill_ranks")["skill_a"] = 0;
         },
         "weapon_immortal", "skill", "Learn the required skill first."},
        {"protected material",
         [ready](GameState &g) {
             ready(g);
             col(g)["protected_types"] = List{"weapon_mythic_g1"};
         },
         "weapon_immortal", "protected", "The material is protected."},
        {"no copies",
         [ready](GameState &g) {
             ready(g);
             own(g, "weapon_mythic_g1", 0, 0, Dict{{"discovered", true}});
         },
         "weapon_immortal", "copies", "Not enough Mythic Grade 1 copies."},
        {"no shards",
         [ready](GameState &g) {
             ready(g);
             // One less than the 100 shards the first step costs.
             at(g.state().edit(), "wallets")["light_shards"] = 99;
         },
         "weapon_immortal", "shards", "Not enough Light Shards."},
        {"ready", ready, "weapon_immortal", "", "Ready to awaken."},
        {"last step",
         [](GameState &g) {
             // No material or shards are given, and the answer is still "max": the last step is
             // recognised before costs are looked at.
             own(g, "weapon_immortal", 1, 0, Dict{{"awakening", 20}});
         },
         "weapon_immortal", "max", "Fully awakened."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Collection g;
        auto game = g.make();
        if (c.setup)
            c.setup(*game);
        const Dict quote = ec(*game).awaken_quote(game->state(), c.id);
        EXPECT_EQ(json::text(quote, "reason"), c.reason);
        EXPECT_EQ(json::text(quote, "message"), c.message);
        // An empty reason, whose first character is the terminating zero, is how the quote says
        // the step can be taken.
        EXPECT_EQ(json::flag(quote, "ok"), *c.reason == 0);
        if (*c.reason) {
            const std::string before = sorted(game->state().view());
            // The operation itself has to refuse for the same reason as the quote, and leave the
            // state as it was.
            Dict refused = ec(*game).awaken(*game, c.id, revision(*game));
            EXPECT_EQ(json::text(refused, "reason"), c.reason);
            EXPECT_EQ(sorted(game->state().view()), before);
        }
    }
}

TEST(EquipmentCollectionAwaken, StepsUpToTheLastAndRaiseTheCap) {
    Collection g([](fixture::Root &r) {
        r.doc(AWAKENING)["accessory_steps"].as_array()[0].as_object()["copies"] = 0;
    });
    auto game = g.make();
    // Step 19 to 20 costs 4 copies and 2000 shards, so the copies reach 0 and 500 of the 2500
    // shards remain. These 500 also cover the talisman's step further down.
    own(*game, "weapon_immortal", 1, 0, Dict{{"awakening", 19}});
    own(*game, "weapon_mythic_g1", 4);
    at(game->state().edit(), "wallets")["light_shards"] = 2500;
    Dict done = ec(*game).awaken(*game, "weapon_immortal", revision(*game));
    EXPECT_EQ(done["message"], "Awakened to step 20.");
    EXPECT_EQ(json::whole(done, "umbral_fragments"), 0);
    EXPECT_EQ(copies(*game, "weapon_mythic_g1"), 0);
    EXPECT_EQ(json::whole(json::rec(game->state(), "wallets"), "light_shards"), 500);
    EXPECT_EQ(json::text(ec(*game).awaken_quote(game->state(), "weapon_immortal"), "reason"), "max");
    EXPECT_EQ(json::whole(game->equipment_collection_row("weapon_immortal"), "awakening"), 20);
    EXPECT_EQ(ec(*game).enhance_cap(game->state(), "weapon"), 180);
    // Spending the last copies must keep the source discovered, just as a combination does.
    EXPECT_TRUE(json::flag(json::rec(json::rec(col(*game), "types"), "weapon_mythic_g1"), "discovered"));

    // A step that costs no copies goes ahead with a protected source.
    own(*game, "accessory_immortal", 1);
    // Protection guards copies from being spent. The first talisman step was set to cost 0 copies
    // above, so there is nothing to guard and the step is allowed.
    col(*game)["protected_types"] = List{"accessory_mythic_g1"};
    Dict talisman = ec(*game).awaken(*game, "accessory_immortal", revision(*game));
    EXPECT_EQ(talisman["message"], "Awakened to step 1.");
    // A talisman's step gives the Umbral Orb its fragments; a blade's gives none.
    EXPECT_EQ(json::whole(talisman, "umbral_fragments"), 1);
    EXPECT_EQ(json::whole(json::rec(game->state(), "umbral_orb"), "fragments"), 1);
    EXPECT_TRUE(valid(*game));
}

// The roll is a static function of its inputs, so the boundaries can be tested without a game or a
// random generator.
TEST(EquipmentCollectionRefine, WeightedRoll) {
    const List amounts{1, 5, 20}, weights{70, 25, 5};
    struct Case {
        List amounts, weights;
        double u;
        int64_t expected;
    };
    // The weights add up to 100, so the amounts change at 0.70 and 0.95, and a draw exactly on a
    // boundary belongs to the next amount. Draws outside 0 to 1 end at the first or last amount.
    // With all weights 0 the last amount is taken, and empty lists give 0. In the final case the
    // first weight is 0, so even a draw of 0 passes over it to 5.
    const Case cases[] = {
        {amounts, weights, 0.0, 1},    {amounts, weights, 0.6999, 1},     {amounts, weights, 0.7, 5},
        {amounts, weights, 0.9499, 5}, {amounts, weights, 0.95, 20},      {amounts, weights, 1.0, 20},
        {amounts, weights, -3.0, 1},   {amounts, List{0, 0, 0}, 0.2, 20}, {List{}, List{}, 0.5, 0},
        {amounts, List{0, 1}, 0.0, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.u);
        EXPECT_EQ(EquipmentCollection::roll_refine(c.amounts, c.weights, c.u), c.expected);
    }
}

TEST(EquipmentCollectionRefine, GrantsUpToTheLimitAndTakesTheLastCopy) {
    Collection g([](fixture::Root &r) {
        at(r.doc(AWAKENING), "rules")["light_shard_limit"] = 100;
        // A single amount makes every roll 20, so the test does not depend on the random
        // generator.
        at(at(r.doc(AWAKENING), "refine"), "weapon_mythic_g1") =
            Dict{{"amounts", List{20}}, {"weights", List{1}}};
    });
    auto game = g.make();
    EXPECT_EQ(json::text(ec(*game).refine_preview(game->state(), "weapon_epic_g1"), "reason"), "unavailable");
    own(*game, "weapon_mythic_g1", 2);
    // 95 + 20 would pass the limit of 100, so 5 are granted while the result still reports the 20
    // that were rolled.
    at(game->state().edit(), "wallets")["light_shards"] = 95;
    Dict done = ec(*game).refine(*game, "weapon_mythic_g1", revision(*game));
    EXPECT_EQ(done["message"], "+5 Light Shards.");
    EXPECT_EQ(json::whole(done, "rolled"), 20);
    EXPECT_EQ(json::whole(done, "granted"), 5);
    EXPECT_EQ(json::whole(json::rec(game->state(), "wallets"), "light_shards"), 100);
    // At the limit the refinement is refused and the remaining copy is kept, which the successful
    // call below then uses.
    Dict full = ec(*game).refine(*game, "weapon_mythic_g1", revision(*game));
    EXPECT_EQ(full["message"], "Light Shards are at the limit.");
    EXPECT_EQ(full["reason"], "limit");

    at(game->state().edit(), "wallets")["light_shards"] = 0;
    EXPECT_EQ(ec(*game).refine(*game, "weapon_mythic_g1", revision(*game))["message"], "+20 Light Shards.");
    EXPECT_EQ(copies(*game, "weapon_mythic_g1"), 0);
    EXPECT_TRUE(json::flag(game->equipment_collection_row("weapon_mythic_g1"), "discovered"));
    EXPECT_EQ(ec(*game).refine_preview(game->state(), "weapon_mythic_g1")["reason"], "copies");
    // There are still 0 copies, yet the reason changes from "copies" to "protected": protection is
    // checked first.
    col(*game)["protected_types"] = List{"weapon_mythic_g1"};
    EXPECT_EQ(ec(*game).refine_preview(game->state(), "weapon_mythic_g1")["reason"], "protected");
}

// Every operation's failed save: its own words, and nothing of the attempt remains.
TEST(EquipmentCollectionSaves, FailedSavesChangeNothing) {
    struct Case {
        const char *name;
        std::function<Dict(GameState &)> run;
        const char *message;
    };
    const Case cases[] = {
        {"equip weapon",
         [](GameState &g) { return g.equip_collection_weapon("weapon_rare_g4", revision(g)); },
         "Equip could not be saved. Your previous weapon remains active."},
        {"equip talisman",
         [](GameState &g) { return g.equip_collection_talisman("accessory_rare_g4", revision(g)); },
         "Equip not saved. Previous talisman kept."},
        {"claim", [](GameState &g) { return g.claim_first_collection_weapon(revision(g)); },
         "Reward could not be saved. Your earned claim remains available."},
        {"enhance", [](GameState &g) { return g.enhance_collection("weapon_rare_g4", revision(g)); },
         "Enhancement could not be saved. Soul Splinter was kept."},
        {"combine", [](GameState &g) { return g.combine_collection("weapon_rare_g4", 1, revision(g)); },
         "Combination could not be saved. Copies were kept."},
        {"awaken", [](GameState &g) { return ec(g).awaken(g, "weapon_immortal", revision(g)); },
         "Awakening could not be saved. Materials were kept."},
        {"refine", [](GameState &g) { return ec(g).refine(g, "weapon_mythic_g1", revision(g)); },
         "Refine could not be saved. The copy was kept."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Collection g;
        auto game = g.make();
        // Provides enough for every operation in the table, so each one would succeed if its save
        // did. Only then does the armed fault explain the failure.
        own(*game, "weapon_rare_g4", 5);
        own(*game, "accessory_rare_g4", 1);
        own(*game, "weapon_immortal", 1);
        own(*game, "weapon_mythic_g1", 3);
        col(*game)["cubes"] = 1000;
        at(game->state().edit(), "wallets")["light_shards"] = 500;
        at(game->state().edit(), "quest_rewards")["chests"] = 1;
        // Brings the stats in line with the records written above. Without it the snapshot would
        // be out of date, and a later refresh would look like a leftover of the failed attempt.
        game->recalculate();
        ASSERT_TRUE(json::flag(game->save_game(), "ok"));
        const std::string state = sorted(game->state().view()), stats = sorted(to_json(game->stats()));
        // Refining draws a random number before it saves. The generator has to be put back after a
        // failure, or the player could try again for another result.
        const uint64_t generator = game->rng().state();
        g.f->faulty.fail_on(Op::Write, TMP);
        g.f->rec = {};
        Dict failed = c.run(*game);
        EXPECT_FALSE(json::flag(failed, "ok"));
        EXPECT_EQ(json::text(failed, "message"), c.message);
        EXPECT_EQ(sorted(game->state().view()), state);
        EXPECT_EQ(sorted(to_json(game->stats())), stats);
        EXPECT_EQ(game->rng().state(), generator);
        g.f->faulty.clear();
        // The same operation works once the fault is gone. It reads the revision anew, and it
        // needs all the materials the failed attempt had to return.
        EXPECT_TRUE(json::flag(c.run(*game), "ok"));
    }
}

// Compares the retry with the draw the generator's starting state leads to, which goes further
// than comparing the generator's state alone.
TEST(EquipmentCollectionSaves, ARetriedRefinementDrawsTheSameAmount) {
    Collection g;
    auto game = g.make();
    own(*game, "accessory_mythic_g1", 3);
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        // Each round starts from a different known state, so several draws are tried and each can
        // be repeated below.
        game->rng().set_state(seed * 7919);
        g.f->faulty.fail_on(Op::Write, TMP);
        EXPECT_FALSE(json::flag(ec(*game).refine(*game, "accessory_mythic_g1", revision(*game)), "ok"));
        g.f->faulty.clear();
        const int64_t wallet = json::whole(json::rec(game->state(), "wallets"), "light_shards");
        // The generator is deliberately not set again before the retry: the failed attempt must
        // have left it where it was.
        Dict first = ec(*game).refine(*game, "accessory_mythic_g1", revision(*game));
        ASSERT_TRUE(json::flag(first, "ok"));
        // Goes back to the starting state and takes one draw by hand. The lists repeat the shipped
        // recipe for this talisman, so they have to be changed together with it.
        game->rng().set_state(seed * 7919);
        EXPECT_EQ(json::whole(first, "rolled"),
                  EquipmentCollection::roll_refine(List{10, 25, 60, 150}, List{60, 28, 10, 2},
                                                   game->rng().randf()));
        // The wallet grows by what was granted, not by what was rolled, since the shard limit can
        // make the two differ.
        EXPECT_EQ(json::whole(json::rec(game->state(), "wallets"), "light_shards"),
                  wallet + json::whole(first, "granted"));
        // Puts back the copy the successful refinement used, so each round starts with three.
        own(*game, "accessory_mythic_g1", 3);
    }
}
