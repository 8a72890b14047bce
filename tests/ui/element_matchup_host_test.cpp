// The element matchup screens on the real game screen, headless: the matchup columns and the help
// section from the shipped element rules, the attribute sheet's badges and factors, the defeat
// panel's badges, and the boss's element on the boss bar of a boss fight.

#include "base/clock.h"
#include "combat/element_affinity.h"
#include "combat/enemy.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/combat/defeat_panel.h"
#include "support/screen_probe.h"
#include "ui/element_matchup_ui.h"
#include "ui/hud_gauges.h"
#include "ui/skills_density_layout.h"
#include "ui/ui_kit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace emu = element_matchup_ui;
using game_run::GameRun;
using game_run::Scratch;

// The clock and the scratch folder come before the run, which holds the clock's address, so that
// they outlive it. The run reads the built pack, so the expectations below follow the shipped
// rules.
struct MatchupHost {
    Scratch data;
    ManualClock clock;
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    MatchupHost() { game_run::create(run); }
    MainScreen &screen() { return run.screen(); }
    GameState &game() { return run.game(); }
};

// Collects copies of the label texts, in the order the wildcard search gives the nodes. Nodes that
// are no label are passed over by the cast.
std::vector<std::string> texts_of(Node &under) {
    std::vector<std::string> out;
    for (Node *n : under.find_all("*"))
        if (auto *l = dynamic_cast<Label *>(n))
            out.push_back(l->text());
    return out;
}

// The whole text has to match, line breaks included, so a label that merely contains the words
// does not count.
bool has_text(Node &under, std::string_view text) {
    for (const std::string &t : texts_of(under))
        if (t == text)
            return true;
    return false;
}

// Builds one cell for a strong pair and one for a weak pair, then reads each row child by child.
// The position of a child in the row is part of what is tested.
TEST(ElementMatchup, TargetCellsListTheRowsOfTheRules) {
    MatchupHost h;
    // The box hangs on the real screen because the cell builder takes both the screen and the
    // parent it fills.
    auto *box = h.screen().make_child<VBoxContainer>("MatchupProbe");
    VBoxContainer *strong = emu::target_cell(h.screen(), "water", {"fire"}, *box, "strong");
    VBoxContainer *weak = emu::target_cell(h.screen(), "water", {"earth"}, *box, "weak");
    EXPECT_EQ(strong->name(), "Affinity_water_strong");
    EXPECT_EQ(weak->name(), "Affinity_water_weak");
    const ContentDB &db = *h.screen().db();
    // The expected factor is asked from the rules and not written as a number, so a change of
    // balance does not break the test.
    struct Row {
        VBoxContainer *cell;
        const char *arrow, *arrow_name, *target, *accessible;
        std::string factor;
    } rows[] = {
        {strong, "↑", "Strong against", "Fire", "Water strong against Fire ×",
         emu::number(element_affinity::multiplier(db, Value("water"), Value("fire")))},
        {weak, "↓", "Weak against", "Earth", "Water weak against Earth ×",
         emu::number(element_affinity::multiplier(db, Value("water"), Value("earth")))},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.cell->name());
        // One target was passed to each cell, so one row is expected.
        ASSERT_EQ(r.cell->child_count(), 1);
        auto *row = dynamic_cast<Control *>(r.cell->child(0));
        ASSERT_EQ(row->child_count(), 4) << "arrow, badge, name, factor";
        EXPECT_EQ(dynamic_cast<Label *>(row->child(0))->text(), r.arrow);
        EXPECT_EQ(dynamic_cast<Label *>(row->child(0))->accessible_name, r.arrow_name);
        EXPECT_TRUE(dynamic_cast<emu::AffinityBadge *>(row->child(1)));
        EXPECT_EQ(dynamic_cast<Label *>(row->child(2))->text(), r.target);
        EXPECT_EQ(dynamic_cast<Label *>(row->child(3))->text(), "×" + r.factor);
        // Without this check a pair missing from the rules would still match itself, both sides
        // showing the neutral factor.
        EXPECT_NE(r.factor, "1") << "a matchup of the rules, not the neutral factor";
        EXPECT_EQ(row->accessible_name, r.accessible + r.factor);
        EXPECT_TRUE(skills_density_layout::adapter_of(*dynamic_cast<Label *>(row->child(2))));
    }
}

