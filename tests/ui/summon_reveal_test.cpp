// The summon reveal on the real game screen, headless: the deal as the player sees it (cards, flash,
// shake, cues, buttons), the auto-repeat chain across reveals, Done and back, the wallet row, and a
// reveal without its effect sheets. Time is moved by `advance` alone; the host's clock is a manual one.

#include "cloud/play_review.h"
#include "debug/summon_reveal_scene.h"
#include "engine/text_layout.h"
#include "engine/widgets.h"
#include "game_run.h"
#include "screens/shop/gacha_reveal.h"
#include "shell/main_screen.h"
#include "skills/skill_rarity.h"
#include "ui/settings_control_style.h"
#include "ui/summon_reveal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace game_run;
namespace sr = summon_reveal;
namespace ss = summon_schedule;

namespace {

// The list is taken by value so that each string can be moved into its row. Just the rarity is
// set; a test that needs names fills them in afterwards.
std::vector<sr::Row> rows_of(std::vector<std::string> rarities) {
    std::vector<sr::Row> rows;
    for (std::string &r : rarities) {
        sr::Row row;
        row.rarity = std::move(r);
        rows.push_back(std::move(row));
    }
    return rows;
}

// GoogleTest builds a new fixture for each test, so the run, the clock and the recorded cues start
// afresh. Within one test they carry over: the state behind sr::shared(host()) and the contents of
// cues_ persist from one open to the next, which the looping tests have to allow for.
class SummonRevealScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // The run gets the address of clock_, so advance_ms in a test moves the host's time
        // directly. Reveal time is separate and moves through advance or a run's frames.
        run_ = std::make_unique<GameRun>(data_.str(), DRAVIK_PACK_DIR, nullptr, &clock_);
        create(*run_);
    }
    MainScreen &host() { return run_->screen(); }
    // Options whose cues are recorded in cues_ in the order they come. The callback captures the
    // fixture, so the options must not be used after the test ends.
    sr::Options quiet() {
        sr::Options o;
        o.sound = [this](std::string_view cue) { cues_.emplace_back(cue); };
        return o;
    }
    // Opens through the same entry point as the game and then looks the reveal up in the host.
    // Tests that open twice count on find returning the newer reveal, so they read the first one's
    // state before opening again.
    sr::SummonReveal &open(const std::vector<sr::Row> &rows, const sr::Options &options) {
        sr::open(host(), rows, options);
        sr::SummonReveal *reveal = sr::find(host());
        EXPECT_TRUE(reveal);
        return *reveal;
    }
    // Moves the reveal to exactly `t` seconds after its opening.
    static void to(sr::SummonReveal &reveal, double t) { reveal.advance(t - reveal.elapsed()); }
    // False both for a hidden item and for a name that is not in the reveal at all. Where a test
    // must tell the two apart it calls find itself.
    static bool shown(sr::SummonReveal &reveal, std::string_view name) {
        auto *c = dynamic_cast<CanvasItem *>(reveal.find(name));
        return c && c->is_visible();
    }

    // Members are destroyed in reverse order, so the data directory and the clock stay above run_
    // to outlive the GameRun that uses them.
    Scratch data_;
    ManualClock clock_;
    std::unique_ptr<GameRun> run_;
    std::vector<std::string> cues_;
};

} // namespace

