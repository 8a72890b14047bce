/*
 * Exercises a whole GameState: content checks at start, the signals result() sends, the combat
 * reset, new characters, saving, loading and previews. A test takes its game from GameFixture
 * alone or from ContentGame, which puts a scratch catalogue behind the same fixture. The fixture
 * supplies the services, records what the game emits and owns the disk, so two games made from one
 * fixture see the same save file. Bad input is prepared before the call under test: a document is
 * edited before the database is built, or the faulty file system is told which write to fail.
 * Whole states are compared as sorted text or as key sets, so key order never decides a result.
 */
#include "base/log.h"
#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "mantles/seal_mantles.h"
#include "rewards/ash_hour.h"
#include "save/game_saver.h"
#include "save/save_reader.h"
#include "save/save_writer.h"
#include "shop/proposed_economy.h"
#include "story/quest_progress.h"
#include "support/game_content.h"
#include "support/game_fixture.h"
#include "support/game_probe.h"

#include <gtest/gtest.h>

#include <set>

using namespace test_support;
using Op = FaultyFileSystem::Op;

namespace {

// The temporary and backup copies are reached by adding .tmp and .bak to this name.
const std::string SAVE = GameState::SAVE_FILE_NAME;

// A game over the test catalogue, with its own scratch folder.
struct ContentGame {
    // The order matters: the catalogue must be in the root before the database is built from its
    // pack, and the fixture gets a pointer to that same pack.
    ContentGame() {
        game_content(root);
        data = std::make_shared<const ContentDB>(root.pack());
        f = std::make_unique<GameFixture>(nullptr, &root.pack());
    }
    // Each call makes a separate game, but they share this database, the services and the disk, so
    // a second game can load what the first one saved.
    std::unique_ptr<GameState> make() { return f->make(data); }
    // Declared first so that it is destroyed last: the fixture below is handed a pointer to this
    // root's pack.
    fixture::Root root;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameFixture> f;
};

// Returns a set rather than a list, so that a comparison ignores key order and reports both
// surplus and absent keys.
std::set<std::string> keys_of(const Dict &d) {
    std::set<std::string> keys;
    for (const auto &e : d)
        keys.insert(std::string(e.key()));
    return keys;
}

} // namespace

TEST(GameStateContent, TestCatalogueLoadsClean) {
    ContentGame g;
    EXPECT_TRUE(g.data->errors.empty()) << (g.data->errors.empty() ? "" : g.data->errors[0]);
    auto game = g.make();
    EXPECT_TRUE(game->content_errors().empty());
}

// Passes no database and no pack of its own, unlike the tests built on ContentGame.
TEST(GameStateContent, ShippedConstructionTablesLoad) {
    GameFixture f;
    GameState game(f.services, nullptr);
    // The streamed part runs only when the expectation fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(game.content_errors().empty()) << game.content_errors().front();
    EXPECT_EQ(json::list(GameProbe(game).active_slot_progression(), "levels").size(), 10u);
    EXPECT_TRUE(json::rec(game.encounter_flow(), "contact_frontage_world").contains("normal"));
    EXPECT_EQ(json::list(GameProbe(game).normal_profiles(), "fallback_contact_ratios").size(), 3u);
    EXPECT_TRUE(GameProbe(game).field_rules().contains("guardian_time_limit_seconds"));
    EXPECT_TRUE(game.part<QuestProgress>().configured());
}

TEST(GameStateContent, MissingOrBrokenTablesAreContentErrors) {
    fixture::Root root;
    game_content(root);
    // A null entry stands for an absent file and ends in the "missing" error below. The text [1,
    // 2] is valid JSON but a list, so that document fails as not being a record.
    root.files["data/combat/field_cycle.json"] = nullptr;
    root.files["data/combat/encounter_flow.json"] = "[1, 2]";
    // Comes after the edits and before the database is built, so that the changed documents are
    // the ones read.
    root.write();
    GameFixture f(nullptr, &root.pack());
    auto db = std::make_shared<const ContentDB>(root.pack());
    // The broken one is the database's, read once for every game; the missing one the game's, which
    // cannot be made without it.
    ASSERT_EQ(db->errors.size(), 1u);
    EXPECT_TRUE(db->errors[0].starts_with("data/combat/encounter_flow.json: file: not a JSON record"))
        << db->errors[0];
    // The game is still made from a database that has errors, and content_errors() lists only the
    // game's own: the encounter_flow error stays with the database and is not repeated here.
    GameState game(f.services, db);
    EXPECT_EQ(game.content_errors(), std::vector<std::string>{"data/combat/field_cycle.json: file: missing"});
}

