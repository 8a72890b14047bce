// The Umbral Orb screen in the running game, headless, over the packaged orb table: the grid's
// grouping, sorting and filtering; opening completes a level-up whose wait ran out; a summon's reveal
// with the filter's victims; the dismantle window's kept grade and the whole-list confirmation;
// equipping and a refused save; the level panel's level-up, Diamond skip and advert skip; the daily
// mana steps; the resonance path's scroll; the filter panel's taps, each saved; the gear page's gate
// and the rewards hub's speed-up row. The window over its sample is shot and its grade frames probed.

#include "base/format.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "growth/content_unlocks.h"
#include "relics/umbral_orb.h"
#include "relics/umbral_pieces.h"
#include "screens/relics/umbral_orb_ui.h"
#include "screens/rewards/rewards_hub.h"
#include "ui/icon_help.h"
#include "ui/summon_reveal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace game_run;
namespace uo = umbral_orb;
namespace ui = umbral_orb_ui;

// Goes through to_json, so the test record has the stored form of a piece. The level defaults to
// 1, and the resonance test passes 30 instead.
Value orb_piece(const char *type, int64_t grade, double main, int64_t level = 1) {
    return uo::to_json(uo::Piece{type, grade, level, main, {}, 0});
}

// The fixture for the orb tests: it starts a game over a scratch folder, replaces the orb's stored
// record through have(), opens the window, and reads back both the screen and the record. Tests
// that change the record while a window is showing open that window again before checking it.
struct Orb {
    Scratch data;
    GameRun run{data.str()};
    Orb() {
        create(run);
        run.frames(2);
        // High enough to pass the orb's stage gate. The gear page test lowers it to 10 to find the
        // gate closed and then sets 60 again.
        run.game().state()["highest_stage"] = 60;
    }
    GameState &game() { return run.game(); }
    const uo::Content &doc() { return uo::doc(game()); }
    int64_t now() { return uo::now(game()); }
    // The stored record: the empty one with `fields` over it.
    void have(const Dict &fields) {
        // Starts from the empty record at each call, so nothing carries over from an earlier one:
        // fields that are not named return to their empty values. have(Dict{}) therefore gives an
        // orb without mana or pieces.
        Dict r = uo::empty();
        for (const auto &kv : fields)
            r[kv.key()] = kv.value();
        game().state()[uo::KEY] = std::move(r);
    }
    // Returned by value, so it shows the record at the time of the call. Call it again after an
    // action, and keep it in a local variable while references into it are in use.
    Dict record() { return uo::view(game().state()); }
    size_t pending() { return json::list(record(), "pending").size(); }
    // For the main window. The panels are opened by calling their own functions. A failed ASSERT
    // leaves just this helper, and the test goes on.
    void open() {
        ui::show(run.screen());
        run.frames(2);
        ASSERT_TRUE(run.find(ui::NAME));
    }
    std::string text(std::string_view name) {
        auto *label = run.find<Label>(name);
        return label ? label->text() : "";
    }
    std::string toast() { return text("NotificationRow"); }
    Button *button(std::string_view name) { return run.find<Button>(name); }
    std::string title() {
        Label *t = run.screen().modal_title_text();
        return t ? t->text() : "";
    }
};

