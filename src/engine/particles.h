#pragma once
// A CPU particle emitter: a fixed number of particles, each living `lifetime` seconds and born
// again at the emission rectangle while the emitter emits, spread evenly over one lifetime so the
// stream is steady. Particles move in the emitter's own units: once emitted they stay where they
// are when the emission rectangle moves. The emitter draws itself every frame it processes; its
// randomness comes from its own seeded generator, never the game's, so a seed gives one stream.

#include "base/rng.h"
#include "engine/canvas_item.h"
#include "engine/texture.h"

#include <cstdint>
#include <vector>

struct ParticleColorStop {
    float offset; // 0..1 of the particle's life
    Color color;
};

struct ParticleSettings {
    TextureRef texture; // none: a 4 x 4 square
    int amount = 8;
    double lifetime = 1.0;
    // Seconds simulated before the first frame, so the stream is already under way.
    double preprocess = 0.0;
    // Rectangle emission: a point drawn evenly within the half-extents about the centre.
    Vec2 emission_center;
    Vec2 emission_extents;
    Vec2 direction{1, 0};
    float spread_degrees = 45; // either side of the direction
    Vec2 gravity;
    float speed_min = 0, speed_max = 0;                 // units per second
    float angular_speed_min = 0, angular_speed_max = 0; // degrees per second
    float scale_min = 1, scale_max = 1;
    // The colour over life, by offset; the ends hold beyond the first and last stop.
    std::vector<ParticleColorStop> ramp{{0, WHITE}};
    bool additive = false;
};

class ParticleEmitter : public CanvasItem {
public:
    // Simulation steps of the pre-simulation.
    static constexpr double PREPROCESS_STEP = 1.0 / 30.0;

    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float angle = 0;         // radians
        float angular_speed = 0; // radians per second
        float scale = 1;
        double age = 0;
        bool alive = false;
    };

    explicit ParticleEmitter(ParticleSettings settings, uint64_t seed = 1, std::string name = "Particles");

    ParticleSettings &settings() { return settings_; }
    const ParticleSettings &settings() const { return settings_; }
    // Where new particles are born; the ones alive stay where they are.
    void set_emission_rect(Vec2 center, Vec2 extents);
    // Stopped, no particle is born again; those alive live out their lives.
    void set_emitting(bool on) { emitting_ = on; }
    bool emitting() const { return emitting_; }

    // Advances every particle by `dt` seconds (the frame calls it; tests may too). The first call
    // runs the pre-simulation first.
    void advance(double dt);
    const std::vector<Particle> &particles() const { return particles_; }
    int alive_count() const;
    // The ramp's colour at a share of life.
    Color color_at(float life) const;

protected:
    void notification(Notice notice) override;
    void process(double dt) override;
    void draw(Canvas &canvas) override;

private:
    void step(double dt);
    void emit(Particle &p);
    void move(Particle &p, double dt);

    ParticleSettings settings_;
    Rng rng_;
    std::vector<Particle> particles_;
    // Seconds until each slot is born for the first time, spread over one lifetime.
    std::vector<double> first_birth_;
    bool emitting_ = true;
    bool started_ = false;
};
