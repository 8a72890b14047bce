// The mantle summon window in the running game, headless: each button funds itself (tickets when
// they cover the count), a game that does not save and a locked hero get disabled buttons, a draw
// runs on the quote the window showed and a stale one is refused, the receipt counts the draws of the
// last summon, the reveal names its rarities and its repeats draw on a fresh quote. The window is
// shot once and probed by its pixels. The number rules the summon windows share are checked here too.

#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "mantles/class_summons.h"
#include "screens/mantles/class_summons_ui.h"
#include "screens/tutorial/help_library_ui.h"
#include "ui/help_sheet.h"
#include "ui/letter_plate.h"
#include "ui/summon_counts.h"
#include "ui/summon_reveal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace game_run;
namespace ui = class_summons_ui;

struct MantleSummons {
    Scratch data;
    GameRun run{data.str()};
    explicit MantleSummons(int64_t diamonds = 5000, int64_t tickets = 2, bool unlocked = true) {
        create(run);
        run.frames(2);
        if (unlocked) {
            run.game().state()["level"] = 25;
            run.game().state()["first_clears"] = List{1, 2, 20};
        }
        wallet("diamond", diamonds);
        wallet("class_ticket", tickets);
    }
    void wallet(const char *id, int64_t amount) { run.game().state().rec_mut("wallets")[id] = amount; }
    int64_t wallet(const char *id) { return json::whole(json::rec(run.game().state(), "wallets"), id); }
    void open() {
        ui::show(run.screen());
        run.frames(2);
        ASSERT_TRUE(run.find(ui::NAME));
    }
    std::string text(std::string_view name, std::string_view under = "") {
        Node *root = under.empty() ? nullptr : run.find(under);
        auto *label = dynamic_cast<Label *>(root ? root->find(std::string(name)) : run.find(name));
        return label ? label->text() : "";
    }
    Button *button(std::string_view name) { return run.find<Button>(name); }
    std::string amount(std::string_view button_name) {
        Node *b = run.find(button_name);
        auto *label = b ? dynamic_cast<Label *>(b->find("PriceAmount")) : nullptr;
        return label ? label->text() : "";
    }
    std::string icon(std::string_view button_name) {
        Node *b = run.find(button_name);
        Node *row = b ? b->find("PriceRow") : nullptr;
        if (!row)
            return "";
        for (Node *n : row->children())
            if (n->has_meta("art"))
                return std::string(n->get_meta("art").as_string());
        return "";
    }
    std::string toast() { return text("NotificationRow"); }
    Dict ledger() { return json::rec(run.game().state(), class_summons::KEY); }
    void finish_reveal() {
        summon_reveal::SummonReveal *reveal = summon_reveal::find(run.screen());
        ASSERT_TRUE(reveal);
        reveal->skip();
        reveal->advance(30);
        run.frames(2);
    }
};

TEST(ClassSummonWindow, EachButtonIsFundedByItsOwnWallet) {
    MantleSummons s(5000, 2);
    s.open();
    EXPECT_EQ(s.text("ClassBonus"), "Summon Bonus: Grade 19 Mantle");
    EXPECT_EQ(s.text("ClassRate1"), "26%");
    EXPECT_EQ(s.text("ClassRate3"), "15%");
    EXPECT_EQ(s.text("ClassWallet_diamond"), "5,000");
    EXPECT_EQ(s.text("ClassWallet_class_ticket"), "2");
    // Two tickets cover one draw but not ten: ×1 takes a ticket, ×10 takes 3,000 Diamonds.
    EXPECT_EQ(s.amount("ClassDrawConfirm"), "1");
    EXPECT_EQ(s.icon("ClassDrawConfirm"), ui::TICKET_ICON);
    EXPECT_EQ(s.amount("ClassDrawConfirm10"), "3,000");
    EXPECT_EQ(s.icon("ClassDrawConfirm10"), ui::DIAMOND_ICON);
    for (const char *name : {"ClassDrawConfirm", "ClassDrawConfirm10"})
        EXPECT_FALSE(s.button(name)->disabled()) << name;

    // A ×10 summon gives twenty mantles; the receipt reads from 1 to 20 and its badges add up to 20.
    s.run.tap("ClassDrawConfirm10");
    EXPECT_EQ(s.wallet("diamond"), 2000);
    EXPECT_EQ(s.wallet("class_ticket"), 2);
    ASSERT_TRUE(summon_reveal::find(s.run.screen()));
    EXPECT_TRUE(s.run.find("RevealCard19"));
    s.finish_reveal();
    EXPECT_TRUE(s.button("RevealRepeat10"));
    EXPECT_FALSE(s.run.find("RevealRepeat1")) << "after ×10 only the ×10 repeat";
    s.run.tap("RevealConfirm");
    s.run.frames(2);
    ASSERT_TRUE(s.run.find(ui::NAME));
    EXPECT_EQ(s.text("SectionNote"), "#1–20");
    Node *receipt = s.run.find("ClassReceipt");
    ASSERT_TRUE(receipt);
    int64_t total = 0;
    for (Node *tile : receipt->children()) {
        const std::string badge = dynamic_cast<Label *>(tile->find("CornerBadge"))->text();
        total += std::stoll(badge.substr(std::string("×").size()));
    }
    EXPECT_EQ(total, 20);
}

