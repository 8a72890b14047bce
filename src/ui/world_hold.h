#pragma once
// The world hold: a screen that runs a fight or a story of its own over the battle page holds the
// main game's world, and any module can ask the host whether it is held without knowing the
// holder. The side modes that take holds arrive later; until then nothing holds the world.

class Node;

namespace world_hold {
// True when the host is present and at least one holder is alive.
bool held(const Node *host);
} // namespace world_hold
