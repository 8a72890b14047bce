#pragma once
// Icons fitted by what they show: a picture whose art sits in a margin of transparent pixels is
// cut to its visible rectangle (`tight`), so that sizing it to a tile sizes the art, not the
// margin. The bounds come from the resource cache for packaged pictures
// (`ResourceCache::opaque_bounds`) and from the pixels for generated ones.

#include "engine/resources.h"
#include "engine/texture.h"
#include "engine/widgets.h"

namespace icon_fit {

// Pixels at or below this alpha count as empty.
inline constexpr float ALPHA = 0.02f;

// The texture cut to the rectangle of its visible pixels. A texture that is already a cut-out, is
// visible to its edges, is wholly transparent or whose pixels cannot be read comes back unchanged.
// `files` reads packaged pictures and keeps the cut-outs, one per texture; without it (may be null
// for generated pictures) each call cuts anew.
TextureRef tight(const TextureRef &texture, ResourceCache *files = nullptr);
// Whether the texture is a cut-out made by `tight`.
bool is_cut_out(const Texture &texture);
// Sizes the chip's art ("RewardArt") to `fraction` of `side` and shows it cut tight (once its
// picture is there).
void fit_chip(Control &chip, float side, float fraction);

} // namespace icon_fit
