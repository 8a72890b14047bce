// The procedural actors on the recording backend: one anchor rectangle per row of the figures'
// tables (class marks, chests and hair, armour, weapon families, poses, the minion, the enemy kinds,
// guardians and their emblems, chests), the bars' edge cases, the spark limits and class colours.

#include "view_probe.h"

#include <gtest/gtest.h>

using view_probe::Painted;
using view_probe::Probe;

namespace {

using BV = BattleView;

// Full health by default keeps the figure upright and its bar filled. An empty evolution id means
// an unevolved hero. Tests that need gender, armour, mana or an action set them on the returned
// copy.
SnapshotHero hero_of(const std::string &class_id, const std::string &evolution_id = "") {
    SnapshotHero h;
    h.class_id = class_id;
    h.evolution_id = evolution_id;
    h.hp = 100.0;
    h.max_hp = 100.0;
    return h;
}

// A rectangle relative to an anchor.
Rect2 at(Vec2 anchor, float x, float y, float w, float h) {
    // Turns an offset from the tables into the absolute rectangle the recording holds. Y grows
    // downwards, so parts above the feet have negative y: at(BODY, -15, -48, 4, 12) is a 4 by 12
    // rectangle at (85, 101).
    return Rect2(anchor + Vec2(x, y), Vec2(w, h));
}

// The point handed to the draw calls. Health bars and the ground rune are measured from here
// because they do not follow the idle bob; parts of the standing figure are measured from BODY.
const Vec2 ACTORS_FOOT(100, 150);
// At time 0 the hero's idle bob holds it one unit up.
const Vec2 BODY(100, 149);

} // namespace

// Each mark is looked for twice: it must be there on its own class and missing from the plain seal
// bearer. Without the second half, a rectangle shared by every hero would satisfy the first.
TEST(ProceduralHero, ClassMarksByAppearanceClass) {
    struct Row {
        const char *class_id;
        const char *evolution_id;
        Rect2 mark; // relative to the body anchor
        Color color;
    };
    const Row rows[] = {
        {"class_yarik", "", {-15, -48, 4, 12}, BV::BLOOD.lightened(0.1f)},
        {"class_duvar", "", {-17, -42, 6, 17}, BV::IRON.darkened(0.2f)},
        {"class_ocak", "", {-2, -38, 5, 6}, BV::FIRE.darkened(0.1f)},
        {"class_firtina", "", {-11, -56, 4, 8}, BV::IRON},
        {"class_golge", "", {-9, -20, 5, 4}, BV::BONE},
        {"class_sizinti", "", {-9, -21, 3, 7}, Color::bytes(0x7d, 0x93, 0x54)},
        // The evolved class's own mark: the scarf of the crimson line on a striker.
        {"class_muhurcu", "class_kizil", {-15, -48, 4, 12}, BV::BLOOD.lightened(0.1f)},
    };
    // A fresh probe for each row keeps the clock at 0, which the one-unit bob in BODY relies on.
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.class_id) + "/" + row.evolution_id);
        Probe v;
        const Painted p =
            v.paint([&] { v._draw_hero(ACTORS_FOOT, hero_of(row.class_id, row.evolution_id)); });
        EXPECT_TRUE(p.has(
            at(BODY, row.mark.position.x, row.mark.position.y, row.mark.size.x, row.mark.size.y), row.color));
    }
    // The seal bearer has no mark of its own.
    Probe v;
    // This picture is the negative sample for the mark loop below and for the charm check at the
    // end, so its hero must stay unevolved.
    const Painted plain = v.paint([&] { v._draw_hero(ACTORS_FOOT, hero_of("class_muhurcu")); });
    // The last row has the same base class as the plain hero, so its absence here shows that the
    // scarf comes from the evolution id and not from class_muhurcu.
    for (const Row &row : rows)
        EXPECT_FALSE(plain.has(
            at(BODY, row.mark.position.x, row.mark.position.y, row.mark.size.x, row.mark.size.y), row.color))
            << row.class_id;
    // Mages wear the hat, summoners the charm, in the garment tone of their class.
    const Color ember_garment = BV::_class_color("class_ocak").darkened(0.25f);
    const Painted mage = v.paint([&] { v._draw_hero(ACTORS_FOOT, hero_of("class_ocak")); });
    EXPECT_TRUE(mage.has(at(BODY, -6, -59, 12, 4), ember_garment));
    const Painted summoner = v.paint([&] { v._draw_hero(ACTORS_FOOT, hero_of("class_golge")); });
    EXPECT_TRUE(summoner.has(at(BODY, 6, -57, 2, 3), BV::BONE));
    EXPECT_FALSE(plain.has(at(BODY, 6, -57, 2, 3), BV::BONE));
}

