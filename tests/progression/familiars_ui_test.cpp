// The familiar screens' art helpers without a window: which picture a level shows and what stands in
// for a missing one, stars and rarity at the boundary levels, the fused figure's layout and
// recolour, the strike chips and the detail card's stat lines over a small document.

#include "companions/familiars.h"
#include "familiars_fixture.h"
#include "screens/companions/familiars_ui.h"
#include "skills/skill_rarity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

namespace ui = familiars_ui;
using familiars_test::FamiliarsGame;
using familiars_test::record;

ui::Exists only(std::set<std::string> present) {
    return [present](std::string_view path) { return present.count(std::string(path)) > 0; };
}

const std::string DIR(ui::ART_DIR);

} // namespace

TEST(FamiliarArt, TierStarsAndRarityAtTheBoundaryLevels) {
    familiars::Content c;
    for (int64_t grade : {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 6}) {
        familiars::SkillRow row;
        row.grade = grade;
        c.skills.push_back(row);
    }
    struct Row {
        int64_t level;
        int tier, stars;
        bool red;
        const char *rarity;
    };
    const Row rows[] = {
        {0, 0, 0, false, "Common"},   {3, 0, 3, false, "Great"},  {4, 1, 4, false, "Rare"},
        {5, 1, 1, true, "Rare"},      {6, 1, 2, true, "Epic"},    {7, 2, 3, true, "Epic"},
        {9, 2, 5, true, "Legendary"}, {10, 3, 6, true, "Mythic"}, {11, 3, 7, true, "Immortal"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.level);
        EXPECT_EQ(ui::form_tier(row.level), row.tier);
        EXPECT_EQ(ui::star_count(row.level), row.stars);
        EXPECT_EQ(ui::stars_red(row.level), row.red);
        EXPECT_EQ(ui::rarity(c, row.level), row.rarity);
    }
    // A grade past the seven names is the last one; the top rarity is shown as "Deathless" by the rarity
    // module, and its colour comes from the same table.
    EXPECT_EQ(skill_rarity::display(ui::rarity(c, 11)), "Deathless");
    c.skills.back().grade = 40;
    EXPECT_EQ(ui::rarity(c, 11), "Immortal");
    EXPECT_FALSE(ui::rim(c, 11) == ui::rim(c, 0));
}

