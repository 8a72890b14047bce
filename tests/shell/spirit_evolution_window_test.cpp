// The spirit evolution window in the running game, over a pack that switches spirit growth on with
// rarity steps of one copy each and nothing else asked: the altar and caption of the pick, the copies
// count, one evolution, quick evolution over several spirits and passes, and the shipped pack's
// refusal while growth stays off.

#include "base/files.h"
#include "base/save_check.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/spirits/bound_lanterns_ui.h"
#include "screens/spirits/spirit_evolution_ui.h"
#include "spirits/bound_lanterns.h"
#include "ui/page_parking.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace game_run;
namespace se = spirit_evolution_ui;

// The ids serve twice: as keys of the saved instances and as the tail of the tile names, as in
// "EvolutionTile_" + id.
const std::string EMBER_MOTH = "spirit_ember_moth", FROST_WISP = "spirit_frost_wisp",
                  STORM_KITE = "spirit_storm_kite";

// Each rarity step takes one copy of the spirit's current grade and nothing more.
std::string growth_pack(Scratch &pack) {
    const fs::path doc = fs::path(std::string(bound_lanterns::DATA_PATH));
    mirror_pack(DRAVIK_PACK_DIR, pack.path, {doc});
    Value content = json::parse(read_file(fs::path(DRAVIK_PACK_DIR) / doc)).value;
    content.as_object()["growth_enabled"] = true;
    // Prices count Common copies, and four copies merge into one of the next grade. So 1, 4, 16
    // and 64 are worth one copy of grade 1, 2, 3 and 4, provided the pack lists its recipes from
    // the lowest rarity up.
    int64_t value = 1;
    for (Value &recipe : content.as_object()["progression"].as_object()["rarity_recipes"].as_array()) {
        recipe.as_object()["requires"] = Dict{};
        recipe.as_object()["light_shards"] = 0;
        recipe.as_object()["same_identity_spares"] = value;
        value *= 4;
    }
    // The temporary stream closes at the end of this statement, so the document is complete on
    // disk before the game is given the path.
    std::ofstream(pack.path / doc) << json::print(content).text;
    return pack.str();
}

struct Evolution {
    // Members are built in this order and destroyed in reverse. The run is given the scratch paths
    // and a pointer to the faulty file system, so it has to stay last: built after them and gone
    // before them.
    Scratch pack, data;
    RealFileSystem disk{data.str()};
    FaultyFileSystem faulty{disk};
    GameRun run;
    explicit Evolution(bool growth = true)
        : run(data.str(), growth ? growth_pack(pack) : std::string(DRAVIK_PACK_DIR), &faulty) {
        create(run);
        // The same 90 that the tests hand to se::quick when they call it without the window.
        run.game().state()["highest_stage"] = 90;
        run.frames(1);
    }
    BoundLanterns &lanterns() { return run.game().part<BoundLanterns>(); }
    // Each spirit owned as its own main instance at `rarity`, with `copies` of each grade.
    void own(const std::vector<std::string> &ids, int64_t rarity, List copies) {
        Dict instances, held;
        List owned;
        while (copies.size() < 5)
            copies.emplace_back(0);
        for (const std::string &id : ids) {
            Dict record = lanterns()._record(id);
            record["rarity"] = rarity;
            instances[id] = std::move(record);
            owned.emplace_back(id);
            held[id] = copies;
        }
        run.game().state()["bound_lanterns"] = Dict{{"version", 2},
                                                    {"revision", 0},
                                                    {"owned", std::move(owned)},
                                                    {"instances", std::move(instances)},
                                                    {"slots", List{"", "", ""}},
                                                    {"cooldowns", Dict{}},
                                                    {"equipped", ""},
                                                    {"cooldown_remaining", 0.0}};
        // The record written above has no copies, so it goes through _saved first and the held
        // copies are added to what that returns.
        Dict saved = lanterns()._saved(run.game().state());
        saved["copies"] = std::move(held);
        run.game().state()["bound_lanterns"] = std::move(saved);
        SaveCheck check;
        // A failed ASSERT leaves only this helper, not the test that called it. It also needs the
        // function to return void; the same holds for tap.
        ASSERT_TRUE(lanterns().valid(run.game().state(), check)) << check.reason;
    }
    int64_t rarity(const std::string &id) {
        return json::whole(json::rec(json::rec(lanterns()._saved(run.game().state()), "instances"), id),
                           "rarity");
    }
    void open() {
        se::show(run.screen());
        run.frames(2);
    }
    // A node queued for freeing still carries its name, so it is passed over in favour of the one
    // that replaced it. A node of the right name but another type does not end the search either.
    template <class T = Control> T *find(std::string_view name) {
        for (Node *n : page_parking::live(&run.screen()))
            if (n->name() == name && !n->queued_for_freeing())
                if (auto *t = dynamic_cast<T *>(n))
                    return t;
        return nullptr;
    }
    std::string text(std::string_view name) {
        auto *l = find<Label>(name);
        return l ? l->text() : std::string("<none>");
    }
    void tap(std::string_view name) {
        Control *c = find(name);
        ASSERT_TRUE(c) << name;
        // A control scrolled out of view would not be under the pointer. It is brought into view
        // first, and its rectangle is read only after the frames that follow.
        if (auto *scroll = run.screen().modal_scroll(); scroll && scroll->is_ancestor_of(c)) {
            scroll->ensure_control_visible(c);
            run.frames(2);
        }
        const Vec2 at = c->global_rect().position + c->global_rect().size * 0.5f;
        run.input().pointer_down(at);
        run.input().pointer_up(at);
        run.frames(2);
    }
    std::string toast() {
        Label *t = run.screen().toast();
        return t && t->is_visible() ? t->text() : std::string();
    }
    bool enabled(std::string_view name) {
        auto *b = find<Button>(name);
        // A missing button counts as not enabled, so EXPECT_FALSE on this does not prove that the
        // button is there.
        return b && !b->disabled();
    }
};