TEST(ProceduralHero, EvolvedMarksAndTheCrown) {
    Probe v;
    // A wall-keeper's evolved line wears the crown and the evolved marks, over its own rune.
    const Painted kale = v.paint([&] { v._draw_hero(ACTORS_FOOT, hero_of("class_duvar", "class_kale")); });
    // The expected tones come from the evolution's id. If the view coloured the marks by the base
    // class, these checks would depend on the two classes sharing a colour.
    const Color klass = BV::_class_color("class_kale");
    EXPECT_TRUE(kale.has(at(BODY, -12, -47, 3, 3), klass.lightened(0.3f)));
    EXPECT_TRUE(kale.has(at(BODY, 9, -42, 3, 10), klass.darkened(0.25f).lightened(0.2f)));
    EXPECT_TRUE(kale.has(at(BODY, -6, -63, 13, 2), BV::IRON));
    // Measured from the foot, one unit below BODY: the rune lies on the ground and must not bob
    // with the hero.
    EXPECT_TRUE(kale.has(at(ACTORS_FOOT, -19, -1, 5, 2), klass.darkened(0.25f))); // the rune's left stud
    // An evolution without a crowned name has the marks only; an unevolved hero neither.
    const Painted ayaz = v.paint([&] { v._draw_hero(ACTORS_FOOT, hero_of("class_firtina", "class_ayaz")); });
    EXPECT_FALSE(ayaz.has(at(BODY, -6, -63, 13, 2), BV::IRON));
    // Only the rectangle is compared here, since the colour of the mark was already pinned with
    // class_kale.
    EXPECT_TRUE(ayaz.has_rect(at(BODY, -12, -47, 3, 3)));
    // An evolution id equal to the class id counts as no evolution. Matching by rectangle alone
    // makes the absence check stricter: nothing of any colour may be painted there.
    const Painted same = v.paint([&] { v._draw_hero(ACTORS_FOOT, hero_of("class_duvar", "class_duvar")); });
    EXPECT_FALSE(same.has_rect(at(BODY, -12, -47, 3, 3)));
}

TEST(ProceduralHero, ChestAndHairByGender) {
    struct Row {
        const char *gender;
        Rect2 chest;
        Rect2 hair;
        Color hair_color;
        // Whether the beard rectangle is expected. The comparison below uses it in both
        // directions, so a beard on the long-haired figure fails just as a missing one does.
        bool beard;
    };
    const Row rows[] = {
        {"male", {-11, -44, 23, 23}, {-3, -56, 8, 2}, Color::bytes(0x37, 0x31, 0x2d), true},
        {"female", {-10, -44, 20, 23}, {-5, -56, 3, 16}, Color::bytes(0x35, 0x31, 0x2e), false},
        // Anything but "male" is drawn with the narrower chest and long hair.
        {"", {-10, -44, 20, 23}, {-5, -56, 3, 16}, Color::bytes(0x35, 0x31, 0x2e), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.gender);
        Probe v;
        SnapshotHero h = hero_of("class_muhurcu");
        h.gender = row.gender;
        const Painted p = v.paint([&] { v._draw_hero(ACTORS_FOOT, h); });
        EXPECT_TRUE(
            p.has(at(BODY, row.chest.position.x, row.chest.position.y, row.chest.size.x, row.chest.size.y),
                  BV::INK));
        EXPECT_TRUE(
            p.has(at(BODY, row.hair.position.x, row.hair.position.y, row.hair.size.x, row.hair.size.y),
                  row.hair_color));
        EXPECT_EQ(p.has(at(BODY, -3, -47, 7, 2), Color::bytes(0x5b, 0x4c, 0x3b)), row.beard);
    }
}

