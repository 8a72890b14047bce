// The skills page in the running game, headless: the element grid of every catalogue skill reached
// from the navigation bar, what each kind of tile does when tapped, its card meters probed by their
// pixels, the kept grid that a visit with nothing changed leaves alone and a change patches cell by
// cell, and the preset tabs under the loadout strip.

#include "base/format.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game_run.h"
#include "growth/content_unlocks.h"
#include "presets/battle_presets.h"
#include "screens/skills/skill_detail_ui.h"
#include "screens/skills/skill_element_grid.h"
#include "screens/skills/skill_peek.h"
#include "sized_run.h"
#include "skills/skill_progression.h"
#include "ui/locked_entry.h"
#include "ui/proto_audio.h"
#include "ui/scroll_tap_button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace game_run;
namespace grid = skill_element_grid;

size_t node_count(const Node &n) {
    size_t total = 1;
    for (const Node *c : n.children())
        total += node_count(*c);
    return total;
}

bool near(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.06f && std::abs(a.g - b.g) < 0.06f && std::abs(a.b - b.b) < 0.06f;
}

// Three skills of the first grid row in three states: learned with nothing to spend, learned with
// the cards and the Jade of its next rank, and known by one card only; the fourth is undiscovered.
struct SkillIds {
    std::string gathering, payable, known, undiscovered;
};

SkillIds dress_skills(GameState &game) {
    SkillIds ids;
    std::vector<std::string> first;
    for (const auto &r : grid::rows(grid::listed(*game.data())))
        for (const std::string &id : r)
            if (!id.empty())
                first.push_back(id);
    ids.gathering = first.at(0);
    ids.payable = first.at(1);
    ids.known = first.at(2);
    ids.undiscovered = first.at(3);
    SavedState &s = game.state();
    s.rec_mut("skill_ranks")[ids.gathering] = 1;
    s.rec_mut("skill_ranks")[ids.payable] = 1;
    Dict &cards = json::rec_mut(s.rec_mut("skill_acquisition"), "cards");
    cards[ids.known] = 1;
    cards[ids.gathering] = 0;
    // A rank whose next step costs Jade, so spending it can refuse the price.
    Dict q = skill_progression::quote(game, ids.payable);
    for (int64_t rank = 2; rank < 40 && json::whole(q, "jade") <= 0; ++rank) {
        s.rec_mut("skill_ranks")[ids.payable] = rank;
        q = skill_progression::quote(game, ids.payable);
    }
    EXPECT_GT(json::whole(q, "jade"), 0);
    cards[ids.payable] = json::whole(q, "cards");
    s.rec_mut("wallets")["hollow_jade"] = json::whole(q, "jade") + 5;
    return ids;
}

// A started game on the skills page with the skills of `dress_skills`.
struct Skills {
    Scratch data;
    GameRun run{data.str()};
    std::string gathering, payable, known, undiscovered;
    Skills() {
        create(run);
        const SkillIds ids = dress_skills(run.game());
        gathering = ids.gathering;
        payable = ids.payable;
        known = ids.known;
        undiscovered = ids.undiscovered;
        run.screen().clear_page_signature();
        run.tap("Nav_SKILLS");
        run.frames(3);
    }
    // The page catches up with the state at the screen's next signature check.
    void settle() {
        run.screen().clear_page_signature();
        run.frames(12);
    }
    Control *cell(const std::string &id) { return run.find(grid::CELL_PREFIX + id); }
    ScrollTapButton *tile(const std::string &id) { return run.find<ScrollTapButton>(grid::TILE_PREFIX + id); }
    void press(Node *n) {
        auto *c = dynamic_cast<Control *>(n);
        ASSERT_TRUE(c);
        const Rect2 r = c->global_rect();
        const Vec2 at = r.position + r.size * 0.5f;
        run.input().pointer_down(at);
        run.input().pointer_up(at);
        run.frames(1);
    }
    std::string toast() {
        Label *t = run.screen().toast();
        return t && t->is_visible() ? t->text() : std::string();
    }
};

