#pragma once
// The option lines kit: the pieces every window of rolled option lines is built from (the oath
// inscriptions, the companions' option rows). A line is one button row: a badge, its text in its
// tier's colour and a lock mark; only an open, written line can be tapped, and its tap toggles the
// lock. Around the lines: the change button with its price, the small square tabs of pages, the
// Oath Sigil wallet and the pictures they share.
//
// The kit holds no rules: callers work out the texts, the colours and what a tap does.

#include "base/json.h"
#include "engine/containers.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "ui/window_kit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class GameState;
class ScreenHost;

namespace option_lines_ui {

// The pictures: the sigil, the gold star and the lock.
inline constexpr std::string_view SIGIL = "assets/presentation/icons/oath_sigil.png";
inline constexpr std::string_view STAR = "assets/presentation/icons/star_gold.png";
inline constexpr std::string_view LOCK = window_kit::LOCK_ICON;

inline constexpr float LINE_HEIGHT = 50;
inline constexpr float TAB_SIDE = 56;
inline constexpr float LOCK_SIDE = 28;
inline constexpr float WALLET_ICON = 36;
// The line text of an empty line, and the frames of a plain and a locked line.
inline constexpr Color EMPTY_TEXT = Color::bytes(0xa8, 0x9c, 0x88);
inline constexpr Color LINE_EDGE = Color::bytes(0x4a, 0x3a, 0x2c);
inline constexpr Color LOCKED_EDGE = Color::bytes(0xec, 0xb8, 0x5e);
// How faint the lock of an unlocked written line is.
inline constexpr float FAINT_LOCK = 0.3f;

// Node names inside a line.
inline constexpr const char *LINE_TEXT = "LineText";
inline constexpr const char *LINE_LOCK = "LineLock";
inline constexpr const char *LINE_BADGE = "LineBadge";

// A line button `LINE_HEIGHT` high: the badge (may be null), the text in `colour` and the lock mark
// (lit when locked, faint on a written unlocked line, none on an unwritten one). Disabled unless
// open and written; a tap calls `toggle`. The text is shown as given (callers translate it).
std::unique_ptr<Button> line(ScreenHost &host, const std::string &text, Color colour, bool open, bool written,
                             bool locked, std::unique_ptr<Control> badge, std::function<void()> toggle);
// "Change x%d  ·  %d" with the unlocked lines and the price, or "Change" with none unlocked;
// accessible as "Change %d lines for %d Oath Sigils"; disabled unless `enabled`.
std::unique_ptr<Button> change_button(ScreenHost &host, int64_t unlocked, int64_t price, bool enabled,
                                      std::function<void()> action, const std::string &name);
// The caption of `change_button`.
std::string change_caption(const Control &near, int64_t unlocked, int64_t price);
// The answers to a tap's operation: a refusal sounds the error cue and its message is toasted
// (`refused` answers whether it was one); a change of lines sounds "upgrade" when it went through and
// updates the HUD either way.
bool refused(ScreenHost &host, const Dict &result);
void answer_change(ScreenHost &host, const Dict &result);
// A `TAB_SIDE` square tab, warm when selected; the icon stands in for the caption when given.
std::unique_ptr<Button> tab(ScreenHost &host, const std::string &caption, bool selected,
                            std::function<void()> action, std::string_view icon = "");
// The sigil picture and the short form of `amount`, named `name`; the amount is "<name>Amount", the
// picture "<name>Icon" with the Oath Sigils tip.
std::unique_ptr<HBoxContainer> wallet(ScreenHost &host, int64_t amount, const std::string &name);
// A picture `size` square.
std::unique_ptr<TextureRect> tex(std::string_view path, float size);

// What a window family keeps under the host for one game (its last choices, its running change),
// never saved: `kept` finds or makes it, and a new game starts it over.
template <class T> class GameKeeper : public Node {
public:
    explicit GameKeeper(const char *name) : Node(name) {}
    T kept{};
    std::weak_ptr<GameState> game;
};
// Whether `seen` is another game than the host's now; it then becomes the host's.
bool new_game(ScreenHost &host, std::weak_ptr<GameState> &seen);
template <class T, class Host> T &kept(Host &host, const char *name) {
    auto *keeper = dynamic_cast<GameKeeper<T> *>(host.find_child(name));
    if (!keeper)
        keeper = host.template make_child<GameKeeper<T>>(name);
    if (new_game(host, keeper->game))
        keeper->kept = T{};
    return keeper->kept;
}

// A repeating `seconds` timer named `name` in `box` for a run of automatic changes: each time it
// fires while `box` is still the open modal and `running()` holds, it calls `step`, which takes one
// step and builds the window again (arming the next timer).
void arm_steps(ScreenHost &host, VBoxContainer &box, const std::string &name, double seconds,
               std::function<bool()> running, std::function<void()> step);

// What the automatic change window has picked: the tier to stop at, the option ("" for any) and the
// number of changes (0 for as many as the wallet pays).
struct AutoPicks {
    int64_t tier = 0;
    std::string stat;
    int64_t rolls = 0;
};
// The tier swatch of "Stop at": its button for `tier`, chosen or not, calling `pick` when pressed.
using Swatch = std::function<std::unique_ptr<Button>(int64_t tier, bool chosen, std::function<void()> pick)>;
inline constexpr float SWATCH_SIDE = 44;
// A `SWATCH_SIDE` square "Stop at" swatch named `name` for `tier`: `colour`, framed white when
// chosen, else in `edge`; read out as "Colour <tier + 1> or better".
std::unique_ptr<Button> swatch(ScreenHost &host, const std::string &name, int64_t tier, Color colour,
                               Color edge, bool chosen, std::function<void()> pick);
// The automatic change window's three choices under their headers: "Stop at" (a swatch for each tier
// from 1 to `top_tier`), "Option" (a drop-down of "Any" and each of `stats`, shown by `label`) and
// "Changes" (`rolls`, 0 shown as "MAX"). Nodes are named after `prefix` ("<prefix>AutoTiers",
// "<prefix>AutoStat", "<prefix>AutoStat_<id>", "<prefix>AutoRolls<caption>"); a pick hands `chosen`
// the new picks, and the caller rebuilds the window.
void auto_choices(ScreenHost &host, VBoxContainer &box, std::string_view prefix, const AutoPicks &now,
                  int64_t top_tier, std::span<const std::string_view> stats,
                  const std::function<std::string_view(std::string_view)> &label,
                  std::span<const int64_t> rolls, const Swatch &swatch,
                  const std::function<void(const AutoPicks &)> &chosen);

// "≤ <count × price> / <held>" in gold, named `name`: what the run would spend at most of what is held.
std::unique_ptr<Label> afford(ScreenHost &host, int64_t count, int64_t price, int64_t held,
                              const std::string &name);
// START, named `name`, centred; disabled unless `enabled`.
std::unique_ptr<Button> start_button(ScreenHost &host, bool enabled, std::function<void()> start,
                                     const std::string &name);

// What the status panel of a run of automatic changes shows of it.
struct RunView {
    int64_t done = 0;
    int64_t spent = 0;
    bool active = false;
    int64_t line = -1;   // the line found, or -1
    std::string message; // the refusal that ended it
};
// How the status card of a run shows it: the names of its parts, its frame, the target's tier
// colour and option label, and the colour of the sigils spent.
struct RunStatusLook {
    std::string card{}, column{}, target{}, target_label{}, swatch{}, stat{}, count{}, spent{}, result{},
        stop{}, ok{};
    std::string counts{}; // the row of the counts below the target, or "" to keep them on its row
    Color edge = window_kit::CELL_EDGE;
    Color tier{};
    std::string_view stat_label{};
    Color spent_colour{}, found{}, stopped{};
};
// The card in `box`: "Target", the tier swatch, "+" and the option; "done / budget", the sigil and
// "-spent"; the result line and STOP or OK (as `run_result` and `run_end`). `target_label` "" leaves
// "Target" unnamed.
PanelContainer *run_status(ScreenHost &host, VBoxContainer &box, const RunStatusLook &look,
                           const RunView &run, int64_t budget, bool &cued, std::function<void()> stop,
                           std::function<void()> ok);
// The run's result line, named `name`: "Changing…" while active, "Found after…" in `found` once it
// found its line, else "Stopped after…" or its refusal in `stopped`.
std::unique_ptr<Label> run_result(ScreenHost &host, const RunView &run, Color found, Color stopped,
                                  const std::string &name);
// STOP (`stop`, named `stop_name`) while the run is active, else OK (`ok`, named `ok_name`), which
// sounds the run's end the first time it is shown (`cued` remembers it).
std::unique_ptr<Button> run_end(ScreenHost &host, const RunView &run, bool &cued, std::function<void()> stop,
                                std::function<void()> ok, const std::string &stop_name,
                                const std::string &ok_name);

} // namespace option_lines_ui
