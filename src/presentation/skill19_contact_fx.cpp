#include "presentation/skill19_contact_fx.h"

Skill19ContactFx::Painted Skill19ContactFx::paint(AtlasBattleView & /*view*/, double /*age*/,
                                                  bool /*low_effects*/, Vec2 /*point*/) {
    return {};
}
