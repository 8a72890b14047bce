#pragma once
// Where replayed draw lists go. One interface, three backends: SDL on a window's renderer, SDL's
// software renderer over an offscreen surface (headless runs and pixel tests), and a recorder
// that keeps every call for tests. All geometry is triangles (SDL_RenderGeometry), except that the
// SDL backends fill rects of one colour on whole pixels as rects (on the software renderer mostly
// as copies of a strip of their colour, which SDL does several times faster than a fill of part
// rows or a blended fill). The SDL backends also take pictures: a flat style box's triangles are
// filled once into a picture kept by value in a bounded cache and copied from then on, and text
// comes already tinted; the recorder takes the triangles as they were recorded.

#include "engine/canvas.h"
#include "engine/geometry.h"
#include "engine/image.h"
#include "engine/texture.h"

#include <array>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;

// One call of a replayed command, in screen pixels.
struct DrawCall {
    DrawKind kind = DrawKind::Rect;
    std::span<const Vertex> vertices; // positions on screen, final colours
    std::span<const int> indices;     // triangles
    std::span<const Vec2> points;     // the command's defining points on screen (recording only)
    const Texture *texture = nullptr;
    Filter filter = Filter::Linear;
    Rect2 rect;   // the command's rectangle on screen (bounding box under rotation)
    Rect2 source; // texture region in texels; negative size = mirrored
    Color color;  // the command's colour times the multiplier
    BlendMode blend = BlendMode::Normal;
    std::optional<Rect2i> clip;
    int pass = 0; // 0 the picture; 1 and 2 the additive passes of a multiplier above 1 and 2
};

// Render counters of the current frame (texture bytes: every texture resident on the GPU).
struct RenderStats {
    int draw_calls = 0;
    int vertices = 0;
    int items = 0; // drawn nodes
    size_t texture_bytes = 0;
    double render_ms = 0.0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    // The drawable size in pixels.
    virtual Vec2i size() const = 0;
    virtual void begin_frame(Color clear) = 0;
    // Starts a frame the caller covers whole with opaque drawing, so nothing needs clearing.
    virtual void begin_covered_frame(Color clear) { begin_frame(clear); }
    // Whether the caller may leave out what an opaque rect over the whole frame hides: the pixels
    // come out the same, only the calls differ (so the recorder, which keeps calls, does not).
    virtual bool skips_covered() const { return false; }
    virtual void draw(const DrawCall &call) = 0;
    // Shows the frame (a window) or finishes it (offscreen).
    virtual void end_frame() = 0;
    // Uploads a texture ahead of its first draw (render warm-up, upload timing).
    virtual void prepare(const Texture &texture, Filter filter) {
        (void)texture;
        (void)filter;
    }
    // The pixels of the last frame; nullopt when the backend has none.
    virtual std::optional<Image> read_pixels() { return std::nullopt; }
    // Whether draw calls need their defining points filled in.
    virtual bool wants_points() const { return false; }

    // Pictures: a backend that copies pictures faster than it fills triangles takes commands' cached
    // looks and tinted textures (see `DrawCommand`) instead of their triangles.
    virtual bool wants_pictures() const { return false; }
    struct Picture {
        TextureRef texture;
        Rect2 dest; // where it goes on screen, on whole pixels
        // A part of the picture (in texels) that is one colour: filled rather than copied.
        Rect2i core;
        Color core_color;
    };
    // The picture of a command's look: `vertices` and `indices` are its triangles on screen (colours
    // before the multiplier), `rect` its rectangle there, `middle` where the look repeats (see
    // `DrawCommand::look_middle`) and `scale` the screen pixels per unit. Nullopt when the command
    // is drawn from its triangles.
    virtual std::optional<Picture> look_picture(const std::string &look, Vec2 scale, const Rect2 &rect,
                                                const Rect2 &middle, std::span<const Vertex> vertices,
                                                std::span<const int> indices) {
        (void)look, (void)scale, (void)rect, (void)middle, (void)vertices, (void)indices;
        return std::nullopt;
    }

