#pragma once
// A promotion rank's colour, emblem and badge, which the promotion screens, the oath inscriptions'
// lines and the defeat panel show: the badge is a disc in the rank's colour under its packaged emblem.

#include "base/json.h"
#include "engine/geometry.h"
#include "engine/texture.h"

#include <array>
#include <cstdint>
#include <memory>

class Control;
class ScreenHost;

namespace rank_badge {

inline constexpr std::array<Color, 27> TINTS = {
    Color::bytes(0xb9, 0xb4, 0xab), Color::bytes(0xd0, 0x8a, 0x4e), Color::bytes(0x9a, 0xa3, 0xad),
    Color::bytes(0xd9, 0xdd, 0xe3), Color::bytes(0xf0, 0xc2, 0x4a), Color::bytes(0xa9, 0xc8, 0xff),
    Color::bytes(0x8f, 0xb2, 0x7a), Color::bytes(0xb4, 0x8c, 0xff), Color::bytes(0xcf, 0xd6, 0xdc),
    Color::bytes(0xc9, 0xe3, 0xe8), Color::bytes(0x8f, 0x9b, 0xd6), Color::bytes(0xff, 0x6a, 0x3d),
    Color::bytes(0xe7, 0xc0, 0x7a), Color::bytes(0xe2, 0x43, 0x4f), Color::bytes(0x8f, 0xdc, 0xff),
    Color::bytes(0xa5, 0x5c, 0xd6), Color::bytes(0x4f, 0x7d, 0xff), Color::bytes(0xf0, 0x9a, 0x5a),
    Color::bytes(0xff, 0xd3, 0x6b), Color::bytes(0xd9, 0xa4, 0x5a), Color::bytes(0xff, 0x8a, 0x3d),
    Color::bytes(0xff, 0x5a, 0x3a), Color::bytes(0xdf, 0xf2, 0xff), Color::bytes(0x8f, 0xd1, 0x6f),
    Color::bytes(0xff, 0xf0, 0x6a), Color::bytes(0xff, 0xe2, 0x8a), Color::bytes(0xff, 0x4d, 0x5e)};
// The colour of a rank; indexes past the table take its last colour, negative ones its first.
Color tint(int64_t rank_index);
// The emblem of rank index `rank_index`, none without the packaged picture; and that of the saved
// rank, none without ranks.
TextureRef emblem(int64_t rank_index, ScreenHost &host);
TextureRef current_emblem(const Dict &state, ScreenHost &host);
// The badge of rank index `index`, `pixels` square: a disc in the rank's colour under its emblem,
// the disc alone without the packaged picture.
std::unique_ptr<Control> badge(ScreenHost &host, int64_t index, float pixels);

} // namespace rank_badge
