#pragma once
// Placeholder guild crests: one picture per crest id of the guild rules, under the crest folder of
// the packaged root, each a shield in its own colour with one of seven marks and one of three rims,
// so the 21 tell apart at a glance. Drawn by artgen; a test draws them into a scratch root.

#include "engine/geometry.h"
#include "engine/image.h"

#include <cstddef>
#include <string>

namespace artgen_crests {

inline constexpr int SIZE = 96;
inline constexpr const char *STAMP = ".artgen";
// The rims, by crest index modulo 3.
inline constexpr Color RIMS[] = {Color::bytes(0xe8, 0xc0, 0x48), Color::bytes(0xc8, 0xcc, 0xd4),
                                 Color::bytes(0xb0, 0x70, 0x3c)};

// The picture of the crest at `index` in the rules' crest list.
Image crest(size_t index);

// Writes every crest and the folder's stamp under the packaged root `root`; 0, or 1 after naming what
// failed on stderr.
int write(const std::string &root);

} // namespace artgen_crests