TEST(UmbralOrbScreen, ThePendingViewGroupsIdenticalPiecesAndSortsAndFiltersThem) {
    Orb o;
    // Three identical rings, an unknown type, two bracelets and a pendant.
    const List pending = {orb_piece("ring", 2, 30),    orb_piece("bracelet", 5, 60), orb_piece("ring", 2, 30),
                          orb_piece("pendant", 3, 40), orb_piece("bracelet", 1, 20), orb_piece("ring", 2, 30),
                          orb_piece("charm", 4, 100)};
    o.have(Dict{{"pending", pending}});
    // `firsts` lists the earliest pending index of each group, in the order the view returns the
    // groups.
    struct Case {
        const char *sort;
        const char *type;
        int64_t min_grade;
        std::vector<int64_t> firsts;
    };
    const Case cases[] = {
        {"rarity", "", 0, {6, 1, 3, 0, 4}},
        {"type", "", 0, {1, 4, 0, 3, 6}}, // content order, an unknown
                                          // type last
        {"newest", "", 0, {6, 0, 4, 3, 1}},
        {"rarity", "bracelet", 0, {1, 4}},
        {"rarity", "", 3, {6, 1, 3}},
        {"rarity", "ring", 5, {}},
    };
    // In the newest order the rings come second although their group is listed as 0: a group is
    // placed by its latest copy, here index 5, and named by its earliest. The minimum grade is
    // inclusive, so 3 keeps the pendant of grade 3 and drops the rings of grade 2.
    for (const Case &k : cases) {
        ui::Choices choices;
        choices.sort = k.sort;
        choices.type = k.type;
        choices.min_grade = k.min_grade;
        std::vector<int64_t> firsts;
        for (const uo::Stack &s : ui::pending_view(o.doc(), o.record(), choices))
            firsts.push_back(s.indices.front());
        EXPECT_EQ(firsts, k.firsts) << k.sort << " " << k.type << " " << k.min_grade;
    }
    ui::Choices all;
    const std::vector<uo::Stack> view = ui::pending_view(o.doc(), o.record(), all);
    const auto rings =
        std::find_if(view.begin(), view.end(), [](const uo::Stack &s) { return s.item.type == "ring"; });
    // Asserted before the iterator is used, since a view without rings would give end().
    ASSERT_NE(rings, view.end());
    EXPECT_EQ(rings->indices, (std::vector<int64_t>{0, 2, 5}));

    // The grid: one tile per group, the three rings marked, their detail on the earliest copy; a
    // filter that empties the grid leaves the head counting every piece.
    o.open();
    // The head counts seven pieces, not the five groups drawn as tiles.
    EXPECT_EQ(o.text("UmbralPendingCount"), "New pieces · 7");
    // A tile is named after the earliest index in its group, so the rings at 0, 2 and 5 share
    // UmbralPending_0.
    Node *ring_tile = o.run.find("UmbralPending_0");
    ASSERT_TRUE(ring_tile);
    auto *copies = dynamic_cast<Label *>(ring_tile->find("UmbralCopies"));
    ASSERT_TRUE(copies);
    EXPECT_EQ(copies->text(), "×3");
    EXPECT_TRUE(ring_tile->find("UmbralBetter")) << "nothing is worn, so every piece beats it";
    o.run.tap("UmbralPending_0");
    o.run.frames(1);
    EXPECT_TRUE(o.run.find(ui::PENDING_NAME));
    // A reference to the choices held for this screen: what is written here is used by the next
    // open(). No ring reaches grade 5, so the grid comes out empty.
    ui::Choices &kept = ui::choices(o.run.screen());
    kept.type = "ring";
    kept.min_grade = 5;
    o.open();
    EXPECT_FALSE(o.run.find("UmbralPending_0"));
    EXPECT_EQ(o.text("UmbralPendingCount"), "New pieces · 7");
}

TEST(UmbralOrbScreen, OpeningCompletesALevelUpWhoseWaitRanOutBeforeAnythingIsDrawn) {
    Orb o;
    // The wait ended five seconds ago on the orb's own clock. Opening must raise the level from 2
    // to 3 and set ready_at back to 0, or the same wait would count again.
    o.have(Dict{{"level", 2}, {"ready_at", o.now() - 5}});
    o.open();
    EXPECT_EQ(o.title(), "UMBRAL ORB");
    EXPECT_EQ(o.text("UmbralLevel"), "Lv.3");
    EXPECT_EQ(json::whole(o.record(), "level"), 3);
    EXPECT_EQ(json::whole(o.record(), "ready_at"), 0);
    EXPECT_FALSE(o.run.find("UmbralPending")) << "nothing pending: no section";
    EXPECT_FALSE(o.button("UmbralLevelInfo")->find("RedDot")) << "idle";

    // Below its opening level a tool shows that level and explains itself instead of opening.
    const int64_t opens = o.doc().open.filter;
    o.have(Dict{{"level", opens - 1}});
    o.open();
    EXPECT_EQ(o.text("UmbralFilterToolLock"), fill("Lv.%d", {opens}));
    o.run.tap("UmbralFilterTool");
    EXPECT_FALSE(o.run.find(ui::FILTER_NAME));
    Control *card = icon_help::current(o.run.screen());
    ASSERT_TRUE(card);
    bool explained = false;
    // Walks the whole card, because the label is known by its text and not by a name. It is a
    // std::function so that the lambda can call itself, and starts_with leaves the rest of the
    // sentence free.
    std::function<void(Node &)> look = [&](Node &n) {
        if (auto *l = dynamic_cast<Label *>(&n))
            explained =
                explained || l->text().starts_with(fill("Opens at Umbral Orb Lv.%d. Pieces that", {opens}));
        for (Node *c : n.children())
            look(*c);
    };
    look(*card);
    EXPECT_TRUE(explained);

    o.have(Dict{{"level", 4}, {"ready_at", o.now() - 1}});
    // The panel is opened without the orb window before it, so it has to complete the finished
    // wait itself: level 4 becomes 5.
    ui::level_panel(o.run.screen());
    o.run.frames(1);
    EXPECT_EQ(o.title(), "UMBRAL ORB · Lv.5");
}

