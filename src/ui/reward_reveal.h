#pragma once
// The reward sheet: the one full-screen layer that shows what the player has just received or how a
// fight ended. Any screen hands it a result sheet through `present`; sheets that arrive while one is
// held (shown, or hidden behind a tile's detail window) wait in its queue and follow one by one. The
// banner fades in, the tiles pop in one after another and count up, gold and diamonds fly to the HUD,
// and the buttons enable once everything has landed; a tap skips to the end. Confirming (the button
// or the back request, `_confirm`) runs the sheet's `on_close`, then the next sheet starts. A sheet
// that announces an opened pack wears the purchase look (framed, ribboned, a chest and a gold
// CONFIRM). The sheet is built once per host and reused; its tiles come from a pool that only grows.
// Time moves only through `advance` (the per-frame handler calls it), so a test or a shot can stop it
// at an exact moment; the arithmetic lives in reward_reveal_timeline.
//
// The same module keeps the small helpers other screens use on their own.

#include "base/json.h"
#include "engine/node.h"
#include "engine/texture.h"
#include "engine/widgets.h"
#include "ui/reward_reveal_timeline.h"

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GameState;
class GridContainer;
class HBoxContainer;
class MarginContainer;
class PanelContainer;
class ScreenHost;
class StyleBoxFlat;
class VBoxContainer;

// What a result screen shows; every field is optional.
struct ResultSheet {
    // "victory", "clear", "rewards", "claimed", "level_up", "promoted", "defeat", "abandoned".
    std::string outcome = "rewards";
    // The caller's tag: "offer_opened" selects the purchase look; it also names the sheet in logs.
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
    // `sub` is a player's or opponent's name: shown as written, never translated.
    bool sub_is_name = false;
    // Replaces the outcome's icon in the banner.
    std::string banner_icon;
    // The confirm caption; empty: "Confirm", or "CONFIRM" in the purchase look.
    std::string ok_text;
    bool purchase = false;
    // The node whose work `on_close` and the bonus do: when it has gone by then, they are not called.
    std::optional<NodeRef> owner;
    // Whatever the callbacks need kept alive as long as the sheet is.
    std::shared_ptr<void> keep;
};

class RewardRevealSheet : public Control {
public:
    static constexpr const char *NODE_NAME = "RewardReveal";
    // Above the host's windows (100) and below the defeat panel (125).
    static constexpr int Z = 120;
    static constexpr Color FILL{0.02f, 0.015f, 0.01f, 0.88f};
    static constexpr Color PANEL = Color::bytes(0x2e, 0x22, 0x19);
    // The reward panel and its rim, in the normal look.
    static constexpr Color PANEL_FILL{0.07f, 0.05f, 0.04f, 0.97f};
    static constexpr Color PANEL_RIM = Color::bytes(0x6e, 0x52, 0x35);
    // Tiles: made with the sheet, more only for a larger sheet.
    static constexpr int POOL = 15;
    static constexpr Vec2 TILE{116, 134};
    static constexpr float ART = 78, ART_SMALL = 60;
    static constexpr float RIM = 3;
    static constexpr int AMOUNT_FONT = 22;
    static constexpr int NO_LIMIT = 1048576;
    static constexpr Vec2 OK_SIZE{220, 64};
    static constexpr Vec2 SHORTCUT_SIZE{150, 56};
    // The purchase look.
    static constexpr Vec2 P_TILE{134, 133};
    static constexpr float P_TILE_GAP = 30;
    static constexpr float P_FRAME_W = 660;
    static constexpr Vec2 P_RIBBON{554, 135};
    static constexpr float P_RIBBON_H = 110;
    static constexpr float RIBBON_TEXT_W = 320;
    static constexpr Vec2 P_CHEST{608, 376};
    static constexpr float P_CHEST_ART = 222;
    static constexpr float P_PANEL_W = 500;
    static constexpr Vec2 P_OK{297, 75};
    static constexpr float NAME_W = 152, NAME_CELL_MAX = 172;
    static constexpr Color P_TILE_RIM = Color::bytes(0x6e, 0x5a, 0x44);

    explicit RewardRevealSheet(ScreenHost &host);
    ~RewardRevealSheet() override;