TEST(SkillsPage, TheNavigationBarOpensTheGridOfEveryCatalogueSkill) {
    Skills s;
    ASSERT_EQ(s.run.screen().page_index(), 2);
    auto *catalogue = s.run.find<GridContainer>(grid::GRID);
    ASSERT_TRUE(catalogue);
    EXPECT_TRUE(catalogue->is_visible_in_tree());
    const Value columns = catalogue->get_meta("element_columns");
    EXPECT_EQ(columns, Value(List{"fire", "water", "wind", "earth"}));
    for (const grid::Placed &p : grid::listed(*s.run.game().data())) {
        Control *cell = s.cell(p.id);
        ASSERT_TRUE(cell) << p.id;
        EXPECT_EQ(cell->get_meta("skill_element"), Value(p.element));
    }
}

TEST(SkillsPage, TheHeadingHoldsItsEntriesAndALockedMasteryExplainsItself) {
    Skills s;
    for (const char *name : {"SkillsWraithkin", "SkillsRefine", "SkillsMastery", "SkillLoreStrip"})
        EXPECT_TRUE(s.run.find(name)) << name;
    GameState &g = s.run.game();
    ASSERT_FALSE(content_unlocks::open(g, "skill_mastery")) << "a new hero has not reached mastery";
    const std::string why =
        content_unlocks::message(content_unlocks::gates(*g.data()), "skill_mastery", g.data().get());
    ASSERT_FALSE(why.empty());
    auto *mastery = s.run.find<Button>("SkillsMastery");
    EXPECT_TRUE(mastery->find_child(locked_entry::BADGE));
    EXPECT_EQ(mastery->tooltip, why);
    auto *audio = dynamic_cast<ProtoAudio *>(s.run.screen().find_child("ProtoAudio"));
    ASSERT_TRUE(audio);
    auto errors = [audio] { return std::count(audio->cues().begin(), audio->cues().end(), "error"); };
    const auto before = errors();
    s.run.tap("SkillsMastery");
    EXPECT_EQ(s.toast(), why);
    EXPECT_EQ(errors(), before + 1) << "the locked entry plays the error cue";
}

TEST(SkillsPage, EachKindOfTileAnswersItsTap) {
    Skills s;
    const std::string lock = fill(grid::LOCK_TEXT, {s.run.game().skill_name(s.known)});
    // A learned skill opens its detail window.
    s.run.tap(grid::TILE_PREFIX + s.gathering);
    s.run.frames(1);
    EXPECT_TRUE(s.run.find(skill_detail_ui::NAME));
    s.run.screen()._close_modal();
    s.run.frames(1);
    // A known one explains how to learn it.
    s.run.tap(grid::TILE_PREFIX + s.known);
    EXPECT_EQ(s.toast(), lock);
    // An undiscovered one is disabled; the screen explains it from the same text.
    ScrollTapButton *unknown = s.tile(s.undiscovered);
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->disabled());
    s.run.screen().hide_toast();
    s.run.tap(grid::TILE_PREFIX + s.undiscovered);
    EXPECT_EQ(s.toast(), fill(grid::LOCK_TEXT, {s.run.game().skill_name(s.undiscovered)}));
    EXPECT_FALSE(s.run.find(skill_detail_ui::NAME));
}

