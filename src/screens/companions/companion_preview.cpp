/*
 * Plays a sprite sheet in a fixed order: configure checks a texture against its metadata and
 * resets the animation, process turns elapsed time into a frame number, and draw copies that
 * frame's cell into a centred square. The sheet, grid and speed change together in configure, so
 * process and draw can trust them without checking again. Until a sheet is accepted, both return
 * early.
 */
#include "screens/companions/companion_preview.h"

#include "combat/combat_state.h"
#include "engine/canvas.h"
#include "game/game_state.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"

#include <cmath>
#include <optional>

namespace {

// A whole number in `lo`..`hi` from the metadata, `def` when absent; none when present and not one.
std::optional<int> preview_whole(const Dict &metadata, std::string_view key, int def, int lo, int hi) {
    const Value *v = metadata.if_contains(key);
    if (!v)
        return def;
    // Range and wholeness are tested on the double, before the cast, so 4.5 or a huge number is
    // refused rather than cut or overflowed.
    const std::optional<double> n = json::finite_of(v);
    if (!n || *n != std::floor(*n) || *n < lo || *n > hi)
        return std::nullopt;
    return int(*n);
}

} // namespace

CompanionPreview::CompanionPreview(std::string name, ScreenHost *host)
    : Control(std::move(name)), host_(host) {
    set_mouse_filter(MouseFilter::Ignore);
    set_filter(FilterMode::Nearest);
    set_process(true);
}

bool CompanionPreview::configure(TextureRef texture, const Dict &metadata) {
    if (!texture)
        return false;
    const std::optional<int> frames = preview_whole(metadata, "frames", 4, 1, MAX_FRAMES);
    const std::optional<int> columns = preview_whole(metadata, "columns", 4, 1, MAX_COLUMNS);
    const std::optional<int> cell = preview_whole(metadata, "frame_size", 64, MIN_CELL, MAX_CELL);
    double fps = 4.0;
    if (const Value *v = metadata.if_contains("fps")) {
        const std::optional<double> n = json::finite_of(v);
        if (!n)
            return false;
        fps = *n;
    }
    // Everything is read into locals first, so a refusal at any point leaves the playing sheet and
    // its age as they were.
    if (!frames || !columns || !cell || !(fps > 0.0) || fps > MAX_FPS)
        return false;
    // Rounds up, so a part-filled last row counts: 10 frames in 4 columns give 13 / 4 = 3 rows,
    // and with cells of 64 the texture must be 256 by 192.
    const int rows = (*frames + *columns - 1) / *columns;
    if (texture->width() != *columns * *cell || texture->height() != rows * *cell)
        return false;
    sheet_ = std::move(texture);
    frames_ = *frames;
    columns_ = *columns;
    cell_ = *cell;
    fps_ = fps;
    age_ = 0.0;
    frame_index_ = 0;
    redraw();
    return true;
}

bool CompanionPreview::held() const {
    const auto *host = host_.as<ScreenHost>();
    if (!host)
        return false;
    if (host->session().suspended())
        return true;
    const GameState *game = host->session().game();
    return game && game->combat().paused;
}

void CompanionPreview::process(double dt) {
    // Held time is not added to the age, so play resumes from the frame where it stopped.
    if (!sheet_ || held() || !std::isfinite(dt) || dt <= 0.0)
        return;
    age_ += dt;
    // The age grows without wrapping, so the step count is taken in 64 bits before the modulo: 1.3
    // s at 4 fps is step 5, which is frame 1 of 4.
    const int frame = int(int64_t(std::floor(age_ * fps_)) % frames_);
    if (frame != frame_index_) {
        frame_index_ = frame;
        redraw();
    }
}

void CompanionPreview::redraw() {
    ++redraws_;
    queue_redraw();
}

Rect2 CompanionPreview::target_rect() const {
    // Whole-pixel side and offsets keep the texels even: a 101 by 130 widget gives side 101 at (0,
    // 14).
    const float side = std::floor(std::min(size().x, size().y));
    return Rect2(std::floor((size().x - side) / 2), std::floor((size().y - side) / 2), side, side);
}

Rect2 CompanionPreview::source_rect(int frame) const {
    const float c = float(cell_);
    // Cells run left to right, then down: frame 5 in 4 columns of 64 starts at (64, 64).
    return Rect2(float(frame % columns_) * c, float(frame / columns_) * c, c, c);
}

void CompanionPreview::draw(Canvas &canvas) {
    if (!sheet_)
        return;
    last_target_ = target_rect();
    last_source_ = source_rect(frame_index_);
    canvas.draw_texture_region(sheet_, last_target_, last_source_);
}
