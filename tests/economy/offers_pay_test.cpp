// The reward applier over the shipped content: what each reward type adds, what it refuses, its
// names and icons, its earnings held until the caller's commit, and the immediate save's rollback.

#include "shop/offers.h"

#include "combat/paperdoll_look.h"
#include "equipment/equipment_collection.h"
#include "game/content_db.h"
#include "save/game_saver.h"
#include "save/save_paths.h"
#include "shop/dungeon_keys.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_growth_rules.h"
#include "support/analytics_recorder.h"
#include "support/content_fixture.h"
#include "support/game_fixture.h"
#include "support/offer_state.h"

#include <gtest/gtest.h>

#include <algorithm>

using test_support::GameFixture;
using Op = FaultyFileSystem::Op;

namespace {

// A new character over GameFixture, with the analytics recorder attached only after new_game, so
// the tests start from the claims they make themselves. The fixture is declared first because
// members are destroyed in reverse order, and it has to outlive the game it made.
struct PayGame {
    PayGame() {
        game = f.make();
        // With background saves off, a commit has finished writing when it returns, so its true or
        // false already tells whether a scripted disk fault struck.
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
        analytics.attach(*game);
    }
    GameState &g() { return *game; }
    // A currency without an entry reads as 0, which is also what a new character is expected to
    // hold of diamonds.
    int64_t wallet(std::string_view key) const {
        return json::whole(json::rec(game->state(), "wallets"), key, 0);
    }
    // Writes the balance straight into the state instead of going through offers::pay, so a test
    // can begin at a chosen amount, such as just below the cap, without an earning being held for
    // it.
    void set_wallet(std::string_view key, int64_t n) { json::rec_mut(game->state(), "wallets")[key] = n; }
    const Dict &collection() const { return json::rec(game->state(), EquipmentCollection::KEY); }
    int64_t copies(std::string_view id) const {
        return json::whole(json::rec(json::rec(collection(), "types"), id), "copies", 0);
    }
    // The equipment type ids of a category, in catalogue order.
    std::vector<std::string> types(std::string_view category) const {
        // The number in an item such as "accessory_2" is a position in this list counted from 1,
        // so the tests look for its copies under index 1.
        std::vector<std::string> ids;
        for (const Value &t : json::list(game->part<EquipmentCollection>().contract(), "types"))
            if (json::text(t.get_object(), "category") == category)
                ids.push_back(json::text(t.get_object(), "id"));
        return ids;
    }
    GameFixture f;
    std::unique_ptr<GameState> game;
    test_support::AnalyticsRecorder analytics;
};

// Builds a reward row as the catalogue would hold it. The amount is a Value so that a test can
// pass a whole number or a real, and without an item the key is left out altogether rather than
// stored as null.
Dict row(const char *type, Value amount, const char *item = nullptr) {
    Dict r{{"type", type}, {"amount", amount}};
    if (item)
        r["item"] = item;
    return r;
}

} // namespace

TEST(RewardApplier, WalletRowsAddTheirAmountWithinTheCap) {
    struct Row {
        const char *type;
        const char *wallet;
    };
    const Row rows[] = {{"diamond", "diamond"},           {"hollow_jade", "hollow_jade"},
                        {"skill_ticket", "skill_ticket"}, {"class_ticket", "class_ticket"},
                        {"grove_ticket", "grove_ticket"}, {"ember_key", "ember_key"}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.type);
        // A new game for each currency, so that no balance or held earning carries over from the
        // row before.
        PayGame p;
        // Starting from 7 rather than 0 shows that the payment adds: 7 + 50 = 57, then 57 + 40 =
        // 97.
        p.set_wallet(r.wallet, 7);
        EXPECT_TRUE(offers::pay(p.g(), row(r.type, 50)));
        EXPECT_EQ(p.wallet(r.wallet), 57);
        EXPECT_TRUE(offers::pay(p.g(), row(r.type, 40.0))) << "a whole real is a count";
        EXPECT_EQ(p.wallet(r.wallet), 97);
        // Only 3 more fit under the cap. The amount of 1e300 is far beyond what int64_t can hold,
        // so it has to be limited while it is still a real; the row counts as paid and the wallet
        // ends exactly at the cap.
        p.set_wallet(r.wallet, GameState::CURRENCY_CAP - 3);
        EXPECT_TRUE(offers::pay(p.g(), row(r.type, 1e300)));
        EXPECT_EQ(p.wallet(r.wallet), GameState::CURRENCY_CAP);
    }
}

