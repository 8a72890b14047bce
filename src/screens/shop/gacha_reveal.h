#pragma once
// The grid reveal: a compact reveal for results shown inside a window, a grid of one to three
// columns of square icon cells, each coming in after the one before it with a burst in its rarity's
// colour, then its name and rarity caption. A result window adds the component to its content and
// calls `configure` before the component's first frame; `finished` says every cell is shown. The
// columns follow the room and the density units, laid out again at most once a frame. The timeline
// and the column rule are free functions, so tests check them without a tree.

#include "base/signal.h"
#include "engine/containers.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ContentDB;
class GridContainer;
class Label;
class ResourceCache;
class TextureRect;

namespace gacha_reveal {

inline constexpr const char *NODE_NAME = "GachaReveal";
inline constexpr double STEP = 0.16, STEP_LOW_FX = 0.09;
inline constexpr double GAP_DP = 8, COLUMN_DP = 80, WORD_MARGIN_DP = 8, HOLDER_DP = 64, SPACING_DP = 4;
inline constexpr double ROW_GAP_DP = 12;
inline constexpr double LABEL_SP = 14;
inline constexpr int MAX_COLUMNS = 3;

struct Row {
    std::string name;
    std::string rarity;
    // A skill's icon wins over `texture`.
    std::string skill_id;
    std::string texture;
};

// Puts the density adapter on every button under `surface` and on its "ModalTitle", for the window
// that holds a grid.
void apply_result_density(Control &surface);

// When cell i starts and how long it takes to come in.
double cell_start(int index, bool low_fx);
double cell_duration(std::string_view rarity, bool low_fx);
// The latest end over the cells: when the component finishes by itself.
double finish_time(const std::vector<Row> &rows, bool low_fx);

// A started cell at progress p (0..1).
struct CellLook {
    float icon = 0;
    float text = 0;
    float burst = 0;
};
CellLook cell_look(double p);

// Columns for a grid `room` pixels wide whose widest word needs `widest_word` pixels; dp in pixels.
int columns(double room, double widest_word, double dp);
// Rays of a burst: none in low-effects mode.
int ray_count(int strength, bool reduced);
// The burst's colour: a Mythic burst takes the Immortal colour.
Color burst_tone(std::string_view rarity);

// The burst drawn behind a cell's icon.
class RarityBurst : public Control {
public:
    RarityBurst() : Control("RarityBurst") { set_mouse_filter(MouseFilter::Ignore); }
    Color tone;
    int strength = 0;
    bool reduced = false;
    void set_progress(float p);
    float progress() const { return progress_; }
    // What the last draw recorded, for tests: rays and whether anything was drawn.
    int drawn_rays() const { return drawn_rays_; }

protected:
    void draw(Canvas &canvas) override;

private:
    float progress_ = -1;
    int drawn_rays_ = 0;
};

class GachaReveal : public VBoxContainer {
public:
    explicit GachaReveal(const ContentDB *db = nullptr, ResourceCache *resources = nullptr);

    void configure(const std::vector<Row> &rows, bool reduced);
    void skip();
    Signal<> finished;
    int revealed() const { return revealed_; }
    bool complete() const { return complete_; }
    double elapsed() const { return elapsed_; }
    GridContainer *grid() const { return grid_; }
    // Runs the merged layout pass now; the frame runs it at its end.
    void _layout_grid();
    int layout_passes() const { return layout_passes_; }

protected:
    void process(double dt) override;
    void on_resized() override;

private:
    struct Cell {
        Row row;
        Control *holder = nullptr;
        TextureRect *icon = nullptr;
        Label *name = nullptr, *caption = nullptr;
        RarityBurst *burst = nullptr;
    };
    void _queue_layout();

    const ContentDB *db_;
    ResourceCache *resources_;
    GridContainer *grid_ = nullptr;
    std::vector<Cell> cells_;
    bool low_fx_ = false;
    bool configured_ = false;
    bool complete_ = false;
    bool layout_queued_ = false;
    int revealed_ = 0;
    int layout_passes_ = 0;
    int64_t last_pass_frame_ = -1;
    double elapsed_ = 0;
};

} // namespace gacha_reveal
