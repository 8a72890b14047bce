#pragma once
// The reward sheet: the one full-screen layer that shows what the player has just received or how a
// fight ended. Any screen hands it a result sheet through `present`; sheets that arrive while one is
// showing wait in its queue and follow one by one. A tap anywhere or the back request (`_confirm`)
// closes the sheet, runs its `on_close` and shows the next. So far the sheet is plain: the outcome's
// title, the caller's name, the sub-line and badge, one tile per reward row and the bonus button.
// The same module keeps the small helpers other screens use on their own.

#include "base/json.h"
#include "engine/widgets.h"

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class GameState;
class HBoxContainer;
class ScreenHost;

// What a result screen shows; every field is optional.
struct ResultSheet {
    // "victory", "clear", "rewards", "claimed", "level_up", "promoted", "defeat", "abandoned".
    std::string outcome = "rewards";
    std::string name;
    List rewards;
    std::string badge;
    std::string sub;
    bool shortcuts = false;
    std::function<void()> on_close;
    struct Bonus {
        std::string text = "x2";
        std::string icon;
        std::function<void()> call;
    };
    std::optional<Bonus> bonus;
};

class RewardRevealSheet : public Control {
public:
    static constexpr const char *NODE_NAME = "RewardReveal";
    // Above the host's windows (100) and below its toast (110 shows over windows, not over results).
    static constexpr int Z = 120;
    static constexpr Color FILL{0.05f, 0.04f, 0.03f, 0.92f};
    static constexpr Color PANEL = Color::bytes(0x2e, 0x22, 0x19);

    explicit RewardRevealSheet(ScreenHost &host);

    // Shows `sheet` now, or queues it while one is showing.
    void present(ResultSheet sheet);
    // Closes the shown sheet: its `on_close` runs, then the next queued sheet shows.
    void _confirm();
    bool showing() const { return is_visible(); }
    const ResultSheet &spec() const { return spec_; }
    const std::deque<ResultSheet> &_queue() const { return queue_; }

protected:
    bool input_event(const InputEvent &e) override;

private:
    void _start(ResultSheet sheet);
    void _fill_rows();

    ScreenHost *host_;
    ResultSheet spec_;
    std::deque<ResultSheet> queue_;
    Label *title_ = nullptr;
    Label *name_ = nullptr;
    Label *sub_ = nullptr;
    Label *badge_ = nullptr;
    HBoxContainer *rows_ = nullptr;
    Button *bonus_ = nullptr;
    bool closing_ = false;
};

namespace reward_reveal {
inline constexpr const char *NODE_NAME = RewardRevealSheet::NODE_NAME;

struct Outcome {
    std::string_view key, title;
    Color color;
};
inline constexpr std::array<Outcome, 8> OUTCOMES = {{
    {"victory", "VICTORY", Color::bytes(0xff, 0xd2, 0x3a)},
    {"clear", "CLEAR", Color::bytes(0xff, 0xd2, 0x3a)},
    {"rewards", "REWARDS", Color::bytes(0xff, 0xd2, 0x3a)},
    {"claimed", "REWARDS", Color::bytes(0xff, 0xd2, 0x3a)},
    {"level_up", "LEVEL UP", Color::bytes(0x9b, 0xe3, 0x7a)},
    {"promoted", "PROMOTED", Color::bytes(0xff, 0xd2, 0x3a)},
    {"defeat", "DEFEAT", Color::bytes(0xdd, 0x65, 0x56)},
    {"abandoned", "RETREAT", Color::bytes(0xb7, 0xb8, 0xb3)},
}};
// The outcome's banner; an unknown key shows as "rewards".
const Outcome &outcome(std::string_view key);

// The art of the wallet keys a sheet knows by type.
struct WalletIcon {
    std::string_view type, path;
};
inline constexpr std::array<WalletIcon, 13> ICONS = {{
    {"gold", "assets/presentation/ui/icons_px/currency_gold.png"},
    {"xp", "assets/presentation/icons/currency_exp.png"},
    {"exp", "assets/presentation/icons/currency_exp.png"},
    {"diamond", "assets/presentation/ui/icons_px/currency_diamond.png"},
    {"diamonds", "assets/presentation/ui/icons_px/currency_diamond.png"},
    {"ash_iron", "assets/presentation/ui/icons_px/currency_iron.png"},
    {"cubes", "assets/presentation/icons/soul_splinter_v2.png"},
    {"soul_splinter", "assets/presentation/icons/soul_splinter_v2.png"},
    {"dice", "assets/presentation/icons/oath_sigil.png"},
    {"wyrm_cinder", "assets/presentation/icons/wyrm_cinder.png"},
    {"wyrmheart_ash", "assets/presentation/icons/wyrmheart_ash.png"},
    {"essence_pale", "assets/presentation/ui/icons_px/currency_essence.png"},
    {"lantern_oil", "assets/presentation/icons/lantern_oil.png"},
}};

// Shows the sheet over the host (closing the docked chat first), or queues it while one shows.
RewardRevealSheet *present(ScreenHost &host, ResultSheet sheet);
// Builds the hidden sheet on the host when it has none.
RewardRevealSheet *prebuild(ScreenHost &host);
// The host's sheet, or none; `is_open`: it is showing.
RewardRevealSheet *sheet(const ScreenHost &host);
bool is_open(const ScreenHost &host);
// One row {type, amount} per known wallet key with an amount above 0, in the record's order;
// "cubes" is reported as "soul_splinter".
List rows_from_wallet(const Dict &wallet);
// The art path of a reward row: its `icon` when not empty, else the sheet's art for its type, else
// "". `game` may be absent.
std::string icon_for(const GameState *game, const Dict &row);
} // namespace reward_reveal