// The times bracket each event from both sides: the card is still a ghost at 0.27 and has landed
// by 0.30, and the buttons are absent at 0.469 and present at 0.47.
TEST_F(SummonRevealScreen, OneCardLandsThenTheButtonsShow) {
    sr::SummonReveal &reveal = open(rows_of({"Common"}), quiet());
    int finished = 0;
    reveal.finished.connect([&] { ++finished; });
    to(reveal, 0.27);
    EXPECT_FALSE(shown(reveal, "RevealCard0"));
    EXPECT_TRUE(shown(reveal, "CardGhost"));
    to(reveal, 0.30);
    EXPECT_TRUE(shown(reveal, "RevealCard0"));
    EXPECT_FALSE(shown(reveal, "RevealButtons"));
    to(reveal, 0.469);
    EXPECT_EQ(finished, 0);
    // The elapsed time is a sum of floating-point steps and may end a hair under 0.47. The extra
    // nanosecond puts it past the threshold without reaching any other event.
    to(reveal, 0.47 + 1e-9);
    EXPECT_TRUE(shown(reveal, "RevealButtons"));
    // Running far past the end shows that finished is emitted once and not again on later
    // advances.
    to(reveal, 2.0);
    EXPECT_EQ(finished, 1);
    // An ordinary card plays no card cue, and no effect nodes exist for it.
    EXPECT_TRUE(cues_.empty());
    // This asks find rather than shown, because the node must not have been created, which is
    // stricter than being hidden.
    EXPECT_FALSE(reveal.find("CardRays"));
    auto *caption = dynamic_cast<Label *>(reveal.find("CardRarity"));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(), "Common");
}

// The Legendary is the second of five cards. Its first cue and the beam come at 0.28, and the
// card, the second cue and the flash come together 0.17 s later at 0.45.
TEST_F(SummonRevealScreen, ALegendaryStrikesThenLandsUnderTheFlash) {
    sr::SummonReveal &reveal = open(rows_of({"Common", "Legendary", "Common", "Common", "Common"}), quiet());
    to(reveal, 0.279);
    EXPECT_TRUE(cues_.empty());
    to(reveal, 0.28);
    EXPECT_EQ(cues_, (std::vector<std::string>{"gacha_rare"}));
    EXPECT_TRUE(shown(reveal, "CardBeam"));
    EXPECT_FALSE(shown(reveal, "RevealFlash"));
    to(reveal, 0.45 + 1e-9);
    // The whole list is compared, so this also proves that the first cue did not play again and
    // that the Common dealt before it added none.
    EXPECT_EQ(cues_, (std::vector<std::string>{"gacha_rare", "loot_epic"}));
    EXPECT_TRUE(shown(reveal, "RevealCard1"));
    EXPECT_TRUE(shown(reveal, "RevealFlash"));
    // The landing is the start of the flash's hold, so it is still fully opaque here. The fade
    // comes after FLASH_HOLD, and both spans must pass before the node is hidden.
    EXPECT_FLOAT_EQ(dynamic_cast<CanvasItem *>(reveal.find("RevealFlash"))->modulate().a, 1.0f);
    // No shake below Mythic.
    EXPECT_EQ(reveal.position(), Vec2(0, 0));
    to(reveal, 0.45 + ss::FLASH_HOLD + ss::FLASH_FADE + 1e-6);
    EXPECT_FALSE(shown(reveal, "RevealFlash"));
    to(reveal, 1.07 + 1e-9);
    EXPECT_TRUE(reveal.is_finished());
    // A lower-case rarity is not a rarity: that card deals as a Common.
    sr::SummonReveal &lower = open(rows_of({"legendary"}), quiet());
    EXPECT_FALSE(lower.find("CardBeam"));
    // 0.47 is the finish of a lone Common in the test above, so the unknown rarity changes neither
    // the nodes nor the times.
    EXPECT_NEAR(lower.schedule().finish, 0.47, 1e-6);
}

TEST_F(SummonRevealScreen, OnlyAMythicOrBetterNotesABigDraw) {
    auto *review = host().tree()->service<play_review::Prompt>();
    ASSERT_TRUE(review);
    // Creating the game may already have left a note pending, so it is cleared for the empty check
    // below to mean something.
    review->clear_pending();
    open(rows_of({"Legendary", "Epic"}), quiet());
    EXPECT_EQ(review->pending(), "");
    // The high cards come after a Common, so the whole draw has to be looked at and not just its
    // first row. Two of them still leave the one note.
    open(rows_of({"Common", "Immortal", "Mythic"}), quiet());
    EXPECT_EQ(review->pending(), "big_draw");
}

