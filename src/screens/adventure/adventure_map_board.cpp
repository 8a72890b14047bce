/*
 * Draws the map's ground, story road and drifting fog, with pulsing lights and a frame on top.
 * Entering the tree builds the fog, light and frame children once; draw() paints the ground and
 * the road embers directly. View and size changes meet in relayout(), which places the children
 * again and asks for a redraw, while parallax moves only the fog. Points on the map are held in
 * art coordinates and pass through to_board() before use. Each picture may be missing, and the fog
 * picture also decides whether lights and frame exist.
 */
#include "screens/adventure/adventure_map_board.h"

#include "engine/canvas.h"
#include "engine/widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double BOARD_PI = 3.14159265358979323846;
constexpr Color EMBER_EVEN{1, 1, 1, 0.95f};
constexpr Color EMBER_ODD{1, 0.8f, 0.62f, 0.7f};
// The colour of an ember drawn without its picture.
constexpr Color EMBER_DISC = Color::bytes(0xff, 0xb0, 0x5a);
constexpr Color GLOW_BRIGHT{1.4f, 1.1f, 0.8f, 1.0f};
constexpr Color GLOW_DIM{1.0f, 0.8f, 0.6f, 0.55f};

// A fog tile layer drifting across by itself; its height follows the board's parallax.
class BoardFogLayer : public TextureRect {
public:
    BoardFogLayer(int layer, float tile)
        : TextureRect("MapFog" + std::to_string(layer)), layer_(layer), tile_(tile) {
        set_process(true);
    }
    void restart() {
        elapsed_ = 0;
        // Only x is reset here; y is read back from the current position, so the caller must have
        // set it first.
        set_position(Vec2(AdventureMapBoard::fog_drift_x(layer_, tile_, 0), position().y));
    }

protected:
    void process(double dt) override {
        // Wrapping at the layer's own period keeps the clock small, and the jump back to 0 moves
        // the tiling by exactly one tile, which looks the same.
        elapsed_ = std::fmod(elapsed_ + dt, AdventureMapBoard::FOG_DRIFT_SECONDS[layer_]);
        set_position(Vec2(AdventureMapBoard::fog_drift_x(layer_, tile_, elapsed_), position().y));
    }

private:
    int layer_;
    float tile_;
    double elapsed_ = 0;
};

// An ember light pulsing on its own beat, so that the lights of a map never pulse in step.
class BoardLightGlow : public TextureRect {
public:
    explicit BoardLightGlow(Vec2 art_point) : TextureRect("MapLight"), point(art_point) {
        // The half period comes from the light's art point, so it is the same on every build and
        // lies between 0.7 and 1.3 seconds. For (118, 412) the sum is 2138.6, the remainder by 0.6
        // is 0.2, and a full pulse takes 1.8 seconds.
        half_ = 0.7 + std::fmod(double(point.x) * 7.3 + double(point.y) * 3.1, 0.6);
        set_process(true);
        set_modulate(GLOW_BRIGHT);
    }
    const Vec2 point;

protected:
    void process(double dt) override {
        elapsed_ = std::fmod(elapsed_ + dt, 2 * half_);
        // A raised cosine: t is 0 at the start, 1 after half_ and 0 again at 2 * half_, so the
        // wrap of elapsed_ makes no visible jump and the first frame continues from GLOW_BRIGHT.
        const float t = float(0.5 - 0.5 * std::cos(BOARD_PI * elapsed_ / half_));
        set_modulate(GLOW_BRIGHT.blended(GLOW_DIM, t));
    }

private:
    double half_ = 1;
    double elapsed_ = 0;
};

// Cell side: whole division when both sides are whole numbers.
float board_cell(float side, int count) {
    // A side of 390 over 32 cells gives 12, not 12.19, so cells stay on whole pixels and the last
    // 6 pixels keep the background.
    if (std::floor(side) == side)
        return float(int64_t(side) / count);
    return side / float(count);
}

} // namespace

AdventureMapBoard::Art
AdventureMapBoard::load_art(const std::function<TextureRef(std::string_view)> &picture) {
    // Pictures that fail to load stay empty and are handled where they are used: painted land,
    // discs for the road embers, a plain outline for the frame.
    Art art;
    art.land = picture(LAND);
    if (!art.land)
        art.land = picture(FALLBACK_LAND);
    art.fog = picture(FOG);
    art.frame = picture(FRAME);
    art.ember = picture(EMBER);
    return art;
}

AdventureMapBoard::AdventureMapBoard(Art art, std::string name)
    : Control(std::move(name)), art_(std::move(art)) {
    set_mouse_filter(MouseFilter::Ignore);
    // The fog layers are larger than the board and hang over its edges, so they must be clipped.
    set_clip_contents(true);
}

void AdventureMapBoard::set_view(float scale, Vec2 crop) {
    art_scale_ = scale;
    art_crop_ = crop;
    relayout();
}