TEST(RewardApplier, EachFeatureRowPaysItsOwner) {
    PayGame p;
    GameState &g = p.g();
    const std::vector<std::string> weapons = p.types("weapon");
    const std::vector<std::string> talismans = p.types("accessory");
    ASSERT_FALSE(weapons.empty());
    ASSERT_GE(talismans.size(), 2u);

    // The amount is given of each of the four stones, not shared among them: 30 means 30 in every
    // stone wallet.
    EXPECT_TRUE(offers::pay(g, row("element_stones", 30)));
    for (std::string_view stone : offers::STONES)
        EXPECT_EQ(p.wallet(stone), 30) << stone;

    // Taken before the first collection row, so the checks below count the steps from here and do
    // not depend on what the new game starts with.
    const int64_t revision = json::whole(p.collection(), "revision");
    EXPECT_TRUE(offers::pay(g, row("soul_splinter", 120)));
    EXPECT_EQ(json::whole(p.collection(), "cubes"), 120);
    EXPECT_EQ(json::whole(p.collection(), "revision"), revision + 1);

    EXPECT_TRUE(offers::pay(g, row("morvane_quill", 3)));
    EXPECT_EQ(dungeon_keys::count(g.state(), "glow"), 3);
    EXPECT_TRUE(offers::pay(g, row("violet_quill", 2)));
    EXPECT_EQ(dungeon_keys::count(g.state(), "violet"), 2);
    // The quills become dungeon keys, which have a limit of their own: with 3 already held, an
    // amount as large as the wallet cap stops at CANDLE_CAP and the row still answers true.
    EXPECT_TRUE(offers::pay(g, row("morvane_quill", GameState::CURRENCY_CAP)));
    EXPECT_EQ(dungeon_keys::count(g.state(), "glow"), offers::CANDLE_CAP);

    // Position 99 is past the end of the category and is drawn back to its last type instead of
    // refusing the row.
    EXPECT_TRUE(offers::pay(g, row("weapon", 2, "weapon_99")));
    EXPECT_EQ(p.copies(weapons.back()), 2) << "a position past the category gives its last type";
    // This count is 1 only while the first and last weapon types differ, since the last one has
    // just received 2 copies.
    EXPECT_TRUE(offers::pay(g, row("weapon", 1, "weapon_x")));
    EXPECT_EQ(p.copies(weapons.front()), 1) << "no number gives the first type";
    EXPECT_TRUE(offers::pay(g, row("accessory", 4, "accessory_2")));
    EXPECT_EQ(p.copies(talismans[1]), 4);
    // Copies alone are not enough for the collection to show a type; the payment must also leave
    // it marked as discovered.
    EXPECT_TRUE(
        EquipmentCollection::_discovered(json::rec(json::rec(p.collection(), "types"), talismans[1])));
    // One step for the splinters and one for each of the two weapon rows and the talisman row,
    // whatever their amounts: 1 + 3 = 4. The stones and the quills live elsewhere and do not move
    // this revision.
    EXPECT_EQ(json::whole(p.collection(), "revision"), revision + 4);
}

TEST(RewardApplier, SkillRowsLearnOnceThenPayTickets) {
    PayGame p;
    GameState &g = p.g();
    // Finds the first skill in the content that the new character has no rank in, so the first
    // payment below has something to learn.
    std::string lacking;
    for (const auto &kv : g.data()->skills)
        if (lacking.empty() && !json::rec(g.state(), "skill_ranks").contains(kv.key()))
            lacking = kv.key();
    ASSERT_FALSE(lacking.empty());
    const int64_t tickets = p.wallet("skill_ticket");
    // One of the three teaches the skill at rank 1 and the other two turn into 10 tickets each,
    // which makes 20.
    EXPECT_TRUE(offers::pay(g, row("skill", 3, lacking.c_str())));
    EXPECT_EQ(json::whole(json::rec(g.state(), "skill_ranks"), lacking), 1);
    EXPECT_EQ(p.wallet("skill_ticket"), tickets + 20);
    // The skill is known by now, so all three become tickets: 30 more, 50 in total since the
    // start.
    EXPECT_TRUE(offers::pay(g, row("skill", 3, lacking.c_str())));
    EXPECT_EQ(p.wallet("skill_ticket"), tickets + 50);
    EXPECT_EQ(json::whole(json::rec(g.state(), "skill_ranks"), lacking), 1) << "the rank stays";
}