// Both passes read the same moment just after the card lands, so the low_fx option is the sole
// difference between them.
TEST_F(SummonRevealScreen, AMythicShakesTheScreenOutsideLowEffects) {
    for (bool low : {false, true}) {
        SCOPED_TRACE(low ? "low effects" : "full effects");
        sr::Options options = quiet();
        options.low_fx = low;
        sr::SummonReveal &reveal = open(rows_of({"Mythic"}), options);
        to(reveal, ss::LEAD + 0.01);
        const Vec2 offset = reveal.position();
        if (low) {
            EXPECT_EQ(offset, Vec2(0, 0));
            EXPECT_FALSE(shown(reveal, "CardStreaks"));
        } else {
            // The shake may happen to be zero on one axis at this instant, so the two are summed
            // to ask for movement on at least one. The 6-unit limit holds for each axis on its
            // own.
            EXPECT_GT(std::abs(offset.x) + std::abs(offset.y), 0.0f);
            EXPECT_LE(std::abs(offset.x), 6.0f);
            EXPECT_LE(std::abs(offset.y), 6.0f);
            EXPECT_TRUE(shown(reveal, "CardStreaks"));
        }
        // Once the shake is over the position must be exactly zero again, or the whole reveal
        // would stay displaced under the player's finger.
        to(reveal, ss::LEAD + ss::SHAKE + 0.02);
        EXPECT_EQ(reveal.position(), Vec2(0, 0));
    }
}