    // Partial frames: whether the last frame's pixels stay until the next, so a frame may redraw
    // only some areas of it. `begin_partial_frame` starts such a frame: each area (screen pixels)
    // is cleared, and the caller draws into the areas only. No areas: the last picture stays. False
    // when it had to start a whole frame instead (cleared all over), which the caller then draws.
    virtual bool keeps_frame() const { return false; }
    virtual bool begin_partial_frame(Color clear, std::span<const Rect2i> areas) {
        (void)areas;
        begin_frame(clear);
        return false;
    }

    bool save_png(const std::string &file);

    RenderStats &stats() { return stats_; }
    const RenderStats &stats() const { return stats_; }

protected:
    // Zeroes the per-frame counters (begin_frame calls it).
    void start_frame_stats();

    RenderStats stats_;
};

class SdlRenderBackend : public RenderBackend {
public:
    // Over an existing renderer (a window's); `owns` destroys it with the backend.
    SdlRenderBackend(SDL_Renderer *renderer, bool owns);
    // SDL's software renderer on an offscreen surface of w x h; null when SDL cannot make one.
    static std::unique_ptr<SdlRenderBackend> software(int width, int height);
    ~SdlRenderBackend() override;

    Vec2i size() const override;
    void begin_frame(Color clear) override;
    void begin_covered_frame(Color clear) override;
    bool skips_covered() const override { return true; }
    void draw(const DrawCall &call) override;
    void end_frame() override;
    void prepare(const Texture &texture, Filter filter) override;
    std::optional<Image> read_pixels() override;
    bool wants_pictures() const override { return pictures_; }
    std::optional<Picture> look_picture(const std::string &look, Vec2 scale, const Rect2 &rect,
                                        const Rect2 &middle, std::span<const Vertex> vertices,
                                        std::span<const int> indices) override;
    // Offscreen, the surface keeps the frame; on a window the frame is drawn into a texture of the
    // window's size that is copied to the window at every end_frame.
    bool keeps_frame() const override { return surface_ != nullptr || frame_kept_; }
    bool begin_partial_frame(Color clear, std::span<const Rect2i> areas) override;

