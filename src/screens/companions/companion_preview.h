#pragma once
// A square picture that plays a companion's sprite sheet frame by frame. It holds still while its
// host screen is suspended or the host's fight is paused, redraws only when the shown frame
// changes, and draws texel-sharp into the largest whole square that fits it.

#include "base/json.h"
#include "engine/control.h"
#include "engine/texture.h"

#include <string>

class ScreenHost;

class CompanionPreview : public Control {
public:
    static constexpr int MAX_FRAMES = 32, MAX_COLUMNS = 32;
    static constexpr int MIN_CELL = 16, MAX_CELL = 256;
    static constexpr double MAX_FPS = 30.0;
    static constexpr float MIN_SIDE = 128;

    explicit CompanionPreview(std::string name = "CompanionPreview", ScreenHost *host = nullptr);

    // Takes the sheet when it is laid out as the metadata says ("frames", "columns", "frame_size",
    // "fps"; 4, 4, 64 and 4 when left out) and starts it from its first frame; false (and the sheet
    // before kept) when the texture is missing, a value is out of range or not a number, or the
    // texture is not exactly the columns' width and the rows' height.
    bool configure(TextureRef texture, const Dict &metadata);

    const TextureRef &sheet() const { return sheet_; }
    int frames() const { return frames_; }
    int columns() const { return columns_; }
    int cell() const { return cell_; }
    double fps() const { return fps_; }
    double age() const { return age_; }
    int frame_index() const { return frame_index_; }
    // Redraws asked for so far: one per accepted sheet and one per change of frame.
    int redraws() const { return redraws_; }
    // What the last draw took from the sheet and where it put it.
    const Rect2 &last_source() const { return last_source_; }
    const Rect2 &last_target() const { return last_target_; }
    // The square the widget draws into at its current size, and the sheet cell of a frame.
    Rect2 target_rect() const;
    Rect2 source_rect(int frame) const;

protected:
    void process(double dt) override;
    void draw(Canvas &canvas) override;
    Vec2 content_minimum_size() override { return {MIN_SIDE, MIN_SIDE}; }

private:
    bool held() const;
    void redraw();

    NodeRef host_;
    TextureRef sheet_;
    int cell_ = 64;
    int frames_ = 1;
    int columns_ = 1;
    double fps_ = 4.0;
    double age_ = 0.0;
    int frame_index_ = 0;
    int redraws_ = 0;
    Rect2 last_source_;
    Rect2 last_target_;
};
