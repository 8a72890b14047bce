#pragma once
// The engraving board: each forged soul weapon with a board shows its grid of cells, the gems that
// cover them, the Chaos Ash that forges and raises gems, and the gem pouch. A gem picked in the pouch
// turns a quarter at each further tap and is placed by tapping a board cell; a tap on a covered cell
// lifts that gem back. The screen only shows and calls: every change is an engraving operation, after
// which the window is built again. Before the first board is forged it names the weapon that opens it.
//
// The board looked at, the picked gem and its turn live on the host for the run of the app.

#include "engine/control.h"
#include "engine/texture.h"
#include "equipment/engraving.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GameState;
class ScreenHost;

namespace engraving_ui {

inline constexpr const char *NAME = "EngravingWindow";
inline constexpr const char *TITLE = "ENGRAVING";
inline constexpr std::string_view CELL_ART = "assets/engraving/cell.png";
inline constexpr std::string_view CHAOS_ASH_ART = "assets/engraving/chaos_ash.png";
// Host marks: the shown board's place, the picked gem and its quarter turns.
inline constexpr std::string_view BOARD_MARK = "engraving_board_index";
inline constexpr std::string_view SELECTED_MARK = "engraving_selected";
inline constexpr std::string_view ROT_MARK = "engraving_rot";

// Pure rules of the screen.
// A board place held within the owned boards (0 without any).
int64_t clamp_board(int64_t index, size_t boards);
// Where a gem goes when `tapped` is tapped: the first of its cells (in shape order, at the turn the
// cells were taken at) that can sit on the tapped cell with the whole gem fitting; `fits` judges an
// origin. None when no cell can.
std::optional<engraving::Cell> placement_origin(const std::vector<engraving::Cell> &cells,
                                                engraving::Cell tapped,
                                                const std::function<bool(engraving::Cell)> &fits);
// A bonus fraction as "+12.5%" or "+8%".
std::string pct_text(double fraction);
// A gem's value as the player reads it: accuracy and dodge whole with their hit or dodge suffix, the
// health regeneration per second, every other stat as a percent.
std::string gem_value_text(GameState *game, std::string_view stat, double value);
// The board's bonus line, whole or still to fill.
std::string bonus_line(double atk_bonus, double hp_bonus, bool whole);
// The gem tint: a quarter of the way from white to the rarity's colour.
Color gem_tint(Color rarity);

// Builds or rebuilds the window.
void show(ScreenHost &host);
// Why the board is shut: "Forge %s to open its board." with the soul weapon that opens it.
std::string locked_reason(const GameState &game);

// One gem shape at a rarity and a number of quarter turns, drawn inside its rectangle: each cell the
// rarity's plate with the tinted gem art inset, or drawn squares in the gem's colour without them.
class PieceGlyph : public Control {
public:
    PieceGlyph(const engraving::Rules &rules, std::string shape, int64_t turn, int64_t rarity,
               TextureRef plate = {}, TextureRef gem = {});
    const std::string &shape() const { return shape_; }
    int64_t turn() const { return turn_; }
    int64_t rarity() const { return rarity_; }

protected:
    void draw(Canvas &canvas) override;
    void on_resized() override { queue_redraw(); }

private:
    std::vector<engraving::Cell> cells_;
    std::string shape_;
    int64_t turn_ = 0, rarity_ = 0;
    Color fill_;
    TextureRef plate_, gem_;
};

} // namespace engraving_ui
