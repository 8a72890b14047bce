// The encounter presentation on a fake screen with fixed-metrics fonts, its clock driven by hand:
// which events reach it and what they start, the gain feed's merging, cap and payouts, the veil
// and the state timing, the policy file's fallbacks, the redraw policy, the feed's layout and the
// picture it records.
#include "ui/encounter_presentation.h"

#include "base/big_number.h"
#include "base/clock.h"
#include "base/files.h"
#include "base/log.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/resources.h"
#include "ui_test_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using PS = PresentationState;

// The expected places below follow from this rectangle: its bottom is 800, the feed starts at 360
// and the banner's line is at 200 + 0.38 * 600 = 428.
constexpr Rect2 ARENA(0, 200, 720, 600);

// A packaged root in a scratch folder: a policy text (none: no file) and the card icons named.
struct Pack {
    fs::path root;
    std::unique_ptr<PackFileSystem> files;
    // The process id and a counter make the folder name, so that tests running side by side do not
    // share one. A leftover of the same name is removed before the folders are made.
    explicit Pack(std::optional<std::string> policy = std::nullopt, std::vector<std::string> cards = {}) {
        static int n = 0;
        root = fs::temp_directory_path() /
               ("dravik_encounter_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        fs::remove_all(root);
        fs::create_directories(root / "data/combat");
        fs::create_directories(root / "assets/presentation/icons");
        if (policy) {
            // Written as binary so that the text reaches the parser byte for byte.
            std::FILE *f = std::fopen((root / EncounterPresentation::POLICY_PATH).c_str(), "wb");
            std::fwrite(policy->data(), 1, policy->size(), f);
            std::fclose(f);
        }
        // The pictures are tiny and plain because only their presence under the card's name
        // matters.
        for (const std::string &card : cards)
            Image(8, 8, Color(1, 0, 0))
                .save_png((root / "assets/presentation/icons" / (card + ".png")).string());
        // The pack is opened after its files are written, so whatever it reads on opening is
        // already there.
        files = std::make_unique<PackFileSystem>(root.string());
    }
    ~Pack() { fs::remove_all(root); }
};

// The layer on a fake screen 720 wide (a feed scale of 2), over a fight of stage 1.
struct Layer {
    // The root of this screen owns the layer. The pointer below is only borrowed and lasts as long
    // as the screen.
    ui_test::FakeScreen screen;
    EncounterPresentation *p = nullptr;
    CombatState combat;
    Rect2 arena = ARENA;

    // Without a pack the layer runs on the default policy: warning 1.6 s, victory 1 s, cycle pulse
    // 0.6 s, wave outline 0.25 s and fade-out 0.6 s. The times in the tests below are chosen
    // around these.
    explicit Layer(FileSystem *pack = nullptr) {
        p = screen.root->add(std::make_unique<EncounterPresentation>(pack));
        p->set_size({720, 1280});
        combat.stage = 1;
        combat.start_fight();
    }
    // Handed over at each step, so a test can switch to full numbers in the middle of a run.
    bool abbreviate = true;
    void step(double dt = 1.0 / 60.0, bool reduced = false) {
        p->step(dt, combat, arena, reduced, abbreviate);
    }
    // Steps of 1/100 s for `seconds`.
    void run(double seconds, bool reduced = false) {
        // The step count is rounded, not cut. 0.29 * 100 is slightly under 29 in floating point
        // and would otherwise lose a step.
        for (int i = 0, n = int(std::lround(seconds * 100)); i < n; ++i)
            step(0.01, reduced);
    }
    // The event of `kind` the fight's builders make from the fields of `payload`.
    void send(const std::string &kind, const Dict &payload) { p->receive(event_of(kind, payload), combat); }
    // The builders take typed arguments, so the loose fields are read here. A missing stage
    // becomes -1, which matches no fight in these tests. For the gains the source field is not
    // read; it only describes the row.
    static CombatEvent event_of(const std::string &kind, const Dict &d) {
        const int64_t stage = json::whole(d, "stage", -1);
        const double amount = json::num(d, "amount");
        if (kind == "normal_gold_gain")
            return combat_events::normal_gold_gain(amount, stage, "e1", {});
        if (kind == "normal_xp_gain")
            return combat_events::normal_xp_gain(amount, stage, "e1", {});
        if (kind == "seal_ember_gain")
            return combat_events::seal_ember_gain(int64_t(amount), stage, "e1", {});
        if (kind == "oath_sigil_gain")
            return combat_events::oath_sigil_gain(int64_t(amount), stage, "e1", {});
        if (kind == "essence_drop")
            return combat_events::essence_drop(json::text(d, "id"), int64_t(amount));
        if (kind == "terminal_enter")
            return combat_events::terminal_enter(stage, "", "", "", json::text(d, "boss_id"));
        if (kind == "field_cycle_complete")
            return combat_events::field_cycle_complete(stage, json::whole(d, "cycle"), json::rec(d, "reward"),
                                                       std::nullopt);
        if (kind == "wave_clear")
            return combat_events::wave_clear(stage, json::whole(d, "wave"), FightMode::Field);
        if (kind == "stage_boundary")
            return combat_events::stage_boundary(stage, "");
        // A misspelt kind ends up here and fails, instead of passing quietly as a result. The
        // result takes its record whole, so a missing stage stays missing.
        EXPECT_EQ(kind, "result");
        return combat_events::result(d);
    }
    // Always of stage 1, so it counts only while the fight is at that stage.
    void kill_gold(double amount) {
        send("normal_gold_gain", {{"source", "normal_kill"}, {"amount", amount}, {"stage", 1}});
    }
    // The rows come oldest first, so the tests can compare order as well as content.
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const auto &row : p->gain_rows())
            out.push_back(row.kind);
        return out;
    }
    // Forces a drawing even when the last step asked for none. The reference is to the layer's own
    // list, so a value needed later has to be saved before the next call.
    const DrawList &picture() {
        p->queue_redraw();
        p->update_draw_list();
        return p->draw_list();
    }
};

// The default margin is about one step of an 8-bit channel, 1/255 = 0.0039. Alpha is compared too,
// which lets the tests tell one strength of a flash from another.
bool near(Color a, Color b, float eps = 0.004f) {
    return std::abs(a.r - b.r) < eps && std::abs(a.g - b.g) < eps && std::abs(a.b - b.b) < eps &&
           std::abs(a.a - b.a) < eps;
}

