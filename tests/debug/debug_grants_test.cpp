// The tester's grants on a new game: each edits exactly its own keys (the whole saved state is
// compared before and after), keeps every cap and bound, and leaves a state that saves and loads
// back equal. Outside a development build each is refused and edits nothing.

#include "composition/debug_grants.h"

#include "combat/catalogue_skill_runtime.h"

#include "beasts/beasts.h"
#include "cloud/play_review.h"
#include "companions/familiar_extras.h"
#include "companions/familiars.h"
#include "equipment/equipment_collection.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/growth_rules.h"
#include "growth/promotion.h"
#include "mantles/memory_tree.h"
#include "mantles/seal_mantles.h"
#include "relics/runes.h"
#include "relics/umbral_orb.h"
#include "save/game_saver.h"
#include "support/game_fixture.h"
#include "trials/raven_errands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace test_support;
namespace dg = debug_grants;

namespace {

// The keys every save writes into the state, whatever changed.
const std::set<std::string> SAVE_KEYS = {"last_seen", "rng_state", "uid_counter", "save_generation"};
// What a load works out afresh from the rest (the skill slots a level owns).
const std::set<std::string> LOAD_DERIVED = {"active_slot_floor"};

// Equal as the save file writes them (a whole number may be held signed or unsigned).
bool same(const Value &a, const Value &b) {
    // Comparing sorted text also makes the order of keys irrelevant, at any depth.
    return json::print_sorted(a).text == json::print_sorted(b).text;
}

// The top-level keys whose value differs between two states.
std::set<std::string> changed_keys(const Dict &before, const Dict &after) {
    // The first pass finds keys that were removed or altered, the second those that were added. A
    // change deep inside a record is reported under its top-level key: a new diamond balance shows
    // up as `wallets`. The save's own keys are dropped last, so a grant that saves is not blamed
    // for them.
    std::set<std::string> keys;
    for (const auto &e : before)
        if (!after.contains(e.key()) || !same(e.value(), after.at(e.key())))
            keys.insert(std::string(e.key()));
    for (const auto &e : after)
        if (!before.contains(e.key()))
            keys.insert(std::string(e.key()));
    for (const std::string &k : SAVE_KEYS)
        keys.erase(k);
    return keys;
}

// A new game on its own fixture. `f` is declared before `game`, so the game is destroyed first,
// while the services it was made from still exist. The development flag has to be set before
// `make`. The constructor uses EXPECT because gtest's ASSERT macros return from the function and
// cannot be used in a constructor.
struct Game {
    GameFixture f;
    std::unique_ptr<GameState> game;
    explicit Game(bool development = true) {
        f.services.development = development;
        game = f.make();
        EXPECT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
    }
    // Reads the state in memory, not the file. Tests keep the result as the picture before a
    // grant, so it must not follow later edits.
    Dict saved() const { return game->state().view(); }
};

int64_t wallet(const GameState &g, std::string_view id) {
    return json::whole(json::rec(g.state(), "wallets"), id);
}

// Every collection weapon owned, the first one worn.
void wear_first_blade(GameState &g) {
    // A failed ASSERT in this helper, as in the rows' lambdas, leaves just the helper; the calling
    // test carries on with the failure recorded.
    ASSERT_TRUE(equipment_collection::debug_all_gear(g).ok);
    Dict probe = g.state().view();
    // The rows are listed from a separate `probe`, and the worn id is then written through the
    // copy `c`, which replaces the record in one assignment.
    const List rows = g.part<EquipmentCollection>().rows(probe, "weapon");
    ASSERT_FALSE(rows.empty());
    Dict c = json::rec(g.state(), "equipment_collection");
    json::rec_mut(c, "equipped")["weapon"] = json::text(rows[0].as_object(), "id");
    g.state()["equipment_collection"] = c;
}

// One grant and what it may touch. `setup` may be null. `keys` is an upper limit: an edited key
// outside it fails, but a listed key that stayed the same does not, so `check` has to prove that
// the grant did its work. `check` sees the live state, before the file is loaded again.
struct Row {
    const char *name;
    std::function<void(GameState &)> setup; // before the state is remembered
    std::function<dg::Done(GameState &)> grant;
    std::set<std::string> keys; // the keys it edits, and nothing else
    std::function<void(const GameState &)> check;
};

} // namespace