// The feature gates and the forge's table are checked with the content: a gate with a fractional
// level, and a forge table that can roll a rarity no forge item has.
TEST(GameStateContent, GatesAndTheForgeTableAreCheckedAtStartUp) {
    fixture::Root root;
    game_content(root);
    // Replaces the whole gates record, so cinder_mine is the one gate left, and 2.5 fails the
    // whole-number check.
    root.doc("data/progression/content_unlocks_v1.json")["gates"] =
        Dict{{"cinder_mine", Dict{{"level", 2.5}}}};
    root.doc("data/loot.json")["tables"] = Dict{{"forge_proto", Dict{{"common", 1.0}}}};
    root.write();
    // Both are content documents: the database reports them, once for every game made from it.
    const ContentDB db(root.pack());
    // Keeps only the messages about the two edited subjects, so other errors that the replaced
    // tables might cause do not matter. The order of those kept still counts, because the lists
    // are compared as vectors: the gate first, then epic, then common.
    std::vector<std::string> found;
    for (const std::string &e : db.errors)
        if (e.find("content_unlocks") != std::string::npos || e.find("forge") != std::string::npos)
            found.push_back(e);
    EXPECT_EQ(
        found,
        (std::vector<std::string>{
            "data/progression/content_unlocks_v1.json: gates.cinder_mine.level: not a whole number from 0 to "
            "1000000000",
            "data/loot.json: tables.forge_proto.epic: can be rolled but no item has the source forge",
            "data/loot.json: tables.forge_proto.common: can be rolled but no item has the source forge"}));
}