TEST(RewardApplier, MoonWaxMeltsIntoDiamondsWhileNoEventIsVisible) {
    PayGame p;
    EXPECT_TRUE(offers::pay(p.g(), row("moon_wax", 50)));
    EXPECT_EQ(p.wallet("diamond"), 60) << "50 / 20 = 2, 2 × 30";
    // The remainder of a melt is not kept: 50 leaves 10 over, and 10 + 19 would otherwise have
    // been enough for another 30 diamonds. A row that melts to nothing still answers true, unlike
    // a diamond row of 0.
    EXPECT_TRUE(offers::pay(p.g(), row("moon_wax", 19)));
    EXPECT_EQ(p.wallet("diamond"), 60) << "too little to melt";
}

TEST(RewardApplier, SpiritRowsGiveCopiesOfADefinedSpiritOnly) {
    PayGame p;
    GameState &g = p.g();
    // A copy of the whole state, not a reference, so the comparison after each refusal notices a
    // change in any part of it.
    const Dict before = g.state();
    for (const char *id : {"spirit_nobody", "lantern_lumen_01"}) {
        EXPECT_FALSE(offers::pay(g, Dict{{"type", "spirit"}, {"amount", 1}, {"item", id}, {"grade", 4}}))
            << id << ": not a spirit one may own, so the mail stays claimable";
        EXPECT_EQ(g.state(), before);
    }

    const std::string id = "spirit_ember_moth";
    // Grade 9 is lowered to 5. Of the three, the first makes the spirit owned with that rarity,
    // and the remaining two are counted as copies of grade 5.
    EXPECT_TRUE(offers::pay(g, Dict{{"type", "spirit"}, {"amount", 3}, {"item", id}, {"grade", 9}}));
    const Dict &lanterns = json::rec(g.state(), "bound_lanterns");
    const List &owned = json::list(lanterns, "owned");
    // However many are paid, the id may stand in the owned list once; the extras exist only as
    // copy counts.
    EXPECT_EQ(std::count(owned.begin(), owned.end(), Value(id)), 1);
    EXPECT_EQ(json::whole(json::rec(json::rec(lanterns, "instances"), id), "rarity"), 5)
        << "the grade is held to 1..5";
    EXPECT_EQ(spirit_growth_rules::copy_count(lanterns, id, 5), 2)
        << "the first copy is the spirit, two are Legendary copies";
    EXPECT_EQ(json::whole(lanterns, "revision"), 1) << "one revision for the row";
    Dict whole = g.state().view();
    EXPECT_TRUE(g.saver().valid_state(whole)) << "the record stays one the save accepts";
    // Calls the spirit payment directly with grade 0 and an amount of 1. The spirit is already
    // owned, so the one paid becomes a copy, and the grade is raised to 1.
    EXPECT_TRUE(offers::_pay_spirit(g, id, 0, 1));
    EXPECT_EQ(spirit_growth_rules::copy_count(json::rec(g.state(), "bound_lanterns"), id, 1), 1)
        << "a grade below 1 gives a Common copy";
    whole = g.state().view();
    EXPECT_TRUE(g.saver().valid_state(whole));
}

TEST(RewardApplier, RowsItCannotPayAnswerFalseAndChangeNothing) {
    PayGame p;
    GameState &g = p.g();
    // The first three have no positive amount, the next four are types that no row can pay, and
    // the rest but the last name an item the content does not define. A tidestone is given through
    // element_stones and not through a row of its own name.
    const Dict cases[] = {
        row("diamond", 0),
        row("diamond", -5),
        Dict{{"type", "diamond"}},
        row("gold", 100),
        row("xp", 100),
        row("tidestone", 5),
        row("letter", 1),
        row("skill", 1, "skill_that_is_not"),
        row("look", 1, "no_such_look"),
        row("mantle", 1, "mantle_unknown"),
        // A full Oath Sigil wallet takes nothing.
        row("oath_sigil", 5),
    };
    // Set before the loop, so it is part of every snapshot taken there; only the oath_sigil row
    // depends on it.
    g.state()["oath_inscriptions"] = Dict{{"balance", 1'000'000'000'000}};
    for (const Dict &c : cases) {
        SCOPED_TRACE(json::print_sorted(Value(c)).text);
        const Dict before = g.state();
        EXPECT_FALSE(offers::pay(g, c));
        EXPECT_EQ(g.state(), before);
    }
    // A refused row must not leave an earning behind either, or the next commit would report
    // something that was never paid.
    EXPECT_EQ(g.held_reports(), 0u);
}