// The rectangles of the picture filled in one colour (alpha included).
std::vector<Rect2> fills(const DrawList &list, Color c) {
    // The drawing order is kept, so callers can take the first match or tell an upper strip from a
    // lower one by its index.
    std::vector<Rect2> out;
    for (const DrawCommand &cmd : list.commands)
        if (cmd.kind == DrawKind::Rect && near(cmd.color, c))
            out.push_back(cmd.rect);
    return out;
}

// The places come out of float arithmetic such as 0.38f * 600, so a thousandth of a unit is
// allowed.
void expect_near(const Rect2 &got, const Rect2 &want) {
    EXPECT_NEAR(got.left(), want.left(), 1e-3);
    EXPECT_NEAR(got.top(), want.top(), 1e-3);
    EXPECT_NEAR(got.size.x, want.size.x, 1e-3);
    EXPECT_NEAR(got.size.y, want.size.y, 1e-3);
}

// Counts commands, not shapes: a feed row adds two quads, its shade and its strip.
int count(const DrawList &list, DrawKind kind) {
    int n = 0;
    for (const DrawCommand &cmd : list.commands)
        n += cmd.kind == kind;
    return n;
}

// An opacity divided by a zero duration would end up in the alpha of the vertices, so that is
// checked along with the positions.
bool all_finite(const DrawList &list) {
    for (const Vertex &v : list.vertices)
        if (!std::isfinite(v.pos.x) || !std::isfinite(v.pos.y) || !std::isfinite(v.color.a))
            return false;
    return true;
}

