#pragma once
// What the guild window, its hall and its members tab are all built from: the sub-window that
// comes back to the guild window, the reason toast, crests, the level ring, chips, typed names, rank
// badges, the explanation layer and the guarded request.

#include "base/json.h"
#include "cloud/guild_client.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "screens/cloud/guild_ui.h"
#include "ui/ui_kit.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class OnlineSocial;
class ScreenHost;
class TextField;

namespace guild_ui {

inline constexpr const char *DIAMOND_ICON = "assets/presentation/ui/icons_px/currency_diamond.png";
inline constexpr const char *COIN_ICON = "assets/presentation/icons/guild_door.png";
inline constexpr const char *EXP_ICON = "assets/presentation/icons/currency_exp.png";
inline constexpr const char *PEOPLE_GLYPH = "assets/presentation/ui/icons_px/glyph_character.png";
inline constexpr const char *ATTACK_GLYPH = "assets/presentation/ui/icons_px/glyph_battle.png";
inline constexpr Color CREST_GOLD = Color::bytes(0xec, 0xb8, 0x5e);
inline constexpr Color CREST_BROWN = Color::bytes(0x6e, 0x52, 0x35);

// The social node of the host's game, or null.
OnlineSocial *social_of(ScreenHost &host);
// The guild window's body while it is the open window, else null.
VBoxContainer *open_box(ScreenHost &host);
// A window of the guild's own (card, dialogs, menus) in place of the guild window; its close and the
// back request rebuild the guild window from what is held.
VBoxContainer *sub(ScreenHost &host, const std::string &title, const std::string &name);
// The reason's text, translated ("kick_closed" filled with the local times).
std::string reason_text(ScreenHost &host, std::string_view code);
// The error cue and a toast of the reason of a failed answer.
void toast_reason(ScreenHost &host, const Dict &answer);
// Whether the window that was open when a request left still stands when its answer comes: an
// answer after the window closed changes what is held, never the screen.
class Asked {
public:
    explicit Asked(ScreenHost &host);
    bool shown() const { return box_ && !box_.queued_for_freeing(); }

private:
    NodeRef box_;
};
// Runs one guarded request: ignored while another is under way; `send` gets the answer handler,
// which clears the flag before `then` runs, told whether the window still stands.
void guarded(ScreenHost &host, const std::function<void(guild_client::Done)> &send,
             std::function<void(const Dict &, bool shown)> then);

// The answer of a change that builds the window again from the server once it succeeds; a refusal
// toasts its reason. Nothing while the window is gone.
void reopen_after(ScreenHost &host, const Dict &answer, bool shown);

// A centred muted note.
Label *note(Control &parent, const std::string &text, const std::string &name);
// Plain text another player typed: filtered, in the typed face, never translated.
std::unique_ptr<Label> typed(ScreenHost &host, std::string_view text, int size, Color color);
// The same on one line, named, cut with an ellipsis, taking the free width.
std::unique_ptr<Label> typed_line(ScreenHost &host, std::string_view text, int size, Color color,
                                  const std::string &name);
// The guild name field of the founding and rename windows, lifted above the keyboard.
TextField *name_field(ScreenHost &host, VBoxContainer &box, const std::string &name);
// The guild's crest `px` square.
std::unique_ptr<Control> crest(ScreenHost &host, std::string_view gid, std::string_view stored, float px);
// The promotion badge of `rank`, or an empty square of the same size below 0.
std::unique_ptr<Control> rank_badge(ScreenHost &host, int64_t rank, float px);
// The level ring `RING` square: the arc of `ratio`, the level in its middle; a tap explains it.
std::unique_ptr<Control> level_ring(ScreenHost &host, int level, double ratio, const std::string &exp_text);
// The ring's numbers of a guild record: its ratio and "into / need", or 1 and "MAX" at the top.
std::pair<double, std::string> ring_of(ScreenHost &host, const Dict &guild);
// A chip of an icon and a text, at least `min_w` wide, with a tooltip.
std::unique_ptr<PanelContainer> icon_chip(ScreenHost &host, std::string_view icon, const std::string &text,
                                          Color color, float min_w, const std::string &tip,
                                          const std::string &name);
// "%d/%d" of a guild's members; red when full unless `plain`.
std::unique_ptr<PanelContainer> members_chip(ScreenHost &host, int64_t count, int64_t cap, bool plain,
                                             const std::string &name);
// A button of the window's size.
std::unique_ptr<Button> btn(ScreenHost &host, const std::string &text, std::function<void()> call,
                            bool primary, Vec2 size, const std::string &name);
// A layer over the window with a title and text lines; any tap or OK closes it.
void explain(ScreenHost &host, const std::string &title, const std::string &text, bool typed_text = false);

// A guild's public card from its list row or record (`id`, `name`); JOIN only without a guild.
void open_card(ScreenHost &host, OnlineSocial &social, const Dict &row);
// The crest dialog of guild `gid`, the crest it shows now marked.
void emblem_dialog(ScreenHost &host, OnlineSocial &social, const std::string &gid,
                   const std::string &current);

} // namespace guild_ui
