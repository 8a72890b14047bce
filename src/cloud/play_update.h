#pragma once
// The in-app update check, where the platform offers one (none here yet).

namespace play_update {
void boot();
} // namespace play_update
