// The chronicle's rules over a small book: the content reader and its errors, the unlocks (with
// "hell" opening last), the diamond spacing and the hollow jade shaping, the refusals of the three
// operations, a settle that happens once, the tales, and failed saves that leave everything as it was.

#include "trials/morvane_chronicle.h"

#include "combat/combat_state.h"
#include "game/content_db.h"
#include "support/combat_content.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace test_support;
namespace mc = morvane_chronicle;

// A std::string, so that it can both name the book's document in the fixture root and be joined
// with + to build the expected error texts, which all start with this path.
const std::string BOOK(mc::PATH);
// The step win() hands to tick(). Its limit of 2000 steps adds up to about 66.7, a little past the
// 60 in each row's "seconds".
constexpr double BOOK_STEP = 1.0 / 30.0;

// Leaves out attack_speed, miss and accuracy together, which the reader accepts. Giving only one
// of them is an error, and a row of the bad-book test adds "miss" alone to show it.
Dict book_spec_row(const char *reward, int64_t amount) {
    return Dict{{"seconds", 60},  {"hp", 50.0},       {"atk", 0.0},
                {"boss_hp", 2.0}, {"reward", reward}, {"amount", amount}};
}

// All four difficulties have to be present, since the reader reports a missing one by its path.
// They share one reward and amount, so an expected payout is worked out the same way on any
// difficulty.
Dict book_per_rows(const char *reward, int64_t amount) {
    Dict per;
    for (const char *d : {"easy", "normal", "hard", "hell"})
        per[d] = book_spec_row(reward, amount);
    return per;
}

// Episode and local number follow from n for the three-chapter book: 1 and 2 are episode 1, locals
// 1 and 2, while 3 is episode 2, local 3 - 2 = 1.
Dict book_chapter_row(int64_t n, const char *kind, const char *reward, int64_t amount) {
    Dict row{{"n", n},
             {"episode", n <= 2 ? 1 : 2},
             {"local", n <= 2 ? n : n - 2},
             {"title", "Chapter " + std::to_string(n)},
             {"kind", kind},
             {"arena_stage", 6},
             {"kills", 5},
             {"intro", List{Dict{{"who", "hero"}, {"text", "Onward."}}}},
             {"per", book_per_rows(reward, amount)}};
    // Only a "kills" chapter goes without a boss; "horde" rows get one as well as "boss" rows.
    if (std::string(kind) != "kills")
        row["boss"] = "boss_a";
    return row;
}

// need is the companion level that read_tale() asks for on top of the part before having been
// read; 0 asks for no level.
Dict book_tale_chapter(int64_t n, int64_t need, const char *reward, int64_t amount) {
    return Dict{{"n", n},
                {"title", "Part " + std::to_string(n)},
                {"need_level", need},
                {"reward", reward},
                {"amount", amount},
                {"lines", List{Dict{{"who", "veyra"}, {"text", "Listen."}}}}};
}

// Three chapters in two episodes; a tale of two chapters, the second past companion level 2.
Dict book_file() {
    // Built anew on each call, so a test may break its own copy. The numbers are picked to be
    // checked by hand: the curve gives chapter 3 on hard 4 + 3 x 2 + 2 x 10 = 30, and
    // side_jade_scale turns 9 diamonds into 14 jade. The optional chapter_diamond_scale is left
    // out here and added by the spacing test.
    return Dict{{"chapters", List{book_chapter_row(1, "kills", "hollow_jade", 10),
                                  book_chapter_row(2, "boss", "diamond", 5),
                                  book_chapter_row(3, "horde", "diamond", 20)}},
                {"difficulties", List{"easy", "normal", "hard", "hell"}},
                {"difficulty_names",
                 Dict{{"easy", "Easy"}, {"normal", "Normal"}, {"hard", "Hard"}, {"hell", "Hell"}}},
                {"episodes", List{Dict{{"index", 1}, {"title", "One"}, {"first", 1}},
                                  Dict{{"index", 2}, {"title", "Two"}, {"first", 3}}}},
                {"stage_curve", Dict{{"base", 4}, {"per_chapter", 2}, {"per_difficulty", 10}}},
                {"diamond_every", 2},
                {"side_jade_scale", 1.5},
                {"boss_attack_factor", 2.0},
                {"horde_alive", 4},
                {"speakers", Dict{{"hero", Dict{{"name", "You"}, {"actor", "hero"}}},
                                  {"veyra", Dict{{"name", "Veyra"}, {"actor", "veyra"}, {"flip", true}}}}},
                {"tales", List{Dict{{"id", "veyra"},
                                    {"title", "Veyra: The Watch"},
                                    {"chapters", List{book_tale_chapter(1, 0, "diamond", 9),
                                                      book_tale_chapter(2, 2, "diamond", 10)}}}}}};
}