TEST(ClassSummonWindow, ButtonsThatCannotRunAreDisabled) {
    struct Case {
        const char *what;
        bool unlocked, saving;
        const char *amount;
        bool reason_line;
    };
    for (const Case &c : {Case{"saving off", true, false, "SAVE REQUIRED", false},
                          Case{"below the unlock", false, true, "1", true}}) {
        SCOPED_TRACE(c.what);
        MantleSummons s(5000, 2, c.unlocked);
        s.run.game().set_auto_save_enabled(c.saving);
        s.open();
        EXPECT_EQ(s.amount("ClassDrawConfirm"), c.amount);
        for (const char *name : {"ClassDrawConfirm", "ClassDrawConfirm10"})
            EXPECT_TRUE(s.button(name)->disabled()) << name;
        EXPECT_EQ(s.run.find("ClassLockReason") != nullptr, c.reason_line);
        s.run.tap("ClassDrawConfirm");
        EXPECT_EQ(s.wallet("class_ticket"), 2) << "nothing drawn";
    }
}

TEST(ClassSummonWindow, ARefusedDrawToastsAndRebuilds) {
    // Short of Diamonds: the price shows on an enabled plain button, and a tap says why.
    MantleSummons s(100, 0);
    s.open();
    EXPECT_EQ(s.amount("ClassDrawConfirm"), "300");
    EXPECT_FALSE(s.button("ClassDrawConfirm")->disabled());
    s.run.tap("ClassDrawConfirm");
    EXPECT_EQ(s.toast(), class_summons::FUNDS);
    EXPECT_TRUE(s.run.find(ui::NAME));

    // A summon made elsewhere after the window was built changes the quote: the stale button draws
    // nothing and the rebuilt window shows the new record.
    s.wallet("diamond", 5000);
    s.open();
    GameState &game = s.run.game();
    ClassSummons &summons = game.part<ClassSummons>();
    ASSERT_TRUE(json::flag(summons.draw(game, summons.quote(game, 1, "diamond")), "ok"));
    s.run.tap("ClassDrawConfirm");
    EXPECT_EQ(s.toast(), class_summons::CHANGED);
    EXPECT_EQ(json::whole(s.ledger(), "sequence"), 1);
    EXPECT_EQ(s.text("SectionNote"), "#1–1");
}

TEST(ClassSummonWindow, TheRevealShowsRaritiesAndItsRepeatsQuoteAfresh) {
    struct Case {
        int64_t grade;
        const char *rarity;
    };
    for (const Case &c : {Case{1, "Common"}, Case{3, "Common"}, Case{4, "Great"}, Case{15, "Legendary"},
                          Case{16, "Mythic"}, Case{18, "Mythic"}, Case{19, "Immortal"}, Case{25, "Immortal"}})
        EXPECT_EQ(ui::reveal_rarity(c.grade), c.rarity) << c.grade;

    // After a ×1 summon paid by a ticket the repeats are ×1 and ×10; the ×1 repeat made once the last
    // ticket is gone is paid in Diamonds, on the quote of that moment.
    MantleSummons s(5000, 1);
    s.open();
    s.run.tap("ClassDrawConfirm");
    EXPECT_EQ(s.wallet("class_ticket"), 0);
    s.finish_reveal();
    ASSERT_TRUE(s.button("RevealRepeat1"));
    ASSERT_TRUE(s.button("RevealRepeat10"));
    s.run.tap("RevealRepeat1");
    s.run.frames(1);
    EXPECT_EQ(s.wallet("diamond"), 4700);
    EXPECT_EQ(json::whole(s.ledger(), "sequence"), 2);
}