// Each row sends one event to a new layer and reads the state and the number of feed rows. Gold,
// boss entries, results and cycles must name the fight's stage; experience and wave clears pass
// without it.
TEST(EncounterIntake, TheStageFilterKeepsOtherStagesOut) {
    struct Row {
        const char *name;
        int64_t combat_stage;
        std::string kind;
        Dict payload;
        PS state;
        size_t rows;
    };
    // Stage 0 is a stage like the others, not a sign for no stage. The rows with amounts of 0 and
    // -4 show that only a positive gain makes a row.
    const Row rows[] = {
        {"a kill of this stage",
         1,
         "normal_gold_gain",
         {{"source", "normal_kill"}, {"amount", 5}, {"stage", 1}},
         PS::Field,
         1},
        {"a kill of another stage",
         1,
         "normal_gold_gain",
         {{"source", "normal_kill"}, {"amount", 5}, {"stage", 2}},
         PS::Field,
         0},
        {"stage 0 takes an event of stage 0",
         0,
         "normal_gold_gain",
         {{"source", "normal_kill"}, {"amount", 5}, {"stage", 0}},
         PS::Field,
         1},
        {"a boss of another stage", 1, "terminal_enter", {{"stage", 3}, {"boss_id", "b"}}, PS::Field, 0},
        {"a result without a stage", 1, "result", {{"success", true}, {"gold", 10}}, PS::Field, 0},
        {"a cycle of another stage", 1, "field_cycle_complete", {{"stage", 2}, {"cycle", 1}}, PS::Field, 0},
        {"experience is not filtered",
         1,
         "normal_xp_gain",
         {{"source", "normal_kill"}, {"amount", 3}},
         PS::Field,
         1},
        {"a wave clear is not filtered", 1, "wave_clear", {{"stage", 9}}, PS::WaveClear, 0},
        {"no amount pushes nothing", 1, "essence_drop", {{"id", "e"}, {"amount", 0}}, PS::Field, 0},
        {"a negative amount pushes nothing", 1, "oath_sigil_gain", {{"amount", -4}}, PS::Field, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Layer l;
        // Set after the layer has started its fight at stage 1, so this value is the one the event
        // is compared with.
        l.combat.stage = row.combat_stage;
        l.send(row.kind, row.payload);
        EXPECT_EQ(l.p->state, row.state);
        EXPECT_EQ(l.p->gain_rows().size(), row.rows);
    }
}

// An entry is recognised by a key of the stage and the first enemy's uid. The same key again is
// ignored, and another key starts a new warning.
TEST(EncounterIntake, OneBossEntryWarnsOnce) {
    Layer l;
    l.combat.mode = FightMode::Boss;
    l.combat.enemies.push_back(Enemy{});
    l.combat.enemies.front().uid = "enemy_7";
    const Dict enter = {{"stage", 1}, {"boss_id", "warden"}};
    l.send("terminal_enter", enter);
    EXPECT_EQ(l.p->state, PS::BossWarning);
    EXPECT_EQ(l.p->last_boss, "1/enemy_7");
    // Half a second is well inside the 1.6 s of the warning, so the age shows whether the second
    // entry was taken.
    l.run(0.5);
    l.send("terminal_enter", enter);
    EXPECT_EQ(l.p->state, PS::BossWarning);
    EXPECT_NEAR(l.p->age, 0.5, 1e-9) << "the repeated entry restarted the warning";
    // Without enemies the boss id names it.
    l.combat.enemies.clear();
    // The key is now 1/warden and no longer 1/enemy_7, so this counts as another boss and the age
    // starts from zero.
    l.send("terminal_enter", enter);
    EXPECT_EQ(l.p->last_boss, "1/warden");
    EXPECT_DOUBLE_EQ(l.p->age, 0.0);
    // A warning outside a boss fight falls back to the field on the next step.
    l.combat.mode = FightMode::Field;
    // The warning's time is not up yet; the change of mode alone ends it.
    l.step();
    EXPECT_EQ(l.p->state, PS::Field);
}

// No enemies are added, so the boss id makes the key.
TEST(EncounterIntake, TheWarningGivesWayToTheFightOnTimeOrOnATelegraph) {
    Layer l;
    l.combat.mode = FightMode::Boss;
    l.send("terminal_enter", {{"stage", 1}, {"boss_id", "a"}});
    l.run(1.5);
    EXPECT_EQ(l.p->state, PS::BossWarning);
    // 1.61 s in total. The extra hundredth keeps the result clear of the rounding that builds up
    // over the steps.
    l.run(0.11);
    EXPECT_EQ(l.p->state, PS::BossFight);
    // A second id is needed here, because boss a would be ignored as a repeat and no warning would
    // stand for the telegraph to end.
    l.send("terminal_enter", {{"stage", 1}, {"boss_id", "b"}});
    l.combat.boss_telegraph.active = true;
    // A single step of 1/60 s is enough: an active telegraph ends the warning without waiting for
    // its time.
    l.step();
    EXPECT_EQ(l.p->state, PS::BossFight);
    l.combat.mode = FightMode::Field;
    l.step();
    EXPECT_EQ(l.p->state, PS::Field);
}

// Follows one successful result through both of its states, then compares their pictures and sends
// the same result again.
TEST(EncounterIntake, VictoryTurnsIntoTheStageClearWithItsRewardLine) {
    Layer l;
    l.send("result", {{"stage", 1}, {"success", true}, {"gold", 1284500}, {"xp", 2781}, {"ash_iron", 3}});
    EXPECT_EQ(l.kinds(), (std::vector<std::string>{"gold", "xp", "ash_iron"}));
    EXPECT_EQ(l.p->state, PS::Victory);
    // The line names gold and experience only, though the iron has its own feed row. Short numbers
    // are cut and not rounded: 1284500 gives 1.2M and 2781 gives 2.7K.
    EXPECT_EQ(l.p->reward_line(), "+1.2M Gold · +2.7K XP");
    l.run(0.99);
    EXPECT_EQ(l.p->state, PS::Victory);
    // This brings the age to 1.01 s, just past the one second of the victory.
    l.run(0.02);
    EXPECT_EQ(l.p->state, PS::ClearResult);

    // The reward line is drawn only in the stage clear, under a taller band.
    const Color band = Color(0.035f, 0.04f, 0.04f, 0.84f);
    // Hidden so that the texts counted below belong to the banner alone.
    l.p->hide_gain_feed = true;
    const DrawList &clear = l.picture();
    // Saved as a number now, because it is compared after more of the test has run.
    const int clear_texts = count(clear, DrawKind::Text);
    EXPECT_NEAR(fills(clear, band).front().size.y, 82.0f, 1e-3);
    // A second layer is held in the victory state for comparison, with the first already past it.
    Layer v;
    v.send("result", {{"stage", 1}, {"success", true}, {"gold", 10}});
    v.p->hide_gain_feed = true;
    v.step();
    const DrawList &victory = v.picture();
    EXPECT_NEAR(fills(victory, band).front().size.y, 70.0f, 1e-3);
    // The banner of the stage clear has at least one text more, which is the reward line.
    EXPECT_GT(clear_texts, count(victory, DrawKind::Text));
    l.p->hide_gain_feed = false;

    // A repeated result does not start over, but still pays out.
    const double gold = l.p->gain_rows().front().amount;
    // The gold row is 1.01 s old, still young enough to grow, so the second payout is added to it:
    // twice 1284500.
    l.send("result", {{"stage", 1}, {"success", true}, {"gold", 1284500}, {"xp", 2781}, {"ash_iron", 3}});
    EXPECT_EQ(l.p->state, PS::ClearResult);
    EXPECT_DOUBLE_EQ(l.p->gain_rows().front().amount, gold + 1284500);
}

// A defeat drops what the kills had gained and pays none of the gold in its own record.
TEST(EncounterIntake, AFailedResultEmptiesTheFeedAndShowsTheDefeat) {
    Layer l;
    l.kill_gold(40);
    l.send("result", {{"stage", 1}, {"success", false}, {"gold", 99}});
    EXPECT_TRUE(l.p->gain_rows().empty());
    EXPECT_EQ(l.p->state, PS::Defeat);
    EXPECT_EQ(l.p->reward_line(), "");
    // The key is made of the stage, a part that is empty here, and the outcome.
    EXPECT_EQ(l.p->last_result, "1//false");
}

// The first boundary only marks the start, so a fight that opens does not begin behind a veil.
TEST(EncounterIntake, OnlyLaterStageBoundariesVeilTheCut) {
    Layer l;
    l.kill_gold(5);
    // The cycle leaves a key of stage and number. The boundary has to forget it, or cycle 2 of the
    // next round would be taken for a repeat.
    l.send("field_cycle_complete", {{"stage", 1}, {"cycle", 2}});
    ASSERT_EQ(l.p->last_cycle, "1/2");
    l.send("stage_boundary", {{"stage", 1}});
    EXPECT_DOUBLE_EQ(l.p->veil, 0.0);
    EXPECT_TRUE(l.p->started);
    EXPECT_TRUE(l.p->gain_rows().empty());
    EXPECT_EQ(l.p->last_cycle, "");
    l.send("stage_boundary", {{"stage", 1}});
    EXPECT_DOUBLE_EQ(l.p->veil, 1.0);
    // The veil lifts in 0.55 s, so 0.275 s is exactly half of it.
    l.step(0.275);
    EXPECT_NEAR(l.p->veil, 0.5, 1e-6);
    // 0.555 s have gone by now. The veil stops at zero and does not turn negative.
    l.run(0.28);
    EXPECT_DOUBLE_EQ(l.p->veil, 0.0);
}

// A kill of the same kind adds to the row and sets its age back to zero, so a steady fight keeps
// one growing row.
TEST(GainFeed, KillsCloseTogetherGrowOneRowAndALateOneStartsAnew) {
    Layer l;
    for (int i = 0; i < 5; ++i) {
        l.kill_gold(10);
        l.run(0.3);
    }
    ASSERT_EQ(l.p->gain_rows().size(), 1u);
    EXPECT_DOUBLE_EQ(l.p->gain_rows().front().amount, 50);
    // 1.5 s have passed since the first kill, yet the age counts only from the fifth.
    EXPECT_NEAR(l.p->gain_rows().front().age, 0.3, 1e-9);
    // 1.4 s after the last kill: past 60% of the row's life, the row is replaced.
    l.run(1.1);
    // The amount is 7 and not 57, so the old sum is not carried over, although the row was still
    // showing.
    l.kill_gold(7);
    ASSERT_EQ(l.p->gain_rows().size(), 1u);
    EXPECT_DOUBLE_EQ(l.p->gain_rows().front().amount, 7);
    EXPECT_DOUBLE_EQ(l.p->gain_rows().front().age, 0.0);
}

// At most three rows are kept and the oldest goes first. A payout adds its kinds in a fixed order,
// so gold and experience are the ones to leave when five arrive.
TEST(GainFeed, RowsAreCappedAndPayoutsKeepTheLastKinds) {
    struct Row {
        const char *name;
        std::vector<std::pair<std::string, double>> pushes; // kind event, amount
        Dict payout;
        std::vector<std::string> kinds;
    };
    const Row rows[] = {
        {"a fourth kind pushes out the oldest",
         {{"normal_gold_gain", 1}, {"normal_xp_gain", 1}, {"oath_sigil_gain", 1}, {"essence_drop", 1}},
         {},
         {"xp", "oath_sigil", "essence"}},
        {"five kinds of a payout leave the last three in order",
         {},
         {{"stage", 1},
          {"success", true},
          {"gold", 5},
          {"xp", 5},
          {"seal_ember", 2},
          {"essence", 1},
          {"craft_leaves", 9}},
         {"seal_ember", "essence", "craft_leaves"}},
        {"fractions of a payout are cut",
         {},
         {{"stage", 1}, {"success", true}, {"ash_iron", 0.9}, {"xp", 2.5}},
         {"xp"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Layer l;
        // The same fields go with every kind; each builder takes the ones it needs.
        for (const auto &[kind, amount] : row.pushes)
            l.send(kind, {{"source", "normal_kill"}, {"amount", amount}, {"stage", 1}});
        // An empty payout means that no result is sent for this row.
        if (!row.payout.empty())
            l.send("result", row.payout);
        // In the last row 0.9 iron is cut to nothing and makes no row, while 2.5 experience is cut
        // to 2 and does.
        EXPECT_EQ(l.kinds(), row.kinds);
    }
}

// The amount is far above the largest 64-bit integer, about 9.2e18, so cutting the fraction must
// not pass through a whole-number type.
TEST(GainFeed, GoldBeyondEveryIntegerKeepsItsSize) {
    Layer l;
    l.send("result", {{"stage", 1}, {"success", true}, {"gold", 3.5e40}});
    ASSERT_EQ(l.kinds(), std::vector<std::string>{"gold"});
    EXPECT_DOUBLE_EQ(l.p->gain_rows().front().amount, 3.5e40);
}

// The card's id becomes part of a file name, so a row needs an id of acceptable form, a count
// above zero and a picture in the pack. The gold beside it must arrive in any case.
TEST(GainFeed, ACardShowsOnlyWithItsPackagedIcon) {
    Pack pack(std::nullopt, {"skill_07"});
    struct Row {
        const char *name;
        std::string card;
        double count;
        std::vector<std::string> kinds;
    };
    const std::string long_id(49, 'a');
    const Row rows[] = {
        {"a card with its icon", "skill_07", 1, {"gold", "card:skill_07"}},
        {"a card without an icon", "skill_08", 1, {"gold"}},
        {"no count", "skill_07", 0, {"gold"}},
        {"an id that climbs out of the folder", "../skill_07", 1, {"gold"}},
        {"an id with a slash", "x/skill_07", 1, {"gold"}},
        {"an id that is too long", long_id, 1, {"gold"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The scratch pack has no policy file, so the layer logs a warning, which this sink takes
        // in.
        log_line::TestSink quiet;
        Layer l(pack.files.get());
        // A new layer for each row, so that neither an icon already registered nor the repeated
        // cycle number can affect the result.
        l.send("field_cycle_complete",
               {{"stage", 1},
                {"cycle", 1},
                {"reward", {{"gold", 4}, {"skill_card", row.card}, {"skill_card_count", row.count}}}});
        EXPECT_EQ(l.kinds(), row.kinds);
    }
    // A payout registers the card's icon for the life of the layer.
    log_line::TestSink quiet;
    Layer l(pack.files.get());
    // Before the payout the layer knows no path for this card. The payout has to register it, and
    // the count becomes the amount of the row.
    EXPECT_EQ(l.p->icon_path("card:skill_07"), "");
    l.send("result", {{"stage", 1}, {"success", true}, {"skill_card", "skill_07"}, {"skill_card_count", 2}});
    EXPECT_EQ(l.p->icon_path("card:skill_07"), "assets/presentation/icons/skill_07.png");
    EXPECT_DOUBLE_EQ(l.p->gain_rows().back().amount, 2);
}

// Hiding affects only the drawing. If the rows stood still meanwhile, old gains would appear when
// the feed is shown again.
TEST(GainFeed, AHiddenFeedStillAgesItsRows) {
    Layer l;
    l.p->hide_gain_feed = true;
    l.kill_gold(10);
    l.step();
    EXPECT_EQ(count(l.picture(), DrawKind::Quad), 0);
    // With the first step the row is 2.017 s old and still there; after 0.21 s more it is gone.
    l.run(2.0);
    ASSERT_EQ(l.p->gain_rows().size(), 1u);
    l.run(0.21);
    EXPECT_TRUE(l.p->gain_rows().empty());
    l.p->hide_gain_feed = false;
    // The same layer draws again once the feed is shown, so hiding leaves nothing behind.
    l.kill_gold(10);
    l.step();
    EXPECT_EQ(count(l.picture(), DrawKind::Quad), 2) << "the row's shade and its accent strip";
}

// Over the last 0.45 s of the beat the veil closes as 1 - beat / 0.45: at 0.225 it is half closed,
// and above 0.45 it stays open.
TEST(EncounterVeil, TheFieldClearBeatClosesTheVeil) {
    struct Row {
        double beat;
        double veil;
    };
    const Row rows[] = {{1.6, 0.0}, {0.45, 0.0}, {0.225, 0.5}, {1e-6, 1.0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.beat);
        Layer l;
        l.combat.field_clear_beat = row.beat;
        // A step of no time reads the veil from the beat alone, with no fading mixed in.
        l.step(0.0);
        EXPECT_NEAR(l.p->veil, row.veil, 1e-5);
    }
    // The beat over (the restart comes next), the veil lifts again.
    Layer l;
    l.combat.field_clear_beat = 0.1;
    // With 0.1 s left the veil stands at 1 - 0.1 / 0.45, about 0.78.
    l.step();
    l.combat.field_clear_beat = 0.0;
    const double closed = l.p->veil;
    // It lifts from where it stood, not from fully closed: 0.1 s takes off 0.1 / 0.55, about 0.18.
    l.step(0.1);
    EXPECT_NEAR(l.p->veil, closed - 0.1 / 0.55, 1e-9);
}

// The veil is raised when the mode changes and one of the two modes is the boss fight.
TEST(EncounterVeil, EnteringOrLeavingABossFightFadesIn) {
    Layer l;
    // This step also records the mode that the next one is compared with.
    l.step();
    EXPECT_DOUBLE_EQ(l.p->veil, 0.0) << "the first step knows no mode before it";
    l.combat.mode = FightMode::Boss;
    // With no time passing the veil can be read at exactly 1, before it starts to lift.
    l.step(0.0);
    EXPECT_DOUBLE_EQ(l.p->veil, 1.0);
    l.run(0.55);
    EXPECT_NEAR(l.p->veil, 0.0, 1e-9);
    l.combat.mode = FightMode::Dungeon;
    l.step(0.0);
    EXPECT_DOUBLE_EQ(l.p->veil, 1.0) << "leaving the boss";
    // Long enough for the veil to be fully open again, so the next reading belongs to the next
    // change.
    l.run(0.6);
    l.combat.mode = FightMode::Trial;
    l.step(0.0);
    EXPECT_DOUBLE_EQ(l.p->veil, 0.0) << "between two modes that are no boss";
}

// The fade-out follows the restart timer, not the age of the banner. Its opacity is 1 minus the
// timer over 0.6.
TEST(EncounterTiming, TheFadeOutOverridesABanner) {
    Layer l;
    l.send("result", {{"stage", 1}, {"success", true}, {"gold", 10}});
    // Two seconds to go is more than the fade takes, so the victory banner stays for now.
    l.combat.finish_stage(true, 2.0);
    l.step();
    EXPECT_EQ(l.p->state, PS::Victory);
    l.combat.restart_timer = 0.6;
    l.step();
    EXPECT_EQ(l.p->state, PS::FadeOut);
    EXPECT_NEAR(l.p->opacity, 0.0, 1e-9);
    // 1 - 0.15 / 0.6 = 0.75.
    l.combat.restart_timer = 0.15;
    l.step();
    EXPECT_NEAR(l.p->opacity, 0.75, 1e-9);
    // The state was entered on the step before with an age of zero. Entering it again on this step
    // would have put the age back to zero.
    EXPECT_NEAR(l.p->age, 1.0 / 60.0, 1e-9) << "entered once, not again";
    // A timer below zero must not push the opacity above 1.
    l.combat.restart_timer = -1.0;
    l.step();
    EXPECT_DOUBLE_EQ(l.p->opacity, 1.0);
    // The restart's boundary ends it.
    l.send("stage_boundary", {{"stage", 1}});
    EXPECT_EQ(l.p->state, PS::Field);
}

// Brings a veil, a feed row and a boss warning into the middle of their course, then pauses the
// fight and compares the whole snapshot.
TEST(EncounterTiming, NothingAgesWhileThePauseHolds) {
    Layer l;
    l.send("stage_boundary", {});
    // The second boundary is the one that raises the veil; the first only starts the layer.
    l.send("stage_boundary", {});
    l.kill_gold(10);
    l.combat.mode = FightMode::Boss;
    l.send("terminal_enter", {{"stage", 1}, {"boss_id", "a"}});
    // After 0.2 s all three are under way and none has ended.
    l.run(0.2);
    const Dict before = l.p->snapshot();
    const double veil = l.p->veil;
    l.combat.paused = true;
    // Three seconds would outlast the warning, the row and the veil if one of them kept running.
    l.run(3.0);
    EXPECT_EQ(l.p->snapshot(), before);
    EXPECT_DOUBLE_EQ(l.p->veil, veil);
    l.combat.paused = false;
    // One step after the pause the age moves on from where it stopped.
    l.step();
    EXPECT_GT(l.p->age, json::num(before, "age"));
}

// Runs the same two events with full and with reduced effects. The states keep their times; only
// the strength of what is drawn changes.
TEST(EncounterTiming, LowEffectsDropThePulseAndLowerTheFlash) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced);
        Layer l;
        l.send("field_cycle_complete", {{"stage", 1}, {"cycle", 1}});
        // The middle of the 0.6 s pulse, where it reaches its peak of 0.25.
        l.run(0.3, reduced);
        EXPECT_NEAR(l.p->opacity, reduced ? 0.0 : 0.25, 1e-9);
        l.run(0.31, reduced);
        EXPECT_EQ(l.p->state, PS::Field);

        l.combat.mode = FightMode::Boss;
        l.send("terminal_enter", {{"stage", 1}, {"boss_id", "x"}});
        // The flash is strongest at the start, so the picture is taken with no time passed. The
        // change of mode raises the veil too, but in another colour, so the search does not find
        // it.
        l.step(0.0, reduced);
        const float peak = reduced ? 0.3f : 0.42f;
        EXPECT_EQ(fills(l.picture(), Color(0.06f, 0.0f, 0.05f, peak)).size(), 1u);
        // The search includes alpha, so it shows that nothing is filled at the peak strength any
        // more.
        l.run(0.6, reduced);
        EXPECT_TRUE(fills(l.picture(), Color(0.06f, 0.0f, 0.05f, peak)).empty());
    }
}

// The opacity stays at zero although something is drawn: the outline on the gauge does not use it.
TEST(EncounterTiming, AWaveClearOutlinesTheGaugeWithoutAPulse) {
    Layer l;
    l.p->field_gauge_rect = Rect2(100, 150, 300, 20);
    l.send("wave_clear", {{"stage", 1}, {"wave", 2}});
    l.run(0.1);
    EXPECT_DOUBLE_EQ(l.p->opacity, 0.0);
    const DrawList &pic = l.picture();
    ASSERT_EQ(count(pic, DrawKind::RectOutline), 1);
    for (const DrawCommand &cmd : pic.commands) {
        if (cmd.kind == DrawKind::RectOutline) {
            EXPECT_EQ(cmd.rect, Rect2(100, 150, 300, 20));
        }
    }
    // 0.26 s in total, just over the 0.25 s of the outline.
    l.run(0.16);
    EXPECT_EQ(l.p->state, PS::Field);
}

// Each row parses one text and compares the values, the number of warnings and the key that a
// warning names. A bad value falls back alone, and the others are still taken from the text.
TEST(EncounterPolicy, UnusableValuesFallBackWithOneWarningEach) {
    struct Row {
        const char *name;
        std::optional<std::string> text;
        int warnings;
        std::string named;
        EncounterPolicy want;
    };
    // These values all differ from the defaults, so a value that was not read would show.
    const std::string full = R"({"fade_seconds": 0.8, "warning_seconds": 2, "victory_seconds": 1.5,
        "field_cycle_seconds": 0.7, "field_cycle_peak_alpha": 0.4, "wave_clear_seconds": 0.3})";
    // An empty policy means the defaults. A file that cannot be used at all gives one warning, not
    // one for each key. The wave time may be left out without a warning, but 1e999 is beyond a
    // double and is refused. A peak of 3 is lowered to 1 without a warning.
    const Row rows[] = {
        {"the whole file", full, 0, "", {0.8, 2.0, 1.5, 0.7, 0.4, 0.3}},
        {"no file", std::nullopt, 1, "encounter_presentation.json", {}},
        {"no JSON", "{fade", 1, "encounter_presentation.json", {}},
        {"a zero",
         R"({"fade_seconds": 0, "warning_seconds": 1.6, "victory_seconds": 1,
            "field_cycle_seconds": 0.6, "field_cycle_peak_alpha": 0.25})",
         1,
         "fade_seconds",
         {}},
        {"a negative",
         R"({"fade_seconds": 0.6, "warning_seconds": -2, "victory_seconds": 1,
            "field_cycle_seconds": 0.6, "field_cycle_peak_alpha": 0.25})",
         1,
         "warning_seconds",
         {}},
        {"a text",
         R"({"fade_seconds": 0.6, "warning_seconds": 1.6, "victory_seconds": "1",
            "field_cycle_seconds": 0.6, "field_cycle_peak_alpha": 0.25})",
         1,
         "victory_seconds",
         {}},
        {"a required key missing",
         R"({"fade_seconds": 0.6, "warning_seconds": 1.6, "victory_seconds": 1,
            "field_cycle_peak_alpha": 0.25})",
         1,
         "field_cycle_seconds",
         {}},
        {"a peak above one is one",
         R"({"fade_seconds": 0.6, "warning_seconds": 1.6, "victory_seconds": 1,
            "field_cycle_seconds": 0.6, "field_cycle_peak_alpha": 3, "wave_clear_seconds": 1e999})",
         1,
         "wave_clear_seconds",
         {0.6, 1.6, 1.0, 0.6, 1.0, 0.25}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        log_line::TestSink sink;
        const EncounterPolicy got = parse_encounter_policy(row.text);
        // The count is exact, so a warning too many fails as well.
        EXPECT_EQ(int(sink.lines().size()), row.warnings);
        if (!row.named.empty()) {
            EXPECT_TRUE(sink.contains(row.named));
        }
        EXPECT_DOUBLE_EQ(got.fade_seconds, row.want.fade_seconds);
        EXPECT_DOUBLE_EQ(got.warning_seconds, row.want.warning_seconds);
        EXPECT_DOUBLE_EQ(got.victory_seconds, row.want.victory_seconds);
        EXPECT_DOUBLE_EQ(got.field_cycle_seconds, row.want.field_cycle_seconds);
        EXPECT_DOUBLE_EQ(got.field_cycle_peak_alpha, row.want.field_cycle_peak_alpha);
        EXPECT_DOUBLE_EQ(got.wave_clear_seconds, row.want.wave_clear_seconds);
    }
}