// Each case runs the reveal to just before and just after finish plus AUTO_DELAY, so an early
// repeat fails as well as a missing one.
TEST_F(SummonRevealScreen, AutoRepeatFiresTheLargestEnabledCountAfterTheFinish) {
    struct Case {
        const char *what;
        std::vector<std::pair<int, bool>> entries; // count, disabled
        int fired;                                 // -1: none
    };
    // In the first case 30 is the largest count but disabled, so 10 has to be chosen. In the
    // second there is nothing to choose.
    const std::vector<Case> cases = {
        {"largest enabled", {{1, false}, {10, false}, {30, true}}, 10},
        {"every entry disabled", {{1, true}, {10, true}}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sr::Shared &shared = sr::shared(host());
        shared.auto_on = true;
        // An open keeps auto repeat on only when the last press is recent. Stamping the press with
        // the current time makes this open count as part of a chain.
        shared.last_repeat_ms = clock_.monotonic_ms();
        sr::Options options = quiet();
        options.auto_repeat = true;
        std::vector<int> called;
        for (auto [count, disabled] : c.entries) {
            sr::RepeatEntry entry;
            entry.count = count;
            entry.disabled = disabled;
            // A structured binding cannot be captured by a lambda before C++20, so the count is
            // copied into a plain variable. Capturing it by value also gives each entry its own
            // number.
            const int n = count;
            entry.call = [&called, n] { called.push_back(n); };
            options.repeat.push_back(entry);
        }
        sr::SummonReveal &reveal = open(rows_of({"Common"}), options);
        EXPECT_TRUE(shared.auto_on);
        to(reveal, reveal.schedule().finish + ss::AUTO_DELAY - 0.01);
        EXPECT_TRUE(called.empty());
        to(reveal, reveal.schedule().finish + ss::AUTO_DELAY + 0.01);
        // With no entry able to fire, auto repeat switches itself off instead of staying ticked
        // with nothing to do.
        if (c.fired < 0) {
            EXPECT_TRUE(called.empty());
            EXPECT_FALSE(shared.auto_on);
        } else {
            EXPECT_EQ(called, std::vector<int>{c.fired});
            EXPECT_TRUE(shared.auto_on);
        }
    }
}

TEST_F(SummonRevealScreen, TheChainHoldsOnlyWithinItsTimeOfTheLastPress) {
    // The expected result is computed from CHAIN_MS, so the test follows a change of that
    // constant. It covers both outcomes only while CHAIN_MS lies from 3000 up to just under 5000.
    for (double wait_ms : {3000.0, 5000.0}) {
        SCOPED_TRACE(wait_ms);
        sr::Shared &shared = sr::shared(host());
        sr::Options options = quiet();
        options.auto_repeat = true;
        sr::RepeatEntry again;
        again.count = 1;
        options.repeat = {again};
        sr::SummonReveal &first = open(rows_of({"Common"}), options);
        // One second is past the lone Common's finish at 0.47. A repeat pressed while the card is
        // still falling would be refused and would not start a chain.
        to(first, 1.0);
        // This has to follow the open, since opening without a recent press turns auto repeat off.
        shared.auto_on = true;
        first._repeat(1);
        // The chain is measured on the host's clock, so that clock is moved here and not the
        // reveal's own time.
        clock_.advance_ms(wait_ms);
        open(rows_of({"Common"}), options);
        EXPECT_EQ(shared.auto_on, wait_ms <= double(ss::CHAIN_MS));
    }
    // A new host starts with auto repeat off and no press to chain from.
    sr::Shared fresh;
    EXPECT_FALSE(fresh.auto_on);
    // An unset time differs from 0: a press at time 0 would be a real one, and a host whose clock
    // starts there could wrongly chain from it.
    EXPECT_FALSE(fresh.last_repeat_ms);
}

// Both ways out run on_confirm; the difference lies in what happens to the shared flag. Here
// on_confirm only counts, so the same reveal can take the back press first and Done after it.
TEST_F(SummonRevealScreen, DoneClearsAutoRepeatButBackKeepsIt) {
    sr::Shared &shared = sr::shared(host());
    int confirmed = 0;
    sr::Options options = quiet();
    options.on_confirm = [&] { ++confirmed; };
    sr::SummonReveal &reveal = open(rows_of({"Common"}), options);
    // The flag is set after the open, which would otherwise clear it for lack of a recent press.
    shared.auto_on = true;
    to(reveal, 1.0);
    run_->back();
    EXPECT_EQ(confirmed, 1);
    EXPECT_TRUE(shared.auto_on);
    reveal._confirm();
    EXPECT_EQ(confirmed, 2);
    EXPECT_FALSE(shared.auto_on);
}

// The same call is made before and after the finish: the first must do nothing, and the second
// must reach both the entry's call and the signal.
TEST_F(SummonRevealScreen, RepeatsAreRefusedWhileTheCardsFall) {
    sr::Options options = quiet();
    int asked = 0;
    sr::RepeatEntry again;
    again.count = 10;
    again.call = [&] { ++asked; };
    options.repeat = {again};
    options.skip = true;
    sr::SummonReveal &reveal = open(rows_of({"Common", "Epic", "Common"}), options);
    int requested = 0;
    reveal.repeat_requested.connect([&](int count) { requested = count; });
    reveal._repeat(10);
    EXPECT_EQ(asked, 0);
    to(reveal, 0.2);
    EXPECT_TRUE(shown(reveal, "RevealSkip"));
    reveal.skip();
    // The skip replaces the rest of the schedule: wherever the deal had got to, the finish comes
    // GHOST plus BUTTON_DELAY after the press, here counted from 0.2.
    to(reveal, 0.2 + ss::GHOST + ss::BUTTON_DELAY);
    EXPECT_TRUE(reveal.is_finished());
    EXPECT_FALSE(shown(reveal, "RevealSkip"));
    auto *caption = dynamic_cast<Label *>(reveal.find("RepeatCaption"));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(), "Again x10");
    reveal._repeat(10);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(requested, 10);
}

// The two passes differ in the entry's icon alone, so it is the icon path that decides whether the
// wallet row is built.
TEST_F(SummonRevealScreen, TheWalletShowsOnlyForADiamondRepeat) {
    for (std::string icon :
         {std::string(sr::DIAMOND_ICON), std::string("assets/presentation/ui/icons_px/currency_gold.png")}) {
        SCOPED_TRACE(icon);
        sr::Options options = quiet();
        sr::RepeatEntry again;
        again.count = 1;
        again.icon = icon;
        options.repeat = {again};
        sr::SummonReveal &reveal =
            open(rows_of({"Common", "Common", "Common", "Common", "Common", "Common"}), options);
        const bool diamond = icon == sr::DIAMOND_ICON;
        // For any other icon the row must not exist at all, which is why find is compared with
        // null.
        EXPECT_EQ(reveal.find("RevealWallet") != nullptr, diamond);
        // Cards keep clear of the wallet.
        if (diamond)
            EXPECT_GE(reveal.current_layout().grid_top, ss::WALLET_CLEAR);
    }
}

