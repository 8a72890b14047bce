// The companion support window in the running game, headless: what `show_page` opens, recruitment of
// a companion that has not joined (its silhouette and disabled pills), the figure's arrows and level
// bar, INFO with its groups and LEVEL UP (a tap, a held press repeating across rebuilds, a refusal),
// the option lines with their locks and price, the automatic change run shared by the companions, the
// odds, and the route from the allies page. Shots probe the portrait and a lit lock.

#include "base/clock.h"
#include "base/files.h"
#include "companions/companion_options.h"
#include "companions/companions_v2.h"
#include "companions/oath_companions.h"
#include "companions/oath_inscriptions.h"
#include "companions/witness_support.h"
#include "engine/containers.h"
#include "engine/image.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/companions/witness_support_options_ui.h"
#include "screens/companions/witness_support_ui.h"
#include "shell/main_screen.h"
#include "ui/icon_help.h"
#include "ui/option_lines_ui.h"
#include "ui/proto_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using namespace game_run;
namespace wu = witness_support_ui;
namespace wo = witness_support_options_ui;
namespace cv = companions_v2;
namespace co = companion_options;
namespace oi = oath_inscriptions;

// Tiers count from 0, so tier 5 is the sixth and best; the auto window's button for tier 1 reads
// "Colour 2 or better".
Dict support_line(const char *stat, int64_t tier, bool locked) {
    return Dict{{"stat", stat}, {"tier", tier}, {"locked", locked}};
}

// A started game on a hand-moved clock and a file system that can be told to fail, with helpers
// that write records straight into the state. Members are built in declaration order: `faulty`
// wraps `disk`, and `run` holds pointers to `faulty` and `clock`, so those have to come before
// `run` and outlive it.
struct SupportRun {
    Scratch data;
    ManualClock clock;
    RealFileSystem disk{data.str()};
    FaultyFileSystem faulty{disk};
    GameRun run{data.str(), DRAVIK_PACK_DIR, &faulty, &clock};

    SupportRun() { create(run); }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
    // Writes through this reference bypass the game's own actions. A window already on screen
    // isn't rebuilt by them, so the tests call `open` after changing a record.
    Dict &state() { return game().state().edit(); }

    // Adds to the stages cleared before instead of replacing them. The same stage given twice
    // would be listed twice.
    void clear(int64_t stage) {
        List clears = json::list(state(), "first_clears");
        clears.push_back(stage);
        state()["first_clears"] = clears;
    }
    // Mara through her oath, the others through their support record.
    void join(std::string_view id) {
        // Her membership lives in the oath record, not among the support members, so she returns
        // before the support record is touched.
        if (id == "mara_bellwatch") {
            state()["oath_companions"] = Dict{{"version", 1}, {"revision", 1}, {"owned", true}, {"rank", 1}};
            return;
        }
        // Starts from the current view so that companions joined earlier stay joined; the run
        // tests join Veyra and Neral one after the other. The revision goes up by one with each
        // join.
        Dict record = witness_support::view(state());
        json::rec_mut(record, "members")[id] = Dict{{"joined", true}, {"tracks", Dict{}}};
        record["revision"] = json::whole(record, "revision") + 1;
        state()[witness_support::KEY] = record;
    }
    // Replaces this companion's whole set of levels and leaves the others' alone. A passive left
    // out of `levels` loses whatever an earlier call gave it.
    void levels(std::string_view id, Dict levels) {
        Dict record = json::rec(state(), cv::KEY);
        if (record.empty())
            record = Dict{{"version", 1}, {"revision", 0}, {"levels", Dict{}}};
        json::rec_mut(record, "levels")[id] = std::move(levels);
        state()[cv::KEY] = record;
    }
    void wallet(std::string_view key, int64_t amount) { json::rec_mut(state(), "wallets")[key] = amount; }
    // Seven lines from `lines` (locked attack lines after them) at advancement `step`.
    void options(std::string_view id, int64_t step, List lines = {}) {
        // Padding gives the record its seven lines whatever the test names: two given lines are
        // followed by five locked ones. Lines beyond the current advancement are closed, so their
        // locks don't count towards the price.
        while (lines.size() < 7)
            lines.push_back(support_line("attack", 0, true));
        Dict record = json::rec(state(), co::KEY);
        if (record.empty())
            record = Dict{{"version", 1}, {"revision", 0}, {"members", Dict{}}};
        json::rec_mut(record, "members")[id] = Dict{{"lines", lines}, {"step", step}};
        state()[co::KEY] = record;
    }
    // Sets the balance outright and keeps the rest of an existing record; without one it starts
    // from the module's own empty record.
    void sigils(int64_t balance) {
        Dict record = json::rec(state(), oi::KEY);
        if (record.empty())
            record = oi::empty();
        record["balance"] = balance;
        state()[oi::KEY] = record;
    }
    // The recalculation comes first so that the window is built from values that include the
    // records the test has just written. It also serves to rebuild a window that is already open.
    void open(std::string_view id, std::string_view page = "training", std::string_view group = "I") {
        game().recalculate();
        wu::show_page(host(), id, page, group);
        run.frames(2);
    }

