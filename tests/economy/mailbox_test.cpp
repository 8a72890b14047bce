// The mailbox over a new character of the shipped content and a hand-driven clock: every send leaves
// a record the save check accepts, whatever it was given; a refresh drops what ran out and makes the
// mailbox's own gifts once; claims pay through the reward applier and, when the save fails, leave
// the state and the wallet as they were right after the claim's refresh.

#include "shop/mailbox.h"

#include "base/log.h"
#include "base/unicode.h"
#include "cloud/app_version.h"
#include "game/content_db.h"
#include "support/content_fixture.h"
#include "support/game_content.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using test_support::GameFixture;

namespace {

// In seconds, the unit of the mailbox clock and of the "expires" a mail stores.
constexpr int64_t HOUR = 3600;
// The name the claim tests make the faulty file system refuse to write, which is how they bring
// about a failed save.
const std::string MAIL_TMP = std::string(GameState::SAVE_FILE_NAME) + ".tmp";

// A version list of our own, so the cases do not hang on what the shipped list holds.
const mailbox::Gifts &listed_versions() {
    // A function-local static, built on the first call and alive to the end of the run, so the
    // returned reference may be kept and compared against. It holds one gift of 5000 diamonds and
    // one letter under different versions, so a case can ask for either alone.
    static const mailbox::Gifts gifts{{{"1.0.24", 5000}}, {{"1.0.28", "Dear Warden, a letter."}}};
    return gifts;
}

// One fixture with one freshly made character, plus short readers over its mailbox. Every instance
// has its own clock, file system and state, so a test may make two of them and compare.
struct MailGame {
    MailGame() {
        game = f.make();
        // The claim tests read a failed write out of the claim's own result, which needs the save
        // to be finished before the call returns.
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
        // No gifts unless a test asks for them, so each test sees only its own mails.
        mailbox::settings(*game).gifts_enabled = false;
        // Comes last, so that what the recorder noted while the game was made and started does not
        // count in a test's events or change counter.
        f.rec = {};
    }
    GameState &g() { return *game; }
    int64_t now() const { return mailbox::now(*game); }
    int64_t wallet(std::string_view key) const {
        // A wallet the character does not hold yet reads as 0, so a difference before and after a
        // claim works for it too.
        return json::whole(json::rec(game->state(), "wallets"), key, 0);
    }
    const Dict &box() const { return mailbox::view(game->state()); }
    // The raw records, among them mails that have run out and still wait for a refresh. The two
    // views differ on purpose: unread() and claimable() take the time and hide such mails, this
    // list does not.
    const List &stored() const { return json::list(box(), "mails"); }
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const Dict *m : mailbox::mails(game->state(), now()))
            out.push_back(json::text(*m, "title"));
        return out;
    }
    bool valid() const {
        SaveCheck check;
        return mailbox::valid(game->state(), check);
    }
    // Returns the id of the new mail, or 0 when the send is refused. With hours left at 0 the mail
    // does not run out. Amount is a Value, not a number, so that tests can pass a text or a NaN
    // through it.
    int64_t send(const char *title, const char *type, Value amount, double hours = 0) {
        return mailbox::send_reward(game->state(), title, Dict{{"type", type}, {"amount", amount}}, hours, {},
                                    double(now()));
    }
    // A character that cleared a stage before the new path existed.
    void older_character() {
        // The update gift goes to a state that has no "new_path" record and a highest stage above
        // 0. Both lines are needed: a character with the record, or with stage 0, gets none.
        game->state().erase("new_path");
        game->state()["highest_stage"] = 3;
    }
    // Has to stay above the game: members are destroyed in reverse order, so the game made from
    // this fixture goes first, while the fixture's clock and files still exist.
    GameFixture f;
    std::unique_ptr<GameState> game;
};

// Searches the stored records, so it also finds a mail that has run out but is not yet removed.
// The pointer leads into the state: read it before the next send, refresh or claim changes the
// list. An id that is not there gives nullptr, which many tests use as the proof of removal.
const Dict *mail_by_id(const Dict &state, int64_t id) {
    for (const Value &m : json::list(mailbox::view(state), "mails"))
        if (json::whole(m.as_object(), "id") == id)
            return &m.as_object();
    return nullptr;
}

} // namespace

