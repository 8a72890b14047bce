#pragma once
// The catalogue skills' impacts, hit sparks, buff auras, screen flash and shake, drawn from their
// effect sheets. Until its document and sheets are packaged it takes no cast and draws nothing.
// The atlas battle view makes one and calls it from its cues, frame and draw pass.

#include "base/json.h"
#include "engine/geometry.h"

#include <string>
#include <string_view>
#include <vector>

class AtlasBattleView;
class Canvas;

class CatalogueSkillFx {
public:
    bool ready = false;
    // 0 to 1: the rarity tier of the last cast taken.
    double last_tier = 0.0;
    Dict doc;

    bool cast(AtlasBattleView &view, const Dict &payload);
    bool replaces_legend(std::string_view id) const;
    const Dict &skill_entry(std::string_view id) const;
    void boss_reveal(bool low_effects, bool screen_shake);
    void tick(double delta);
    bool active() const;
    void hit(AtlasBattleView &view, const Dict &payload);
    void want(const std::vector<std::string> &skill_ids);
    void draw_world(AtlasBattleView &view);
    void draw_glow(AtlasBattleView &view, Canvas &canvas);
    void draw_screen(AtlasBattleView &view, const Rect2 &rect);
    Vec2 shake_offset(double time) const;
    void draw_buff_auras(AtlasBattleView &view, Vec2 foot, double body_scale,
                         const std::vector<std::string> &kinds, double time);
};
