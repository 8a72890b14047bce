#pragma once
// The placeholder pictures of the mailbox: the mailbox itself (its window's scene, empty card and
// letter rows) and the sealed letter. Drawn by artgen into the packaged root.

#include <string>

namespace artgen_mailbox {

inline constexpr const char *MAILBOX = "assets/presentation/icons/mailbox.png";
inline constexpr const char *LETTER = "assets/presentation/icons/mail_letter.png";

// Writes them under the packaged root `root`; 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_mailbox