TEST(MailboxSend, EveryRowIsMendedIntoARecordTheSaveCheckAccepts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char *what;
        Value amount;
        int64_t stored;
    };
    // Two rules are easy to mix up here. A finite number that is too large is capped, so 1e300
    // stores AMOUNT_LIMIT, while an infinity counts as no number and stores 0. A fraction loses
    // its part after the point, 2.7 to 2, and the text "12" is not parsed but stores 0.
    const Row rows[] = {
        {"a whole amount", 50, 50},
        {"a whole real", 40.0, 40},
        {"a negative amount", -5, 0},
        {"a fraction", 2.7, 2},
        {"not a number", nan, 0},
        {"an infinity", std::numeric_limits<double>::infinity(), 0},
        {"a huge amount", 1e300, mailbox::AMOUNT_LIMIT},
        {"a text", "12", 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // A new game per row, so that a record the save check refuses is reported under its own
        // row and cannot spoil the ones after it.
        MailGame m;
        const int64_t id = m.send("Gift", "diamond", r.amount);
        // Must stop the test on failure, because the next line dereferences the mail found under
        // this id.
        ASSERT_GT(id, 0);
        EXPECT_EQ(json::whole(*mail_by_id(m.g().state(), id), "amount"), r.stored);
        EXPECT_TRUE(m.valid());
        EXPECT_TRUE(json::flag(m.g().save_game(), "ok"));
    }

    MailGame m;
    std::string long_title;
    // The letter takes two bytes in UTF-8, so the title is 1024 characters but 2048 bytes. That
    // tells a cut by characters from a cut by bytes: the kept French title measures TITLE_LIMIT
    // characters and twice as many bytes.
    for (int i = 0; i < 1024; ++i)
        long_title += "é";
    // One entry for each way a localised title is handled: a number is dropped, a plain text
    // stays, a long text is cut, and two bytes that are not valid UTF-8 each become the three-byte
    // replacement character, so "bad" and two bytes grow to nine bytes.
    const Dict titles{{"en", 7}, {"de", "Geschenk"}, {"fr", long_title}, {"tr", "bad\xff\xfe"}};
    const int64_t id =
        mailbox::send_reward(m.g().state(), long_title,
                             Dict{{"type", "spirit"}, {"amount", 1}, {"item", 5}, {"grade", 9}}, 0, titles);
    const Dict &mail = *mail_by_id(m.g().state(), id);
    EXPECT_EQ(json::text(mail, "title"), long_title) << "a plain title is kept whole";
    const Dict &kept = json::rec(mail, "titles");
    EXPECT_FALSE(kept.contains("en")) << "only text-to-text entries";
    EXPECT_EQ(json::text(kept, "de"), "Geschenk");
    EXPECT_EQ(utf8_length(json::text(kept, "fr")), mailbox::TITLE_LIMIT) << "cut by characters";
    EXPECT_EQ(json::text(kept, "fr").size(), 2 * mailbox::TITLE_LIMIT);
    EXPECT_EQ(json::text(kept, "tr"), "bad\xEF\xBF\xBD\xEF\xBF\xBD") << "malformed bytes replaced";
    EXPECT_FALSE(mail.contains("item")) << "an item that is no text is left out";
    // The grade of 9 that was sent is brought down to 5 rather than refusing the mail.
    EXPECT_EQ(json::whole(mail, "grade"), 5);
    // Zero hours on a reward means no end: the mail carries the "keep" flag and an "expires" of 0,
    // and the two go together.
    EXPECT_TRUE(json::flag(mail, "keep"));
    EXPECT_EQ(json::whole(mail, "expires"), 0);
    EXPECT_EQ(mailbox::mail_title(mail, "fr").size(), json::text(kept, "fr").size());
    EXPECT_TRUE(m.valid());
    EXPECT_TRUE(json::flag(m.g().save_game(), "ok"));
}

