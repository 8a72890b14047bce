/*
 * Runs a fixed pool of particle slots, recycled in place and never added or removed after
 * construction. Each processed frame goes through `advance` to `step`, which walks every slot
 * through its share of the time: `emit` fills a slot at birth and `move` carries it forward until
 * it dies. Drawing only reads the pool as the last step left it. Lifetime, gravity and the ramp
 * are read afresh at each use, so edits through `settings()` reach particles already alive.
 */
#include "engine/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float DEG = std::numbers::pi_v<float> / 180.0f;

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

} // namespace

ParticleEmitter::ParticleEmitter(ParticleSettings settings, uint64_t seed, std::string name)
    : CanvasItem(std::move(name)), settings_(std::move(settings)), rng_(seed) {
    // Amount and additive are read only here, so later edits to them through `settings()` change
    // nothing. First births are staggered: 4 slots over a 1 second lifetime start at 0, 0.25, 0.5
    // and 0.75.
    const int n = std::max(0, settings_.amount);
    particles_.resize(size_t(n));
    first_birth_.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        first_birth_[size_t(i)] = settings_.lifetime * double(i) / double(std::max(1, n));
    set_additive(settings_.additive);
}

void ParticleEmitter::set_emission_rect(Vec2 center, Vec2 extents) {
    settings_.emission_center = center;
    settings_.emission_extents = extents;
}

void ParticleEmitter::notification(Notice notice) {
    CanvasItem::notification(notice);
    if (notice == Notice::Ready)
        set_process(true);
}

void ParticleEmitter::process(double dt) {
    advance(dt);
}

void ParticleEmitter::advance(double dt) {
    if (!started_) {
        started_ = true;
        // The tolerance skips the sliver that repeated subtraction can leave, which would cost a
        // step of almost no time.
        for (double left = settings_.preprocess; left > 1e-9; left -= PREPROCESS_STEP)
            step(std::min(left, PREPROCESS_STEP));
    }
    step(dt);
    queue_redraw();
}

// Overwrites every field, so nothing carries over from the slot's previous life. The order of the
// random draws is part of what a seed means: adding or moving one changes the stream.
void ParticleEmitter::emit(Particle &p) {
    const ParticleSettings &s = settings_;
    const float ex = float(rng_.randf_range(-1.0, 1.0)), ey = float(rng_.randf_range(-1.0, 1.0));
    p.position = s.emission_center + Vec2(s.emission_extents.x * ex, s.emission_extents.y * ey);
    const float turn = float(rng_.randf_range(-1.0, 1.0)) * s.spread_degrees * DEG;
    const Vec2 dir = s.direction.normalized();
    const float c = std::cos(turn), sn = std::sin(turn);
    const float speed = float(rng_.randf_range(s.speed_min, s.speed_max));
    p.velocity = Vec2(dir.x * c - dir.y * sn, dir.x * sn + dir.y * c) * speed;
    p.angle = 0;
    p.angular_speed = float(rng_.randf_range(s.angular_speed_min, s.angular_speed_max)) * DEG;
    p.scale = float(rng_.randf_range(s.scale_min, s.scale_max));
    p.age = 0;
    p.alive = true;
}

// Each particle's share of the step is split where it is born or dies, so one long step (the
// pre-simulation, a slow frame) ages the stream as many short ones would.
void ParticleEmitter::step(double dt) {
    // Written as a negation so that NaN is refused too.
    if (!(dt >= 0))
        return;
    // The floor makes each rebirth below use up some time, so the loop ends.
    const double life = std::max(1e-3, settings_.lifetime);
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle &p = particles_[i];
        double left = dt;
        if (first_birth_[i] > 0) {
            if (first_birth_[i] > left) {
                first_birth_[i] -= left;
                continue;
            }
            left -= first_birth_[i];
            first_birth_[i] = 0;
            if (!emitting_)
                continue;
            emit(p);
        } else if (!p.alive) {
            if (!emitting_)
                continue;
            emit(p);
        }
        // With a life of 1, an age of 0.9 and 0.25 left, the particle dies after 0.1 and its
        // successor moves for the other 0.15.
        while (p.alive) {
            const double run = std::min(left, life - p.age);
            move(p, run);
            left -= run;
            if (p.age < life)
                break;
            p.alive = false;
            if (emitting_)
                emit(p);
        }
    }
}

void ParticleEmitter::move(Particle &p, double dt) {
    const float fdt = float(dt);
    p.age += dt;
    // Velocity changes before position, so the path depends on step length: from rest under
    // gravity 10, one 1 second step falls 10, two halves fall 7.5.
    p.velocity += settings_.gravity * fdt;
    p.position += p.velocity * fdt;
    p.angle += p.angular_speed * fdt;
}

int ParticleEmitter::alive_count() const {
    return int(
        std::count_if(particles_.begin(), particles_.end(), [](const Particle &p) { return p.alive; }));
}

// Stops must be in ascending offset. Between stops at 0.2 and 0.6, a life of 0.3 mixes in a
// quarter of the second colour.
Color ParticleEmitter::color_at(float life) const {
    const std::vector<ParticleColorStop> &ramp = settings_.ramp;
    if (ramp.empty())
        return WHITE;
    if (life <= ramp.front().offset)
        return ramp.front().color;
    for (size_t i = 1; i < ramp.size(); ++i) {
        if (life <= ramp[i].offset) {
            const float span = ramp[i].offset - ramp[i - 1].offset;
            const float t = span > 0 ? (life - ramp[i - 1].offset) / span : 1.0f;
            return mix(ramp[i - 1].color, ramp[i].color, t);
        }
    }
    return ramp.back().color;
}

void ParticleEmitter::draw(Canvas &canvas) {
    // The same floor as in `step`, which also avoids dividing by zero.
    const double life = std::max(1e-3, settings_.lifetime);
    const Vec2 size = settings_.texture ? settings_.texture->size() : Vec2(4, 4);
    for (const Particle &p : particles_) {
        if (!p.alive)
            continue;
        const Color c = color_at(float(p.age / life));
        if (c.a <= 0.0f)
            continue;
        canvas.set_transform(p.position, p.angle, Vec2(p.scale, p.scale));
        const Rect2 dest(size * -0.5f, size);
        if (settings_.texture)
            canvas.draw_texture_rect(settings_.texture, dest, c);
        else
            canvas.draw_rect(dest, c);
    }
    canvas.reset_transform();
}
