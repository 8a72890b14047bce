// Bosses, their readout, telegraphs and spells: the region boss's aura and embers, the readout's
// bar, name and status line (fitted with fixed-metrics fonts), the inspection query, the telegraph
// marks and sigils (from a fixture root) and the spell effects in their two passes.

#include "view_probe.h"

#include "engine/font.h"
#include "engine/text_draw.h"
#include "engine/translation.h"
#include "engine/ui.h"
#include "engine/utf8.h"

#include <gtest/gtest.h>

#include <set>

using view_probe::Pack;
using view_probe::Painted;
using view_probe::Probe;

namespace {

using BV = BattleView;

SnapshotEnemy region_boss(double hp, double max_hp = 100.0) {
    SnapshotEnemy e = view_probe::foe("b1", 250.0, 150.0, hp);
    e.enemy.id = "boss_a";
    e.enemy.name = "Bell Warden";
    e.enemy.boss = true;
    e.enemy.region_boss = true;
    e.enemy.max_hp = max_hp;
    return e;
}

SnapshotEnemy terminal_boss(double hp) {
    SnapshotEnemy e = view_probe::foe("t1", 240.0, 160.0, hp);
    e.enemy.id = "boss_t";
    e.enemy.name = "Crypt Sentry";
    e.enemy.terminal_kind = TerminalKind::Boss;
    e.enemy.boss = true;
    e.enemy.region_boss = false;
    e.enemy.max_hp = 100.0;
    return e;
}

BattleSnapshot boss_fight(std::vector<SnapshotEnemy> enemies) {
    BattleSnapshot s;
    s.hero.hp = 100.0;
    s.hero.max_hp = 100.0;
    s.hero.position = Point{90.0, 160.0};
    s.enemies = std::move(enemies);
    s.stage = 7;
    s.boss_time_remaining = 12;
    return s;
}

// A view in a tree with fixed-metrics fonts: a character is half its size wide.
struct Screen {
    Tree tree;
    std::shared_ptr<FontLibrary> fonts = FontLibrary::create(std::make_unique<FakeFontBackend>());
    TextRenderer text{*fonts};
    TranslationService translations;
    UiContext ui{tree, fonts.get(), &text, &translations};
    BattleView *view = nullptr;
    explicit Screen(Vec2 size, BattleSnapshot first) {
        ui.theme().default_font = fonts->load("assets/fonts/Body.ttf");
        view = tree.root().make_child<BattleView>();
        view->set_size(size);
        view->set_snapshot(std::move(first));
    }
};

BV::SpellEffect spell(const std::string &id, double age, double duration) {
    BV::SpellEffect e;
    e.id = id;
    e.position = {100, 100};
    e.target = {200, 100};
    e.target_final = BV::SpellEffect::Anchor{{200, 100}, {}, 0.0f};
    e.age = age;
    e.duration = duration;
    return e;
}

} // namespace

TEST(BossFigure, TheRegionBossAuraTurnsCriticalAtThirtyPercent) {
    struct Row {
        double hp;
        bool low;
        bool critical;
        int embers;
    };
    const Row rows[] = {{30, false, true, 4}, {30, true, true, 2}, {31, false, false, 0}};
    const Vec2 foot(200, 150);
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.hp) + (row.low ? " low" : ""));
        Probe v;
        v.snap().low_effects = row.low;
        const SnapshotEnemy boss = region_boss(row.hp);
        const Painted p = v.paint([&] { v._draw_boss(foot, boss); });
        // At time 0 the pulse stands at its middle.
        const Color critical(0.57f, 0.3f, 0.25f, 0.375f), steady(0.48f, 0.51f, 0.4f, 0.22f);
        const Color aura = row.critical ? critical : steady;
        const auto *ring = p.first(DrawKind::Polyline);
        ASSERT_TRUE(ring);
        EXPECT_TRUE(Painted::near(ring->color, aura));
        EXPECT_EQ(ring->points.front(), foot + Vec2(43, 0));
        int embers = 0;
        for (const auto &call : p.calls)
            embers += call.kind == DrawKind::Rect && Painted::near(call.color, critical);
        EXPECT_EQ(embers, row.embers);
        if (row.embers == 4) {
            EXPECT_TRUE(p.has(Rect2(foot + Vec2(39 - 1, -7), Vec2(2, 5)), critical));
        }
        EXPECT_TRUE(p.has(Rect2(foot + Vec2(-26, -72), Vec2(55, 41)), BV::LEATHER.darkened(0.28f)));
    }
    // A boss that is not the region's has no aura.
    Probe v;
    SnapshotEnemy first = region_boss(10);
    first.enemy.region_boss = false;
    first.enemy.id = "boss_01";
    EXPECT_EQ(v.paint([&] { v._draw_boss({200, 150}, first); }).count(DrawKind::Polyline), 0);
}