TEST(SkillsPage, MetersCountCardsAndMarkersEquipOrClear) {
    Skills s;
    auto *c = dynamic_cast<Label *>(s.cell(s.known)->find("SkillCardCount"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->text(), "1 / 1");
    EXPECT_TRUE(s.tile(s.payable)->find_child("SkillReadyArrow"));
    EXPECT_FALSE(s.tile(s.gathering)->find_child("SkillReadyArrow"));

    // "+" starts the live slot assignment; "−" clears the slot at once and the page follows.
    const std::string id = s.payable;
    const bool equipped = json::list(s.run.game().state(), "skill_slots").end() !=
                          std::find(json::list(s.run.game().state(), "skill_slots").begin(),
                                    json::list(s.run.game().state(), "skill_slots").end(), Value(id));
    if (!equipped) {
        s.press(s.tile(id)->find_child("SkillEquipMarker"));
        s.run.frames(3);
        EXPECT_TRUE(s.run.find("LiveSkillSlotAssignment"));
        s.run.tap("LiveAssignmentCancel");
        s.run.frames(1);
        ASSERT_TRUE(json::flag(s.run.game().set_skill_slot(0, id), "ok"));
        s.settle();
    }
    ASSERT_TRUE(s.tile(id)->find_child("SkillUnequipMarker"));
    EXPECT_TRUE(s.tile(id)->find_child("SkillEquippedBadge"));
    s.press(s.tile(id)->find_child("SkillUnequipMarker"));
    s.run.frames(3);
    const List &slots = json::list(s.run.game().state(), "skill_slots");
    EXPECT_EQ(std::find(slots.begin(), slots.end(), Value(id)), slots.end());
    ASSERT_TRUE(s.tile(id));
    EXPECT_TRUE(s.tile(id)->find_child("SkillEquipMarker"));
}

TEST(SkillsPage, ARefusedPriceTurnsTheMeterAmberWithItsTooltip) {
    Skills s;
    s.run.game().state().rec_mut("wallets")["hollow_jade"] = 0;
    s.settle();
    auto *meter = dynamic_cast<ProgressBar *>(s.cell(s.payable)->find("SkillCardMeter"));
    ASSERT_TRUE(meter);
    EXPECT_EQ(meter->tooltip.rfind("Cards ready · needs ", 0), 0u) << meter->tooltip;
    EXPECT_NE(meter->tooltip.find("Hollow Jade (0 owned)"), std::string::npos) << meter->tooltip;
}

TEST(SkillsPage, ShotShowsTheThreeMeterFills) {
    Skills s;
    // The grid starts under the battle strip and the heading: the first row is scrolled into view.
    auto *scroll = s.run.find<ScrollContainer>("PageScroll");
    ASSERT_TRUE(scroll);
    scroll->ensure_control_visible(s.cell(s.known));
    s.run.frames(10);
    const Image page = s.run.shot("skills_page");
    ASSERT_GT(page.width(), 0);
    struct Probe {
        std::string id;
        Color fill;
    } probes[] = {{s.gathering, grid::METER_GATHERING},
                  {s.payable, grid::METER_PAYABLE},
                  {s.known, grid::METER_REFUSED}};
    for (const Probe &p : probes) {
        SCOPED_TRACE(p.id);
        auto *meter = dynamic_cast<Control *>(s.cell(p.id)->find("SkillCardMeter"));
        ASSERT_TRUE(meter);
        const Rect2 r = meter->global_rect();
        // Near the left end, where a meter with any fill is coloured, above and below its count.
        const Color got = page.get_pixel(int(r.position.x + 4), int(r.position.y + 3));
        if (p.fill == grid::METER_GATHERING)
            // Nothing held: the empty track shows, never a fill colour.
            EXPECT_FALSE(near(got, grid::METER_PAYABLE) || near(got, grid::METER_REFUSED));
        else
            EXPECT_TRUE(near(got, p.fill)) << got.r << " " << got.g << " " << got.b;
    }
}

// A tall and a narrow phone, a tablet and a short landscape window, where the fight strip and the
// loadout rows above the grid leave it least room.
TEST(SkillsPage, ShotsOfEveryShapeOfScreenShowTheThreeMeterFills) {
    const Vec2i SIZES[] = {{1080, 2400}, {300, 1300}, {1536, 2048}, {700, 420}};
    for (const Vec2i size : SIZES) {
        const std::string tag = std::to_string(size.x) + "x" + std::to_string(size.y);
        SCOPED_TRACE(tag);
        sized_run::Phone phone(size);
        // A short window's creation window scrolls: its button is pressed where it is.
        if (auto *awaken = phone.find<Button>("AWAKEN")) {
            awaken->press();
            awaken->release();
            phone.frames(3);
        }
        ASSERT_TRUE(phone.screen().game());
        ASSERT_FALSE(phone.game().state().empty()) << "the character is made";
        const SkillIds ids = dress_skills(phone.game());
        phone.screen().clear_page_signature();
        phone.screen()._navigate(2);
        phone.frames(3);
        auto *scroll = phone.find<ScrollContainer>("PageScroll");
        ASSERT_TRUE(scroll);
        const Platform &platform = phone.tree().platform();
        const float stretch = float(platform.stretch_scale());
        struct Probe {
            std::string id;
            Color fill;
        } probes[] = {{ids.gathering, grid::METER_GATHERING},
                      {ids.payable, grid::METER_PAYABLE},
                      {ids.known, grid::METER_REFUSED}};
        for (const Probe &p : probes) {
            SCOPED_TRACE(p.id);
            auto *cell = phone.find(grid::CELL_PREFIX + p.id);
            ASSERT_TRUE(cell);
            auto *meter = dynamic_cast<Control *>(cell->find("SkillCardMeter"));
            ASSERT_TRUE(meter);
            scroll->ensure_control_visible(meter);
            phone.frames(10);
            // The whole meter shows in the page's scroll body, under nothing of the rows above it.
            const Rect2 shown = scroll->global_rect();
            const Rect2 bar = meter->global_rect();
            EXPECT_TRUE(bar.position.y >= shown.position.y - 0.5f &&
                        bar.position.y + bar.size.y <= shown.position.y + shown.size.y + 0.5f)
                << "meter at y " << bar.position.y << "-" << bar.position.y + bar.size.y << ", body y "
                << shown.position.y << "-" << shown.position.y + shown.size.y;
            const Image page = phone.shot("skills_page_" + tag + "_" + p.id);
            ASSERT_GT(page.width(), 0);
            // Near the meter's left end, where any fill is coloured.
            const Vec2 at = (meter->global_rect().position + Vec2(4, 3)) * stretch + platform.canvas_origin();
            const Color got = page.get_pixel(int(at.x), int(at.y));
            if (p.fill == grid::METER_GATHERING)
                // No card held toward the next rank: the empty track, never a fill colour.
                EXPECT_FALSE(near(got, grid::METER_PAYABLE) || near(got, grid::METER_REFUSED));
            else
                EXPECT_TRUE(near(got, p.fill)) << got.r << " " << got.g << " " << got.b;
        }
    }
}

TEST(SkillsPage, TheKeptGridIsReusedAndPatchedCellByCell) {
    Skills s;
    auto *page = s.run.find("Page");
    ASSERT_TRUE(page);
    Node *catalogue = s.run.find(grid::GRID);
    // Away and back with nothing changed: the same grid, no new node.
    s.run.tap("Nav_GEAR");
    s.run.frames(2);
    EXPECT_FALSE(catalogue->get_meta("page_sig").is_null());
    EXPECT_FALSE(static_cast<Control *>(catalogue)->is_visible_in_tree());
    s.run.tap("Nav_SKILLS");
    s.run.frames(2);
    EXPECT_EQ(s.run.find(grid::GRID), catalogue);
    const size_t before = node_count(*catalogue);
    s.settle();
    EXPECT_EQ(s.run.find(grid::GRID), catalogue);
    EXPECT_EQ(node_count(*catalogue), before);

    // Spending the Jade rebuilds only the cell whose payable state moved.
    Node *payable = s.cell(s.payable), *gathering = s.cell(s.gathering), *known = s.cell(s.known);
    const NodeRef payable_ref(payable);
    s.run.game().state().rec_mut("wallets")["hollow_jade"] = 0;
    s.settle();
    EXPECT_EQ(s.run.find(grid::GRID), catalogue);
    EXPECT_NE(s.cell(s.payable), payable);
    EXPECT_EQ(s.cell(s.gathering), gathering);
    EXPECT_EQ(s.cell(s.known), known);
    EXPECT_FALSE(payable_ref.alive());
    // The new cell keeps the old one's place.
    EXPECT_EQ(s.cell(s.payable)->index(), gathering->index() + 1);
}

TEST(SkillsPage, AHeldTileShowsItsPeekCardAndTheReleaseOpensNothing) {
    Skills s;
    ScrollTapButton *tile = s.tile(s.gathering);
    ASSERT_TRUE(tile);
    const Rect2 r = tile->global_rect();
    const Vec2 at = r.position + r.size * 0.5f;
    // 0.35 s at 60 frames a second, and a little more.
    constexpr int HOLD_FRAMES = 24;

    // A short press is a tap: the detail window, no card.
    s.run.input().pointer_down(at);
    s.run.frames(15);
    EXPECT_FALSE(s.run.find(skill_peek::NAME));
    s.run.input().pointer_up(at);
    s.run.frames(1);
    EXPECT_TRUE(s.run.find(skill_detail_ui::NAME));
    s.run.screen()._close_modal();
    s.run.frames(2);

    // A hold shows the card with the skill's name; the release hides it and opens nothing.
    s.run.input().pointer_down(at);
    s.run.frames(HOLD_FRAMES);
    auto *card = s.run.find<Control>(skill_peek::NAME);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->z_index(), skill_peek::LAYER);
    auto *name = s.run.find<Label>("SkillPeekName");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), s.run.game().skill_name(s.gathering));
    s.run.input().pointer_up(at);
    s.run.frames(2);
    EXPECT_FALSE(s.run.find(skill_peek::NAME));
    EXPECT_FALSE(s.run.find(skill_detail_ui::NAME));

    // A press that turns into a drag never shows it.
    s.run.input().pointer_down(at);
    s.run.input().pointer_move(at + Vec2{0, 60});
    s.run.frames(HOLD_FRAMES);
    EXPECT_FALSE(s.run.find(skill_peek::NAME));
    s.run.input().pointer_up(at + Vec2{0, 60});
    s.run.frames(1);
    EXPECT_FALSE(s.run.find(skill_detail_ui::NAME));
}