TEST(ProceduralHero, ArmourColourByArmourType) {
    // The cloth tone depends on the class and not on the armour, so changing the hero's class in
    // this test would move the two cloth rows and leave the iron and leather ones alone.
    const Color garment = BV::_class_color("class_muhurcu").darkened(0.25f);
    struct Row {
        const char *armor_type;
        Color torso;
    };
    const Row rows[] = {
        {"plate_mail", BV::IRON.darkened(0.3f)},
        {"silk_robe", garment},
        {"cloth", garment},
        {"hide_vest", BV::LEATHER},
        // Metal wins over cloth.
        {"metal_cloth", BV::IRON.darkened(0.3f)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.armor_type);
        Probe v;
        SnapshotHero h = hero_of("class_muhurcu");
        h.armor_type = row.armor_type;
        const Painted p = v.paint([&] { v._draw_hero(ACTORS_FOOT, h); });
        EXPECT_TRUE(p.has(at(BODY, -9, -43, 18, 20), row.torso));
    }
}

// The weapon is drawn directly, without a hero, so neither pose nor bob shifts the grip. The
// family word may stand anywhere in the kind, as in "great_axe" and "asa_of_ash".
TEST(ProceduralHero, WeaponFamiliesBySubstring) {
    struct Row {
        const char *kind;
        bool swinging;
        Rect2 anchor; // relative to the grip
        Color color;
    };
    // A resting blade is tall and rises from the grip, a swinging one is wide and reaches to the
    // right. For the sword that is 3 by 28 from y -29 against 27 by 3 from x 5. The balta row
    // checks the strip from x 8 to 11, the right end of the axe head that spans -7 to 11.
    const Row rows[] = {
        {"great_axe", false, {-7, -25, 18, 9}, BV::IRON.darkened(0.1f)},
        {"great_axe", true, {23, -10, 12, 17}, BV::IRON.darkened(0.1f)},
        {"balta", false, {8, -24, 3, 7}, BV::ASH},
        {"asa_of_ash", false, {2, -31, 2, 45}, BV::LEATHER.lightened(0.25f)},
        {"oak_staff", true, {-4, -2, 36, 3}, BV::LEATHER.lightened(0.2f)},
        {"kara_hancer", false, {1, -16, 3, 17}, BV::IRON},
        {"dagger", true, {4, -2, 16, 3}, BV::IRON},
        // No family word: a sword.
        {"mace", false, {1, -29, 3, 28}, BV::IRON},
        {"mace", true, {5, -3, 27, 3}, BV::IRON},
    };
    const Vec2 grip(50, 60);
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.kind) + (row.swinging ? " swinging" : " resting"));
        Probe v;
        const Painted p = v.paint([&] { v._draw_weapon(grip, row.kind, row.swinging); });
        EXPECT_TRUE(p.has(
            at(grip, row.anchor.position.x, row.anchor.position.y, row.anchor.size.x, row.anchor.size.y),
            row.color));
    }
}