    VBoxContainer *window() { return host().modal_box(); }
    std::string window_name() { return window() ? window()->name() : "<none>"; }
    // Reads what the window noted about itself in its meta, such as `support_id`, `support_page`
    // or `support_group`, so a test can tell which page it is on without going by its contents.
    std::string shown(const char *key) { return window() ? json::text(window()->meta(), key) : "<none>"; }
    std::string toast() { return host().toast() ? host().toast()->tooltip : std::string(); }
    Control *find(std::string_view name) { return run.find(name); }
    // Throws instead of returning null, so a missing button fails the test by name where calls are
    // chained on it. The reference is good until the window is rebuilt, which many presses do, so
    // look the button up again after each press.
    Button &button(std::string_view name) {
        auto *b = run.find<Button>(name);
        if (!b)
            throw std::runtime_error("no button " + std::string(name));
        return *b;
    }
    // A button may carry its words in a child label, so the option line's text is tried first,
    // then the action caption, then the button's own text. A name that is no button is tried as a
    // label, and a miss returns a marker that names the node.
    std::string text(std::string_view name) {
        if (auto *b = run.find<Button>(name)) {
            if (auto *l = dynamic_cast<Label *>(b->find(option_lines_ui::LINE_TEXT)))
                return l->text();
            if (auto *l = dynamic_cast<Label *>(b->find("ActionCaption")))
                return l->text();
            return b->text();
        }
        if (auto *l = run.find<Label>(name))
            return l->text();
        return "<missing " + std::string(name) + ">";
    }
    // The text of a label under the named node.
    std::string inner(std::string_view node, std::string_view label) {
        // Searches under one named node, because the cards repeat the same inner names:
        // `SupportPassiveLevel` alone would not say whose level it is.
        Node *n = run.find(node);
        auto *l = n ? dynamic_cast<Label *>(n->find(label)) : nullptr;
        return l ? l->text() : "<missing " + std::string(label) + ">";
    }
    // Calls the button directly without a pointer, so it says nothing about position or hit
    // testing; `run.tap` covers that. The release comes before the frame, so no held press is left
    // to repeat.
    void press(std::string_view name) {
        Button &b = button(name);
        b.press();
        b.release();
        run.frames(1);
    }
    // However large the step, a single frame runs after it. Code that repeats by the clock
    // therefore gets one chance to act per call, which is why the held press is tested in many
    // small steps.
    void later(double ms) {
        clock.advance_ms(ms);
        run.frames(1);
    }
    // Counts the cue in the whole list played so far. The list isn't cleared here, so tests take
    // the count before an action and compare against it afterwards.
    int cues(const std::string &cue) {
        auto *audio = dynamic_cast<ProtoAudio *>(host().find_child("ProtoAudio"));
        int n = 0;
        if (audio)
            for (const std::string &c : audio->cues())
                n += c == cue;
        return n;
    }
    wo::Choices &choices() { return wo::choices(host()); }
    // Returns -1 when there is no run, which keeps it apart from a run that has not yet made a
    // change.
    int64_t done() { return choices().run ? choices().run->done : -1; }
    // The frame limit keeps a run that never ends from hanging the test. It stops as soon as the
    // run is gone or inactive, so callers run one more frame before reading the page's result
    // text.
    void run_out(int limit = 900) {
        for (int i = 0; i < limit && choices().run && choices().run->active; ++i)
            run.frames(1);
    }
};

// Compares in whole steps of 0 to 255 with `within` included, so 12 accepts a difference of
// exactly 12. Alpha is left out.
bool support_close(Color a, Color b, int within) {
    auto byte = [](float v) { return int(std::lround(v * 255)); };
    return std::abs(byte(a.r) - byte(b.r)) <= within && std::abs(byte(a.g) - byte(b.g)) <= within &&
           std::abs(byte(a.b) - byte(b.b)) <= within;
}

} // namespace