// Each row changes at most one rule of the shipped document and expects exactly one error, so a
// check that fires twice or spills over to another key fails the row.
TEST(GameStateContent, FieldRulesAreCheckedAtStartUp) {
    struct Row {
        const char *name;
        Dict rules;
        const char *error; // null: none
    };
    const Dict shipped = shipped_document("data/combat/field_cycle.json").as_object();
    // Works on a fresh copy each time, so one row's change never reaches another row.
    auto with = [&](const char *key, Value v) {
        Dict d = shipped;
        d[key] = std::move(v);
        return d;
    };
    // An absent key gives the same message as a zero: both are "not a number above 0".
    Dict no_health = shipped;
    no_health.erase("chest_health");
    // The bad values sit on different kinds of limit. Chest health 0 fails because the bound is
    // exclusive, 120 lies over the percent range, and 0.5 is above 0 but not whole.
    const std::vector<Row> rows = {
        {"as shipped", shipped, nullptr},
        {"a chest that cannot break", with("chest_health", 0.0),
         "data/combat/field_cycle.json: chest_health: not a number above 0"},
        {"no chest health", no_health, "data/combat/field_cycle.json: chest_health: not a number above 0"},
        {"a gate above 100", with("cube_gate_percent", 120.0),
         "data/combat/field_cycle.json: cube_gate_percent: not a percent from 0 to 100"},
        {"a fractional chest payment", with("seal_ember_per_mimic", 0.5),
         "data/combat/field_cycle.json: seal_ember_per_mimic: not a whole number of at least 0"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new root for each row, so no earlier row's document is left on disk.
        fixture::Root root;
        game_content(root);
        root.files["data/combat/field_cycle.json"] = row.rules;
        root.write();
        const ContentDB db(root.pack());
        const auto &errors = db.errors;
        if (!row.error)
            EXPECT_TRUE(errors.empty()) << errors.front();
        else
            EXPECT_EQ(errors, std::vector<std::string>{row.error});
    }
}

// Covers the four combinations of success and message. A non-empty message sends "event", success
// sends "changed", and the event goes first when both apply. A silent refusal sends nothing.
TEST(GameStateResult, SignalsFollowTheRecord) {
    struct Row {
        bool ok;
        const char *message;
        std::vector<std::string> order;
    };
    const std::vector<Row> rows = {
        {true, "", {"changed"}},
        {false, "No.", {"event"}},
        {true, "Done.", {"event", "changed"}},
        {false, "", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.message);
        GameFixture f;
        auto game = f.make();
        // The extra record carries its own "ok" and "message", of the wrong types, to show that
        // the arguments win over them while an unrelated key such as "index" passes through.
        Dict extra{{"ok", "x"}, {"message", 5}, {"index", 3}};
        Dict r = game->result(row.ok, row.message, extra);
        EXPECT_EQ(f.rec.order, row.order);
        // The default is the opposite of the expected value, so a result without "ok" fails in
        // every row. The "?" below does the same for a missing message, which would otherwise look
        // like an empty one.
        EXPECT_EQ(json::flag(r, "ok", !row.ok), row.ok);
        EXPECT_EQ(json::text(r, "message", "?"), row.message);
        EXPECT_EQ(json::whole(r, "index"), 3);
        EXPECT_EQ(json::whole(extra, "message"), 5) << "the caller's record is not changed";
    }
}

TEST(GameStateCombat, IdleCombatHoldsExactlyTheResetKeys) {
    GameFixture f;
    auto game = f.make();
    // Dirties the mode, the dungeon, the phase and the spawn queue first, so that the reset has
    // something to clear.
    game->combat().mode = FightMode::Dungeon;
    game->combat().dungeon.id = "x";
    put_phase(game->combat(), "fighting");
    game->fight().spawn_queue().push_back(SpawnEntry{"enemy_a"});
    game->fight().idle_combat();
    // Nothing of the old fight is left: the record is a fresh one with the hero on the lane.
    CombatState fresh;
    // The hero's position is the one field in which an idle record differs from a default one.
    fresh.hero_position = {90.0, GameState::LANE_Y};
    // Compares the whole record, so a leftover in a field not named below is caught too. The
    // single checks after it pin the values themselves, which a changed default would otherwise
    // alter on both sides unnoticed.
    EXPECT_EQ(game->combat(), fresh);
    EXPECT_EQ(game->combat().mode, FightMode::Field);
    EXPECT_TRUE(game->combat().dungeon.empty());
    EXPECT_EQ(text_of(game->combat().phase()), "idle");
    EXPECT_EQ(game->combat().hero_position.y, GameState::LANE_Y);
    EXPECT_EQ(game->combat().boss_next_pattern, 6.0);
    // The queue is reached through fight() and not through the combat record, so the comparison
    // above does not speak for it.
    EXPECT_TRUE(game->fight().spawn_queue().empty());
}

// The lower bound of 1 means the multiplier may leave a reward as it is but not shrink it.
TEST(GameStateCombat, EventMultiplierNeverExceedsItsCap) {
    GameFixture f;
    auto game = f.make();
    EXPECT_LE(ash_hour::event_mult(*game), 4.0);
    EXPECT_GE(ash_hour::event_mult(*game), 1.0);
}

// The rows cover a gender that is not offered, a class id that is not known, and a class that
// needs a mantle chosen first. The last gets its own message.
TEST(NewGame, RefusalsChangeNothing) {
    struct Row {
        const char *gender;
        const char *class_id;
        const char *message;
    };
    const std::vector<Row> rows = {
        {"other", "class_muhurcu", "Invalid character selection."},
        {"female", "class_unknown", "Invalid character selection."},
        {"male", "class_warden", "Choose a starting mantle first."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.class_id);
        ContentGame g;
        auto game = g.make();
        // Starts from a filled state, so that a refusal which cleared or partly rebuilt it would
        // show in the text comparison.
        game->state() = small_state();
        const std::string before = json::print_sorted(game->state()).text;
        const std::string combat_before = json::print_sorted(to_json(game->combat())).text;
        Dict r = game->new_game(row.gender, row.class_id);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), row.message);
        EXPECT_EQ(json::print_sorted(game->state()).text, before);
        EXPECT_EQ(json::print_sorted(to_json(game->combat())).text, combat_before);
        // The refusal is told to the player exactly once, and neither a change signal nor a save
        // file follows.
        EXPECT_EQ(g.f->rec.events, std::vector<std::string>{row.message});
        EXPECT_EQ(g.f->rec.changed, 0);
        EXPECT_FALSE(g.f->disk.exists(SAVE));
    }
}