TEST(ProceduralHero, AttackPhasesByElapsedTime) {
    struct Row {
        const char *name;
        double elapsed; // of a local attack of 0.4 s; below 0: only the record says "attack"
        float shift;    // of the body
        float arm;      // of the weapon arm
        bool level;     // the sword lies level
    };
    // In shares of the 0.4 s attack the samples lie at 12.5 %, 37.5 % and 75 %, well inside their
    // phases. With no local attack running, the record alone gives the same pose as the swing.
    const Row rows[] = {
        {"wind-up", 0.05, -2, -4, false},
        {"swing", 0.15, 3, 4, true},
        {"recovery", 0.3, 1, 0, false},
        {"record only", -1, 3, 4, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Probe v;
        SnapshotHero h = hero_of("class_muhurcu");
        // The two sources are kept apart: a local attack leaves the record's action untouched, and
        // the record row starts no local pose.
        if (row.elapsed >= 0)
            v.pose("attack", 0.4, row.elapsed);
        else
            h.action = "attack";
        const Painted p = v.paint([&] { v._draw_hero(ACTORS_FOOT, h); });
        // No idle bob while attacking: the body stands on the foot's line.
        const Vec2 body = ACTORS_FOOT + Vec2(row.shift, 0);
        EXPECT_TRUE(p.has(at(body, -10, -23, 21, 4), BV::INK)); // the belt
        // The arm moves by both offsets: shift comes in through body and arm is added to y, so the
        // wind-up raises it to -45 and the swing lowers it to -37.
        EXPECT_TRUE(p.has(at(body, 9, -41 + row.arm, 7, 15), BV::INK));
        // The grip follows the arm. In the swing the body is at (103, 150) and the grip at (117,
        // 129), so the level blade starts at (122, 126).
        const Vec2 grip = body + Vec2(14, -25 + row.arm);
        // Together with the next check this demands exactly one of the two blades; drawing both,
        // or neither, fails.
        EXPECT_EQ(p.has(at(grip, 5, -3, 27, 3), BV::IRON), row.level);
        EXPECT_EQ(p.has(at(grip, 1, -29, 3, 28), BV::IRON), !row.level);
    }
}

TEST(ProceduralHero, TheDeadLieWithoutABarAndTheLivingCarryOne) {
    Probe v;
    SnapshotHero h = hero_of("class_muhurcu");
    const Painted alive = v.paint([&] { v._draw_hero(ACTORS_FOOT, h); });
    // The ink frame is one unit larger than the fill on each side. At 100 of 100 health the fill
    // takes the whole 40 units.
    EXPECT_TRUE(alive.has(at(ACTORS_FOOT, -21, -75, 42, 5), BV::INK));
    EXPECT_TRUE(alive.has(at(ACTORS_FOOT, -20, -74, 40, 3), BV::HERO_HEALTH));
    h.hp = 0.0;
    // Death must win over the action: with the attack still set, the hero has to lie down and not
    // swing.
    h.action = "attack";
    const Painted dead = v.paint([&] { v._draw_hero(ACTORS_FOOT, h); });
    EXPECT_TRUE(dead.has(at(ACTORS_FOOT, -16, -9, 32, 8), BV::INK));
    EXPECT_TRUE(dead.has(at(ACTORS_FOOT, -24, -4, 20, 2), BV::IRON));
    // Counting by colour over the whole picture also catches a bar painted at some other place.
    EXPECT_EQ(dead.count(BV::HERO_HEALTH), 0);
    EXPECT_EQ(dead.count(DrawKind::Polygon), 0);
    // A chronicle's hero hides its bar.
    h.hp = 50.0;
    // The hero is alive again at 50 health, so a missing bar can only come from this flag; a dead
    // hero would have none anyway.
    v.snap().hide_player_resource_bars = true;
    const Painted hidden = v.paint([&] { v._draw_hero(ACTORS_FOOT, h); });
    EXPECT_EQ(hidden.count(BV::HERO_HEALTH), 0);
}

TEST(ProceduralActors, MinionAndTheFourEnemyKinds) {
    Probe v;
    const Painted minion = v.paint([&] { v._draw_minion(ACTORS_FOOT, Dict{{"hp", 4.0}, {"max_hp", 4.0}}); });
    // It floats two units up.
    EXPECT_TRUE(minion.has(at(ACTORS_FOOT + Vec2(0, -2), -6, -27, 12, 8), Color::bytes(0x48, 0x52, 0x4c)));
    // The bar is measured from the foot itself and does not float with the body. At 4 of 4 health
    // it is the full 22 units wide.
    EXPECT_TRUE(minion.has(at(ACTORS_FOOT, -11, -39, 22, 3), Color::bytes(0x87, 0x9b, 0x71).darkened(0.15f)));
    EXPECT_EQ(minion.count(DrawKind::Polygon), 1);

    struct Row {
        EnemyKind type;
        std::optional<EnemyKind> role;
        Rect2 anchor;
        Color color;
        // The number of polygons in the whole figure helps tell the kinds apart, and catches a
        // second figure drawn over the expected one.
        int polygons;
    };
    const Row rows[] = {
        {EnemyKind::Fast, std::nullopt, {-12, -27, 22, 16}, Color::bytes(0x65, 0x54, 0x47), 1},
        {EnemyKind::Tank, std::nullopt, {-14, -40, 28, 31}, BV::STONE_LIGHT, 0},
        {EnemyKind::Ranged, std::nullopt, {-6, -47, 13, 9}, BV::MOSS, 1},
        {EnemyKind::Normal, std::nullopt, {-6, -45, 12, 9}, BV::BONE, 0},
        // Another kind is a skeleton; without a type the role decides, and without either, normal.
        {EnemyKind::Boss, std::nullopt, {-6, -45, 12, 9}, BV::BONE, 0},
        {EnemyKind::None, EnemyKind::Tank, {-14, -40, 28, 31}, BV::STONE_LIGHT, 0},
        {EnemyKind::None, std::nullopt, {-6, -45, 12, 9}, BV::BONE, 0},
    };
    const Vec2 foot(200, 150);
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(text_of(row.type)) + "/" +
                     std::string(text_of(row.role.value_or(EnemyKind::None))));
        SnapshotEnemy e = view_probe::foe("e1", 0);
        // Both fields are set for every row, so the helper's own kind never decides the figure.
        // The role counts only when the type is None.
        e.enemy.type = row.type;
        e.enemy.role = row.role;
        const Painted p = v.paint([&] { v._draw_enemy(foot, e); });
        EXPECT_TRUE(p.has(
            at(foot, row.anchor.position.x, row.anchor.position.y, row.anchor.size.x, row.anchor.size.y),
            row.color));
        EXPECT_EQ(p.count(DrawKind::Polygon), row.polygons);
        // The bar sits at the same height for all these kinds, whatever the height of the figure
        // beneath it.
        EXPECT_TRUE(p.has(at(foot, -16, -58, 32, 3), BV::BLOOD));
        // The fire-coloured mark belongs to the strike. It must be missing while the enemy does
        // not attack, or the positive check after the loop would prove nothing.
        EXPECT_FALSE(p.has(at(foot, -29, -28, 6, 2), BV::FIRE));
    }
    SnapshotEnemy striking = view_probe::foe("e1", 0);
    striking.enemy.action = EnemyAction::Attack;
    EXPECT_TRUE(v.paint([&] { v._draw_enemy(foot, striking); }).has(at(foot, -29, -28, 6, 2), BV::FIRE));
    // The fallen are not drawn.
    SnapshotEnemy fallen = view_probe::foe("e1", 0, 160, 0.0);
    // No call at all is allowed, which rules out a leftover ground shadow as well as the figure
    // and its bar.
    EXPECT_TRUE(v.paint([&] { v._draw_enemy(foot, fallen); }).calls.empty());
}

