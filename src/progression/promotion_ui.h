#pragma once
// The promotion screens. Until the ceremony arrives, starting it is only logged. The defeat panel
// shows the emblem of the player's rank.

#include "base/json.h"
#include "engine/texture.h"

#include <cstdint>

class ScreenHost;

namespace promotion_ui {
// Closes any window and plays the ceremony of promotion rank index `rank`.
void show_ceremony(ScreenHost &host, int64_t rank);
// The badge picture of rank index `rank_index`, none without the packaged picture; and that of the
// saved rank, none without ranks.
TextureRef emblem(int64_t rank_index, ScreenHost &host);
TextureRef current_emblem(const Dict &state, ScreenHost &host);
} // namespace promotion_ui