TEST(NewGame, BuildsTheNewCharacterAndSavesIt) {
    ContentGame g;
    auto game = g.make();
    Dict r = game->new_game("male", "class_ashen");
    ASSERT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "Your seal has awakened. The Broken Belfry awaits.");
    EXPECT_EQ(g.f->rec.events, std::vector<std::string>{"Your seal has awakened. The Broken Belfry awaits."});
    EXPECT_EQ(g.f->rec.changed, 1);

    // The exact key set of a new character. A key added to or dropped from the state fails here
    // until this list is changed with it.
    const std::set<std::string> expected = {
        "gender", "class_id", "level", "xp", "character_identity", "player_profile", "gold", "ash_iron",
        "highest_stage", "selected_stage", "inventory", "overflow_items", "equipped", "active_slot_floor",
        "skill_slots", "skill_ranks", "tree_ranks", "skill_auto", "skill_acquisition", "training",
        "auto_progress", "auto_skills", "auto_forge", "auto_salvage_common", "forge_slot", "forge_timer",
        "pity", "first_clears", "tutorial_item", "session_seconds", "last_seen", "offline_pending", "samples",
        "uid_counter", "settings", "personal_best", "save_generation", "rng_state", "growth_points",
        "promotion", "migrations_applied",
        // sub-states
        "regional_essence", "soul_weapons", "wallets", "quest_rewards", "weapon_summons",
        "equipment_collection", "story", "new_path", "economy_balance_v2"};
    EXPECT_EQ(keys_of(game->state()), expected);
    const Dict &s = game->state();
    // Two starter items take the uids i1 and i2, which leaves the counter at 2, the last number
    // given out and not the next one.
    EXPECT_EQ(json::whole(s, "uid_counter"), 2);
    const List &inventory = json::list(s, "inventory");
    ASSERT_EQ(inventory.size(), 2u);
    EXPECT_EQ(json::text(inventory[0].as_object(), "item_id"), "item_001");
    EXPECT_EQ(json::text(inventory[0].as_object(), "uid"), "i1");
    EXPECT_EQ(json::whole(inventory[0].as_object(), "level"), 1);
    EXPECT_EQ(json::text(inventory[1].as_object(), "item_id"), "item_009");
    EXPECT_EQ(json::text(inventory[1].as_object(), "uid"), "i2");
    const Dict &equipped = json::rec(s, "equipped");
    EXPECT_EQ(json::text(equipped, "weapon"), "i1");
    EXPECT_EQ(json::text(equipped, "armor"), "i2");
    // The "?" default separates an empty slot that is present from a key that is absent. The -1
    // for diamonds does the same for a zero balance.
    EXPECT_EQ(json::text(equipped, "talisman", "?"), "");
    EXPECT_EQ(json::whole(json::rec(s, "wallets"), "diamond", -1), 0);
    EXPECT_EQ(json::text(json::rec(s, "character_identity"), "origin_root_class_id"), "class_ashen");
    EXPECT_EQ(json::num(s, "gold"), 30.0);
    EXPECT_EQ(json::list(s, "migrations_applied").size(), 7u);
    EXPECT_EQ(text_of(game->combat().phase()), "idle");
    const Dict &profile = json::rec(s, "player_profile");
    EXPECT_EQ(json::text(profile, "local_profile_id").size(), 32u);
    EXPECT_TRUE(json::text(profile, "nickname").starts_with("Cinder"));
    EXPECT_EQ(json::text(profile, "avatar_id"), "avatar_arel");

    // One loot signal for each starter item, sent apart from the text events counted above.
    ASSERT_EQ(g.f->rec.combat.size(), 2u);
    for (const auto &[kind, payload] : g.f->rec.combat) {
        EXPECT_EQ(kind, "loot");
        EXPECT_EQ(json::text(payload, "source"), "starter");
        EXPECT_EQ(json::text(payload, "rarity"), "common");
    }
    // Saved at once.
    EXPECT_EQ(generation_of(g.f->disk, SAVE), 1);
    // The first save has generation 1, and the saver's own count must agree with the number in the
    // file.
    EXPECT_EQ(game->saver().generation(), 1);
}

