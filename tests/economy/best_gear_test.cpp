/*
 * Checks which stronger pieces are offered to the player and what happens when an offer is taken.
 * The tests write owned and worn pieces straight into the game state through small helpers, ask
 * for the suggestions and compare them in card order. A piece is offered only when it beats what
 * is worn, so both records decide the result. Suggestions are then fed back into the equip call,
 * after which nothing is left to offer. The colour tests write a look file into a content pack,
 * load it and compare the colours or the errors that come back.
 */
#include "economy_fixture.h"
#include "equipment/best_gear.h"
#include "equipment/equipment_collection.h"
#include "equipment/soul_weapons.h"
#include "mantles/seal_mantles.h"
#include "support/content_fixture.h"

#include <gtest/gtest.h>

using namespace economy_test;

namespace {

constexpr const char *CONTRACT = "data/equipment/collection_contract.json";

// Returns a reference into the record, so an assignment at the end of a chain of calls changes the
// state itself. The key has to hold a record already.
Dict &gear_at(Dict &d, std::string_view key) {
    return d[key].as_object();
}

// Gives one copy of a piece without going through a draw. ensure runs first because the collection
// and its types record have to exist before they are reached into; an entry already there is
// replaced.
void own(GameState &g, const char *id, int64_t level) {
    g.part<EquipmentCollection>().ensure(g.state());
    gear_at(gear_at(g.state().edit(), "equipment_collection"), "types")[id] =
        Dict{{"copies", 1}, {"enhancement_level", level}};
}

// Marks a piece as worn with no check that it is owned. It does not call ensure, so call own
// first.
void wear(GameState &g, const char *category, const char *id) {
    gear_at(gear_at(g.state().edit(), "equipment_collection"), "equipped")[category] = id;
}

void own_soul(GameState &g, const char *id) {
    g.part<SoulWeapons>().ensure(g.state());
    gear_at(gear_at(g.state().edit(), "soul_weapons"), "owned")[id] = 1;
}

// Joins kind and id, as in weapon:weapon_common_g1, and keeps the list's order, so comparing two
// results also compares the order of the cards.
std::vector<std::string> kinds(const List &suggestions) {
    std::vector<std::string> out;
    for (const Value &v : suggestions)
        out.push_back(json::text(v.get_object(), "kind") + ":" + json::text(v.get_object(), "id"));
    return out;
}

} // namespace

