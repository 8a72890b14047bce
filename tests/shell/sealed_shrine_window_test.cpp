// The Hushed Reliquary in the running game over the shipped table: the way in from the gear page's
// relic hall, the hall's four niches and reset marker, an effigy window's level blocks, chance row,
// progress and its one action line in each state, the prayer's cue and toast, the comparison veil,
// and shots probed on the hall's quarters and the veil.

#include "base/big_number.h"
#include "companions/familiars.h"
#include "engine/containers.h"
#include "engine/image.h"
#include "engine/widgets.h"
#include "equipment/engraving.h"
#include "game/game_state.h"
#include "game_run.h"
#include "growth/sealed_shrine.h"
#include "growth/wyrmblood.h"
#include "relics/sealed_shrine_prayer.h"
#include "relics/umbral_orb.h"
#include "screens/growth/sealed_shrine_ui.h"
#include "screens/shop/economy_summon_panel.h"
#include "ui/page_parking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace game_run;
namespace ss = sealed_shrine;
namespace ui = sealed_shrine_ui;

// Compares the three colour channels and leaves alpha out. The default tolerance of 0.06 is about
// 15 steps of 255, and a difference equal to the tolerance already fails.
bool shrine_near(Color a, Color b, float tolerance = 0.06f) {
    return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance &&
           std::abs(a.b - b.b) < tolerance;
}

// One running game for a test, with its own data directory and a clock that moves by hand. The
// data and the clock are declared before the run because the run is built from both, and members
// are destroyed in reverse, so they outlive it.
struct Shrine {
    Scratch data;
    ManualClock clock;
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    Shrine() {
        create(run);
        settle();
    }
    GameState &game() { return run.game(); }
    MainScreen &screen() { return run.screen(); }
    // Moves the clock by a sixtieth of a second before each frame, so timed things such as a
    // fading toast progress with the frames. The default of three frames covers 50 ms.
    void settle(int frames = 3) {
        for (int i = 0; i < frames; ++i) {
            clock.advance_ms(1000.0 / 60);
            run.frames(1);
        }
    }
    // Returns the first live node that has both the name and the type. Nodes queued for freeing
    // are skipped, since a window that was just replaced can still hold the same names. A node of
    // the right name but another type is passed over, and no match gives null.
    template <class T = Control> T *find(std::string_view name) {
        for (Node *n : page_parking::live(&screen()))
            if (n->name() == name && !n->queued_for_freeing())
                if (auto *t = dynamic_cast<T *>(n))
                    return t;
        return nullptr;
    }
    // Presses and releases at the control's centre through the run's input. A missing control
    // fails the test, but the assertion leaves only this method, so the caller carries on.
    void tap(std::string_view name) {
        Control *c = find(name);
        ASSERT_TRUE(c) << name;
        // A control inside the modal's scroll area may lie outside the visible part. The two
        // frames after scrolling let the layout follow before the position below is read.
        if (auto *scroll = screen().modal_scroll(); scroll && scroll->is_ancestor_of(c)) {
            scroll->ensure_control_visible(c);
            run.frames(2);
        }
        const Vec2 at = c->global_rect().position + c->global_rect().size * 0.5f;
        run.input().pointer_down(at);
        run.input().pointer_up(at);
        settle(2);
    }
    std::string window() {
        VBoxContainer *box = screen().modal_box();
        return box ? box->name() : "";
    }
    std::string title() { return screen().modal_title_text() ? screen().modal_title_text()->text() : ""; }
    std::string text(std::string_view name) {
        auto *l = find<Label>(name);
        return l ? l->text() : std::string("<none>");
    }
    // Looks below one parent, for names that occur more than once, such as the level label on each
    // effigy's plate.
    std::string text_in(std::string_view parent, std::string_view name) {
        Control *p = find(parent);
        auto *l = p ? dynamic_cast<Label *>(p->find(name)) : nullptr;
        return l ? l->text() : std::string("<none>");
    }
    // A hidden toast label counts as no toast, even if it still holds its last text.
    std::string toast() {
        Label *t = screen().toast();
        return t && t->is_visible() ? t->text() : std::string();
    }
    // Lays the given fields over a record, usually an owner's empty one, and stores the result
    // whole under the key. What the state held there before is replaced, not merged.
    void owner(std::string_view key, Dict record, const Dict &fields) {
        for (const auto &kv : fields)
            record[kv.key()] = kv.value();
        game().state()[key] = std::move(record);
    }
    // Sets an effigy's level and progress without praying. It edits the record that the view
    // returns and puts it back whole, so a window that is already open has to be shown again
    // before a test reads the new values from it.
    void entry(std::string_view id, int64_t level, int64_t progress) {
        Dict r = ss::view(game().state());
        json::rec_mut(r, "statues")[id] =
            Dict{{"level", level}, {"progress", progress}, {"count", 0}, {"day", -1}};
        game().state()[ss::KEY] = std::move(r);
    }
};

} // namespace

