/*
 * Tests soul weapons from the recipe document to the saved record: content checks, blueprints
 * earned from stage clears, forging, equipping, breaking down and validation. The forging tests
 * arrange blueprints, souls and spare weapons directly in the state, take a preview, and hand it
 * back to craft_soul_weapon as the proposal. Refusals are compared by message, and several cases
 * break two conditions at once to pin which is checked first. SoulWeapons::ensure has to run
 * before the helpers reach into the "soul_weapons" record.
 */
#include "economy_fixture.h"
#include "equipment/equipment_collection.h"
#include "equipment/regional_essence.h"
#include "equipment/soul_weapons.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace economy_test;
using Op = FaultyFileSystem::Op;

namespace {

constexpr const char *DOC = "data/economy/soul_weapons.json";
const std::string TMP = std::string(GameState::SAVE_FILE_NAME) + ".tmp";

// Prints with sorted keys, so two states that hold the same values compare equal whatever order
// their keys were added in.
std::string sorted(const Value &v) {
    return json::print_sorted(v, json::Reals::Canonical).text;
}

// Returns a reference into the given record, so whatever a test writes through it lands in the
// state itself.
Dict &at(Dict &d, std::string_view key) {
    return d[key].as_object();
}

Dict &sw(GameState &g) {
    return at(g.state().edit(), "soul_weapons");
}

// The index is the recipe's position in the document's list. Tweaks use it to alter the document
// before the game loads it.
Dict &recipe_row(fixture::Root &r, size_t i) {
    return r.doc(DOC)["recipes"].as_array()[i].as_object();
}

// RegionalEssence::ensure runs first so that the wallet is there to reach into, even if nothing
// has touched it in this game yet.
Dict &wallet(GameState &g) {
    g.part<RegionalEssence>().ensure(g.state());
    return at(at(g.state().edit(), "regional_essence"), "wallet");
}

Dict &types(GameState &g) {
    return at(at(g.state().edit(), "equipment_collection"), "types");
}

void blueprint(GameState &g, const char *id) {
    sw(g)["blueprints"].as_array().emplace_back(id);
}

// Grants ownership without forging, so no souls, blueprint or weapon are involved. The value has
// to be 1, as validation refuses other numbers.
void own(GameState &g, const char *id) {
    at(sw(g), "owned")[id] = 1;
}

// Everything the first recipe needs: its blueprint, 200 grave souls and one Common Blade I.
void ready(GameState &g) {
    blueprint(g, "soul_ashfang");
    // Exactly the price of the first recipe: 199 is refused as too few, and forging with 200
    // leaves 0.
    wallet(g)["essence_grave"] = 200;
    types(g)["weapon_common_g1"] = Dict{{"copies", 1}, {"enhancement_level", 0}};
}

// Takes the preview right before crafting, so the proposal matches the current balances. Tests of
// outdated proposals call craft_soul_weapon themselves.
Dict forge(GameState &g, const char *id) {
    return g.craft_soul_weapon(id, g.soul_weapon_preview(id));
}

bool valid(GameState &g) {
    SaveCheck check;
    return g.part<SoulWeapons>().valid(g.state(), check);
}

} // namespace