TEST(BestGear, SuggestionsFollowTheRules) {
    struct Case {
        const char *name;
        std::function<void(GameState &)> setup;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"nothing owned", [](GameState &) {}, {}},
        {"no weapon worn",
         [](GameState &g) { own(g, "weapon_common_g1", 1); }, // 12 percent
         {"weapon:weapon_common_g1"}},
        {"equal values go to the earlier row",
         [](GameState &g) {
             own(g, "weapon_common_g1", 1); // 12
             own(g, "weapon_common_g2", 8); // 12, listed before g1
         },
         {"weapon:weapon_common_g2"}},
        {"the worn weapon is the strongest",
         [](GameState &g) {
             // g4 at level 0 must not beat the worn g1 at 12 percent, so nothing is offered.
             own(g, "weapon_common_g1", 1);
             own(g, "weapon_common_g4", 0);
             wear(g, "weapon", "weapon_common_g1");
         },
         {}},
        {"a stronger talisman and a stronger soulblade, in order",
         [](GameState &g) {
             // No talisman is worn, so one at level 0 is already better than nothing.
             own(g, "accessory_common_g1", 0);
             own_soul(g, "soul_ashfang");
             own_soul(g, "soul_gloomreaver");
             gear_at(g.state().edit(), "soul_weapons")["equipped"] = "soul_ashfang";
         },
         {"accessory:accessory_common_g1", "soul:soul_gloomreaver"}},
        {"a weaker soulblade is not offered",
         [](GameState &g) {
             own_soul(g, "soul_ashfang");
             own_soul(g, "soul_gloomreaver");
             gear_at(g.state().edit(), "soul_weapons")["equipped"] = "soul_gloomreaver";
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EconomyGame g;
        auto game = g.make();
        c.setup(*game);
        EXPECT_EQ(kinds(best_gear::suggestions(*game)), c.expected);
    }
}

TEST(BestGear, RecordsCarryTheirLookAndWornValue) {
    EconomyGame g;
    auto game = g.make();
    // Nothing in hand, not even the starter sword, so the percents themselves are compared.
    json::rec_mut(game->state(), "equipped")["weapon"] = "";
    own(*game, "weapon_common_g1", 1);
    own_soul(*game, "soul_gloomreaver");
    const List all = best_gear::suggestions(*game);
    ASSERT_EQ(all.size(), 2u);
    const Dict &weapon = all[0].get_object();
    EXPECT_DOUBLE_EQ(json::num(weapon, "value"), 12.0);
    EXPECT_DOUBLE_EQ(json::num(weapon, "worn"), 0.0);
    EXPECT_EQ(json::text(weapon, "label"), "Common");
    EXPECT_EQ(json::text(weapon, "color"), "b8b8b8");
    EXPECT_EQ(json::text(weapon, "name"), "Common Blade I");
    EXPECT_FALSE(json::text(weapon, "icon").empty());
    const Dict &soul = all[1].get_object();
    EXPECT_EQ(json::text(soul, "label"), "Soul 2");
    EXPECT_EQ(json::text(soul, "color"), "9a7fd6");
    EXPECT_DOUBLE_EQ(json::num(soul, "value"), 90.0);
    EXPECT_EQ(json::text(soul, "icon"), "") << "no packaged image: the screen draws its own";
    // top takes the first card and not the largest number: the blade at 12 comes before the
    // soulblade at 90.
    EXPECT_EQ(json::text(best_gear::top(*game), "id"), "weapon_common_g1");
}

TEST(BestGear, PiecesThatCannotWinAreLeftOut) {
    struct Case {
        const char *name;
        // tweak edits the content before it is loaded, setup edits the state afterwards; a null
        // tweak leaves the content as it is.
        std::function<void(fixture::Root &)> tweak;
        std::function<void(GameState &)> setup;
    };
    const Case cases[] = {
        {"a weapon without any icon",
         [](fixture::Root &r) {
             // The index has to be the row of weapon_common_g1, the piece setup owns; if the
             // contract's order changes, the texture is taken from another piece.
             json::erase_stable(r.doc(CONTRACT)["types"].as_array()[3].as_object(), "texture");
         },
         [](GameState &g) { own(g, "weapon_common_g1", 1); }},
        {"a soul weapon of attack 0 with nothing in hand",
         [](fixture::Root &r) {
             // An attack of 0 only equals the empty hand's 0, and a piece has to be better, not
             // equal, to be offered.
             r.doc("data/economy/soul_weapons.json")["recipes"].as_array()[0].as_object()["attack"] = 0;
         },
         [](GameState &g) { own_soul(g, "soul_ashfang"); }},
        {"an undiscovered weapon", nullptr,
         [](GameState &g) {
             own(g, "weapon_common_g1", 1);
             // The entry keeps its level but has no copies left, and the copies decide whether the
             // piece can be offered.
             gear_at(gear_at(gear_at(g.state().edit(), "equipment_collection"), "types"),
                     "weapon_common_g1")["copies"] = 0;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EconomyGame g(false, c.tweak);
        auto game = g.make();
        c.setup(*game);
        EXPECT_TRUE(best_gear::suggestions(*game).empty());
        EXPECT_TRUE(best_gear::top(*game).empty());
    }
}

TEST(BestGear, UnownedMantlesOfferNothingWithoutHidingTheRest) {
    EconomyGame g;
    auto game = g.make();
    // Shows first that the mantles answer at all, so the missing mantle card comes from owning
    // none and not from a failed snapshot.
    EXPECT_TRUE(json::flag(game->part<SealMantles>().snapshot(game->state(), 40), "ok"));
    own_soul(*game, "soul_ashfang");
    EXPECT_EQ(kinds(best_gear::suggestions(*game)), std::vector<std::string>{"soul:soul_ashfang"});
    // A card made by hand, not one from suggestions: equip has to refuse an unowned piece even
    // when the card names a kind and an id.
    Dict card{{"kind", "mantle"}, {"id", "mantle_1"}, {"revision", 0}};
    EXPECT_FALSE(json::flag(best_gear::equip(*game, card), "ok"));
}

TEST(BestGear, EquipGoesThroughEachKindsOwnOperation) {
    EconomyGame g;
    auto game = g.make();
    own(*game, "weapon_common_g1", 1);
    own(*game, "accessory_common_g1", 0);
    own_soul(*game, "soul_ashfang");
    // The list is built once before the loop, so each card has to stay valid after the ones before
    // it are worn.
    for (const Value &v : best_gear::suggestions(*game)) {
        const Dict &s = v.get_object();
        SCOPED_TRACE(json::text(s, "kind"));
        Dict r = best_gear::equip(*game, s);
        EXPECT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    }
    EXPECT_EQ(
        json::text(gear_at(gear_at(game->state().edit(), "equipment_collection"), "equipped"), "weapon"),
        "weapon_common_g1");
    EXPECT_EQ(
        json::text(gear_at(gear_at(game->state().edit(), "equipment_collection"), "equipped"), "accessory"),
        "accessory_common_g1");
    EXPECT_EQ(json::text(gear_at(game->state().edit(), "soul_weapons"), "equipped"), "soul_ashfang");
    EXPECT_TRUE(best_gear::suggestions(*game).empty()) << "all worn now";
    EXPECT_EQ(json::text(best_gear::equip(*game, Dict{}), "message"), "Nothing better to wear.");
    // The prompt's titles, in the order of the cards.
    std::vector<std::string> titles;
    // TITLES is read by the same index as ORDER, so a kind added or moved in one has to be added
    // or moved in the other.
    for (size_t i = 0; i < best_gear::ORDER.size(); ++i) {
        EXPECT_EQ(best_gear::TITLES[i].first, best_gear::ORDER[i]);
        titles.emplace_back(best_gear::TITLES[i].second);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Stronger Weapon", "Stronger Talisman", "Stronger Mantle",
                                                "Stronger Soulblade"}));
}

// The kinds the features register come in the cards' order, so the titles name the right cards.
TEST(BestGear, RegisteredKindsFollowTheCardOrder) {
    const auto kinds = best_gear::shipped_kinds().kinds;
    ASSERT_EQ(kinds.size(), best_gear::ORDER.size());
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(kinds[i].kind, best_gear::ORDER[i]);
}

namespace {

const std::string GEAR_LOOK(best_gear::PATH);

// Puts the value in as the look file of a full content root, loads it and returns the errors. out
// receives a copy, because loaded goes away when the function returns.
std::vector<std::string> gear_look_errors(const Value &file, best_gear::Look *out = nullptr) {
    fixture::Root root;
    root.files[GEAR_LOOK] = file;
    root.write();
    std::vector<std::string> errors;
    auto loaded = best_gear::load(root.pack(), errors);
    if (out)
        *out = *static_cast<const best_gear::Look *>(loaded.get());
    return errors;
}

TEST(BestGearLook, ColoursLoadAndAMissingOneFallsBack) {
    best_gear::Look look;
    EXPECT_TRUE(gear_look_errors(
                    Dict{{"rarity_colors", Dict{{"Rare", "5a9bea"}}}, {"class_color", "4fd0e0ff"}}, &look)
                    .empty());
    EXPECT_EQ(best_gear::colour(look.rarity_colors, "Rare", "000000"), "5a9bea");
    EXPECT_EQ(best_gear::colour(look.rarity_colors, "Epic", "000000"), "000000");
    EXPECT_EQ(look.class_color, "4fd0e0ff");
    EXPECT_TRUE(look.soul_colors.empty());
    // Without the document every card takes its fallback, and nothing is wrong.
    EXPECT_TRUE(gear_look_errors(Dict{}, &look).empty());
    // The same look is passed again, so empty fields show that the earlier colours were replaced,
    // not kept.
    EXPECT_TRUE(look.rarity_colors.empty() && look.class_color.empty());
}

// Each wrong value gives one error made of the path, the key and the reason. The whole list is
// compared, so a second error for the same value fails too.
TEST(BestGearLook, AWrongValueIsAnErrorNamingIt) {
    struct Case {
        const char *name;
        Value file;
        std::string error;
    } cases[] = {
        {"a colour as a number", Dict{{"soul_colors", Dict{{"essence_pale", 7}}}},
         GEAR_LOOK + ": soul_colors.essence_pale: not a hex colour"},
        {"a colour that is no hex", Dict{{"rarity_colors", Dict{{"Common", "grey"}}}},
         GEAR_LOOK + ": rarity_colors.Common: not a hex colour"},
        {"colours that are no record", Dict{{"rarity_colors", List{}}},
         GEAR_LOOK + ": rarity_colors: not a record"},
        {"an empty mantle colour", Dict{{"class_color", ""}}, GEAR_LOOK + ": class_color: not a hex colour"},
        {"broken JSON", "{ not json", GEAR_LOOK + ": file: not a JSON record"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gear_look_errors(c.file), std::vector<std::string>{c.error});
    }
}

} // namespace