TEST(NewGame, AgainKeepsProfileAndNeverLowersTheGeneration) {
    ContentGame g;
    auto game = g.make();
    ASSERT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
    // Held as a copy, because the second new_game() builds the state anew and a reference would
    // not keep the first profile.
    const Dict first_profile = json::rec(game->state(), "player_profile");
    // Copies on disk of higher generations than this object knows of.
    ASSERT_TRUE(g.f->disk.write_text(SAVE + ".bak", envelope(small_state(), 41)));
    ASSERT_TRUE(g.f->disk.write_text(SAVE + ".tmp", envelope(small_state(), 12)));
    ASSERT_TRUE(json::flag(game->new_game("female", "class_ashen"), "ok"));
    const Dict &profile = json::rec(game->state(), "player_profile");
    EXPECT_EQ(json::text(profile, "local_profile_id"), json::text(first_profile, "local_profile_id"));
    EXPECT_EQ(json::text(profile, "nickname"), json::text(first_profile, "nickname"));
    // The saver stood at 1 after the first character, but the backup holds 41. The next save must
    // pass the highest generation found, so 41 + 1 = 42; the temporary copy's 12 is lower and
    // changes nothing.
    EXPECT_EQ(game->saver().generation(), 42);
    EXPECT_EQ(generation_of(g.f->disk, SAVE), 42);
    EXPECT_EQ(json::whole(game->state(), "uid_counter"), 2) << "a new character starts its uids again";
}

// A failed save does not undo the creation: the result stays ok, the state stays filled, and the
// player is told.
TEST(NewGame, FailedFirstSaveIsReportedAndTheCharacterStays) {
    ContentGame g;
    auto game = g.make();
    // The temporary copy is the one to fail, since a save writes there first.
    g.f->faulty.fail_on(Op::Write, SAVE + ".tmp");
    Dict r = game->new_game("female", "class_muhurcu");
    EXPECT_TRUE(json::flag(r, "ok"));
    ASSERT_EQ(g.f->rec.events.size(), 2u);
    // Two events are sent, and the failed save's is the first of them.
    EXPECT_EQ(g.f->rec.events[0], save_writer::FALLBACK_MESSAGE) << "the file system's words stay in the log";
    EXPECT_FALSE(game->state().empty());
    g.f->faulty.clear();
    // Once writes work again the same object saves normally, so the failure leaves nothing behind
    // that blocks later saves.
    EXPECT_TRUE(json::flag(game->save_game(), "ok"));
}

TEST(NewGame, SandboxWritesNothing) {
    ContentGame g;
    auto game = g.make();
    // Has to come before new_game(), which saves at once when auto save is on.
    game->set_auto_save_enabled(false);
    ASSERT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
    EXPECT_FALSE(g.f->disk.exists(SAVE));
}

