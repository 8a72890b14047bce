/*
 * Turns shaped text runs into textured quads. Strings, boxes and layouts all end in `draw_run`,
 * which looks up a white picture of the run, draws it with coloured vertices and then hands the
 * canvas a copy already in that colour, if there is one. Both caches pair a list in order of use
 * with a map from key to list position: a hit is spliced to the front, which keeps iterators
 * valid, and the oldest falls off the back. List and map must change together.
 */
#include "engine/text_draw.h"

#include "base/log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace {

// A run surface as a white picture: the colour comes from the vertices.
Image to_image(SDL_Surface *s) {
    Image img(s->w, s->h);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        // Rows are found through the pitch, as SDL may pad them beyond the width. Reading whole
        // Uint32 values needs a surface of 32 bits per pixel.
        const auto *row =
            reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(s->pixels) + y * s->pitch);
        uint8_t *out = img.data() + size_t(y) * size_t(s->w) * 4;
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
            out[4 * x + 0] = 255;
            out[4 * x + 1] = 255;
            out[4 * x + 2] = 255;
            out[4 * x + 3] = a;
        }
    }
    SDL_UnlockSurface(s);
    return img;
}

// The separator keeps neighbouring numbers apart: 1 then 23 and 12 then 3 give different keys.
void append_number(std::string &key, long v) {
    key += std::to_string(v);
    key += '\x1f';
}

} // namespace

// At least one run is kept, because the lookups trim the list and then return its front.
TextRenderer::TextRenderer(FontLibrary &library, size_t max_runs)
    : library_(library), max_runs_(std::max<size_t>(1, max_runs)) {}

void TextRenderer::clear() {
    entries_.clear();
    index_.clear();
    tints_.clear();
    tint_index_.clear();
}

// The pointer leads into the cache: it survives reordering, but not the eviction of its entry or
// `clear`.
const TextRenderer::RunPicture *TextRenderer::picture(const TextRun &run, int size, int outline) {
    const Entry *e = entry(run, size, outline);
    return e && !e->empty ? &e->picture : nullptr;
}

TextureRef TextRenderer::tinted(const TextRun &run, int size, int outline, Color color) {
    Entry *e = entry(run, size, outline);
    if (!e || e->empty)
        return nullptr;
    const uint8_t rgba[4] = {Color::to_byte(color.r), Color::to_byte(color.g), Color::to_byte(color.b),
                             Color::to_byte(color.a)};
    // 0 stands for none.
    const uint64_t packed =
        (uint64_t(rgba[0]) << 24 | uint64_t(rgba[1]) << 16 | uint64_t(rgba[2]) << 8 | rgba[3]) + 1;
    // Asking again in one of the last four new colours ends the streak. Otherwise colours one to
    // four in a row each get a copy, and the fifth raises `fresh` to 5 and gets null.
    if (std::find(e->recent.begin(), e->recent.end(), packed) != e->recent.end()) {
        e->fresh = 0;
    } else {
        // Shifts the history right by one: {a, b, c, d} becomes {d, a, b, c}, and the oldest, now
        // in front, is overwritten.
        std::rotate(e->recent.rbegin(), e->recent.rbegin() + 1, e->recent.rend());
        e->recent[0] = packed;
        if (++e->fresh > MAX_FRESH_TINTS)
            return nullptr;
    }
    // The colour adds exactly four bytes at the end, so keys of different runs or colours cannot
    // coincide.
    std::string key = e->key;
    key.append(reinterpret_cast<const char *>(rgba), 4);
    if (auto it = tint_index_.find(key); it != tint_index_.end()) {
        tints_.splice(tints_.begin(), tints_, it->second);
        return tints_.front().texture;
    }
    const Image *white = e->picture.texture->image();
    if (!white)
        return nullptr;
    Image img(white->width(), white->height());
    const uint8_t *in = white->data();
    uint8_t *out = img.data();
    for (size_t i = 0, n = size_t(white->width()) * size_t(white->height()); i < n; ++i, in += 4, out += 4) {
        out[0] = rgba[0];
        out[1] = rgba[1];
        out[2] = rgba[2];
        // Adding 127 rounds to nearest: alphas 100 and 50 give 5127 / 255 = 20, where plain
        // division gives 19. An opaque colour leaves the coverage as it was.
        out[3] = uint8_t((in[3] * rgba[3] + 127) / 255);
    }
    tints_.push_front(Tint{key, Texture::create(std::move(img), true)});
    tint_index_[std::move(key)] = tints_.begin();
    while (tints_.size() > max_runs_) {
        // The map entry goes first, since its key is read from the list node about to be
        // destroyed.
        tint_index_.erase(tints_.back().key);
        tints_.pop_back();
    }
    return tints_.front().texture;
}

