#pragma once
// The placeholder pictures of the chat panel: its icon buttons (block, minimize, expand, collapse,
// skill book, stickers, import) and one face per sticker of both packs, drawn by artgen into the
// packaged root.

#include <string>

namespace artgen_chat {

inline constexpr int ICON_SIDE = 64;
inline constexpr int STICKER_SIDE = 128;

// Writes them under the packaged root `root`; 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_chat
