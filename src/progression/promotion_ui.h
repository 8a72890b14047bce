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
// The badge picture of the saved rank, from the host's rank table; none without ranks or without
// the packaged picture.
TextureRef current_emblem(const Dict &state, ScreenHost &host);
} // namespace promotion_ui