TEST(SkillsPage, APassiveSkillsPeekCardHasNoNumbers) {
    Skills s;
    GameState &game = s.run.game();
    std::string passive, active;
    for (const grid::Placed &p : grid::listed(*game.data())) {
        if (passive.empty() && game.is_passive_skill(p.id))
            passive = p.id;
        if (active.empty() && !game.is_passive_skill(p.id))
            active = p.id;
    }
    ASSERT_FALSE(passive.empty()) << "the catalogue holds a passive skill";
    ASSERT_FALSE(active.empty());
    for (const std::string &id : {passive, active})
        game.state().rec_mut("skill_ranks")[id] = 1;
    s.settle();
    auto *scroll = s.run.find<ScrollContainer>("PageScroll");
    ASSERT_TRUE(scroll);
    for (const std::string &id : {passive, active}) {
        const bool is_passive = id == passive;
        SCOPED_TRACE(is_passive ? "passive" : "active");
        scroll->ensure_control_visible(s.cell(id));
        s.run.frames(10);
        ScrollTapButton *tile = s.tile(id);
        ASSERT_TRUE(tile);
        const Rect2 r = tile->global_rect();
        const Vec2 at = r.position + r.size * 0.5f;
        s.run.input().pointer_down(at);
        s.run.frames(24);
        ASSERT_TRUE(s.run.find(skill_peek::NAME));
        EXPECT_EQ(s.run.find<Label>("SkillPeekName")->text(), game.skill_name(id));
        EXPECT_EQ(s.run.find("SkillPeekNumbers") == nullptr, is_passive);
        s.run.input().pointer_up(at);
        s.run.frames(2);
        EXPECT_FALSE(s.run.find(skill_peek::NAME));
    }
}

