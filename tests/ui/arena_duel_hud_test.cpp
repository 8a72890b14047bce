// The duel HUD over the real game screen, headless, at the players' sizes: installed by the first HUD
// update that sees a duel and removed by the first after it, the battle HUD pieces it stands in for,
// its bars' motion, its names, clock and count, SKIP, and a shot with probes on both fills and the
// medallion.

#include "screens/cloud/arena_duel_hud.h"

#include "base/files.h"
#include "combat/combat_state.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/cloud/arena_ui.h"
#include "sized_run.h"
#include "trials/arena_duel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

Dict recorded_reply() {
    std::ifstream in(std::string(DRAVIK_FIXTURES) + "/arena/arena_fight_reply.json");
    std::stringstream s;
    s << in.rdbuf();
    json::Parsed parsed = json::parse_object(s.str());
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    return parsed.ok() ? parsed.value.get_object() : Dict{};
}

ArenaDuelHud *hud_of(sized_run::Phone &phone) {
    return phone.find<ArenaDuelHud>(ArenaDuelHud::NAME);
}

Label *label_of(sized_run::Phone &phone, std::string_view name) {
    return phone.find<Label>(name);
}

// Steps of the game alone, the HUD not refreshed, until the duel clock reaches `t`.
void duel_until(GameState &game, double t) {
    while (game.combat().arena && game.combat().arena->t < t - 1e-9)
        game.tick(arena_duel::MAX_STEP);
}

// The gold readouts are those of the battle space; the power-saving button is the screen's.
Control *piece(sized_run::Phone &phone, const Node &space, std::string_view name) {
    Node *n = name == "PowerSavingButton" ? phone.find(name) : space.find(name);
    return dynamic_cast<Control *>(n);
}

} // namespace

TEST(ArenaDuelHudSizes, FaceSideAndHeightFollowFromTheParts) {
    EXPECT_EQ(ArenaDuelHud::face_side(), 72.0f);
    EXPECT_EQ(ArenaDuelHud::height(), 186.0f);
}

TEST(ArenaDuelHud, ADuelBringsTheHudAndItsEndTakesItAwayAtEverySize) {
    for (const Vec2i pixels : {Vec2i{720, 1280}, Vec2i{1080, 2400}, Vec2i{1536, 2048}}) {
        SCOPED_TRACE(std::to_string(pixels.x) + "x" + std::to_string(pixels.y));
        sized_run::Phone phone(pixels);
        ASSERT_FALSE(hud_of(phone));
        Dict reply = recorded_reply();
        json::rec_mut(reply, "them")["name"] = "A Rival Whose Name Runs On And On Past Its Room";
        ASSERT_TRUE(json::flag(arena_duel::start(phone.game(), reply), "ok"));
        phone.frames(2);
        ArenaDuelHud *hud = hud_of(phone);
        ASSERT_TRUE(hud);
        EXPECT_EQ(hud->shown(0), 1.0);
        EXPECT_EQ(hud->trail(1), 1.0);

        // The HUD stands across the top of the battle space, its bars meeting at the middle.
        Control *space = dynamic_cast<Control *>(hud->parent());
        ASSERT_TRUE(space);
        const Rect2 r = hud->global_rect();
        const Rect2 s = space->global_rect();
        EXPECT_NEAR(r.position.y, s.position.y + 8, 0.5);
        EXPECT_NEAR(r.size.y, ArenaDuelHud::height(), 0.5);
        EXPECT_GE(r.position.x, s.position.x);
        EXPECT_LE(r.position.x + r.size.x, s.position.x + s.size.x + 0.5f);
        EXPECT_NEAR(hud->bar_rect(0).position.y, 78, 1e-3);
        EXPECT_NEAR(hud->bar_rect(0).size.x + hud->bar_rect(1).size.x, r.size.x - 2 * ArenaDuelHud::VS_R + 16,
                    1e-3);

        // The pieces of the battle HUD it stands in for.
        if (Control *plate = phone.find("BattleStageOverlay")) {
            EXPECT_FALSE(plate->is_visible());
        }
        for (const char *name : {"BattleGoldReadout", "AdGoldPill", "PowerSavingButton"})
            if (Control *c = piece(phone, *space, name)) {
                EXPECT_EQ(c->modulate().a, 0.0f) << name;
            }

        // Names of very different lengths share one size, not below 16.
        Label *me = label_of(phone, "ArenaNameMe");
        Label *them = label_of(phone, "ArenaNameThem");
        ASSERT_TRUE(me && them);
        EXPECT_EQ(me->text(), "Cinder4821");
        const int size_me = me->theme_font_size("font_size");
        EXPECT_EQ(size_me, them->theme_font_size("font_size"));
        EXPECT_GE(size_me, 16);
        EXPECT_EQ(label_of(phone, "ArenaClock")->text(), "1:00");

        // SKIP ends the duel within its beat; the next HUD updates take the HUD away.
        Button *skip = phone.find<Button>("ArenaSkip");
        ASSERT_TRUE(skip);
        const Rect2 at = skip->global_rect();
        EXPECT_NEAR(at.position.x + at.size.x, r.position.x + r.size.x, 0.5) << "SKIP under the rival's bar";
        EXPECT_NEAR(at.position.y, r.position.y + 134, 0.5);
        skip->press();
        skip->release();
        for (int step = 0; step < 7 && arena_duel::active(phone.game()); ++step)
            phone.game().tick(arena_duel::MAX_STEP);
        EXPECT_FALSE(arena_duel::active(phone.game())) << "over within the skip's beat";
        EXPECT_TRUE(hud_of(phone)) << "no HUD update has seen the end yet";
        arena_ui::sync_hud(phone.screen());
        EXPECT_FALSE(hud_of(phone)) << "the first HUD update after the duel takes it";
        EXPECT_FALSE(phone.find("ArenaCount"));
        if (Control *plate = phone.find("BattleStageOverlay")) {
            EXPECT_TRUE(plate->is_visible());
        }
        for (const char *name : {"BattleGoldReadout", "AdGoldPill", "PowerSavingButton"})
            if (Control *c = piece(phone, *space, name)) {
                EXPECT_EQ(c->modulate().a, 1.0f) << name;
            }
        phone.frames(2);
    }
}

