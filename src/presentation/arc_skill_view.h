#pragma once
// The arc skill layer: the arc skill drawn as a nine-frame impact image that travels from the hero's
// weapon to its committed target, instead of the procedural arc, its repeated events ignored and its
// cast sparks left out. Every other skill goes to the layer below.

#include "base/recent_keys.h"
#include "presentation/ordinary_enemy_view.h"

#include <array>
#include <deque>
#include <string>

class ArcSkillView : public OrdinaryEnemyView {
public:
    static constexpr const char *ARC_SKILL = "skill_morvane_arc";
    static constexpr int ARC_FRAME_COUNT = 9;
    static constexpr const char *ARC_FRAME_PATTERN =
        "assets/presentation/approved_arc/morvane_arc_impact_v01_frame_%02d.png";
    static constexpr size_t ARC_SEEN_MAX = 64;
    static constexpr double ARC_SIDE_START = 28.0;
    static constexpr double ARC_SIDE_END = 78.0;
    static constexpr double ARC_FADE = 0.15;

    static std::string arc_frame_path(int frame);
    // The frame shown at that share of the arc's life.
    static int arc_frame(double age, double duration);

    void _start_up() override;
    void play_skill(const SkillEvent &cast) override;
    void _draw_spell(const SpellEffect &spell, bool ground_pass) override;

    int arc_event_count() const { return _arc_event_count; }
    int arc_duplicates() const { return _arc_duplicates; }
    const Dict &arc_draw_witness() const { return _arc_witness; }

private:
    void _load_arc_frames();
    std::array<TextureRef, ARC_FRAME_COUNT> _arc_frames{};
    bool _arc_loaded = false;
    RecentKeys _arc_seen{ARC_SEEN_MAX};
    int _arc_event_count = 0;
    int _arc_duplicates = 0;
    Dict _arc_witness;
};
