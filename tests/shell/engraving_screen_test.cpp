// The engraving board in the running game, headless: the locked state before the first board, the
// board chosen, the turn of a picked gem, where a tapped cell puts it, the whole board's message, the
// full pouch, the gem texts and a failed save. The pure rules under it are driven directly.

#include "base/files.h"
#include "combat/acc_dodge_pct.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "equipment/engraving.h"
#include "equipment/soul_weapons.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/equipment/engraving_ui.h"
#include "screens/equipment/soul_forge_ui.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace game_run;
using engraving::Cell;

// Starts a headless game, writes soul weapons and gems straight into its saved state, opens the
// engraving window and taps nodes by name. Results are read back from labels, node metadata and
// the stored engraving record, so both the screen and the data behind it are checked. Ownership,
// pouch and boards are written before open(), so the window is built from a finished record. The
// rule tests skip the game and call the engraving_ui helpers with plain values.
constexpr const char *ENGRAVE_GLOOM = "soul_gloomreaver";
constexpr const char *ENGRAVE_CINDER = "soul_cinderbrand";

struct EngraveRun {
    // Members are built in this order and destroyed in reverse: the faulty layer wraps the disk
    // and the run holds a pointer to the faulty layer, so both must outlive the run.
    Scratch data;
    RealFileSystem disk{data.str()};
    FaultyFileSystem faulty{disk};
    GameRun run{data.str(), DRAVIK_PACK_DIR, &faulty};
    EngraveRun() {
        create(run);
        // The returned snapshot is dropped; the call comes before any test reaches into the soul
        // record through souls().
        run.game().soul_weapons_snapshot();
    }
    GameState &game() { return run.game(); }
    Dict &souls() { return json::rec_mut(game().state(), SoulWeapons::KEY); }
    // Replaces the whole owned record rather than adding to it, so one call must name every weapon
    // a test needs. The equipped id is stored as given, without a check that it is among them.
    void own(std::initializer_list<const char *> ids, const char *equipped) {
        Dict owned;
        for (const char *id : ids)
            owned[id] = 1;
        souls()["owned"] = owned;
        souls()["equipped"] = equipped;
    }
    // The engraving record, stored.
    Dict &engraving() {
        // The empty record is stored only when the key is missing, so gems added by earlier calls
        // survive later ones.
        if (!game().state().contains(engraving::KEY))
            json::rec_mut(game().state(), engraving::KEY) = engraving::empty();
        return json::rec_mut(game().state(), engraving::KEY);
    }
    // A gem in the pouch.
    std::string pouch(const char *shape, int64_t rarity = 0, int64_t level = 1) {
        // A gem lives in two places: its properties under "pieces" and its uid in the "inventory"
        // list. The uid comes from the same counter that placed() uses, so pouch and board gems
        // cannot share one; from a seq of 0, two calls give gem_1 and gem_2.
        Dict &e = engraving();
        const int64_t seq = json::whole(e, "seq") + 1;
        e["seq"] = seq;
        const std::string uid = "gem_" + std::to_string(seq);
        json::rec_mut(e, "pieces")[uid] = Dict{{"shape", shape}, {"rarity", rarity}, {"level", level}};
        json::list_mut(e, "inventory").emplace_back(uid);
        return uid;
    }
    // A gem already on a board.
    void placed(const char *weapon, const char *shape, int64_t x, int64_t y) {
        // Writes the board entry directly, with no fit check, so the caller must choose free cells
        // that exist on that weapon's board. The gem is unturned and is not listed in the
        // inventory.
        Dict &e = engraving();
        const int64_t seq = json::whole(e, "seq") + 1;
        e["seq"] = seq;
        const std::string uid = "gem_" + std::to_string(seq);
        json::rec_mut(e, "pieces")[uid] = Dict{{"shape", shape}, {"rarity", 0}, {"level", 1}};
        json::list_mut(json::rec_mut(e, "boards"), weapon)
            .emplace_back(Dict{{"uid", uid}, {"x", x}, {"y", y}, {"rot", 0}});
    }
    // A failed ASSERT here leaves this helper, not the calling test, which then goes on to its
    // next line.
    void open() {
        engraving_ui::show(run.screen());
        run.frames(2);
        ASSERT_TRUE(run.find(engraving_ui::NAME));
    }
    // Returns an empty text when no notification row exists, so a comparison fails with a readable
    // message instead of a crash.
    std::string toast() {
        auto *row = run.find<Label>("NotificationRow");
        return row ? row->text() : "";
    }
    // Reads the stored placements, not the cells on screen; tests check the drawn gems separately
    // through the "gem" metadata.
    const List &board(const char *weapon) { return json::list(json::rec(engraving(), "boards"), weapon); }
    size_t pouch_size() { return json::list(engraving(), "inventory").size(); }
};