TEST(ArenaDuelHud, TheBarsFollowAHitAndTheCountZoomsEachWord) {
    sized_run::Phone phone(Vec2i{720, 1280});
    // A rival hit from full to half at the fight's first moment.
    Dict reply = recorded_reply();
    const double full = json::num(json::rec(reply, "them"), "hp");
    json::rec_mut(reply, "log")["events"] = List{Dict{
        {"t", 0.0}, {"by", "a"}, {"kind", "basic"}, {"dmg", full / 2}, {"hp_a", 1400.0}, {"hp_d", full / 2}}};
    ASSERT_TRUE(json::flag(arena_duel::start(phone.game(), reply), "ok"));
    phone.frames(2);
    ArenaDuelHud *hud = hud_of(phone);
    ASSERT_TRUE(hud);

    GameState &game = phone.game();
    duel_until(game, -2.6 + 0.01);
    hud->_refresh(1.0 / 60);
    Label *count = label_of(phone, "ArenaCount");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text(), "3");
    EXPECT_TRUE(count->is_visible());
    EXPECT_GT(count->scale().x, 1.3f) << "a word starts large";
    duel_until(game, -2.6 + 0.35);
    hud->_refresh(1.0 / 60);
    EXPECT_FLOAT_EQ(count->scale().x, 1.0f) << "and holds at its size after a third of its step";
    duel_until(game, -0.3);
    hud->_refresh(1.0 / 60);
    EXPECT_EQ(count->text(), "FIGHT!");

    duel_until(game, 0.0);
    EXPECT_EQ(arena_duel::rival(game)->hp, full / 2);
    for (int frame = 0; frame < 5; ++frame)
        hud->_refresh(1.0 / 60);
    EXPECT_NEAR(hud->shown(1), 0.75, 1e-6);
    for (int frame = 0; frame < 5; ++frame)
        hud->_refresh(1.0 / 60);
    EXPECT_NEAR(hud->shown(1), 0.5, 1e-6) << "half the change a sixth of a second after the hit";
    EXPECT_EQ(hud->shown(0), 1.0);
    EXPECT_GT(hud->trail(1), 0.9);
    for (int frame = 10; frame < 67; ++frame)
        hud->_refresh(1.0 / 60);
    EXPECT_NEAR(hud->trail(1), 0.5, 0.01) << "the trail about 1.1 s after it";
    EXPECT_FALSE(count->is_visible());
    EXPECT_EQ(label_of(phone, "ArenaClock")->text(), "1:00");
}

TEST(ArenaDuelHud, AShotMidFightShowsBothFillsAndTheMedallion) {
    sized_run::Phone phone(Vec2i{720, 1280});
    ASSERT_TRUE(json::flag(arena_duel::start(phone.game(), recorded_reply()), "ok"));
    phone.frames(2);
    duel_until(phone.game(), 3.0);
    phone.frames(30);
    ArenaDuelHud *hud = hud_of(phone);
    ASSERT_TRUE(hud);
    const Image shot = phone.shot("arena_duel_mid_fight");
    ASSERT_FALSE(shot.empty());
    const float scale = float(shot.width()) / phone.screen().size().x;
    const Vec2 origin = hud->global_rect().position;
    const auto probe = [&](Vec2 local) {
        const Vec2 at = (origin + local) * scale;
        return shot.get_pixel(int(at.x), int(at.y));
    };
    // Near each bar's outer end, where the fill stays while health is left.
    const Rect2 mine = hud->bar_rect(0), theirs = hud->bar_rect(1);
    const Color green = probe(mine.position + Vec2(12, mine.size.y * 0.6f));
    const Color red = probe(theirs.position + Vec2(theirs.size.x - 12, theirs.size.y * 0.6f));
    EXPECT_GT(green.g, green.r + 0.1f) << "the player's fill is green";
    EXPECT_GT(red.r, red.g + 0.2f) << "the rival's fill is red";
    // The medallion's gold ring, between its outer edge and the brown ring.
    const Vec2 centre(hud->size().x / 2,
                      ArenaDuelHud::face_side() + ArenaDuelHud::GAP + ArenaDuelHud::BAR_H / 2);
    const Color ring = probe(centre + Vec2(0, -(ArenaDuelHud::VS_R - 1.5f)));
    EXPECT_GT(ring.r, 0.7f);
    EXPECT_GT(ring.r, ring.b + 0.3f) << "gold";
    const Color middle = probe(centre + Vec2(-ArenaDuelHud::VS_R + 10, 0));
    EXPECT_LT(middle.r + middle.g + middle.b, 0.5f) << "the dark face of the medallion";
}