// Zeros are the values that would lead to a division by zero in the pulse and the fade.
TEST(EncounterPolicy, ABrokenFileNeverPutsANumberlessOpacityOnScreen) {
    Pack pack(R"({"fade_seconds": 0, "warning_seconds": 0, "victory_seconds": 0,
        "field_cycle_seconds": 0, "field_cycle_peak_alpha": 0, "wave_clear_seconds": 0})");
    log_line::TestSink sink;
    // Made after the sink, so that the warnings logged while the layer reads its policy are
    // caught: one for each of the six keys.
    Layer l(pack.files.get());
    EXPECT_EQ(sink.lines().size(), 6u);
    l.send("field_cycle_complete", {{"stage", 1}, {"cycle", 1}});
    // Half way through the default pulse, where a duration of zero would have spoiled the opacity.
    l.run(0.3);
    EXPECT_TRUE(std::isfinite(l.p->opacity));
    EXPECT_TRUE(all_finite(l.picture()));
    // No time is left before the restart, so the fade is entered at its end, with the opacity
    // already at 1.
    l.combat.finish_stage(false, 0.0);
    l.step();
    EXPECT_EQ(l.p->state, PS::FadeOut);
    EXPECT_DOUBLE_EQ(l.p->opacity, 1.0);
    EXPECT_TRUE(all_finite(l.picture()));
}