TEST(SpiritEvolutionWindow, WithNothingPickedTheAltarWaitsAndOnlyQuickEvolutionIsOffered) {
    Evolution e;
    // One Common copy is just the price of the first step, which is why quick evolution is offered
    // and the tile is marked although nothing is picked.
    e.own({EMBER_MOTH}, 1, List{1});
    e.open();
    EXPECT_EQ(e.text("EvolutionCaption"), "Please select the spirit to evolve");
    EXPECT_LT(e.find("EvolutionArrow")->modulate().a, 0.5f) << "the arrow is faded";
    EXPECT_EQ(e.text("MaterialLevel"), "");
    EXPECT_EQ(e.text("MaterialCount"), "");
    EXPECT_FALSE(e.enabled("Evolution"));
    EXPECT_TRUE(e.enabled("QuickEvolution"));
    EXPECT_EQ(e.text("EvolutionReason"), "");
    ASSERT_TRUE(e.find("EvolutionTile_" + EMBER_MOTH));
    EXPECT_TRUE(e.find("EvolutionTile_" + EMBER_MOTH)->find("RedDot"))
        << "a spirit that can evolve is marked";
}

TEST(SpiritEvolutionWindow, OneTapRaisesThePickedSpiritOneRarityAndThePickOutlivesTheWindow) {
    Evolution e;
    // One Common copy pays for rarity 1 to 2 and one Great copy for 2 to 3. That is why the count
    // reads 1/1 both before and after the evolution, each time for another grade.
    e.own({EMBER_MOTH}, 1, List{1, 1});
    e.open();
    e.tap("EvolutionTile_" + EMBER_MOTH);
    EXPECT_NE(e.text("EvolutionCaption").find(" > "), std::string::npos) << e.text("EvolutionCaption");
    EXPECT_EQ(e.text("MaterialCount"), "1/1");
    ASSERT_TRUE(e.enabled("Evolution"));
    e.tap("Evolution");
    EXPECT_EQ(e.rarity(EMBER_MOTH), 2);
    e.run.screen()._close_modal();
    e.run.frames(1);
    e.open();
    EXPECT_EQ(e.text("MaterialCount"), "1/1") << "the same spirit is still picked, now a step higher";
    EXPECT_NE(e.text("EvolutionCaption").find("Great"), std::string::npos) << e.text("EvolutionCaption");
}