TEST(ProceduralActors, GuardiansChestsAndBosses) {
    Probe v;
    const Vec2 foot(200, 150);
    const Vec2 emblem = foot + Vec2(0, -68);
    struct Row {
        const char *visual_id;
        // Rect2's default value doubles as the marker for a guardian without an emblem, so a real
        // mark must never be an empty rectangle.
        Rect2 mark; // relative to the emblem's anchor; empty: no emblem
        Color color;
    };
    const Row rows[] = {
        {"bell_warden", {-10, -2, 21, 4}, BV::BONE_DARK},
        {"reed_matron", {-11, 7, 23, 2}, BV::BONE},
        {"crypt_sentry", {-8, -8, 16, 14}, BV::IRON},
        {"iron_cantor", {}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.visual_id);
        SnapshotEnemy guardian = view_probe::foe("g1", 0);
        // The boss flag with an id other than "boss_01" selects the guardian path. The figure then
        // comes from fallback_enemy_id, here the same stone body as the tank, while visual_id
        // changes only the emblem.
        guardian.enemy.id = "t5";
        guardian.enemy.boss = true;
        guardian.enemy.fallback_enemy_id = "enemy_03";
        guardian.enemy.visual_id = row.visual_id;
        const Painted p = v.paint([&] { v._draw_enemy(foot, guardian); });
        // Its kind's figure without a bar of its own: the boss bar stands for it.
        EXPECT_TRUE(p.has(at(foot, -14, -40, 28, 31), BV::STONE_LIGHT));
        EXPECT_EQ(p.count(BV::BLOOD), 0);
        if (row.mark.empty()) {
            // The shapes of two known emblems are ruled out in any colour, so an unknown visual id
            // cannot silently borrow one of them.
            EXPECT_FALSE(p.has_rect(at(emblem, -10, -2, 21, 4)));
            EXPECT_FALSE(p.has_rect(at(emblem, -8, -8, 16, 14)));
        } else {
            EXPECT_TRUE(
                p.has(at(emblem, row.mark.position.x, row.mark.position.y, row.mark.size.x, row.mark.size.y),
                      row.color));
        }
        if (std::string(row.visual_id) == "reed_matron") {
            // The matron's emblem also has three line strokes, which the rectangle check above
            // cannot see.
            EXPECT_EQ(p.count(DrawKind::Line), 3);
        }
    }
    // "boss_01" and region bosses wear the boss figure.
    SnapshotEnemy first = view_probe::foe("b1", 0);
    // The first boss is recognised by this id, the second by its region flag under a different id.
    // One figure for both shows that either route is enough.
    first.enemy.id = "boss_01";
    first.enemy.boss = true;
    SnapshotEnemy region = view_probe::foe("b2", 0);
    region.enemy.id = "boss_a";
    region.enemy.region_boss = true;
    for (const SnapshotEnemy &boss : {first, region}) {
        SCOPED_TRACE(boss.enemy.id);
        const Painted p = v.paint([&] { v._draw_enemy(foot, boss); });
        EXPECT_TRUE(p.has(at(foot, -26, -72, 55, 41), BV::LEATHER.darkened(0.28f)));
        EXPECT_EQ(p.count(BV::BLOOD), 0);
    }
    // A field chest is a chest with its own bar, not a skeleton.
    SnapshotEnemy chest = view_probe::foe("c1", 0);
    chest.enemy.field_chest = true;
    chest.enemy.type = EnemyKind::FieldChest;
    const Painted p = v.paint([&] { v._draw_enemy(foot, chest); });
    EXPECT_TRUE(p.has(at(foot, -12, -18, 24, 6), BV::LEATHER.lightened(0.15f)));
    EXPECT_TRUE(p.has(at(foot, -2, -13, 4, 4), BV::FIRE));
    // The chest is low, so its bar lies at -26 and not at the -58 used for the standing enemies.
    EXPECT_TRUE(p.has(at(foot, -16, -26, 32, 3), BV::BLOOD));
    EXPECT_FALSE(p.has_rect(at(foot, -6, -45, 12, 9)));
}