    SDL_Renderer *renderer() const { return renderer_; }
    // Cached looks, tinted text and rects filled on whole pixels on (the default) or off (every
    // command from its triangles, as pixel tests compare).
    void set_pictures(bool on) { pictures_ = on; }
    // The cache of looks, bounded by bytes; pictures drawn in the current frame are never evicted.
    static constexpr size_t DEFAULT_PICTURE_BUDGET = size_t(16) << 20;
    void set_picture_budget(size_t bytes) { picture_budget_ = bytes; }
    size_t picture_bytes() const { return picture_bytes_; }
    size_t picture_count() const { return pictures_by_look_.size(); }
    // Pictures drawn anew so far (cache misses).
    uint64_t pictures_made() const { return pictures_made_; }
    // The strips of one colour that fills are copied from, bounded by bytes.
    static constexpr size_t DEFAULT_STRIP_BUDGET = size_t(4) << 20;
    void set_strip_budget(size_t bytes) { strip_budget_ = bytes; }
    size_t strip_bytes() const { return strip_bytes_; }
    // The renderer lost its textures (a device reset): every GPU copy and cached look is dropped, and
    // made again on next use.
    void textures_lost();
    // Stretched pictures on the software renderer (a backdrop, a sheet's cell, a mid-size sprite)
    // are drawn from a copy stretched once to their size on screen, kept while it is drawn, bounded
    // by bytes (the least recently used go).
    static constexpr size_t DEFAULT_SCALED_BUDGET = size_t(48) << 20;
    static constexpr int64_t SCALED_MIN_PIXELS = 48 * 48;
    void set_scaled_budget(size_t bytes) { scaled_budget_ = bytes; }
    size_t scaled_bytes() const { return scaled_bytes_; }
    size_t scaled_count() const { return scaled_.size(); }
    // Stretched copies made so far (cache misses).
    uint64_t scaled_made() const { return scaled_made_; }
    // An added copy over the offscreen frame is stretched here, straight into the pixels it is added
    // from and only where it shows, as SDL's stretch makes it; on (the default) or off (stretched by
    // SDL into a copy that is read back, as tests compare).
    void set_stretch_added(bool on) { stretch_added_ = on; }
    // Stretched pictures the offscreen frame blended in one pass so far (see `blend_stretched`).
    uint64_t stretched_blends() const { return stretched_blends_; }
    // Fills blended together in one pass so far, each counted (see `land_fills`); on (the default)
    // or off (each fill copied alone, as tests compare).
    uint64_t fused_fills() const { return fused_fills_; }
    void set_fuse_fills(bool on) { fuse_fills_ = on; }
    // Present at end_frame (off for the offscreen surface, whose pixels are read directly).
    void set_present(bool present) { present_ = present; }
    // Frees GPU copies of textures nobody holds any more: at the end of a frame in which a texture
    // went, and every RELEASE_SWEEP_FRAMES frames in case one went unannounced.
    void release_unused();
    static constexpr uint64_t RELEASE_SWEEP_FRAMES = 300;

private:
    struct GpuTexture {
        std::weak_ptr<const Texture> owner;
        SDL_Texture *handle[2] = {nullptr, nullptr};        // by Filter
        Filter mode[2] = {Filter::Nearest, Filter::Linear}; // what each handle filters with now
        size_t bytes = 0;
        bool failed = false; // could not be uploaded: not tried (or logged) again
    };
    SDL_Texture *gpu(const Texture &texture, Filter filter);
    SDL_Texture *white();
    void apply_clip(const std::optional<Rect2i> &clip);
    // Rects on whole pixels in one colour are filled, which the software renderer does far faster
    // than it rasterises their triangles; false when the call is not such rects.
    bool fill_rects(const DrawCall &call);
    // An upright quad of one colour whose alpha changes only down its height is filled in bands of
    // rows, one alpha each; the software renderer shades such a quad pixel by pixel, several times
    // slower. False when the call is not such a quad.
    bool fill_vertical_fade(const DrawCall &call);
    // A circle or polygon of one colour is filled row by row as spans of the pixels whose centres
    // lie inside its triangles; the software renderer scans each thin triangle of a fan over its
    // whole bounding box. False when the call is not such a shape, or when its triangles overlap
    // where a translucent colour would show the overlap.
    bool fill_flat_spans(const DrawCall &call);
    // One rect of one colour (RGB) and alpha, on the software renderer mostly as unscaled copies of
    // a strip of the colour.
    void fill(const Rect2i &rect, uint32_t rgb, uint8_t alpha);
    SDL_Texture *strip(uint32_t rgb, bool opaque, int width);
    // Translucent fills of one rect in a row (a window's dim and its panel over the whole screen)
    // are held back and blended in one pass over the offscreen frame, as SDL's copies of their
    // strips would blend them one after the other. Anything else drawn lands them first.
    void blend_strip(const SDL_Rect &rect, uint32_t rgb, uint8_t alpha);
    void land_fills();
    struct HeldFill {
        uint32_t rgb = 0;
        uint8_t alpha = 0;
    };
    static constexpr size_t MAX_HELD_FILLS = 4;
    std::array<HeldFill, MAX_HELD_FILLS> held_fills_{};
    size_t held_count_ = 0;
    Rect2i held_rect_{};
    uint64_t fused_fills_ = 0;
    bool fuse_fills_ = true;
    void drop_strips();
    // Fills triangles on the scratch surface and gives the picture they make over transparency.
    // Where `middle` (picture pixels) repeats both ways, one pixel is filled and the rest copy it.
    std::optional<Image> rasterise(Vec2i size, const Rect2 &middle, std::span<const Vertex> vertices,
                                   std::span<const int> indices);
    void trim_pictures();
    // A textured quad drawn upright from its stretched copy (made now if need be); false when the
    // call is not such a quad or is not worth a copy.
    bool draw_scaled_copy(const DrawCall &call);
    // A stretched texture blended or added over the offscreen frame, sampled and blended in one
    // pass as SDL's stretch to a scratch picture and its blit of that would; false when the call is
    // not an upright quad of one colour over that frame.
    bool blend_stretched(const DrawCall &call);
    // A turned textured quad added over the offscreen frame from a copy of it drawn once (each
    // sheet cell its own); false when the call is no such quad or is not worth a copy.
    bool add_turned_copy(const DrawCall &call);
    // Where a stretch samples one pixel's column or row: its first texel and the share of the next,
    // in 128ths.
    struct Tap {
        int index;
        int frac;
    };
    static void linear_taps(int texels, int pixels, int from, int count, std::vector<Tap> &out);
    static void nearest_taps(int texels, int pixels, int from, int count, std::vector<Tap> &out);
    SDL_Texture *make_scaled(SDL_Texture *from, const SDL_Rect &source, int w, int h);
    struct ScaledCopy;
    // Stretches `source` of the texture to w x h into `copy`'s pixels over `want` (copy pixels) and
    // what it had ready before; false when the texture's pixels cannot be read or are too few.
    bool stretch_into(ScaledCopy &copy, const Texture &texture, Filter filter, const SDL_Rect &source, int w,
                      int h, const Rect2i &want);
    void drop_scaled_of(uint64_t texture_id);
    void drop_scaled();