TEST(BossReadout, BarWidthAndColours) {
    struct Row {
        double hp;
        float filled;
        Color color;
    };
    // The panel is 282 wide: the fill is 244.
    const Row rows[] = {{50, 122, BV::BLOOD.lightened(0.12f)},
                        {31, 75, BV::BLOOD.lightened(0.12f)},
                        {30, 73, BV::FIRE.blended(BV::BLOOD, 0.55f)}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.hp);
        Probe v;
        v.set_snapshot(boss_fight({region_boss(row.hp)}));
        ASSERT_TRUE(v.region_boss());
        const Vec2 o = v._boss_panel_origin();
        const Painted p = v.paint([&] { v._draw_region_boss_bar(); });
        EXPECT_TRUE(p.has(Rect2(o + Vec2(37, 26), Vec2(246, 9)), BV::INK));
        EXPECT_TRUE(p.has(Rect2(o + Vec2(38, 27), Vec2(244, 7)), Color::bytes(0x35, 0x2b, 0x32)));
        EXPECT_TRUE(p.has(Rect2(o + Vec2(38, 27), Vec2(row.filled, 7)), row.color));
        EXPECT_TRUE(p.has(Rect2(o + Vec2(38, 27), Vec2(row.filled, 1)), row.color.lightened(0.28f)));
        // Runes at both ends; no frame art in this tree.
        EXPECT_EQ(p.count(DrawKind::Polyline), 2);
        EXPECT_EQ(p.count(DrawKind::Texture), 0);
    }
    // A terminal boss's bar reads its own record; an empty one draws no fill.
    Probe v;
    v.set_snapshot(boss_fight({terminal_boss(0.2)}));
    ASSERT_TRUE(v.terminal_boss());
    const Vec2 o = v._boss_panel_origin();
    const Painted p = v.paint([&] { v._draw_terminal_boss_bar(); });
    EXPECT_EQ(p.count(DrawKind::Rect), 2 + 4); // outline, trough, the runes' studs
    EXPECT_TRUE(p.has_rect(Rect2(o + Vec2(38, 27), Vec2(244, 7))));
}