TEST(ProceduralActors, BarsWithAnEmptyMaximumOrATinyShare) {
    Probe v;
    const Vec2 at_(10, 20);
    // A maximum below 1 counts as 1: the bar is full, never overfull.
    const Painted full = v.paint([&] { v._hp_bar(at_, 32, 5.0, 0.0, BV::BLOOD); });
    // 5 health over a maximum raised to 1 would be a share of 5; limited to 1 it gives exactly the
    // 32 units asked for.
    EXPECT_TRUE(full.has(at(at_, 0, 0, 32, 3), BV::BLOOD));
    EXPECT_TRUE(full.has(at(at_, 0, 0, 32, 1), BV::BLOOD.lightened(0.2f)));
    // A share that floors to nothing leaves the frame and the trough.
    const Painted tiny = v.paint([&] { v._hp_bar(at_, 32, 1.0, 100.0, BV::BLOOD); });
    // 1 of 100 over 32 units is 0.32, which floors to 0. Two calls means that neither a fill nor
    // its highlight was issued with zero width.
    EXPECT_EQ(tiny.calls.size(), 2u);
    EXPECT_TRUE(tiny.has(at(at_, -1, -1, 34, 5), BV::INK));
    // The bars under the feet: health, then mana.
    SnapshotHero h = hero_of("class_muhurcu");
    h.mana = 50.0;
    h.max_mana = 100.0;
    const Painted feet = v.paint([&] { v._hero_bars(ACTORS_FOOT, h); });
    EXPECT_TRUE(feet.has(at(ACTORS_FOOT, -16, 6, 32, 3), BV::HERO_HEALTH));
    // Half the mana fills 16 of 32 units. The bar starts at y 10, one unit below the end of the
    // health bar, which covers 6 to 9.
    EXPECT_TRUE(feet.has(at(ACTORS_FOOT, -16, 10, 16, 3), BV::HERO_MANA));
}

TEST(ProceduralActors, SparkLimitsWithAndWithoutLowEffects) {
    Probe low;
    low.snap().low_effects = true;
    low._add_sparks({10, 10}, BV::FIRE, 8);
    // The limit for a single call under low effects: 8 were asked for, 2 were made.
    EXPECT_EQ(low.sparks().size(), 2u);
    for (int i = 0; i < 5; ++i)
        low._add_sparks({float(i), 0}, BV::FIRE, 3);
    // Five more calls at 2 sparks each would bring the total to 12; the overall limit under low
    // effects holds it at 6.
    EXPECT_EQ(low.sparks().size(), 6u);

    Probe v;
    for (int i = 0; i < 31; ++i)
        v._add_sparks({float(i), 0}, BV::FIRE, 1);
    // 31 sparks plus 3 make 34, two over the limit of 32. The sparks at x 0 and 1 are dropped,
    // which leaves the one at x 2 in front.
    v._add_sparks({100, 0}, BV::ASH, 3);
    // Asserted and not merely expected, because the checks below index into the list. The 29
    // surviving fire sparks fill indices 0 to 28, so the ash sparks of the last call start at 29.
    ASSERT_EQ(v.sparks().size(), 32u);
    // The two oldest gave way.
    EXPECT_EQ(v.sparks().front().position, Vec2(2, 0));
    EXPECT_EQ(v.sparks().back().color, BV::ASH);
    // Sparks of one call fan out 2.1 radians apart, without random numbers.
    const Vec2 a = v.sparks()[29].velocity, b = v.sparks()[30].velocity;
    // The first spark of a call leaves at angle 0 with its full sideways speed of 35; the second,
    // at 2.1 radians, gets about -17.7.
    EXPECT_FLOAT_EQ(a.x, 35.0f);
    EXPECT_FLOAT_EQ(b.x, float(35.0 * std::cos(2.1)));
}