TEST(SoulWeaponsContent, ShippedDocumentPassesAndBrokenOnesAreContentErrors) {
    {
        EconomyGame g;
        auto game = g.make();
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(game->content_errors().empty()) << game->content_errors().front();
        const auto &order = game->part<SoulWeapons>().order();
        ASSERT_GE(order.size(), 6u);
        std::set<std::string> souls;
        // Both start below any expected value, so the first recipe passes and each later one must
        // be strictly greater than the one before it, in index and in attack.
        int64_t index = -1;
        double attack = -1.0;
        for (const std::string &id : order) {
            const Dict &r = *game->part<SoulWeapons>().recipe(id);
            souls.insert(json::text(r, "soul"));
            EXPECT_GT(json::whole(r, "index"), index) << id;
            EXPECT_GT(json::num(r, "attack"), attack) << id;
            index = json::whole(r, "index");
            attack = json::num(r, "attack");
        }
        EXPECT_EQ(souls.size(), 4u);
        EXPECT_EQ(json::whole(*game->part<SoulWeapons>().recipe(order[0]), "blueprint_stage"), 10);
    }
    // The error column leaves out the document path, which the loop puts in front before
    // searching.
    struct Case {
        const char *name;
        std::function<void(fixture::Root &)> tweak;
        const char *error;
    };
    const Case cases[] = {
        {"repeated id", [](fixture::Root &r) { recipe_row(r, 1)["id"] = "soul_ashfang"; },
         "recipes[1].id: soul_ashfang is listed twice"},
        {"unknown soul", [](fixture::Root &r) { recipe_row(r, 0)["soul"] = "essence_gold"; },
         "recipes[0].soul: not one of the four essences"},
        {"talisman offered", [](fixture::Root &r) { recipe_row(r, 0)["weapon_id"] = "accessory_rare_g1"; },
         "recipes[0].weapon_id: accessory_rare_g1 is not a collection weapon"},
        {"refund above 1", [](fixture::Root &r) { r.doc(DOC)["disassemble_refund"] = 1.5; },
         "disassemble_refund: not a number from 0 to 1"},
        {"refused icon path", [](fixture::Root &r) { recipe_row(r, 0)["result_icon"] = "../x.png"; },
         "recipes[0].result_icon: not a packaged path"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EconomyGame g(false, c.tweak);
        auto game = g.make();
        // A fault may be reported by the database or by the game's own content check, so both
        // lists are joined before the search.
        std::vector<std::string> errors = game->data()->errors;
        const std::vector<std::string> told = game->content_errors();
        errors.insert(errors.end(), told.begin(), told.end());
        EXPECT_NE(std::find(errors.begin(), errors.end(),
                            std::string("data/economy/soul_weapons.json: ") + c.error),
                  errors.end())
            << (errors.empty() ? "no error" : errors.front());
        EXPECT_FALSE(valid(*game)) << "a saved record cannot be judged against broken content";
    }
}

TEST(SoulWeaponsContent, ShippedBlueprintsLieOnShippedStagesAndBoardsOnLaterRecipes) {
    test_support::GameFixture f;
    auto game = f.make();
    EXPECT_TRUE(game->content_errors().empty()) << game->content_errors().front();
    const SoulWeapons &souls = game->part<SoulWeapons>();
    int offered = 0;
    for (const std::string &id : souls.order()) {
        const Dict &r = *souls.recipe(id);
        SCOPED_TRACE(id);
        EXPECT_LE(json::whole(r, "blueprint_stage"), game->data()->max_stage());
        offered += json::text(r, "weapon_id").empty() ? 0 : 1;
    }
    // Doubling the count avoids the rounding of an integer division: with seven recipes, four
    // offers give 8 > 7 and pass, three give 6 and fail.
    EXPECT_GT(offered * 2, int(souls.order().size())) << "most recipes offer a collection weapon";
}

TEST(SoulWeaponsRules, ABlueprintOfAnEarlierClearArrivesAtTheFirstEnsure) {
    EconomyGame g;
    auto game = g.make();
    // Stands for a save that has stage clears but no soul weapon record. Ensure has to build the
    // record and derive the blueprints from the clears: stages 10 and 20 each give one, stage 1
    // gives none.
    game->state().erase("soul_weapons");
    game->state()["first_clears"] = List{1, 10, 20};
    game->state()["highest_stage"] = 20;
    game->part<SoulWeapons>().ensure(game->state());
    EXPECT_EQ(sorted(sw(*game)["blueprints"]), R"(["soul_ashfang","soul_gloomreaver"])");
    // Ensure can be called again on a finished record, and must not add the same blueprints a
    // second time.
    game->part<SoulWeapons>().ensure(game->state());
    EXPECT_EQ(sw(*game)["blueprints"].as_array().size(), 2u) << "earned once";
}

// The cases follow the order in which the preview checks its conditions. Where a setup breaks two
// conditions, the expected message names the earlier one, so reordering the checks changes what
// the player is told and fails here.
TEST(SoulWeaponsRules, PreviewRefusalsInOrder) {
    struct Case {
        const char *name;
        std::function<void(GameState &)> setup;
        const char *id;
        const char *message;
    };
    const Case cases[] = {
        {"unknown", [](GameState &) {}, "soul_none", "Unknown soul weapon."},
        {"no blueprint", [](GameState &) {}, "soul_ashfang", "Clear Stage 10 to earn this blueprint."},
        {"already forged",
         [](GameState &g) {
             ready(g);
             own(g, "soul_ashfang");
             // Souls are missing too, so the message shows that ownership is checked before the
             // balance.
             wallet(g)["essence_grave"] = 0;
         },
         "soul_ashfang", "Already forged."},
        {"not enough souls",
         [](GameState &g) {
             ready(g);
             // One soul short of the price of 200. The weapon is removed as well, which shows that
             // souls are checked before the offered weapon.
             wallet(g)["essence_grave"] = 199;
             types(g).erase("weapon_common_g1");
         },
         "soul_ashfang", "Not enough souls."},
        {"protected weapon",
         [](GameState &g) {
             ready(g);
             // The copy is still there; being on the protected list alone is enough to refuse it.
             at(g.state().edit(), "equipment_collection")["protected_types"] = List{"weapon_common_g1"};
         },
         "soul_ashfang", "Unlock Common Blade I to offer it."},
        {"no spare copy",
         [](GameState &g) {
             ready(g);
             // The type's record stays in the collection with a count of zero, which must be
             // treated as having nothing to offer.
             types(g)["weapon_common_g1"].as_object()["copies"] = 0;
         },
         "soul_ashfang", "Requires a spare Common Blade I."},
        {"ready", [](GameState &g) { ready(g); }, "soul_ashfang", "Ready to forge."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EconomyGame g;
        auto game = g.make();
        game->part<SoulWeapons>().ensure(game->state());
        c.setup(*game);
        const Dict p = game->soul_weapon_preview(c.id);
        EXPECT_EQ(json::text(p, "message"), c.message);
        // Only the last message goes with ok, so a refusal that forgets to clear the flag fails
        // here.
        EXPECT_EQ(json::flag(p, "ok"), std::string(c.message) == "Ready to forge.");
    }
}

// The first half forges with exactly the materials needed and nothing equipped; the second half
// forges again with a stronger weapon already in hand.
TEST(SoulWeaponsRules, ForgingSpendsTheLastCopyAndFillsAnEmptyHand) {
    EconomyGame g;
    auto game = g.make();
    game->part<SoulWeapons>().ensure(game->state());
    ready(*game);
    // Read before the forge, because spending the copy has to raise the collection's revision by
    // exactly one.
    const int64_t collection_revision =
        json::whole(at(game->state().edit(), "equipment_collection"), "revision");
    Dict r = forge(*game, "soul_ashfang");
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    EXPECT_EQ(json::text(r, "message"), "Ashfang forged.");
    EXPECT_EQ(json::text(r, "id"), "soul_ashfang");
    const Dict &record = types(*game)["weapon_common_g1"].as_object();
    EXPECT_EQ(json::whole(record, "copies"), 0);
    // Spending the last copy must not make the type undiscovered, so its record stays with zero
    // copies.
    EXPECT_TRUE(EquipmentCollection::_discovered(record));
    EXPECT_EQ(json::whole(at(game->state().edit(), "equipment_collection"), "revision"),
              collection_revision + 1);
    EXPECT_EQ(json::whole(wallet(*game), "essence_grave"), 0);
    // The hand was empty, so the new weapon is equipped at once, and the stats already carry its
    // attack of 40 without a separate recalculation by the test.
    EXPECT_EQ(json::text(sw(*game), "equipped"), "soul_ashfang");
    EXPECT_DOUBLE_EQ(game->stats()->soul_weapon_attack, 40.0);
    EXPECT_TRUE(valid(*game));

    // A weaker forge while a stronger weapon is in hand leaves the stronger one there.
    blueprint(*game, "soul_palewhisper");
    // The stronger weapon is put in hand directly; forging it is not what this part is about.
    own(*game, "soul_palewhisper");
    sw(*game)["equipped"] = "soul_palewhisper";
    blueprint(*game, "soul_gloomreaver");
    wallet(*game)["essence_shadow"] = 600;
    // With two copies the forge should take just one, leaving the other.
    types(*game)["weapon_great_g1"] = Dict{{"copies", 2}, {"enhancement_level", 0}};
    ASSERT_TRUE(json::flag(forge(*game, "soul_gloomreaver"), "ok"));
    EXPECT_EQ(json::text(sw(*game), "equipped"), "soul_palewhisper");
    EXPECT_EQ(json::whole(types(*game)["weapon_great_g1"].as_object(), "copies"), 1);
}

// A proposal is tied to the recipe and balances it was made for. Crafting has to compare it with
// the present state rather than trust that it was once ready.
TEST(SoulWeaponsRules, AProposalFromBeforeAnotherForgeIsRefused) {
    EconomyGame g;
    auto game = g.make();
    game->part<SoulWeapons>().ensure(game->state());
    ready(*game);
    blueprint(*game, "soul_palewhisper");
    wallet(*game)["essence_pale"] = 3500;
    // Taken while the recipe is ready, then left to go out of date when the other weapon is
    // forged.
    const Dict stale = game->soul_weapon_preview("soul_ashfang");
    ASSERT_TRUE(json::flag(forge(*game, "soul_palewhisper"), "ok"));
    // A fresh preview still succeeds, so the refusal below comes from the outdated proposal and
    // not from missing materials.
    ASSERT_TRUE(json::flag(game->soul_weapon_preview("soul_ashfang"), "ok"));
    EXPECT_EQ(json::text(game->craft_soul_weapon("soul_ashfang", stale), "message"),
              "Balances changed. Review the recipe again.");
    EXPECT_EQ(
        json::text(game->craft_soul_weapon("soul_ashfang", game->soul_weapon_preview("soul_palewhisper")),
                   "message"),
        "Balances changed. Review the recipe again.")
        << "a preview of another recipe is no proposal";
    EXPECT_FALSE(game->part<SoulWeapons>().owned(game->state(), "soul_ashfang"));
}

TEST(SoulWeaponsRules, BreakingDownRefusesInOrderAndPaysPaleSouls) {
    // The odd price makes rounding visible: half of 1001 is 500.5, and the refund expected below
    // is 500.
    EconomyGame g(false, [](fixture::Root &r) { recipe_row(r, 0)["souls"] = 1001; });
    auto game = g.make();
    game->part<SoulWeapons>().ensure(game->state());
    SoulWeapons &souls = game->part<SoulWeapons>();
    struct Step {
        const char *name;
        std::function<void(GameState &)> setup;
        const char *message;
    };
    // These steps share one game and build on each other: the second grants and equips the weapon,
    // the third empties the hand but adds an engraved gem. Changing their order changes which
    // refusal comes up.
    const Step steps[] = {
        {"not owned", [](GameState &) {}, "You do not own this soul weapon."},
        {"in hand",
         [](GameState &g) {
             own(g, "soul_ashfang");
             sw(g)["equipped"] = "soul_ashfang";
         },
         "Unequip it first."},
        {"engraved",
         [](GameState &g) {
             sw(g)["equipped"] = "";
             g.state()["engraving"] = Dict{{"boards", Dict{{"soul_ashfang", List{Dict{{"uid", "gem_1"}}}}}}};
         },
         "Lift its engraved gems first."},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.setup(*game);
        // Snapshotted after the setup, so the comparison covers only what the refused call did.
        const std::string before = sorted(game->state().view());
        EXPECT_EQ(json::text(souls.disassemble(*game, "soul_ashfang"), "message"), s.message);
        EXPECT_EQ(sorted(game->state().view()), before);
    }
    // The third step already emptied the hand, so removing the engraving clears the last obstacle.
    game->state().erase("engraving");
    EXPECT_EQ(souls.refund(*game, "soul_ashfang"), 500);
    // There is room for only 100 more souls. The message still names the full refund of 500 while
    // the balance stops at the limit.
    wallet(*game)["essence_pale"] = SoulWeapons::ESSENCE_LIMIT - 100;
    Dict r = souls.disassemble(*game, "soul_ashfang");
    ASSERT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "Ashfang returned 500 Pale souls.");
    EXPECT_EQ(json::whole(wallet(*game), "essence_pale"), SoulWeapons::ESSENCE_LIMIT) << "stops at the cap";
    EXPECT_FALSE(souls.owned(game->state(), "soul_ashfang"));
}

// An empty id means putting the weapon away. The steps run in sequence on one game, and the last
// column is what must be in hand after each, so a refused step has to leave the hand as it was.
TEST(SoulWeaponsRules, EquippingAndPuttingAway) {
    EconomyGame g;
    auto game = g.make();
    game->part<SoulWeapons>().ensure(game->state());
    struct Step {
        const char *id;
        const char *message;
        const char *hand;
    };
    const Step steps[] = {
        {"", "This soul weapon is already selected.", ""},
        {"soul_cinderbrand", "You do not own this soul weapon.", ""},
        {"soul_ashfang", "Soul weapon equipped.", "soul_ashfang"},
        {"soul_ashfang", "This soul weapon is already selected.", "soul_ashfang"},
        {"", "Soul weapon unequipped.", ""},
    };
    // Only this weapon is owned, which is why the step with the other id is refused.
    own(*game, "soul_ashfang");
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.id) + " " + s.message);
        EXPECT_EQ(json::text(game->equip_soul_weapon(s.id), "message"), s.message);
        EXPECT_EQ(json::text(sw(*game), "equipped"), s.hand);
    }
}