// A name shrinks until its longest word fits the box and the wrapped name fits its height, never
// below 9; a short name keeps the starting size.
TEST_F(SummonRevealScreen, NamesShrinkToTheirBoxAndNeverBelowNine) {
    sr::Options options = quiet();
    options.named = true;
    std::vector<sr::Row> rows = rows_of({"Common", "Common", "Common"});
    rows[0].name = "Ash";
    // The second name is a single word that cannot wrap, so the box width limits it. The third has
    // short words but many of them, so the height of the wrapped text limits it.
    rows[1].name = "Emberwroughtcrownbreaker";
    rows[2].name = "Ash and ember and bone and brand and bell and vigil and oath and candle and grave";
    sr::SummonReveal &reveal = open(rows, options);
    reveal.set_size({720, 1280});
    std::vector<Label *> names;
    for (Node *node : reveal.find_all("CardName"))
        names.push_back(dynamic_cast<Label *>(node));
    ASSERT_EQ(names.size(), 3u);
    const float w = reveal.size().x;
    // The starting size grows with the reveal's width and is at least 13. At 720 units it is 720 x
    // 0.026 = 18.72, which rounds to 19.
    const int start = std::max(13, int(std::lround(w * 0.026f)));
    EXPECT_EQ(names[0]->theme_font_size(), start);
    for (Label *name : {names[1], names[2]}) {
        SCOPED_TRACE(name->text());
        EXPECT_LT(name->theme_font_size(), start);
        EXPECT_GE(name->theme_font_size(), 9);
    }
    // The long word fits at the size it got, unless that is the floor.
    FontRef font = names[1]->theme_font("font");
    ASSERT_TRUE(font);
    // At size 9 the shrinking stops even if the word is still too wide, so the fit can be checked
    // only above that. The comparison leaves 2 units of the label's width spare.
    if (names[1]->theme_font_size() > 9) {
        EXPECT_LE(widest_word(*font, names[1]->displayed_text(), names[1]->theme_font_size()),
                  names[1]->size().x - 2);
    }
}

// The tick box is the settings window's, ticked while auto repeat is on.
TEST_F(SummonRevealScreen, TheAutoToggleShowsTheSettingsTickBox) {
    sr::Options options = quiet();
    options.auto_repeat = true;
    sr::RepeatEntry again;
    again.count = 1;
    options.repeat = {again};
    sr::SummonReveal &reveal = open(rows_of({"Common"}), options);
    auto *box = dynamic_cast<TextureRect *>(reveal.find("AutoBox"));
    ASSERT_TRUE(box);
    Tree &tree = *reveal.tree();
    // The state is read after the open, as opening may change it. The checks are then written
    // relative to it and hold from either starting state.
    const bool on = sr::shared(host()).auto_on;
    EXPECT_EQ(box->texture(), settings_control_style::checkbox_icon(tree, on));
    auto *toggle = dynamic_cast<Button *>(reveal.find("RevealAuto"));
    ASSERT_TRUE(toggle);
    toggle->pressed.emit();
    EXPECT_EQ(sr::shared(host()).auto_on, !on);
    // The box pointer from before the press is used again, so the toggle has to change the texture
    // on the same node and not rebuild it.
    EXPECT_EQ(box->texture(), settings_control_style::checkbox_icon(tree, !on));
    // If both states shared one icon, the two texture checks above would pass without proving
    // anything.
    EXPECT_NE(settings_control_style::checkbox_icon(tree, true),
              settings_control_style::checkbox_icon(tree, false));
}

