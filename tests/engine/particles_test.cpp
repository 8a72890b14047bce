// The particle emitter: the steady stream and its pre-simulation, where particles are born and how
// they move, stopping, the colour ramp, its own seeded randomness and what it draws.

#include "engine/particles.h"

#include "engine/tree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Amount and lifetime set the spacing of births: 10 slots over 2 s make one every 0.2 s, and the
// counts expected below follow from that.
ParticleSettings rising(int amount = 10) {
    ParticleSettings s;
    s.amount = amount;
    s.lifetime = 2.0;
    s.emission_center = {100, 200};
    s.emission_extents = {20, 5};
    s.direction = {0, -1};
    s.spread_degrees = 10;
    s.speed_min = 30;
    s.speed_max = 40;
    s.ramp = {{0, Color(1, 1, 1, 0)}, {0.5f, Color(1, 0.5f, 0, 1)}, {1, Color(1, 0, 0, 0)}};
    return s;
}

TEST(ParticleEmitter, BirthsAreSpreadOverOneLifetime) {
    ParticleEmitter e(rising(10));
    e.advance(0.0);
    EXPECT_EQ(e.alive_count(), 1); // the first slot at once
    e.advance(1.0);
    // Births at 0, 0.2, 0.4, 0.6, 0.8 and 1.0 s make six, the one due at this very moment
    // included.
    EXPECT_EQ(e.alive_count(), 6);
    e.advance(1.0);
    EXPECT_EQ(e.alive_count(), 10);
}

TEST(ParticleEmitter, PreSimulationStartsWithTheStreamUnderWay) {
    ParticleSettings s = rising(10);
    s.preprocess = 2.0;
    ParticleEmitter e(s);
    // A pre-simulation as long as the lifetime fills all ten slots; without it a single frame
    // would show one particle.
    e.advance(1.0 / 60);
    EXPECT_EQ(e.alive_count(), 10);
    // Ages spread over the lifetime, not one burst.
    double youngest = 10, oldest = 0;
    for (const auto &p : e.particles()) {
        youngest = std::min(youngest, p.age);
        oldest = std::max(oldest, p.age);
    }
    // Births 0.2 s apart leave about 9 * 0.2 = 1.8 s between youngest and oldest, where a burst
    // would leave 0.
    EXPECT_GT(oldest - youngest, 1.5);
}

TEST(ParticleEmitter, ParticlesAreBornInTheRectAndMoveAlongTheDirection) {
    ParticleSettings s = rising(50);
    s.gravity = {0, 0};
    ParticleEmitter e(s);
    e.advance(1.99); // every slot born, none aged past its life
    for (const auto &p : e.particles()) {
        ASSERT_TRUE(p.alive);
        // Winding the flight back along a straight line works because gravity is zero here, so the
        // velocity has not changed since birth.
        const Vec2 born = p.position - p.velocity * float(p.age);
        EXPECT_LE(std::abs(born.x - 100), 20.01f);
        EXPECT_LE(std::abs(born.y - 200), 5.01f);
        const float speed = p.velocity.length();
        EXPECT_GE(speed, 29.99f);
        EXPECT_LE(speed, 40.01f);
        // Within 10 degrees of straight up.
        EXPECT_LT(p.velocity.y, 0);
        // y grows downwards, so atan2(x, -y) measures the angle from straight up: a velocity of
        // (0, -30) gives 0. The spread counts to either side of it.
        EXPECT_LE(std::abs(std::atan2(p.velocity.x, -p.velocity.y)), 10.0f * 3.14159f / 180 + 1e-4f);
    }
}

TEST(ParticleEmitter, MovingTheRectLeavesParticlesWhereTheyAre) {
    ParticleEmitter e(rising(10));
    e.advance(1.0);
    std::vector<Vec2> before;
    for (const auto &p : e.particles())
        before.push_back(p.position);
    e.set_emission_rect({500, 500}, {1, 1});
    // The births due at 1.0 s have already happened, so a step of no time adds none and the
    // positions can be compared exactly.
    e.advance(0.0);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(e.particles()[i].position, before[i]);
    e.advance(1.5); // the next births come at the new place
    bool moved = false;
    for (const auto &p : e.particles())
        moved = moved || (p.alive && p.age < 0.5 && p.position.x > 400);
    EXPECT_TRUE(moved);
}

