#pragma once
// The summon reveal: the full-screen card deal every summon ends in. A summon screen draws, turns
// the results into one `Row` each and calls `open`; the reveal takes over the host's window overlay,
// deals the cards into five columns, marks the rarer ones with sheet effects, a flash, a shake and
// cues, then offers "Done" and the repeat buttons. It changes no game state: the caller's actions do
// the summoning and the navigation. Times come only from `advance` (the per-frame handler calls it),
// so a test or a shot can stop it at an exact moment. The deal's arithmetic is summon_reveal_schedule.

#include "base/signal.h"
#include "engine/control.h"
#include "engine/texture.h"
#include "ui/summon_reveal_schedule.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Button;
class Label;
class ScreenHost;
class ContentDB;
class ResourceCache;
class TextureRect;

namespace summon_reveal {

// The effect sheets, in drawing order, under `SHEET_DIR` as "<sheet>.png".
inline constexpr std::array<std::string_view, 6> SHEETS = {"rays",    "flare",    "beam",
                                                           "streaks", "sparkles", "halo"};
inline constexpr std::string_view SHEET_DIR = "assets/presentation/fx/summon_reveal_v1/";
// Only a Diamond repeat shows the wallet over the cards.
inline constexpr std::string_view DIAMOND_ICON = "assets/presentation/ui/icons_px/currency_diamond.png";
inline constexpr const char *NODE_NAME = "SummonReveal";

struct Row {
    std::string rarity = "Common";
    // A ready picture wins over `texture`.
    TextureRef texture_object;
    std::string texture;
    std::string name;
    std::optional<int> grade;
    bool show_grade = false;
    std::optional<std::string> corner;
    std::optional<std::string> rarity_text;
};

struct RepeatEntry {
    int count = 0;
    // Empty: "Again x%d" with the count.
    std::string label;
    std::string cost;
    std::string icon;
    bool disabled = false;
    std::function<void()> call;
};

struct Options {
    bool named = false;
    bool skip = false;
    // Offer the "Auto repeat" toggle.
    bool auto_repeat = false;
    std::vector<RepeatEntry> repeat;
    std::function<void()> on_confirm;
    std::function<void(std::string_view)> sound;
    std::optional<bool> low_fx;
    std::function<std::unique_ptr<Button>(std::string, std::function<void()>)> make_button;
    std::function<std::unique_ptr<Label>(std::string, int, Color)> make_label;
};

// What every reveal of one host shares: the auto-repeat flag, the time of the last accepted
// repeat and the sliced sheets. It lives on the host, so a second game screen has its own.
class Shared : public Node {
public:
    static constexpr const char *NODE_NAME = "SummonRevealShared";
    Shared() : Node(NODE_NAME) {}
    bool auto_on = false;
    std::optional<double> last_repeat_ms;
    // Sliced on first use; an empty list leaves the effect invisible.
    const std::vector<TextureRegion> &sheet(ResourceCache *resources, summon_schedule::Sheet sheet);

private:
    std::array<std::optional<std::vector<TextureRegion>>, 6> sheets_;
};
// The host's shared record, made on first use.
Shared &shared(ScreenHost &host);

class SummonReveal : public Control {
public:
    SummonReveal(std::vector<Row> rows, Options options, Shared *shared = nullptr,
                 ResourceCache *resources = nullptr);
    ~SummonReveal() override;

    // Builds the content from rows and options as passed; `open` calls it.
    void setup();
    void advance(double delta);
    // "Reveal all": lands every card still falling.
    void skip();
    void _confirm();
    void _repeat(int count);
    void _toggle_auto();
    void _auto_fire();
    // The wallet row in the top right corner with the balance given.
    void _add_wallet(const std::string &amount, TextureRef icon);
    // Keeps the cards and buttons inside the screen's safe area; the black backdrop still covers the
    // whole screen.
    void set_safe_margins(const Sides &margins);

    Signal<> finished;
    Signal<int> repeat_requested;

    double elapsed() const { return t_; }
    bool is_finished() const { return finished_; }
    bool auto_timer_running() const { return auto_running_; }
    const summon_schedule::Schedule &schedule() const { return schedule_; }
    const summon_schedule::Layout &current_layout() const { return layout_; }

protected:
    void process(double dt) override;
    void on_resized() override;

private:
    struct Card;
    void _make_card(int index);
    void _build_buttons();
    void _layout();
    // The top edge of the shell's header within the reveal, -1 while none shows.
    float _header_top() const;
    void _finish();
    void _update_card(Card &card, float &flash);
    void _sound(std::string_view cue);
    void _show_frame(TextureRect *node, summon_schedule::Sheet sheet, const summon_schedule::EffectFrame &f);

    std::vector<Row> rows_;
    Options options_;
    Shared own_shared_;
    Shared *shared_;
    ResourceCache *resources_;
    bool low_fx_ = false;
    summon_schedule::Schedule schedule_;
    summon_schedule::Layout layout_;
    std::vector<std::unique_ptr<Card>> cards_;
    double t_ = 0;
    double shake_ = 0;
    double auto_timer_ = 0;
    bool auto_running_ = false;
    bool finished_ = false;
    bool built_ = false;
    Sides margins_;
    Control *top_dim_ = nullptr, *black_ = nullptr, *flash_ = nullptr;
    std::array<Control *, 5> layers_{};
    Control *buttons_ = nullptr, *wallet_ = nullptr;
    Button *confirm_ = nullptr, *skip_ = nullptr, *auto_ = nullptr;
    TextureRect *auto_box_ = nullptr;
    std::vector<Button *> repeat_buttons_;
};

void open(ScreenHost &host, const std::vector<Row> &rows, const Options &options);
// `open`, then the readability adapter over the reveal: how the summon windows show their results.
void open_readable(ScreenHost &host, const std::vector<Row> &rows, const Options &options);
// A summon window's refused draw: ends an auto-repeat chain, plays "error" and toasts the message.
void refused(ScreenHost &host, const std::string &message);
// The reveal shown in the host's overlay, or null.
SummonReveal *find(ScreenHost &host);

// The packaged icon of a skill for the skill screens: its row's own packaged icon, else the icon
// folder's picture named by its id.
std::string skill_icon_path(const ContentDB *db, ResourceCache *files, std::string_view id);

// The frames of a sheet, cut by its frame grid; empty when the picture is missing.
std::vector<TextureRegion> _sheet(ResourceCache &resources, std::string_view sheet);

} // namespace summon_reveal