mc::Document read_book(const Dict &d, std::vector<std::string> &errors) {
    return mc::read(d, errors);
}

// A character over the combat catalogue and the book, in a development build so a commit can fail.
struct ChronicleGame {
    // The order matters: the book is edited before it is written, written before ContentDB loads
    // the pack, and the development flag is set before the GameState is built from the services.
    explicit ChronicleGame(std::function<void(Dict &)> edit = nullptr) {
        combat_content(root);
        root.doc(BOOK) = book_file();
        // The default nullptr makes an empty std::function, and calling an empty one throws, hence
        // the test first.
        if (edit)
            edit(root.doc(BOOK));
        root.write();
        data = std::make_shared<const ContentDB>(root.pack());
        f = std::make_unique<GameFixture>(nullptr, &root.pack());
        f->services.development = true;
        game = std::make_unique<GameState>(f->services, data);
        f->watch(*game);
        game->set_save_path("");
        game->set_auto_save_enabled(false);
        game->new_game();
        // Starting a game may already have been recorded through watch(), so the record is emptied
        // here and a test counts only what its own calls cause.
        f->rec = Recorded{};
    }
    GameState &g() { return *game; }
    // A reference to the live state. A test that compares before and after has to copy it into a
    // Dict first, or it would compare the state with itself.
    const Dict &state() { return game->state().view(); }
    // Sets the cleared list of one difficulty directly, without a commit. It starts from
    // mc::view(), which yields the empty record when none is saved, and it keeps the revision and
    // the other difficulties, so putting an old list back restores the very same state.
    void clear(const char *diff, List numbers) {
        Dict record = mc::view(state());
        record["cleared"].as_object()[diff] = std::move(numbers);
        game->state()[mc::KEY] = record;
    }
    // Begins the chapter and fights it to its end, the hero felling every foe.
    std::unique_ptr<ChronicleTrial> win(const char *diff, int64_t n) {
        // The chapter must be unlocked already. A refusal is reported with EXPECT, because ASSERT
        // cannot be used in a function that returns a value; callers therefore check the pointer
        // themselves. Nothing is settled here, that is left to mc::complete().
        mc::Begun begun = mc::begin(*game, diff, n);
        EXPECT_TRUE(json::flag(begun.result, "ok")) << json::text(begun.result, "message");
        if (!begun.trial)
            return nullptr;
        ChronicleTrial &t = *begun.trial;
        // The foes are felled again before every tick because new ones can appear during the
        // fight, and the hero is healed so that he cannot lose. The step limit turns a fight that
        // never ends into a failed expectation instead of a hanging test.
        for (int i = 0; i < 2000 && t.terminal_result().empty(); ++i) {
            t.combat().hero_hp = t.combat().hero_max_hp;
            for (Enemy &e : t.combat().enemies)
                e.hp = 0.0;
            t.tick(BOOK_STEP);
        }
        EXPECT_EQ(t.terminal_result(), "won");
        // Ownership passes to the caller, since complete() is only given a raw pointer and the
        // trial has to stay alive for the later calls that try to settle it again.
        return std::move(begun.trial);
    }
    // A wallet that is not in the state reads as 0.
    int64_t wallet(const char *id) { return json::whole(json::rec(state(), "wallets"), id, 0); }

    // Members are destroyed in reverse order, so the game goes before the fixture whose services
    // it was built from, and the fixture before the root whose pack it was given. Keep this order
    // when adding one.
    fixture::Root root;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameFixture> f;
    std::unique_ptr<GameState> game;
};

