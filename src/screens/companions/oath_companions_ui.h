#pragma once
// The companions page of the allies route: the COMPANION, BEAST and SPIRIT pills, the strip with
// "Tap a companion", "?" and DUEL (dotted while a duel is ready), and the camp stage where the four
// support companions stand in the order they join. A tap on one opens its support window.
//
// The page keeps nothing of its own; the companion party view it draws from is one per host, made on
// first use (`party`), and shared with the support window's pictures.

#include "base/json.h"
#include "engine/containers.h"
#include "engine/geometry.h"
#include "engine/texture.h"
#include "engine/widgets.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CompanionPartyView;
class GameState;
class Image;
class ResourceCache;
class ScreenHost;

namespace oath_companions_ui {

inline constexpr const char *NAME = "CompanionCamp";
inline constexpr const char *HELP_PAGE = "companions";
// The companions whose ready duel lights the DUEL dot.
inline constexpr std::array<std::string_view, 4> ORDER = {"veyra", "mara_bellwatch", "sera", "neral"};
inline constexpr const char *FRONT_DIR = "assets/presentation/companions/front/";
inline constexpr const char *BACKDROP = "assets/presentation/menu_backdrops/ally_camp_stage.png";
// The backdrop's top rows are its frame, never shown.
inline constexpr int BACKDROP_HIDDEN_ROWS = 14;
inline constexpr Color BACKDROP_TINT{1.0f, 0.96f, 0.9f};
// A companion that has not joined stands as a dark shape.
inline constexpr Color UNJOINED{0.22f, 0.22f, 0.26f, 0.95f};
// A slot: its two lines, the figure and the bar band.
inline constexpr float LINES_H = 64;
inline constexpr float FIGURE_H = 240;
// Where the page has less room, the figure gives way down to this.
inline constexpr float FIGURE_MIN_H = 120;
inline constexpr float BAR_BAND_H = 46;
// Front pictures are drawn for a body this tall in a frame this tall, feet lifted off the bottom.
inline constexpr float FRONT_REFERENCE = 90;
inline constexpr float FRONT_BODY = 89;
inline constexpr float FLOOR_LIFT = 12;
inline constexpr double FRONT_FPS = 4;
inline constexpr double ATLAS_FPS = 5;

// The support companions by the stage that brings each, lowest first.
std::vector<std::string> stage_order();
// Whether any companion of `ORDER` has a duel it can start now.
bool any_duel_ready(GameState &game);

// The level line of a slot: "Lv.%d" once joined, "JOIN" once the companion's stage is first
// cleared, else "STAGE %d"; `text` is the untranslated pattern, `number` what fills it.
enum class LevelKind { Level, Join, Stage };
struct LevelLine {
    LevelKind kind = LevelKind::Stage;
    std::string text;
    int64_t number = 0;
};
LevelLine level_line(const Dict &state, std::string_view id);

// Front pictures: the strip's frames are squares side by side (at least one), its body box the
// union of what is opaque in any frame (the whole frame when all are clear), and its scale moves in
// eighths, never below 1.
int strip_frames(int width, int height);
Rect2 body_box(const Image &strip, int frames);
float front_scale(float figure_height, float body_height);
// The frame shown at `age` seconds.
int frame_at(double age, double fps, int frames);
// The part of a `texture`-sized backdrop that covers `box`: centred across, its bottom on the
// box's bottom, never reaching into the top `hidden_rows`.
Rect2 cover_source(Vec2 texture, Vec2 box, int hidden_rows = BACKDROP_HIDDEN_ROWS);

// The host's shared companion party view, read on first use.
CompanionPartyView &party(ScreenHost &host);
// The page, added to the allies route's page.
void build(ScreenHost &host, VBoxContainer &page);
// The help page "companions".
void details(ScreenHost &host);

// One companion drawn from its worn actor: the front strip, else the front still, else the atlas
// cell of its idle clip; nothing without any. Its clock runs at the picture's rate, redraws only on
// a new frame and stands still while the host is suspended.
class Figure : public Control {
public:
    enum class Source { None, Strip, Atlas };
    Figure(ScreenHost &host, std::string actor, bool joined);
    Source source() const { return source_; }
    int frame() const { return frame_; }
    int frames() const { return frames_; }
    int redraws() const { return redraws_; }
    // Where the current frame lands, in the figure's own coordinates.
    Rect2 dest() const;

protected:
    void process(double dt) override;
    void draw(Canvas &canvas) override;
    void on_resized() override { queue_redraw(); }

private:
    void resolve();
    Rect2 dest_in(Vec2 box) const;
    ScreenHost *host_;
    std::string actor_;
    bool joined_;
    bool resolved_ = false;
    Source source_ = Source::None;
    TextureRef texture_;
    int frames_ = 1;
    double fps_ = FRONT_FPS;
    Rect2 body_;
    float atlas_body_ = 80;
    Vec2 cell_, pivot_;
    int row_ = 0;
    double age_ = 0;
    int frame_ = 0;
    int redraws_ = 0;
};

// The level progress of a joined companion: the passive total's share of its next level, "%d/%d".
std::unique_ptr<ProgressBar> Bar(ScreenHost &host, int64_t passive_total);

} // namespace oath_companions_ui