TEST(UmbralOrbScreen, ASummonShowsItsRevealAndWhatTheFilterTook) {
    Orb o;
    const double cost = o.doc().row(1).cost;
    // Mana for seven at the count of ten: the button summons seven, the repeat of ten is off.
    o.have(Dict{{"mana", cost * 7}});
    o.open();
    EXPECT_EQ(o.text("UmbralAffordable"), "×7");
    // The button steps the count through 1, 10 and 30: one tap here gives 10, and two taps from 1
    // give 30 further down.
    o.run.tap("UmbralAmount");
    EXPECT_EQ(ui::choices(o.run.screen()).count, 10);
    Button *summon = o.button("UmbralSummon");
    ASSERT_TRUE(summon);
    // The caption keeps the chosen count of ten although the mana pays for seven. The button stays
    // enabled, as at least one summon can be paid.
    EXPECT_EQ(summon->text(), "Summon x10");
    EXPECT_FALSE(summon->disabled());
    o.run.tap("UmbralSummon");
    summon_reveal::SummonReveal *shown = summon_reveal::find(o.run.screen());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->schedule().cards.size(), 7u);
    EXPECT_EQ(o.pending(), 7u);
    Button *again = o.button("RevealRepeat10");
    ASSERT_TRUE(again);
    // The seven summons used up the mana, so the repeat is shown but cannot be pressed.
    EXPECT_TRUE(again->disabled());

    // A filter that keeps only Mythic pieces at a level that rolls none: every card still shows.
    Dict filter;
    // The rule is set for all four elements, so no piece can slip past it because of its type.
    for (const char *element : {"wind", "earth", "fire", "water"})
        filter[element] = Dict{{"grade", 5}, {"options", List{}}};
    // A fixed source of randomness makes the rolls the same on each run.
    o.game().set_entropy([] { return uint64_t(42); });
    const int64_t opens = o.doc().open.filter;
    // The cost belongs to the level, so the mana for three is worked out from the row of this
    // level and not from row 1.
    o.have(Dict{{"level", opens}, {"mana", o.doc().row(opens).cost * 3}, {"filter", filter}});
    // The count outlives the window and was left at 10 above. It goes back to 1 so that two taps
    // reach 30.
    ui::choices(o.run.screen()).count = 1;
    o.open();
    o.run.tap("UmbralAmount");
    o.run.tap("UmbralAmount");
    ASSERT_EQ(ui::choices(o.run.screen()).count, 30);
    o.run.tap("UmbralSummon");
    shown = summon_reveal::find(o.run.screen());
    ASSERT_TRUE(shown);
    // Three cards are shown and none stays pending: the reveal lists what was rolled, including
    // the pieces the filter then took.
    EXPECT_EQ(shown->schedule().cards.size(), 3u);
    EXPECT_EQ(o.pending(), 0u);
    EXPECT_EQ(o.toast(), "3 piece(s) dismantled by the filter.");

    // No mana: the button is off and says why.
    o.have(Dict{});
    o.open();
    summon = o.button("UmbralSummon");
    ASSERT_TRUE(summon);
    EXPECT_TRUE(summon->disabled());
    EXPECT_EQ(summon->tooltip, "Not enough Umbral Mana.");
    EXPECT_FALSE(o.run.find("UmbralAffordable"));
}