TEST(MorvaneChronicle, TheBookReadsWholeAndTheShippedOneLoads) {
    std::vector<std::string> errors;
    const mc::Document book = read_book(book_file(), errors);
    // The streamed message is evaluated only when the expectation fails, so front() is not reached
    // on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(book.chapters.size(), 3u);
    EXPECT_EQ(book.chapters[2].kind, ChapterKind::Horde);
    EXPECT_EQ(book.chapters[0].per.at("hard").reward, "hollow_jade");
    EXPECT_EQ(book.horde_alive, 4);
    EXPECT_TRUE(book.speakers.at("veyra").flip);
    EXPECT_EQ(mc::tale(book, "veyra").chapters.size(), 2u);

    static PackFileSystem shipped(DRAVIK_PACK_DIR);
    const ContentDB db(shipped);
    EXPECT_TRUE(db.errors.empty()) << db.errors.front();
    const mc::Document &real = mc::doc(&db);
    // Lower bounds rather than exact counts, so that new episodes or tale chapters in the shipped
    // book do not break the test.
    EXPECT_GE(real.episodes.size(), 3u);
    for (const char *id : {"veyra", "mara", "sera"})
        EXPECT_GE(mc::tale(real, id).chapters.size(), 2u) << id;
}

TEST(MorvaneChronicle, ABadBookNamesItsRowAndField) {
    // Each row breaks one thing in a good book and gives the start of the error expected first.
    // The path in the error counts list places from 0, so chapter 2 is chapters[1].
    const struct {
        const char *what;
        std::function<void(Dict &)> edit;
        std::string error;
    } rows[] = {
        {"a chapter out of place", [](Dict &d) { d["chapters"].as_array()[1].as_object()["n"] = 3; },
         "chapters[1].n: not its place in the list"},
        {"an unknown kind", [](Dict &d) { d["chapters"].as_array()[0].as_object()["kind"] = "siege"; },
         "chapters[0].kind: not boss, kills or horde"},
        {"a difficulty left out",
         [](Dict &d) { d["chapters"].as_array()[0].as_object()["per"].as_object().erase("hell"); },
         "chapters[0].per.hell: missing"},
        {"a half set of foe overrides",
         [](Dict &d) {
             d["chapters"].as_array()[0].as_object()["per"].as_object()["easy"].as_object()["miss"] = 0.1;
         },
         "chapters[0].per.easy.miss: given without attack_speed, miss and accuracy together"},
        {"an unknown tale", [](Dict &d) { d["tales"].as_array()[0].as_object()["id"] = "oren"; },
         "tales[0].id: not veyra, mara or sera"},
        {"a line of nobody",
         [](Dict &d) {
             d["chapters"].as_array()[0].as_object()["intro"].as_array()[0].as_object()["who"] = "oren";
         },
         "chapters[0].intro[0].who: names no speaker"},
        {"no cast", [](Dict &d) { d.erase("speakers"); }, "speakers: "},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        Dict d = book_file();
        r.edit(d);
        std::vector<std::string> errors;
        read_book(d, errors);
        // Has to be an ASSERT: the next line calls front(), which needs at least one error.
        ASSERT_FALSE(errors.empty());
        // rfind() with position 0 matches only at the very start, so this is a "begins with" test.
        // It lets the "no cast" row name just the field and leave the rest of the wording open.
        EXPECT_EQ(errors.front().rfind(BOOK + ": " + r.error, 0), 0u) << errors.front();
    }
    // The references: an arena past the stages, a boss and a foe the tables do not hold.
    fixture::Root root;
    // These breaks go through ContentDB because read() is given the book alone, while stages,
    // enemies and bosses are known only from the combat tables in the same pack.
    combat_content(root);
    Dict d = book_file();
    Dict &first = d["chapters"].as_array()[0].as_object();
    // One past the end: arena 20 loads and opens in the begin test further down.
    first["arena_stage"] = 21;
    first["roster"] = List{"enemy_99"};
    d["chapters"].as_array()[1].as_object()["boss"] = "boss_zz";
    root.doc(BOOK) = d;
    root.write();
    // Three breaks in two chapters of one book, and all three must be reported, so the check may
    // not stop at the first. They are searched for as whole messages, in any order.
    const std::vector<std::string> errors = ContentDB(root.pack()).errors;
    for (const std::string &want :
         {BOOK + ": chapters[0].arena_stage: past the last stage",
          BOOK + ": chapters[0].roster[0]: names no enemy", BOOK + ": chapters[1].boss: names no boss"})
        EXPECT_NE(std::find(errors.begin(), errors.end(), want), errors.end()) << want;
}