TEST(SpiritEvolutionWindow, AnEvolvedToTheTopSpiritShowsMaxAndWhyNothingMoreApplies) {
    Evolution e;
    // No copies are held, yet the count has to read MAX and not a shortage, because rarity 5 has
    // no next step.
    e.own({EMBER_MOTH}, 5, List{});
    e.open();
    e.tap("EvolutionTile_" + EMBER_MOTH);
    EXPECT_EQ(e.text("MaterialCount"), "MAX");
    EXPECT_EQ(e.text("EvolutionCaption").find(" > "), std::string::npos);
    EXPECT_FALSE(e.find("EvolutionTo")->find("TileArt")) << "no result tile";
    EXPECT_EQ(e.text("EvolutionReason"), "This development path is complete.");
    EXPECT_FALSE(e.enabled("Evolution"));
    EXPECT_FALSE(e.enabled("QuickEvolution"));
}

TEST(SpiritEvolutionWindow, QuickEvolutionOfThreeSpiritsTwiceEachMakesSixInTwoPasses) {
    Evolution e;
    // Each spirit can pay for two steps, so the first pass takes all three to rarity 2, the second
    // takes them to 3, and 3 * 2 makes 6.
    e.own({EMBER_MOTH, FROST_WISP, STORM_KITE}, 1, List{1, 1});
    const se::Quick done = se::quick(e.run.game(), 90);
    EXPECT_EQ(done.count, 6);
    EXPECT_EQ(done.passes, 3) << "two passes that evolve and a last one that finds nothing";
    EXPECT_TRUE(done.stopped.empty());
    for (const std::string &id : {EMBER_MOTH, FROST_WISP, STORM_KITE})
        EXPECT_EQ(e.rarity(id), 3) << id;

    // The first run has spent its copies, so the window gets a fresh one with the same start.
    Evolution w;
    w.own({EMBER_MOTH, FROST_WISP, STORM_KITE}, 1, List{1, 1});
    w.open();
    w.tap("QuickEvolution");
    EXPECT_EQ(w.toast(), "6 evolution(s).");
    EXPECT_FALSE(w.enabled("QuickEvolution"));
    // The tap sends plain pointer events whether or not the button is enabled, so it reaches the
    // disabled one too.
    w.tap("QuickEvolution");
    EXPECT_EQ(w.toast(), "No spirit can evolve yet.") << "the disabled button says why";
}

TEST(SpiritEvolutionWindow, AFailedSaveStopsQuickEvolutionAndKeepsTheStepsSavedBeforeIt) {
    Evolution e;
    // One copy each allows one step per spirit: with saves working, the run would make exactly
    // three.
    e.own({EMBER_MOTH, FROST_WISP, STORM_KITE}, 1, List{1});
    e.open();
    // A rename of a later save fails: the steps before it stay, the failed one is put back.
    e.faulty.fail_nth(FaultyFileSystem::Op::Rename, 3);
    e.tap("QuickEvolution");
    int64_t raised = 0;
    for (const std::string &id : {EMBER_MOTH, FROST_WISP, STORM_KITE})
        raised += e.rarity(id) == 2 ? 1 : 0;
    // The test sets which rename fails, not which evolution that rename belongs to, so it asks for
    // a range and works with the measured count from here on.
    EXPECT_GT(raised, 0);
    EXPECT_LT(raised, 3) << "the run stopped at the failed save";
    EXPECT_EQ(e.toast(), std::to_string(raised) + " evolution(s).") << "the count so far";
    e.faulty.clear();
    // This also shows that the failed step gave its copy back: had the copy been lost, one spirit
    // fewer could evolve now.
    EXPECT_EQ(se::quick(e.run.game(), 90).count, 3 - raised) << "the rest evolve once saves work again";
}

