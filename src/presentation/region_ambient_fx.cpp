#include "presentation/region_ambient_fx.h"

void RegionAmbientFx::advance(double /*delta*/) {}

bool RegionAmbientFx::active(std::string_view /*region_id*/) const {
    return false;
}

void RegionAmbientFx::draw(AtlasBattleView & /*view*/, std::string_view /*region_id*/) {}