TEST(RewardApplier, ALookIsAddedOnceToTheOwnedLooks) {
    PayGame p;
    GameState &g = p.g();
    const paperdoll_look::Look &look = paperdoll_look::look(g.data().get());
    std::string grantable;
    // Takes the first look that may be granted, so the test keeps working when the content's list
    // of looks changes.
    for (const std::string &id : look.grantable)
        if (grantable.empty())
            grantable = id;
    ASSERT_FALSE(grantable.empty());
    EXPECT_TRUE(offers::pay(g, row("look", 1, grantable.c_str())));
    // Compares the whole list, which also shows that a new character starts without any granted
    // look.
    EXPECT_EQ(paperdoll_look::granted(g.state()), std::vector<std::string>{grantable});
}

TEST(RewardApplier, EarningsAreReportedOnlyOnceTheClaimIsCommitted) {
    PayGame p;
    GameState &g = p.g();
    // Puts a good save on the disk first and then clears the recorder, so that anything recorded
    // afterwards comes from the claims.
    ASSERT_TRUE(json::flag(g.save_game(), "ok"));
    p.analytics.events.clear();

    // A save writes a temporary file and then renames it over the real one. Failing the write
    // makes the commit fail at its first step.
    p.f.faulty.fail_on(Op::Write, SavePaths(g.save_path()).tmp());
    // The snapshot has to be taken before the payment, because it is what the failed commit
    // restores. It is moved into the commit, so each later transaction needs a new one.
    Dict previous = g.path_transaction_snapshot();
    ASSERT_TRUE(offers::pay(g, row("diamond", 50)));
    EXPECT_TRUE(p.analytics.events.empty()) << "nothing before the commit";
    EXPECT_FALSE(g.commit_path_transaction(std::move(previous)));
    EXPECT_EQ(p.wallet("diamond"), 0);
    EXPECT_TRUE(p.analytics.events.empty()) << "a rolled-back claim reports nothing";

    p.f.faulty.clear();
    previous = g.path_transaction_snapshot();
    ASSERT_TRUE(offers::pay(g, row("diamond", 50)));
    ASSERT_TRUE(offers::pay(g, row("hollow_jade", 5)));
    EXPECT_TRUE(g.commit_path_transaction(std::move(previous)));
    // Exactly one event: the 50 from the rolled-back claim has not survived to be sent with this
    // one, and the hollow_jade row reports nothing.
    EXPECT_EQ(p.analytics.events, std::vector<std::string>{"earn diamond 50 mail"});
    // A transaction without a payment, which would send the same earning again if the commit above
    // had left it held.
    previous = g.path_transaction_snapshot();
    EXPECT_TRUE(g.commit_path_transaction(std::move(previous)));
    EXPECT_EQ(p.analytics.events.size(), 1u) << "sent once";

    previous = g.path_transaction_snapshot();
    ASSERT_TRUE(offers::pay(g, row("diamond", 7)));
    EXPECT_TRUE(offers::_save(g, std::move(previous)));
    EXPECT_EQ(p.analytics.events.back(), "earn diamond 7 mail") << "the immediate save sends them too";
}

TEST(RewardApplier, AFailedImmediateSavePutsEverythingBack) {
    PayGame p;
    GameState &g = p.g();
    ASSERT_TRUE(json::flag(g.save_game(), "ok"));
    // Brings the derived stats and effects up to date before they are recorded, so that a
    // difference seen later comes from the reward.
    g.recalculate();
    const std::string tmp = SavePaths(g.save_path()).tmp();
    const Dict state = g.state();
    // Combat, stats and effects are objects beside the state, so restoring the state alone would
    // not be enough and each one gets its own comparison.
    const Dict combat = to_json(g.combat());
    const std::string stats = json::print_sorted(Value(to_json(g.stats()))).text;
    const std::string effects = json::print_sorted(Value(to_json(g.effects()))).text;

    Dict previous = g.path_transaction_snapshot();
    ASSERT_TRUE(offers::pay(g, row("weapon", 50, "weapon_99")));
    ASSERT_TRUE(offers::pay(g, row("diamond", 500)));
    g.recalculate();
    // Without this the comparison after the rollback would prove nothing, as stats that never
    // moved also look restored.
    ASSERT_NE(json::print_sorted(Value(to_json(g.stats()))).text, stats)
        << "the reward must change the stats";
    // Here the write succeeds and the rename fails, so a complete temporary file exists at the
    // moment of failure and has to be cleared away by the save.
    p.f.faulty.fail_on(Op::Rename, tmp);
    EXPECT_FALSE(offers::_save(g, std::move(previous)));
    EXPECT_EQ(g.state(), state);
    EXPECT_EQ(to_json(g.combat()), combat);
    EXPECT_EQ(json::print_sorted(Value(to_json(g.stats()))).text, stats);
    EXPECT_EQ(json::print_sorted(Value(to_json(g.effects()))).text, effects);
    EXPECT_FALSE(p.f.disk.exists(tmp)) << "the failed save's temporary file is gone";
    EXPECT_EQ(g.held_reports(), 0u);
    EXPECT_TRUE(p.analytics.events.empty());
}

