#pragma once
// The strip at the top of the main screen ("CompactPlayerHeader"): the hero's bust in its frame with
// the level under it, the player's name with the promotion-rank crest, the wallets, the health and
// experience gauges, and the menu button with its drop-down row (mail, ranking, power saving,
// settings). The host builds it once as the first child of its root column, hands its text and gauge
// widgets to the HUD update, calls `refresh` on every HUD update and closes the menu whenever it
// navigates or opens a window. Nothing of it is saved; its markers only avoid redrawing what did not
// change.

#include "base/json.h"
#include "engine/containers.h"
#include "engine/widgets.h"

#include <functional>
#include <string_view>

class ScreenHost;
class TextureRect;

namespace player_top_bar {
inline constexpr float PORTRAIT = 60;
inline constexpr float ROW_HEIGHT = 72;
inline constexpr float MENU_SPACE_W = 58;
// The menu button: a finger wide, centred on its space (the shell grows it on dense screens).
inline constexpr float MENU_BUTTON = 54;
inline constexpr float MENU_GLYPH = 36;
inline constexpr float ENTRY = 56;
inline constexpr int MENU_Z = 120;
// The worn frame's slot over the bust, in the portrait space.
inline constexpr Rect2 FRAME_SLOT{4, 2, 56, 56};
inline constexpr Color RIM = Color::bytes(0x8a, 0x6a, 0x40);
inline constexpr const char *MENU_GLYPH_ART = "assets/presentation/ui/profile_finish/menu_glyph.svg";
inline constexpr const char *CLOSE_GLYPH_ART = "assets/presentation/ui/glyph_close_compact.svg";
inline constexpr const char *GOLD_ICON = "assets/presentation/ui/icons_px/currency_gold.png";
inline constexpr const char *JADE_ICON = "assets/presentation/icons/hollow_jade.png";
inline constexpr const char *DIAMOND_ICON = "assets/presentation/ui/icons_px/currency_diamond.png";
inline constexpr const char *MAIL_ICON = "assets/presentation/icons/mailbox.png";
inline constexpr const char *RANKING_ICON = "assets/presentation/icons/social/ranking_trophy.png";
inline constexpr const char *SAVER_ICON = "assets/presentation/ui/battery_icon.png";
inline constexpr const char *SETTINGS_ICON = "assets/presentation/ui/icons_px/glyph_settings.png";
// The host marker of the Hollow Jade amount.
inline constexpr const char *HEADER_JADE = "header_jade";
// The level label's fit key: cleared when the level needs fitting again.
inline constexpr const char *FIT_KEY = "fit_key";
} // namespace player_top_bar

class PlayerTopBar : public PanelContainer {
public:
    // What the bar asks of the main screen beyond the host: its windows and the cloud node.
    struct Links {
        std::function<void()> open_settings;
        std::function<void()> open_profile;
        // The leaderboard with the cloud node's social client, or none.
        std::function<void()> open_ranking;
        // Whether the player may link a guest account now.
        std::function<bool()> can_link;
    };

    PlayerTopBar(ScreenHost &host, Links links);

    // Brings the dots, the portrait, the frame and the crest up to date with the saved state; cheap
    // when nothing changed.
    void refresh(const Dict &state);
    // Opens or closes the drop-down menu; closing a closed menu does nothing.
    void set_menu_open(bool open);
    bool menu_open() const;

    // The widgets the HUD update writes.
    Control *avatar() const { return avatar_; }
    Label *name_label() const { return name_; }
    Label *level_label() const { return level_; }
    Label *gold_label() const { return gold_; }
    Label *jade_label() const { return jade_; }
    Label *diamond_label() const { return diamonds_; }
    ProgressBar *health_gauge() const { return health_; }
    ProgressBar *xp_bar() const { return xp_; }
    Label *xp_caption() const { return xp_caption_; }
    Button *settings_button() const { return settings_; }
    Button *profile_button() const { return profile_; }

private:
    void build_portrait(HBoxContainer &row);
    void build_identity(HBoxContainer &row);
    void build_menu(HBoxContainer &row);
    Control *entry(HBoxContainer &icons, const char *name, const char *tip, const char *art,
                   std::function<void()> open);
    void refresh_portrait(const Dict &state);
    void refresh_frame(const Dict &state);
    void refresh_crest(const Dict &state);
    void refresh_mail(const Dict &state);

    ScreenHost *host_;
    Links links_;
    Control *space_ = nullptr;
    Control *avatar_holder_ = nullptr;
    Control *avatar_ = nullptr;
    Control *rim_ = nullptr;
    Control *frame_art_ = nullptr;
    TextureRect *crest_ = nullptr;
    Label *name_ = nullptr;
    Label *level_ = nullptr;
    Label *gold_ = nullptr;
    Label *jade_ = nullptr;
    Label *diamonds_ = nullptr;
    ProgressBar *health_ = nullptr;
    ProgressBar *xp_ = nullptr;
    Label *xp_caption_ = nullptr;
    Button *settings_ = nullptr;
    Button *profile_ = nullptr;
    Button *menu_button_ = nullptr;
    Control *glyph_ = nullptr;
    Control *row_menu_ = nullptr;
    Control *guest_dot_ = nullptr;
    Control *settings_guest_dot_ = nullptr;
    Control *mail_dot_ = nullptr;
    Control *mail_entry_dot_ = nullptr;
    double mail_polled_ms_ = -1e18;
};

namespace player_top_bar {
// Builds the bar as the first child of `root_box` and answers it.
PlayerTopBar *build(ScreenHost &host, VBoxContainer &root_box, PlayerTopBar::Links links);
// Adds a red dot named `dot_name` on the menu glyph inside `menu_space` (on the space itself without
// a glyph): its left edge 10 in from that node's right edge, 4 above its top.
Control *menu_dot(Control &menu_space, std::string_view dot_name);
// Lays the level label along the bottom 18 of the portrait space, across its width.
void place_level(Label &level);
} // namespace player_top_bar
