// The reward sheet on the real game screen, headless: the queue and its callbacks (confirm, bonus,
// shortcut, the back request, a dead owner, a sheet presented from a callback or while a tile's
// detail window is open), the grid and its pool, the tiles' numbers and glows, the timeline and its
// sounds, the purchase look and the way back to the normal one, and shots probed at the tile rim and
// the gold plate. Time moves only through `advance` and `skip`; sounds are read from the recording
// mixer.

#include "base/log.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "shell/main_screen.h"
#include "skills/skill_rarity.h"
#include "ui/gold_plate.h"
#include "ui/proto_audio.h"
#include "ui/reward_reveal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace game_run;
namespace rr = reward_reveal;

namespace {

// Leaves the rarity key out when none is given, so the tier then comes from the row's type alone.
Dict row(std::string type, double amount, std::string rarity = "") {
    Dict r{{"type", type}, {"amount", amount}};
    if (!rarity.empty())
        r["rarity"] = rarity;
    return r;
}

// The amounts run 10, 11, 12 and so on, so rows of one type can still be told apart.
List rows_of(int n, std::string type = "ash_iron") {
    List rows;
    for (int i = 0; i < n; ++i)
        rows.push_back(row(type, 10 + i));
    return rows;
}

Color rarity_color(std::string_view rarity) {
    // The colour is packed as red, green, blue from the high byte to the low one, and the shifts
    // take it apart.
    const uint32_t rgb = skill_rarity::color(rarity);
    return Color::bytes(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

// Works on channels from 0 to 1 and ignores alpha. The default 0.03 allows a difference of about 7
// out of 255.
bool near_color(Color a, Color b, float tolerance = 0.03f) {
    return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance &&
           std::abs(a.b - b.b) < tolerance;
}

// The callback holds its own copy of the name but only a pointer to the log, so the vector must
// still exist when the sheet closes.
ResultSheet named(std::string name, std::vector<std::string> *log, List rewards = {}) {
    ResultSheet spec;
    spec.name = name;
    spec.rewards = std::move(rewards);
    spec.on_close = [log, name] { log->push_back(name); };
    return spec;
}

} // namespace

// The host has a single reward sheet that shows one result at a time and queues the rest. The
// tests drive it through its own methods and read the outcome from the callback log, its nodes and
// the mixer's cues.
class RewardSheet : public ::testing::Test {
protected:
    void SetUp() override {
        run_ = std::make_unique<GameRun>(data_.str(), DRAVIK_PACK_DIR, nullptr, &clock_);
        create(*run_);
        // The start-up's own sheets and sounds are not this test's.
        if (RewardRevealSheet *s = rr::sheet(host()))
            while (s->showing())
                s->_confirm();
        // Comes after the start-up sheets have been confirmed, because confirming makes a sound
        // too and would spoil the counts.
        mixer()->forget_cues();
    }
    MainScreen &host() { return run_->screen(); }
    ProtoAudio *mixer() { return host().audio_mixer(); }
    // Returns the same sheet whether the result starts at once or waits in the queue, so a test
    // can keep the first reference and go on using it after later calls.
    RewardRevealSheet &present(ResultSheet spec) {
        RewardRevealSheet *s = rr::present(host(), std::move(spec));
        EXPECT_TRUE(s);
        return *s;
    }
    // Counts since the last forget_cues(), not since the last call.
    int cue_count(std::string_view cue) {
        const auto &cues = mixer()->cues();
        return int(std::count(cues.begin(), cues.end(), cue));
    }
    // Null when the name is missing and also when the node is of another type.
    template <class T = Control> T *node(RewardRevealSheet &s, std::string_view name) {
        return dynamic_cast<T *>(s.find(name));
    }
    // A node counts as shown only when its ancestors are visible too, and a missing node counts as
    // not shown.
    bool shown(RewardRevealSheet &s, std::string_view name) {
        auto *c = node<CanvasItem>(s, name);
        return c && c->is_visible_in_tree();
    }

    // run_ is declared last and so destroyed first, while the clock and the folder it was given
    // still exist.
    Scratch data_;
    ManualClock clock_;
    std::unique_ptr<GameRun> run_;
};

TEST_F(RewardSheet, SheetsQueueAndEachCallbackRunsBeforeTheNextStarts) {
    std::vector<std::string> closed;
    RewardRevealSheet &s = present(named("first", &closed));
    ResultSheet second = named("second", &closed);
    // Replaces the plain logging callback with one that presents another sheet while the confirm
    // is still being handled.
    second.on_close = [&] {
        closed.push_back("second");
        EXPECT_FALSE(s.showing()) << "the callback runs after the sheet closed";
        // A sheet presented from a callback comes before the ones already waiting.
        rr::present(host(), named("from_callback", &closed));
    };
    present(std::move(second));
    present(named("third", &closed));
    // Only second and third wait; the sheet on show has already left the queue.
    EXPECT_EQ(s._queue().size(), 2u);
    EXPECT_EQ(s.spec().name, "first");

    s._confirm();
    EXPECT_EQ(closed, std::vector<std::string>{"first"});
    ASSERT_TRUE(s.showing());
    EXPECT_EQ(s.spec().name, "second");
    EXPECT_EQ(cue_count("confirm"), 1);

    s._confirm();
    EXPECT_EQ(s.spec().name, "from_callback");
    // Only third is left waiting, which shows that the sheet from the callback was put in front of
    // it.
    EXPECT_EQ(s._queue().size(), 1u);
    s._confirm();
    EXPECT_EQ(s.spec().name, "third");
    s._confirm();
    EXPECT_EQ(closed, (std::vector<std::string>{"first", "second", "from_callback", "third"}));
    EXPECT_FALSE(s.showing());
    EXPECT_FALSE(rr::is_open(host()));
    // Built once, kept hidden for the next result.
    EXPECT_EQ(rr::prebuild(host()), &s);
}

TEST_F(RewardSheet, TheBonusRunsItsCallAndAShortcutOnlyNavigates) {
    std::vector<std::string> closed;
    ResultSheet doubled = named("boss_win", &closed, List{row("gold", 500)});
    bool bonus_called = false;
    doubled.bonus = ResultSheet::Bonus{"x3", "", [&] { bonus_called = true; }};
    RewardRevealSheet &s = present(std::move(doubled));
    // A waiting sheet, so the test can see that taking the bonus moves the queue on just as a
    // confirm does.
    present(named("after", &closed));
    auto *bonus = node<Button>(s, "RevealBonus");
    ASSERT_TRUE(bonus && bonus->is_visible());
    EXPECT_EQ(bonus->text(), "x3");
    EXPECT_TRUE(bonus->find_child("RedDot"));
    EXPECT_TRUE(bonus->disabled()) << "the buttons wait for the reveal";
    // Jumps to the end of the reveal, where the buttons become enabled.
    s.skip();
    EXPECT_FALSE(bonus->disabled());
    s._take_bonus();
    EXPECT_TRUE(bonus_called);
    EXPECT_TRUE(closed.empty()) << "the bonus runs instead of on_close";
    EXPECT_EQ(s.spec().name, "after");
    // The button node is reused from sheet to sheet, so one without a bonus has to hide it again.
    EXPECT_FALSE(bonus->is_visible());

    ResultSheet failed = named("dungeon_result", &closed);
    failed.shortcuts = true;
    failed.outcome = "defeat";
    // Closes "after", which logs its name. The log is cleared next, so the emptiness check further
    // down speaks only for the defeat sheet.
    s._confirm();
    closed.clear();
    present(std::move(failed));
    auto *go = node<Button>(s, "RevealGo_skill");
    ASSERT_TRUE(go) << "the defeat panel's help rows give the shortcuts";
    EXPECT_EQ(go->custom_minimum_size(), RewardRevealSheet::SHORTCUT_SIZE);
    // A shortcut closes the sheet and changes the page without running on_close.
    s._go("skill");
    EXPECT_FALSE(s.showing());
    EXPECT_TRUE(closed.empty());
    EXPECT_EQ(host().page_index(), 2);
}

TEST_F(RewardSheet, TheBackRequestConfirms) {
    std::vector<std::string> closed;
    present(named("back", &closed, List{row("gold", 20)}));
    // Goes through the game's back handling and not through _confirm(), yet must give the same
    // callback and the same single sound.
    run_->back();
    EXPECT_EQ(closed, std::vector<std::string>{"back"});
    EXPECT_EQ(cue_count("confirm"), 1);
    EXPECT_FALSE(rr::is_open(host()));
}

TEST_F(RewardSheet, ACallbackWhoseOwnerHasGoneIsLoggedAndTheQueueGoesOn) {
    // Has to exist before the confirm, since it can catch only what is logged during its lifetime.
    log_line::TestSink sink;
    std::vector<std::string> closed;
    auto *owner = host().make_child<Control>("ShortLivedOwner");
    ResultSheet orphan = named("mail_claim", &closed);
    // A NodeRef does not keep the node alive. It lets the sheet find out at closing time whether
    // the owner is still there.
    orphan.owner = NodeRef(owner);
    RewardRevealSheet &s = present(std::move(orphan));
    present(named("next", &closed));
    // remove_child hands the node's ownership back and reset() destroys it at once, so the owner
    // is gone before the confirm.
    host().remove_child(owner).reset();
    // The callback may refer to things that died with its owner, so it is skipped and logged. The
    // queue must move on all the same, or the next sheet would never show.
    s._confirm();
    EXPECT_TRUE(closed.empty());
    EXPECT_TRUE(sink.contains("RewardReveal: on_close died with its owner: mail_claim"));
    ASSERT_TRUE(s.showing());
    EXPECT_EQ(s.spec().name, "next");
}

TEST_F(RewardSheet, ASheetPresentedWhileATileIsInspectedWaitsAndBothCallbacksRun) {
    std::vector<std::string> closed;
    RewardRevealSheet &s = present(named("inspected", &closed, List{row("gold", 750)}));
    s._tile_tap(0);
    EXPECT_TRUE(s.showing()) << "a tap during the reveal only skips it";
    EXPECT_TRUE(s.complete());
    // The reveal is complete now, so the same tap that only skipped before opens the detail
    // window.
    s._tile_tap(0);
    ASSERT_TRUE(host().overlay()) << "the reward's detail window";
    EXPECT_TRUE(s.inspecting());
    // While the window is up the sheet is hidden and does not count as open. inspecting() is what
    // tells this state from a closed sheet.
    EXPECT_FALSE(rr::is_open(host()));

    // The new result has to wait although the sheet does not count as open. Starting it here would
    // replace the inspected one and lose its callback.
    present(named("arrived", &closed));
    EXPECT_FALSE(s.showing()) << "never started on the hidden sheet";
    EXPECT_EQ(s._queue().size(), 1u);
    // The back request closes the detail window first. The inspected sheet then returns and still
    // needs its own confirm.
    run_->back();
    EXPECT_FALSE(host().overlay());
    ASSERT_TRUE(s.showing());
    EXPECT_EQ(s.spec().name, "inspected");
    s._confirm();
    EXPECT_EQ(s.spec().name, "arrived");
    s._confirm();
    EXPECT_EQ(closed, (std::vector<std::string>{"inspected", "arrived"}));
}

TEST_F(RewardSheet, TheGridSplitsItsRowsAndThePoolGrowsOnlyWhenNeeded) {
    std::vector<std::string> closed;
    RewardRevealSheet &s = present(named("few", &closed, rows_of(3)));
    EXPECT_EQ(s.pool_size(), RewardRevealSheet::POOL);
    auto *grid = node<GridContainer>(s, "RevealGrid");
    ASSERT_TRUE(grid);
    // Three rows stay on one line of three, while 16 rows and 7 rows both use four columns.
    EXPECT_EQ(grid->columns(), 3);
    s._confirm();

    present(named("many", &closed, rows_of(16)));
    EXPECT_EQ(s.pool_size(), 16);
    EXPECT_EQ(grid->columns(), 4);
    EXPECT_EQ(grid->child_count(), 16);
    // NodeRefs and not raw pointers, because they can be asked later whether the tile is still
    // alive.
    std::vector<NodeRef> tiles;
    for (Control *tile : s.tile_nodes())
        tiles.emplace_back(tile);
    s._confirm();

    present(named("again", &closed, rows_of(7)));
    // Gives a deferred deletion the chance to happen, so the alive check below would notice it.
    run_->frames(1);
    EXPECT_EQ(s.pool_size(), 16) << "the pool keeps what it made";
    EXPECT_EQ(grid->columns(), 4);
    // Only the seven tiles in use are children of the grid; the other 16 - 7 = 9 stay in the pool.
    EXPECT_EQ(grid->child_count(), 7);
    EXPECT_TRUE(std::all_of(tiles.begin(), tiles.end(), [](const NodeRef &t) { return t.alive(); }))
        << "tiles off the grid are kept, not freed";
}

TEST_F(RewardSheet, TileNumbersAndGlows) {
    // A single skill or spirit shows no number, and neither does an amount of zero or less. The
    // glow starts at tier 3: a plain diamond is tier 2 and has none, a spirit is tier 3 and glows,
    // and a rarity on the row can lift any type over that line.
    const struct {
        Dict row;
        const char *amount;
        bool glow;
    } cases[] = {
        {row("skill", 1), "", false},        {row("skill", 3), "3", false},
        {row("ash_iron", 0), "", false},     {row("ash_iron", -4), "", false},
        {row("gold", 1500), "1,500", false}, {row("ash_iron", 250, "Epic"), "250", true},
        {row("diamond", 5), "5", false},     {row("diamond", 5, "Legendary"), "5", true},
        {row("spirit", 1), "", true},
    };
    List rows;
    for (const auto &c : cases)
        rows.push_back(c.row);
    std::vector<std::string> closed;
    RewardRevealSheet &s = present(named("numbers", &closed, rows));
    // Tile 4 is the gold row of 1500, so the empty text here comes from the timeline and not from
    // the amount.
    EXPECT_EQ(s.tile_view(4).amount, "") << "nothing counts before its tile starts";
    s.skip();
    // Tiles keep the order of the rows, so tile i can be checked against case i.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const RewardRevealSheet::TileView view = s.tile_view(int(i));
        EXPECT_EQ(view.amount, cases[i].amount);
        EXPECT_EQ(view.glow, cases[i].glow);
    }
    // The rim takes the rarity colour; a Legendary diamond row is no longer Rare.
    EXPECT_EQ(rr::tier_of(cases[6].row), 2);
    EXPECT_EQ(rr::tier_of(cases[7].row), 4);
}

TEST_F(RewardSheet, ALongNumberShrinksItsArtOrTurnsShort) {
    std::vector<std::string> closed;
    RewardRevealSheet &s = present(named("long", &closed, List{row("ash_iron", 99999), row("gold", 4.2e12)}));
    s.skip();
    EXPECT_EQ(s.tile_view(0).amount, "99,999");
    // Five digits with their comma still fit beside the art at its full size.
    EXPECT_EQ(s.tile_view(0).art, RewardRevealSheet::ART);
    EXPECT_FALSE(s.tile_view(1).amount.empty());
    // A limit below NO_LIMIT shows that the huge amount was given a maximum length. Its exact text
    // is left open.
    EXPECT_LT(s.tile_view(1).max_chars, RewardRevealSheet::NO_LIMIT);
}

TEST_F(RewardSheet, TheTimelineCountsUpAndEnablesTheButtonsAtTheEnd) {
    std::vector<std::string> closed;
    RewardRevealSheet &s =
        present(named("timed", &closed, List{row("ash_iron", 1000), row("xp", 80), row("dice", 4)}));
    EXPECT_NEAR(s.end_time(), 1.39, 1e-9);
    auto *ok = node<Button>(s, "RevealOk");
    auto *tile = s.tile_nodes()[0];
    // The tile is already in place but drawn at scale zero until its turn comes.
    EXPECT_EQ(tile->scale().x, 0.0f);
    // 0.549 s in all. The last part is half of a 0.45 s count-up, so a change to any of these
    // timings moves the number away from 875.
    s.advance(0.22 + 0.104 + 0.225);
    EXPECT_NEAR(tile->scale().x, 1.0f, 1e-6);
    EXPECT_EQ(s.tile_view(0).amount, "875") << "halfway through the count-up: 1 - 0.5^3";
    EXPECT_TRUE(ok->disabled());
    // advance() takes a step and not a time, so subtracting elapsed() turns it into a jump to 1.38
    // s, just before the end at 1.39. The 0.02 that follows crosses it.
    s.advance(1.38 - s.elapsed());
    EXPECT_TRUE(ok->disabled());
    s.advance(0.02);
    EXPECT_FALSE(ok->disabled());
    EXPECT_TRUE(s.complete());
    EXPECT_EQ(node<Control>(s, "RevealActions")->modulate().a, 1.0f);
    EXPECT_EQ(s.tile_view(0).amount, "1,000");
    // A tap on the complete sheet outside its buttons closes nothing.
    s.skip();
    EXPECT_TRUE(s.showing());
}

TEST_F(RewardSheet, AnEmptySheetADefeatAndLowEffects) {
    std::vector<std::string> closed;
    RewardRevealSheet &s = present(named("empty", &closed));
    EXPECT_TRUE(shown(s, "RevealBanner"));
    EXPECT_FALSE(shown(s, "RevealPanel")) << "no rows, no reward panel";
    // 0.61 and then 0.02 more make 0.63, so the two checks stand on either side of the moment the
    // button is enabled.
    s.advance(0.61);
    EXPECT_TRUE(node<Button>(s, "RevealOk")->disabled());
    s.advance(0.02);
    EXPECT_FALSE(node<Button>(s, "RevealOk")->disabled()) << "enabled at 0.62 s";
    s._confirm();

    ResultSheet lost = named("defeat", &closed, List{row("ash_iron", 12)});
    lost.outcome = "defeat";
    present(std::move(lost));
    EXPECT_EQ(node<Label>(s, "RevealTitle")->text(), "DEFEAT");
    EXPECT_TRUE(shown(s, "RevealKept")) << "what a defeat keeps";
    EXPECT_FALSE(shown(s, "RevealRays"));
    // The two sheets so far hold one defeat, so the count also shows that the empty sheet did not
    // play this sound.
    EXPECT_EQ(cue_count("defeat"), 1);
    s._confirm();

    // Low effects: no rays, glows or flyers; the landing still sounds.
    json::rec_mut(run_->game().state().edit(), "settings")["low_effects"] = true;
    present(named("quiet", &closed, List{row("gold", 50, "Epic")}));
    EXPECT_FALSE(shown(s, "RevealRays"));
    // Past the gold tile's landing. With normal effects a gold tile has seven flyers by 0.25 s and
    // an Epic row glows, so the zero and the missing glow below come from the setting.
    s.advance(0.3);
    EXPECT_EQ(s.flyer_count(), 0);
    EXPECT_FALSE(s.tile_view(0).glow);
    // Neither earlier sheet in this test had a gold row, so this one coin sound belongs to the
    // quiet sheet.
    EXPECT_EQ(cue_count("coin"), 1);
}

TEST_F(RewardSheet, SkippingLandsEveryTileWithOneSoundAndClearsTheFlyersWithOneBurst) {
    std::vector<std::string> closed;
    RewardRevealSheet &s = present(named(
        "skip", &closed, List{row("gold", 300), row("diamond", 4), row("ash_iron", 9), row("dice", 2)}));
    // Late enough for the first tile to land and early enough that the other three have not, as
    // the single coin sound shows.
    s.advance(0.25);
    EXPECT_EQ(cue_count("coin"), 1) << "the gold tile landed";
    EXPECT_EQ(s.flyer_count(), 7);
    // Forgets the gold tile's landing, so the counts below hold only what the skip itself played.
    mixer()->forget_cues();
    s.skip();
    // Diamond, iron and dice land together, and the diamond's sound is the one that stands for all
    // three.
    EXPECT_EQ(cue_count("gem"), 1) << "the three other tiles land with one sound";
    EXPECT_EQ(cue_count("loot") + cue_count("coin"), 0);
    EXPECT_EQ(cue_count("coin_burst"), 1);
    EXPECT_EQ(s.flyer_count(), 0);
    // The flyer nodes must leave the layer too, not just the sheet's count of them.
    EXPECT_EQ(node<Control>(s, "RevealFlyers")->child_count(), 0);
    EXPECT_FALSE(node<Button>(s, "RevealOk")->disabled());
}

TEST_F(RewardSheet, GoldFliesToTheBattleReadoutAndLandsWithItsSound) {
    std::vector<std::string> closed;
    RewardRevealSheet &s = present(named("coins", &closed, List{row("gold", 300)}));
    // Lays the page out, so the tile and the readout have real rectangles to measure between.
    run_->frames(1);
    // Jumps to 0.22 s, the moment at which the gold tile's seven coins exist.
    s.advance(0.22 - s.elapsed());
    ASSERT_EQ(s.flyer_count(), 7);
    mixer()->forget_cues();
    auto *readout = host().find("BattleGoldReadout");
    auto *gold = dynamic_cast<Control *>(readout);
    // The flight needs a visible target, so the test stops here if the readout is not on show.
    ASSERT_TRUE(gold && gold->is_visible_in_tree());
    s.advance(0.78 - s.elapsed());
    EXPECT_EQ(s.flyer_count(), 6) << "the first coin has arrived";
    EXPECT_EQ(cue_count("coin_burst"), 1);
    // The last coin, a moment before it arrives, is about on the readout.
    s.advance(0.945 - s.elapsed());
    // By 0.945 s six of the seven coins have arrived, so the layer's only child is the last one.
    auto *layer = node<Control>(s, "RevealFlyers");
    ASSERT_EQ(layer->child_count(), 1);
    auto centre = [](const Rect2 &r) { return r.position + r.size * 0.5f; };
    const Vec2 target = centre(gold->global_rect());
    const Vec2 coin = centre(static_cast<Control *>(layer->child(0))->global_rect());
    const Vec2 tile = centre(s.tile_nodes()[0]->global_rect());
    auto length = [](Vec2 v) { return std::hypot(v.x, v.y); };
    // Measured as a share of the whole way: if tile and readout are 500 units apart, the coin must
    // be within 40 units of its target.
    EXPECT_LT(length(coin - target), 0.08f * length(tile - target));
    s.advance(0.1);
    EXPECT_EQ(s.flyer_count(), 0);
    EXPECT_EQ(cue_count("coin_burst"), 1) << "only the first coin of a tile sounds";
}

TEST_F(RewardSheet, ThePurchaseLookAndTheWayBack) {
    std::vector<std::string> closed;
    // The name of the sheet selects the purchase look. The six-row sheet further down has this
    // name and no badge, and gets the same look.
    ResultSheet pack =
        named("offer_opened", &closed, List{row("diamond", 300), row("skill_ticket", 5), row("gold", 9000)});
    pack.badge = "Starter Pack";
    RewardRevealSheet &s = present(std::move(pack));
    s.skip();
    // Sizes and global positions are read below, so the layout has to settle first.
    run_->frames(2);
    EXPECT_TRUE(s._purchase());
    EXPECT_TRUE(shown(s, "RevealRibbon"));
    EXPECT_EQ(node<Label>(s, "RevealRibbonTitle")->text(), "REWARDS");
    EXPECT_FALSE(shown(s, "RevealBanner"));
    EXPECT_FALSE(shown(s, "RevealBadge")) << "no badge even when the sheet names one";
    EXPECT_FALSE(shown(s, "RevealRays"));
    EXPECT_EQ(node<Label>(s, "RevealSub")->text(), "PURCHASE SUCCESSFUL");
    EXPECT_TRUE(shown(s, "RevealChestArt"));
    EXPECT_TRUE(s.find("RevealChestArt")->find("OfferKeyArt"));
    for (Control *tile : s.tile_nodes())
        EXPECT_EQ(tile->size(), RewardRevealSheet::P_TILE);
    const std::vector<Control *> tiles = s.tile_nodes();
    // From one tile's left edge to the next is one tile width plus one gap, which fails if the
    // grid stretches its cells.
    EXPECT_EQ(tiles[1]->global_rect().position.x - tiles[0]->global_rect().position.x,
              RewardRevealSheet::P_TILE.x + RewardRevealSheet::P_TILE_GAP);
    auto *names = node<HBoxContainer>(s, "RevealNames");
    ASSERT_TRUE(names && names->is_visible());
    EXPECT_EQ(names->child_count(), 3);
    auto *ok = node<Button>(s, "RevealOk");
    EXPECT_EQ(ok->text(), "CONFIRM");
    EXPECT_EQ(ok->size(), RewardRevealSheet::P_OK);
    EXPECT_TRUE(ok->find_child(gold_plate::FACE_NAME));

    // The gold plate and a tile, probed in a shot.
    const Image shot = run_->shot("reward_sheet_purchase");
    // The button's rectangle is used directly as pixel positions, so this probe counts on a shot
    // with one pixel for each layout unit.
    const Rect2 plate = ok->global_rect();
    EXPECT_TRUE(
        near_color(shot.get_pixel(int(plate.position.x + plate.size.x / 2), int(plate.position.y + 12)),
                   gold_plate::FACE, 0.25f))
        << "the gold face under the caption's top";
    s._confirm();

    // Six rows: no name row.
    present(named("offer_opened", &closed, rows_of(6)));
    // The number of rows decides only whether the names are shown, not whether the purchase look
    // is used.
    EXPECT_TRUE(s._purchase());
    EXPECT_FALSE(names->is_visible());
    s._confirm();

    // The next normal sheet is back to the normal look.
    present(named("after", &closed, List{row("ash_iron", 40, "Rare")}));
    s.skip();
    run_->frames(2);
    // Both looks share the same nodes, so whatever the purchase look changes has to be set back:
    // texts, sizes, fonts, the ribbon, the chest and the gold face. A change added to one look
    // needs its counterpart in the other.
    EXPECT_FALSE(s._purchase());
    EXPECT_FALSE(shown(s, "RevealRibbon"));
    EXPECT_FALSE(shown(s, "RevealChestArea"));
    EXPECT_TRUE(shown(s, "RevealBanner"));
    EXPECT_TRUE(shown(s, "RevealRays"));
    EXPECT_FALSE(shown(s, "RevealSub"));
    // Checked although the label is hidden, since a later sheet that shows it would otherwise
    // inherit the purchase look's font size.
    EXPECT_EQ(node<Label>(s, "RevealSub")->theme_font_size(), 26);
    EXPECT_EQ(ok->text(), "Confirm");
    EXPECT_EQ(ok->size(), RewardRevealSheet::OK_SIZE);
    // The gold face is a child added to the button, so going back means removing it and not just
    // restyling the button.
    EXPECT_FALSE(ok->find_child(gold_plate::FACE_NAME));
    EXPECT_EQ(ok->theme_font_size(), 22);
    EXPECT_EQ(s.tile_nodes()[0]->size(), RewardRevealSheet::TILE);
    EXPECT_FALSE(names->is_visible());
    const Image normal = run_->shot("reward_sheet_after_purchase");
    // The probe sits one unit in from the left edge at half the tile's height, where the rim runs
    // straight down.
    const Rect2 rim = s.tile_nodes()[0]->global_rect();
    EXPECT_TRUE(near_color(normal.get_pixel(int(rim.position.x + 1), int(rim.position.y + rim.size.y / 2)),
                           rarity_color("Rare")))
        << "the tile's rim in the Rare colour";
}

TEST_F(RewardSheet, AWideNameWidensEveryCellUpToItsLimit) {
    // A short name never makes the cell narrower than NAME_W.
    EXPECT_EQ(rr::name_cell(host(), {"Gold"}), RewardRevealSheet::NAME_W);
    // The widest name sets the width for the whole row, and NAME_CELL_MAX caps it.
    EXPECT_EQ(rr::name_cell(host(), {"Gold", "Extraordinarilyenormousword"}),
              RewardRevealSheet::NAME_CELL_MAX);
    // The exact width depends on the font's measurements, so only the range is checked.
    const float mid = rr::name_cell(host(), {"Soul Splinters"});
    EXPECT_GE(mid, RewardRevealSheet::NAME_W);
    EXPECT_LE(mid, RewardRevealSheet::NAME_CELL_MAX);
}

TEST(RewardRevealHelpers, NumbersTiersWalletRowsAndIcons) {
    // Negative amounts read as 0, and halves round up. The choice between full and short form is
    // made before rounding: 99999.6 is below 100000 and prints in full as 100,000, while 1e5
    // itself turns into 100K. Infinity and NaN share one sign.
    const struct {
        double value;
        const char *text;
    } numbers[] = {
        {0, "0"},      {-5, "0"},       {1234.5, "1,235"}, {99999.6, "100,000"},
        {1e5, "100K"}, {INFINITY, "∞"}, {NAN, "∞"},
    };
    for (const auto &n : numbers) {
        SCOPED_TRACE(n.value);
        EXPECT_EQ(rr::fmt(n.value), n.text);
    }
    EXPECT_EQ(rr::fmt_short(2.5e6), "2.5M");

    // Without a rarity the type decides the tier, and a known rarity overrides it: gold goes from
    // 0 to 5 when Mythic. An unknown rarity raises no error and leaves gold at 0.
    const struct {
        Dict row;
        int tier;
    } tiers[] = {
        {row("gold", 1), 0},         {row("diamonds", 1), 2},       {row("spirit", 1), 3},
        {row("grove_ticket", 1), 1}, {row("gold", 1, "Mythic"), 5}, {row("gold", 1, "Shiny"), 0},
    };
    for (const auto &t : tiers)
        EXPECT_EQ(rr::tier_of(t.row), t.tier) << json::text(t.row, "type");

    // Wallet keys become reward rows in the wallet's order with amounts as doubles. The key cubes
    // is renamed to soul_splinter, the unknown foo is dropped, and so is xp because its amount is
    // zero.
    EXPECT_EQ(
        rr::rows_from_wallet(Dict{{"gold", 500}, {"cubes", 3}, {"foo", 9}, {"xp", 0}, {"hollow_jade", 2}}),
        (List{Dict{{"type", "gold"}, {"amount", 500.0}}, Dict{{"type", "soul_splinter"}, {"amount", 3.0}},
              Dict{{"type", "hollow_jade"}, {"amount", 2.0}}}));
    // The sheet's own table first, then the reward rows' art; a bad override names nothing.
    EXPECT_EQ(rr::icon_for(nullptr, Dict{{"type", "diamond"}}),
              "assets/presentation/ui/icons_px/currency_diamond.png");
    // This type has its picture in another folder than the diamond above, which shows the second
    // source being used.
    EXPECT_EQ(rr::icon_for(nullptr, Dict{{"type", "hollow_jade"}}),
              "assets/presentation/icons/hollow_jade.png");
    // A path that climbs out of the assets gives an empty name, and does not fall back to gold's
    // own icon.
    EXPECT_EQ(rr::icon_for(nullptr, Dict{{"type", "gold"}, {"icon", "../../etc/passwd"}}), "");
}