TEST(MailboxSend, IdsFollowOneAnotherAndAMailWithoutATitleIsRefused) {
    MailGame m;
    // Has to exist before the refused send further down, whose log line it must catch.
    log_line::TestSink sink;
    const int64_t first = m.send("One", "diamond", 1, 2);
    // Zero hours mean something else for a letter than for a reward: it gets the shortest life of
    // one hour and no "keep" flag. The text is plain ASCII, so its size in bytes after the cut
    // equals its length in characters.
    const int64_t letter =
        mailbox::send_letter(m.g().state(), "Hello", std::string(2000, 'a'), 0, {}, {}, double(m.now()));
    EXPECT_EQ(letter, first + 1);
    const Dict &l = *mail_by_id(m.g().state(), letter);
    EXPECT_EQ(json::whole(l, "expires"), m.now() + HOUR) << "a letter lives at least an hour";
    EXPECT_FALSE(l.contains("keep"));
    EXPECT_EQ(json::text(l, "text").size(), mailbox::TEXT_LIMIT);
    EXPECT_EQ(json::whole(*mail_by_id(m.g().state(), first), "expires"), m.now() + 2 * HOUR);

    // An empty title is the one input here that is refused instead of mended: the id is 0, a line
    // is logged and the list still holds the two earlier mails.
    EXPECT_EQ(m.send("", "diamond", 5), 0);
    EXPECT_TRUE(sink.contains("MORVANE_MAIL"));
    EXPECT_EQ(m.stored().size(), 2u);
    // A lost counter never hands an id out again.
    m.g().state().rec_mut(mailbox::KEY)["seq"] = "broken";
    // With the counter unreadable, the next id has to come from the mails still stored. The
    // highest there is the letter's, so the new mail gets the one after it.
    EXPECT_EQ(m.send("Three", "diamond", 1), letter + 1);
}

