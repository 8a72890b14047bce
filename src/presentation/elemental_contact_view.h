#pragma once
// The contact sheets of the two elemental skills: a detonation inside every target at once, and a
// relay that hops from target to target with a jagged line from where it came. Each target's sheet
// shows shortly before its planned contact, plays on when the fight's hit on it arrives, and
// vanishes when the hit never comes. Time runs on the view's effect clock.
// The atlas battle view owns one and calls it from its cues, its frame and its target-effects pass.

#include "base/json.h"
#include "combat/enemy.h"
#include "engine/geometry.h"
#include "engine/texture.h"
#include "presentation/contact_sheet.h"

#include <array>
#include <string>
#include <vector>

class AtlasBattleView;
struct HitEvent;
struct SkillEvent;

struct ElementalBinding : ContactBinding {
    std::string id;
    Enemy snapshot;
    Vec2 previous;
    double delay = 0.0;
};
struct ElementalWitness {
    std::string id;
    std::string cast_uid;
    std::string target_uid;
    int frame = 0;
    Rect2 source;
    Vec2 centre;
    double size = 0.0;
    bool contact = false;
    // The relay line's points, when one was drawn.
    std::vector<Vec2> line;
};

class ElementalContactView : public ContactSheetBook<ElementalBinding, ElementalWitness> {
public:
    using Binding = ElementalBinding;
    using Witness = ElementalWitness;

    static constexpr const char *DETONATION = "skill_07";
    static constexpr const char *RELAY = "skill_08";
    static constexpr const char *DETONATION_SHEET =
        "assets/presentation/skill_fx/inner_detonation_v01_sheet.png";
    static constexpr const char *RELAY_SHEET =
        "assets/presentation/skill_fx/bellfracture_relay_v01_sheet.png";
    static constexpr size_t BINDINGS_MAX = 24;
    static constexpr double TAIL = 0.32;
    static constexpr double CONTACT_LIFE = 0.3;
    static constexpr double SHOW_BEFORE = 0.1;
    static constexpr double MISS_GRACE = 0.02;
    static constexpr double FRAME_SECONDS = 0.05;
    static constexpr double LINE_SECONDS = 0.08;
    static constexpr int CELL = 64;
    static constexpr int COLUMNS = 3;
    static constexpr Color LINE_COLOUR{0.94f, 0.76f, 0.42f, 1.0f};

    // The first contact after the cast, and the step from one target of a cast to the next.
    double contact_seconds = 0.1;
    double hop_seconds = 0.0;

    bool accept(AtlasBattleView &view, const SkillEvent &cast);
    void hit(AtlasBattleView &view, const HitEvent &hit);
    void draw(AtlasBattleView &view);
    // The frame a binding shows at `now`; -1 while it is hidden.
    static int frame_at(const Binding &binding, double now);
    // The relay's jagged line from `start` to `centre`.
    static std::array<Vec2, 5> relay_line(Vec2 start, Vec2 centre);

    int duplicates = 0;

private:
    void load(AtlasBattleView &view);
    TextureRef detonation_;
    TextureRef relay_;
};
