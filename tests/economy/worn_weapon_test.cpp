// The one weapon in the hero's hand, whichever of the bag and the collection holds it: what each equip
// says it took off, what the bag item's preview shows, what the best-gear card compares against, and
// a save that holds both loading into one worn weapon without a byte of it rewritten.
#include "economy_fixture.h"

#include "equipment/best_gear.h"
#include "equipment/equipment_collection.h"
#include "equipment/worn_weapon.h"
#include "game/game_economy.h"

#include <gtest/gtest.h>

#include <functional>

using namespace economy_test;

namespace {

// Two weapons of the collection, known by type id; weapons in the bag are known by the uid of the
// single item.
constexpr const char *BLADE = "weapon_common_g1";
constexpr const char *BLADE_II = "weapon_common_g2";

// Read again before each equip from the collection, because own() raises it and a number kept from
// earlier would be out of date.
int64_t revision(const GameState &game) {
    return json::whole(json::rec(game.state(), EquipmentCollection::KEY), "revision");
}

// Puts one copy into the collection and sets its level directly in the saved record, without
// paying for the enhancement.
void own(GameState &game, const char *id, int64_t level = 1) {
    EquipmentCollection &collection = game.part<EquipmentCollection>();
    collection.grant_copies(game.state(), id, 1);
    json::rec_mut(json::rec_mut(json::rec_mut(game.state(), EquipmentCollection::KEY), "types"),
                  id)["enhancement_level"] = level;
    // The level was written past the collection's own methods, so the revision is raised by hand
    // to mark the record as changed.
    EquipmentCollection::raise_revision(game.state());
}

// The uid in the bag's "equipped" record. It is the starter weapon until another bag weapon is
// equipped, so a test that needs the starter later must read it first.
std::string starter(const GameState &game) {
    return json::text(json::rec(game.state(), "equipped"), "weapon");
}

// Creates the weapon in the bag without putting it in the hand and returns its uid.
std::string bag_weapon(GameState &game, int64_t level = 3) {
    return json::text(game.economy().create_item("item_w2", level, "generated", false), "uid");
}

// Puts the weapon in hand into one text that names its source as well, so a bag weapon and a
// collection weapon cannot be mistaken for each other. No weapon gives an empty text.
std::string worn_text(const GameState &game) {
    const worn_weapon::Worn w = worn_weapon::of(game);
    return w.from_bag() ? "bag:" + w.uid : w.type_id.empty() ? "" : "collection:" + w.type_id;
}

} // namespace

TEST(WornWeapon, EachEquipWearsOneWeaponAndNamesTheOneItTookOff) {
    struct Case {
        const char *name;
        // Makes the game ready and equips; the uid of the bag weapon made is handed in.
        std::function<Dict(GameState &, const std::string &)> act;
        const char *message;
        // A function and not a text, because the uid it may need is known only after the game has
        // made the item.
        std::function<std::string(const GameState &, const std::string &)> worn;
    };
    const Case cases[] = {
        {"a bag weapon over the starter in the bag",
         [](GameState &g, const std::string &uid) { return g.equip(uid); },
         "Name of item_w2 equipped in place of Name of item_001.",
         [](const GameState &, const std::string &uid) { return "bag:" + uid; }},
        {"a bag weapon over a collection weapon",
         [](GameState &g, const std::string &uid) {
             // The blade has to be in hand before the equip under test; that first equip is
             // checked here, so a failure in the preparation is not taken for one of the case.
             own(g, BLADE);
             EXPECT_TRUE(json::flag(g.equip_collection_weapon(BLADE, revision(g)), "ok"));
             return g.equip(uid);
         },
         "Name of item_w2 equipped in place of Common Blade I.",
         [](const GameState &, const std::string &uid) { return "bag:" + uid; }},
        {"a collection weapon over the starter in the bag",
         [](GameState &g, const std::string &) {
             own(g, BLADE);
             return g.equip_collection_weapon(BLADE, revision(g));
         },
         "Common Blade I equipped in place of Name of item_001.",
         [](const GameState &, const std::string &) { return std::string("collection:") + BLADE; }},
        {"a collection weapon over another",
         [](GameState &g, const std::string &) {
             own(g, BLADE);
             own(g, BLADE_II);
             EXPECT_TRUE(json::flag(g.equip_collection_weapon(BLADE, revision(g)), "ok"));
             // The revision is asked for anew after the first equip and not reused.
             return g.equip_collection_weapon(BLADE_II, revision(g));
         },
         "Common Blade II equipped in place of Common Blade I.",
         [](const GameState &, const std::string &) { return std::string("collection:") + BLADE_II; }},
        {"the worn weapon again", [](GameState &g, const std::string &) { return g.equip(starter(g)); },
         "Name of item_001 equipped.",
         [](const GameState &g, const std::string &) { return "bag:" + starter(g); }},
        {"nothing in hand before",
         [](GameState &g, const std::string &uid) {
             // Emptied directly in the record. With nothing taken off, the message must leave out
             // "in place of".
             json::rec_mut(g.state(), "equipped")["weapon"] = "";
             return g.equip(uid);
         },
         "Name of item_w2 equipped.", [](const GameState &, const std::string &uid) { return "bag:" + uid; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EconomyGame g;
        auto game = g.make();
        // Read before `act`, which may put another uid into the same field.
        const std::string first = starter(*game);
        const std::string uid = bag_weapon(*game);
        const Dict r = c.act(*game, uid);
        EXPECT_TRUE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), c.message);
        const std::string worn = c.worn(*game, uid);
        EXPECT_EQ(worn_text(*game), worn);
        // The bag marks at most the one in hand.
        for (const std::string &item : {first, uid})
            EXPECT_EQ(game->is_item_equipped(item), worn == "bag:" + item) << item;
    }
}