TEST(MailboxCheck, RejectsWhatReadingCouldNotTrust) {
    // The smallest record the check accepts. The cases change one key of a copy, and the last line
    // of this test shows the untouched record passing, so a rejection can be put down to the
    // changed key alone.
    const Dict good{{"id", 1}, {"title", "t"}, {"wallet", "diamond"}, {"amount", 5}, {"expires", 0}};
    struct Case {
        const char *what;
        const char *key;
        Value value;
    };
    const Case cases[] = {
        {"a negative amount", "amount", -1},           {"an amount that is no number", "amount", "5"},
        {"a keep that is no flag", "keep", 1},         {"titles that are no record", "titles", "en"},
        {"texts that are no record", "texts", List{}}, {"a grade that is no number", "grade", "5"},
        {"an item that is no text", "item", 3},        {"notes that are no text", "notes", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Dict mail = good;
        mail[c.key] = c.value;
        // The empty "growth" list has to be there, since a mailbox without it is rejected too and
        // would hide what the case is about.
        Dict state{{"mailbox", Dict{{"mails", List{mail}}, {"growth", List{}}}}};
        SaveCheck check;
        EXPECT_FALSE(mailbox::valid(state, check));
        EXPECT_NE(check.reason.find("mailbox"), std::string::npos) << check.reason;
    }
    Dict missing = good;
    missing.erase("expires");
    // Four faults outside a single key's type: a mail without "expires", a mailbox without its
    // "growth" list, a text as the day number, and a record where "patches" stands.
    for (const Dict &box : {Dict{{"mails", List{missing}}, {"growth", List{}}}, Dict{{"mails", List{}}},
                            Dict{{"mails", List{}}, {"growth", List{}}, {"daily_day", "today"}},
                            Dict{{"mails", List{}}, {"growth", List{}}, {"patches", Dict{}}}}) {
        SaveCheck check;
        EXPECT_FALSE(mailbox::valid(Dict{{"mailbox", box}}, check)) << json::print_sorted(box).text;
    }
    SaveCheck check;
    // A state with no mailbox at all is accepted, as the first refresh makes the sub-state.
    EXPECT_TRUE(mailbox::valid(Dict{}, check));
    EXPECT_TRUE(mailbox::valid(Dict{{"mailbox", Dict{{"mails", List{good}}, {"growth", List{}}}}}, check));
}

TEST(MailboxReading, HoursLeftRoundUpAndLocalisedTitlesFollowTheLocale) {
    const int64_t now = 1'000'000;
    struct Case {
        int64_t left;
        int64_t hours;
    };
    // A started hour counts as a full one: 1800 seconds give 1, and 47 hours and a minute, 169260
    // seconds, give 48. An exact hour stays 1 while one second more gives 2, which pins the
    // rounding at the border.
    for (const Case c : {Case{30 * 60, 1}, Case{47 * HOUR + 60, 48}, Case{HOUR, 1}, Case{HOUR + 1, 2}}) {
        SCOPED_TRACE(c.left);
        EXPECT_EQ(mailbox::hours_left(Dict{{"expires", now + c.left}}, now), c.hours);
    }
    // A kept mail has no end, and -1 says so; 0 would read as a mail that has just run out.
    EXPECT_EQ(mailbox::hours_left(Dict{{"expires", 0}, {"keep", true}}, now), -1);

    // The choice goes from the full locale to the bare language, then to English, then to the
    // plain title. "zh_TW" matches the key "zh-TW" despite the underscore, "pt_BR" falls back to
    // "pt", and "de" finds no entry and takes "Gift", not "Plain".
    const Dict mail{{"title", "Plain"},
                    {"titles", Dict{{"pt", "Presente"}, {"en", "Gift"}, {"zh-TW", "禮物"}}}};
    EXPECT_EQ(mailbox::mail_title(mail, "pt_BR"), "Presente");
    EXPECT_EQ(mailbox::mail_title(mail, "zh_TW"), "禮物");
    EXPECT_EQ(mailbox::mail_title(mail, "de"), "Gift");
    EXPECT_EQ(mailbox::mail_title(Dict{{"title", "Plain"}}, "de"), "Plain");
    EXPECT_EQ(mailbox::letter_text(Dict{{"letter", "1.0.28"}}, "en", listed_versions()),
              "Dear Warden, a letter.");
    // A version letter stores its version and not its words, which are looked up in the list at
    // reading time. Without a list that holds the version the result is empty rather than an
    // error.
    EXPECT_EQ(mailbox::letter_text(Dict{{"letter", "1.0.28"}}), "") << "a version no list holds";
    EXPECT_EQ(mailbox::letter_text(Dict{{"text", "Hi"}, {"texts", Dict{{"de", "Hallo"}}}}, "de"), "Hallo");
}

// The result of refresh tells whether it changed the state, so the test calls it twice after a
// change: true for the work done, then false for nothing left to do.
TEST(MailboxRefresh, DropsWhatRanOutAndSendsEachGrowthGiftOnce) {
    MailGame m;
    EXPECT_TRUE(mailbox::refresh(m.g())) << "the sub-state is made";
    EXPECT_FALSE(mailbox::refresh(m.g()));
    m.send("Soon gone", "diamond", 5, 1);
    m.send("Kept", "diamond", 5);
    EXPECT_EQ(mailbox::unread(m.g().state(), m.now()), 2);
    // Moves the clock exactly onto the mail's "expires". The mail is already hidden at that
    // second, so a mail lives up to its end time but not through it.
    m.f.clock.advance_seconds(HOUR);
    EXPECT_EQ(mailbox::unread(m.g().state(), m.now()), 1) << "hidden at once";
    EXPECT_EQ(m.stored().size(), 2u);
    EXPECT_TRUE(mailbox::refresh(m.g()));
    EXPECT_EQ(m.stored().size(), 1u) << "removed by the refresh";

    m.g().state()["level"] = 20;
    EXPECT_TRUE(mailbox::refresh(m.g()));
    // The two are the mail sent without an end and the first growth gift, which level 20 brings.
    EXPECT_EQ(mailbox::claimable(m.g().state(), m.now()), 2);
    EXPECT_FALSE(mailbox::refresh(m.g())) << "once";
    m.g().state()["level"] = 62;
    // "seq" holds the last id given out, so the two gifts that level 62 adds must be found at the
    // next two ids.
    const int64_t before = json::whole(m.box(), "seq");
    EXPECT_TRUE(mailbox::refresh(m.g()));
    const Dict *second = mail_by_id(m.g().state(), before + 1);
    const Dict *third = mail_by_id(m.g().state(), before + 2);
    ASSERT_TRUE(second && third);
    EXPECT_EQ(json::whole(*second, "amount"), 7500);
    EXPECT_EQ(json::whole(*third, "amount"), 10000);
    EXPECT_EQ(json::text(*third, "title"), mailbox::GROWTH_TITLE);
    EXPECT_EQ(json::whole(*third, "expires"), m.now() + 24 * HOUR);
    EXPECT_EQ(json::list(m.box(), "growth").size(), 3u);
    EXPECT_FALSE(mailbox::refresh(m.g()));
    // An empty record must stay empty: here refresh may not even make the mailbox sub-state, which
    // it does make for a character.
    Dict none;
    EXPECT_FALSE(mailbox::refresh(none, m.now(), mailbox::Settings{})) << "no character, nothing";
    EXPECT_TRUE(none.empty());
}

TEST(MailboxRefresh, ALevelJumpBringsTheThreeGrowthGiftsInIndexOrder) {
    Dict state{{"level", 62}};
    // Gifts off and no version set. Growth gifts come all the same, as the switch covers the daily
    // and version mails.
    const mailbox::Settings off{false, ""};
    EXPECT_TRUE(mailbox::refresh(state, 1000, off));
    std::vector<int64_t> amounts;
    for (const Value &m : json::list(mailbox::view(state), "mails"))
        amounts.push_back(json::whole(m.as_object(), "amount"));
    EXPECT_EQ(amounts, (std::vector<int64_t>{5000, 7500, 10000}));
    // The first gift lasts 6 hours, so from time 1000 it runs out at 22600. The third, checked in
    // the test before, lasts 24.
    EXPECT_EQ(json::whole(json::list(mailbox::view(state), "mails")[0].as_object(), "expires"),
              1000 + 6 * HOUR);
}

TEST(MailboxRefresh, VersionGiftsComeOnceToTheCharactersTheyAreFor) {
    struct Case {
        const char *what;
        const char *version;
        bool new_path;
        int64_t stage;
        std::vector<std::string> titles;
    };
    const std::string letter(mailbox::LETTER_TITLE);
    const Case cases[] = {
        {"the update gift", "1.0.24", false, 3, {"Update gift"}},
        {"no update gift on the new path", "1.0.24", true, 3, {}},
        {"no update gift before a cleared stage", "1.0.24", false, 0, {}},
        {"the letter", "1.0.28", true, 1, {letter}},
        {"no letter before a cleared stage", "1.0.28", false, 0, {}},
        {"an unlisted version", "9.9.9", false, 3, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Level 1 is too low for a growth gift, and a "daily_day" of 1000000 lies far ahead of day
        // 100, on which the refreshes run, so no daily pair comes either. What remains in the list
        // is the version mail alone.
        Dict state{{"level", 1},
                   {"highest_stage", c.stage},
                   {"mailbox", Dict{{"mails", List{}}, {"growth", List{}}, {"daily_day", 1'000'000}}}};
        if (c.new_path)
            state["new_path"] = Dict{};
        const mailbox::Settings settings{true, c.version};
        mailbox::refresh(state, 86400 * 100, settings, listed_versions());
        // The second run, five seconds on, must add nothing. A gift sent twice would show as a
        // title too many.
        mailbox::refresh(state, 86400 * 100 + 5, settings, listed_versions());
        std::vector<std::string> titles;
        for (const Dict *m : mailbox::mails(state, 86400 * 100))
            titles.push_back(json::text(*m, "title"));
        EXPECT_EQ(titles, c.titles);
        if (c.titles == std::vector<std::string>{"Update gift"}) {
            // The vector from mails() ends with this statement, but the pointers in it lead into
            // the state, so the reference stays good as long as the state's mails are not changed.
            const Dict &gift = *mailbox::mails(state, 0).front();
            EXPECT_EQ(json::text(gift, "notes"), "1.0.24");
            EXPECT_EQ(json::whole(gift, "amount"), 5000);
            // Seven days of 24 hours; the letter below lasts twice as long, 336 hours.
            EXPECT_EQ(mailbox::hours_left(gift, 86400 * 100), 168);
        }
        if (c.titles == std::vector<std::string>{letter}) {
            const Dict &l = *mailbox::mails(state, 0).front();
            EXPECT_TRUE(mailbox::is_letter(l));
            EXPECT_EQ(mailbox::letter_text(l, "en", listed_versions()), "Dear Warden, a letter.");
            EXPECT_EQ(mailbox::hours_left(l, 86400 * 100), 336);
        }
    }
}

TEST(MailboxRefresh, TheRunningBuildsVersionBringsItsGiftAndLetterFromTheShippedList) {
    MailGame m;
    // Has to happen before the refresh, since a new character has cleared no stage and would get
    // neither the gift nor the letter.
    m.older_character();
    const mailbox::Gifts &shipped = mailbox::gifts(m.g());
    // These two stop the test early with the version in the message, so a build whose version has
    // no entry in the list is told apart from a refresh that fails to send.
    ASSERT_TRUE(shipped.gift(app_version::NAME)) << "no update gift for " << app_version::NAME;
    ASSERT_TRUE(shipped.letter(app_version::NAME)) << "no letter for " << app_version::NAME;
    mailbox::settings(m.g()).gifts_enabled = true;
    EXPECT_TRUE(mailbox::refresh(m.g()));
    // Both pointers lead into the state's mail list. The claim below removes the gift's record, so
    // the checks on the records come before it and its id is read as the claim's argument.
    const Dict *gift = nullptr, *letter = nullptr;
    for (const Dict *mail : mailbox::mails(m.g().state(), m.now())) {
        if (json::text(*mail, "title") == mailbox::PATCH_TITLE)
            gift = mail;
        if (json::text(*mail, "title") == mailbox::LETTER_TITLE)
            letter = mail;
    }
    ASSERT_TRUE(gift);
    EXPECT_EQ(json::text(*gift, "notes"), app_version::NAME);
    EXPECT_EQ(json::whole(*gift, "amount"), shipped.gift(app_version::NAME)->diamonds);
    ASSERT_TRUE(letter);
    EXPECT_EQ(mailbox::letter_text(*letter, "en", shipped), shipped.letter(app_version::NAME)->text);
    const int64_t diamonds = m.wallet("diamond");
    EXPECT_TRUE(json::flag(mailbox::claim(m.g(), json::whole(*gift, "id")), "ok"));
    EXPECT_EQ(m.wallet("diamond"), diamonds + shipped.gift(app_version::NAME)->diamonds);
}

// The list is checked when the content is loaded, and the error has to give the file, the row and
// the field, so that whoever edits the list can find the entry.
TEST(MailboxGifts, ABrokenVersionListStopsStartUpNamingTheRow) {
    struct Case {
        const char *what;
        const char *text;
        const char *names;
    };
    const Case cases[] = {
        {"a gift without a version", R"({"update_gifts": [{"diamonds": 5}]})", "update_gifts[0].version"},
        {"a gift of nothing", R"({"update_gifts": [{"version": "1", "diamonds": 0}]})",
         "update_gifts[0].diamonds"},
        {"a version twice",
         R"({"update_gifts": [{"version": "1", "diamonds": 5}, {"version": "1", "diamonds": 6}]})",
         "update_gifts[1].version: 1 is listed twice"},
        {"a letter without a text", R"({"letters": [{"version": "1"}]})", "letters[0].text"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fixture::Root root;
        test_support::game_content(root);
        // Replaces just the gift list within otherwise complete content. It must come before
        // write(), which the pack made afterwards depends on.
        root.files[std::string(mailbox::GIFTS_PATH)] = Value(c.text);
        root.write();
        const ContentDB db(root.pack());
        const std::string want = std::string(mailbox::GIFTS_PATH) + ": " + c.names;
        // Looks through all errors for the wanted text instead of comparing the first one, so the
        // order in which content is checked does not matter.
        EXPECT_TRUE(std::any_of(db.errors.begin(), db.errors.end(), [&](const std::string &e) {
            return e.find(want) != std::string::npos;
        })) << (db.errors.empty() ? "no error" : db.errors.front());
        // The whole list is dropped, not just the bad row. In the case of the version listed twice
        // the first row is fine by itself, and still its 5 diamonds are not given.
        EXPECT_FALSE(mailbox::gifts(&db).gift("1")) << "a broken list brings nothing";
    }
}

TEST(MailboxRefresh, EachUtcDayBringsOneDailyPairThatLastsTwoDays) {
    MailGame m;
    mailbox::settings(m.g()).gifts_enabled = true;
    // Sets the running build's version aside, so the titles expected below are those of the daily
    // mails alone.
    mailbox::settings(m.g()).version_override = "0.0.1";
    // Whole days since the epoch in UTC, the same number the mailbox keeps in "daily_day".
    const int64_t day = m.now() / 86400;
    for (int i = 0; i < 5; ++i) {
        mailbox::refresh(m.g());
        m.f.clock.advance_seconds(60);
    }
    ASSERT_EQ(m.titles(), (std::vector<std::string>{"Daily gift", "Daily gift"}));
    // The order within the pair counts: the extra that changes with the day comes first, the fixed
    // diamonds second.
    const std::vector<const Dict *> pair = mailbox::mails(m.g().state(), m.now());
    const Dict extra = mailbox::daily_extra(day);
    EXPECT_EQ(json::text(*pair[0], "wallet"), json::text(extra, "type"));
    EXPECT_EQ(json::whole(*pair[0], "amount"), json::whole(extra, "amount"));
    EXPECT_EQ(json::whole(*pair[1], "amount"), mailbox::DAILY_DIAMONDS);
    // Day 0 is 1 January 1970. Day 4 is therefore a Monday, and the two checks tie the table of
    // extras to real weekdays.
    EXPECT_EQ(json::text(mailbox::daily_extra(0), "type"), "skill_ticket") << "a Thursday";
    EXPECT_EQ(json::text(mailbox::daily_extra(4), "type"), "violet_quill");

    // Four days away: the old pair has gone and one pair for today arrives.
    m.f.clock.advance_seconds(4 * 86400);
    // Days spent away are not made up for: four days on there are two mails, not eight, and the
    // stored day jumps straight to today.
    EXPECT_TRUE(mailbox::refresh(m.g()));
    EXPECT_EQ(m.titles().size(), 2u);
    EXPECT_EQ(json::whole(m.box(), "daily_day"), day + 4);
    // A clock set back gives no second pair.
    m.f.clock.set_unix_ms(m.f.clock.unix_ms() - 2 * 86400 * 1000.0);
    // The clock now stands at day + 2, behind the stored day + 4. The stored day must not move
    // back with it, or the days in between would pay out again.
    mailbox::refresh(m.g());
    EXPECT_EQ(json::whole(m.box(), "daily_day"), day + 4);

    MailGame off;
    off.older_character();
    // This character would get the update gift if gifts were on: it has a cleared stage, no
    // "new_path" and a listed version. That makes its absence the work of the switch.
    mailbox::settings(off.g()).version_override = "1.0.24";
    off.g().state()["level"] = 20;
    mailbox::refresh(off.g());
    EXPECT_EQ(off.titles(), (std::vector<std::string>{std::string(mailbox::GROWTH_TITLE)}))
        << "with the gifts off only growth support comes";
}

TEST(MailboxClaim, RefusalsNameWhyAndChangeNothing) {
    MailGame m;
    const int64_t timed = m.send("Timed", "diamond", 5, 1);
    const int64_t gold = m.send("Gold", "gold", 5);
    const int64_t letter = mailbox::send_letter(m.g().state(), "Hi", "Text", 10, {}, {}, double(m.now()));
    m.f.clock.advance_seconds(2 * HOUR);
    // Also clears the way for the table below: the claim refreshes first, so the timed mail is
    // gone from the list and its id is as unknown as 999. Both then give the same message.
    EXPECT_EQ(json::text(mailbox::claim_all(m.g()), "message"), mailbox::CANNOT_CLAIM) << "gold is not paid";
    const int64_t diamonds = m.wallet("diamond");
    struct Case {
        int64_t id;
        std::string_view message;
    };
    for (const Case c : {Case{timed, mailbox::EXPIRED}, Case{999, mailbox::EXPIRED},
                         Case{letter, mailbox::CANNOT_CLAIM}, Case{gold, mailbox::CANNOT_CLAIM}}) {
        SCOPED_TRACE(c.id);
        const Dict r = mailbox::claim(m.g(), c.id);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), c.message);
        EXPECT_EQ(m.f.rec.events.back(), c.message) << "the player hears it";
    }
    EXPECT_EQ(m.wallet("diamond"), diamonds);
    EXPECT_TRUE(mail_by_id(m.g().state(), gold)) << "a refused mail stays";

    MailGame letters;
    mailbox::send_letter(letters.g().state(), "Hi", "Text", 10, {}, {}, double(letters.now()));
    // Letters do not count as mail to claim, so a box with nothing else answers NO_MAIL. The gold
    // mail above gave CANNOT_CLAIM, because there a reward existed and was refused.
    EXPECT_EQ(json::text(mailbox::claim_all(letters.g()), "message"), mailbox::NO_MAIL);
}

TEST(MailboxClaim, AClaimPaysRemovesTheMailAndSaves) {
    MailGame m;
    const int64_t id = m.send("Keys", "ember_key", 3);
    // Read before the claim and compared as a difference, so the test does not depend on what a
    // new character starts with.
    const int64_t keys = m.wallet("ember_key");
    const Dict r = mailbox::claim(m.g(), id);
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    EXPECT_EQ(json::text(r, "wallet"), "ember_key");
    EXPECT_EQ(json::whole(r, "amount"), 3);
    EXPECT_EQ(json::text(r, "item"), "");
    EXPECT_EQ(m.wallet("ember_key"), keys + 3);
    EXPECT_FALSE(mail_by_id(m.g().state(), id));
    EXPECT_EQ(json::text(mailbox::claim(m.g(), id), "message"), mailbox::EXPIRED) << "claimed once";
}

TEST(MailboxClaim, AFailedSaveLeavesStateAndWalletAsAfterTheRefresh) {
    for (const bool growth : {false, true}) {
        SCOPED_TRACE(growth ? "a growth support gift" : "a plain mail");
        MailGame m;
        int64_t id = m.send("Gift", "diamond", 500, 5);
        if (growth) {
            m.g().state()["level"] = 20;
            mailbox::refresh(m.g());
            // The growth gift was the last mail sent, so its id is the counter's value. The title
            // check after it makes sure of that before the test relies on it.
            id = json::whole(m.box(), "seq");
            ASSERT_EQ(json::text(*mail_by_id(m.g().state(), id), "title"), mailbox::GROWTH_TITLE);
        }
        // A claim refreshes before it pays, and a failed save goes back to the state after that
        // refresh. Running it here first leaves the claim's own refresh nothing to do, so the copy
        // taken next is exactly what must come back.
        mailbox::refresh(m.g());
        const Dict before = m.g().state();
        m.f.faulty.fail_on(FaultyFileSystem::Op::Write, MAIL_TMP);
        const Dict r = mailbox::claim(m.g(), id);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), mailbox::UNSAVED);
        EXPECT_EQ(m.g().state(), before);
        m.f.faulty.clear();
        // The same id is claimed again once writing works, which shows that the failure cost the
        // player nothing.
        EXPECT_TRUE(json::flag(mailbox::claim(m.g(), id), "ok"));
    }
}