    // Shows `sheet` now, or queues it while one is held.
    void present(ResultSheet sheet);
    // Closes the shown sheet with the "confirm" cue: its `on_close` runs, then the next sheet shows.
    void _confirm();
    // Closes with the bonus's own call instead of `on_close`.
    void _take_bonus();
    // A shortcut: closes without a callback, then goes where the id leads.
    void _go(const std::string &id);
    // A tap on tile `index`: skips the reveal, or once complete opens the reward's detail window.
    void _tile_tap(int index);
    // Shows the inspected sheet again, as it was.
    void _reshow();

    // The timeline: one step, and the jump to the end.
    void advance(double dt);
    void skip();

    bool showing() const { return is_visible(); }
    // A sheet is shown or waits behind a detail window.
    bool held() const { return held_; }
    bool inspecting() const { return held_ && !is_visible(); }
    const ResultSheet &spec() const { return spec_; }
    const std::deque<ResultSheet> &_queue() const { return queue_; }
    const reveal_timeline::SheetTimes &times() const { return times_; }
    double elapsed() const { return times_.elapsed; }
    double end_time() const { return times_.end; }
    bool complete() const { return times_.complete; }
    bool _purchase() const { return purchase_; }
    int pool_size() const { return int(pool_.size()); }
    int flyer_count() const { return int(flyers_.size()); }
    // The tile controls of the shown sheet, in row order.
    std::vector<Control *> tile_nodes() const;
    // The number a tile shows, its art's side, whether it glows.
    struct TileView {
        std::string amount;
        float art = 0;
        bool glow = false;
        int max_chars = 0;
        bool short_form = false;
    };
    TileView tile_view(int index) const;

protected:
    bool input_event(const InputEvent &e) override;
    void process(double dt) override;
    void on_resized() override;

private:
    struct Tile;
    struct Flyer;
    void _build();
    void _make_ribbon();
    void _start(ResultSheet sheet);
    void _finish(std::function<void()> callback, bool owned_callback);
    void _fill_tile(Tile &tile, int index, const Dict &row);
    void _fit_amount(Tile &tile);
    std::string _amount_text(const Tile &tile, double shown) const;
    void _build_shortcuts(bool on);
    void _set_purchase(bool on, const List &rewards);
    void _build_names(const List &rewards);
    void _layout_rays();
    void _apply(const reveal_timeline::Step &step, bool fly = true);
    void _show_tiles();
    void _spawn_flyers(Tile &tile);
    void _step_flyers();
    void _clear_flyers();
    Vec2 _target_for(std::string_view type) const;
    bool _low_fx() const;
    void _cue(std::string_view cue);
    Tile &_pool_tile(int index);

    ScreenHost *host_;
    ResultSheet spec_;
    std::deque<ResultSheet> queue_;
    reveal_timeline::SheetTimes times_;
    std::vector<std::unique_ptr<Tile>> pool_;
    std::vector<Tile *> tiles_;
    std::vector<std::unique_ptr<Flyer>> flyers_;
    bool held_ = false;
    bool purchase_ = false;
    bool closing_ = false;
    std::vector<TextureRegion> rays_frames_;

    CanvasItem *rays_ = nullptr;
    VBoxContainer *column_ = nullptr;
    Control *ribbon_ = nullptr;
    Label *ribbon_title_ = nullptr;
    HBoxContainer *banner_ = nullptr;
    TextureRect *banner_icon_ = nullptr;
    Label *title_ = nullptr;
    Label *sub_ = nullptr;
    Label *badge_ = nullptr;
    Control *chest_area_ = nullptr;
    Control *chest_art_ = nullptr;
    PanelContainer *panel_ = nullptr;
    std::shared_ptr<StyleBoxFlat> panel_style_;
    Label *kept_ = nullptr;
    GridContainer *grid_ = nullptr;
    HBoxContainer *names_ = nullptr;
    Control *purchase_gap_ = nullptr;
    HBoxContainer *actions_ = nullptr;
    Button *ok_ = nullptr;
    Button *bonus_ = nullptr;
    HBoxContainer *shortcuts_ = nullptr;
    Control *flyer_layer_ = nullptr;
    Control *frame_ = nullptr;
    MarginContainer *drop_ = nullptr;
};

