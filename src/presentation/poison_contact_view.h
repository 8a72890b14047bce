#pragma once
// The poison skill's contact sheet: each cast binds its one target, shows a short approach, waits
// for the fight's hit on that target and then plays the contact frames on the target's body
// wherever it has moved; an approach that never gets its hit fizzles out. Time runs on the view's
// effect clock, so the sheet pauses with the fight.
// The atlas battle view owns one and calls it from its cues, its frame and its target-effects pass.

#include "base/json.h"
#include "combat/enemy.h"
#include "engine/geometry.h"
#include "engine/texture.h"
#include "presentation/contact_sheet.h"

#include <string>

class AtlasBattleView;
struct HitEvent;
struct SkillEvent;

struct PoisonBinding : ContactBinding {
    Enemy snapshot;
};
// One drawn binding, for outside inspection.
struct PoisonWitness {
    std::string cast_uid;
    std::string target_uid;
    int frame = 0;
    Rect2 source;
    Vec2 centre;
    Vec2 foot;
    double size = 0.0;
    bool contact = false;
    bool pending = false;
    double age = 0.0;
};

class PoisonContactView : public ContactSheetBook<PoisonBinding, PoisonWitness> {
public:
    using Binding = PoisonBinding;
    using Witness = PoisonWitness;

    static constexpr const char *SHEET = "assets/presentation/skill_fx/graveglass_thorn_v01_sheet.png";
    static constexpr const char *SKILL = "skill_09";
    static constexpr double LIFE = 0.4;
    static constexpr double CONTACT_LIFE = 0.3;
    static constexpr double FRAME_SECONDS = 0.05;
    static constexpr double FIZZLE_AT = 0.35;
    static constexpr int CELL = 64;
    static constexpr int COLUMNS = 3;

    bool accept(AtlasBattleView &view, const SkillEvent &cast);
    void hit(AtlasBattleView &view, const HitEvent &hit);
    void draw(AtlasBattleView &view);
    // The frame a binding shows at `now` (before the draw clears its pending contact).
    static int frame_at(const Binding &binding, double now);

    int duplicate_count = 0;

private:
    void load(AtlasBattleView &view);
    TextureRef sheet_;
};