TEST(UmbralOrbScreen, TheDismantleWindowHoldsItsKeptGradeBetweenOneAndFive) {
    Orb o;
    List pending;
    // One ring per grade, so the number of pieces dismantled equals the kept grade. The window
    // starts at grade 2: grades 0 and 1 go and four stay.
    for (int64_t g = 0; g < uo::GRADES; ++g)
        pending.emplace_back(orb_piece("ring", g, 10.0 + double(g)));
    o.have(Dict{{"pending", pending}});
    o.open();
    o.run.tap("UmbralDismantleOpen");
    ASSERT_TRUE(o.run.find(ui::DISMANTLE_NAME));
    EXPECT_EQ(o.text("UmbralDismantleSummary"), "Dismantle 2 · Keep 4");
    EXPECT_EQ(o.text("UmbralDismantleNote"), "Dismantling gives nothing back.");
    struct Step {
        const char *press;
        int times;
        int64_t keep;
        const char *summary;
    };
    // The steps run on from one another. Three taps down from 2 stop at 1, seven taps up from
    // there stop at 5, and one tap down gives 4. At 5 one piece is still kept, and at 1 one is
    // still dismantled.
    const Step steps[] = {
        {"UmbralKeepLess", 3, 1, "Dismantle 1 · Keep 5"},
        {"UmbralKeepMore", 7, 5, "Dismantle 5 · Keep 1"},
        {"UmbralKeepLess", 1, 4, "Dismantle 4 · Keep 2"},
    };
    for (const Step &s : steps) {
        for (int i = 0; i < s.times; ++i)
            o.run.tap(s.press);
        EXPECT_EQ(ui::choices(o.run.screen()).keep, s.keep) << s.press;
        EXPECT_EQ(o.text("UmbralDismantleSummary"), s.summary) << s.press;
        EXPECT_EQ(o.text("UmbralKeepGrade"), uo::grade_name(o.doc(), s.keep) + "+");
    }
    // The kept grade is 4 by now, so grades 0 to 3 go and two pieces remain.
    o.run.tap("UmbralDismantleBelow");
    EXPECT_TRUE(o.run.find(ui::NAME)) << "back on the orb window";
    EXPECT_EQ(o.pending(), 2u);

    ui::dismantle_window(o.run.screen());
    o.run.frames(1);
    o.run.tap("UmbralDismantleAll");
    ASSERT_TRUE(o.run.find(ui::CONFIRM_NAME));
    bool named = false;
    std::function<void(Node &)> look = [&](Node &n) {
        if (auto *l = dynamic_cast<Label *>(&n))
            named =
                named ||
                l->text() == "Dismantle all 2 new pieces, Mythic included? Dismantling gives nothing back.";
        for (Node *c : n.children())
            look(*c);
    };
    look(*o.run.find(ui::CONFIRM_NAME));
    EXPECT_TRUE(named);
    // Cancel leads back to the dismantle window with both pieces untouched, so the same button can
    // be pressed again and confirmed.
    o.run.tap("UmbralDismantleAllCancel");
    EXPECT_TRUE(o.run.find(ui::DISMANTLE_NAME));
    EXPECT_EQ(o.pending(), 2u);
    o.run.tap("UmbralDismantleAll");
    o.run.tap("UmbralDismantleAllOk");
    EXPECT_TRUE(o.run.find(ui::NAME));
    EXPECT_EQ(o.pending(), 0u);
    EXPECT_FALSE(o.run.find("UmbralPending"));
}