TEST(ParticleEmitter, GravityBendsTheFlight) {
    ParticleSettings s = rising(1);
    s.spread_degrees = 0;
    s.gravity = {4, -6};
    ParticleEmitter e(s);
    e.advance(0.0);
    const Vec2 v0 = e.particles()[0].velocity;
    e.advance(0.5);
    const Vec2 v1 = e.particles()[0].velocity;
    // The speed is random, so the change is tested rather than the value: 0.5 s of gravity (4, -6)
    // adds (2, -3).
    EXPECT_NEAR(v1.x - v0.x, 2.0f, 1e-4);
    EXPECT_NEAR(v1.y - v0.y, -3.0f, 1e-4);
}

TEST(ParticleEmitter, StoppedEmitterLetsItsParticlesDieOut) {
    ParticleEmitter e(rising(10));
    e.advance(2.5);
    ASSERT_EQ(e.alive_count(), 10);
    e.set_emitting(false);
    // At 2.5 s the slots were last born at 0.6 to 2.4 s. One second later those born up to 1.4 s
    // are past their 2 s of life, which leaves five; at 4.6 s the last one, born at 2.4 s, has
    // gone too.
    e.advance(1.0);
    EXPECT_GT(e.alive_count(), 0);
    EXPECT_LT(e.alive_count(), 10);
    e.advance(1.1);
    EXPECT_EQ(e.alive_count(), 0);
}

TEST(ParticleEmitter, ColourRampInterpolatesAndHoldsItsEnds) {
    ParticleEmitter e(rising());
    struct Case {
        float life;
        Color want;
    };
    // Inputs outside 0 to 1 take the end colours. 0.25 lies halfway between the first two stops,
    // so green is (1 + 0.5) / 2 = 0.75 and alpha 0.5.
    const Case cases[] = {
        {-1, Color(1, 1, 1, 0)},
        {0, Color(1, 1, 1, 0)},
        {0.25f, Color(1, 0.75f, 0.5f, 0.5f)},
        {0.5f, Color(1, 0.5f, 0, 1)},
        {0.75f, Color(1, 0.25f, 0, 0.5f)},
        {2, Color(1, 0, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.life);
        const Color got = e.color_at(c.life);
        EXPECT_NEAR(got.r, c.want.r, 1e-5);
        EXPECT_NEAR(got.g, c.want.g, 1e-5);
        EXPECT_NEAR(got.b, c.want.b, 1e-5);
        EXPECT_NEAR(got.a, c.want.a, 1e-5);
    }
}

TEST(ParticleEmitter, OneSeedGivesOneStream) {
    ParticleEmitter a(rising(), 7), b(rising(), 7), c(rising(), 8);
    for (ParticleEmitter *e : {&a, &b, &c})
        e->advance(1.5);
    // The emitters advance one after the other, so a random source shared between them would
    // already set a and b apart. At 1.5 s slot 0 still holds its first particle.
    EXPECT_EQ(a.particles()[0].position, b.particles()[0].position);
    EXPECT_NE(a.particles()[0].position, c.particles()[0].position);
}

TEST(ParticleEmitter, DrawsOneTexturedPictureForEachVisibleParticleAndRunsInTheTree) {
    ParticleSettings s = rising(4);
    s.texture = Texture::create(Image(3, 3, WHITE));
    s.ramp = {{0, WHITE}, {0.5f, Color(1, 1, 1, 0)}}; // gone from half its life on
    s.additive = true;
    Tree tree;
    auto *e = tree.root().make_child<ParticleEmitter>(s);
    EXPECT_TRUE(e->additive());
    tree.step(1.25); // the tree drives it: born at 0, 0.5 and 1.0, aged 1.25, 0.75 and 0.25
    EXPECT_EQ(e->alive_count(), 3);
    e->update_draw_list();
    int textured = 0;
    for (const DrawCommand &cmd : e->draw_list().commands)
        textured += cmd.texture != nullptr;
    // The particle aged 1.25 s is at 0.625 of its life, where the ramp holds alpha 0. It still
    // counts as alive but gets no picture; the other two have alpha 0.25 and 0.75.
    EXPECT_EQ(textured, 2);
}

} // namespace