TEST(MorvaneChronicle, UnlocksFollowTheChapterBeforeAndTheDifficultyBefore) {
    std::vector<std::string> errors;
    const mc::Document book = read_book(book_file(), errors);
    // A state holding nothing but the chronicle record, which is enough for the unlock rules since
    // they read no other part of it here.
    auto state_of = [](Dict cleared) {
        return Dict{{"chronicle", Dict{{"version", 1}, {"revision", 0}, {"cleared", std::move(cleared)}}}};
    };
    const List all{1, 2, 3};
    // A chapter needs the one before it on the same difficulty and itself on the difficulty below.
    // Normal 2 with easy 1 and 2 cleared stays shut because normal 1 is missing. The last row has
    // no clears on easy or normal, so hell looks only at hard.
    const struct {
        const char *what;
        Dict state;
        const char *diff;
        int64_t n;
        bool open;
    } rows[] = {
        {"a new book opens its first chapter", Dict{}, "easy", 1, true},
        {"but not the second", Dict{}, "easy", 2, false},
        {"nor the first of the next difficulty", Dict{}, "normal", 1, false},
        {"a clear opens the next chapter", state_of(Dict{{"easy", List{1}}}), "easy", 2, true},
        {"and the same chapter one difficulty up", state_of(Dict{{"easy", List{1}}}), "normal", 1, true},
        {"a chapter cleared below still needs the one before", state_of(Dict{{"easy", List{1, 2}}}), "normal",
         2, false},
        {"a real number counts as its whole part", state_of(Dict{{"easy", List{1.0}}}), "easy", 2, true},
        {"hell's first chapter waits on hard's", state_of(Dict{{"hard", List{2, 3}}}), "hell", 1, false},
        {"and opens with it", state_of(Dict{{"hard", all}}), "hell", 1, true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(mc::unlocked(book, r.state, r.diff, r.n), r.open);
    }
    EXPECT_TRUE(mc::view(Dict{}) == mc::empty());
    EXPECT_EQ(mc::empty(), (Dict{{"version", 1}, {"revision", 0}, {"cleared", Dict{}}}));
    // Hell shows only once every chapter is cleared on hard.
    EXPECT_FALSE(mc::difficulty_visible(book, state_of(Dict{{"hard", List{1, 2}}}), "hell"));
    EXPECT_TRUE(mc::difficulty_visible(book, state_of(Dict{{"hard", all}}), "hell"));
    // Visible is not the same as unlocked: hard shows in an empty state, although the table above
    // keeps even normal 1 shut there.
    EXPECT_TRUE(mc::difficulty_visible(book, Dict{}, "hard"));
    // Episode 1 holds chapters 1 and 2, both cleared; episode 2 holds only chapter 3, which is
    // not.
    EXPECT_TRUE(mc::episode_complete(book, state_of(Dict{{"easy", List{1, 2}}}), "easy", 1));
    EXPECT_FALSE(mc::episode_complete(book, state_of(Dict{{"easy", List{1, 2}}}), "easy", 2));
    EXPECT_TRUE(mc::episode_complete(book, Dict{}, "easy", 7)) << "an episode without chapters";
    // The difficulty counts from 0 at easy, so hard adds 2 x 10, while the chapter counts from 1
    // and adds 3 x 2: 30 in all.
    EXPECT_EQ(mc::eq_stage(book, "hard", 3), 4 + 3 * 2 + 2 * 10);
    // Numbers out of range are clamped to the first or last chapter, so chapter() cannot be used
    // to find out whether a number exists. begin() refuses such numbers with a message of its own.
    EXPECT_EQ(mc::chapter(book, 0).n, 1);
    EXPECT_EQ(mc::chapter(book, 99).n, 3);
}

TEST(MorvaneChronicle, DiamondsAreSpacedAndTheRestTurnToJade) {
    // Ten chapters, diamonds on 7 to 10, every third one paying.
    Dict d = book_file();
    List chapters;
    for (int64_t n = 1; n <= 10; ++n)
        chapters.push_back(book_chapter_row(n, "boss", n >= 7 ? "diamond" : "hollow_jade", n >= 7 ? 5 : 3));
    d["chapters"] = chapters;
    d["diamond_every"] = 3;
    // Scales only diamonds that are really paid. A chapter turned to jade starts from the plain
    // amount: 5 x 1.5 = 7.5 gives 8, whereas scaling twice would give 9.375.
    d["chapter_diamond_scale"] = 1.25;
    d["episodes"] = List{Dict{{"index", 1}, {"title", "One"}, {"first", 1}}};
    std::vector<std::string> errors;
    const mc::Document book = read_book(d, errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    const struct {
        int64_t n;
        bool pays;
        mc::Reward reward;
    } rows[] = {
        {10, true, {"diamond", 6}},     // 5 x 1.25 = 6.25
        {9, false, {"hollow_jade", 8}}, // 5 x 1.5 = 7.5, half away from zero
        {8, false, {"hollow_jade", 8}}, {7, true, {"diamond", 6}},
        {6, false, {"hollow_jade", 3}}, // not a diamond reward: unchanged
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.n);
        // Also false for chapter 6, which has no diamonds to pay in the first place; reward() then
        // hands back its jade without either scale.
        EXPECT_EQ(mc::pays_diamond(book, "easy", r.n), r.pays);
        EXPECT_EQ(mc::reward(book, "easy", r.n), r.reward);
    }
    // A tale pays diamonds only on its last chapter.
    const mc::Document small = read_book(book_file(), errors);
    EXPECT_EQ(mc::tale_reward(small, "veyra", 1), (mc::Reward{"hollow_jade", 14})); // 9 x 1.5 = 13.5
    EXPECT_EQ(mc::tale_reward(small, "veyra", 2), (mc::Reward{"diamond", 10}));
}

TEST(MorvaneChronicle, BeginRefusesInItsOrder) {
    ChronicleGame c;
    const struct {
        const char *what;
        const char *diff;
        int64_t n;
        const char *message;
    } rows[] = {
        {"an unknown difficulty", "nightmare", 1, mc::UNKNOWN_CHAPTER},
        {"chapter 0", "easy", 0, mc::UNKNOWN_CHAPTER},
        {"past the last chapter", "easy", 4, mc::UNKNOWN_CHAPTER},
        {"a locked chapter", "easy", 2, mc::LOCKED},
        {"a hidden difficulty", "hell", 1, mc::LOCKED},
    };
    // A copy, so the comparison after the loop shows that no refusal wrote anything, not even an
    // empty chronicle record.
    const Dict before = c.state();
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        // Unknown is judged before locked: chapter 4 on easy is not open either, yet it has to
        // answer UNKNOWN_CHAPTER.
        const mc::Begun begun = mc::begin(c.g(), r.diff, r.n);
        EXPECT_FALSE(json::flag(begun.result, "ok"));
        EXPECT_EQ(json::text(begun.result, "message"), r.message);
        EXPECT_FALSE(begun.trial);
    }
    EXPECT_EQ(c.state(), before);
    // An arena the stage table does not open passes the sandbox's own message on.
    ChronicleGame far([](Dict &d) { d["chapters"].as_array()[0].as_object()["arena_stage"] = 20; });
    const mc::Begun begun = mc::begin(far.g(), "easy", 1);
    EXPECT_TRUE(json::flag(begun.result, "ok")) << "any arena within the stages opens for a new hero";
    ASSERT_TRUE(begun.trial);
    // The key joins difficulty and number, and so records which chapter this trial was begun for.
    EXPECT_EQ(begun.trial->chronicle_key, "easy:1");
    EXPECT_EQ(begun.trial->combat().stage, 20);
    EXPECT_EQ(far.g().combat().mode, FightMode::Field) << "the world's own fight is untouched";
}