void AdventureMapBoard::set_parallax(float scroll) {
    // Kept even before the fog layers exist, because relayout() needs it to place them.
    parallax_ = scroll;
    if (!art_.fog)
        return;
    const float tile = float(art_.fog->width());
    for (size_t i = 0; i < fog_layers_.size(); ++i)
        fog_layers_[i]->set_position(Vec2(fog_layers_[i]->position().x, fog_y(int(i), tile, scroll)));
}

std::vector<AdventureMapBoard::Ember> AdventureMapBoard::embers_along(std::span<const Vec2> points) {
    std::vector<Ember> out;
    if (points.size() < 2)
        return out;
    // The first ember sits half a spacing in. carry is the distance into the next segment at which
    // the next ember falls, so spacing runs on around corners. Were the spacing 10, segments of 12
    // and 20 would get embers at 5, then at 3 and 13, with 3 carried on.
    float carry = EMBER_SPACING / 2;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Vec2 a = points[i], ab = points[i + 1] - points[i];
        const float length = ab.length();
        float d = carry;
        // A segment of zero length never enters the loop, since carry is not negative, so the
        // division by length cannot be by zero.
        for (; d < length; d += EMBER_SPACING)
            out.push_back({a + ab * (d / length), (out.size() + 1) % 2 == 0});
        carry = d - length;
    }
    return out;
}

float AdventureMapBoard::fog_y(int layer, float tile, float scroll) {
    // Layers are one tile taller than the board and start half a tile above it, so they cover it
    // while the parallax shift stays within half a tile either way.
    return -tile / 2 + scroll * FOG_FACTORS[layer];
}

float AdventureMapBoard::fog_drift_x(int layer, float tile, double seconds) {
    const float t = float(std::fmod(seconds, FOG_DRIFT_SECONDS[layer]) / FOG_DRIFT_SECONDS[layer]);
    // The layers drift in opposite directions between -2 and -1 tiles. With a tile of 256 and a
    // board 300 wide, a layer is 812 wide: at x = -512 its right edge is still at 300, and at -256
    // its left edge is still off the board.
    return layer == 0 ? -2 * tile + tile * t : -tile - tile * t;
}

void AdventureMapBoard::notification(Notice notice) {
    Control::notification(notice);
    if (notice == Notice::Enter && !entered_)
        enter();
}

void AdventureMapBoard::on_resized() {
    // Before entering there are no children to place; enter() ends with its own relayout().
    if (entered_)
        relayout();
}

void AdventureMapBoard::enter() {
    // Guards against a second set of children when the board leaves the tree and enters again. The
    // lights are read only in this pass, so they must be filled in beforehand.
    entered_ = true;
    // Without fog the board is only terrain, road and outline.
    if (art_.fog) {
        const float tile = float(art_.fog->width());
        const Color tints[2] = {Color(0.78f, 0.74f, 0.70f, 0.13f), Color(0.55f, 0.50f, 0.48f, 0.10f)};
        for (int i = 0; i < 2; ++i) {
            auto *fog = make_child<BoardFogLayer>(i, tile);
            fog->set_texture(art_.fog);
            fog->set_stretch_mode(StretchMode::Tile);
            fog->set_ignore_texture_size(true);
            fog->set_filter(FilterMode::Nearest);
            fog->set_mouse_filter(MouseFilter::Ignore);
            fog->set_modulate(tints[i]);
            if (i == 1)
                fog->set_flip(true, true);
            fog_layers_.push_back(fog);
        }
        for (Vec2 p : lights) {
            auto *glow = make_child<BoardLightGlow>(p);
            glow->set_texture(art_.ember);
            glow->set_ignore_texture_size(true);
            glow->set_mouse_filter(MouseFilter::Ignore);
            glow->set_size(Vec2(14, 19));
            glow->set_pivot(Vec2(7, 9.5f));
            glows_.push_back(glow);
        }
        if (art_.frame) {
            auto *frame = make_child<NinePatchRect>("MapFrame");
            frame->texture = art_.frame;
            frame->patch_margins = Sides(64);
            frame->set_filter(FilterMode::Nearest);
            frame->set_mouse_filter(MouseFilter::Ignore);
            frame->set_anchors_preset(LayoutPreset::FullRect);
            frame->changed();
        }
    }
    relayout();
}

void AdventureMapBoard::relayout() {
    queue_redraw();
    // glows_ and fog_layers_ hold only what enter() put there, which is what makes the downcasts
    // here valid.
    for (Control *glow : glows_)
        glow->set_position(to_board(static_cast<BoardLightGlow *>(glow)->point) - glow->size() * 0.5f);
    if (!art_.fog)
        return;
    const float tile = float(art_.fog->width());
    for (size_t i = 0; i < fog_layers_.size(); ++i) {
        auto *fog = static_cast<BoardFogLayer *>(fog_layers_[i]);
        fog->set_size(Vec2(size().x + 2 * tile, size().y + tile));
        fog->set_position(Vec2(-tile, fog_y(int(i), tile, parallax_)));
        // Must follow the line that sets y, as restart() keeps it. Every relayout therefore starts
        // the drift over.
        fog->restart();
    }
}