TEST(UmbralOrbScreen, EquipWearsThePieceAndARefusedSaveKeepsWhatWasShown) {
    Orb o;
    o.have(Dict{{"pending", List{orb_piece("pendant", 4, 50), orb_piece("ring", 1, 10)}}});
    // Two pieces are pending, so index 5 is out of range and the call falls back to the orb
    // window.
    ui::pending_detail(o.run.screen(), 5);
    o.run.frames(1);
    EXPECT_TRUE(o.run.find(ui::NAME)) << "past the list: the orb window";

    ui::pending_detail(o.run.screen(), 0);
    o.run.frames(1);
    ASSERT_TRUE(o.run.find(ui::PENDING_NAME));
    EXPECT_EQ(o.title(), "NEW PIECE");
    EXPECT_EQ(o.text("UmbralMainLine"), "Water Dmg +50%");
    // The save cannot be written: a folder stands where its temporary file goes.
    const std::filesystem::path blocked =
        std::filesystem::path(o.data.str()) / (std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    // The inner folder keeps the blocking one from being empty, so a plain remove of that path
    // fails as well.
    std::filesystem::create_directories(blocked / "held");
    // With saves made at once, the failure is known before the tap returns. A save running in the
    // background could report it after the checks below.
    o.game().set_async_transaction_saves(false);
    o.run.tap("UmbralEquip");
    // The path is cleared again before the checks, so that the second attempt further down can be
    // written.
    std::filesystem::remove_all(blocked);
    EXPECT_EQ(o.toast(), uo::SAVE_FAILED);
    // A refused save must leave no half-done change: the pendant is still pending and the slot is
    // still empty.
    EXPECT_EQ(o.pending(), 2u);
    EXPECT_TRUE(json::rec(o.record(), "slots").empty());
    EXPECT_TRUE(o.run.find(ui::NAME));

    ui::pending_detail(o.run.screen(), 0);
    o.run.frames(1);
    o.run.tap("UmbralEquip");
    EXPECT_TRUE(o.run.find(ui::NAME));
    EXPECT_EQ(o.pending(), 1u);
    ASSERT_TRUE(o.run.find("UmbralWorn_pendant"));
    // The grade label is looked up inside the worn tile, so that a label of the same name in a
    // pending tile cannot be taken for it.
    auto *grade = dynamic_cast<Label *>(o.run.find("UmbralWorn_pendant")->find("UmbralTileGrade"));
    ASSERT_TRUE(grade);
    EXPECT_EQ(grade->text(), uo::grade_name(o.doc(), 4));

    // The worn piece's detail; a Mythic one at its last step shows no awaken button.
    o.run.tap("UmbralWorn_pendant");
    EXPECT_TRUE(o.run.find(ui::DETAIL_NAME));
    EXPECT_FALSE(o.run.find("UmbralAwakenStep")) << "not Mythic";
    Dict slots{{"ring", orb_piece("ring", uo::MYTHIC, 30, 1)}};
    // Awakened as many times as the table has steps, which is the last one: the step line and the
    // reset remain, but there is no button for going further.
    slots["ring"].as_object()["awaken"] = int64_t(o.doc().awaken.size());
    o.have(Dict{{"slots", slots}, {"level", o.doc().open.awaken}});
    ui::detail(o.run.screen(), "ring");
    o.run.frames(1);
    EXPECT_EQ(o.text("UmbralAwakenStep"), fill("Awaken %d/5", {int64_t(o.doc().awaken.size())}));
    EXPECT_FALSE(o.button("UmbralAwaken"));
    EXPECT_TRUE(o.button("UmbralResetAwaken"));
}

TEST(UmbralOrbScreen, TheLevelPanelLevelsUpAndSkipsTheWait) {
    Orb o;
    const uo::LevelRow &row = o.doc().row(1);
    // Exactly the amount the first level asks for, so meeting the need is enough to start the
    // level-up.
    o.have(Dict{{"used", row.need}});
    ui::level_panel(o.run.screen());
    o.run.frames(1);
    ASSERT_TRUE(o.run.find(ui::LEVEL_NAME));
    EXPECT_EQ(o.title(), "UMBRAL ORB · Lv.1");
    EXPECT_EQ(o.text("UmbralBadgeNext"), "Lv.2");
    EXPECT_TRUE(o.run.find("UmbralOdds0"));
    EXPECT_TRUE(o.run.find("UmbralRowCost"));
    o.run.tap("UmbralLevelUp");
    ASSERT_EQ(uo::level_state(o.game()), uo::LevelState::Waiting);
    EXPECT_TRUE(o.run.find(ui::LEVEL_NAME)) << "the panel opens again";

    // Short of Diamonds: FINISH is off and says why.
    o.game().state().rec_mut("wallets")["diamond"] = 0;
    // Opened again because the balance was changed after the panel had been built.
    ui::level_panel(o.run.screen());
    o.run.frames(1);
    Button *finish = o.button("UmbralFinish");
    ASSERT_TRUE(finish);
    EXPECT_TRUE(finish->disabled());
    // A tap on the disabled button still answers with the reason, which is what the toast check
    // relies on.
    o.run.tap("UmbralFinish");
    EXPECT_EQ(o.toast(), "Not enough Diamonds.");

    // The desktop's simulated advert cuts the wait at once.
    const int64_t before = uo::wait_left(o.game());
    Button *advert = o.button("UmbralAd");
    ASSERT_TRUE(advert);
    EXPECT_FALSE(advert->disabled());
    EXPECT_TRUE(advert->find("RedDot"));
    o.run.tap("UmbralAd");
    o.run.frames(2);
    const int64_t after = uo::wait_left(o.game());
    EXPECT_LT(after, before);
    // The advert either ends the wait or shortens it by its full minutes. Two seconds of slack are
    // allowed, so 30 minutes, for example, would need a drop of at least 1,798 seconds.
    EXPECT_TRUE(after == 0 || before - after >= o.doc().ads_minutes * 60 - 2) << before << " -> " << after;

    // At the top: one badge, no next values.
    o.have(Dict{{"level", o.doc().levels()}});
    // The highest level has nothing to level up to, so neither the second badge nor the skip row
    // may appear.
    ui::level_panel(o.run.screen());
    o.run.frames(1);
    EXPECT_FALSE(o.run.find("UmbralBadgeNext"));
    EXPECT_FALSE(o.run.find("UmbralSkipRow"));
}

TEST(UmbralOrbScreen, TheManaPanelShowsTheStepsReachedAndTheDailyClaim) {
    Orb o;
    const std::vector<uo::ManaStep> &steps = o.doc().mana;
    // The checks below use the first three steps, so a shorter table stops the test here.
    ASSERT_GE(steps.size(), 3u);
    o.have(Dict{});
    // One stage below the first step: nothing is earned yet, so the panel shows the first step as
    // the goal and the claim is off.
    o.game().state()["highest_stage"] = steps[0].stage - 1;
    ui::mana_panel(o.run.screen());
    o.run.frames(1);
    EXPECT_EQ(o.title(), "DAILY UMBRAL MANA");
    EXPECT_TRUE(o.run.find("UmbralManaStep0"));
    EXPECT_FALSE(o.run.find("UmbralManaStep1"));
    EXPECT_EQ(o.text("UmbralManaLimit"), "Daily limit (0/1)");
    Button *obtain = o.button("UmbralManaObtain");
    ASSERT_TRUE(obtain);
    EXPECT_TRUE(obtain->disabled());
    EXPECT_EQ(obtain->tooltip, fill("Reach Stage %d first.", {steps[0].stage}));

    // Reaching a step's stage exactly is enough. The panel now shows the step reached and the one
    // after it, while the step already passed is gone.
    o.game().state()["highest_stage"] = steps[1].stage;
    ui::mana_panel(o.run.screen());
    o.run.frames(1);
    EXPECT_FALSE(o.run.find("UmbralManaStep0"));
    ASSERT_TRUE(o.run.find("UmbralManaStep1"));
    EXPECT_TRUE(o.run.find("UmbralManaStep2"));
    auto *title = dynamic_cast<Label *>(o.run.find("UmbralManaStep1")->find("RowTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), fill("Clear Stage %d", {steps[1].stage}));
    o.run.tap("UmbralManaObtain");
    EXPECT_TRUE(o.run.find(ui::NAME));
    // The claim pays the amount of the highest step reached and does not add the steps below it:
    // the mana went from 0 to exactly the amount of steps[1].
    EXPECT_DOUBLE_EQ(json::num(o.record(), "mana"), steps[1].amount);
    ui::mana_panel(o.run.screen());
    o.run.frames(1);
    EXPECT_EQ(o.text("UmbralManaLimit"), "Daily limit (1/1)");
    EXPECT_TRUE(o.button("UmbralManaObtain")->disabled());
}

TEST(UmbralOrbScreen, TheResonancePathScrollsTheFirstOpenNodeToTheFourthRow) {
    struct Offset {
        int64_t row;
        float offset;
    };
    // Rows are 96 high and three stay above the target, so the offset is (row - 3) × 96 and never
    // below 0: row 4 gives 96, row 9 gives 576 and row 14 gives 1,056.
    for (const Offset &k : {Offset{0, 0}, Offset{3, 0}, Offset{4, 96}, Offset{9, 576}, Offset{14, 1056}})
        EXPECT_FLOAT_EQ(ui::path_offset(k.row), k.offset) << k.row;

    Orb o;
    const int64_t nodes = int64_t(o.doc().resonance.size());
    ASSERT_GE(nodes, 10);
    Dict slots;
    // Four worn pieces of level 30 make up the Lv.120 of the title.
    for (const char *type : {"bracelet", "earrings", "ring", "pendant"})
        slots[type] = orb_piece(type, 3, 10, 30);
    o.have(Dict{{"level", o.doc().open.resonance}, {"slots", slots}, {"resonance", List{0, 1, 2, 3, 4}}});
    ui::resonance_panel(o.run.screen());
    o.run.frames(4);
    EXPECT_EQ(o.title(), "RESONANCE · Lv.120");
    auto *path = o.run.find<ScrollContainer>("UmbralResonancePath");
    ASSERT_TRUE(path);
    // Nodes 0 to 4 are taken, so node 5 is the first open one. The path runs from the last node at
    // the top down to node 0, which puts node 5 in row nodes - 1 - 5. With ten nodes that is row 4
    // and an offset of 96.
    const float want = ui::path_offset(nodes - 1 - 5);
    // The container cannot scroll past its end, so a short path stops at its maximum and not at
    // the computed offset.
    EXPECT_FLOAT_EQ(path->scroll_vertical(), std::min(want, path->max_scroll_vertical()));
    Button *resonate = o.button("UmbralResonate");
    ASSERT_TRUE(resonate);
    // Whether a node can be taken depends on the packaged table, so the button is compared with
    // the rule itself. When it is ready, one tap must leave nothing more to take.
    const bool ready = !uo::resonance_ready(o.doc(), o.game().state()).empty();
    EXPECT_EQ(resonate->disabled(), !ready);
    if (ready) {
        o.run.tap("UmbralResonate");
        EXPECT_TRUE(uo::resonance_ready(o.doc(), o.game().state()).empty());
        EXPECT_TRUE(o.run.find(ui::RESONANCE_NAME));
    }
}

TEST(UmbralOrbScreen, EveryTapOfTheFilterPanelSavesTheRule) {
    Orb o;
    // One saved condition: the second row reads All and OFF.
    o.have(Dict{{"level", o.doc().open.filter},
                {"filter", Dict{{"earth", Dict{{"grade", 2}, {"options", List{List{"fire", 1}}}}}}}});
    ui::filter_panel(o.run.screen(), "earth");
    o.run.frames(1);
    EXPECT_EQ(o.title(), "DISMANTLE FILTER");
    EXPECT_EQ(o.button("UmbralFilterElement1")->text(), "Fire");
    EXPECT_EQ(o.button("UmbralFilterCount1")->text(), "1 or more");
    EXPECT_EQ(o.button("UmbralFilterElement2")->text(), "All");
    EXPECT_EQ(o.button("UmbralFilterCount2")->text(), "OFF");
    // Reads the count of the first condition saved for wind, or -1 when there is none, which keeps
    // a missing condition apart from a saved 0. The record stays in a local variable because the
    // references below point into it.
    const auto saved_count = [&o] {
        const Dict record = o.record();
        const Dict &rule = json::rec(json::rec(record, "filter"), "wind");
        const List &lines = json::list(rule, "options");
        return lines.empty() ? int64_t(-1) : int64_t(lines[0].get_array()[1].to_number<double>());
    };
    o.run.tap("UmbralFilterTab_wind");
    const char *words[] = {"1 or more", "2 or more", "3 or more", "4 or more", "OFF"};
    const int64_t counts[] = {1, 2, 3, 4, 0};
    // The fifth tap turns the condition off by saving a count of 0 and not by removing it. The
    // button is looked up again after each tap, so the loop does not depend on the panel keeping
    // the same node.
    for (int i = 0; i < 5; ++i) {
        o.run.tap("UmbralFilterCount1");
        EXPECT_EQ(o.button("UmbralFilterCount1")->text(), words[i]);
        EXPECT_EQ(saved_count(), counts[i]);
        EXPECT_TRUE(o.run.find(ui::FILTER_NAME));
    }
    // More taps than there are grades, to show that the grade stops at Mythic and does not wrap
    // round as the counts do.
    for (int i = 0; i < 7; ++i)
        o.run.tap("UmbralFilterGradeMore");
    const Dict record = o.record();
    EXPECT_EQ(json::whole(json::rec(json::rec(record, "filter"), "wind"), "grade"), uo::MYTHIC);
    // "all" is the last element, so the first follows it.
    for (const char *shown : {"Fire", "Water"}) {
        o.run.tap("UmbralFilterElement1");
        EXPECT_EQ(o.button("UmbralFilterElement1")->text(), shown);
    }
}

TEST(UmbralOrbScreen, TheGearPageEntryFollowsTheGateAndTheHubOffersTheSpeedUp) {
    Orb o;
    // Overrides the fixture's 60 before the page is built, so the entry appears with its gate
    // closed.
    o.game().state()["highest_stage"] = 10;
    o.run.screen()._navigate(1);
    o.run.frames(2);
    o.run.tap("GearTabTalisman");
    o.run.frames(3);
    ASSERT_TRUE(o.run.find("GearUmbralOrb"));
    // The entry is present on a closed gate too. Tapping it gives the gate's message and opens
    // nothing.
    o.run.tap("GearUmbralOrb");
    EXPECT_FALSE(o.run.find(ui::NAME));
    EXPECT_EQ(o.toast(), content_unlocks::message(content_unlocks::gates(*o.game().data()), uo::KEY,
                                                  o.game().data().get()));
    o.game().state()["highest_stage"] = 60;
    // The page was built at stage 10 and has to be built again after the stage is raised.
    o.run.screen()._rebuild_page();
    o.run.frames(2);
    o.run.tap("GearUmbralOrb");
    o.run.frames(1);
    EXPECT_TRUE(o.run.find(ui::NAME));

    // Looks through the rows the hub would list, without opening the hub. The row appears during a
    // wait, here of an hour, and not while the orb is idle.
    const auto hub_has = [&o] {
        for (const rewards_hub::Row &r : rewards_hub::_more_rows(o.game()))
            if (r.id == "umbral_ad")
                return true;
        return false;
    };
    o.have(Dict{});
    EXPECT_FALSE(hub_has()) << "idle";
    o.have(Dict{{"level", 2}, {"ready_at", o.now() + 3600}});
    EXPECT_TRUE(hub_has()) << "waiting, adverts left";
}

TEST(UmbralOrbScreen, TheSampleShotFramesEveryGradeInItsColour) {
    Orb o;
    ui::_sample(o.run.screen());
    o.open();
    // The sample holds one piece per grade, so the loop below sees all the frame colours.
    ASSERT_EQ(o.pending(), size_t(uo::GRADES));
    auto *grid = o.run.find<Control>("UmbralPendingGrid");
    ASSERT_TRUE(grid);
    // The grid may lie below the visible part of the window, and the shot holds just what is on
    // screen, so it is scrolled into view before the picture is taken.
    o.run.screen().modal_scroll()->ensure_control_visible(grid);
    o.run.frames(2);
    const Image shot = o.run.shot("umbral_orb");
    for (int64_t i = 0; i < uo::GRADES; ++i) {
        auto *tile = o.run.find<Control>(fill("UmbralPending_%d", {i}));
        ASSERT_TRUE(tile) << i;
        // The tile's number is an index into the pending list and not a grade, so the grade is
        // read from the piece at that index.
        const uo::Piece p = uo::piece_of(json::list(o.record(), "pending")[size_t(i)]);
        const Rect2 r = tile->global_rect();
        // One pixel in from the left edge, halfway down, falls on the tile's frame and not on its
        // contents. The tolerance of 0.03 below is about 8 steps out of 255.
        const Color seen = shot.get_pixel(int(r.position.x) + 1, int(r.position.y + r.size.y * 0.5f));
        const Color want = ui::GRADE_COLORS[size_t(p.grade)];
        EXPECT_NEAR(seen.r, want.r, 0.03f) << "grade " << p.grade;
        EXPECT_NEAR(seen.g, want.g, 0.03f) << "grade " << p.grade;
        EXPECT_NEAR(seen.b, want.b, 0.03f) << "grade " << p.grade;
    }
    EXPECT_TRUE(o.run.find("UmbralOwnedValue"));
    EXPECT_TRUE(o.run.find("UmbralFragments"));
}

} // namespace
