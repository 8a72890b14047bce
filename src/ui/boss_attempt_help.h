#pragma once
// The packaged help after a failed boss attempt: a title, a subtitle, the ways to grow stronger (each
// row a shortcut to its screen) and the dismiss line. The defeat panel lists its rows and the reward
// sheet offers the same shortcuts.

#include "base/json.h"

class FileSystem;

namespace boss_attempt_help {

inline constexpr const char *PATH = "data/ui/boss_attempt_help.json";

// The help file {title, subtitle, rows, dismiss}, read at every call, with the defaults filled in;
// a missing or malformed file gives the defaults and no rows.
Dict read(FileSystem *pack);

} // namespace boss_attempt_help
