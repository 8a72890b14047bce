#pragma once
// A portrait of one hero's look, body and weapon, fitted into the control's own rectangle. It does
// not know sheets or the actor manifest: the battle view builds the preview record it paints
// (`appearance_preview_data`), and the creation window puts one on each bearer card.

#include "base/json.h"
#include "engine/control.h"
#include "engine/texture.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The weapon of a preview: its image drawn into a square of edge `side`, the grip point inside that
// square; empty without an image.
struct AppearanceWeapon {
    TextureRef texture;
    double side = 0.0;
    Vec2 grip;
    std::string family;
    // The opaque part of the image within the square, when it has been measured.
    std::optional<Rect2> visible_bounds;
    explicit operator bool() const { return texture != nullptr; }
};

// One hero's look: the body region of a sheet with its foot point, the hand's grip point relative to
// the foot and the weapon's turn. Empty (no body image) when the view had no sheet, pose or weapon.
struct AppearanceRecord {
    std::string actor;
    int frame = 0;
    std::string action;
    TextureRef texture;
    Rect2 region;
    Vec2 pivot;
    Vec2 socket;
    double angle = 0.0;
    AppearanceWeapon weapon;
    TextureRef near_hand_texture;
    // The opaque part of the body within `region`, measured for held poses.
    std::optional<Rect2> body_bounds;
    bool empty() const { return texture == nullptr; }
};

class CharacterAppearanceView : public Control {
public:
    // Kept clear around the look on every side.
    static constexpr float MARGIN = 16.0f;

    explicit CharacterAppearanceView(std::string name = "CharacterAppearanceView");

    // Takes a copy of the record (an empty one clears the portrait) and repaints.
    void set_appearance(const AppearanceRecord &value);
    const AppearanceRecord &appearance() const { return appearance_; }
    // The body and weapon together in the record's own units, the foot at (0, 0); empty without a look.
    Rect2 native_bounds() const;
    // What the last paint drew: actor, frame, action, native and painted bounds, socket, weapon
    // family and scale; empty when it drew nothing.
    const Dict &draw_witness() const { return draw_witness_; }

protected:
    void draw(Canvas &canvas) override;
    void on_resized() override { queue_redraw(); }

private:
    // The opaque part of `region` of `texture`, measured while its pixels are held and remembered,
    // since they go with the first draw and a look is set again on every choice.
    std::optional<Rect2> opaque_bounds(const TextureRef &texture, const Rect2 &region);

    struct Measured {
        std::weak_ptr<const Texture> texture;
        Rect2 region;
        Rect2 bounds;
    };
    std::vector<Measured> measured_;
    AppearanceRecord appearance_;
    Dict draw_witness_;
};