TEST(FamiliarArt, MissingTierArtFallsBackAndMissingWeaponsAreLeftOut) {
    const std::string base = DIR + "fam_fox.png", t1 = DIR + "fam_fox_t1.png";
    const std::string clean1 = DIR + "clean/fam_fox_t1.png";
    const std::string blade0 = DIR + "weapons/wfam_scythe.png", blade2 = DIR + "weapons/wfam_scythe_t2.png";
    struct Row {
        const char *what;
        std::set<std::string> present;
        int64_t level;
        std::string form, clean, weapon;
    };
    const Row rows[] = {
        {"level 3 shows the base art", {base, t1, blade0}, 3, base, "", blade0},
        {"level 4 its own tier", {base, t1, clean1}, 4, t1, clean1, ""},
        {"a missing tier falls back to the base", {base}, 8, base, "", ""},
        {"a missing tier weapon falls back to tier 0", {blade0}, 7, base, "", blade0},
        {"a weapon's own tier wins", {blade0, blade2}, 8, base, "", blade2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const ui::Exists exists = only(row.present);
        EXPECT_EQ(ui::form_path("fox", row.level, exists), row.form);
        EXPECT_EQ(ui::clean_path("fox", row.level, exists), row.clean);
        EXPECT_EQ(ui::weapon_path("scythe", row.level, exists), row.weapon);
    }
    // An id that cannot name a file never becomes a path.
    for (const char *id : {"", "../x", "Fox", "a/b"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(ui::form_path(id, 0, only({})), "");
        EXPECT_EQ(ui::weapon_path(id, 0, only({})), "");
    }
}

TEST(FamiliarArt, TheWeaponsGripLandsOnTheHand) {
    EXPECT_EQ(ui::hand_of("fox", 0), Vec2(0.66f, 0.57f));
    EXPECT_EQ(ui::hand_of("fox", 11), Vec2(0.69f, 0.62f));
    EXPECT_EQ(ui::hand_of("shaman", 7), Vec2(0.7f, 0.62f));
    EXPECT_EQ(ui::hand_of("wisp", 4), ui::DEFAULT_HAND);

    // A 100 px body whose art fills its middle; a 50 px weapon whose visible blade is 40 × 30.
    const float px = 200;
    const ui::FusedLayout l = ui::fused_layout({100, 100}, Rect2(25, 10, 50, 80), {50, 50},
                                               Rect2(5, 10, 40, 30), px, ui::DEFAULT_HAND);
    auto near = [](const Rect2 &a, const Rect2 &b) {
        return std::abs(a.left() - b.left()) < 1e-3f && std::abs(a.top() - b.top()) < 1e-3f &&
               std::abs(a.size.x - b.size.x) < 1e-3f && std::abs(a.size.y - b.size.y) < 1e-3f;
    };
    EXPECT_TRUE(near(l.body, Rect2(24, 0, 200, 200))) << "0.12 px in from the left";
    EXPECT_TRUE(near(l.body_opaque, Rect2(24 + 50, 20, 100, 160)));
    const Vec2 hand(24 + 0.68f * px, 0.58f * px);
    EXPECT_NEAR(l.hand.x, hand.x, 1e-3);
    EXPECT_NEAR(l.hand.y, hand.y, 1e-3);
    // Scale 200 × 0.85 / 50 = 3.4; the grip sits 22 % into the blade from its left and bottom.
    const float scale = 3.4f;
    EXPECT_NEAR(l.weapon.size.x, 50 * scale, 1e-3);
    const Vec2 grip_in_texture(5 + 0.22f * 40, 40 - 0.22f * 30);
    EXPECT_NEAR(l.weapon.position.x + grip_in_texture.x * scale, hand.x, 1e-3);
    EXPECT_NEAR(l.weapon.position.y + grip_in_texture.y * scale, hand.y, 1e-3);
    EXPECT_NEAR(l.weapon_opaque.size.x, 40 * scale, 1e-3);
    EXPECT_NEAR(l.grip.x, hand.x, 1e-3);

    // Without a weapon the boxes are empty and the grip is the origin; an own left edge is kept.
    const ui::FusedLayout alone = ui::fused_layout({100, 100}, Rect2(), {}, Rect2(), px, ui::DEFAULT_HAND, 0);
    EXPECT_EQ(alone.body, Rect2(0, 0, 200, 200));
    EXPECT_EQ(alone.body_opaque, alone.body) << "no visible box: the whole square";
    EXPECT_TRUE(alone.weapon.empty());
    EXPECT_EQ(alone.grip, Vec2(0, 0));
}

TEST(FamiliarArt, TheRecolourTintsTheBodyAndOnlyTheBrightEdgeOfAWeapon) {
    Image art(3, 1, Color(0, 0, 0, 0));
    art.set_pixel(0, 0, Color(0.5f, 0.5f, 0.5f, 1));    // grey shading
    art.set_pixel(1, 0, Color(0.95f, 0.95f, 0.95f, 1)); // a bright edge
    const Color fire = ui::element_tint("fire");
    const Image body = ui::recolor(art, fire, true);
    const Image blade = ui::recolor(art, fire, false);
    auto warm = [](Color c) { return c.r - c.b; };
    EXPECT_GT(warm(body.get_pixel(0, 0)), 0.15f) << "the body's shading takes the tint";
    EXPECT_EQ(blade.get_pixel(0, 0), art.get_pixel(0, 0)) << "the weapon's grey metal stays";
    EXPECT_GT(warm(blade.get_pixel(1, 0)), 0.15f) << "its bright edge takes the tint";
    EXPECT_EQ(body.get_pixel(2, 0).a, 0.0f) << "clear pixels stay clear";
    EXPECT_EQ(ui::element_tint("void"), ui::NO_ELEMENT_TINT);
    EXPECT_FALSE(ui::has_tint(""));
}

TEST(FamiliarArt, StrikeChipsFollowTheTrio) {
    FamiliarsGame f;
    const familiars::Content &c = f.doc();
    struct Row {
        const char *what;
        Dict equipped;
        std::vector<std::string> chips;
    };
    // The fox hits 5 times; the spear reaches 5 steps at 50 %; all at level 0, so the boss share is
    // its least, 80 % of it without an attribute familiar.
    const Row rows[] = {
        {"no weapon", Dict{{"battle", "fox:0"}}, {}},
        {"battle and weapon",
         Dict{{"battle", "fox:0"}, {"weapon", "spear:0"}},
         {"5 HITS", "50% ATK/HIT", "RANGE 5", "BOSS HP -4%"}},
        {"the full trio",
         Dict{{"battle", "fox:0"}, {"weapon", "spear:0"}, {"attribute", "fire:0"}},
         {"5 HITS", "50% ATK/HIT", "RANGE 5", "FIRE", "FINISHER x2", "BOSS HP -5%"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const Dict state{
            {"familiars", record(Dict{{"fox:0", 1}, {"spear:0", 1}, {"fire:0", 1}}, row.equipped)}};
        EXPECT_EQ(ui::strike_chips(c, state), row.chips);
    }
}

TEST(FamiliarArt, StatLinesShowNowAndNextByKind) {
    FamiliarsGame f;
    const familiars::Content &c = f.doc();
    auto lines = [&](std::string_view k, Dict equipped) {
        const Dict state{{"familiars", record(Dict{{std::string(k), 1}}, std::move(equipped))}};
        std::vector<std::string> out;
        for (const familiars_ui::StatLine &l : ui::stat_lines(c, k, state))
            out.push_back(l.label + ": " + l.now + " > " + l.next);
        return out;
    };
    // Attribute 10 × (L + 1) %; the painter hits L + 1 times; the spear 50 % at 5 steps, the scythe 100 %.
    EXPECT_EQ(lines("water:1", {}), std::vector<std::string>{"Water DMG: +20% > +30%"});
    EXPECT_EQ(lines("painter:1", {}), std::vector<std::string>{"Hits: 2 > 3"});
    EXPECT_EQ(lines("painter:1", Dict{{"weapon", "spear:0"}}),
              (std::vector<std::string>{"Hits: 2 > 3", "Strike DMG: 2×50% > 3×50%"}));
    EXPECT_EQ(
        lines("spear:0", Dict{{"battle", "painter:2"}}),
        (std::vector<std::string>{"Range: 5 > 5", "DMG / hit: 50% > 50%", "Strike DMG: 3×50% > 3×50%"}));
    // The last level has no next one: the next value is the last row's.
    EXPECT_EQ(lines("painter:3", {}), std::vector<std::string>{"Hits: 4 > 4"});
    EXPECT_TRUE(lines("ghost:0", {}).empty());
}
