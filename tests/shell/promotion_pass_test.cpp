// The promotion pass screen: its canvas, where an Answer button stands, the picks, the answers and
// their toasts, and the reward columns before and after the ledger is bought.

#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "growth/promotion.h"
#include "offer_state.h"
#include "screens/shop/shop_packs.h"
#include "screens/shop/shop_packs_pass.h"
#include "screens/shop/shop_packs_seal.h"
#include "screens/shop/shop_packs_tab.h"
#include "shell/main_screen.h"
#include "shop/offers.h"

#include <gtest/gtest.h>

using namespace game_run;
using namespace shop_packs;

TEST(PromotionPassParts, CanvasPicksBandsAndAnswerSlot) {
    // Two more questions add 524 to the canvas, 262 for each when spread evenly. A change to a
    // question card's height has to be carried into these numbers.
    EXPECT_FLOAT_EQ(pass_height(1), 495);
    EXPECT_FLOAT_EQ(pass_height(3), 1019);
    // The question number is part of the key, so the questions of one pass do not share their
    // picks.
    EXPECT_EQ(pick_key("promotion_pass_footman", 2), "promotion_pass_footman:2");

    QuizPicks picks;
    const std::string key = pick_key("p", 0);
    // The last argument is how many choices the question takes, and the result tells whether the
    // picks changed. With a and b picked, c is refused; taking a back succeeds even though the
    // picks are full, and leaves b.
    EXPECT_TRUE(picks.toggle(key, "a", 2));
    EXPECT_TRUE(picks.toggle(key, "b", 2));
    EXPECT_FALSE(picks.toggle(key, "c", 2)) << "full picks take nothing more";
    EXPECT_EQ(picks.of(key), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(picks.toggle(key, "a", 2)) << "a picked choice is taken back";
    EXPECT_EQ(picks.of(key), std::vector<std::string>{"b"});

    struct Band {
        bool ledger, owned, paid, answered;
        BandState state;
    };
    // An unowned ledger column is locked even if marked paid. Past that, an unanswered question
    // has no band, and an answered one is claimed when paid and claimable when not. Owning the
    // ledger does not matter to the free column, as the rows starting with two falses show.
    const Band bands[] = {
        {true, false, false, true, BandState::Locked},  {true, false, true, true, BandState::Locked},
        {true, true, true, true, BandState::Claimed},   {true, true, false, true, BandState::Claimable},
        {false, false, true, true, BandState::Claimed}, {false, false, false, true, BandState::Claimable},
        {false, true, false, false, BandState::None},   {true, true, false, false, BandState::None},
    };
    for (const Band &b : bands) {
        // The four flags print as digits in the order of the fields, so a failure in the first row
        // is traced as "1001".
        SCOPED_TRACE(testing::Message() << b.ledger << b.owned << b.paid << b.answered);
        EXPECT_EQ(band_state(b.ledger, b.owned, b.paid, b.answered), b.state);
    }

    // A short prompt and a short caption keep the button right of the prompt; a long prompt or a
    // caption whose ink reaches the button moves it under the choices and grows the card.
    const AnswerSlot kept = answer_slot(70, 88, true);
    EXPECT_FALSE(kept.moved);
    EXPECT_FLOAT_EQ(kept.button.position.x, ANSWER_X);
    EXPECT_FLOAT_EQ(kept.card_h, 200);
    // Either reason is enough to move the button: the first slot keeps the two numbers of the
    // unmoved one and differs in the flag, the second keeps the flag and raises both numbers. The
    // card grows from 200 to 216 to make room.
    for (const AnswerSlot &moved : {answer_slot(70, 88, false), answer_slot(124, 110, true)}) {
        EXPECT_TRUE(moved.moved);
        EXPECT_FLOAT_EQ(moved.button.end().x, RULE_X - 4);
        EXPECT_FLOAT_EQ(moved.button.position.y, 160);
        EXPECT_FLOAT_EQ(moved.card_h, 216);
    }
}

namespace {

constexpr const char *PASS = "promotion_pass_footman";

// The order of the fields matters: the run is built from the folder and the clock, so both must be
// declared before it, and they are destroyed after it. The clock stands still unless a test moves
// it, so the pass cannot run out by real time.
struct Pass {
    Scratch data;
    ManualClock clock{1'700'000'000'000.0};
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};

    Pass() {
        create(run);
        game().set_auto_save_enabled(false);
        // The pass opens at the second rank.
        json::rec_mut(game().state(), promotion::KEY)["rank"] = 2;
        // The offers are checked after the rank is raised; checked before it, the pass would not
        // have met its condition yet.
        offers::check(game());
        run.frames(2);
    }
    GameState &game() { return run.game(); }
    MainScreen &host() { return run.screen(); }
    // Also called a second time within a test, to show the screen again after the ledger has
    // become owned.
    void open() {
        promotion_pass(host(), PASS);
        run.frames(2);
    }
    Button *choice(int q, const std::string &skill) {
        return run.find<Button>("PassChoice_" + std::to_string(q) + "_" + skill);
    }
    // A failed assertion in here ends this helper, not the test that called it. Picking a choice
    // that is already picked takes it back.
    void pick(int q, const std::string &skill) {
        ASSERT_TRUE(choice(q, skill)) << skill;
        choice(q, skill)->press();
        choice(q, skill)->release();
        run.frames(2);
    }
    // Gives empty text both for a missing column and for a column without a band, so comparing
    // with a band's words also proves that the column is there.
    std::string band(const std::string &column) {
        Node *c = run.find(column);
        auto *b = c ? dynamic_cast<Label *>(c->find("PassStateBand")) : nullptr;
        return b ? b->text() : std::string();
    }
    std::string toast() { return host().toast() ? host().toast()->text() : std::string(); }
};

} // namespace