TEST(MorvaneChronicle, AWonChapterIsSettledOnceAndPaysOnlyItsFirstClear) {
    ChronicleGame c;
    std::unique_ptr<ChronicleTrial> won = c.win("easy", 1);
    ASSERT_TRUE(won);
    // Read after the fight and before the settling, so the difference of 10 below can only come
    // from complete().
    const int64_t jade = c.wallet("hollow_jade");
    c.f->rec = Recorded{};
    const Dict r = mc::complete(c.g(), "easy", 1, won.get());
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    EXPECT_TRUE(json::flag(r, "first"));
    EXPECT_EQ(json::rec(r, "reward"), (Dict{{"wallet", "hollow_jade"}, {"amount", 10}}));
    EXPECT_EQ(c.wallet("hollow_jade"), jade + 10);
    // Compares the whole record, so an extra key, such as an empty "tales", would fail as well as
    // a wrong revision.
    EXPECT_EQ(json::rec(c.state(), "chronicle"),
              (Dict{{"version", 1}, {"revision", 1}, {"cleared", Dict{{"easy", List{1}}}}}));
    EXPECT_GE(c.f->rec.changed, 1);

    // The same trial again, and trials that do not fit.
    const Dict settled = c.state();
    // The trial still reports "won"; it is refused because the first settling marked it as paid.
    EXPECT_EQ(json::text(mc::complete(c.g(), "easy", 1, won.get()), "message"), mc::NOT_WON);
    std::unique_ptr<ChronicleTrial> other = c.win("easy", 2);
    ASSERT_TRUE(other);
    // A refusal for the wrong chapter does not use the trial up: the same one gets as far as the
    // lock check below, which answers LOCKED instead of NOT_WON.
    EXPECT_EQ(json::text(mc::complete(c.g(), "easy", 1, other.get()), "message"), mc::NOT_WON)
        << "a trial begun for another chapter";
    // Tagged paid before the lock is judged: once refused as locked, never settled.
    c.clear("easy", List{});
    EXPECT_EQ(json::text(mc::complete(c.g(), "easy", 2, other.get()), "message"), mc::LOCKED);
    // Opens chapter 2 again, so the NOT_WON that follows can only come from the paid mark. It also
    // puts back the list that the comparison with settled needs.
    c.clear("easy", List{1});
    EXPECT_EQ(json::text(mc::complete(c.g(), "easy", 2, other.get()), "message"), mc::NOT_WON);
    EXPECT_EQ(json::text(mc::complete(c.g(), "easy", 1, nullptr), "message"), mc::NOT_WON);
    mc::Begun open = mc::begin(c.g(), "easy", 1);
    ASSERT_TRUE(open.trial);
    EXPECT_EQ(json::text(mc::complete(c.g(), "easy", 1, open.trial.get()), "message"), mc::NOT_WON)
        << "a fight not yet won";
    EXPECT_EQ(c.state(), settled);

    // A replay pays nothing but still saves.
    std::unique_ptr<ChronicleTrial> replay = c.win("easy", 1);
    const Dict again = mc::complete(c.g(), "easy", 1, replay.get());
    ASSERT_TRUE(json::flag(again, "ok"));
    EXPECT_FALSE(json::flag(again, "first"));
    EXPECT_EQ(json::rec(again, "reward"), Dict{});
    EXPECT_EQ(c.wallet("hollow_jade"), jade + 10);
    // One for the first clear and one for the replay; the refusals in between did not raise it.
    EXPECT_EQ(json::whole(json::rec(c.state(), "chronicle"), "revision"), 2);
}