TEST(BossReadout, NameAndStatusLines) {
    // At scale 2 both texts are 32 units high and 16 wide a character; the bar's span is 488.
    Screen screen({640, 400}, boss_fight({region_boss(0.4)}));
    BattleView &v = *screen.view;
    ASSERT_EQ(v.scale(), 2.0);
    BV::BossReadoutText t = v._boss_readout_text(*v.region_boss(), true);
    EXPECT_EQ(t.name, "07 · Bell Warden");
    EXPECT_EQ(t.name_size, 32);
    EXPECT_EQ(t.status, "<1% · 12 s");
    v.set_snapshot(boss_fight({region_boss(99.6)}));
    EXPECT_EQ(v._boss_readout_text(*v.region_boss(), true).status, "100% · 12 s");
    // While a boss attack winds up the line gives the seconds and the warning only.
    BattleSnapshot warned = boss_fight({region_boss(50)});
    warned.boss_telegraph.active = true;
    v.set_snapshot(warned);
    EXPECT_EQ(v._boss_readout_text(*v.region_boss(), true).status, "12 s · !");

    // A name too wide for the bar loses a character a cut, ending in the ellipsis, until it fits.
    SnapshotEnemy long_named = region_boss(50);
    long_named.enemy.name = "Abbess-of-the-Drowned-Choir-Who-Sings";
    v.set_snapshot(boss_fight({long_named}));
    t = v._boss_readout_text(*v.region_boss(), true);
    EXPECT_EQ(utf8_length(t.name), 30u);
    EXPECT_EQ(t.name, "07 · Abbess-of-the-Drowned-Ch\u2026");
    // Without a name the boss is "Boss"; without a stage, stage 1.
    SnapshotEnemy nameless = region_boss(50);
    nameless.enemy.name.clear();
    BattleSnapshot bare = boss_fight({nameless});
    bare.stage = 0;
    v.set_snapshot(bare);
    EXPECT_EQ(v._boss_readout_text(*v.region_boss(), true).name, "01 · Boss");
    // The seconds' text is translated.
    auto catalogue = std::make_shared<MapCatalogue>("tr");
    catalogue->add("%d s", "%d sn");
    screen.translations.add_catalogue(catalogue);
    screen.translations.set_locale("tr");
    v.set_snapshot(boss_fight({region_boss(50)}));
    EXPECT_EQ(v._boss_readout_text(*v.region_boss(), true).status, "50% · 12 sn");
}

TEST(BossReadout, TheBattlePagesOwnHudDrawsNothingHereButStillCounts) {
    // The terminal boss comes first: the scan for bosses ends at the region boss.
    Screen screen({640, 400}, boss_fight({terminal_boss(40), region_boss(50)}));
    BattleView &v = *screen.view;
    // With the flag off the readout paints its texts.
    RecordingBackend rec(Vec2i{640, 400});
    rec.begin_frame(BLACK);
    render_canvas(v, rec);
    EXPECT_GT(rec.count(DrawKind::Text) + rec.count(DrawKind::Texture), 0);
    Dict state = v.terminal_presentation_state();
    EXPECT_EQ(state,
              (Dict{{"name", "Crypt Sentry"}, {"kind", "boss"}, {"bar_count", 1}, {"region_bar_count", 1}}));

    BattleSnapshot own = boss_fight({terminal_boss(40), region_boss(50)});
    own.custom_encounter_hud = true;
    v.set_snapshot(own);
    v.queue_redraw();
    rec.begin_frame(BLACK);
    render_canvas(v, rec);
    const Vec2 o = v._boss_panel_origin();
    const float s = float(v.scale());
    for (const RecordingBackend::Call &call : rec.calls()) {
        EXPECT_NE(call.kind, DrawKind::Text);
        EXPECT_NE(call.rect, Rect2((o + Vec2(37, 26)) * s + v.origin(), Vec2(246, 9) * s));
    }
    EXPECT_EQ(v.terminal_presentation_state(), state);
    // Hidden with the fight, the bars count no more.
    own.environment_only = true;
    v.set_snapshot(own);
    EXPECT_EQ(json::whole(v.terminal_presentation_state(), "bar_count"), 0);
    EXPECT_EQ(json::whole(v.terminal_presentation_state(), "region_bar_count"), 0);
}