TEST(WornWeapon, AWeaponWithoutAnIconLeavesTheBagWeaponInHand) {
    EconomyGame g;
    auto game = g.make();
    // The blade is owned but the record names another id, so the fallback goes to the bag and not
    // to some other weapon in the collection.
    own(*game, BLADE);
    // A save may name a weapon that no longer counts; the bag's weapon is then the one in hand.
    json::rec_mut(json::rec_mut(game->state(), EquipmentCollection::KEY), "equipped")["weapon"] =
        "weapon_nonexistent";
    EXPECT_EQ(worn_text(*game), "bag:" + starter(*game));
    EXPECT_EQ(worn_weapon::of(*game).name, "Name of item_001");
}

TEST(WornWeapon, TheBagPreviewOverACollectionWeaponShowsWhatTheEquipGives) {
    EconomyGame g;
    auto game = g.make();
    own(*game, BLADE);
    ASSERT_TRUE(json::flag(game->equip_collection_weapon(BLADE, revision(*game)), "ok"));
    const std::string uid = bag_weapon(*game, 10);
    // The stats with the blade in hand, taken before the preview as the value it must move away
    // from.
    const Dict now = to_json(game->hero_stats());
    const Dict preview = game->preview_equip_stats(uid);
    EXPECT_NE(json::num(preview, "attack"), json::num(now, "attack"))
        << "the collection weapon comes off in the preview as in the equip";
    // The preview works out the change without taking the blade off in the saved state.
    EXPECT_EQ(json::text(json::rec(json::rec(game->state(), EquipmentCollection::KEY), "equipped"), "weapon"),
              BLADE)
        << "the preview touches nothing";
    ASSERT_TRUE(json::flag(game->equip(uid), "ok"));
    // The real equip must give the previewed stats in full, not just the same attack.
    EXPECT_EQ(preview, to_json(game->hero_stats()));
}

TEST(WornWeapon, TheStrongerWeaponCardComparesAgainstABagWeaponInHand) {
    struct Case {
        const char *name;
        // Level 0 skips the bag weapon altogether; above 0 one is made and equipped.
        int64_t bag_level; // 0: the starter stays in hand
        int64_t blade_level;
        bool offered;
    };
    const Case cases[] = {
        {"a weak bag weapon", 0, 5, true},
        {"a bag weapon far stronger than the blade", 10, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EconomyGame g;
        auto game = g.make();
        if (c.bag_level > 0) {
            // The affix is added to the item in the bag before it is equipped, so it is part of
            // the attack that the card compares against.
            const std::string uid = bag_weapon(*game, c.bag_level);
            (*game->economy().inventory_item(uid))["affixes"] =
                List{Dict{{"id", "attack_percent"}, {"value", 5.0}}};
            ASSERT_TRUE(json::flag(game->equip(uid), "ok"));
        }
        own(*game, BLADE, c.blade_level);
        // Read after the blade was granted, so it describes the same state that the suggestions
        // are worked out from.
        const double attack = game->hero_stats().attack;
        const List all = best_gear::suggestions(*game);
        // Points into `all`, which therefore has to stay alive until the checks below are done.
        const Dict *weapon = nullptr;
        for (const Value &v : all)
            if (json::text(v.get_object(), "kind") == "weapon")
                weapon = &v.get_object();
        // When no weapon is offered, that is the whole expectation and the loop goes on to the
        // next case.
        ASSERT_EQ(weapon != nullptr, c.offered);
        if (!weapon)
            continue;
        EXPECT_EQ(json::text(*weapon, "id"), BLADE);
        EXPECT_DOUBLE_EQ(json::num(*weapon, "worn"), attack);
        ASSERT_TRUE(json::flag(best_gear::equip(*game, *weapon), "ok"));
        // The card's promise is checked against the game: its `worn` was the attack before, its
        // `value` must be the attack after, and the step must be upwards.
        EXPECT_DOUBLE_EQ(game->hero_stats().attack, json::num(*weapon, "value"));
        EXPECT_GT(game->hero_stats().attack, attack);
    }
}

TEST(WornWeapon, ASaveHoldingBothLoadsWithTheCollectionWeaponInHandAndUnchanged) {
    EconomyGame g;
    auto game = g.make();
    own(*game, BLADE);
    // An older game wore the collection weapon over the starter without taking the starter off.
    json::rec_mut(json::rec_mut(game->state(), EquipmentCollection::KEY), "equipped")["weapon"] = BLADE;
    const std::string first = starter(*game);
    // Makes sure that the save really holds both weapons; without the starter in its slot the test
    // would prove nothing.
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(json::flag(game->save_game(), "ok"));

    // A second game reads the same data, while the first keeps its state in memory for the
    // comparison below.
    auto loaded = g.f->make(g.data);
    ASSERT_TRUE(json::flag(loaded->load_game(false), "ok"));
    EXPECT_EQ(worn_text(*loaded), std::string("collection:") + BLADE);
    // The starter is still named in the bag's record but is not shown as worn, because the
    // collection weapon comes first.
    EXPECT_FALSE(loaded->is_item_equipped(first));
    // Nothing is repaired on load: both records come back as they were saved.
    EXPECT_EQ(json::rec(loaded->state(), "equipped"), json::rec(game->state(), "equipped"));
    EXPECT_EQ(json::rec(loaded->state(), EquipmentCollection::KEY),
              json::rec(game->state(), EquipmentCollection::KEY));
}