// The value alone would not tell the file from the fallback, since both are 1.6. The empty log
// does.
TEST(EncounterPolicy, TheShippedFileNeedsNoFallback) {
    PackFileSystem shipped(DRAVIK_PACK_DIR);
    log_line::TestSink sink;
    const EncounterPolicy got = read_encounter_policy(&shipped);
    EXPECT_TRUE(sink.lines().empty());
    EXPECT_DOUBLE_EQ(got.warning_seconds, 1.6);
}

// Counts repaints through idle, showing and idle again. A redraw too few would leave an old
// picture standing, and one too many would cost time on each frame.
TEST(EncounterRedraw, ThePictureStandsWhileNothingShows) {
    Layer l;
    // Does not use the helper that takes a picture, because that one forces a redraw and would
    // hide what is measured here.
    auto frame = [&](double dt = 0.05) {
        l.step(dt);
        l.p->update_draw_list();
        return l.p->repaints();
    };
    const int first = frame();
    EXPECT_GE(first, 1) << "the first step draws";
    EXPECT_EQ(frame(), first);
    EXPECT_EQ(frame(), first);
    l.kill_gold(3);
    int n = frame();
    EXPECT_GT(n, first);
    // Showing, it redraws every step, the one that ends the showing too; then never.
    int before = n;
    // 60 steps of 0.05 s are 3 s, more than a row lives. The bound keeps the loop from running on
    // if the row stayed.
    for (int i = 0; i < 60 && !l.p->gain_rows().empty(); ++i) {
        before = n;
        n = frame();
        // The step that removes the row is counted too. Without that redraw the last row would
        // stay on the screen.
        EXPECT_EQ(n, before + 1);
    }
    ASSERT_TRUE(l.p->gain_rows().empty());
    const int ended = n;
    EXPECT_EQ(frame(), ended);
    EXPECT_EQ(frame(), ended);
    // The gauge moves: one redraw.
    l.p->field_gauge_rect = Rect2(10, 10, 100, 12);
    // Only the change of the rectangle asks for a drawing; the next step finds it unchanged.
    EXPECT_EQ(frame(), ended + 1);
    EXPECT_EQ(frame(), ended + 1);
}