TEST(Telegraph, BellCollapseTicksFollowTheWindUp) {
    const Color tick(0.8f, 0.61f, 0.43f, 0.94f);
    struct Row {
        double progress;
        int ticks;
    };
    for (const Row &row : {Row{0.0, 1}, Row{0.5, 13}, Row{1.0, 24}, Row{1.4, 24}}) {
        SCOPED_TRACE(row.progress);
        Probe v;
        const Painted p = v.paint([&] { v._draw_telegraph({100, 150}, row.progress); });
        int ticks = 0;
        for (const auto &call : p.calls)
            ticks += call.kind == DrawKind::Line && Painted::near(call.color, tick);
        EXPECT_EQ(ticks, row.ticks);
        // The warning ellipse twice over, no pips and no exclamation mark.
        EXPECT_EQ(p.count(DrawKind::Polyline), 2);
        EXPECT_EQ(p.count(DrawKind::Rect), 0);
    }
    Probe v;
    v.snap().low_effects = true;
    const Painted low = v.paint([&] { v._draw_telegraph({100, 150}, 0.5); });
    EXPECT_EQ(low.first(DrawKind::Polyline)->points.size(), 13u);
}

TEST(Telegraph, ProceduralMarksLightTheirPipsAndDiffer) {
    Probe v;
    v.snap().boss_telegraph.telegraph_style = "stone_seal";
    const Painted p = v.paint([&] { v._draw_telegraph({100, 150}, 0.5); });
    const Color c = BV::FIRE.blended(BV::BLOOD.lightened(0.18f), 0.5f);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(p.has(Rect2(float(100 - 28 + 8 * i), 167, 6, 2), i <= 3 ? c : c.darkened(0.7f)));
    }
    EXPECT_TRUE(p.has(Rect2(98, 141, 4, 8), c));
    EXPECT_TRUE(p.has(Rect2(98, 152, 4, 3), c));

    const char *styles[] = {"bell_collapse", "reed_snare",     "root_shroud",     "stone_ram",
                            "stone_seal",    "bone_volley",    "bone_standard",   "iron_lament",
                            "iron_litany",   "broken_lullaby", "an_unknown_style"};
    std::set<std::string> pictures;
    for (const char *style : styles) {
        v.snap().boss_telegraph.telegraph_style = style;
        const Painted mark = v.paint([&] { v._draw_telegraph({100, 150}, 0.5); });
        EXPECT_FALSE(mark.calls.empty()) << style;
        pictures.insert(mark.log());
    }
    EXPECT_EQ(pictures.size(), std::size(styles));
    // An unknown style is a rune of radius 38.
    v.snap().boss_telegraph.telegraph_style = "an_unknown_style";
    EXPECT_TRUE(v.paint([&] { v._draw_telegraph({100, 150}, 0.5); }).has(Rect2(100 - 40, 149, 5, 2), c));
}