TEST(MorvaneChronicle, ACreditStopsAtTheCap) {
    ChronicleGame c;
    // 3 below the cap with a reward of 10: the wallet stops at the cap, the other 7 are dropped,
    // and the settling still succeeds.
    c.g().state()["wallets"].as_object()["hollow_jade"] = GameState::CURRENCY_CAP - 3;
    std::unique_ptr<ChronicleTrial> won = c.win("easy", 1);
    ASSERT_TRUE(json::flag(mc::complete(c.g(), "easy", 1, won.get()), "ok"));
    EXPECT_EQ(c.wallet("hollow_jade"), GameState::CURRENCY_CAP);
    SaveCheck check;
    EXPECT_TRUE(mc::valid(c.state(), check)) << check.reason;
}

TEST(MorvaneChronicle, TalesOpenByCompanionLevelAndPayOnTheirFirstReading) {
    ChronicleGame c;
    EXPECT_EQ(json::text(mc::read_tale(c.g(), "veyra", 2), "message"), mc::NOT_YET) << "part 1 unread";
    // An unknown tale and a part past the last give the same answer as a part that is not open
    // yet, with no message of their own.
    EXPECT_EQ(json::text(mc::read_tale(c.g(), "oren", 1), "message"), mc::NOT_YET);
    EXPECT_EQ(json::text(mc::read_tale(c.g(), "veyra", 3), "message"), mc::NOT_YET);
    const Dict first = mc::read_tale(c.g(), "veyra", 1);
    ASSERT_TRUE(json::flag(first, "ok"));
    EXPECT_EQ(json::rec(first, "reward"), (Dict{{"wallet", "hollow_jade"}, {"amount", 14}}));
    EXPECT_EQ(json::rec(json::rec(c.state(), "chronicle"), "tales"), (Dict{{"veyra", List{1}}}));
    // Part 1 is read by now, so the companion level is the only thing still holding part 2 back.
    EXPECT_EQ(json::text(mc::read_tale(c.g(), "veyra", 2), "message"), mc::NOT_YET)
        << "companion level 0 of 2";
    // Writes the saved companion levels directly; this entry is enough to reach the level 2 that
    // the second part needs.
    c.g().state()["companions_v2"] = Dict{{"levels", Dict{{"veyra", Dict{{"a", 10}}}}}};
    const int64_t diamonds = c.wallet("diamond");
    const Dict last = mc::read_tale(c.g(), "veyra", 2);
    ASSERT_TRUE(json::flag(last, "ok")) << json::text(last, "message");
    EXPECT_EQ(c.wallet("diamond"), diamonds + 10);
    const Dict reread = mc::read_tale(c.g(), "veyra", 1);
    ASSERT_TRUE(json::flag(reread, "ok"));
    EXPECT_FALSE(json::flag(reread, "first"));
    EXPECT_EQ(json::rec(json::rec(c.state(), "chronicle"), "tales"), (Dict{{"veyra", List{1, 2}}}));
    // Three successful readings, the repeated one included. It saved once more but neither paid
    // nor added a second 1 to the list.
    EXPECT_EQ(json::whole(json::rec(c.state(), "chronicle"), "revision"), 3);
}