TEST(SkillsPage, PresetTabsSwitchThroughThePresets) {
    Skills s;
    auto *tabs = s.run.find(grid::PRESET_TABS);
    ASSERT_TRUE(tabs);
    for (int i = 1; i <= 5; ++i) {
        auto *tab = s.run.find<Button>(fill("SkillPresetTab%d", {int64_t(i)}));
        ASSERT_TRUE(tab) << i;
        EXPECT_EQ(tab->text(), std::to_string(i));
    }
    EXPECT_EQ(s.run.find<Button>("SkillPresetTab1")->tooltip, "Preset I (active)");
    EXPECT_EQ(s.run.find<Button>("SkillPresetTab3")->tooltip, "Preset III");
    auto *settings = s.run.find<Button>("SkillPresetSettings");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->accessible_name, "Battle settings");

    s.run.tap("SkillPresetTab3");
    s.run.frames(3);
    EXPECT_EQ(battle_presets::active(s.run.game().state()), 2);
    EXPECT_EQ(s.run.find<Button>("SkillPresetTab3")->tooltip, "Preset III (active)");
    // One row only, however often the page is built.
    int rows = 0;
    for (Node *n : s.run.screen().panel_battle_chrome()->children())
        rows += n->name() == grid::PRESET_TABS && !n->queued_for_freeing();
    EXPECT_EQ(rows, 1);
    s.run.tap("SkillPresetSettings");
    s.run.frames(1);
    EXPECT_TRUE(s.run.find("BattleSettingsWindow"));
}