// Pins the edges of the text helpers without starting a game: 99,999 is still written in full,
// while 100,000 is shortened.
TEST(SealedShrineTexts, AmountsPercentsAndTheResetReadAsTheWindowShowsThem) {
    EXPECT_EQ(ui::amount_text(99'999), "99999");
    // Without this check the next line would also pass if the short form were just the plain
    // digits.
    EXPECT_NE(ui::amount_text(100'000), "100000");
    EXPECT_EQ(ui::amount_text(100'000), BigNumber::short_text(100'000));
    // The value is already a percentage, not a fraction: 12 reads as 12.00%, not 1200%.
    EXPECT_EQ(ui::percent_text(12), "12.00%");
    EXPECT_EQ(ui::percent_text(2.345), "2.35%");
    struct Case {
        int64_t seconds;
        const char *text;
    };
    // Hours round up: one second left still reads 1h, 3,601 seconds is one past the hour and reads
    // 2h, and 86,400 is exactly 24 hours and stays 24h.
    for (const Case &c :
         {Case{1, "Reset: 1h left"}, Case{3'601, "Reset: 2h left"}, Case{86'400, "Reset: 24h left"}})
        EXPECT_EQ(ui::reset_text(c.seconds), c.text);
    // Only the hall's own ids name a picture.
    EXPECT_EQ(ui::picture("fiend"), "assets/presentation/sealed_shrine/fiend.png");
    EXPECT_EQ(ui::picture("../fiend"), "");
}

// Walks the way by taps from the gear page, so each button on it has to exist and open the right
// window. The later steps depend on the relic hall being open, hence the assertion on the window.
TEST(SealedShrineWindow, TheGearPagesRelicHallLeadsToTheHall) {
    Shrine s;
    s.screen()._navigate(1);
    s.settle();
    s.tap("RelicHallEntry");
    ASSERT_EQ(s.window(), economy_summon_panel::RELIC_HALL);
    auto *entry = s.find<Button>("SealedShrineEntry");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->tooltip, "Hushed Reliquary");
    // Sharing a parent with the legacy button is what shows that the two entries stand side by
    // side.
    EXPECT_EQ(entry->parent(), s.find(economy_summon_panel::OPEN_LEGACY)->parent()) << "beside HERO'S LEGACY";
    s.tap("SealedShrineEntry");
    EXPECT_EQ(s.window(), ui::NAME);
}

TEST(SealedShrineWindow, TheHallSetsEachEffigyInItsQuarterWithItsLevel) {
    Shrine s;
    // Only this effigy gets an entry. The others show that an effigy nobody has prayed to reads as
    // level 1.
    s.entry("fiend", 3, 0);
    ui::show(s.screen());
    s.settle();
    ASSERT_EQ(s.window(), ui::NAME);
    EXPECT_EQ(s.text("SealedShrineAbout"), ui::ABOUT);
    EXPECT_EQ(s.text("SealedShrineResetText"), ui::reset_text(ss::seconds_to_reset(s.game())));
    Control *hall = s.find("SealedShrineHall");
    ASSERT_TRUE(hall);
    EXPECT_GE(hall->size().y, ui::HALL_MIN_H);
    const Rect2 h = hall->global_rect();
    for (const ui::Niche &n : ui::NICHES) {
        SCOPED_TRACE(std::string(n.id));
        Control *button = s.find("Effigy_" + std::string(n.id));
        ASSERT_TRUE(button);
        const Rect2 r = button->global_rect();
        // A niche stores its edges as fractions of the hall's size. In a hall 600 wide that starts
        // at x = 20, a left edge of 0.5 would lie at 20 + 300 = 320. One pixel of tolerance
        // absorbs rounding.
        EXPECT_NEAR(r.left(), h.left() + n.left * h.size.x, 1.0f);
        EXPECT_NEAR(r.top(), h.top() + n.top * h.size.y, 1.0f);
        EXPECT_NEAR(r.right(), h.left() + n.right * h.size.x, 1.0f);
        EXPECT_NEAR(r.bottom(), h.top() + n.bottom * h.size.y, 1.0f);
        EXPECT_EQ(button->tooltip, ss::def(s.game().data().get(), n.id).name);
        EXPECT_EQ(s.text_in("EffigyPlate_" + std::string(n.id), "EffigyPlateLevel"),
                  n.id == "fiend" ? "Lv.3" : "Lv.1");
    }
    s.tap("Effigy_veiled");
    EXPECT_EQ(s.window(), ui::EFFIGY);
    // Back from an effigy opened out of the hall must return there instead of closing the windows
    // altogether.
    s.run.back();
    s.settle();
    EXPECT_EQ(s.window(), ui::NAME) << "the effigy window's way back is the hall";
}

TEST(SealedShrineWindow, ALevelOneEffigyShowsADashNowAndEveryNextLineGrowing) {
    Shrine s;
    // Chaos level 1 unlocks the warden, so the window shows the prayer button and not the locked
    // line. The 5 ash keeps that button disabled.
    s.owner(engraving::KEY, engraving::empty(), Dict{{"chaos", 5}, {"chaos_level", 1}});
    ui::effigy(s.screen(), "warden");
    s.settle();
    ASSERT_EQ(s.window(), ui::EFFIGY);
    EXPECT_EQ(s.title(), "WARDEN OF ASH");
    EXPECT_EQ(s.text("EffigyLevel"), "Lv.1");
    EXPECT_EQ(s.text_in("EffigyNow", "EffigyBonusNone"), "-");
    EXPECT_EQ(s.text_in("EffigyNext", "EffigyNextLevel"), "Lv.2");
    Control *next = s.find("EffigyNextLines");
    ASSERT_TRUE(next);
    // The loop below would pass without checking anything if the block had no lines.
    ASSERT_GT(next->child_count(), 0);
    for (Node *line : next->children())
        EXPECT_TRUE(shrine_near(dynamic_cast<Label *>(line)->theme_color("font_color"), ui::GROWS))
            << line->name();
    // The expected chance comes from the same rule the game uses, so the test follows a change in
    // the shipped table.
    EXPECT_EQ(s.text("EffigyChance"),
              "Release Probability " + ui::percent_text(ss::chance(s.game(), "warden")));
    EXPECT_EQ(s.text("EffigyChanceBonus"), "(+0.00%)");
    EXPECT_EQ(s.text_in("EffigyProgress", "RowBarValue"),
              "0 / " + std::to_string(ss::row(s.game().data().get(), "warden", 1).max));

    // Five Chaos Ash is short of the price: PRAY stays, disabled, and a tap names the currency.
    auto *pray = s.find<Button>("EffigyPray");
    ASSERT_TRUE(pray);
    EXPECT_TRUE(pray->disabled());
    EXPECT_EQ(pray->tooltip, "Chaos Ash");
    s.tap("EffigyPray");
    EXPECT_EQ(s.toast(), "Chaos Ash");
    EXPECT_EQ(s.text("EffigyReset"), "<none>") << "the reset marker is a row";
    EXPECT_EQ(s.text_in("EffigyReset", "EffigyResetText"), ui::reset_text(ss::seconds_to_reset(s.game())));
    EXPECT_TRUE(s.find("WindowHelp"));
}

// Covers both outcomes of a prayer: by chance in the loop, then by the limit, where the result no
// longer depends on luck.
TEST(SealedShrineWindow, APrayerWithoutReleaseIsSilentAndAReleaseToastsItsLevel) {
    Shrine s;
    s.owner(engraving::KEY, engraving::empty(), Dict{{"chaos", 1'000'000}, {"chaos_level", 10}});
    const ContentDB *db = s.game().data().get();
    // Waits up to 600 frames, about ten seconds of the manual clock, until no toast is visible.
    // Otherwise an older toast could be taken for the answer to the next prayer.
    auto quiet = [&] {
        // The start's own toasts and the last prayer's fade first.
        for (int i = 0; i < 600 && !s.toast().empty(); ++i)
            s.settle(1);
        ASSERT_EQ(s.toast(), "");
    };
    // At level 14 a prayer releases about one time in fifty: a silent one comes within a few tries,
    // and any release on the way must toast.
    const int64_t level = ss::max_level(db, "warden") - 1;
    const int64_t max = ss::row(db, "warden", level).max;
    bool silent = false;
    // Each try starts again at the same level with no progress, which also undoes a release from
    // the try before. At about one in fifty, six releases in a row would come up roughly once in
    // 15.6 billion runs.
    for (int attempt = 0; attempt < 6 && !silent; ++attempt) {
        s.entry("warden", level, 0);
        ui::effigy(s.screen(), "warden");
        s.settle();
        quiet();
        s.tap("EffigyPray");
        // The stored level tells which outcome happened, and the toast is then checked against it.
        if (ss::level(s.game().state(), "warden") > level) {
            EXPECT_EQ(s.toast(), "Released! Lv." + std::to_string(level + 1));
            continue;
        }
        silent = true;
        EXPECT_EQ(s.toast(), "");
        // A prayer that releases nothing still counts: progress goes from 0 to 1.
        EXPECT_EQ(s.text_in("EffigyProgress", "RowBarValue"), "1 / " + std::to_string(max));
    }
    EXPECT_TRUE(silent);
    // One prayer short of the limit: the next one releases for certain.
    s.entry("warden", level, max - 1);
    ui::effigy(s.screen(), "warden");
    s.settle();
    quiet();
    s.tap("EffigyPray");
    EXPECT_EQ(s.toast(), "Released! Lv." + std::to_string(level + 1));
    EXPECT_EQ(s.text("EffigyLevel"), "Lv." + std::to_string(level + 1));
    EXPECT_EQ(ss::level(s.game().state(), "warden"), level + 1);
}

TEST(SealedShrineWindow, EachActionLineStandsAlone) {
    struct Case {
        const char *name;
        std::function<void(Shrine &)> setup;
        const char *shown;
    };
    // A new game has no chaos level and shows the warden locked. Chaos level 1 with 10 ash opens
    // it. The fully released case has no chaos level either, so that line must win over the locked
    // one.
    const std::vector<Case> cases = {
        {"locked", [](Shrine &) {}, "EffigyLocked"},
        {"open",
         [](Shrine &s) {
             s.owner(engraving::KEY, engraving::empty(), Dict{{"chaos", 10}, {"chaos_level", 1}});
         },
         "EffigyPray"},
        {"fully released",
         [](Shrine &s) { s.entry("warden", ss::max_level(s.game().data().get(), "warden"), 0); },
         "EffigyReleased"},
    };
    // Each case gets its own game, so no record carries over, and all three lines are looked up to
    // prove that exactly one is present.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shrine s;
        c.setup(s);
        ui::effigy(s.screen(), "warden");
        s.settle();
        for (const char *line : {"EffigyLocked", "EffigyPray", "EffigyReleased"})
            EXPECT_EQ(s.find(line) != nullptr, std::string(line) == c.shown) << line;
    }
    Shrine s;
    ui::effigy(s.screen(), "warden");
    s.settle();
    EXPECT_EQ(s.text_in("EffigyLocked", "EffigyLockedText"), "Chaos Level Lv.1 Required");

    s.entry("warden", ss::max_level(s.game().data().get(), "warden"), 0);
    ui::effigy(s.screen(), "warden");
    s.settle();
    EXPECT_EQ(s.text_in("EffigyProgress", "RowBarValue"), "MAX");
    // At the highest level there is nothing left to release, so the chance row and the next block
    // are gone, not just empty.
    EXPECT_FALSE(s.find("EffigyChance"));
    EXPECT_FALSE(s.find("EffigyNext"));
    EXPECT_EQ(s.text("EffigyReleased"), "Fully released");
}

TEST(SealedShrineWindow, AWalletWithoutIconNamesItsCurrencyAndLargeAmountsShorten) {
    Shrine s;
    // 99,999 is the largest amount still written in full, so the text shows the whole number and
    // the currency's name together.
    s.owner(familiars::KEY, familiars::empty(), Dict{{"soul", 99'999}});
    ui::effigy(s.screen(), "fiend");
    s.settle();
    EXPECT_EQ(s.text("EffigyBalance"), "99999 Wraith Soul");
    // The single child is the balance label itself; an icon would be a second one.
    EXPECT_EQ(s.find("EffigyWallet")->child_count(), 1) << "Wraith Soul has no icon";
    s.owner(umbral_orb::KEY, umbral_orb::empty(), Dict{{"mana", 250'000.0}});
    // This wallet shows the number alone and moves the currency's name to the tooltip. 250,000 is
    // past the limit for full digits and is shortened.
    ui::effigy(s.screen(), "veiled");
    s.settle();
    EXPECT_EQ(s.text("EffigyBalance"), BigNumber::short_text(250'000.0));
    EXPECT_EQ(s.find("EffigyBalance")->tooltip, "Umbral Mana");
}

TEST(SealedShrineWindow, TheComparisonVeilsEverythingAndGoesOnARelease) {
    Shrine s;
    // Level 2 has a current and a next level to compare, so both blocks and the arrow between them
    // appear.
    s.entry("warden", 2, 0);
    ui::effigy(s.screen(), "warden");
    s.settle();
    // Taken before the veil opens, as the reference for the pixels compared below.
    const Image before = s.run.shot("sealed_shrine_effigy");
    ASSERT_GT(before.width(), 0);
    s.tap("EffigyCompare");
    auto *veil = s.find<ColorRect>(ui::BONUS);
    ASSERT_TRUE(veil);
    EXPECT_EQ(veil->z_index(), ui::VEIL_Z);
    EXPECT_FLOAT_EQ(veil->color().a, ui::VEIL_ALPHA);
    EXPECT_EQ(s.text("EffigyBonusNowLevel"), "Lv.2");
    EXPECT_EQ(s.text("EffigyBonusNextLevel"), "Lv.3");
    EXPECT_TRUE(s.find("EffigyBonusArrow"));

    const Image shot = s.run.shot("sealed_shrine_compare");
    ASSERT_EQ(shot.width(), before.width());
    // Each quarter of the screen, beside the column's margins, shows what was there, darkened by the veil.
    const int w = shot.width(), h = shot.height();
    for (const Vec2i at :
         {Vec2i{10, h / 4}, Vec2i{w - 10, h / 4}, Vec2i{10, h * 3 / 4}, Vec2i{w - 10, h * 3 / 4}}) {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        const Color was = before.get_pixel(at.x, at.y), now = shot.get_pixel(at.x, at.y);
        // The veil is black, so blending leaves each channel its old value times one minus the
        // alpha. With an alpha of 0.75, a channel of 0.8 would come out at 0.2.
        const float keep = 1.0f - ui::VEIL_ALPHA;
        EXPECT_TRUE(shrine_near(now, Color(was.r * keep, was.g * keep, was.b * keep), 0.04f));
    }

    // The tap lands on the veil's own centre, so the veil has to take it and close without closing
    // the window below.
    s.tap(ui::BONUS);
    s.settle();
    EXPECT_FALSE(s.find(ui::BONUS));
    EXPECT_EQ(s.window(), ui::EFFIGY) << "the window under it stays";

    // A fully released effigy compares only its current block.
    s.entry("warden", ss::max_level(s.game().data().get(), "warden"), 0);
    ui::compare(s.screen(), "warden");
    s.settle();
    EXPECT_TRUE(s.find(ui::BONUS));
    EXPECT_FALSE(s.find("EffigyBonusArrow"));
    EXPECT_FALSE(s.find("EffigyBonusNextLevel"));
}

TEST(SealedShrineWindow, TheHallsShotShowsEveryQuarterDrawn) {
    Shrine s;
    ui::show(s.screen());
    s.settle(6);
    const Image shot = s.run.shot("sealed_shrine_hall");
    ASSERT_GT(shot.width(), 0);
    for (const ui::Niche &n : ui::NICHES) {
        SCOPED_TRACE(std::string(n.id));
        const Rect2 r = s.find("Effigy_" + std::string(n.id))->global_rect();
        // A flat or empty area would yield very few colours, so six or more within the niche's
        // rectangle show that a picture was drawn there.
        EXPECT_GE(shot_colours(shot, r, 4), 6u) << "an effigy's niche is drawn";
    }
}
