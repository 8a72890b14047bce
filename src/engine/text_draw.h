#pragma once
// Text on the canvas. Each run of a shaped line is rasterised once, in white, at the on-screen pixel
// size (logical size × the font library's stretch, so text stays sharp on dense screens), kept in a
// bounded LRU and tinted by vertex colour when drawn. Beside it a second bounded LRU keeps copies of
// runs already in their colours, which backends that take pictures copy plainly (tinting every
// pixel as it is drawn is what costs on a software renderer); a colour that changes every frame,
// through the item's multiplier or a run asked in new colours over and over, uses the white run. An outline
// is a run of its own drawn under the fill; a shadow is the outer run drawn first at an offset. Labels and
// buttons draw through this. Main thread only. Run pictures keep their pixels, so a renderer that lost its
// textures uploads them again.

#include "engine/canvas.h"
#include "engine/font.h"
#include "engine/text_layout.h"

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

struct TextPaint {
    Color color = WHITE;
    int outline = 0; // stroke width in logical pixels, 0 for none
    Color outline_color = BLACK;
    Color shadow_color{0, 0, 0, 0}; // transparent: no shadow
    Vec2 shadow_offset{1, 1};
};

enum class TextVAlign { Top, Center, Bottom };

class TextRenderer {
public:
    static constexpr size_t DEFAULT_MAX_RUNS = 2048;
    // Wider runs are not drawn.
    static constexpr int MAX_RUN_PIXELS = 8192;
    explicit TextRenderer(FontLibrary &library, size_t max_runs = DEFAULT_MAX_RUNS);

    // One line, the left end of its baseline at `baseline`.
    void draw_text(Canvas &canvas, const Font &font, std::string_view text, Vec2 baseline, int size,
                   const TextPaint &paint);
    // Text laid out in a box: the box's width wraps and trims it, `valign` places the block.
    void draw_text_box(Canvas &canvas, const Font &font, std::string_view text, const Rect2 &box,
                       TextLayoutOptions options, TextVAlign valign, const TextPaint &paint);
    // A layout made earlier, its top left at `origin`.
    void draw_layout(Canvas &canvas, const TextLayout &layout, Vec2 origin, int size, const TextPaint &paint);

    // Loads the glyphs of `chars` into every face of the font's chain at that size and outline.
    void prerender(const Font &font, std::string_view chars, int size, int outline);

    // The picture of one run: its texture and where its top left sits from the pen on the baseline,
    // in logical units. Null when the run draws nothing.
    struct RunPicture {
        TextureRef texture;
        Vec2 offset;
        Vec2 size;
    };
    const RunPicture *picture(const TextRun &run, int size, int outline);

    // A run asked in this many new colours in a row counts as animated and is tinted as it is drawn.
    static constexpr int MAX_FRESH_TINTS = 4;
    // The run's picture already multiplied by `color`; null when the run draws nothing or its
    // colour keeps changing.
    TextureRef tinted(const TextRun &run, int size, int outline, Color color);

    size_t cached_runs() const { return entries_.size(); }
    size_t cached_tints() const { return tints_.size(); }
    // Runs rasterised so far (cache misses).
    uint64_t rasterised() const { return rasterised_; }
    void clear();

private:
    void draw_run(Canvas &canvas, const TextRun &run, Vec2 pen, int size, int outline, Color color);

    struct Entry {
        std::string key;
        RunPicture picture;
        bool empty = false;
        // The colours it was last asked in, and how many new ones came in a row: a run whose colour
        // keeps changing (an animation) gets no more tinted copies until a colour comes back.
        std::array<uint64_t, 4> recent{};
        int fresh = 0;
    };
    struct Tint {
        std::string key; // the run's key and the colour's bytes
        TextureRef texture;
    };
    Entry *entry(const TextRun &run, int size, int outline);

    FontLibrary &library_;
    size_t max_runs_;
    uint64_t rasterised_ = 0;
    std::list<Entry> entries_; // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::list<Tint> tints_; // most recently used first
    std::unordered_map<std::string, std::list<Tint>::iterator> tint_index_;
};