// Finds or makes the cache entry, keyed by what shapes the pixels: face, pixel size, stroke, style
// and text. Colour is left out, so all colours of a run share one picture. Null only without a
// font or text; a run that could not be drawn comes back as an `empty` entry.
TextRenderer::Entry *TextRenderer::entry(const TextRun &run, int size, int outline) {
    if (!run.font || run.text.empty())
        return nullptr;
    const Font &font = *run.font;
    float stretch = library_.stretch();
    int px = library_.pixel_size(size);
    int stroke = library_.pixel_outline(outline);
    GlyphStyle style = font.style(px, stroke, run.script, stretch);

    std::string key;
    key.reserve(run.text.size() + 40);
    append_number(key, font.face());
    append_number(key, px);
    append_number(key, stroke);
    append_number(key, style.bold);
    // Spacings enter the key in steps of 1/64 pixel, so 0.5 is stored as 32 and tiny float
    // differences do not split the cache.
    append_number(key, std::lround(style.glyph_spacing * 64));
    append_number(key, std::lround(style.space_spacing * 64));
    append_number(key, int(style.script));
    key += run.text;

    if (auto it = index_.find(key); it != index_.end()) {
        entries_.splice(entries_.begin(), entries_, it->second);
        return &entries_.front();
    }

    ++rasterised_;
    Entry e;
    e.key = key;
    FontBackend &backend = library_.backend();
    // A run many screens wide (a pasted wall of text) would make a picture no renderer takes; the
    // visible part of such a line is not worth it.
    SDL_Surface *surface = nullptr;
    // The limit applies to screen pixels: a run 5000 wide at stretch 2 comes to 10000 and is
    // refused.
    if (run.width * stretch <= float(MAX_RUN_PIXELS))
        surface = backend.render(font.face(), style, run.text);
    else
        log_line::warn("TEXT", "text run too wide to draw: " + truncate_chars(run.text, 40));
    if (!surface) {
        // The failure is cached too, so the render or the warning is not repeated each frame while
        // the entry lasts.
        e.empty = true;
    } else {
        float ascent = backend.metrics(font.face(), px).ascent;
        e.picture.texture = Texture::create(to_image(surface), true);
        // The stroke widens the picture on each side, so its top left moves out by that much. With
        // stroke 2, ascent 30 and stretch 2 the offset is (-1, -16) logical units.
        e.picture.offset = Vec2(-float(stroke), -(ascent + float(stroke))) / stretch;
        e.picture.size = Vec2(float(surface->w), float(surface->h)) / stretch;
        // Freed only after its pixels are copied and its size is read.
        SDL_FreeSurface(surface);
    }
    entries_.push_front(std::move(e));
    index_[key] = entries_.begin();
    while (entries_.size() > max_runs_) {
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
    return &entries_.front();
}

void TextRenderer::draw_run(Canvas &canvas, const TextRun &run, Vec2 pen, int size, int outline,
                            Color color) {
    // An invisible colour returns before the lookup, so it costs no rasterising and no cache
    // place.
    if (color.a <= 0)
        return;
    const RunPicture *pic = picture(run, size, outline);
    if (!pic)
        return;
    Rect2 r(pen + pic->offset, pic->size);
    const Vertex quad[4] = {{r.position, color, {0, 0}},
                            {{r.right(), r.top()}, color, {1, 0}},
                            {r.end(), color, {1, 1}},
                            {{r.left(), r.bottom()}, color, {0, 1}}};
    static constexpr int INDICES[6] = {0, 1, 2, 0, 2, 3};
    canvas.draw_geometry(DrawKind::Text, quad, INDICES, pic->texture, r,
                         Rect2(0, 0, float(pic->texture->width()), float(pic->texture->height())));
    // May pass null, and then the white picture with its vertex colours has to do.
    canvas.set_last_tinted(tinted(run, size, outline, color));
}

void TextRenderer::draw_layout(Canvas &canvas, const TextLayout &layout, Vec2 origin, int size,
                               const TextPaint &paint) {
    int outline = std::max(0, paint.outline);
    bool shadow = paint.shadow_color.a > 0;
    // Back to front: every shadow, then every outline, then the fill, so one line's outline never
    // covers the fill of the line before it.
    auto pass = [&](int stroke, Color color, Vec2 shift) {
        for (const TextLine &line : layout.lines)
            for (const TextRun &run : line.shaped.runs)
                draw_run(canvas, run, origin + shift + Vec2(line.x + run.x, line.baseline()), size, stroke,
                         color);
    };
    // The shadow uses the outline's stroke, so it is as wide as the outlined glyphs; with no
    // outline it has the shape of the fill.
    if (shadow)
        pass(outline, paint.shadow_color, paint.shadow_offset);
    if (outline > 0)
        pass(outline, paint.outline_color, {});
    pass(0, paint.color, {});
}

void TextRenderer::draw_text(Canvas &canvas, const Font &font, std::string_view text, Vec2 baseline, int size,
                             const TextPaint &paint) {
    TextLayout layout;
    TextLine line;
    line.shaped = font.shape(text, size);
    // Puts the top of the line one ascent above the origin, which brings its baseline to the given
    // point.
    line.y = -line.shaped.ascent;
    layout.lines.push_back(std::move(line));
    draw_layout(canvas, layout, baseline, size, paint);
}

void TextRenderer::draw_text_box(Canvas &canvas, const Font &font, std::string_view text, const Rect2 &box,
                                 TextLayoutOptions options, TextVAlign valign, const TextPaint &paint) {
    // The box decides the width, whatever the caller set in `options`.
    options.width = std::max(0.0f, box.size.x);
    TextLayout layout = layout_text(font, text, options);
    float y = box.top();
    if (valign == TextVAlign::Center)
        y += std::floor((box.size.y - layout.height) * 0.5f);
    else if (valign == TextVAlign::Bottom)
        y += box.size.y - layout.height;
    draw_layout(canvas, layout, Vec2(box.left(), y), options.size, paint);
}

// Warms up the font's glyphs only; the run and tint caches gain nothing here.
void TextRenderer::prerender(const Font &font, std::string_view chars, int size, int outline) {
    font.prerender(chars, size, outline);
}
