#pragma once
// The in-app review prompt, where the platform offers one (none here yet).

namespace play_review {
void boot();
} // namespace play_review
