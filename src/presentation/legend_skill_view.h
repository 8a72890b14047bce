#pragma once
// The legendary skills' visuals: casts, procs, contacts and the blizzard tint. Until its
// document and art are packaged it is not ready and the view routes those skills elsewhere.
// The atlas battle view makes one and calls it from its cues, frame and draw pass.

#include "base/json.h"
#include "engine/geometry.h"

#include <string>
#include <vector>

class AtlasBattleView;
class GameState;
struct SnapshotEnemy;

class LegendSkillView {
public:
    bool ready = false;
    // Its skills by id.
    Dict manifest;

    void attach(AtlasBattleView &view);
    void cast(AtlasBattleView &view, const Dict &payload);
    void proc(AtlasBattleView &view, const Dict &payload);
    void clear();
    void draw(AtlasBattleView &view);
    void prune(double clock);
    void hit(AtlasBattleView &view, const Dict &payload);
    void want(const std::vector<std::string> &skill_ids);
    Color blizzard_tint_for(const GameState *game, const SnapshotEnemy &enemy, double clock,
                            bool low_effects) const;
};