namespace reward_reveal {
inline constexpr const char *NODE_NAME = RewardRevealSheet::NODE_NAME;
inline constexpr std::string_view RAYS = "assets/presentation/fx/summon_reveal_v1/rays.png";
inline constexpr std::string_view GLYPHS = "assets/presentation/ui/icons_px/";
inline constexpr std::string_view RIBBON_ART = "assets/presentation/icons/events/rewards_ribbon.png";
inline constexpr std::string_view CHEST_ART = "assets/presentation/icons/events/flow_reveal_chest.png";

struct Outcome {
    std::string_view key, title;
    Color color;
    std::string_view icon, sound;
    bool negative = false;
};
inline constexpr std::array<Outcome, 8> OUTCOMES = {{
    {"victory", "VICTORY", Color::bytes(0xff, 0xd2, 0x3a), "glyph_seal.png", "stage_clear"},
    {"clear", "CLEAR", Color::bytes(0xff, 0xd2, 0x3a), "glyph_seal.png", "stage_clear"},
    {"rewards", "REWARDS", Color::bytes(0xff, 0xd2, 0x3a), "glyph_claim.png", "reward"},
    {"claimed", "REWARDS", Color::bytes(0xff, 0xd2, 0x3a), "glyph_claim.png", "chest"},
    {"level_up", "LEVEL UP", Color::bytes(0x9b, 0xe3, 0x7a), "glyph_character.png", "level_up"},
    {"promoted", "PROMOTED", Color::bytes(0xff, 0xd2, 0x3a), "glyph_seal.png", "upgrade"},
    {"defeat", "DEFEAT", Color::bytes(0xdd, 0x65, 0x56), "encounter_skull.png", "defeat", true},
    {"abandoned", "RETREAT", Color::bytes(0xb7, 0xb8, 0xb3), "glyph_retry.png", "defeat", true},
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
// The rarity a row of a type has when it names none; every other type is "Common".
struct TypeRarity {
    std::string_view type, rarity;
};
inline constexpr std::array<TypeRarity, 11> DEFAULT_RARITY = {{
    {"diamond", "Rare"},
    {"diamonds", "Rare"},
    {"skill", "Rare"},
    {"weapon", "Rare"},
    {"accessory", "Rare"},
    {"spirit", "Epic"},
    {"mantle", "Epic"},
    {"class_ticket", "Epic"},
    {"ember_key", "Epic"},
    {"skill_ticket", "Great"},
    {"grove_ticket", "Great"},
}};
// A row of one of these with amount exactly 1 shows no number.
inline constexpr std::array<std::string_view, 5> SINGLE = {"skill", "spirit", "weapon", "accessory",
                                                           "mantle"};

// Shows the sheet over the host (closing the docked chat first), or queues it while one is held.
RewardRevealSheet *present(ScreenHost &host, ResultSheet sheet);
// Builds the hidden sheet on the host when it has none.
RewardRevealSheet *prebuild(ScreenHost &host);
// The host's sheet, or none; `is_open`: it is showing.
RewardRevealSheet *sheet(const ScreenHost &host);
bool is_open(const ScreenHost &host);
// One row {type, amount} per wallet key the sheet or the reward rows know, with an amount above 0,
// in the record's order; "cubes" is reported as "soul_splinter".
List rows_from_wallet(const Dict &wallet);
// The art path of a reward row: its `icon` when it is a packaged path, else the sheet's art for its
// type, else the reward rows' art (`offers::reward_icon`). `game` may be absent.
std::string icon_for(const GameState *game, const Dict &row);
// The row's rarity tier: its `rarity` when given (an unknown name is 0), else its type's default.
int tier_of(const Dict &row);
// The sheet's number text: "∞" when not finite, a negative as 0, whole and grouped below 100,000,
// the short form from there on; `fmt_short` always abbreviates.
std::string fmt(double value);
std::string fmt_short(double value);
// The width of one name cell under the purchase look's tiles: the widest word of the names, upper
// case at size 16 plus 6, between 152 and 172; 152 without a font.
float name_cell(const Node &near, const std::vector<std::string> &names);
} // namespace reward_reveal
