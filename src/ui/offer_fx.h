#pragma once
// The offer dressing: glowing frames, a hero picture with turning rays, a pulsing halo and sparkles,
// the value sticker, the title ribbon, the gold price skin, the entrance of an offer window and the
// showcase that puts these together for a featured offer. The pack screens, the top-up cards and the
// reward sheet's purchase look build with it. Every builder answers plain controls that let the
// pointer through unless said otherwise; looping animations start once the control is on screen.
// Pictures come through `tex`, which remembers for the life of the packaged root (its resource
// cache) what each path gave, a missing picture included; every picture is optional.

#include "engine/containers.h"
#include "engine/particles.h"
#include "engine/texture.h"
#include "engine/widgets.h"

#include <memory>
#include <string>
#include <string_view>

class ResourceCache;

namespace offer_fx {

inline constexpr std::string_view DIR = "assets/presentation/offers/";
inline constexpr std::string_view RAYS = "assets/presentation/offers/fx_rays.png";
inline constexpr std::string_view HALO = "assets/presentation/offers/fx_halo.png";
inline constexpr std::string_view STICKER = "assets/presentation/offers/flow_b/value_star.png";
inline constexpr std::string_view PLATE = "assets/presentation/offers/flow_b/price_plate_gold.png";
inline constexpr std::string_view RIBBON = "assets/presentation/offers/fx_ribbon.png";
inline constexpr std::string_view SPARKLE = "assets/presentation/offers/sparkle.png";

// The picture of `path`, or none; each path is looked up on disk once.
TextureRef tex(ResourceCache *files, std::string_view path);
// How many paths `tex` has looked up on disk so far.
int disk_lookups(ResourceCache *files);

// Colour helpers of the dressing: towards black or white by `amount`.
Color darkened(Color c, float amount);
Color lightened(Color c, float amount);

// A framed panel `name` with a shadow that breathes forever once on screen.
std::unique_ptr<PanelContainer> glow_frame(Color color, std::string name);
// `OfferHero`, 1.67 h by h: `OfferRays` turning behind, `OfferHalo` swinging in scale, the picture
// `OfferKeyArt` floating, and `OfferSparkles` rising over it.
std::unique_ptr<Control> hero_art(ResourceCache *files, TextureRef art, Color color, float h);
// `OfferSparkles`: `amount` sparkles rising out of a box of half-extents `extents`, already under way.
std::unique_ptr<ParticleEmitter> sparkles(ResourceCache *files, Vec2 extents, int amount);
// `OfferOffSticker`: the star with the value and the word; tilted and rocking unless `still`.
std::unique_ptr<Control> sticker(const Node &near, ResourceCache *files, const std::string &value_text,
                                 float edge = 124, const std::string &word = "VALUE", bool still = false);
// `OfferRibbon` with its title `OfferRibbonTitle`; a flat box without the ribbon picture.
std::unique_ptr<PanelContainer> ribbon(const Node &near, ResourceCache *files, const std::string &text,
                                       Color color, int size = 38);
// A band of light that sweeps across its parent now and then, cut to the parent's box: its node name,
// its width (a share of the parent's, at least `band_min`), upright or slanted by the parent's height,
// its colour, the seconds one sweep takes and the seconds between sweeps.
struct ShineLook {
    std::string_view name;
    float band_share = 0.18f;
    float band_min = 12.0f;
    bool slanted = true;
    Color color;
    double sweep = 0.9;
    double period = 3.0;
};
// The price plate's shine, `OfferPriceShine`.
inline constexpr ShineLook PRICE_SHINE{
    "OfferPriceShine", 0.18f, 12.0f, true, Color(1, 0.95f, 0.8f, 0.35f), 0.9, 3.0};
std::unique_ptr<Control> shine(const ShineLook &look);
// The price button on the gold plate with a shine band sweeping over it; unchanged without the plate.
void skin_price(Button &button, ResourceCache *files, int font_size = 28);
// The offer window's entrance: it grows in with an elastic ease and `flash_target` flashes.
void entrance(Control *panel, Control *flash_target);
struct Showcase {
    std::unique_ptr<Control> root;
    VBoxContainer *body = nullptr;
    PanelContainer *frame = nullptr;
};
// A featured-offer frame `name` with its art overhanging the top and, with a value, a sticker.
Showcase showcase(const Node &near, ResourceCache *files, TextureRef art, Color color, float art_h,
                  const std::string &value_text, std::string name);

} // namespace offer_fx