TEST(MorvaneChronicle, AFailedSaveLeavesEverythingAsItWas) {
    ChronicleGame c;
    std::unique_ptr<ChronicleTrial> won = c.win("easy", 1);
    const Dict before = c.state();
    // Covers a single commit, which is why it is set again before read_tale().
    c.g().set_debug_fail_next_commit(true);
    EXPECT_EQ(json::text(mc::complete(c.g(), "easy", 1, won.get()), "message"), mc::NOT_SAVED);
    // Both the jade and the cleared chapter must be undone; a payout that survived the failed save
    // could be collected twice.
    EXPECT_EQ(c.state(), before);
    c.g().set_debug_fail_next_commit(true);
    EXPECT_EQ(json::text(mc::read_tale(c.g(), "veyra", 1), "message"), mc::TALE_NOT_SAVED);
    EXPECT_EQ(c.state(), before);
}

TEST(MorvaneChronicle, TheSavedRecordIsJudged) {
    // Takes a Value, not a Dict, so that a row can put a plain number where the record belongs.
    auto with = [](Value record) { return Dict{{"chronicle", std::move(record)}}; };
    // Starts from a sound record and replaces whole top-level keys, so each bad row is wrong in
    // one place. The base list shows what passes: 2.5 is accepted and 37 is the highest chapter,
    // 38 being refused. valid() is given no book, so this limit has nothing to do with the three
    // chapters above.
    auto rec = [](Dict extra) {
        Dict r{{"version", 1}, {"revision", 4}, {"cleared", Dict{{"easy", List{1, 2.5, 37}}}}};
        for (const auto &[k, v] : extra)
            r[k] = v;
        return r;
    };
    const struct {
        const char *what;
        Dict state;
        bool valid;
    } rows[] = {
        {"no record", Dict{}, true},
        {"a sound record", with(rec(Dict{{"tales", Dict{{"mara", List{1}}}}})), true},
        {"not a record", with(Value(3)), false},
        {"version 2", with(rec(Dict{{"version", 2}})), false},
        {"a text revision", with(rec(Dict{{"revision", "4"}})), false},
        {"a negative revision", with(rec(Dict{{"revision", -1}})), false},
        {"cleared a list", with(rec(Dict{{"cleared", List{}}})), false},
        {"an unknown difficulty", with(rec(Dict{{"cleared", Dict{{"nightmare", List{1}}}}})), false},
        {"chapter 38", with(rec(Dict{{"cleared", Dict{{"easy", List{38}}}}})), false},
        {"chapter 0", with(rec(Dict{{"cleared", Dict{{"easy", List{0}}}}})), false},
        {"a text chapter", with(rec(Dict{{"cleared", Dict{{"easy", List{"1"}}}}})), false},
        {"an unknown tale", with(rec(Dict{{"tales", Dict{{"oren", List{1}}}}})), false},
        {"a tale not a list", with(rec(Dict{{"tales", Dict{{"sera", 1}}}})), false},
        {"tales a list", with(rec(Dict{{"tales", List{}}})), false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        SaveCheck check;
        EXPECT_EQ(mc::valid(r.state, check), r.valid) << check.reason;
    }
}

} // namespace
