#pragma once
// The promotion screens: the next trial's introduction with its help and CHALLENGE, which starts the
// trial and goes to the battle page. Until the ceremony arrives, starting it is only logged. The defeat panel
// shows the emblem of the player's rank; the stage map draws guardians with the boss portrait; the promotion
// page draws every rank's badge.

#include "base/json.h"
#include "engine/texture.h"

#include <cstdint>
#include <memory>
#include <string_view>

class Control;
class ScreenHost;

namespace promotion_ui {
// Closes any window and plays the ceremony of promotion rank index `rank`.
void show_ceremony(ScreenHost &host, int64_t rank);
// The badge picture of rank index `rank_index`, none without the packaged picture; and that of the
// saved rank, none without ranks.
TextureRef emblem(int64_t rank_index, ScreenHost &host);
TextureRef current_emblem(const Dict &state, ScreenHost &host);
// The badge of rank index `index`, `pixels` square: a disc in the rank's colour under its emblem,
// the disc alone without the packaged picture.
std::unique_ptr<Control> badge(ScreenHost &host, int64_t index, float pixels);
// Opens the introduction of the next promotion trial; at the highest rank only a toast says so.
void show_intro(ScreenHost &host);
// Every rank in a list: its badge, name, multiplier and level; a tap tells its trial's gate and boss.
void show_codex(ScreenHost &host);
// A still portrait of a boss actor, `pixels` square. None until the ceremony draws its portraits:
// callers show their stand-in.
TextureRef boss_portrait(ScreenHost &host, std::string_view actor, int pixels);
} // namespace promotion_ui
