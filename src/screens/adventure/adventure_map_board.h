#pragma once
// The adventure map's drawn land under its markers: the terrain cut from a fixed piece of map art
// (or, when no terrain picture ships, a plain procedural land), two drifting fog layers, pulsing
// ember lights, a frame, and the road and the markers' spurs drawn as rows of embers. It only draws:
// touches pass through it to the markers, and everything is clipped to its rectangle. It knows
// nothing of the game; the map screen gives it the road, the lights, the spurs and the view.
//
// Its own picture is the terrain and the embers; the fog, the lights and the frame are children
// that animate by themselves, so a redraw never repaints them.

#include "engine/control.h"
#include "engine/texture.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class AdventureMapBoard : public Control {
public:
    static constexpr const char *ART = "assets/presentation/map_v2/";
    static constexpr Vec2 ART_SIZE{384, 640};
    static constexpr const char *LAND = "assets/presentation/map_v2/map_land.png";
    static constexpr const char *FOG = "assets/presentation/map_v2/map_fog.png";
    static constexpr const char *FRAME = "assets/presentation/map_v2/map_frame.png";
    static constexpr const char *EMBER = "assets/presentation/map_v2/path_ember.png";
    static constexpr const char *FALLBACK_LAND = "assets/presentation/ui/adventure_map_terrain_v01.png";
    static constexpr Color BACKGROUND = Color::bytes(0x15, 0x1e, 0x20);
    static constexpr Color OUTLINE = Color::bytes(0xb3, 0x9a, 0x66);
    static constexpr float EMBER_SPACING = 24;
    static constexpr float FOG_FACTORS[2] = {0.35f, 0.18f};
    static constexpr double FOG_DRIFT_SECONDS[2] = {48.0, 75.0};

    // The board's pictures; any may be missing.
    struct Art {
        TextureRef land, fog, frame, ember;
    };
    // The pictures through the host's packaged-picture look-up: the terrain, else the fallback file.
    static Art load_art(const std::function<TextureRef(std::string_view)> &picture);

    explicit AdventureMapBoard(Art art, std::string name = "AdventureGeography");

    // Set by the owner: `lights` before the board enters the screen, the rest at any time (the
    // owner asks for the redraw).
    bool show_story_path = false;
    std::vector<Vec2> route;
    std::vector<Vec2> lights;
    std::vector<std::vector<Vec2>> spurs;

    float art_scale() const { return art_scale_; }
    Vec2 art_crop() const { return art_crop_; }
    // An art point on the board.
    Vec2 to_board(Vec2 art_point) const { return art_point * art_scale_ - art_crop_; }
    void set_view(float scale, Vec2 crop);
    // Moves only the fog layers, each by its own share of the scroll.
    void set_parallax(float scroll);

    // One ember of a row: its centre on the board and whether its count along the row is even.
    struct Ember {
        Vec2 at;
        bool even = false;
    };
    // Embers every 24 px along a polyline of board points, the spacing running on across joins.
    static std::vector<Ember> embers_along(std::span<const Vec2> points);
    // A fog layer's height for a scroll value, and its drift across after `seconds` (tile: the fog
    // picture's width).
    static float fog_y(int layer, float tile, float scroll);
    static float fog_drift_x(int layer, float tile, double seconds);

    // The plain land drawn where no terrain picture ships, at a board size, cell by cell.
    static Image procedural_land(Vec2 size);

    // How many times the board recorded its picture.
    int redraws() const { return redraws_; }

protected:
    void draw(Canvas &canvas) override;
    void notification(Notice notice) override;
    void on_resized() override;

private:
    void enter();
    void relayout();
    void draw_land(Canvas &canvas);
    void draw_embers(Canvas &canvas, std::span<const Vec2> polyline) const;

    Art art_;
    float art_scale_ = 1;
    Vec2 art_crop_;
    float parallax_ = 0;
    bool entered_ = false;
    int redraws_ = 0;
    std::vector<Control *> fog_layers_;
    std::vector<Control *> glows_;
    TextureRef land_picture_;
    Vec2 land_size_;
};