// The top band ends at the shell's header when the header starts inside it.
TEST_F(SummonRevealScreen, TheTopBandEndsAtTheHeader) {
    // The shell's own header hidden, so this one is the only header.
    for (const char *name : {"CompactPlayerHeader", "PlayerTopBar"})
        for (Node *node : host().tree()->root().find_all(name))
            if (auto *c = dynamic_cast<CanvasItem *>(node))
                c->set_visible(false);
    auto *header = host().make_child<Control>("CompactPlayerHeader");
    header->set_position({0, 30});
    header->set_size({720, 90});
    sr::SummonReveal &reveal = open(rows_of({"Common"}), quiet());
    reveal.set_size({720, 1280});
    // At a height of 1280 the band is 70.4, rounded to 70. The header at y 30 starts inside it, so
    // the header decides the result.
    const float band = std::round(reveal.size().y * 0.055f);
    // Were the band 30 or less, the minimum below would pick the band itself and the test would
    // say nothing about the header.
    ASSERT_GT(band, 30.0f);
    // The header's origin is taken to screen space and then into the reveal's own space, because
    // the two controls have different parents and the layout works in the reveal's units.
    const Vec2 top = reveal.global_transform().inverse().apply(header->global_transform().apply(Vec2()));
    EXPECT_FLOAT_EQ(reveal.current_layout().top_band, std::min(band, top.y));
    header->set_visible(false);
    // A size change of one unit makes the reveal lay itself out again, now with the header hidden.
    // The band is still 70, as 1281 x 0.055 = 70.455.
    reveal.set_size(reveal.size() + Vec2(0, 1));
    EXPECT_FLOAT_EQ(reveal.current_layout().top_band, std::round(reveal.size().y * 0.055f));
}

// The reveal is built directly, with no game run and a null last argument, so setup is called by
// hand. The shared state is declared first because the reveal keeps a pointer to it and must be
// destroyed before it.
TEST(SummonRevealBare, AMissingSheetLeavesItsEffectInvisibleAndTheTimesAlone) {
    sr::Shared shared;
    sr::SummonReveal reveal(rows_of({"Legendary"}), {}, &shared, nullptr);
    reveal.setup();
    reveal.advance(ss::LEAD + 0.01);
    auto *beam = dynamic_cast<TextureRect *>(reveal.find("CardBeam"));
    // The beam's node is made even so, and only its texture is null. The schedule matches
    // ss::normal({4}), which is worked out without any nodes, so the missing image costs no time.
    ASSERT_TRUE(beam);
    EXPECT_FALSE(beam->texture());
    EXPECT_NEAR(reveal.schedule().finish, ss::normal({4}).finish, 1e-9);
    reveal.advance(1);
    EXPECT_TRUE(reveal.is_finished());
}