TEST(RewardApplier, NamesAndTheTablesReadAsTheShopShowsThem) {
    struct Row {
        const char *type, *name;
    };
    // The last two rows have no name of their own and fall back to the type's text. The rows carry
    // neither amount, item nor grade, so a name has to come from the type alone.
    const Row rows[] = {{"diamond", "Diamonds"},
                        {"hollow_jade", "Hollow Jade"},
                        {"skill_ticket", "Skill Summon Tickets"},
                        {"class_ticket", "Mantle Tickets"},
                        {"grove_ticket", "Grove Candle"},
                        {"ember_key", "Ember Keys"},
                        {"element_stones", "Element Stones (each)"},
                        {"oath_sigil", "Oath Sigils"},
                        {"soul_splinter", "Soul Splinters"},
                        {"morvane_quill", "Ash Candles"},
                        {"violet_quill", "Rift Candle"},
                        {"moon_wax", "Moon Wax"},
                        {"weapon", "Weapon"},
                        {"accessory", "Talisman"},
                        {"skill", "Skill"},
                        {"spirit", "Legendary Spirit"},
                        {"mantle", "Seal Mantle"},
                        {"gold", "Gold"},
                        {"xp", "EXP"},
                        {"look", "look"},
                        {"letter", "letter"}};
    for (const Row &r : rows)
        EXPECT_EQ(offers::reward_name(Dict{{"type", r.type}}), r.name) << r.type;
    // Array equality also fixes the order of the stones, not just which ones there are.
    EXPECT_EQ(offers::STONES,
              (std::array<std::string_view, 4>{"tidestone", "cinderstone", "galestone", "barrowstone"}));
    EXPECT_EQ(offers::CATALOG, 3);
}