TEST(Telegraph, SigilsFromTheConfiguredArt) {
    Pack sigils("battle_view/sigils");
    view_probe::Stage<Probe> stage({640, 400}, BattleSnapshot{}, &sigils.cache);
    Probe &v = *stage.view;
    const BV::SigilEntry generic = v._telegraph_sigil("root_shroud");
    ASSERT_TRUE(generic);
    EXPECT_EQ(generic.width, 72.0f);
    EXPECT_FLOAT_EQ(generic.flatten, 0.3f);
    // A style whose picture is missing takes the generic one too.
    EXPECT_EQ(v._telegraph_sigil("reed_snare").texture, generic.texture);
    const BV::SigilEntry own = v._boss_sigil("boss_a");
    ASSERT_TRUE(own);
    EXPECT_NE(own.texture, generic.texture);
    EXPECT_EQ(own.width, 72.0f); // the generic entry's width
    EXPECT_FALSE(v._boss_sigil("boss_b"));
    EXPECT_FALSE(v._boss_sigil("../../data/presentation/boss_telegraph_sigils_v1"));

    struct Row {
        const char *name;
        double progress;
        Vec2 inner;
        float alpha;
    };
    // The inner copy grows from a fifth of the size, at half strength, to the whole at full.
    const Row rows[] = {{"start", 0.0, {14.4f, 4.32f}, 0.5f}, {"end", 1.0, {72.0f, 21.6f}, 1.0f}};
    const Vec2 anchor(100, 150);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        v.snap().boss_telegraph.boss_id = "boss_b";
        const Painted p = v.paint([&] { v._draw_telegraph(anchor, row.progress); });
        std::vector<const RecordingBackend::Call *> copies;
        for (const auto &call : p.calls)
            if (call.kind == DrawKind::Texture && call.pass == 0)
                copies.push_back(&call);
        ASSERT_EQ(copies.size(), 2u);
        EXPECT_EQ(copies[0]->texture_id, generic.texture->id());
        EXPECT_NEAR(copies[0]->rect.size.x, 72.0f, 1e-3);
        EXPECT_NEAR(copies[1]->rect.size.x, row.inner.x, 1e-3);
        EXPECT_NEAR(copies[1]->rect.size.y, row.inner.y, 1e-3);
        EXPECT_NEAR(copies[1]->rect.position.x + copies[1]->rect.size.x / 2, anchor.x, 1e-3);
        EXPECT_NEAR(copies[1]->color.a, row.alpha, 1e-3);
        // Tints above 1 brighten through the additive passes.
        EXPECT_GT(p.count(DrawKind::Texture), 2);
        EXPECT_EQ(p.count(DrawKind::Line) + p.count(DrawKind::Polyline), 0);
    }
    // The boss's own sigil, unless a companion's duel winds up.
    v.snap().boss_telegraph.boss_id = "boss_a";
    const Painted boss = v.paint([&] { v._draw_telegraph(anchor, 0.5); });
    ASSERT_TRUE(boss.first(DrawKind::Texture));
    EXPECT_EQ(boss.first(DrawKind::Texture)->texture_id, own.texture->id());
    v.snap().boss_telegraph.companion = "ally_01";
    const Painted duel = v.paint([&] { v._draw_telegraph(anchor, 0.5); });
    EXPECT_EQ(duel.count(DrawKind::Texture), 0);
    EXPECT_GT(duel.count(DrawKind::Polyline), 0);
}

TEST(Spells, FireBoltFlightAndImpact) {
    Probe v;
    // Halfway through its flight the tip is halfway from the weapon to the target's chest.
    const BV::SpellEffect flying = spell("skill_01", 0.16, 0.72);
    const Painted flight = v.paint([&] { v._draw_spell(flying, false); });
    EXPECT_EQ(flight.count(DrawKind::Polygon), 1);
    EXPECT_TRUE(flight.has(Rect2(157, 69, 3, 2), BV::BONE.lightened(0.2f)));
    // At 0.52 s the impact ring has a radius of 11 around the chest, and the target burns.
    const BV::SpellEffect landed = spell("skill_01", 0.52, 0.72);
    const Painted impact = v.paint([&] { v._draw_spell(landed, false); });
    ASSERT_TRUE(impact.first(DrawKind::Polyline));
    EXPECT_EQ(impact.first(DrawKind::Polyline)->points.front(), Vec2(211, 72));
    EXPECT_TRUE(impact.has_rect(Rect2(196, 82, 2, 4)));
    EXPECT_EQ(impact.count(DrawKind::Polygon), 0);
    // An ice bolt has no flames and taller shards.
    BV::SpellEffect ice = landed;
    ice.element = "ice";
    const Painted frost = v.paint([&] { v._draw_spell(ice, false); });
    EXPECT_FALSE(frost.has_rect(Rect2(196, 82, 2, 4)));
    EXPECT_TRUE(Painted::near(frost.first(DrawKind::Polyline)->color, BV::ICE));
    // A bolt with nowhere to go points forward.
    BV::SpellEffect still = flying;
    still.target_final->position = Vec2(100, 100) + Vec2(16, -4);
    const Painted point = v.paint([&] { v._draw_spell(still, false); });
    EXPECT_EQ(point.first(DrawKind::Polygon)->points.size(), 3u);
}

