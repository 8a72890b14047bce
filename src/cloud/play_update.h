#pragma once
// The in-app update check, where the platform offers one (none here yet).

class PluginRegistry;

namespace play_update {
void boot(const PluginRegistry *plugins);
} // namespace play_update
