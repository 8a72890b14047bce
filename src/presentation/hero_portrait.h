#pragma once
// The hero's portraits: the bust for a gender in the garb worn, as a picture or a node, the whole
// armed body as a picture, and the facts the portraits are drawn from. The worn garb is read from
// the game each time, never kept here; pictures come through the host's packaged-picture cache, so
// a bust is loaded once per gender and garb. A body picture belongs to whoever asked for it.

#include "base/json.h"
#include "engine/geometry.h"
#include "engine/texture.h"
#include "presentation/character_appearance_view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class Canvas;
class Control;
class GameState;
class ScreenHost;

namespace hero_portrait {
inline constexpr const char *BUST = "assets/presentation/portraits/bust_%s.png";
inline constexpr const char *GARB_BUST = "assets/presentation/portraits/bust_%s_garb_%d.png";
// The paper-doll figure's content height, and the sword a look without one holds.
inline constexpr float PD_CONTENT_HEIGHT = 96;
inline constexpr const char *DEFAULT_SWORD = "weapon_common_g1";
// The wardrobe backdrop the hero stands in (the profile and a player's card), its dais point in the
// picture's pixels and the hero's scale standing on it.
inline constexpr const char *WARDROBE_STAGE = "assets/presentation/system_backdrops/wardrobe_stage.png";
inline constexpr Vec2 WARDROBE_DAIS{281, 193};
inline constexpr float HERO_ON_DAIS = 1.85f;

// The hero drawn whole with a sword look, by the appearance view. Its pose stays empty until `pose`
// has asked the battle view for this look.
class ArmedBody : public CharacterAppearanceView {
public:
    explicit ArmedBody(std::string name = "ArmedBody") : CharacterAppearanceView(std::move(name)) {}
    std::string gender = "female";
    int64_t garb = 0;
    std::string pd_sword;
    std::string art_key = DEFAULT_SWORD;
    bool show_glint = false;
    // The figure's scale (0: fitted to the control) and where its feet stand.
    float place_scale = 0;
    Vec2 foot_anchor;
    // Takes the battle view's preview of this look; false when there is none to take.
    bool pose(ScreenHost &host);
    // Records what the view paints at its size, for drawing it somewhere other than the screen.
    void paint(Canvas &canvas) { draw(canvas); }
};

// "female" when the saved gender is "female", else "male".
std::string gender_of(const Dict &state);
// The garb rank the hero wears (0: none).
int64_t worn_garb(const GameState &game);
// The bust picture's path for a gender and garb (the plain bust without a garb).
std::string bust_path(std::string_view gender, int64_t garb);
// The bust for the gender in the garb worn now; the plain bust when the garb has no art of its
// own; none when neither is packaged.
TextureRef bust(ScreenHost &host, std::string_view gender);
// The hero of the game, in its gender, worn garb, held weapon and sword look, painted whole by the
// appearance view into a new picture `size` pixels (kept in proportion, feet at the bottom middle,
// its pixels kept readable); a west facing mirrors it. None without a pose or when the look's art
// cannot be read.
TextureRef body(ScreenHost &host, std::string_view gender, std::string_view facing, Vec2i size);
// A node of the bust, `side` square, drawn without smoothing and letting touches through: the
// appearance view of the upper body in the garb worn (no weapon); without a pose of it the packaged
// bust picture, kept in proportion; a drawn disc when neither is there.
std::unique_ptr<Control> bust_rect(ScreenHost &host, std::string_view gender, float side);
// An armed figure in the look a card names: empty when the card has none of `garb`, `weapon` and
// `sword`; else `garb` (1 to 99, else 0), `art_key` (the art of `weapon`, `DEFAULT_SWORD` without
// one) and `sword_id` when it names a ready sword look.
Dict card_look(ScreenHost &host, const Dict &card, std::string_view gender);
// Stands the figure with its feet on `point`, at `scale`, never past `right_edge`.
void stand_in_light(ArmedBody &body, Vec2 point, float scale, float right_edge);
} // namespace hero_portrait