TEST(GameStates, TwoLiveStatesShareNoGeneratorMarksOrFiles) {
    ContentGame g;
    // The folder, the disk and the services are declared before the game that uses them, so they
    // outlive it.
    ScratchDir other_dir;
    RealFileSystem other_disk(other_dir.str());
    // A copy in which only the file system is exchanged, so both games still share the fixture's
    // other services.
    GameServices other = g.f->services;
    other.files = &other_disk;
    auto a = g.make();
    GameState b(other, g.data);
    // The generators differ from the start, before either game has drawn a number.
    EXPECT_NE(a->rng().state(), b.rng().state());
    ASSERT_TRUE(json::flag(a->new_game("female", "class_muhurcu"), "ok"));
    ASSERT_TRUE(json::flag(b.new_game("male", "class_muhurcu"), "ok"));
    // With saves deferred, commit_save() only marks the save as pending, and that mark must belong
    // to one state alone.
    a->set_defer_saves(true);
    a->saver().commit_save();
    EXPECT_TRUE(a->saver().save_pending());
    EXPECT_FALSE(b.saver().save_pending());
    a->rng().randf();
    // Read between two draws from the other game, so the second draw is the one that would show a
    // shared generator.
    const uint64_t b_rng = b.rng().state();
    a->rng().randf();
    EXPECT_EQ(b.rng().state(), b_rng);
    EXPECT_EQ(json::text(b.state(), "gender"), "male");
    EXPECT_EQ(json::text(a->state(), "gender"), "female");
    EXPECT_TRUE(other_disk.exists(SAVE));
    EXPECT_TRUE(g.f->disk.exists(SAVE));
}

// A preview quotes mantles with its source's rules and keeps every other runtime to itself.
TEST(GameStates, APreviewBorrowsOnlyTheMantleRules) {
    ContentGame g;
    auto main = g.make();
    auto preview = main->make_preview();
    // Compares addresses, not contents: the mantle rules are the very same object in both states,
    // while the economy and quest progress are separate objects even if they hold equal data.
    EXPECT_EQ(&preview->part<SealMantles>(), &main->part<SealMantles>());
    EXPECT_NE(&preview->part<ProposedEconomy>(), &main->part<ProposedEconomy>());
    EXPECT_NE(&preview->part<QuestProgress>(), &main->part<QuestProgress>());
}

// A trial state replaces saving; the commits and the saver's `persist` must reach its replacement.
class NoSaveState : public GameState {
public:
    using GameState::GameState;
    // Counts the call and refuses, so each caller is shown to arrive here and then has to handle a
    // failed save.
    Dict save_game(bool) override {
        ++saves;
        return Dict{{"ok", false}, {"message", "Trials do not save."}};
    }
    int saves = 0;
};

// The count after each step shows which call arrived: persist 1, path transaction 2, transaction
// save 3, plain commit 4.
TEST(GameStates, DerivedSaveIsReachedByCommitsAndPersist) {
    ContentGame g;
    NoSaveState trial(g.f->services, g.data);
    trial.state() = small_state();
    trial.saver().persist();
    EXPECT_EQ(trial.saves, 1);
    // Taken before the gold is changed, because this is what the failed commit restores: gold goes
    // from 30 to 1 and back to 30.
    Dict snap = trial.path_transaction_snapshot();
    trial.state()["gold"] = 1.0;
    EXPECT_FALSE(trial.commit_path_transaction(std::move(snap)));
    EXPECT_EQ(trial.saves, 2);
    EXPECT_EQ(json::num(trial.state(), "gold"), 30.0);
    // With asynchronous transaction saves off, the commit reaches save_game() within the call, so
    // the count is already 3 when it returns.
    trial.set_async_transaction_saves(false);
    EXPECT_FALSE(trial.saver().commit_transaction_save([] {}));
    EXPECT_EQ(trial.saves, 3);
    EXPECT_FALSE(trial.saver().commit_save());
    EXPECT_EQ(trial.saves, 4);
    EXPECT_FALSE(g.f->disk.exists(SAVE));
}