TEST(DebugGrants, EachEditsOnlyItsKeysAndKeepsTheSaveLoadable) {
    const int64_t cap = GameState::CURRENCY_CAP;
    // Where the time away last ended, for the offline rows.
    const auto back = std::make_shared<int64_t>(0);
    // The lambdas that capture `back` copy the shared pointer, not the number, so the time that
    // the offline row's setup stores is the one its grant reads later.
    const std::vector<Row> rows = {
        {"level +100 clamps at the bound",
         [](GameState &g) { g.state()["level"] = growth_rules::LIMIT - 50; },
         [](GameState &g) { return dg::add_level(g, 100); },
         {"level"},
         [](const GameState &g) { EXPECT_EQ(json::whole(g.state(), "level"), growth_rules::LIMIT); }},
        {"level 3000",
         nullptr,
         [](GameState &g) { return dg::set_level(g, 3000); },
         {"level"},
         [](const GameState &g) { EXPECT_EQ(json::whole(g.state(), "level"), 3000); }},
        {"all stages",
         nullptr,
         [](GameState &g) { return dg::unlock_stages(g); },
         // The story repairs its stage facts on the next load.
         {"highest_stage", "first_clears", "story"},
         [](const GameState &g) {
             // The stage horizon may have grown past the content's last stage meanwhile.
             const int64_t top = json::whole(g.state(), "highest_stage");
             EXPECT_GE(json::whole(g.state(), "highest_stage"), top);
             // The list of first clears is as long as the highest stage until that passes
             // CLEARS_GRANTED_MOST, and stays at that length from there on.
             EXPECT_EQ(int64_t(json::list(g.state(), "first_clears").size()),
                       std::min(top, dg::CLEARS_GRANTED_MOST));
         }},
        {"gold stops at its cap",
         [](GameState &g) { g.state()["gold"] = GameState::GOLD_CAP * 0.999999; },
         [](GameState &g) { return dg::add_gold(g, GameState::GOLD_CAP); },
         {"gold"},
         [](const GameState &g) { EXPECT_EQ(json::num(g.state(), "gold"), GameState::GOLD_CAP); }},
        {"diamonds",
         nullptr,
         [](GameState &g) { return dg::add_wallet(g, "diamond", dg::DIAMOND_GRANT); },
         {"wallets"},
         [](const GameState &g) { EXPECT_EQ(wallet(g, "diamond"), dg::DIAMOND_GRANT); }},
        {"materials never lift a wallet above the cap",
         [cap](GameState &g) {
             // Three starting points: `diamond` and `ash_iron` stand so near the cap that the
             // grant must be cut short, while the 7 in `own_coin` shows that a grant adds to a
             // balance and does not replace it.
             g.state().rec_mut("wallets")["diamond"] = cap - 5;
             g.state().rec_mut("wallets")["own_coin"] = 7;
             g.state()["ash_iron"] = cap - 1;
         },
         [](GameState &g) { return dg::grant_materials(g); },
         {"wallets", "ash_iron", "beasts", "engraving", "vigil_font"},
         [cap](const GameState &g) {
             EXPECT_EQ(wallet(g, "diamond"), cap);
             EXPECT_EQ(wallet(g, "own_coin"), 7 + dg::WALLET_GRANT);
             // At least, not equal, because a wallet may hold something before the grant.
             for (std::string_view id : dg::WALLETS)
                 EXPECT_GE(wallet(g, id), dg::WALLET_GRANT) << id;
             EXPECT_EQ(json::whole(g.state(), "ash_iron"), cap);
             // The beasts' wallets are read through their own module, not from `wallets`, which is
             // why `beasts` is among the keys of this row.
             for (std::string_view id : beasts::WALLETS)
                 EXPECT_EQ(beasts::wallet(g.state(), id), dg::BEAST_WALLET_GRANT) << id;
             EXPECT_EQ(json::whole(json::rec(g.state(), "engraving"), "chaos"), dg::CHAOS_GRANT);
             EXPECT_EQ(json::num(json::rec(g.state(), "vigil_font"), "oil"), double(dg::OIL_GRANT));
         }},
        {"entries",
         [](GameState &g) {
             // Starting at revision 2 lets the check see exactly one step, to 3; a record rebuilt
             // from nothing would not arrive there.
             g.state()["dungeons"] = Dict{
                 {"version", 1}, {"revision", 2}, {"entries", Dict{}}, {"rift_level", 1}, {"best", Dict{}}};
         },
         [](GameState &g) { return dg::refill_entries(g); },
         {"dungeons", "wallets"},
         [](const GameState &g) {
             EXPECT_EQ(wallet(g, "grove_ticket"), dg::GROVE_TICKETS);
             EXPECT_TRUE(json::rec(json::rec(g.state(), "dungeons"), "entries").empty());
             EXPECT_EQ(json::whole(json::rec(g.state(), "dungeons"), "revision"), 3);
         }},
        {"promotion to the last rank",
         nullptr,
         [](GameState &g) { return promotion::debug_max_rank(g); },
         {"promotion"},
         [](const GameState &g) {
             // Ranks count from 0, so the last one is the row count less one: a table of five rows
             // ends at rank 4.
             const int64_t rows = int64_t(promotion::rank_table(g.data().get()).rows.size());
             EXPECT_EQ(promotion::rank(g.state(), g.data().get()), rows - 1);
         }},
        {"promotion 0",
         [](GameState &g) {
             // The reset counts as a further edit of the record: the rank goes from 2 to 0 while
             // the revision goes on from 4 to 5 and does not restart.
             g.state()["promotion"] = Dict{{"rank", 2}, {"revision", 4}};
         },
         [](GameState &g) { return promotion::debug_reset_rank(g); },
         {"promotion"},
         [](const GameState &g) {
             EXPECT_EQ(json::whole(json::rec(g.state(), "promotion"), "rank"), 0);
             EXPECT_EQ(json::whole(json::rec(g.state(), "promotion"), "revision"), 5);
         }},
        {"all skills",
         nullptr,
         [](GameState &g) { return dg::grant_all_skills(g); },
         {"skill_ranks"},
         [](const GameState &g) {
             const auto &catalogue = *g.data()->catalogue_skills;
             // Rank 1 is the least each catalogue skill must reach; one that already stands higher
             // passes too.
             for (const auto &row : catalogue.rows)
                 EXPECT_GE(json::whole(json::rec(g.state(), "skill_ranks"), row.id), 1) << row.id;
         }},
        {"next errand wraps to the first",
         [](GameState &g) {
             // `n` is put on the last errand. With eight errands the next call has to turn 8 into
             // 1, not 9.
             const int64_t last = int64_t(raven_errands::doc(g).errands.size());
             g.state()["raven_errands"] =
                 Dict{{"version", 1}, {"revision", 0}, {"n", last}, {"until", 0}, {"arrive", 0}};
         },
         [](GameState &g) { return raven_errands::debug_next_errand(g); },
         {"raven_errands"},
         [](const GameState &g) { EXPECT_EQ(json::whole(json::rec(g.state(), "raven_errands"), "n"), 1); }},
        {"all gear",
         nullptr,
         [](GameState &g) { return equipment_collection::debug_all_gear(g); },
         {"equipment_collection"},
         [](const GameState &g) {
             const Dict &c = json::rec(g.state(), "equipment_collection");
             EXPECT_TRUE(json::flag(c, "first_weapon_claimed"));
             Dict probe = g.state().view();
             for (const char *category : {"weapon", "accessory"})
                 for (const Value &row : g.part<EquipmentCollection>().rows(probe, category)) {
                     // Ids come from the rows the collection lists and are looked up in the saved
                     // `types`, so a listed piece with no record reads as no copies and fails.
                     const std::string id = json::text(row.as_object(), "id");
                     const Dict &t = json::rec(json::rec(c, "types"), id);
                     EXPECT_GE(json::whole(t, "copies"), 1) << id;
                     EXPECT_TRUE(json::flag(t, "discovered")) << id;
                 }
         }},
        {"late unlocks",
         nullptr,
         [](GameState &g) { return dg::grant_late_unlocks(g, false); },
         {"seal_mantles", "soul_weapons"},
         [](const GameState &g) {
             // The awakening has to rise above 0 but may stop below AWAKENING_GRANTED, so both
             // ends are bounded and no exact value is expected.
             EXPECT_GT(json::whole(json::rec(g.state(), "seal_mantles"), "awakening"), 0);
             EXPECT_LE(json::whole(json::rec(g.state(), "seal_mantles"), "awakening"), dg::AWAKENING_GRANTED);
             EXPECT_FALSE(json::rec(json::rec(g.state(), "soul_weapons"), "owned").empty());
             // With `false` the tree's record must not even be created; the next row passes `true`
             // and expects it filled.
             EXPECT_FALSE(g.state().contains("memory_tree"));
         }},
        {"tree full",
         nullptr,
         [](GameState &g) { return dg::grant_late_unlocks(g, true); },
         {"seal_mantles", "soul_weapons", "memory_tree"},
         [](const GameState &g) {
             // Nodes are stored under their index written as text, so node 12 is read from the key
             // "12", and each must stand exactly at its own maximum.
             for (const memory_tree::Node &node : memory_tree::doc(g.data().get()).nodes)
                 EXPECT_EQ(json::whole(json::rec(json::rec(g.state(), "memory_tree"), "nodes"),
                                       std::to_string(node.index)),
                           node.max);
         }},
        {"wraithkin",
         nullptr,
         [](GameState &g) { return familiars::debug_wraithkin(g); },
         {"familiars"},
         [](const GameState &g) {
             // Owned familiars are stored under a key made from the kind and the level, so the
             // same level constant has to be used here as in the grant.
             for (const char *id : {"fire", "water", "wind", "earth"})
                 EXPECT_EQ(json::whole(json::rec(json::rec(g.state(), "familiars"), "owned"),
                                       familiars::key(id, familiars::DEBUG_WRAITHKIN_LEVEL)),
                           familiars::DEBUG_WRAITHKIN_COPIES)
                     << id;
         }},
        {"worn blade at no copies",
         wear_first_blade,
         [](GameState &g) { return equipment_collection::debug_zero_worn_blade(g); },
         {"equipment_collection"},
         [](const GameState &g) {
             const Dict &c = json::rec(g.state(), "equipment_collection");
             // The blade is found through `equipped`, so it must still be worn after the grant.
             // Its copies fall to 0 while `discovered` stays set.
             const Dict &t = json::rec(json::rec(c, "types"), json::text(json::rec(c, "equipped"), "weapon"));
             EXPECT_EQ(json::whole(t, "copies"), 0);
             EXPECT_TRUE(json::flag(t, "discovered"));
         }},
        {"rune on the second blade",
         wear_first_blade,
         [](GameState &g) { return runes::debug_rune_on_other_blade(g); },
         {"runes"},
         [](const GameState &g) {
             const Dict &sockets = json::rec(json::rec(g.state(), "runes"), "sockets");
             // The second blade's id is not known here, so the check takes the single socket
             // entry, whichever blade it belongs to. Comparing the printed list also rules out any
             // further rune in it.
             ASSERT_EQ(sockets.size(), 1u);
             EXPECT_EQ(json::print_sorted(sockets.begin()->value()).text, "[\"rune_ash\"]");
             EXPECT_EQ(json::whole(json::rec(g.state(), "runes"), "revision"), 0);
         }},
        {"rune on the worn blade",
         wear_first_blade,
         [](GameState &g) { return runes::debug_rune_on_worn_blade(g); },
         {"runes"},
         [](const GameState &g) {
             const std::string worn =
                 json::text(json::rec(json::rec(g.state(), "equipment_collection"), "equipped"), "weapon");
             const Dict &sockets = json::rec(json::rec(g.state(), "runes"), "sockets");
             // Here the entry is looked up by the worn blade's id. Together with the size of 1
             // this shows that no other blade received a rune.
             ASSERT_EQ(sockets.size(), 1u);
             EXPECT_EQ(json::print_sorted(json::list(sockets, worn)).text, "[\"rune_bell\"]");
         }},
        {"sixteen minutes away, counted afresh",
         [back](GameState &g) {
             // A hero past the first stages earns while away; fifty minutes of it wait.
             g.state()["highest_stage"] = 5;
             *back = json::whole(g.state(), "last_seen") + 3000;
             // Leaves 3000 seconds waiting before the grant. The grant then asks for a time 960
             // seconds after `back`, and the check expects 960 and not 3960: the waiting time is
             // replaced, not added to.
             ASSERT_TRUE(json::flag(g.prepare_offline(*back), "ok"));
             ASSERT_EQ(json::whole(json::rec(g.state(), "offline_pending"), "seconds"), 3000);
         },
         [back](GameState &g) { return dg::offline_away(g, *back + 960); },
         {"offline_pending", "regional_essence"},
         [](const GameState &g) {
             EXPECT_EQ(json::whole(json::rec(g.state(), "offline_pending"), "seconds"), 960);
         }},
        {"a better mantle at no copies",
         [](GameState &g) {
             // Needs two mantles at least. The first record is worn with one copy and the last is
             // owned with three, so the grant has a better mantle to bring down to 0.
             // `SealMantles::empty()` supplies the remaining fields of a valid record.
             const auto &records = g.part<SealMantles>().records();
             ASSERT_GE(records.size(), 2u);
             const std::string low = json::text(records.front(), "id");
             const std::string high = json::text(records.back(), "id");
             Dict m = SealMantles::empty();
             m["copies"] = Dict{{low, 1}, {high, 3}};
             m["discovered"] = List{Value(low), Value(high)};
             m["equipped"] = low;
             m["first_claimed"] = true;
             g.state()["seal_mantles"] = m;
         },
         [](GameState &g) {
             const dg::Done done = seal_mantles::debug_mantle_zero(g);
             // `rfind` with position 0 tests for a prefix. The prefix matters because the guarded
             // path also returns ok, with the message "no mantles", and would otherwise pass for a
             // real edit.
             EXPECT_EQ(done.message.rfind("mantle ", 0), 0u) << done.message;
             return done;
         },
         {"seal_mantles"},
         [](const GameState &g) {
             const Dict &m = json::rec(g.state(), "seal_mantles");
             const std::string high = json::text(g.part<SealMantles>().records().back(), "id");
             EXPECT_EQ(json::whole(json::rec(m, "copies"), high), 0);
             EXPECT_EQ(json::whole(m, "revision"), 1);
         }},
        {"orb pieces",
         nullptr,
         [](GameState &g) { return umbral_orb::debug_orb_pieces(g); },
         {"umbral_orb"},
         [](const GameState &g) {
             const Dict &orb = json::rec(g.state(), "umbral_orb");
             // The pieces wait in `pending`, and the orb's revision is still 0 after the grant.
             EXPECT_EQ(int64_t(json::list(orb, "pending").size()), umbral_orb::DEBUG_PIECES);
             EXPECT_EQ(json::whole(orb, "revision"), 0);
         }},
        {"qa 1.0.30 with Mara joined",
         [](GameState &g) {
             // Changes two fields of the existing record and keeps the rest. Having this companion
             // joined is what the "1 companion(s)" in the expected message counts.
             Dict oath = json::rec(g.state(), "oath_companions");
             oath["owned"] = true;
             oath["rank"] = 1;
             g.state()["oath_companions"] = oath;
         },
         [](GameState &g) {
             const dg::Done done = dg::qa_1030(g);
             // The whole message is compared, so a change to its wording or to the amounts it
             // quotes has to be made here as well.
             EXPECT_EQ(done.message, "QA 1.0.30: sigils, 1 companion(s), 1000 blades, x100");
             return done;
         },
         {"oath_inscriptions", "companion_options", "equipment_collection", "xp"},
         [](const GameState &g) {
             EXPECT_EQ(json::whole(json::rec(g.state(), "oath_inscriptions"), "balance"), dg::QA_SIGILS);
             const Dict &mara =
                 json::rec(json::rec(json::rec(g.state(), "companion_options"), "members"), "mara_bellwatch");
             EXPECT_EQ(json::whole(mara, "step"), dg::QA_STEP);
             const List &lines = json::list(mara, "lines");
             ASSERT_EQ(lines.size(), 7u);
             // Seven lines are expected: 0 to 2 open, 3 to 6 locked.
             for (size_t i = 0; i < lines.size(); ++i)
                 EXPECT_EQ(json::flag(lines[i].as_object(), "locked"), i >= 3) << i;
             const Dict &c = json::rec(g.state(), "equipment_collection");
             EXPECT_EQ(json::whole(json::rec(json::rec(c, "types"), dg::QA_BLADE), "copies"), dg::QA_BLADES);
             EXPECT_GT(json::num(g.state(), "xp"), 0.0);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh game for each row, so neither the state nor the save file of one grant reaches
        // the next.
        Game t;
        GameState &g = *t.game;
        if (row.setup)
            row.setup(g);
        // Saving before the picture is taken puts whatever a save changes into `before`, and gives
        // the load below a file from before the grant.
        ASSERT_TRUE(json::flag(g.save_game(), "ok"));
        const Dict before = t.saved();
        // What a load makes of the file before the grant, to hold the load after it against.
        auto base = t.f.make();
        ASSERT_TRUE(json::flag(base->load_game(false), "ok"));
        const dg::Done done = row.grant(g);
        EXPECT_TRUE(done.ok) << done.message;
        // The save may still be running when the grant returns. Without this wait the load below
        // could read the older file.
        g.saver().wait_for_save();
        const std::set<std::string> changed = changed_keys(before, t.saved());
        for (const std::string &k : changed)
            EXPECT_TRUE(row.keys.count(k)) << "edited " << k;
        row.check(g);

        // The edit was saved and passes the save check: the file loads, changed in the same keys only,
        // and each of them loads back as it was written.
        auto again = t.f.make();
        ASSERT_TRUE(json::flag(again->load_game(false), "ok"));
        // Both sides have been through a load, so whatever loading itself changes is the same on
        // each and cancels out. Comparing the loaded state with `before` would blame the grant for
        // those changes.
        for (const std::string &k : changed_keys(base->state().view(), again->state().view())) {
            // A derived key may move because its source did, as the slot floor does with the
            // level, so it is not held against the row's keys.
            if (LOAD_DERIVED.count(k))
                continue;
            EXPECT_TRUE(row.keys.count(k)) << "loaded with " << k << " changed";
            // Compared with the live state, not with the earlier file: the value the grant left in
            // memory must come back from disk unchanged.
            EXPECT_TRUE(same(again->state().at(k), g.state().at(k))) << "loaded " << k;
        }
    }
}

TEST(DebugGrants, RefusedOutsideADevelopmentBuild) {
    // The flag is given to the constructor because the fixture needs it before the game is made.
    Game t(false);
    const Dict before = t.saved();
    const dg::Done done = dg::grant_materials(*t.game);
    EXPECT_FALSE(done.ok);
    EXPECT_TRUE(changed_keys(before, t.saved()).empty());
}

TEST(DebugGrants, AFailedSaveLeavesTheStateAsItWas) {
    // Both grants edit the state and then save. The message is compared too, since the two report
    // a failed save in different words.
    const struct {
        const char *name;
        std::function<dg::Done(GameState &)> grant;
        const char *message;
    } rows[] = {
        {"level 3000", [](GameState &g) { return dg::set_level(g, 3000); }, dg::NOT_SAVED},
        // The offline step saves itself and says so in its own words.
        {"sixteen minutes away",
         [](GameState &g) {
             // Whole seconds of the server clock plus 960, that is sixteen minutes ahead.
             return dg::offline_away(g, int64_t(std::floor(g.services().server_clock->unix())) + 960);
         },
         "Offline earnings could not be saved. Please try again."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Game t;
        ASSERT_TRUE(json::flag(t.game->save_game(), "ok"));
        const Dict before = t.saved();
        // The fault is set after the first save has succeeded, so the save that fails is the
        // grant's own.
        t.f.faulty.fail_on(FaultyFileSystem::Op::Rename, GameState::SAVE_FILE_NAME);
        const dg::Done done = row.grant(*t.game);
        EXPECT_FALSE(done.ok);
        EXPECT_EQ(done.message, row.message);
        // This reads the state in memory, so it shows that the edit was taken back there and not
        // merely kept out of the file.
        EXPECT_TRUE(changed_keys(before, t.saved()).empty());
    }
}

TEST(DebugGrants, TheCryptClockAgesTwoAndAHalfPeriodsWithinItsCap) {
    Game t;
    GameState &g = *t.game;
    // The familiar must be owned before its key is written into the sanctuary below. Until then
    // the crypt is empty and the clock has nothing to age.
    ASSERT_TRUE(familiars::debug_wraithkin(g).ok);
    EXPECT_EQ(familiars::debug_crypt_clock(g, false).message, "Crypt: empty");
    const std::string k = familiars::key("fire", familiars::DEBUG_WRAITHKIN_LEVEL);
    const int64_t now = int64_t(std::floor(t.f.server.unix()));
    Dict record = json::rec(g.state(), "familiars");
    // The stay begins at `now`, so no harvest is ready yet and those counted below come from the
    // calls to the clock.
    record["sanctuary"] = Dict{{"key", k}, {"since", now}};
    g.state()["familiars"] = record;
    const familiars::Content &c = familiars::doc(g);
    std::vector<int64_t> ready;
    // Twelve calls of two and a half periods make 30, enough to pass the cap of 24, so the last
    // count has to rest on it.
    for (int i = 0; i < 12; ++i) {
        const dg::Done done = familiars::debug_crypt_clock(g, true);
        ASSERT_TRUE(done.ok);
        ready.push_back(familiar_extras::harvests_ready(c, g.state(), double(now)));
    }
    for (size_t i = 1; i < ready.size(); ++i) {
        EXPECT_LE(ready[i], familiar_extras::HARVEST_CAP);
        // Counts are whole, so steps of 2.5 show as 2 or 3: 2, 5, 7, 10 and so on. Near the cap a
        // step may be cut short, as from 22 to 24, so its size is checked just where a full 3
        // would still fit.
        if (ready[i - 1] + 3 <= familiar_extras::HARVEST_CAP) {
            EXPECT_GE(ready[i] - ready[i - 1], 2);
            EXPECT_LE(ready[i] - ready[i - 1], 3);
        }
    }
    EXPECT_EQ(ready.back(), familiar_extras::HARVEST_CAP);
    // The text after "next " depends on the time left, so the prefix alone is compared.
    const std::string message = familiars::debug_crypt_clock(g, false).message;
    EXPECT_EQ(message.rfind("Crypt: ready 24 · next ", 0), 0u) << message;
}

TEST(DebugGrants, ReviewDayOverMovesTheFirstSightingBackThroughTheReviewFile) {
    Game t;
    const int64_t now = 1'800'000'000;
    play_review::Config config;
    // First seen a minute ago. The grant must set the sighting to 25 hours before `now`, an hour
    // more than a day, counted from `now` and not from the old value: 90,000 seconds back, not
    // 90,060.
    config.first_seen_unix = now - 60;
    config.asked_version = "1.0.1";
    ASSERT_TRUE(play_review::write_config(t.f.faulty, play_review::CONFIG_FILE, config));
    ASSERT_TRUE(dg::review_day_over(t.f.faulty, now).ok);
    const auto read = play_review::read_config(t.f.faulty, play_review::CONFIG_FILE);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->first_seen_unix, now - 25 * 3600);
    // The grant rewrites the file, so a field it has no business with must come through as it was.
    EXPECT_EQ(read->asked_version, "1.0.1");

    // Failing both the write and the rename makes the save fail at whichever of the two steps it
    // reaches first.
    t.f.faulty.fail_on(FaultyFileSystem::Op::Rename, play_review::CONFIG_FILE);
    t.f.faulty.fail_on(FaultyFileSystem::Op::Write, play_review::CONFIG_FILE);
    EXPECT_FALSE(dg::review_day_over(t.f.faulty, now + 10).ok);
}

TEST(DebugGrants, GuardedGrantsSayWhyTheyEditNothing) {
    // A new game has no mantles, no blades and nothing in the crypt, so each grant meets its
    // guard. These count as done, with ok set, and the message alone tells the tester that nothing
    // was there to edit.
    const struct {
        const char *name;
        dg::Done (*grant)(GameState &);
        const char *message;
    } rows[] = {
        {"no mantles", seal_mantles::debug_mantle_zero, "no mantles"},
        {"no second blade", runes::debug_rune_on_other_blade, "no second blade"},
        {"no worn blade", runes::debug_rune_on_worn_blade, "no worn blade"},
        {"empty crypt", [](GameState &g) { return familiars::debug_crypt_clock(g, true); }, "Crypt: empty"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Game t;
        ASSERT_TRUE(json::flag(t.game->save_game(), "ok"));
        const Dict before = t.saved();
        const dg::Done done = row.grant(*t.game);
        EXPECT_TRUE(done.ok);
        EXPECT_EQ(done.message, row.message);
        // No change at all passes too, as the loop then has nothing to go through. `runes` is
        // allowed because reading that record can bring it up to date even when no rune is placed.
        for (const std::string &k : changed_keys(before, t.saved()))
            EXPECT_EQ(k, "runes") << "edited " << k; // made current, as every runes reader does
    }
}