    // Stretched copies by texture, source texels and size on screen.
    // A turned copy keeps its quad's corners instead of a source rectangle: positions from the
    // copy's corner in 64ths of a pixel and texture shares in millionths, and the triangles' order.
    struct ScaledKey {
        uint64_t texture = 0;
        int x = 0, y = 0, w = 0, h = 0;
        int width = 0, height = 0;
        int filter = 0;
        std::array<int32_t, 22> turned{};
        bool operator==(const ScaledKey &) const = default;
    };
    struct ScaledKeyHash {
        size_t operator()(const ScaledKey &k) const {
            size_t h = std::hash<uint64_t>()(k.texture);
            for (int v : {k.x, k.y, k.w, k.h, k.width, k.height, k.filter})
                h = h * 1000003u ^ std::hash<int>()(v);
            for (int32_t v : k.turned)
                h = h * 1000003u ^ std::hash<int32_t>()(v);
            return h;
        }
    };
    struct ScaledCopy {
        SDL_Texture *texture = nullptr;
        size_t bytes = 0;
        uint64_t used = 0;
        std::list<ScaledKey>::iterator age;
        // An additive copy's pixels (ARGB), read back once or stretched here, for adding it into the
        // frame surface.
        std::vector<uint32_t> pixels;
        // Of a copy stretched here (it has no texture): the part of `pixels` stretched so far.
        Rect2i ready{};
    };
    // Frees a copy's texture; its pixels are kept for the next copy stretched here.
    void retire(ScaledCopy &copy);
    // Adds a copy tinted by (r, g, b) and alpha `a` into the offscreen frame over `dest` within the
    // clip, as SDL adds it; false where there is no such frame to write into.
    // Whether this is the offscreen frame, whose pixels are written here directly.
    bool frame_writable() const;
    bool add_into_frame(ScaledCopy &copy, const SDL_Rect &dest, const std::optional<Rect2i> &clip, uint8_t r,
                        uint8_t g, uint8_t b, uint8_t a);
    using ScaledMap = std::unordered_map<ScaledKey, ScaledCopy, ScaledKeyHash>;
    ScaledMap scaled_;
    // Keeps a new copy under `key`, making room among those not drawn this frame.
    ScaledMap::iterator keep_scaled(const ScaledKey &key, SDL_Texture *copy, size_t bytes);
    // The size each blended picture's texels (a key without a size) were last drawn at, and when.
    struct LastSize {
        uint64_t frame = 0;
        int w = 0, h = 0;
    };
    std::unordered_map<ScaledKey, LastSize, ScaledKeyHash> sized_at_;
    static constexpr size_t SIZED_AT_MAX = 512;
    std::list<ScaledKey> scaled_ages_; // most recently used first
    size_t scaled_bytes_ = 0;
    size_t scaled_budget_ = DEFAULT_SCALED_BUDGET;
    uint64_t scaled_made_ = 0;
    bool stretch_added_ = true;
    // The pixels of the last copy that went, reused by the next one stretched here: a picture that
    // changes every few frames (turning rays) makes no new allocation each time. Freed at a sweep
    // when no copy took it since the last one.
    std::vector<uint32_t> spare_pixels_;
    uint64_t spare_since_ = 0;