// Each case takes the record as ensure builds it and makes one edit, so the reason can only come
// from that edit. The untouched record has to pass.
TEST(SoulWeaponsRules, ValidationRefusesBrokenSubStates) {
    struct Case {
        const char *name;
        std::function<void(Dict &)> edit;
        const char *reason; // "" when valid
    };
    const Case cases[] = {
        {"fresh", [](Dict &) {}, ""},
        {"owned twice", [](Dict &d) { at(d, "owned")["soul_ashfang"] = 2; }, "owned values must be 1"},
        {"owned real one", [](Dict &d) { at(d, "owned")["soul_ashfang"] = 1.0; }, ""},
        {"unknown owned", [](Dict &d) { at(d, "owned")["soul_x"] = 1; }, "owned names an unknown recipe"},
        {"unknown blueprint", [](Dict &d) { d["blueprints"] = List{"soul_x"}; },
         "blueprints names an unknown recipe"},
        {"equipped not owned", [](Dict &d) { d["equipped"] = "soul_ashfang"; }, "equipped must be owned"},
        {"negative revision", [](Dict &d) { d["revision"] = -1; },
         "revision must be a whole number of at least 0"},
        {"no revision", [](Dict &d) { d.erase("revision"); },
         "revision must be a whole number of at least 0"},
        {"owned list", [](Dict &d) { d["owned"] = List{}; },
         "blueprints, owned and equipped must be a list, a record and text"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EconomyGame g;
        auto game = g.make();
        game->part<SoulWeapons>().ensure(game->state());
        c.edit(sw(*game));
        SaveCheck check;
        EXPECT_EQ(game->part<SoulWeapons>().valid(game->state(), check), std::string(c.reason).empty());
        // Valid cases have no reason to compare; the others carry the record's name in front of
        // the reason.
        if (*c.reason) {
            EXPECT_EQ(check.reason, std::string("soul_weapons: ") + c.reason);
        }
    }
}

// Runs each operation twice on the same game: first with the save failing, then with the fault
// cleared. The first run must leave both state and stats as they were, and the second must
// succeed.
TEST(SoulWeaponsSaves, FailedSavesChangeNothing) {
    struct Case {
        const char *name;
        std::function<Dict(GameState &)> run;
        const char *message;
    };
    const Case cases[] = {
        {"forge", [](GameState &g) { return forge(g, "soul_ashfang"); },
         "Forge could not be saved. Souls were kept."},
        {"break down", [](GameState &g) { return g.part<SoulWeapons>().disassemble(g, "soul_cinderbrand"); },
         "Disassembly could not be saved."},
        {"equip", [](GameState &g) { return g.equip_soul_weapon("soul_cinderbrand"); },
         "Equipment could not be saved. Your loadout was kept."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EconomyGame g;
        auto game = g.make();
        game->part<SoulWeapons>().ensure(game->state());
        ready(*game);
        // A second weapon, owned but not equipped, so that breaking down and equipping both have
        // something valid to act on.
        own(*game, "soul_cinderbrand");
        // The helpers edit the state without updating the stats. Recalculating here keeps the
        // snapshot from differing merely because of those edits.
        game->recalculate();
        ASSERT_TRUE(json::flag(game->save_game(), "ok"));
        const std::string state = sorted(game->state().view()), stats = sorted(to_json(game->stats()));
        // The write of the temporary file fails, an earlier point than the rename.
        g.f->faulty.fail_on(Op::Write, TMP);
        Dict failed = c.run(*game);
        EXPECT_FALSE(json::flag(failed, "ok"));
        EXPECT_EQ(json::text(failed, "message"), c.message);
        EXPECT_EQ(sorted(game->state().view()), state);
        EXPECT_EQ(sorted(to_json(game->stats())), stats);
        g.f->faulty.clear();
        // Success on the same game shows that the failed attempt used up nothing. The forge case
        // takes a new preview here, as its lambda calls the helper again.
        EXPECT_TRUE(json::flag(c.run(*game), "ok"));
    }
}
