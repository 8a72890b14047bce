#pragma once
// The placeholder pictures of the online screens: the WHAT'S NEW header and the sign-in mark of the
// online gate's Google button. Drawn by artgen into the packaged root.

#include <string>

namespace artgen_online {

inline constexpr const char *PATCH_HEADER = "assets/presentation/ui/patch_notes_header.png";
inline constexpr const char *SIGN_IN_MARK = "assets/presentation/ui/google/google_g_mark.png";

// Writes them under the packaged root `root`; 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_online
