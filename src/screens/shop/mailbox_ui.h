#pragma once
// The mailbox window "MAILBOX": a row per live mail, newest first, with CLAIM for a reward mail, READ
// for a letter and NOTES for an update gift, "Claim all" once two or more reward mails wait, and an
// empty card without mail. Claims hand what they paid to the reward sheet; a letter opens in the
// window "FROM THE DEVELOPER", which deletes it on OK and on back alike. The window keeps no state: it
// is rebuilt after every action, and kept under the id "mail" while nothing it shows changed. Opened
// through the window registry and once under the boot cover; mail titles and texts are shown as text,
// translated as keys, never filled as formats.

#include "base/json.h"

#include <cstdint>
#include <string>

class ScreenHost;

namespace mailbox_ui {

inline constexpr const char *PARK_ID = "mail";
inline constexpr const char *TITLE = "MAILBOX";
inline constexpr const char *LETTER_TITLE = "FROM THE DEVELOPER";
inline constexpr const char *MAILBOX_ICON = "assets/presentation/icons/mailbox.png";
inline constexpr const char *LETTER_ICON = "assets/presentation/icons/mail_letter.png";
inline constexpr float SCENE_H = 132, SCENE_ART = 104, EMPTY_ART = 96, EMPTY_DIM = 0.45f;
inline constexpr float ROW_H = 104, CLAIM_W = 132, CLAIM_H = 64, NOTES_W = 64;
inline constexpr float LETTER_TEXT_W = 380, OK_W = 220;

// Refreshes the mailbox (saving what that changed), then shows the kept window or builds it.
void show(ScreenHost &host);
// Opens the letter window of the live letter `id`; the mailbox again when there is none.
void letter(ScreenHost &host, int64_t id);
// The art of a mail's reward: the diamond or Hollow Jade icon for those wallets without an item,
// else the reward applier's icon of the row, the diamond icon when that is not packaged.
std::string _icon_path(ScreenHost &host, const Dict &mail);
// Two reward mails, a letter and an update gift, for the window registry's layout walk.
void prepare_sample(ScreenHost &host);
// The letter window on the sample's letter.
void open_sample_letter(ScreenHost &host);

} // namespace mailbox_ui