// Builds the help twice, once for an id that gives no element and once for a skill that has one,
// and compares both with the rules.
TEST(ElementMatchup, TheHelpListsEveryElementsRelations) {
    MatchupHost h;
    const ContentDB &db = *h.screen().db();
    struct Row {
        std::string skill;
        std::string element; // the skill's element, "" for none
    };
    // The first catalogue skill shown in an element, and an id that is no skill at all.
    std::string typed;
    // Tries the ids from skill_s01 to skill_s36, with a zero put before a single digit, so 7 gives
    // skill_s07 and 12 gives skill_s12. It stops at the first with an element, so no particular
    // skill has to keep its element.
    for (int i = 1; i <= 36 && typed.empty(); ++i) {
        const std::string id = "skill_s" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        if (!emu::element_of(Value(h.screen()._skill_presentation_element(id))).empty())
            typed = id;
    }
    // With no such skill the second row would only repeat the case without an element.
    ASSERT_FALSE(typed.empty());
    const Row rows[] = {{"no_such_skill", ""},
                        {typed, emu::element_of(Value(h.screen()._skill_presentation_element(typed)))}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.skill);
        // Each help gets its own box, and the searches below start from the help itself, so the
        // first table cannot answer for the second.
        auto *box = h.screen().make_child<VBoxContainer>("HelpProbe");
        VBoxContainer *help = emu::build_help(h.screen(), *box, row.skill);
        EXPECT_EQ(help->name(), "ElementMatchupHelp");
        // The mark comes back as a loose value, so it is wrapped in a record for the text reader.
        // It ties the table to the rules it was built from.
        EXPECT_EQ(json::text(Dict{{"f", help->get_meta("affinity_fingerprint")}}, "f"),
                  element_affinity::fingerprint(db));
        EXPECT_TRUE(has_text(*help, "MORVANE ELEMENTS"));
        EXPECT_TRUE(has_text(*help, row.element.empty() ? "Physical / untyped"
                                                        : "Skill: " + emu::title_case(row.element)));
        EXPECT_TRUE(has_text(*help, "↑ Strong · ↓ Weak\nDamage only."));
        EXPECT_TRUE(has_text(*help, "Other pairs / untyped: ×1.\nHeal, Mana & ward unchanged."));
        Node *table = help->find("AffinityTable");
        ASSERT_TRUE(table);
        const std::vector<std::string> elements = element_affinity::elements(db);
        ASSERT_EQ(elements.size(), 4u);
        for (const std::string &e : elements) {
            SCOPED_TRACE(e);
            const Dict profile = element_affinity::profile(db, Value(e));
            // The number of rows in a cell must equal the number of targets the profile lists, so
            // a dropped or doubled relation shows up here.
            for (const char *kind : {"strong", "weak"}) {
                Node *cell = table->find("Affinity_" + e + "_" + kind);
                ASSERT_TRUE(cell);
                const List &listed = json::list(profile, std::string(kind) + "_against");
                EXPECT_EQ(size_t(cell->child_count()), listed.size());
            }
            auto *name = dynamic_cast<Label *>(table->find("AffinityCard_" + e)->find("AffinityCardName"));
            ASSERT_TRUE(name);
            // For the unknown skill the element is empty and equals none of the four, so no name
            // may be gold. For the other skill exactly its own card is.
            EXPECT_EQ(name->theme_color("font_color") == ui_kit::GOLD, e == row.element)
                << "gold is the skill's";
        }
    }
}

// Opens the two screens one after the other on the same game and reads their badges.
TEST(ElementMatchup, TheAttributeSheetAndTheDefeatPanelShowBadges) {
    MatchupHost h;
    h.screen()._show_attribute_info();
    // The frames let the opened sheet settle in the tree before it is searched.
    h.run.frames(2);
    Node *sheet = h.run.find("AttributeInfo");
    ASSERT_TRUE(sheet);
    // Four elements with one strong target each give four factors, and a badge on both sides of
    // each pair gives eight.
    const std::vector<Node *> factors = sheet->find_all("AttributeFactor");
    EXPECT_EQ(factors.size(), 4u) << "one strong pair per element";
    for (Node *f : factors)
        EXPECT_EQ(dynamic_cast<Label *>(f)->text(), "×1.3");
    EXPECT_EQ(sheet->find_all(std::string(emu::BADGE_NAME) + "*").size(), 8u)
        << "the attacker and the defender";
    // The sheet is closed first so that the defeat panel opens without another modal over the
    // game.
    h.screen()._close_modal();

    // The empty record shows that the badges do not depend on the details of the defeat.
    defeat_panel::open(h.screen(), Dict{});
    h.run.frames(2);
    Node *grid = h.run.find("DefeatElementBadges");
    ASSERT_TRUE(grid);
    std::vector<std::string> shown;
    // Other children of the grid are skipped. The names are gathered in child order, because the
    // comparison below fixes the order as well as the set.
    for (Node *child : grid->children())
        if (auto *b = dynamic_cast<emu::AffinityBadge *>(child)) {
            EXPECT_TRUE(b->is_visible());
            shown.push_back(b->accessible_name);
            EXPECT_FLOAT_EQ(b->dp, 34);
        }
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Fire element", "Earth element", "Water element", "Wind element"}));
}

