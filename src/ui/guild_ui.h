#pragma once
// The guild screen's settlement of a guild boss attempt; until it arrives only logged.
// It presents its own sheet after the host's result beat.

#include "base/json.h"

class ScreenHost;
struct GuildBossResultEvent;

namespace guild_ui {
// A finished fight's result event, handed over whole.
void on_result(ScreenHost &host, const GuildBossResultEvent &result);
// Opens the guild screen; until it arrives only logged.
void show(ScreenHost &host);
} // namespace guild_ui