TEST(PromotionPass, WithoutTheLedgerItsColumnsAreLockedAndThePriceActivatesIt) {
    Pass s;
    // The pass has to be running before its screen says anything useful; this confirms that the
    // rank set in the fixture has opened it.
    ASSERT_TRUE(offers::active(s.game(), offers::offer(s.game(), PASS)));
    s.open();
    Control *canvas = s.run.find(CANVAS);
    ASSERT_TRUE(canvas);
    EXPECT_FLOAT_EQ(canvas->size().y, pass_height(3));
    for (int q : {0, 1, 2}) {
        SCOPED_TRACE(q);
        // The ledger's columns read "Locked" before any question is answered, while the free
        // columns stay without a band until then.
        EXPECT_EQ(s.band("PassPaid_" + std::to_string(q)), "Locked");
        EXPECT_TRUE(s.run.find("PassPaid_" + std::to_string(q))->find("PassPaidLock"));
        EXPECT_EQ(s.band("PassFree_" + std::to_string(q)), "") << "an open question has no band";
    }
    auto *buy = s.run.find<Button>(std::string("OfferBuy_") + PASS);
    ASSERT_TRUE(buy);
    EXPECT_NE(buy->text().find("ACTIVATE LEDGER"), std::string::npos) << buy->text();
    EXPECT_TRUE(s.run.find("PassLock"));
    EXPECT_FALSE(s.run.find("PassClaimPaid"));
    auto *progress = s.run.find<Label>("PassProgressText");
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->text(), "Progress: 0/3");
    EXPECT_TRUE(s.run.find("PassProgress")->find("OfferClock")) << "an active pass shows its clock";
}

TEST(PromotionPass, AnswerOnlyAtFullPicksAndTheToastsOfEachAnswer) {
    Pass s;
    s.open();
    // Question 0 takes two: skill_s01 and skill_s04.
    auto answer = [&] { return s.run.find<Button>("PassAnswer_0"); };
    ASSERT_TRUE(answer());
    EXPECT_TRUE(answer()->disabled());
    s.pick(0, "skill_s01");
    EXPECT_TRUE(answer()->disabled()) << "one pick of two";
    s.pick(0, "skill_s02");
    EXPECT_FALSE(answer()->disabled());
    s.pick(0, "skill_s05");
    EXPECT_FALSE(s.choice(0, "skill_s05")->get_meta("picked").as_bool()) << "full picks take no third";
    EXPECT_TRUE(s.choice(0, "skill_s02")->get_meta("picked").as_bool());

    // Wrong: the hint names the recommended skills and the picks stay.
    answer()->press();
    answer()->release();
    s.run.frames(2);
    // Built through the game's own skill names, so the check does not depend on their wording. The
    // order is part of the toast: skill_s01 comes before skill_s04.
    const std::string names = s.game().skill_name("skill_s01") + ", " + s.game().skill_name("skill_s04");
    EXPECT_EQ(s.toast(), "Not quite. Try: " + names);
    EXPECT_TRUE(s.choice(0, "skill_s02")->get_meta("picked").as_bool());

    // The wrong answer left s01 and s02 picked. This press takes s02 back and the next fills the
    // free place with s04, which gives the right pair. Without it the picks would be full and s04
    // refused.
    s.pick(0, "skill_s02");
    s.pick(0, "skill_s04");
    // Picked while question 0 is still open, to show later that answering one question does not
    // clear another's picks.
    s.pick(1, "skill_s11");
    answer()->press();
    answer()->release();
    s.run.frames(2);
    EXPECT_EQ(s.toast(), "Correct!");
    EXPECT_FALSE(s.run.find("PassAnswer_0")) << "an answered question has no Answer button";
    EXPECT_TRUE(s.choice(0, "skill_s01")->disabled());
    EXPECT_TRUE(s.choice(0, "skill_s04")->get_meta("picked").as_bool()) << "the right answers show picked";
    EXPECT_EQ(s.band("PassFree_0"), "Claimed");
    EXPECT_EQ(s.band("PassPaid_0"), "Locked");
    EXPECT_TRUE(s.choice(1, "skill_s11")->get_meta("picked").as_bool()) << "another question's picks stay";
}

