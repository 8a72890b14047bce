#pragma once
// Drawing the portrait frames: the frame picture, the frame laid over a portrait's slot, and the
// hero's bust in a frame as the shop, the appearance page and the arena show it. The rules are in
// `portrait_frames`; this twin only builds nodes.

#include "engine/geometry.h"
#include "engine/texture.h"

#include <memory>
#include <string_view>

class Control;
class ScreenHost;

namespace portrait_frames_view {

// Behind the bust: dark enough that a bust with a clear background still reads as a portrait.
inline constexpr Color BACKING = Color::bytes(0x14, 0x12, 0x12);

// The frame's picture; none for an unknown id or a missing file.
TextureRef texture(ScreenHost &host, std::string_view id);
// Makes `node` the square whose opening covers `slot`.
void place(Control &node, Rect2 slot);
// The frame over `slot`: stretched square, unsmoothed, letting touches through. None without art.
std::unique_ptr<Control> overlay(ScreenHost &host, std::string_view id, Rect2 slot);
// A square of side round(face / WINDOW) holding, inset evenly, a dark backing and the bust of
// `gender` at side `face` ("FramedPortraitFace"), and the frame over them when `id` is not empty.
std::unique_ptr<Control> framed_bust(ScreenHost &host, std::string_view gender, std::string_view id,
                                     float face);

} // namespace portrait_frames_view