// One object is used throughout. The good document configures it first, so the first refusal also
// shows that a failed configure() drops the earlier set-up instead of keeping it.
TEST(StoryContract, ShippedQuestsAreAcceptedAndVariantsRefused) {
    fixture::Root root;
    game_content(root);
    const Dict good = root.files["data/story/region_quests.json"].as_object();
    QuestProgress story;
    EXPECT_TRUE(json::flag(story.configure(good), "ok"));
    using Edit = std::function<void(Dict &)>;
    // Returns a reference into the given document, so an edit changes that copy in place. The
    // index counts from 0, so quest 3 is the fourth.
    auto quest = [](Dict &d, int i) -> Dict & { return d["quests"].as_array()[i].as_object(); };
    // Each variant breaks one rule of the contract. Removing the last of the ten quests leaves
    // nine, and pointing the fourth quest back at r01_01 breaks the chain of requirements.
    const std::vector<std::pair<const char *, Edit>> variants = {
        {"extra field", [](Dict &d) { d["extra"] = 1; }},
        {"schema", [](Dict &d) { d["schema_version"] = 2; }},
        {"revision", [](Dict &d) { d["content_revision"] = "story_x"; }},
        {"rank chain", [](Dict &d) { d["rank_chain_enabled"] = true; }},
        {"nine quests", [](Dict &d) { d["quests"].as_array().pop_back(); }},
        {"broken chain", [&](Dict &d) { quest(d, 3)["requires_quest_ids"] = List{"r01_01"}; }},
        {"targets", [&](Dict &d) { quest(d, 1)["target_stage_numbers"] = List{2}; }},
        {"pays", [&](Dict &d) { quest(d, 0)["reward_kind"] = "gold"; }},
        {"empty title", [&](Dict &d) { quest(d, 9)["title"] = ""; }},
    };
    for (const auto &[name, edit] : variants) {
        SCOPED_TRACE(name);
        // Every variant starts from the good document, so its one edit is the only reason for the
        // refusal.
        Dict doc = good;
        edit(doc);
        Dict r = story.configure(doc);
        // The default is true, so a result without "ok" counts as a failure of the test.
        EXPECT_FALSE(json::flag(r, "ok", true));
        EXPECT_FALSE(json::text(r, "error").empty());
        EXPECT_FALSE(story.configured());
    }
}

TEST(GameStates, SavedCharacterLoadsIntoAFreshObject) {
    ContentGame g;
    auto game = g.make();
    ASSERT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
    // Moves the generator on from where new_game() saved it, so the match after loading depends on
    // the second save and not on a fresh start.
    game->rng().randf();
    // The slots the level has earned, as the stat recalculation records them; a load derives them.
    game->state()["active_slot_floor"] = game->fight().level_active_capacity(1);
    ASSERT_TRUE(json::flag(game->save_game(), "ok"));
    // A second game on the same disk, with none of the first one's memory, so what it holds
    // afterwards came from the file.
    auto again = g.make();
    Dict r = again->load_game(false);
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    EXPECT_EQ(json::text(r, "message"), "Your character has returned.");
    EXPECT_EQ(json::print_sorted(again->state()).text, json::print_sorted(game->state()).text);
    EXPECT_EQ(again->rng().state(), game->rng().state());
    // The counter must come back as 2. Starting again from 0 would give new items the uids i1 and
    // i2, which are already taken.
    EXPECT_EQ(GameProbe(*again).uid(), 2);
    EXPECT_EQ(again->saver().generation(), game->saver().generation());
}

// In the four modes that test strength the first cast waits; in the field and the arena it does
// not.
TEST(GameStates, FirstCastWaitsInTestsOfStrength) {
    GameFixture f;
    auto game = f.make();
    for (const auto &[mode, waits] : std::vector<std::pair<const char *, bool>>{{"boss", true},
                                                                                {"dungeon", true},
                                                                                {"trial", true},
                                                                                {"advance", true},
                                                                                {"field", false},
                                                                                {"arena", false}}) {
        game->combat().mode = mode_from(mode);
        EXPECT_EQ(game->first_cast_waits(), waits) << mode;
    }
    // A fresh record, before any stage has named its mode.
    game->combat() = CombatState{};
    // A default record is in field mode, so the answer is the same as for the field.
    EXPECT_FALSE(game->first_cast_waits());
}
