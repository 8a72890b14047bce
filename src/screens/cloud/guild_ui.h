#pragma once
// The guild screen's settlement of a guild boss attempt: the damage goes to the guild client, which
// keeps it until the server has answered. Its own sheet, shown after the host's result beat, is still
// to come.

#include "base/json.h"

class ScreenHost;
struct GuildBossResultEvent;

namespace guild_ui {
// A finished fight's result event, handed over whole.
void on_result(ScreenHost &host, const GuildBossResultEvent &result);
// Opens the guild screen; until it arrives only logged.
void show(ScreenHost &host);
} // namespace guild_ui