// At a scale of 2 the feed starts 80 units below the top of the arena, 200 + 160 = 360. The
// reserved height is three rows of 42.
TEST(FeedLayout, RowsSitBelowTheArenaTopOrTheHud) {
    Layer l;
    l.kill_gold(5);
    l.step(0.5); // slid in
    EXPECT_FLOAT_EQ(l.p->feed_layout().scale, 2.0f);
    EXPECT_FLOAT_EQ(l.p->feed_layout().top, 360.0f);
    EXPECT_FLOAT_EQ(l.p->feed_layout().left, 12.0f);
    EXPECT_FLOAT_EQ(l.p->feed_layout().width, 224.0f);
    EXPECT_FLOAT_EQ(l.p->feed_floor(), 360.0f + 126.0f);
    // Finds the top of the first quad drawn. When there is none it gives -1, which no expected
    // place equals.
    auto quad_top = [&]() -> float {
        for (const DrawCommand &cmd : l.picture().commands)
            if (cmd.kind == DrawKind::Quad)
                return cmd.rect.top();
        return -1.0f;
    };
    EXPECT_FLOAT_EQ(quad_top(), 360.0f);
    // A HUD reaching lower pushes the feed down to 6 scaled units under it.
    l.p->hud_floor = 400.0f;
    // 400 + 6 * 2 = 412, which is below 360 and therefore wins.
    EXPECT_FLOAT_EQ(l.p->feed_layout().top, 412.0f);
    EXPECT_FLOAT_EQ(quad_top(), 412.0f);
    EXPECT_FLOAT_EQ(l.p->feed_floor(), 412.0f + 126.0f);
}