TEST(RewardIcons, EachRowFindsItsArtAndAnythingOddFallsToTheDiamond) {
    // The content of these files does not matter, only that they exist: the icon lookup uses
    // spirit and top-up art when it finds the file and otherwise falls back.
    fixture::Root art;
    art.files["assets/presentation/spirits/pixellab_v1/lantern_fox_e3.png"] = Value("png");
    art.files["assets/presentation/spirits/pixellab_v1/lantern_owl_e0.png"] = Value("png");
    art.files["assets/presentation/icons/topup/topup_small.png"] = Value("png");
    art.write();
    GameFixture f(nullptr, &art.pack());
    // Content comes from the shipped pack while the fixture looks for art in the small pack above,
    // so the test decides which pictures exist. Being static, the shipped pack outlives the
    // content and the game built on it.
    static PackFileSystem shipped(DRAVIK_PACK_DIR);
    auto game = f.make(std::make_shared<const ContentDB>(shipped));
    const GameState *g = game.get();
    // Reads the texture of the first type in the catalogue. The "weapon_1" row expects the same
    // picture, so this holds while that first type is a weapon.
    const std::string first_weapon = json::text(
        game->part<EquipmentCollection>().definition(json::text(
            json::list(game->part<EquipmentCollection>().contract(), "types").front().get_object(), "id")),
        "texture");
    struct Row {
        const char *what;
        const GameState *game;
        Dict row;
        std::string icon;
    };
    const std::string diamond(offers::DIAMOND_ICON);
    // A row's grade picks the art file one lower, so grade 4 uses e3; a spirit with only e0 uses
    // that, and one without any art gets the general spirit icon. Types that look up their item in
    // the game show the diamond when there is no game. An item holding a slash or ".." gets its
    // fallback and is never joined into a path.
    const Row rows[] = {
        {"diamond", nullptr, row("diamond", 1), diamond},
        {"jade", nullptr, row("hollow_jade", 1), "assets/presentation/icons/hollow_jade.png"},
        {"stones", nullptr, row("element_stones", 1), "assets/presentation/icons/offers/element_stones.png"},
        {"one stone", nullptr, row("galestone", 1), "assets/presentation/icons/stones_element/galestone.png"},
        {"rift candle", nullptr, row("violet_quill", 1), "assets/presentation/icons/rift_candle_v01.png"},
        {"grove candle", nullptr, row("grove_ticket", 1), "assets/presentation/icons/grove_candle_v01.png"},
        {"moon wax in the event's own icon", g, row("moon_wax", 1),
         "assets/presentation/icons/events/moon_wax.png"},
        {"the vigil moon look", nullptr, row("look", 1, "event_vigilmoon"),
         "assets/presentation/paperdoll/swords/event_vigilmoon/icon.png"},
        {"another look", nullptr, row("look", 1, "garb_ember_vigil"),
         "assets/presentation/icons/wardens_garb_pd/pale_moon_vigil.png"},
        {"a skill without a game", nullptr, row("skill", 1, "skill_s01"),
         "assets/presentation/icons/skill_s01.png"},
        {"a spirit at its grade", g,
         Dict{{"type", "spirit"}, {"amount", 1}, {"item", "lantern_fox"}, {"grade", 4}},
         "assets/presentation/spirits/pixellab_v1/lantern_fox_e3.png"},
        {"a spirit without art at its grade", g, row("spirit", 1, "lantern_owl"),
         "assets/presentation/spirits/pixellab_v1/lantern_owl_e0.png"},
        {"a spirit without art", g, row("spirit", 1, "lantern_bat"),
         "assets/presentation/icons/vigil_font.png"},
        {"a mantle", g, row("mantle", 1, "mantle_a"), "assets/presentation/icons/errands/class_ticket.png"},
        {"a mantle without a game", nullptr, row("mantle", 1, "mantle_a"), diamond},
        {"a weapon", g, row("weapon", 1, "weapon_1"), first_weapon},
        {"a weapon without a game", nullptr, row("weapon", 1, "weapon_1"), diamond},
        {"a spirit reaching out of its folder", g, row("spirit", 1, "../../etc/passwd"),
         "assets/presentation/icons/vigil_font.png"},
        {"a skill with a slash", nullptr, row("skill", 1, "a/b"), diamond},
        {"a skill going up", g, row("skill", 1, ".."), diamond},
        {"a letter", nullptr, row("letter", 1), diamond},
    };
    for (const Row &r : rows)
        EXPECT_EQ(offers::reward_icon(r.game, r.row), r.icon) << r.what;
    // If the content gave no texture, the weapon row above would be comparing against an empty
    // path.
    ASSERT_FALSE(first_weapon.empty());

    // A top-up shows the picture named after its id if there is one, then the icon of its first
    // reward, and the diamond when it has neither.
    EXPECT_EQ(offers::topup_icon(g, Dict{{"id", "topup_small"}, {"rewards", List{row("hollow_jade", 1)}}}),
              "assets/presentation/icons/topup/topup_small.png");
    EXPECT_EQ(offers::topup_icon(g, Dict{{"id", "topup_big"}, {"rewards", List{row("hollow_jade", 1)}}}),
              "assets/presentation/icons/hollow_jade.png");
    EXPECT_EQ(offers::topup_icon(g, Dict{{"id", "../topup_small"}, {"rewards", List{}}}), diamond);
}

TEST(OfferDeliveries, OwnershipAnswersFollowTheDeliveredOffers) {
    PayGame p;
    GameState &g = p.g();
    EXPECT_FALSE(offers::ad_free(g));
    // The second argument is the id of a delivery to leave out of the count; an empty text leaves
    // out none.
    EXPECT_TRUE(offers::_no_paid_purchase(g, ""));
    test_support::own_offer(g, "starter_free");
    EXPECT_TRUE(offers::_no_paid_purchase(g, "")) << "free deliveries do not count";
    EXPECT_FALSE(offers::ad_free(g));
    test_support::own_offer(g, "remove_ads");
    EXPECT_TRUE(offers::ad_free(g));
    EXPECT_FALSE(offers::_no_paid_purchase(g, ""));
    EXPECT_TRUE(offers::_no_paid_purchase(g, "remove_ads")) << "the delivery being made is set aside";
    test_support::own_offer(g, "ember_chest_jade");
    // Setting remove_ads aside no longer helps, because the chest is a second delivery that
    // counts.
    EXPECT_FALSE(offers::_no_paid_purchase(g, "remove_ads")) << "a key chest is not free";
    p.set_wallet("ember_key", 42);
    EXPECT_EQ(offers::keys(g.state()), 42);
    EXPECT_EQ(offers::keys(Dict{}), 0);
}
