#include "presentation/catalogue_skill_fx.h"

bool CatalogueSkillFx::cast(AtlasBattleView & /*view*/, const Dict & /*payload*/) {
    return false;
}

bool CatalogueSkillFx::replaces_legend(std::string_view /*id*/) const {
    return false;
}

const Dict &CatalogueSkillFx::skill_entry(std::string_view /*id*/) const {
    static const Dict none;
    return none;
}

void CatalogueSkillFx::boss_reveal(bool /*low_effects*/, bool /*screen_shake*/) {}

void CatalogueSkillFx::tick(double /*delta*/) {}

bool CatalogueSkillFx::active() const {
    return false;
}

void CatalogueSkillFx::hit(AtlasBattleView & /*view*/, const Dict & /*payload*/) {}

void CatalogueSkillFx::want(const std::vector<std::string> & /*skill_ids*/) {}

void CatalogueSkillFx::draw_world(AtlasBattleView & /*view*/) {}

void CatalogueSkillFx::draw_glow(AtlasBattleView & /*view*/, Canvas & /*canvas*/) {}

void CatalogueSkillFx::draw_screen(AtlasBattleView & /*view*/, const Rect2 & /*rect*/) {}

Vec2 CatalogueSkillFx::shake_offset(double /*time*/) const {
    return Vec2();
}

void CatalogueSkillFx::draw_buff_auras(AtlasBattleView & /*view*/, Vec2 /*foot*/, double /*body_scale*/,
                                       const std::vector<std::string> & /*kinds*/, double /*time*/) {}