TEST(EngravingRules, ABoardPlaceIsHeldWithinTheOwnedBoards) {
    struct Case {
        int64_t index;
        size_t boards;
        int64_t shown;
    };
    // A place past the end falls back to the last board, so 3 of 2 gives 1. With no boards the
    // last index would be -1, and the lower bound of 0 must win.
    for (const Case &c : {Case{3, 2, 1}, Case{-1, 2, 0}, Case{1, 3, 1}, Case{5, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.index) + " of " + std::to_string(c.boards));
        EXPECT_EQ(engraving_ui::clamp_board(c.index, c.boards), c.shown);
    }
}

// A tapped cell takes the first of the gem's cells, in shape order, at which the whole gem lies on free
// cells; a corner is reached by whichever cell can sit on it.
TEST(EngravingRules, ATappedCellTakesTheFirstGemCellThatLetsTheWholeGemFit) {
    // A three by three board without its centre (1, 1). Gem cells below are offsets from the gem's
    // origin, with x first.
    const std::set<Cell> board = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    const std::vector<Cell> bar = {{0, 0}, {1, 0}};
    const std::vector<Cell> hook = {{0, 0}, {1, 0}, {1, 1}};
    // Builds the test that placement_origin calls for each candidate origin. The cells and taken
    // set are captured by value because the returned function outlives these parameters; the board
    // stays alive for the whole test.
    auto fits_on = [&board](const std::vector<Cell> &cells, std::set<Cell> taken) {
        return [&board, cells, taken](Cell o) {
            for (const Cell &c : cells) {
                const Cell at{o.first + c.first, o.second + c.second};
                // The hole and the outside of the board are both absent from the set, so one
                // lookup refuses either.
                if (!board.count(at) || taken.count(at))
                    return false;
            }
            return true;
        };
    };
    struct Case {
        const char *why;
        const std::vector<Cell> *cells;
        Cell tapped;
        std::set<Cell> taken;
        std::optional<Cell> origin;
    };
    // The origin is the tapped cell minus the gem cell being tried. For the hook tapped at (2, 1),
    // the first cell needs (3, 1), which is off the board, and the second gives origin (1, 1), the
    // hole. The third gives (1, 0), covering (1, 0), (2, 0) and (2, 1), so that is the answer.
    const Case cases[] = {
        {"the first cell fits at once", &bar, {0, 0}, {}, Cell{0, 0}},
        {"the right corner is reached by the second cell", &bar, {2, 0}, {}, Cell{1, 0}},
        {"the bottom right corner by the second cell", &bar, {2, 2}, {}, Cell{1, 2}},
        {"a taken neighbour sends the gem to the other side", &bar, {1, 0}, {{2, 0}}, Cell{0, 0}},
        {"no cell can reach between taken cells", &bar, {1, 0}, {{0, 0}, {2, 0}}, std::nullopt},
        {"the hole in the middle breaks the hook everywhere", &hook, {0, 0}, {}, std::nullopt},
        {"the hook's last cell reaches the right edge", &hook, {2, 1}, {}, Cell{1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(engraving_ui::placement_origin(*c.cells, c.tapped, fits_on(*c.cells, c.taken)), c.origin);
    }
}

TEST(EngravingRules, BonusAndGemTextsReadAsThePlayerExpects) {
    struct Pct {
        double fraction;
        const char *text;
    };
    // One decimal appears when it carries something, as in 12.5, and is dropped for whole
    // percentages, as in 8.
    for (const Pct &p : {Pct{0.125, "+12.5%"}, Pct{0.08, "+8%"}, Pct{0.1, "+10%"}, Pct{0, "+0%"}}) {
        SCOPED_TRACE(p.text);
        EXPECT_EQ(engraving_ui::pct_text(p.fraction), p.text);
    }
    EXPECT_EQ(engraving_ui::bonus_line(0.125, 0.08, true), "WHOLE · ATK +12.5% · HP +8%");
    EXPECT_EQ(engraving_ui::bonus_line(0.05, 0.05, false), "Fill every cell: ATK +5% · HP +5%");
    // The format depends on the stat: regeneration keeps two decimals because 0.002 is just 0.20%,
    // while accuracy is a plain number rounded to 12. With a null first argument accuracy has no
    // suffix; the screen's gem text adds one.
    EXPECT_EQ(engraving_ui::gem_value_text(nullptr, "attack_percent", 0.125), "+12.5%");
    EXPECT_EQ(engraving_ui::gem_value_text(nullptr, "hp_regen_ratio", 0.002), "+0.20%/s");
    EXPECT_EQ(engraving_ui::gem_value_text(nullptr, "accuracy", 12.4), "+12") << "whole, no percent";
}

TEST(EngravingScreen, WithoutABoardItNamesTheGateWeaponAndLeadsToTheForge) {
    EngraveRun e;
    // No weapon has been given to the player, so the window shows its locked card and a preview in
    // place of a board.
    e.open();
    Node *card = e.run.find("EngravingLockedCard");
    ASSERT_TRUE(card);
    EXPECT_EQ(dynamic_cast<Label *>(card->find("RowTitle"))->text(), "Gloomreaver");
    EXPECT_EQ(e.run.find<Label>("EngravingLockedLine")->text(), "Forge Gloomreaver to open its board.");
    ASSERT_TRUE(e.run.find("EngravingPreview"));
    EXPECT_FALSE(e.run.find("EngravingBoard"));
    e.run.tap("EngravingToForge");
    e.run.frames(1);
    EXPECT_TRUE(e.run.find(soul_forge_ui::NAME));
}

TEST(EngravingScreen, AStaleBoardPlaceShowsTheLastBoard) {
    EngraveRun e;
    e.own({ENGRAVE_GLOOM, ENGRAVE_CINDER}, ENGRAVE_GLOOM);
    // Place 3 is beyond the two owned boards and is pulled back to index 1, the second weapon.
    // That is also why the next button is disabled and the previous one is not.
    e.run.screen().set_meta(engraving_ui::BOARD_MARK, Value(3));
    e.open();
    EXPECT_EQ(e.run.find<Label>("EngravingWeaponName")->text(), "CINDERBRAND");
    EXPECT_TRUE(e.run.find<Button>("EngravingNext")->disabled());
    EXPECT_FALSE(e.run.find<Button>("EngravingPrev")->disabled());
    EXPECT_TRUE(e.run.find("EngravingNotInHand")) << "the gloomreaver is in hand";
    // Cell names hold x, then y. A fourth column shows that the second weapon's own mask is drawn.
    EXPECT_TRUE(e.run.find("Cell_3_0"));
    EXPECT_FALSE(e.run.find("Cell_1_1")) << "a gap of the mask";
    e.run.tap("EngravingPrev");
    EXPECT_EQ(e.run.find<Label>("EngravingWeaponName")->text(), "GLOOMREAVER");
    EXPECT_FALSE(e.run.find("EngravingNotInHand"));
}

TEST(EngravingScreen, FourTapsOnThePickedGemRestoreItsTurn) {
    EngraveRun e;
    e.own({ENGRAVE_GLOOM}, ENGRAVE_GLOOM);
    e.pouch("hook");
    e.open();
    // Finds the glyph afresh on each call, so a pouch rebuilt by a tap cannot leave an old pointer
    // behind. The -1 for a missing glyph matches none of the expected turns, 0 to 3.
    auto turn = [&e] {
        auto *glyph = dynamic_cast<engraving_ui::PieceGlyph *>(e.run.find("Pouch_0")->find("PieceGlyph"));
        return glyph ? glyph->turn() : -1;
    };
    e.run.tap("Pouch_0");
    EXPECT_EQ(turn(), 0) << "a first tap picks it unturned";
    ASSERT_TRUE(e.run.find("GemInfo"));
    for (int64_t expected : {1, 2, 3, 0}) {
        e.run.tap("Pouch_0");
        EXPECT_EQ(turn(), expected);
    }
    // The rotate button may lie outside the visible part of the window, so it is scrolled into
    // view and given a frame before the tap.
    e.run.screen().modal_scroll()->ensure_control_visible(e.run.find("GemRotate"));
    e.run.frames(1);
    e.run.tap("GemRotate");
    EXPECT_EQ(turn(), 1) << "ROTATE turns it too";
}

TEST(EngravingScreen, ACornerTapPlacesTheGemByTheCellThatReachesIt) {
    EngraveRun e;
    e.own({ENGRAVE_GLOOM}, ENGRAVE_GLOOM);
    e.pouch("bar");
    e.open();
    // With nothing picked, tapping a free cell just asks for a gem; the same tap places one after
    // the pick.
    e.run.tap("Cell_2_0");
    EXPECT_EQ(e.toast(), "Choose a gem from the pouch.");
    e.run.tap("Pouch_0");
    e.run.tap("Cell_2_0");
    e.run.frames(1);
    ASSERT_EQ(e.board(ENGRAVE_GLOOM).size(), 1u);
    const Dict &gem = e.board(ENGRAVE_GLOOM)[0].get_object();
    // The unturned bar covers two cells along x. Starting at (2, 0) it would need (3, 0), so its
    // second cell takes the corner and the stored origin is (1, 0).
    EXPECT_EQ(json::whole(gem, "x"), 1);
    EXPECT_EQ(json::whole(gem, "y"), 0);
    EXPECT_EQ(e.pouch_size(), 0u);
    EXPECT_FALSE(e.run.find("GemInfo")) << "the placed gem is no longer picked";
    EXPECT_TRUE(e.run.find("Cell_1_0")->has_meta("gem"));
    EXPECT_TRUE(e.run.find("Cell_2_0")->has_meta("gem"));
}

TEST(EngravingScreen, AGemThatFitsNowhereIsKeptPicked) {
    EngraveRun e;
    e.own({ENGRAVE_GLOOM}, ENGRAVE_GLOOM);
    // The two shards leave (1, 0) free with both neighbours in its row taken, so neither cell of
    // the unturned bar can sit there.
    e.placed(ENGRAVE_GLOOM, "shard", 0, 0);
    e.placed(ENGRAVE_GLOOM, "shard", 2, 0);
    e.pouch("bar");
    e.open();
    e.run.tap("Pouch_0");
    e.run.tap("Cell_1_0");
    EXPECT_EQ(e.toast(), "The gem does not fit there.");
    EXPECT_EQ(e.pouch_size(), 1u);
    EXPECT_TRUE(e.run.find("GemInfo"));
}

TEST(EngravingScreen, OnlyTheGemThatFillsTheBoardTellsItIsWhole) {
    EngraveRun e;
    e.own({ENGRAVE_GLOOM}, ENGRAVE_GLOOM);
    // Six of the board's eight cells; (1, 2) and (2, 2) stay open for the two pouch gems.
    const Cell filled[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}};
    for (const Cell &c : filled)
        e.placed(ENGRAVE_GLOOM, "shard", c.first, c.second);
    e.pouch("shard");
    e.pouch("shard");
    e.open();
    EXPECT_EQ(e.run.find<Label>("EngravingBonus")->text(), "Fill every cell: ATK +5% · HP +5%");
    e.run.tap("Pouch_0");
    e.run.tap("Cell_1_2");
    e.run.frames(1);
    EXPECT_EQ(e.toast(), "Gem engraved.");
    // The first gem has left the pouch, so slot 0 now holds the second one.
    e.run.tap("Pouch_0");
    e.run.tap("Cell_2_2");
    e.run.frames(1);
    EXPECT_EQ(e.toast(), "The board is whole.");
    // The figures match those shown before the board was full; what changes is the lead, which
    // tells whether the bonus is earned.
    EXPECT_EQ(e.run.find<Label>("EngravingBonus")->text(), "WHOLE · ATK +5% · HP +5%");
}

TEST(EngravingScreen, AFullPouchStopsTheForgeAndRefusesALift) {
    EngraveRun e;
    e.own({ENGRAVE_GLOOM}, ENGRAVE_GLOOM);
    e.placed(ENGRAVE_GLOOM, "shard", 0, 0);
    // The limit is read from the game's rules, so the pouch is filled exactly whatever the number
    // is.
    const int64_t slots = engraving::rules(e.game()).inventory_slots;
    for (int64_t i = 0; i < slots; ++i)
        e.pouch("shard");
    // A large balance, so that a shortage of chaos cannot be what disables the forge button.
    e.engraving()["chaos"] = 1'000'000;
    e.open();
    EXPECT_TRUE(e.run.find<Button>("EngravingForge")->disabled());
    // With no gem picked, tapping an occupied cell tries to lift its gem back into the pouch,
    // which has no slot left.
    e.run.tap("Cell_0_0");
    e.run.frames(1);
    EXPECT_EQ(e.toast(), "The gem pouch is full.");
    EXPECT_EQ(e.board(ENGRAVE_GLOOM).size(), 1u);
}

TEST(EngravingScreen, AnAccuracyGemReadsWholeWithItsSuffix) {
    EngraveRun e;
    e.own({ENGRAVE_GLOOM}, ENGRAVE_GLOOM);
    e.pouch("eye");
    e.open();
    e.run.tap("Pouch_0");
    // The suffix is built by the same function the game uses, so this checks how the line is put
    // together, not the suffix's own wording.
    EXPECT_EQ(e.run.find<Label>("GemInfo")->text(),
              "COMMON Eye · Lv. 1 · +3" + acc_dodge_pct::suffix("accuracy", 3, -1.0, &e.game()));
}

TEST(EngravingScreen, AFailedSaveKeepsTheGemInThePouch) {
    EngraveRun e;
    e.own({ENGRAVE_GLOOM}, ENGRAVE_GLOOM);
    e.pouch("shard");
    e.open();
    e.run.tap("Pouch_0");
    // The fault is set after the window is open and the gem picked, so it strikes the save made by
    // the placement. It targets the temporary file that the save is written to.
    e.faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    e.run.tap("Cell_0_0");
    e.run.frames(1);
    e.faulty.clear();
    EXPECT_EQ(e.toast(), "The engraving could not be saved. Nothing changed.");
    // The stored pouch, the stored board and the drawn cell must all be as they were before the
    // tap.
    EXPECT_EQ(e.pouch_size(), 1u);
    EXPECT_TRUE(e.board(ENGRAVE_GLOOM).empty());
    EXPECT_FALSE(e.run.find("Cell_0_0")->has_meta("gem"));
}

} // namespace