TEST(MailboxClaimAll, PaysEachMailByItselfAndKeepsTheRefused) {
    MailGame m;
    const int64_t a = m.send("A", "diamond", 100);
    const int64_t gold = m.send("Gold", "gold", 5);
    const int64_t b = m.send("B", "hollow_jade", 20, 10);
    const int64_t letter = mailbox::send_letter(m.g().state(), "Hi", "Text", 10, {}, {}, double(m.now()));
    const int64_t diamonds = m.wallet("diamond"), jade = m.wallet("hollow_jade");

    const Dict before = m.g().state();
    m.f.faulty.fail_on(FaultyFileSystem::Op::Write, MAIL_TMP);
    EXPECT_EQ(json::text(mailbox::claim_all(m.g()), "message"), mailbox::UNSAVED);
    // Both A and B could be paid, so an equal state means that neither payment nor removal was
    // left half done.
    EXPECT_EQ(m.g().state(), before) << "everything rolled back";
    m.f.faulty.clear();

    const Dict r = mailbox::claim_all(m.g());
    ASSERT_TRUE(json::flag(r, "ok"));
    std::vector<int64_t> paid;
    for (const Value &mail : json::list(r, "mails"))
        paid.push_back(json::whole(mail.as_object(), "id"));
    // B was sent after A. The gold mail lies between them, so its refusal did not stop the run.
    EXPECT_EQ(paid, (std::vector<int64_t>{b, a})) << "newest first";
    EXPECT_EQ(m.wallet("diamond"), diamonds + 100);
    EXPECT_EQ(m.wallet("hollow_jade"), jade + 20);
    EXPECT_TRUE(mail_by_id(m.g().state(), gold));
    EXPECT_TRUE(mail_by_id(m.g().state(), letter));
    // The gold mail still counts as claimable even though it cannot be paid; the letter does not
    // count.
    EXPECT_EQ(mailbox::claimable(m.g().state(), m.now()), 1);
}