// What is drawn depends on the room, but the reserved floor does not, so a layout that relies on
// it does not jump.
TEST(FeedLayout, ANarrowArenaDrawsNoRowsButReservesThree) {
    Layer l;
    l.arena = Rect2(0, 200, 720, 190); // top 360, bottom 390: not one row of 42
    // Between 360 and 390 - 16 there are 14 units, far less than one row.
    l.kill_gold(5);
    l.step();
    EXPECT_EQ(l.p->feed_layout().fit, 0);
    EXPECT_EQ(count(l.picture(), DrawKind::Quad), 0);
    EXPECT_FLOAT_EQ(l.p->feed_floor(), 360.0f + 126.0f);
    // Without a width there is no layout, and nothing is reserved either.
    l.arena = Rect2(0, 200, 0, 600);
    l.step();
    EXPECT_FLOAT_EQ(l.p->feed_floor(), 0.0f);
    EXPECT_TRUE(l.picture().empty()) << "an arena without width draws nothing";
    // Room for two: the newest two of three rows, oldest at the top.
    l.arena = Rect2(0, 200, 720, 260); // top 360, two rows of 42 before 460 - 16
    // Two more kinds make three rows for a room of 460 - 16 - 360 = 84, exactly two rows of 42.
    l.send("normal_xp_gain", {{"source", "normal_kill"}, {"amount", 1}});
    l.send("oath_sigil_gain", {{"amount", 1}});
    l.step();
    ASSERT_EQ(l.p->feed_layout().fit, 2);
    // Each row has one disc, so the centres of the discs give the rows in drawing order.
    std::vector<float> tops;
    for (const DrawCommand &cmd : l.picture().commands)
        if (cmd.kind == DrawKind::Circle)
            tops.push_back(cmd.rect.center().y);
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_LT(tops[0], tops[1]);
}

// Starts at 13 times the scale and goes down until the text fits or the floor is reached. The
// floor is 9 times the scale, but at least 8: at 0.85 it would be 7.65.
TEST(FeedLayout, TheNumberShrinksToItsRoomDownToAFloor) {
    struct Row {
        float scale;
        int chars;
        float room;
        int size;
    };
    // Fixed metrics: a character is half the size wide.
    const Row rows[] = {
        {1.0f, 4, 100.0f, 13},  // 26 wide: fits at the start size
        {1.0f, 10, 100.0f, 13}, // 65 of 82: fits
        {1.0f, 14, 100.0f, 11}, // 91 > 82 at 13, 84 at 12, 77 at 11
        {1.0f, 40, 100.0f, 9},  // never fits: stops at the floor of 9
        {2.0f, 8, 189.0f, 26},  // 104 of 155
        {2.0f, 40, 189.0f, 18}, // floor 18 at a scale of 2
        {0.85f, 40, 60.0f, 8},  // the floor is never below 8
    };
    Layer l;
    const FontRef font = l.screen.ui.theme().default_font;
    ASSERT_TRUE(font);
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.chars) + " chars at " + std::to_string(row.scale));
        const std::string text(size_t(row.chars), '8');
        // The width is asked for at each size tried, so the function needs no font of its own.
        EXPECT_EQ(EncounterPresentation::fit_gain_size(row.scale, row.room,
                                                       [&](int px) { return font->string_width(text, px); }),
                  row.size);
    }
    // Drawn: a full number in a row of scale 2 (room 174) comes down to its floor of 18.
    auto sizes = [&] {
        std::vector<float> out;
        for (const DrawCommand &cmd : l.picture().commands)
            if (cmd.kind == DrawKind::Text)
                out.push_back(cmd.rect.size.y);
        return out;
    };
    l.kill_gold(1234);
    l.step(0.5);
    ASSERT_FALSE(sizes().empty());
    // The short number is drawn at the full size of 26 and is the measure for the long one.
    const float short_height = sizes().back();
    l.abbreviate = false;
    // The row is half a second old and still grows, so subtracting the first amount makes the
    // total exactly 123456789012.
    l.kill_gold(123456789012.0 - 1234);
    l.step(0.5);
    ASSERT_FALSE(sizes().empty());
    EXPECT_NEAR(sizes().back() / short_height, 18.0f / 26.0f, 0.02f);
}

