#pragma once
// The slotted spirits as small pets floating beside the hero: one per filled slot of the saved bound
// lanterns (up to three), each showing its spirit's portrait at its evolution stage, following the
// hero to its slot's place, bobbing, and lunging briefly toward the enemy its spirit strikes. Without
// its document, with it switched off, or for a spirit without a portrait it shows nothing.
//
// The atlas battle view makes one and hands it its document from the screens' content set; `step`
// runs every frame, `hit` on hits, `paint` in the ground-remnant pass, `clear_attempt` at an attempt
// reset and `clear_visuals` for an environment-only snapshot.

#include "base/json.h"
#include "engine/geometry.h"
#include "engine/texture.h"
#include "presentation/battle_layer_documents.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

class AtlasBattleView;
class ResourceCache;
struct HitEvent;

class SpiritPetView {
public:
    // How fast a pet closes on its place: this share of the gap per second.
    static constexpr double FOLLOW_RATE = 6.0;
    // Strikes remembered so one strike lunges once.
    static constexpr size_t MARKS_KEPT = 64;

    // Takes the document once; none leaves the layer off.
    void load(const std::optional<battle_layer_documents::SpiritPets> &doc);
    void clear_attempt();
    void clear_visuals();
    void step(AtlasBattleView &view, double delta);
    void hit(AtlasBattleView &view, const HitEvent &hit);
    void paint(AtlasBattleView &view);

    struct Pet {
        int slot = 0;
        std::string uid;
        std::string id;
        std::string picture;
        TextureRef texture;
        // Its resting point in world units, and the lunge running (age below 0: none).
        Vec2 position;
        double lunge_age = -1.0;
        Vec2 lunge_direction;
    };
    // Where a pet is drawn at the layer's clock: its point, bobbed and lunged.
    Rect2 pet_rect(const Pet &pet) const;

    // What tests read.
    bool ready() const { return doc_.has_value(); }
    const std::vector<Pet> &pets() const { return pets_; }
    const std::set<std::string, std::less<>> &marks() const { return marks_; }
    // The rectangles drawn by the last `paint`, in world units.
    const std::vector<Rect2> &painted() const { return painted_; }

private:
    // The filled slots as "uid id stage" lines: the pets are made again only when they change.
    static std::string slots_signature(const Dict &state);
    void take_slots(AtlasBattleView &view, const Dict &state);

    bool loaded_ = false;
    std::optional<battle_layer_documents::SpiritPets> doc_;
    std::string signature_;
    bool placed_ = false;
    std::vector<Pet> pets_;
    std::set<std::string, std::less<>> marks_;
    std::vector<std::string> mark_order_;
    double time_ = 0.0;
    std::vector<Rect2> painted_;
};