TEST(MailboxLetters, ReadingDeletesALetterOnlyAndTheSwitchesAreEachGamesOwn) {
    MailGame m;
    const int64_t reward = m.send("Gift", "diamond", 5);
    const int64_t letter = mailbox::send_letter(m.g().state(), "Hi", "Text", 10, {}, {}, double(m.now()));
    // The counter is compared rather than the mails alone, since a read that does nothing must not
    // report a change either.
    const int changed = m.f.rec.changed;
    mailbox::read_letter(m.g(), reward);
    EXPECT_TRUE(mail_by_id(m.g().state(), reward)) << "a reward mail is not read away";
    EXPECT_EQ(m.f.rec.changed, changed);
    mailbox::read_letter(m.g(), letter);
    EXPECT_FALSE(mail_by_id(m.g().state(), letter));
    EXPECT_EQ(m.f.rec.changed, changed + 1);

    MailGame other;
    mailbox::settings(m.g()).version_override = "1.0.28";
    EXPECT_EQ(mailbox::app_version(mailbox::settings(m.g())), "1.0.28");
    // With no override set, the version is that of the running build. The override given to the
    // first game must not show here, which it would if the settings were shared.
    EXPECT_EQ(mailbox::app_version(mailbox::settings(other.g())), std::string(app_version::NAME));
    EXPECT_FALSE(mailbox::settings(other.g()).gifts_enabled);
}