// Plays a real fight up to the boss, forces an element on the boss and follows it to the badge and
// to the painted pixels.
TEST(ElementMatchup, TheBossBarShowsTheBossesElement) {
    MatchupHost h;
    GameState &game = h.game();
    // The bound turns a fight that never becomes ready into a failure instead of an endless loop.
    for (int i = 0; i < 900 && !game.boss_challenge_ready(); ++i)
        h.run.frames(1);
    ASSERT_TRUE(game.boss_challenge_ready());
    auto *gauges = h.run.find<EncounterGauges>("EncounterGauges");
    ASSERT_TRUE(gauges);
    // The same badge is kept through the whole test: hidden now, shown once the boss stands.
    Control *badge = gauges->boss_badge();
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->name(), EncounterGauges::BOSS_BADGE);
    EXPECT_FALSE(badge->is_visible()) << "no boss, no element";
    const Dict begun = game.begin_stage_boss();
    ASSERT_TRUE(json::flag(begun, "ok")) << json::text(begun, "message");
    bool boss = false;
    // Waits for a living boss, again with a bound. The flag is set inside the loop so that the
    // rest of that pass still runs.
    for (int i = 0; i < 600 && !boss; ++i) {
        h.run.frames(1);
        for (Enemy &e : game.combat().enemies)
            if ((e.boss || e.terminal) && e.alive()) {
                boss = true;
                // With a billion health the boss outlives the frames still to come, so the badge
                // is not hidden by a quick win.
                e.hp = e.max_hp = 1e9;
                // The element is set by hand, so the test does not depend on which boss the stage
                // has.
                e.affinity_element = Element::Earth;
            }
        // The hero is refilled on each pass, also before the boss appears, so a defeat cannot end
        // the fight first.
        game.combat().hero_hp = game.combat().hero_max_hp = 1e9;
    }
    ASSERT_TRUE(boss);
    // Gives the gauges time to take up the boss and its changed element.
    h.run.frames(30);
    ASSERT_TRUE(h.run.visible("EncounterGauges"));
    EXPECT_TRUE(badge->is_visible_in_tree());
    EXPECT_EQ(badge->accessible_name, "Earth element");
    // On the boss bar, at its physical size.
    const Rect2 bar = gauges->global_rect();
    const Rect2 at = badge->global_rect();
    EXPECT_GE(at.left(), bar.left());
    // One unit of slack on the right allows for rounding.
    EXPECT_LE(at.right(), bar.right() + 1);
    EXPECT_GT(at.size.x, 0);
    const Image shot = h.run.shot("boss_element_badge");
    ASSERT_GT(shot.width(), 0);
    const Color earth = emu::element_color("earth");
    // Looks for a single pixel near the earth colour inside the badge, since the outline of the
    // glyph is not known here. The margin of 0.08 per channel, about 20 of 255, leaves room for
    // blending.
    bool drawn = false;
    for (float y = at.top(); y < at.bottom() && !drawn; y += 1)
        for (float x = at.left(); x < at.right() && !drawn; x += 1) {
            const Color c = shot.get_pixel(int(x), int(y));
            drawn = std::abs(c.r - earth.r) < 0.08f && std::abs(c.g - earth.g) < 0.08f &&
                    std::abs(c.b - earth.b) < 0.08f;
        }
    // A matching colour alone would not tell a packaged picture from a drawn disc, so the texture
    // is asked for as well.
    auto *picture = dynamic_cast<emu::AffinityBadge *>(badge);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->texture()) << "artgen's earth glyph is packaged";
    EXPECT_TRUE(drawn) << "the glyph is painted in the earth colour";
}

} // namespace
