#pragma once
// The oath inscriptions page. Until the inscriptions arrive it shows the Oath Sigils held.

class ScreenHost;

namespace oath_inscriptions_ui {
inline constexpr const char *NAME = "OathInscriptionsWindow";
inline constexpr const char *TITLE = "OATH INSCRIPTIONS";
inline constexpr const char *SIGIL_ART = "assets/presentation/icons/oath_sigil.png";
void show_page(ScreenHost &host);
} // namespace oath_inscriptions_ui