void AdventureMapBoard::draw(Canvas &canvas) {
    ++redraws_;
    const Vec2 s = size();
    canvas.draw_rect(Rect2(Vec2(), s), BACKGROUND);
    if (art_.land)
        canvas.draw_texture_rect(art_.land, Rect2(-art_crop_, ART_SIZE * art_scale_));
    else
        draw_land(canvas);
    if (show_story_path) {
        draw_embers(canvas, route);
        for (const std::vector<Vec2> &spur : spurs)
            draw_embers(canvas, spur);
    }
    // The frame child needs both the fog and the frame picture; lacking either, this outline
    // stands in.
    if (!find_child("MapFrame"))
        canvas.draw_rect(Rect2(3, 3, s.x - 6, s.y - 6), OUTLINE, false, 2);
}

Image AdventureMapBoard::procedural_land(Vec2 size) {
    // At least one pixel each way, so a board without a size still yields a valid image.
    Image img(std::max(1, int(std::ceil(size.x))), std::max(1, int(std::ceil(size.y))), BACKGROUND);
    const float cw = board_cell(size.x, 32), ch = board_cell(size.y, 44);
    auto fill = [&](float x, float y, float w, float h, Color c) {
        // Both edges are rounded, rather than the width, so neighbouring rectangles share an edge
        // without gaps.
        const int l = int(std::lround(x)), t = int(std::lround(y));
        img.fill_rect(Rect2i{l, t, int(std::lround(x + w)) - l, int(std::lround(y + h)) - t}, c);
    };
    auto cell = [&](float x, float y, float w, float h, Color c) { fill(x * cw, y * ch, w * cw, h * ch, c); };
    for (int y = 0; y < 44; ++y) {
        // Integer division makes the coasts step. Row 23 runs from cell 5 to 29, while row 0
        // starts at 8 and ends at 28.
        const int coast = 4 + std::abs(y - 23) / 7;
        const int east = 30 - std::abs(y - 15) / 9;
        for (int x = coast + 1; x < east; ++x) {
            // A fixed hash of the cell picks one of three ground tones, so the same size always
            // paints the same land.
            const int n = std::abs(x * 17 + y * 29 + x * y * 3) % 11;
            const Color c = n < 4   ? Color::bytes(0x44, 0x3f, 0x31)
                            : n < 8 ? Color::bytes(0x38, 0x3b, 0x30)
                                    : Color::bytes(0x4d, 0x47, 0x36);
            fill(x * cw, y * ch, cw + 1, ch + 1, c);
        }
    }
    for (int y = 6; y <= 39; ++y) {
        const float x = 15 + std::floor(std::sin(y * 0.32f) * 4);
        cell(x, float(y), 1.3f, 1, Color::bytes(0x23, 0x3b, 0x3a));
    }
    // Three rows of four, at x 5, 7, 9 and 11 and y 8, 12 and 16; each dark strip is 3 cells wide
    // and overlaps the next by one.
    for (int i = 0; i < 12; ++i) {
        const float x = float(5 + (i % 4) * 2), y = float(8 + (i / 4) * 4);
        cell(x, y, 3, 1, Color::bytes(0x24, 0x2a, 0x27));
        cell(x + 1, y - 1, 1, 1, Color::bytes(0x62, 0x5b, 0x45));
    }
    for (int i = 0; i < 22; ++i)
        cell(float(6 + (i * 7) % 18), float(25 + (i * 3) % 14), 1, 1.4f, Color::bytes(0x23, 0x37, 0x2f));
    return img;
}

void AdventureMapBoard::draw_land(Canvas &canvas) {
    // The land only changes with the board's size: painted once into a picture, drawn as one.
    if (!land_picture_ || land_size_ != size()) {
        land_size_ = size();
        land_picture_ = Texture::create(procedural_land(size()));
    }
    canvas.draw_texture_rect(
        land_picture_, Rect2(Vec2(), Vec2(float(land_picture_->width()), float(land_picture_->height()))));
}

void AdventureMapBoard::draw_embers(Canvas &canvas, std::span<const Vec2> polyline) const {
    // Converted before spacing, so the gap between embers is measured on the board and a larger
    // view scale gives more embers, not wider gaps.
    std::vector<Vec2> points;
    points.reserve(polyline.size());
    for (Vec2 p : polyline)
        points.push_back(to_board(p));
    for (const Ember &e : embers_along(points)) {
        const Color tint = e.even ? EMBER_EVEN : EMBER_ODD;
        // A bare root without the ember picture still shows the road.
        if (art_.ember)
            canvas.draw_texture_rect(art_.ember, Rect2(e.at - Vec2(5, 7), Vec2(10, 14)), tint);
        else
            canvas.draw_ellipse(e.at, Vec2(5, 7), EMBER_DISC * tint, 12);
    }
}
