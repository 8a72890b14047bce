#pragma once
// A developer scene for the arena duel: once the game is in play it plays back a recorded reply of
// the server's arena fight (the emulated server's answer, packaged beside the scenes) on the main
// battlefield, with the duel HUD over it. The arena window that starts duels in play is not built
// yet; this plays one as its FIGHT will.

#include "base/json.h"

class AtlasMain;
class FileSystem;

namespace arena_duel_scene {

inline constexpr const char *SCENE = "arena_duel";
// Copied there from tests/fixtures/arena/ when the game is packed.
inline constexpr const char *REPLY_PATH = "scenes/arena_duel_reply.json";

// The recorded reply; empty when the file is missing or broken.
Dict recorded_reply(FileSystem &pack);
void dress(AtlasMain &host);

} // namespace arena_duel_scene