TEST(Spells, EachInItsOwnPassAndFading) {
    Probe v;
    struct Row {
        const char *id;
        bool ground;
    };
    const Row rows[] = {{"boss_entrance", true},     {"skill_05", true},  {"skill_06", true},
                        {"skill_01", false},         {"skill_19", false}, {"skill_04", false},
                        {"skill_morvane_arc", false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        const BV::SpellEffect e = spell(row.id, 0.2, 0.8);
        EXPECT_EQ(v.paint([&] { v._draw_spell(e, true); }).calls.empty(), !row.ground);
        EXPECT_EQ(v.paint([&] { v._draw_spell(e, false); }).calls.empty(), row.ground);
    }
    // The ward of "skill_03" and unknown ids paint nothing in either pass.
    for (const char *id : {"skill_03", "skill_99"}) {
        const BV::SpellEffect e = spell(id, 0.2, 0.7);
        EXPECT_TRUE(v.paint([&] { v._draw_spell(e, true); }).calls.empty()) << id;
        EXPECT_TRUE(v.paint([&] { v._draw_spell(e, false); }).calls.empty()) << id;
    }
    // "skill_05" keeps full strength for three quarters of its 0.8 s, then fades out.
    struct Fade {
        double age;
        float alpha;
    };
    for (const Fade &f : {Fade{0.3, 1.0f}, Fade{0.6, 1.0f}, Fade{0.7, 0.5f}, Fade{0.78, 0.1f}}) {
        SCOPED_TRACE(f.age);
        const BV::SpellEffect e = spell("skill_05", f.age, 0.8);
        const Painted p = v.paint([&] { v._draw_spell(e, true); });
        const auto *ring = p.first(DrawKind::Polyline);
        ASSERT_TRUE(ring);
        EXPECT_NEAR(ring->color.a, f.alpha, 1e-4);
    }
    // A boss entrance rings its boss where it is shown now.
    BV::SpellEffect entrance = spell("boss_entrance", 0.0, 0.85);
    entrance.target_key = "enemy:b1";
    v.track("enemy:b1", {240, 150});
    const Painted ring = v.paint([&] { v._draw_spell(entrance, true); });
    EXPECT_EQ(ring.first(DrawKind::Polyline)->points.front(), Vec2(258, 150));
}

TEST(Spells, TargetsFollowTheGroundOrTheTrackedEnemy) {
    Probe v;
    BV::SpellEffect e = spell("skill_04", 0.1, 0.48);
    e.target_body_scale = 2.0;
    EXPECT_EQ(v._spell_target_position(e), Vec2(200, 100));
    EXPECT_EQ(v._spell_target_offset(e, {0, -28}), Vec2(0, -56));
    // Without a fixed final point a tracked target leads, else the stored point.
    e.target_final.reset();
    e.target_uid = "e7";
    e.target = {150, 90};
    EXPECT_EQ(v._spell_target_position(e), Vec2(150, 90));
    v.track("enemy:e7", {170, 140});
    EXPECT_EQ(v._spell_target_position(e), Vec2(170, 140));
}

TEST(Spells, QueuedEffectsShowInTheDrawPassUntilTheyAge) {
    view_probe::Stage<> stage({640, 400}, boss_fight({}));
    BattleView &v = *stage.view;
    BV::SpellEffect ward = spell("skill_05", 0.0, 0.8);
    v._queue_spell_effect(ward);
    auto rings = [&] {
        v.queue_redraw();
        RecordingBackend rec(Vec2i{640, 400});
        rec.begin_frame(BLACK);
        render_canvas(v, rec);
        int n = 0;
        for (const RecordingBackend::Call &call : rec.calls())
            n +=
                call.kind == DrawKind::Polyline && Painted::near(call.color, Color(0.5f, 0.73f, 0.49f, 1.0f));
        return n;
    };
    EXPECT_EQ(rings(), 1);
    for (int i = 0; i < 50; ++i)
        v._frame(1.0 / 60.0);
    EXPECT_TRUE(v.spell_effects().empty());
    EXPECT_EQ(rings(), 0);
}