    struct CachedPicture {
        TextureRef texture;
        Vec2 offset; // of the picture's corner from the rect's corner, whole pixels
        Rect2i core;
        Color core_color;
        size_t bytes = 0;
        uint64_t used = 0; // frame number of the last use
        std::list<std::string>::iterator age;
    };
    bool pictures_ = true;
    size_t picture_budget_ = DEFAULT_PICTURE_BUDGET;
    size_t picture_bytes_ = 0;
    uint64_t pictures_made_ = 0;
    uint64_t frame_number_ = 0;
    std::unordered_map<std::string, CachedPicture> pictures_by_look_;
    std::list<std::string> picture_ages_; // most recently used first
    SDL_Surface *scratch_surface_ = nullptr;
    SDL_Renderer *scratch_renderer_ = nullptr;
    std::vector<uint32_t> over_black_; // a picture's triangles over black, by pixel

    // Draws the window's frame into `frame_` (made or remade to the window's size) when the
    // renderer can; false when it draws straight to the window.
    bool target_frame();
    void start_frame(std::optional<Color> clear);

    SDL_Renderer *renderer_ = nullptr;
    SDL_Surface *surface_ = nullptr; // the software target, when offscreen
    SDL_Texture *frame_ = nullptr;   // a window's kept frame
    Vec2i frame_size_;
    bool frame_targeted_ = false; // this frame draws into `frame_`
    bool frame_kept_ = false;     // `frame_` holds the last whole frame
    SDL_Texture *white_ = nullptr;
    bool owns_ = false;
    bool present_ = true;
    int max_texture_ = 0; // 0 = no limit
    bool clip_set_ = false;
    Rect2i clip_{};
    std::unordered_map<uint64_t, GpuTexture> textures_;
    // Raised by a texture of ours when it goes; the frame's end then releases what went.
    std::shared_ptr<bool> texture_released_ = std::make_shared<bool>(false);
    uint64_t swept_at_frame_ = 0;
    std::vector<SDL_Vertex> scratch_;
    std::vector<Rect2i> rects_;
    struct Span {
        int y, x0, x1;
        auto operator<=>(const Span &) const = default;
    };
    std::vector<Span> spans_;
    std::vector<Tap> taps_across_, taps_down_;
    uint64_t stretched_blends_ = 0;
    bool software_ = false; // SDL's software renderer: blending fills is slow, copies are fast

    // Strips of one colour for fills (by RGB and opacity), bounded by bytes, the least recently
    // used dropped.
    struct Strip {
        SDL_Texture *texture = nullptr;
        int width = 0;
        size_t bytes = 0;
        uint64_t used = 0;
    };
    static constexpr int STRIP_ROWS = 32;
    std::unordered_map<uint32_t, Strip> strips_;
    size_t strip_bytes_ = 0;
    size_t strip_budget_ = DEFAULT_STRIP_BUDGET;
};

// Keeps a copy of every call. Nothing is drawn.
class RecordingBackend : public RenderBackend {
public:
    struct Call {
        DrawKind kind;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        std::vector<Vec2> points;
        uint64_t texture_id = 0; // 0 for none
        Filter filter;
        Rect2 rect;
        Rect2 source;
        Color color;
        BlendMode blend;
        std::optional<Rect2i> clip;
        int pass;

        // One line for test messages: "texture rect=(x,y,w,h) color=(r,g,b,a) tex=3 src=(...) add
        // clip=(...)".
        std::string describe() const;
    };

    explicit RecordingBackend(Vec2i size = {720, 1280}) : size_(size) {}

    Vec2i size() const override { return size_; }
    void begin_frame(Color clear) override;
    void draw(const DrawCall &call) override;
    void end_frame() override {}
    bool wants_points() const override { return true; }
    bool keeps_frame() const override { return true; }
    bool begin_partial_frame(Color clear, std::span<const Rect2i> areas) override;

    // The calls of the current frame (a new frame starts an empty log).
    const std::vector<Call> &calls() const { return calls_; }
    int count(DrawKind kind) const;
    void clear() { calls_.clear(); }
    // Every call described, one per line.
    std::string log() const;
    int frames() const { return frames_; }
    // The areas the current frame redraws; the whole screen for a full frame.
    const std::vector<Rect2i> &redrawn() const { return redrawn_; }

private:
    Vec2i size_;
    std::vector<Rect2i> redrawn_;
    std::vector<Call> calls_;
    int frames_ = 0;
};