TEST(SpiritEvolutionWindow, QuickEvolutionStopsAtFortyPassesWhateverTheCopies) {
    EXPECT_EQ(se::QUICK_PASSES, 40);
    Evolution e;
    e.own({EMBER_MOTH}, 1, List{99, 99, 99, 99, 99});
    const se::Quick done = se::quick(e.run.game(), 90);
    // Only an upper bound is checked, because the rarities run out after four steps, long before
    // the limit on passes is reached.
    EXPECT_LE(done.passes, se::QUICK_PASSES);
    EXPECT_EQ(done.count, 4) << "rarity 1 to 5, one step a pass";
}

TEST(SpiritEvolutionWindow, WithoutSpiritsTheGridSaysSoAndWithGrowthOffThePickShowsTheRulesRefusal) {
    Evolution none;
    none.own({}, 1, List{});
    none.open();
    EXPECT_EQ(none.text("EvolutionEmpty"), "No spirit yet.");
    EXPECT_FALSE(none.enabled("QuickEvolution"));

    Evolution off(false);
    // Copies are held here, so the refusal cannot come from having none.
    off.own({EMBER_MOTH}, 1, List{4});
    off.open();
    off.tap("EvolutionTile_" + EMBER_MOTH);
    EXPECT_EQ(off.text("EvolutionReason"), "This Spirit's development is not available.");
    EXPECT_FALSE(off.enabled("Evolution"));
    EXPECT_FALSE(off.enabled("QuickEvolution"));
}

TEST(SpiritEvolutionWindow, CountTextsAndColoursFollowTheCopiesHeld) {
    const Dict record{{"rarity", 2}}, top{{"rarity", 5}};
    // The text depends on the record and the preview, the colour on the preview alone. So the row
    // without a record has no text but still the colour of a shortage, 1 held against 2 asked.
    struct Case {
        const char *what;
        Dict record, preview;
        const char *text;
        Color color;
    } cases[] = {
        {"no record",
         {},
         Dict{{"spare_count", 1}, {"cost", Dict{{"same_identity_spares", 2}}}},
         "",
         Color::bytes(0xe0, 0x6a, 0x5a)},
        {"short", record, Dict{{"spare_count", 1}, {"cost", Dict{{"same_identity_spares", 2}}}}, "1/2",
         Color::bytes(0xe0, 0x6a, 0x5a)},
        {"enough", record, Dict{{"spare_count", 3}, {"cost", Dict{{"same_identity_spares", 2}}}}, "3/2",
         Color::bytes(0x6c, 0xd3, 0x6c)},
        {"no copies asked", record, Dict{{"spare_count", 0}, {"cost", Dict{{"same_identity_spares", 0}}}}, "",
         Color::bytes(0xf0, 0xd7, 0x9a)},
        {"at the top", top, Dict{{"cost", nullptr}}, "MAX", Color::bytes(0xf0, 0xd7, 0x9a)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(se::_count_text(c.record, c.preview), c.text);
        // Red and green are enough to tell the three colours apart: e0 and 6a when short, 6c and
        // d3 when enough, f0 and d7 when nothing is counted. Comparing bytes keeps float rounding
        // out of it.
        const Color got = se::_count_color(c.preview);
        EXPECT_EQ(Color::to_byte(got.r), Color::to_byte(c.color.r));
        EXPECT_EQ(Color::to_byte(got.g), Color::to_byte(c.color.g));
    }
    // Tiers outside the range give the name at the nearer end instead of failing.
    EXPECT_EQ(se::tr_tier(-3), "Common");
    EXPECT_EQ(se::tr_tier(9), "Eternal");
}

TEST(SpiritEvolutionWindow, TheSpiritsWindowOpensItAndBackReturnsThere) {
    Evolution e;
    e.own({EMBER_MOTH}, 1, List{});
    bound_lanterns_ui::show(e.run.screen());
    e.run.frames(2);
    e.tap("SpiritEvolutionEntry");
    ASSERT_EQ(e.run.screen().modal_box()->name(), se::NAME);
    // Going back has to lead to the window that opened this one, not close everything.
    e.run.back();
    e.run.frames(2);
    EXPECT_EQ(e.run.screen().modal_box()->name(), bound_lanterns_ui::WINDOW_NAME);
}

} // namespace