TEST(ClassSummonWindow, TheHelpPageFillsItsValuesAndListsEveryGrade) {
    MantleSummons s;
    s.open();
    s.run.tap("ClassSummonHelp");
    s.run.frames(2);
    ASSERT_TRUE(s.run.find(help_sheet::NAME));
    Node *table = s.run.find("ClassOddsTable");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->child_count(), 19);
    EXPECT_EQ(s.text("ClassOdds19"), "G19  0.01%");
    s.run.back();
    s.run.frames(1);
    EXPECT_TRUE(s.run.find(ui::NAME)) << "leaving the help comes back";

    // The help library opens the same page with its odds, and leaving it goes back to the library.
    help_library_ui::open_page(s.run.screen(), ui::HELP_PAGE);
    s.run.frames(2);
    EXPECT_TRUE(s.run.find("ClassOddsTable"));
    s.run.back();
    s.run.frames(1);
    EXPECT_TRUE(s.run.find("HelpGrid"));
}

// The window's shot: the funded ×1 button wears the ember plate, the ×10 one short of Diamonds the
// plain one.
TEST(ClassSummonWindow, TheShotTellsTheFundedButtonFromThePlainOne) {
    MantleSummons s(100, 2);
    s.open();
    s.run.frames(2);
    const Image shot = s.run.shot("class_summons");
    ASSERT_GT(shot.width(), 0);
    auto plate_at = [&](std::string_view name) {
        const Rect2 r = s.run.find(name)->global_rect();
        return shot.get_pixel(int(r.left() + 10), int(r.top() + r.size.y * 0.5f));
    };
    const Color funded = plate_at("ClassDrawConfirm"), plain = plate_at("ClassDrawConfirm10");
    EXPECT_GT(std::abs(funded.r - plain.r) + std::abs(funded.g - plain.g) + std::abs(funded.b - plain.b),
              0.1f)
        << funded.r << " " << funded.g << " " << funded.b << " / " << plain.r << " " << plain.g << " "
        << plain.b;
    EXPECT_GT(funded.r, funded.b) << "the ember plate is warm";
}

TEST(SummonCounts, RepeatsFollowTheOfferedAndPackCounts) {
    struct Case {
        std::vector<int64_t> offered, packs;
        int64_t drawn;
        std::vector<int64_t> repeats;
    };
    for (const Case &c :
         {Case{{11, 33}, {11, 33}, 1, {11, 33}}, Case{{11, 33}, {11, 33}, 11, {11, 33}},
          Case{{11, 33}, {11, 33}, 33, {11, 33}}, Case{{11}, {11}, 1, {11}}, Case{{1, 10}, {10}, 1, {1, 10}},
          Case{{1, 10}, {10}, 10, {10}}, Case{{1, 10}, {10}, 11, {10}}})
        EXPECT_EQ(summon_counts::repeat_counts(c.offered, c.drawn, c.packs), c.repeats) << c.drawn;
}

TEST(SummonCounts, PercentagesAndPricesKeepTheirOwnForms) {
    struct Case {
        double value;
        const char *pct, *two;
    };
    for (const Case &c :
         {Case{40, "40%", "40.00"}, Case{12.5, "12.5%", "12.50"}, Case{0.005, "0.005%", "0.005"},
          Case{0, "0%", "0"}, Case{33.3333, "33.33%", "33.33"}}) {
        EXPECT_EQ(summon_counts::pct_text(c.value), c.pct) << c.value;
        EXPECT_EQ(summon_counts::two_decimals(c.value), c.two) << c.value;
    }
    EXPECT_EQ(summon_counts::short_num(9999), "9,999");
    EXPECT_EQ(summon_counts::short_num(10000), "10K");
}

TEST(LetterPlate, AMissingPictureShowsTheTintedInitial) {
    EXPECT_EQ(letter_plate::initial("ash linen"), "A");
    EXPECT_EQ(letter_plate::initial("  9th"), "9");
    EXPECT_EQ(letter_plate::initial(""), "?");
    EXPECT_EQ(letter_plate::tint("Ash Linen").r, letter_plate::tint("Ash Linen").r) << "the same every time";
    MantleSummons s;
    auto plate = letter_plate::tile(s.run.screen(), "assets/not/there.png", "Ash Linen", 80);
    EXPECT_TRUE(plate->has_meta(letter_plate::MARK));
    EXPECT_EQ(dynamic_cast<Label *>(plate->find(letter_plate::LETTER))->text(), "A");
    auto picture = letter_plate::tile(s.run.screen(), ui::DIAMOND_ICON, "Diamond", 80);
    EXPECT_FALSE(picture->has_meta(letter_plate::MARK));
}

} // namespace