// An unknown page falls back to "training" and an unknown group to "I", each independently: Neral
// keeps "duel" while "IV" becomes "I". An id outside the roster isn't mended but refused.
TEST(SupportWindowHelpers, ShowPageTakesOnlyRosterIdsAndMendsPagesAndGroups) {
    struct Case {
        const char *id, *page, *group;
        bool opens;
        const char *want_page, *want_group;
    } cases[] = {
        {"veyra", "options", "II", true, "options", "II"}, {"sera", "shop", "I", true, "training", "I"},
        {"neral", "duel", "IV", true, "duel", "I"},        {"mara_bellwatch", "", "", true, "training", "I"},
        {"brom", "training", "I", false, "", ""},          {"", "training", "I", false, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const std::optional<wu::Request> r = wu::normalise(c.id, c.page, c.group);
        ASSERT_EQ(r.has_value(), c.opens);
        // A refused id has no request to read. The ASSERT above has already checked that the
        // refusal was expected.
        if (!r)
            continue;
        EXPECT_EQ(r->id, c.id);
        EXPECT_EQ(r->page, c.want_page);
        EXPECT_EQ(r->group, c.want_group);
    }
}

// Pure functions, tested without a game, so a failure here points at the arithmetic and not at the
// window.
TEST(SupportWindowHelpers, ValueTextsBarsAndNeighbours) {
    struct Text {
        const char *stat;
        double value;
        const char *want;
    } texts[] = {
        {"attack_percent", 0.125, "+12.5%"},
        {"gold", 0.03, "+3%"},
        {"boss_guard", 0.0, "+0%"},
        {"element_damage", 1.0, "+100%"},
        {"xp", 0.0004, "+0%"},
        {"mana", 0.0045, "+0.5%"},
        {"accuracy", 2.6, "+2"},
        {"dodge", 0.15, "+0"},
    };
    // Shares are shown as percent rounded to a tenth, with a zero decimal dropped: 0.0045 is 0.45
    // %, shown as +0.5%, and 0.0004 rounds to +0%. Accuracy and dodge are plain numbers cut to
    // whole ones, so 2.6 shows +2.
    for (const Text &t : texts)
        EXPECT_EQ(wu::value_text(t.stat, t.value), t.want) << t.stat << " " << t.value;

    // `total` is the sum of all passive levels. Up to 300 a companion level takes five of them, so
    // 299 stands at 4 of 5; from 300 it takes ten, so 319 stands at 9 of 10 and 320 starts the
    // next bar.
    struct Bar {
        int64_t total, value, maximum;
    } bars[] = {{0, 0, 5}, {7, 2, 5}, {299, 4, 5}, {300, 0, 10}, {305, 5, 10}, {319, 9, 10}, {320, 0, 10}};
    for (const Bar &b : bars) {
        SCOPED_TRACE(b.total);
        EXPECT_EQ(wu::level_bar(b.total).value, b.value);
        EXPECT_EQ(wu::level_bar(b.total).maximum, b.maximum);
    }

    // The roster is a ring, so a step past either end comes out at the other: Sera is followed by
    // Mara, and Mara is preceded by Sera.
    EXPECT_EQ(wu::roster_neighbour("sera", 1), "mara_bellwatch");
    EXPECT_EQ(wu::roster_neighbour("mara_bellwatch", -1), "sera");
    EXPECT_EQ(wu::roster_neighbour("veyra", 1), "neral");
    // The argument is a passive's position counted from 0, not its level.
    EXPECT_EQ(wu::group_of(0), "I");
    EXPECT_EQ(wu::group_of(2), "II");
    EXPECT_EQ(wu::group_of(9), "III");
    EXPECT_EQ(wu::stat_icon("dodge"), "assets/presentation/growth_stats_v01/stat_dodge_v01.png");
    EXPECT_EQ(wu::stat_icon("gold"), "assets/presentation/ui/icons_px/currency_gold.png");
    // A stat without a picture borrows the attack icon, while its label falls back to the raw key,
    // so neither comes out empty.
    EXPECT_EQ(wu::stat_icon("nonsense"), "assets/presentation/growth_stats_v01/stat_attack_v01.png");
    EXPECT_EQ(wu::stat_label("nonsense"), "nonsense");
    EXPECT_EQ(wu::still_path("sera_ember"), "assets/presentation/companions/front/sera_ember_south.png");
    EXPECT_EQ(wu::still_path(""), "");
}

TEST(SupportWindowHelpers, TheAutoRunCountsWhatTheSigilsPayInTwentiethSteps) {
    // The count is the balance divided by the price, rounded down, then held to the chosen number
    // of rolls: 95 at 10 pays for 9. Zero rolls sets no limit of its own, leaving the cap of
    // 10000. A price of 0 counts as 1, so 40 sigils give 40.
    struct Afford {
        int64_t balance, price, rolls, want;
    } affords[] = {
        {95, 10, 100, 9}, {1'000'000, 5, 0, 10000}, {1'000'000, 5, 100, 100}, {40, 0, 0, 40}, {4, 5, 10, 0},
    };
    for (const Afford &a : affords)
        EXPECT_EQ(wo::most_changes(a.balance, a.price, a.rolls), a.want) << a.balance << " " << a.price;

    wo::AutoRun run = wo::start_run("veyra", 5, "", 50);
    // A step is a twentieth of the budget, rounded up: 50 / 20 is 2.5, so 3. It is never more than
    // what remains, which with 48 of 50 done is 2, and a budget of 1 still steps by 1.
    EXPECT_EQ(wo::run_chunk(run), 3);
    run.done = 48;
    EXPECT_EQ(wo::run_chunk(run), 2) << "the last step is what is left";
    EXPECT_EQ(wo::run_chunk(wo::start_run("veyra", 5, "", 1)), 1);
    // The budget is held between 1 and `AUTO_MAX`, so neither 0 nor 50'000 is taken as given.
    EXPECT_EQ(wo::start_run("veyra", 5, "", 0).budget, 1);
    EXPECT_EQ(wo::start_run("veyra", 5, "", 50'000).budget, co::AUTO_MAX);
}

TEST(SupportWindow, AnIdOutsideTheRosterOpensNothing) {
    SupportRun s;
    wu::show_page(s.host(), "brom");
    s.run.frames(1);
    EXPECT_EQ(s.window_name(), "<none>");
}

// Follows one companion from locked to recruitable to joined. The options page is asked for each
// time, to show that the request gives way until Neral has joined.
TEST(SupportWindow, ACompanionNotJoinedGetsItsRecruitmentWhateverPageWasAsked) {
    SupportRun s;
    s.open("neral", "options");
    ASSERT_EQ(s.window_name(), wu::NAME);
    EXPECT_EQ(s.host().overlay_title(), "NERAL");
    EXPECT_FALSE(s.find("SupportJade")) << "no wallets before joining";
    EXPECT_TRUE(json::flag(s.button("SupportPill_training").meta(), "selected"));
    EXPECT_FALSE(s.button("SupportPill_training").disabled());
    for (const char *pill : {"SupportPill_options", "SupportPill_look", "SupportPill_duel"}) {
        SCOPED_TRACE(pill);
        // A pill is checked both for being disabled and for looking it, since the dimming is a
        // separate setting.
        EXPECT_TRUE(s.button(pill).disabled());
        EXPECT_FLOAT_EQ(s.button(pill).modulate().a, wu::PILL_DISABLED);
    }
    auto *portrait = s.run.find<Control>("SupportPortrait");
    ASSERT_TRUE(portrait);
    EXPECT_EQ(portrait->modulate(), wu::SILHOUETTE);
    // Before joining, the level's place tells where the companion is won instead.
    EXPECT_EQ(s.text("SupportLevel"), "Stage 20 boss");
    EXPECT_FALSE(s.find("SupportLevelBar"));
    EXPECT_TRUE(s.find("SupportPreview_deep_well"));
    EXPECT_EQ(s.inner("SupportPreview_deep_well", "SupportPassiveLine"), "Extra Mana · Passive I");
    EXPECT_EQ(s.inner("SupportPreview_adept_study", "SupportPassiveLine"), "EXP · Passive II");
    // The preview lists passives that can't be used yet; this one also names the advancement that
    // would open it. The lock is a disabled button, so its words sit in a caption label inside it.
    Node *preview_lock = s.find("SupportPreview_adept_study")->find("SupportPassiveLock");
    ASSERT_TRUE(preview_lock);
    EXPECT_TRUE(dynamic_cast<Button *>(preview_lock)->disabled());
    EXPECT_EQ(dynamic_cast<Label *>(preview_lock->find("ActionCaption"))->text(), "ADV 7");
    EXPECT_FALSE(s.find("SupportOptionLines")) << "no option lines before joining";
    EXPECT_FALSE(s.button("SupportPill_duel").find_child("RedDot"));

    // Before its stage is cleared the button names the boss, and says so when tapped.
    EXPECT_EQ(s.text("SupportRecruit"), "STAGE 20 BOSS");
    EXPECT_TRUE(s.button("SupportRecruit").disabled());
    // A real tap, because a disabled button must still answer with the reason. The state is
    // checked afterwards to see that nothing was recruited.
    s.run.tap("SupportRecruit");
    EXPECT_EQ(s.toast(), "Defeat the Stage 20 boss first.");
    EXPECT_FALSE(witness_support::joined(s.game().state(), "neral"));

    // The window was built before the stage was cleared, so it has to be opened again to offer the
    // recruitment.
    s.clear(20);
    s.open("neral", "options");
    EXPECT_EQ(s.text("SupportRecruit"), "RECRUIT · FREE");
    ASSERT_FALSE(s.button("SupportRecruit").disabled());
    // Recruiting rebuilds the window in place: from here on the nodes found earlier, such as
    // `portrait`, must not be used again.
    s.press("SupportRecruit");
    EXPECT_TRUE(witness_support::joined(s.game().state(), "neral"));
    EXPECT_EQ(s.toast(), "Neral · Joined");
    EXPECT_EQ(s.shown("support_id"), "neral");
    EXPECT_TRUE(s.find("SupportPassives")) << "rebuilt on INFO";
    EXPECT_FALSE(s.button("SupportPill_options").disabled());
    EXPECT_TRUE(s.button("SupportPill_duel").find_child("RedDot")) << "its first duel is ready";
    // The wallets sit in the header and explain themselves.
    ASSERT_TRUE(s.find("SupportJade"));
    // Found by name the wallets could sit anywhere in the window; the ancestor check pins them to
    // the header.
    EXPECT_TRUE(s.host().modal_header()->is_ancestor_of(s.find("SupportStone")));
    s.run.tap("SupportJade");
    ASSERT_TRUE(icon_help::current(s.host()));
    auto *card = icon_help::current(s.host());
    auto *title = dynamic_cast<Label *>(card->find("IconHelpTitle"));
    auto *line = dynamic_cast<Label *>(card->find("IconHelpLine"));
    ASSERT_TRUE(title && line);
    EXPECT_EQ(title->text(), "Hollow Jade");
    EXPECT_EQ(line->text(), icon_help::JADE);
}

TEST(SupportWindow, MaraIsRecruitedThroughHerOathAndOnlyWhenItIsClaimable) {
    SupportRun s;
    s.clear(10);
    // A damaged oath record: her stage is cleared but nothing can be claimed.
    s.state()["oath_companions"] =
        Dict{{"version", 1}, {"revision", 0}, {"owned", false}, {"equipped", true}, {"rank", 0}};
    s.open("mara_bellwatch");
    EXPECT_EQ(s.text("SupportRecruit"), "RECRUIT · FREE");
    EXPECT_TRUE(s.button("SupportRecruit").disabled());

    // With no record at all the oath counts as not yet taken, which is claimable once stage 10 is
    // cleared. The contradiction alone was what blocked it.
    s.state().erase("oath_companions");
    s.open("mara_bellwatch");
    ASSERT_FALSE(s.button("SupportRecruit").disabled());
    s.press("SupportRecruit");
    // Recruiting her sets the oath record's `owned`, and the shared `joined` query has to agree
    // with it.
    EXPECT_TRUE(json::flag(json::rec(s.game().state(), "oath_companions"), "owned"));
    EXPECT_EQ(s.toast(), OathCompanions::JOINED);
    EXPECT_TRUE(witness_support::joined(s.game().state(), "mara_bellwatch"));
    EXPECT_TRUE(s.find("SupportPassives"));
}

TEST(SupportWindow, TheArrowsWrapTheRosterAndTheBarShowsTheNextLevel) {
    SupportRun s;
    s.open("sera");
    s.press("SupportNext");
    EXPECT_EQ(s.shown("support_id"), "mara_bellwatch");
    s.press("SupportPrevious");
    EXPECT_EQ(s.shown("support_id"), "sera");
    // From Sera backwards is Neral, while forwards was Mara, so both directions are seen, one of
    // them across the end of the roster.
    s.press("SupportPrevious");
    EXPECT_EQ(s.shown("support_id"), "neral");

    s.join("veyra");
    // The first case adds up to 100 + 100 + 60 + 39 = 299 levels: 299 / 5 gives Lv.59 with 4 left
    // over. One more makes 300, which is Lv.60 with an empty bar of ten, and 305 is still Lv.60,
    // halfway along.
    struct Case {
        Dict levels;
        const char *bar, *level;
    } cases[] = {
        {Dict{{"gale_aim", 100}, {"scout_step", 100}, {"wind_understanding", 60}, {"first_cut", 39}}, "4/5",
         "Lv.59"},
        {Dict{{"gale_aim", 100}, {"scout_step", 100}, {"wind_understanding", 60}, {"first_cut", 40}}, "0/10",
         "Lv.60"},
        {Dict{{"gale_aim", 100}, {"scout_step", 100}, {"wind_understanding", 60}, {"first_cut", 45}}, "5/10",
         "Lv.60"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bar);
        s.levels("veyra", c.levels);
        s.open("veyra", "options");
        EXPECT_EQ(s.inner("SupportLevelBar", "BarCaption"), c.bar);
        EXPECT_EQ(s.text("SupportLevel"), c.level);
    }
}

TEST(SupportWindow, InfoShowsTheStatusAndOneGroupOfPassives) {
    SupportRun s;
    s.join("veyra");
    s.options("veyra", 5);
    s.levels("veyra",
             Dict{{"gale_aim", 100}, {"scout_step", 100}, {"wind_understanding", 60}, {"first_cut", 40}});
    s.open("veyra");
    // Advancement 5 gives 0.1 % a level; level 60.
    EXPECT_EQ(s.text("SupportStatusDamageText"), "WIND DMG +6%");
    // The sign is written in the literal, so `substr(1)` drops the one `value_text` puts in front.
    // The amount comes from the companion module, so a change of its curve doesn't break this text
    // check.
    EXPECT_EQ(s.inner("SupportStatus_element_damage", "SupportStatusText"),
              "Element Dmg +" + wu::value_text("element_damage", cv::understanding_value(60)).substr(1));
    EXPECT_TRUE(s.find("SupportPassive_gale_aim"));
    EXPECT_FALSE(s.find("SupportPassive_first_cut"));
    EXPECT_EQ(s.inner("SupportPassive_gale_aim", "SupportPassiveLevel"), "Lv.100");

    // One group is built at a time, so the other group's cards are gone and not merely hidden. The
    // status lines change with the group too.
    s.press("SupportGroup_II");
    EXPECT_EQ(s.shown("support_group"), "II");
    EXPECT_FALSE(s.find("SupportPassive_gale_aim"));
    EXPECT_TRUE(s.find("SupportPassive_first_cut"));
    EXPECT_TRUE(s.find("SupportPassive_storm_edge"));
    // First Cut alone of group II has levels: the cut shows it, the boss damage shows nothing yet.
    EXPECT_EQ(s.inner("SupportStatus_opening_cut", "SupportStatusText"), "Enemy HP cut +4%");
    EXPECT_EQ(s.inner("SupportStatus_boss_damage", "SupportStatusText"), "Boss damage +0%");
}

TEST(SupportWindow, AdvancementAndPeakMarksTakePrecedenceOverLevelUp) {
    SupportRun s;
    s.join("veyra");
    s.options("veyra", 1);
    // Gale Aim at its peak and open; First Cut open at its peak; Storm Edge needs advancement 7 even
    // at its peak; Cave Hunter open below it.
    s.levels("veyra", Dict{{"gale_aim", 100}, {"first_cut", 100}, {"storm_edge", 100}, {"cave_hunter", 3}});
    // Reports the first mark found, in the order of precedence the test is about: a lock wins over
    // the peak mark, and that over the level button. The two failure strings tell a missing card
    // from a card without a mark.
    auto mark = [&](const char *passive) -> std::string {
        Node *card = s.find(std::string("SupportPassive_") + passive);
        if (!card)
            return "<no card>";
        if (card->find("SupportPassiveLock"))
            return "lock";
        if (card->find("SupportPassiveMax"))
            return "max";
        if (card->find(std::string("SupportLevelUp_") + passive))
            return "level up";
        return "<none>";
    };
    s.open("veyra", "training", "I");
    EXPECT_EQ(mark("gale_aim"), "max");
    EXPECT_EQ(mark("scout_step"), "level up");
    s.open("veyra", "training", "II");
    // Its 100 levels would earn the peak mark, but advancement 1 is below the 7 it needs, so the
    // lock has to win.
    EXPECT_EQ(mark("storm_edge"), "lock");
    EXPECT_EQ(mark("first_cut"), "max");
    EXPECT_EQ(mark("cave_hunter"), "level up");
    Node *lock = s.find("SupportPassive_storm_edge")->find("SupportPassiveLock");
    EXPECT_EQ(dynamic_cast<Button *>(lock)->disabled(), true);
    auto *caption = dynamic_cast<Label *>(lock->find("ActionCaption"));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(), "ADV 7");
}

// The price of the first level is 2 jade. The wallets are far larger than the test can spend, so a
// held press that stops early can't be put down to lack of funds.
TEST(SupportWindow, LevelUpRaisesAPassiveOncePerTapAndRepeatsWhileHeld) {
    SupportRun s;
    s.join("veyra");
    s.wallet("hollow_jade", 100'000);
    s.wallet("galestone", 100'000);
    s.open("veyra");
    const std::string name = "SupportLevelUp_gale_aim";
    EXPECT_TRUE(json::flag(s.button(name).meta(), "lit"));
    s.run.tap(name);
    EXPECT_EQ(cv::level_of(s.game().state(), "veyra", "gale_aim"), 1);
    EXPECT_EQ(cv::wallet(s.game().state(), "hollow_jade"), 100'000 - 2);
    EXPECT_EQ(s.inner("SupportPassive_gale_aim", "SupportPassiveLevel"), "Lv.1");
    EXPECT_EQ(s.toast().find("Lv.1"), std::string::npos) << "the page shows the level; no toast says it";

    // Held: the first repeat after 0.4 s, then every 0.09 s, each on the rebuilt button.
    Control *b = s.find(name);
    // The point is worked out once, before the press. Each level rebuilds the button, so `b` must
    // not be used after this, while the pointer stays where the new button will be.
    const Vec2 at = b->global_rect().position + b->global_rect().size * 0.5f;
    s.run.input().pointer_down(at);
    s.later(300);
    EXPECT_EQ(cv::level_of(s.game().state(), "veyra", "gale_aim"), 1) << "no repeat before the first delay";
    // The press has now lasted 450 ms, past the first delay of 400, so at least one repeat has
    // come.
    s.later(150);
    const int64_t first = cv::level_of(s.game().state(), "veyra", "gale_aim");
    EXPECT_GE(first, 2);
    // Ten steps of 100 ms, each longer than the 90 ms interval, leave room for about ten repeats.
    // The check below asks for five, so it doesn't hang on exact timing.
    for (int i = 0; i < 10; ++i)
        s.later(100);
    const int64_t held = cv::level_of(s.game().state(), "veyra", "gale_aim");
    EXPECT_GE(held, first + 5) << "the repeat survives the rebuilds";
    s.run.input().pointer_up(at);
    s.later(16);
    // Longer than the first delay, so a repeat still armed after the release would show up as a
    // further level.
    s.later(500);
    EXPECT_EQ(cv::level_of(s.game().state(), "veyra", "gale_aim"), held)
        << "a release ends it, and is no tap";
}

// The button looks dim but is left enabled on purpose, so that a press can say what is lacking.
// The refusal must cost nothing and raise nothing.
TEST(SupportWindow, LevelUpWithTooLittleJadeIsDimButAnswersWithTheRefusal) {
    SupportRun s;
    s.join("veyra");
    s.wallet("hollow_jade", 1);
    s.wallet("galestone", 100);
    s.open("veyra");
    const std::string name = "SupportLevelUp_gale_aim";
    EXPECT_FALSE(json::flag(s.button(name).meta(), "lit"));
    EXPECT_FALSE(s.button(name).disabled());
    const int errors = s.cues("error");
    s.press(name);
    EXPECT_EQ(s.toast(), "Requires 2 Hollow Jade.");
    EXPECT_EQ(s.cues("error"), errors + 1);
    EXPECT_EQ(cv::level_of(s.game().state(), "veyra", "gale_aim"), 0);
    EXPECT_EQ(cv::wallet(s.game().state(), "hollow_jade"), 1);
}

TEST(SupportWindow, AnUnreadableSupportRecordShowsOnlyItsNoticeAndIsLeftAlone) {
    SupportRun s;
    // A version the module doesn't read. The record must come through unchanged, so it is kept
    // here for comparison with the state at the end.
    const Dict broken{{"version", 2}, {"revision", 0}, {"members", Dict{}}};
    s.state()[witness_support::KEY] = broken;
    s.open("veyra");
    ASSERT_EQ(s.window_name(), wu::NAME);
    EXPECT_EQ(s.text("SupportUnreadable"), "Support progress could not be read. Your records are preserved.");
    for (const char *gone : {"SupportPills", "SupportScene", "SupportRecruit", "SupportPassives"})
        EXPECT_FALSE(s.find(gone)) << gone;
    EXPECT_EQ(json::rec(s.game().state(), witness_support::KEY), broken);
}

TEST(SupportWindow, HelpOpensTheCompanionPageAndComesBackToTheSamePage) {
    SupportRun s;
    s.join("veyra");
    s.open("veyra", "training", "II");
    // Help takes the place of the support window, so coming back means building it again with the
    // same page and group. Group II is used because a fallback to the default "I" would show.
    s.run.tap("WindowHelp");
    s.run.frames(1);
    EXPECT_NE(s.window_name(), wu::NAME);
    EXPECT_TRUE(s.run.help_text(1)) << "the companion page has cards";
    s.run.back();
    s.run.frames(1);
    EXPECT_EQ(s.window_name(), wu::NAME);
    EXPECT_EQ(s.shown("support_group"), "II");
    // The window's own back closes it onto the page below.
    s.run.back();
    EXPECT_EQ(s.window_name(), "<none>");
}

TEST(SupportOptions, ClosedLinesNameTheirAdvancementAndATapTogglesALock) {
    SupportRun s;
    s.join("veyra");
    s.sigils(100);
    s.open("veyra", "options");
    // With no options record each line is closed and names its own advancement, which is its index
    // plus one.
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const std::string row = "SupportOptionLine" + std::to_string(i);
        EXPECT_EQ(s.text(row), "Advancement " + std::to_string(i + 1));
        EXPECT_TRUE(s.button(row).disabled());
        EXPECT_EQ(s.button(row).tooltip, "Advancement " + std::to_string(i + 1) + " opens it");
        EXPECT_GE(s.button(row).size().y, wo::ROW_HEIGHT);
    }
    EXPECT_EQ(s.text("SupportOptionChange"), "Change");
    EXPECT_TRUE(s.button("SupportOptionChange").disabled());
    EXPECT_TRUE(s.button("SupportOptionAuto").disabled());

    s.options("veyra", 3,
              List{support_line("attack", 3, false), support_line("dodge", 2, true),
                   support_line("crit", 5, false)});
    s.open("veyra", "options");
    EXPECT_EQ(s.text("SupportOptionLine0"), "Extra ATK 9%");
    // The part in brackets isn't fixed here; a mismatch prints the full text.
    EXPECT_EQ(s.text("SupportOptionLine1").rfind("Dodge 5 (", 0), 0u) << s.text("SupportOptionLine1");
    EXPECT_EQ(s.text("SupportOptionLine2"), "CRIT Dmg 35%");
    EXPECT_EQ(s.text("SupportOptionLine3"), "Advancement 4");
    EXPECT_EQ(s.text("SupportOptionChange"), "Change x2  ·  10");
    EXPECT_FALSE(s.button("SupportOptionChange").disabled());

    s.press("SupportOptionLine0");
    EXPECT_TRUE(co::member(s.game().state(), "veyra").lines[0].locked);
    EXPECT_TRUE(json::flag(s.button("SupportOptionLine0").meta(), "locked"));
    EXPECT_EQ(s.text("SupportOptionChange"), "Change x1  ·  15");
    s.press("SupportOptionLine1");
    s.press("SupportOptionLine2");
    EXPECT_EQ(s.text("SupportOptionChange"), "Change x1  ·  15") << "line 1 unlocked, lines 0 and 2 locked";

    // Too few sigils: the price stands but the button is off.
    s.sigils(14);
    s.open("veyra", "options");
    EXPECT_TRUE(s.button("SupportOptionChange").disabled());
    EXPECT_TRUE(s.button("SupportOptionAuto").disabled());
    // Tapped through the pointer, since the button is disabled and must still say what is missing.
    s.run.tap("SupportOptionChange");
    EXPECT_EQ(s.toast(), "Requires 15 Oath Sigils.");

    // From advancement 8 every line is open and the first is multiplied; six of them locked.
    s.sigils(100);
    s.options("veyra", 8, List{support_line("attack", 3, true), support_line("crit", 1, false)});
    s.open("veyra", "options");
    // The multiplier is written beside the line's own value and isn't worked into the 9%.
    EXPECT_EQ(s.text("SupportOptionLine0"), "Extra ATK 9% (x 1.5)");
    s.press("SupportOptionChange");
    EXPECT_EQ(oi::balance(s.game().state()), 100 - 35);
    // A locked line must come through a change with its stat, tier and lock as they were.
    EXPECT_EQ(co::member(s.game().state(), "veyra").lines[0], co::Line({"attack", 3, true}));
}

// One of the two open lines is locked, so a change costs 10. With 95 sigils that pays for 9
// changes at a cost of 90, although 100 are asked for, and the run's budget is those 9.
TEST(SupportOptions, TheAutoWindowCountsWhatTheSigilsPayAndStartsARun) {
    SupportRun s;
    s.join("veyra");
    s.options("veyra", 2, List{support_line("attack", 0, false), support_line("attack", 0, true)});
    s.sigils(95);
    s.open("veyra", "options");
    s.press("SupportOptionAuto");
    ASSERT_EQ(s.window_name(), wo::AUTO_NAME);
    EXPECT_EQ(s.host().overlay_title(), "AUTO CHANGE");
    EXPECT_TRUE(json::flag(s.button("SupportAutoTier5").meta(), "selected"));
    EXPECT_EQ(s.button("SupportAutoTier1").accessible_name, "Colour 2 or better");
    s.press("SupportAutoRolls100");
    EXPECT_EQ(s.text("SupportAutoAfford"), "≤ 90 / 95");
    s.press("SupportAutoTier3");
    EXPECT_TRUE(json::flag(s.button("SupportAutoTier3").meta(), "selected"));
    s.press("SupportAutoStat_gold");
    EXPECT_EQ(s.choices().stat, "gold");
    s.press("SupportAutoStart");
    ASSERT_TRUE(s.choices().run);
    EXPECT_EQ(s.choices().run->cid, "veyra");
    EXPECT_EQ(s.choices().run->budget, 9);
    EXPECT_EQ(s.choices().run->tier, 3);
    // START closes the auto window and goes back to the options page, where both buttons are off
    // while this companion's run goes on.
    EXPECT_EQ(s.window_name(), wu::NAME);
    EXPECT_EQ(s.shown("support_page"), "options");
    EXPECT_TRUE(s.button("SupportOptionChange").disabled()) << "this companion's run is under way";
    EXPECT_TRUE(s.button("SupportOptionAuto").disabled());
}

TEST(SupportRun, OneRunForAllCompanionsStepsOnlyOnItsOwnPageAndAStartElsewhereReplacesIt) {
    SupportRun s;
    for (const char *id : {"veyra", "neral"}) {
        s.join(id);
        s.options(id, 2, List{support_line("attack", 0, false), support_line("attack", 0, true)});
    }
    s.sigils(10'000);
    // Fixes the rolls, so the number of steps checked below doesn't vary from one execution to the
    // next.
    s.game().rng().set_state(7);
    // The run is placed directly, without going through the auto window, and waits until its
    // companion's options page is open. A budget of 50 makes each step 3 changes, at 10 sigils
    // each because one line is locked.
    s.choices().run = wo::start_run("neral", 5, "xp", 50);
    s.open("neral", "options");
    EXPECT_EQ(s.text("SupportAutoResult"), "Changing… 0 tries · 0 sigils");
    EXPECT_TRUE(s.find("SupportAutoStop"));
    // Twelve frames are enough for one step but not for two, so the count is exactly 3 and the
    // cost 30.
    s.run.frames(12);
    EXPECT_EQ(s.done(), 3);
    EXPECT_EQ(s.text("SupportAutoCount"), "3 / 50");
    EXPECT_EQ(s.text("SupportAutoSpent"), "-30");

    // Another companion's page: its buttons are free, and the run waits.
    s.open("veyra", "options");
    EXPECT_FALSE(s.find("SupportAutoStatus"));
    EXPECT_FALSE(s.button("SupportOptionAuto").disabled());
    // More than twice the frames that brought a step on Neral's page, so an unchanged count means
    // that the run is waiting.
    s.run.frames(30);
    EXPECT_EQ(s.done(), 3);
    // Neral's page again: it goes on.
    s.open("neral", "options");
    s.run.frames(12);
    EXPECT_EQ(s.done(), 6);

    // STOP after two steps.
    s.press("SupportAutoStop");
    EXPECT_EQ(s.text("SupportAutoResult"), "Stopped after 6 changes (60 sigils).");
    EXPECT_TRUE(s.find("SupportAutoOk"));

    // A START on Veyra replaces Neral's run.
    s.open("veyra", "options");
    // The auto window keeps its default choices here; what matters is whose run is stored after
    // START, since there is one place for it.
    wo::option_auto_window(s.host(), "veyra");
    s.run.frames(1);
    s.press("SupportAutoStart");
    ASSERT_TRUE(s.choices().run);
    EXPECT_EQ(s.choices().run->cid, "veyra");
    EXPECT_TRUE(s.choices().run->active);
    s.open("neral", "options");
    EXPECT_FALSE(s.find("SupportAutoStatus")) << "Neral's run is gone";
}

// Two lines are free to change and a low tier is asked for, so a find comes well before the 100
// changes run out.
TEST(SupportRun, ARunStopsOnAFindAndOkClearsIt) {
    SupportRun s;
    s.join("veyra");
    s.options("veyra", 3,
              List{support_line("attack", 0, true), support_line("attack", 0, false),
                   support_line("attack", 0, false)});
    s.sigils(10'000);
    s.game().rng().set_state(3);
    s.choices().run = wo::start_run("veyra", 1, "", 100);
    s.open("veyra", "options");
    // Taken before the run, so the cue played at its end can be counted as exactly one more.
    const int upgrades = s.cues("upgrade");
    s.run_out();
    s.run.frames(1);
    ASSERT_TRUE(s.choices().run);
    // Refers to the run held in the shared choices, so it is good until OK clears that. Its last
    // use is in the result text below.
    const wo::AutoRun &run = *s.choices().run;
    ASSERT_GE(run.line, 1);
    EXPECT_TRUE(co::member(s.game().state(), "veyra").lines[size_t(run.line)].locked);
    EXPECT_GE(co::member(s.game().state(), "veyra").lines[size_t(run.line)].tier, 1);
    EXPECT_EQ(s.text("SupportAutoResult"), "Found after " + std::to_string(run.done) + " changes (" +
                                               std::to_string(run.spent) + " sigils). The line is locked.");
    EXPECT_EQ(s.cues("upgrade"), upgrades + 1);
    // Reopening the page shows the finished run a second time, and that must not sound the cue
    // again.
    s.open("veyra", "options");
    EXPECT_EQ(s.cues("upgrade"), upgrades + 1) << "the end is heard once";
    s.press("SupportAutoOk");
    EXPECT_FALSE(s.choices().run);
    EXPECT_FALSE(s.find("SupportAutoStatus"));
}

TEST(SupportRun, AFailedSaveEndsTheRunWithTheCountsOfTheStepBefore) {
    SupportRun s;
    s.join("veyra");
    s.options("veyra", 2, List{support_line("attack", 0, false), support_line("attack", 0, true)});
    s.sigils(1000);
    s.game().rng().set_state(1);
    s.choices().run = wo::start_run("veyra", 5, "xp", 50);
    s.open("veyra", "options");
    // Two steps of 3 changes are let through first, so there are counts to fall back on. The loop
    // is bounded in case the run never gets there.
    for (int i = 0; i < 100 && s.done() < 6; ++i)
        s.run.frames(1);
    ASSERT_EQ(s.done(), 6);
    // Makes the save's temporary file fail to write, so the next step can't be stored. It has to
    // be undone as a whole: changes stay at 6, spending at 60, and the balance at 1000 - 60 = 940.
    s.faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    s.run_out();
    s.run.frames(1);
    EXPECT_EQ(s.text("SupportAutoResult"), "Could not save. Nothing changed.");
    EXPECT_EQ(s.text("SupportAutoCount"), "6 / 50");
    EXPECT_EQ(s.text("SupportAutoSpent"), "-60");
    EXPECT_EQ(oi::balance(s.game().state()), 940);
}

// The cells are named by stat and tier, with tiers from 0 to 5, so `SupportOdds_xp_5` is the last
// tier's value.
TEST(SupportOdds, TheOddsListEveryStatsTiersAndTheirChances) {
    SupportRun s;
    s.join("veyra");
    s.open("veyra", "options");
    s.press("SupportOdds");
    ASSERT_EQ(s.window_name(), wo::ODDS_NAME);
    EXPECT_EQ(s.host().overlay_title(), "OPTION ODDS");
    EXPECT_EQ(s.text("SupportOddsStat_attack"), "Extra ATK (%)");
    EXPECT_EQ(s.text("SupportOddsStat_dodge"), "Dodge");
    EXPECT_EQ(s.text("SupportOdds_xp_5"), "8");
    EXPECT_EQ(s.text("SupportOdds_crit_4"), "24");
    // The chances of the six tiers, which add up to 100.
    const char *weights[] = {"23%", "20%", "30%", "20%", "5%", "2%"};
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(s.text("SupportOddsWeight" + std::to_string(t)), weights[t]);
    s.run.back();
    EXPECT_EQ(s.window_name(), wu::NAME);
    EXPECT_EQ(s.shown("support_page"), "options");
}

TEST(SupportRoute, TheAlliesPageListsTheCompanionsAndOpensTheirWindow) {
    SupportRun s;
    s.join("veyra");
    s.run.tap("Nav_ALLIES");
    s.run.frames(4);
    for (const char *id : {"mara_bellwatch", "veyra", "neral", "sera"})
        EXPECT_TRUE(s.find(std::string("CampSlot_") + id)) << id;
    // A slot shows the stage that wins the companion until it has joined and the level from then
    // on. Veyra has joined without any passive levels, hence Lv.0.
    EXPECT_EQ(s.inner("CampSlot_neral", "CampLevel"), "STAGE 20");
    EXPECT_EQ(s.inner("CampSlot_veyra", "CampLevel"), "Lv.0");
    s.run.tap("CampSlot_veyra");
    s.run.frames(1);
    EXPECT_EQ(s.window_name(), wu::NAME);
    EXPECT_EQ(s.shown("support_id"), "veyra");
}

TEST(SupportShots, TheFigureIsDrawnOrDarkenedAndALockedLineIsLit) {
    SupportRun s;
    s.join("veyra");
    // These frames let the battle run with Veyra in the party before the window asks which look
    // she wears.
    s.run.frames(10);
    s.open("veyra", "options");
    s.options("veyra", 2, List{support_line("attack", 3, true), support_line("dodge", 2, false)});
    s.open("veyra", "options");
    auto *portrait = s.run.find<Control>("SupportPortrait");
    ASSERT_TRUE(portrait);
    // The window names the figure it draws, so the test loads that same still from the pack and
    // isn't tied to one look.
    const std::string actor = json::text(portrait->meta(), "actor");
    ASSERT_FALSE(actor.empty()) << "the battle's party knows the worn look";
    const std::optional<Image> still =
        Image::decode(read_file(fs::path(DRAVIK_PACK_DIR) / wu::still_path(actor)));
    ASSERT_TRUE(still);
    // The middle of the cloak.
    const Color cloak = still->get_pixel(still->width() / 2, int(still->height() * 0.7f));
    // The sampled point has to be nearly opaque, or the colour on screen would be mixed with the
    // scene behind the figure.
    ASSERT_GT(cloak.a, 0.9f);

    const Image joined = s.run.shot("support_options");
    // Controls are placed in layout units and the shot is in pixels. With a host 540 wide and a
    // shot of 1080 the scale is 2, so a point at 100 is read from pixel 200.
    const float scale = float(joined.width()) / s.host().size().x;
    // Takes the point as fractions of the control, so (0.5, 0.7) falls on the same spot of the
    // cloak that was read from the still.
    auto at = [&](const Image &shot, Control &c, float fx, float fy) {
        const Rect2 r = c.global_rect();
        return shot.get_pixel(int((r.position.x + r.size.x * fx) * scale),
                              int((r.position.y + r.size.y * fy) * scale));
    };
    EXPECT_TRUE(support_close(at(joined, *portrait, 0.5f, 0.7f), cloak, 12)) << "drawn in its colours";
    // The lit lock of the locked line against the faint one of the open line.
    auto brightest = [&](const Image &shot, std::string_view row) {
        // Finds the strongest pixel of the row's lock as a sum of three channels, from 0 to 3. The
        // maximum is used because the lock's shape leaves much of its rectangle to the background.
        // A missing lock gives 0.
        Control *lock = dynamic_cast<Control *>(s.button(row).find(option_lines_ui::LINE_LOCK));
        float best = 0;
        if (!lock)
            return best;
        const Rect2 r = lock->global_rect();
        // Steps by one layout unit and converts each point to a pixel, so at a scale above 1 some
        // pixels are passed over.
        for (float y = r.position.y; y < r.position.y + r.size.y; y += 1)
            for (float x = r.position.x; x < r.position.x + r.size.x; x += 1) {
                const Color c = shot.get_pixel(int(x * scale), int(y * scale));
                best = std::max(best, c.r + c.g + c.b);
            }
        return best;
    };
    // A gap of 0.6 in a sum of up to 3 is about 0.2 per channel, enough to tell a lit lock from a
    // faint one.
    EXPECT_GT(brightest(joined, "SupportOptionLine0"), brightest(joined, "SupportOptionLine1") + 0.6f);

    // Neral has not joined: the same still, darkened to a silhouette.
    s.open("neral");
    // Looked up afresh, because opening Neral's page rebuilt the window that `portrait` belonged
    // to.
    auto *shadow = s.run.find<Control>("SupportPortrait");
    ASSERT_TRUE(shadow);
    const std::string neral = json::text(shadow->meta(), "actor");
    ASSERT_FALSE(neral.empty());
    const std::optional<Image> neral_still =
        Image::decode(read_file(fs::path(DRAVIK_PACK_DIR) / wu::still_path(neral)));
    ASSERT_TRUE(neral_still);
    const Color plain = neral_still->get_pixel(neral_still->width() / 2, int(neral_still->height() * 0.7f));
    const Image dark = s.run.shot("support_recruit");
    const Color seen = at(dark, *shadow, 0.5f, 0.7f);
    // Modulation multiplies each channel, so the silhouette's colour follows from the still's own
    // pixel. This shows that the same picture was darkened and not swapped for another.
    const Color want(plain.r * wu::SILHOUETTE.r, plain.g * wu::SILHOUETTE.g, plain.b * wu::SILHOUETTE.b);
    EXPECT_TRUE(support_close(seen, want, 10)) << seen.r << "," << seen.g << "," << seen.b;
}