// Checks the edges of the boss banner around its line at 428, then the two extents of the veil.
TEST(EncounterPicture, BannersAndVeilLandWhereTheyShould) {
    Layer l;
    l.p->full_screen = false;
    l.combat.mode = FightMode::Boss;
    l.send("terminal_enter", {{"stage", 1}, {"boss_id", "a"}});
    // Past the opening flash and well before the warning ends.
    l.run(0.7);
    const DrawList &warning = l.picture();
    const float y = 200 + 0.38f * 600;
    const std::vector<Rect2> band = fills(warning, Color(0.035f, 0.04f, 0.04f, 0.84f));
    ASSERT_EQ(band.size(), 1u);
    // The band runs from 391 to 461.
    expect_near(band.front(), Rect2(0, y - 37, 720, 70));
    const std::vector<Rect2> red = fills(warning, Color::bytes(0xb9, 0x5b, 0x49));
    ASSERT_EQ(red.size(), 2u);
    // The strips lie inside the band: the first on its upper edge, the second from 459 to 461 on
    // its lower edge.
    expect_near(red[0], Rect2(0, y - 37, 720, 2));
    expect_near(red[1], Rect2(0, y + 31, 720, 2));
    EXPECT_GE(count(warning, DrawKind::Text), 1);

    // The veil down to the arena's bottom, or over the whole screen.
    l.combat.mode = FightMode::Field;
    // Leaving the boss fight closes the veil, and a step of no time keeps it there for the two
    // pictures.
    l.step(0.0);
    ASSERT_DOUBLE_EQ(l.p->veil, 1.0);
    // Ends at 200 + 600 = 800, so what lies below the arena stays uncovered.
    EXPECT_EQ(fills(l.picture(), Color(0.015f, 0.018f, 0.019f, 1.0f)).front(), Rect2(0, 0, 720, 800));
    l.p->full_screen = true;
    EXPECT_EQ(fills(l.picture(), Color(0.015f, 0.018f, 0.019f, 1.0f)).front(), Rect2(Vec2(), l.p->size()));
    EXPECT_EQ(l.p->veil_rect(), Rect2(Vec2(), l.p->size()));
}

TEST(EncounterPicture, RowsShowTheirPackagedIconsOrOnlyTheirDisc) {
    // The build's pack has the gain icons artgen draws; the scratch pack has none.
    PackFileSystem shipped(DRAVIK_PACK_DIR);
    Pack bare;
    SystemClock clock;
    // The same two gains are drawn from both packs, so any difference in the picture comes from
    // the art.
    for (FileSystem *root :
         {static_cast<FileSystem *>(&shipped), static_cast<FileSystem *>(bare.files.get())}) {
        const bool art = root == &shipped;
        SCOPED_TRACE(art ? "shipped" : "bare");
        log_line::TestSink quiet;
        // Declared before the layer, so that it outlives the layer that draws from it.
        ResourceCache cache(*root, clock);
        Layer l(root);
        l.screen.tree.set_service(&cache);
        l.kill_gold(5);
        l.send("normal_xp_gain", {{"source", "normal_kill"}, {"amount", 2}});
        l.step();
        const DrawList &pic = l.picture();
        // The disc belongs to the row and is drawn under the icon too, so its count is the same in
        // both packs.
        EXPECT_EQ(count(pic, DrawKind::Circle), 2);
        EXPECT_EQ(count(pic, DrawKind::Texture), art ? 2 : 0);
        EXPECT_GE(count(pic, DrawKind::Text), 2) << "the numbers show either way";
        // The tree holds only a pointer to the cache, so the pointer is withdrawn before both go
        // out of scope.
        l.screen.tree.set_service<ResourceCache>(nullptr);
    }
}

// Compares the icons by outline and by average colour, so that each pair can be told apart by
// either.
TEST(EncounterPicture, TheSevenGainIconsAreDrawnApart) {
    PackFileSystem shipped(DRAVIK_PACK_DIR);
    // Used only to turn a kind into a path. The gain kinds have theirs without a payout, unlike
    // the cards.
    EncounterPresentation layer;
    std::vector<Image> icons;
    std::vector<Color> means;
    for (std::string_view kind : EncounterPresentation::GAIN_KINDS) {
        SCOPED_TRACE(std::string(kind));
        const std::string path = layer.icon_path(kind);
        const auto bytes = shipped.read_text(path);
        ASSERT_TRUE(bytes) << path;
        const std::optional<Image> image = Image::decode(*bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), 32);
        EXPECT_EQ(image->height(), 32);
        Color sum(0, 0, 0, 0);
        // Only pixels more than half opaque count, so soft edges and the empty ground do not
        // affect the average.
        int opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (const Color c = image->get_pixel(x, y); c.a > 0.5f) {
                    sum = Color(sum.r + c.r, sum.g + c.g, sum.b + c.b, 1);
                    ++opaque;
                }
        EXPECT_GT(opaque, 100) << "a shape, not a speck";
        EXPECT_LT(opaque, 32 * 32) << "a shape, not a square";
        means.push_back(Color(sum.r / float(opaque), sum.g / float(opaque), sum.b / float(opaque)));
        icons.push_back(*image);
    }
    // The second index starts after the first, so each pair is compared once and no icon with
    // itself.
    for (size_t a = 0; a < icons.size(); ++a)
        for (size_t b = a + 1; b < icons.size(); ++b) {
            // Counts the pixels that are solid in one icon and not in the other. 40 of 1024 is a
            // small but visible part.
            int shape_differs = 0;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    shape_differs +=
                        (icons[a].get_pixel(x, y).a > 0.5f) != (icons[b].get_pixel(x, y).a > 0.5f);
            const float colour_gap = std::abs(means[a].r - means[b].r) + std::abs(means[a].g - means[b].g) +
                                     std::abs(means[a].b - means[b].b);
            // Both conditions must hold: another shape in the same colour fails, and so does the
            // same shape in another colour.
            EXPECT_GT(shape_differs, 40) << a << " and " << b << " share a shape";
            EXPECT_GT(colour_gap, 0.08f) << a << " and " << b << " share a colour";
        }
}

// The rows in the snapshot are cleared on purpose; the layer must still have its own row
// afterwards.
TEST(EncounterPicture, ASnapshotIsAReadOnlyCopy) {
    Layer l;
    l.kill_gold(12);
    Dict snap = l.p->snapshot();
    EXPECT_EQ(json::text(snap, "state"), "field");
    ASSERT_EQ(json::list(snap, "gain_rows").size(), 1u);
    json::list_mut(snap, "gain_rows").clear();
    EXPECT_EQ(l.p->gain_rows().size(), 1u);
}

} // namespace