TEST(PromotionPass, TheLedgerBoughtLaterClaimsWhatWasAnsweredBefore) {
    Pass s;
    s.open();
    // Questions 0 and 2 take two skills and question 1 takes one; the Answer button needs exactly
    // that many picks before it can be pressed.
    const std::vector<std::pair<int, std::vector<std::string>>> right = {
        {0, {"skill_s01", "skill_s04"}}, {1, {"skill_s11"}}, {2, {"skill_s05", "skill_s09"}}};
    for (const auto &[q, skills] : right) {
        for (const std::string &skill : skills)
            s.pick(q, skill);
        auto *answer = s.run.find<Button>("PassAnswer_" + std::to_string(q));
        ASSERT_TRUE(answer);
        answer->press();
        answer->release();
        s.run.frames(2);
    }
    // The ledger becomes owned after all three answers, so the claimable columns that follow come
    // from answers given while they were locked.
    test_support::own_offer(s.game(), PASS);
    s.open();
    for (int q : {0, 1, 2})
        EXPECT_EQ(s.band("PassPaid_" + std::to_string(q)), "Claimable ✓") << q;
    EXPECT_FALSE(s.run.find(std::string("OfferBuy_") + PASS));
    ASSERT_TRUE(s.run.find<Button>("PassClaimPaid"));
    // Read after the free rewards and the ledger are settled, so a rise can come only from the
    // claim. The amount is left open, and a change to the rewards does not break the test.
    const int64_t diamonds = json::whole(json::rec(s.game().state(), "wallets"), "diamond", 0);
    s.run.find<Button>("PassClaimPaid")->press();
    s.run.find<Button>("PassClaimPaid")->release();
    s.run.frames(2);
    for (int q : {0, 1, 2})
        EXPECT_EQ(s.band("PassPaid_" + std::to_string(q)), "Claimed") << q;
    EXPECT_FALSE(s.run.find("PassClaimPaid"));
    EXPECT_FALSE(s.run.find(std::string("OfferBuy_") + PASS));
    EXPECT_GT(json::whole(json::rec(s.game().state(), "wallets"), "diamond", 0), diamonds);
}

TEST(PromotionPass, APassCardOpenOnThePacksTabShowsItsPassScreen) {
    Pass s;
    test_support::own_offer(s.game(), PASS);
    s.host().routes()._open_shop("packs");
    s.run.frames(3);
    auto *open = s.run.find<Button>(std::string("OfferOpen_") + PASS);
    ASSERT_TRUE(open);
    open->press();
    open->release();
    s.run.frames(2);
    EXPECT_TRUE(s.run.find(PASS_NAME));
    // The first window is closed before the diary pass opens; if it stayed, the last check could
    // still find the promotion screen's name.
    s.host()._close_modal();
    s.run.frames(2);
    // A diary pass opens the Ember Seal of the diary's tier.
    _open_pass(s.host(), offers::offer(s.game(), "diary_pass_novice"));
    s.run.frames(2);
    EXPECT_TRUE(s.run.find(SEAL_WINDOW));
    EXPECT_FALSE(s.run.find(PASS_NAME));
}

TEST(PromotionPassShot, AClaimableBandIsDrawnInGreen) {
    Pass s;
    s.open();
    s.pick(0, "skill_s01");
    s.pick(0, "skill_s04");
    auto *answer = s.run.find<Button>("PassAnswer_0");
    ASSERT_TRUE(answer);
    answer->press();
    answer->release();
    s.run.frames(2);
    // Answered first and owned afterwards, the paid column of question 0 stands at claimable, the
    // one state this shot is about.
    test_support::own_offer(s.game(), PASS);
    s.open();
    s.run.frames(2);
    ASSERT_EQ(s.band("PassPaid_0"), "Claimable ✓");
    auto *band = dynamic_cast<Label *>(s.run.find("PassPaid_0")->find("PassStateBand"));
    ASSERT_TRUE(band);
    const Image shot = s.run.shot("promotion_pass_claimable");
    ASSERT_GT(shot.width(), 0);
    // The shot may have another size than the screen's layout, so the band's rectangle is scaled
    // into pixels. With a shot twice as wide as the screen, a left edge at 100 is read from pixel
    // 200.
    const Vec2 scale{float(shot.width()) / s.host().size().x, float(shot.height()) / s.host().size().y};
    const Rect2 r = band->global_rect();
    int green = 0;
    for (int y = int(r.top() * scale.y); y < int(r.bottom() * scale.y); ++y)
        for (int x = int(r.left() * scale.x); x < int(r.right() * scale.x); ++x) {
            const Color c = shot.get_pixel(x, y);
            // A pixel counts as 1 when its green is bright and clearly leads red and blue. White
            // (1, 1, 1) fails because green has no lead, and a gold of (1, 0.8, 0.3) fails because
            // red is ahead.
            green += c.g > 0.75f && c.g > c.r + 0.1f && c.g > c.b + 0.25f;
        }
    // Letters cover a small part of the band and their edges blend with the background, so a
    // handful of clearly green pixels is asked for and not a share of the area.
    EXPECT_GT(green, 10) << "the band's text is drawn in its green";
}