namespace {

// Colours are compared as the bytes a screenshot stores, so the tolerances below count steps from
// 0 to 255.
int shot_byte(float v) {
    return int(Color::to_byte(v));
}

// The shot's pixel at a point of the 720-wide layout.
Color shot_at(const Image &shot, Vec2 at) {
    // One factor serves both axes, which assumes square pixels. On a shot 1440 wide the point (6,
    // 384) is read at pixel (12, 768), and points beyond the edge are clamped to the border.
    const float px = float(shot.width()) / 720.0f;
    return shot.get_pixel(std::clamp(int(at.x * px), 0, shot.width() - 1),
                          std::clamp(int(at.y * px), 0, shot.height() - 1));
}

::testing::AssertionResult shot_near(Color got, Color want, int tolerance) {
    // Each colour channel must be within the tolerance on its own; alpha is not compared. A
    // failure prints both colours as bytes.
    const int dr = std::abs(shot_byte(got.r) - shot_byte(want.r)),
              dg = std::abs(shot_byte(got.g) - shot_byte(want.g)),
              db = std::abs(shot_byte(got.b) - shot_byte(want.b));
    if (dr <= tolerance && dg <= tolerance && db <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << shot_byte(got.r) << "," << shot_byte(got.g) << "," << shot_byte(got.b) << " want "
           << shot_byte(want.r) << "," << shot_byte(want.g) << "," << shot_byte(want.b);
}

Color frame_fill(std::string_view rarity) {
    // The colour is packed with red in the high byte and the shifts bind before the masks, so
    // 0x2b221c would give 43, 34 and 28. The result is then darkened to the shade used behind a
    // card.
    const uint32_t c = skill_rarity::color(rarity);
    return Color::bytes(int(c >> 16 & 0xff), int(c >> 8 & 0xff), int(c & 0xff)).darkened(0.72f);
}

} // namespace

// The expected colours are worked out from the schedule's own look function at the case's time, so
// the picture is checked against the timing and not against stored images.
TEST_F(SummonRevealScreen, ShotsShowTheCardFacesAndTheFlashAtTheirTimes) {
    struct Case {
        const char *what;
        std::vector<std::string> rarities;
        bool low_fx;
        double t;
        int probe_card; // whose face is probed
    };
    const std::vector<std::string> five = {"Common", "Legendary", "Common", "Common", "Common"};
    const std::vector<Case> cases = {
        {"one card at 0.30 s", {"Common"}, false, 0.30, 0},
        {"a Legendary at its flash", five, false, 0.47, 1},
        {"a Legendary when the buttons show", five, false, 1.08, 3},
        {"eleven cards", std::vector<std::string>(11, "Common"), false, 2.0, 10},
        {"low effects, the flash fading", five, true, 0.70, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sr::Options options = quiet();
        options.low_fx = c.low_fx;
        sr::SummonReveal &reveal = open(rows_of(c.rarities), options);
        // The creation's greeting would sit over the cards.
        host().hide_toast();
        run_->frames(1);
        // Taking the shot runs one more frame. Stopping a step short makes that frame land on the
        // case's time, which the elapsed check below confirms.
        to(reveal, c.t - FIXED_STEP);
        // The case's index in the list names the picture, so the first case writes
        // summon_reveal_0. The loop variable must stay a reference for this subtraction to work.
        const Image shot = run_->shot(std::string("summon_reveal_") + std::to_string(&c - cases.data()));
        ASSERT_GT(shot.width(), 0);
        ASSERT_NEAR(reveal.elapsed(), c.t, 1e-9);
        // The flash is one layer over the whole screen, so the strongest card's value is used and
        // the cards are not added up. The white cover belongs to the probed card alone.
        float flash = 0;
        for (const ss::CardTimes &card : reveal.schedule().cards)
            flash = std::max(flash, ss::look(card, c.t, c.low_fx).flash);
        const ss::CardTimes &probed = reveal.schedule().cards[size_t(c.probe_card)];
        const float white = ss::look(probed, c.t, c.low_fx).white;
        // The face's lower middle: the frame's fill under the white cover, then the flash over all.
        auto *card = dynamic_cast<Control *>(reveal.find("RevealCard" + std::to_string(c.probe_card)));
        ASSERT_TRUE(card);
        const Rect2 r = card->global_rect();
        // The blending follows the drawing order, from the fill to the white cover to the flash.
        // Swapping the layers would give another colour whenever neither is fully opaque.
        const Color face =
            frame_fill(c.rarities[size_t(c.probe_card)]).blended(WHITE, white).blended(WHITE, flash);
        EXPECT_TRUE(shot_near(shot_at(shot, r.position + Vec2(r.size.x * 0.5f, r.size.y * 0.6f)), face, 12));
        // Open black beside the cards shows the flash alone.
        EXPECT_TRUE(shot_near(shot_at(shot, {6, 1280 * 0.3f}), BLACK.blended(WHITE, flash), 12));
    }
}

TEST_F(SummonRevealScreen, AShotOfTheGridMidBurstShowsTheBurstOverTheFrame) {
    VBoxContainer *box = host()._modal("RESULTS");
    ASSERT_TRUE(box);
    auto *grid = box->add(std::make_unique<gacha_reveal::GachaReveal>());
    grid->set_h_size_flags(EXPAND_FILL);
    grid->configure(std::vector<gacha_reveal::Row>(3, gacha_reveal::Row{"Ash Blade", "Epic", "", ""}), false);
    host().hide_toast();
    // Half way through the first cell's time.
    const double half = gacha_reveal::cell_duration("Epic", false) / 2;
    // The loop stops one step short of the half, since the shot runs the last frame itself. The
    // small margin keeps rounding from adding a frame.
    while (grid->elapsed() + FIXED_STEP < half - 1e-9)
        run_->frames(1);
    const Image shot = run_->shot("gacha_reveal_mid_burst");
    ASSERT_GT(shot.width(), 0);
    ASSERT_FALSE(grid->complete());
    // The progress is read back after the shot, so the expected colours use the time actually
    // drawn, which can be up to a step past the half.
    const double p = grid->elapsed() / gacha_reveal::cell_duration("Epic", false);
    // The burst's strength follows a half sine: zero at both ends of the cell's time and 1 in the
    // middle, where its colours are easiest to tell from the frame.
    const float a = float(std::sin(3.14159265358979 * p));
    auto *burst = dynamic_cast<Control *>(grid->find("RarityBurst"));
    ASSERT_TRUE(burst);
    const Rect2 r = burst->global_rect();
    const Color tone = gacha_reveal::burst_tone("Epic");
    // The centre: the frame's fill under the faint disc and the square.
    const Color centre = Color::bytes(0x2b, 0x22, 0x1c).blended(tone, 0.18f * a).blended(tone, 0.6f * a);
    EXPECT_TRUE(shot_near(shot_at(shot, r.position + r.size * 0.5f), centre, 16));
    // Between the square and the ring, half way between two of the ten rays, only the disc tints it.
    const float radius = 0.48f * std::min(r.size.x, r.size.y);
    // Ten rays stand 36 degrees apart and turn by 0.4 radians over the burst. A quarter turn is
    // two and a half spacings, so this direction stays midway between two rays whatever the
    // progress.
    const float between = 0.4f * float(p) + 3.14159265f / 2;
    // A little over a third of the radius clears the centre square and stays inside the ring. In a
    // cell 100 units across the radius is 48 and the point lies 16.8 from the centre.
    const Vec2 inside =
        r.position + r.size * 0.5f + Vec2(std::cos(between), std::sin(between)) * (radius * 0.35f);
    EXPECT_TRUE(
        shot_near(shot_at(shot, inside), Color::bytes(0x2b, 0x22, 0x1c).blended(tone, 0.18f * a), 16));
}

// The scene name may stand alone, which gives a count of 0, or be followed by a count and then by
// low. The refused cases cover an empty, negative, non-numeric or oversized count, an unknown last
// word and a longer name with the same beginning.
TEST(SummonRevealScene, TheCommandLineNamesACountAndLowEffects) {
    struct Case {
        const char *scene;
        bool ok;
        int cards;
        bool low;
    };
    for (const Case &c :
         {Case{"summon_reveal", true, 0, false}, Case{"summon_reveal:11", true, 11, false},
          Case{"summon_reveal:5:low", true, 5, true}, Case{"summon_reveal:5:high", false, 0, false},
          Case{"summon_reveal:", false, 0, false}, Case{"summon_reveal:-1", false, 0, false},
          Case{"summon_reveal:x", false, 0, false}, Case{"summon_revealed", false, 0, false},
          Case{"summon_reveal:99999999999", false, 0, false}}) {
        SCOPED_TRACE(c.scene);
        const std::optional<summon_reveal_scene::Choice> choice = summon_reveal_scene::parse(c.scene);
        // A mismatch has to end the test here, because reading the fields of an empty optional is
        // undefined.
        ASSERT_EQ(choice.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(choice->cards, c.cards);
            EXPECT_EQ(choice->low_fx, c.low);
        }
    }
}