// A started game on the quiet battle page, where the boot prefetcher warms the grid.
struct Warming {
    Scratch data;
    GameRun run{data.str()};
    Control *holder = nullptr;
    Warming() {
        create(run);
        for (int i = 0; i < 60 && !holder; ++i) {
            run.frames(1);
            holder = run.find(grid::WARM_HOLDER);
        }
    }
    size_t places() {
        Node *g = holder ? holder->find_child(grid::GRID) : nullptr;
        return g ? g->children().size() : 0;
    }
};

TEST(SkillsPageWarmUp, BuildsTwoPlacesAFrameOffScreenAndGivesWayToThePage) {
    Warming w;
    ASSERT_TRUE(w.holder) << "the prefetcher starts on the battle page";
    EXPECT_EQ(w.holder->position(), Vec2(grid::WARM_AT, grid::WARM_AT));
    const size_t before = w.places();
    w.run.frames(1);
    EXPECT_EQ(w.places(), before + grid::WARM_CELLS_PER_FRAME);
    // The player opens the skills page: the warm-up stops and leaves nothing behind.
    w.run.screen()._navigate(2);
    w.run.frames(2);
    EXPECT_FALSE(w.run.find(grid::WARM_HOLDER));
    auto *built = w.run.find<GridContainer>(grid::GRID);
    ASSERT_TRUE(built);
    EXPECT_TRUE(built->is_visible_in_tree());
    EXPECT_EQ(w.run.screen().find_all(grid::GRID).size(), 1u);
}

TEST(SkillsPageWarmUp, AFinishedGridIsParkedAndTheFirstVisitTakesIt) {
    Warming w;
    ASSERT_TRUE(w.holder);
    for (int i = 0; i < 200 && w.run.find(grid::WARM_HOLDER); ++i)
        w.run.frames(1);
    ASSERT_FALSE(w.run.find(grid::WARM_HOLDER));
    auto *parked = w.run.find<GridContainer>(grid::GRID);
    ASSERT_TRUE(parked);
    EXPECT_FALSE(parked->is_visible_in_tree());
    const NodeRef kept(parked);
    w.run.screen()._navigate(2);
    w.run.frames(2);
    EXPECT_EQ(w.run.find<GridContainer>(grid::GRID), kept.get());
    EXPECT_TRUE(parked->is_visible_in_tree());
}

} // namespace