TEST(ProceduralActors, ClassColoursBySubstring) {
    struct Row {
        const char *class_id;
        Color color;
    };
    // Several words share one colour, and an id with no known word, even an empty one, gets the
    // same tone as the seal bearer, so every hero has a colour.
    const Row rows[] = {
        {"class_koz", Color::bytes(0xa3, 0x72, 0x42)},
        {"class_kor", Color::bytes(0xa3, 0x72, 0x42)},
        {"class_ayaz", BV::ICE.darkened(0.2f)},
        {"class_emanet", Color::bytes(0x65, 0x75, 0x53)},
        {"class_vasiyet", Color::bytes(0x65, 0x75, 0x53)},
        {"class_yarik", Color::bytes(0x94, 0x60, 0x50)},
        {"class_muhurcu", Color::bytes(0x64, 0x76, 0x6f)},
        {"class_kale", Color::bytes(0x64, 0x76, 0x6f)},
        {"", Color::bytes(0x64, 0x76, 0x6f)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.class_id);
        EXPECT_TRUE(Painted::near(BV::_class_color(row.class_id), row.color));
    }
}

TEST(ProceduralActors, GroundMarks) {
    Probe v;
    const Painted ring = v.paint([&] { v._ellipse_ring({50, 50}, 20.0, BV::BONE); });
    const auto *line = ring.first(DrawKind::Polyline);
    // Stops the test before the pointer is used if no polyline was drawn.
    ASSERT_TRUE(line);
    // 19 points make 18 segments, because the first point is repeated to close the ring. Under low
    // effects 11 points make 10. The ring starts at angle 0, 20 units right of the centre.
    ASSERT_EQ(line->points.size(), 19u);
    EXPECT_EQ(line->points.front(), Vec2(70, 50));
    EXPECT_EQ(line->points.back(), line->points.front());
    // The flag stays set for the rest of this test, so the rune and the shadow below are also
    // drawn under low effects.
    v.snap().low_effects = true;
    EXPECT_EQ(v.paint([&] {
                   v._ellipse_ring({50, 50}, 20.0, BV::BONE);
               })
                  .first(DrawKind::Polyline)
                  ->points.size(),
              11u);
    const Painted rune = v.paint([&] { v._ground_rune({50, 50}, BV::FIRE, 10); });
    const auto *diamond = rune.first(DrawKind::Polyline);
    ASSERT_TRUE(diamond);
    // The size is the half width. The diamond reaches 4 units up but only 2 down, and ends on its
    // starting point.
    EXPECT_EQ(diamond->points, (std::vector<Vec2>{{50, 46}, {60, 50}, {50, 52}, {40, 50}, {50, 46}}));
    // Each stud starts 2 units left of a side tip: 38 for the tip at 40, and 58 for the tip at 60.
    EXPECT_TRUE(rune.has(Rect2(38, 49, 5, 2), BV::FIRE));
    EXPECT_TRUE(rune.has(Rect2(58, 49, 5, 2), BV::FIRE));
    const Painted shadow = v.paint([&] { v._ground_shadow({50, 50}, 29, 9); });
    // The shadow is two overlapping bands: this one has the full height of 9 and is 3 units
    // shorter at each side, the next has the full width of 29 and is 2 units lower at top and
    // bottom. Together they cut the corners and suggest an oval.
    EXPECT_TRUE(shadow.has(Rect2(39, 46, 23, 9), BV::SHADOW));
    EXPECT_TRUE(shadow.has(Rect2(36, 48, 29, 5), BV::SHADOW));
}
