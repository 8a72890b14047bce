#pragma once
// Fonts. A `FontLibrary` reads each packaged font file once and hands out one `Font` per file; a
// `Font` is a face with its variation (synthetic bold, extra spacing), its fallback fonts and a
// system-fallback switch, so a text is drawn by the first face of the chain that has each letter.
// Everything is measured through a `FontBackend`: SDL_ttf in the game, fixed metrics in tests.
//
// Sizes are whole pixels of the 720-wide logical canvas; measurements are logical pixels. Main
// thread only (SDL_ttf is not thread-safe).

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct SDL_Surface;
struct _TTF_Font;
class FileSystem;
class FontLibrary;

// Shaping hints SDL_ttf can act on.
enum class ScriptHint { Auto, Thai };

// How a backend is asked to measure or draw one run.
struct GlyphStyle {
    int px = 16;             // pixel size
    int outline = 0;         // stroke radius in pixels; 0 draws the fill
    bool bold = false;       // synthetic bold
    float glyph_spacing = 0; // extra pixels after every glyph (non-zero: laid out glyph by glyph)
    float space_spacing = 0; // extra pixels after every space
    ScriptHint script = ScriptHint::Auto;
    bool spaced() const { return glyph_spacing != 0 || space_spacing != 0; }
    bool operator==(const GlyphStyle &) const = default;
};

// Both positive, in pixels.
struct FaceMetrics {
    float ascent = 0;
    float descent = 0;
};

class FontBackend {
public:
    virtual ~FontBackend() = default;
    // Opens a packaged font file; the same path gives the same face. -1 when it is missing or is not
    // a font.
    virtual int open(std::string_view path) = 0;
    virtual bool has_glyph(int face, char32_t cp) = 0;
    virtual FaceMetrics metrics(int face, int px) = 0;
    // Advance of one glyph, spacing included.
    virtual float advance(int face, const GlyphStyle &style, char32_t cp) = 0;
    // Width of a run (kerning and shaping included, or glyph by glyph when spaced).
    virtual float measure(int face, const GlyphStyle &style, std::string_view utf8) = 0;
    // The run in white on transparent, 32-bit with alpha; its baseline lies `metrics(face,
    // px).ascent + outline` below its top and its pen starts `outline` from its left. The caller
    // frees it; nullptr when there is nothing to draw.
    virtual SDL_Surface *render(int face, const GlyphStyle &style, std::string_view utf8) = 0;
    // Loads the glyphs of `chars` into the backend's own caches at that size and outline.
    virtual void warm(int face, const GlyphStyle &style, std::string_view chars) = 0;
};

// SDL_ttf over the packaged files. One handle per face, pixel size, outline and boldness, opened
// over the file's shared bytes and kept in a bounded LRU: changing the size or the outline of a
// handle would flush its glyph cache every time.
class TtfFontBackend : public FontBackend {
public:
    static constexpr size_t DEFAULT_MAX_HANDLES = 128;
    explicit TtfFontBackend(FileSystem &pack, size_t max_handles = DEFAULT_MAX_HANDLES);
    ~TtfFontBackend() override;
    TtfFontBackend(const TtfFontBackend &) = delete;
    TtfFontBackend &operator=(const TtfFontBackend &) = delete;

    int open(std::string_view path) override;
    bool has_glyph(int face, char32_t cp) override;
    FaceMetrics metrics(int face, int px) override;
    float advance(int face, const GlyphStyle &style, char32_t cp) override;
    float measure(int face, const GlyphStyle &style, std::string_view utf8) override;
    SDL_Surface *render(int face, const GlyphStyle &style, std::string_view utf8) override;
    void warm(int face, const GlyphStyle &style, std::string_view chars) override;

    size_t open_handles() const { return handles_.size(); }

private:
    struct HandleKey {
        int face, px, outline;
        bool bold;
        bool operator==(const HandleKey &) const = default;
    };
    struct HandleKeyHash {
        size_t operator()(const HandleKey &k) const;
    };
    struct Handle;
    struct File;
    // The handle for a style (its script hint set), opened on demand; nullptr when it cannot open.
    _TTF_Font *handle(int face, const GlyphStyle &style);
    _TTF_Font *open_handle(const File &file, int px);

    FileSystem &pack_;
    size_t max_handles_;
    bool ready_ = false;
    std::vector<std::unique_ptr<File>> files_;
    std::unordered_map<std::string, int> by_path_; // -1 remembers a miss
    std::list<Handle> handles_;                    // most recently used first
    std::unordered_map<HandleKey, std::list<Handle>::iterator, HandleKeyHash> handle_index_;
    static constexpr size_t MAX_CACHED_WIDTHS = 16384; // emptied whole when full
    std::unordered_map<std::string, float> widths_;
};

// Fixed metrics, for tests that need exact numbers: an advance of 0.5 × size per character (1.0 ×
// size for the break-anywhere scripts), ascent 0.8 × size, descent 0.2 × size, spacing added per
// glyph. Every path opens a face with every glyph unless told otherwise. Drawn runs are one white
// box per glyph (spaces stay empty).
class FakeFontBackend : public FontBackend {
public:
    using Range = std::pair<char32_t, char32_t>; // inclusive
    // The face of `path` provides only these code points.
    void set_coverage(std::string path, std::vector<Range> ranges);
    // The file at `path` is not there.
    void set_missing(std::string path);

    int open(std::string_view path) override;
    bool has_glyph(int face, char32_t cp) override;
    FaceMetrics metrics(int face, int px) override;
    float advance(int face, const GlyphStyle &style, char32_t cp) override;
    float measure(int face, const GlyphStyle &style, std::string_view utf8) override;
    SDL_Surface *render(int face, const GlyphStyle &style, std::string_view utf8) override;
    void warm(int face, const GlyphStyle &style, std::string_view chars) override;

    struct Warm {
        int face;
        GlyphStyle style;
        std::string chars;
    };
    const std::vector<Warm> &warmed() const { return warmed_; }
    int render_calls() const { return render_calls_; }
    int measure_calls() const { return measure_calls_; }

private:
    struct Face {
        std::string path;
        std::optional<std::vector<Range>> coverage;
    };
    std::vector<Face> faces_;
    std::map<std::string, std::vector<Range>, std::less<>> coverage_;
    std::vector<std::string> missing_;
    std::vector<Warm> warmed_;
    int render_calls_ = 0;
    int measure_calls_ = 0;
};

// Spacing and weight applied over a face.
struct FontVariation {
    float embolden = 0;      // above 0 draws synthetic bold (no weight axes in SDL_ttf)
    float glyph_spacing = 0; // extra pixels after every glyph
    float space_spacing = 0; // extra pixels after every space
    float spacing_top = 0;   // extra pixels above a line set in this face (may be negative)
    bool operator==(const FontVariation &) const = default;
};

class Font;
using FontRef = std::shared_ptr<Font>;

// A stretch of text drawn by one face of a chain.
struct TextRun {
    std::shared_ptr<const Font> font; // the chain member whose face draws it
    std::string text;
    float x = 0;          // pen position from the start of the shaped text
    float width = 0;      // advance
    bool provided = true; // false: no face of the chain has these letters (drawn as missing glyphs)
    ScriptHint script = ScriptHint::Auto;
};

struct ShapedText {
    std::vector<TextRun> runs;
    float width = 0;
    float ascent = 0; // the largest of the faces used (the font's own when empty)
    float descent = 0;
};

class Font : public std::enable_shared_from_this<Font> {
public:
    // Made by `FontLibrary`; use `load` or `variation`.
    Font(std::shared_ptr<FontLibrary> library, int face, std::string path);

    const std::string &path() const { return path_; }
    int face() const { return face_; }
    FontLibrary &library() const { return *library_; }

    // A new font over the same face with its own variation; fallbacks, switches, features and
    // metric overrides are copied from this one.
    FontRef variation(const FontVariation &v) const;
    const FontVariation &variation() const { return variation_; }
    void set_variation(const FontVariation &v);

    // Fonts tried, in order, for a letter this face lacks (their own fallbacks after them).
    const std::vector<FontRef> &fallbacks() const { return fallbacks_; }
    void set_fallbacks(std::vector<FontRef> fallbacks);
    // When on, a chain starting at this font ends with the packaged system font.
    bool system_fallback() const { return system_fallback_; }
    void set_system_fallback(bool on);

    // OpenType feature switches ("locl" = 0). Stored for the language module; SDL_ttf cannot apply
    // them, so they change nothing drawn.
    const std::map<std::string, int> &opentype_features() const { return features_; }
    void set_opentype_features(std::map<std::string, int> features) { features_ = std::move(features); }

    // Ascent and descent to use at one size instead of the face's own (a symbols face set on the
    // body's line).
    void set_metrics_override(int size, float ascent, float descent);
    void clear_metrics_overrides();

    // Line metrics of this face at a size: variation and overrides applied.
    float ascent(int size) const;
    float descent(int size) const;
    float height(int size) const { return ascent(size) + descent(size); }

    // Every font a text in this font may be drawn with, in the order they are tried, this one first.
    // Valid until a font of the chain changes.
    const std::vector<const Font *> &chain() const;
    // Some face of the chain has the letter.
    bool has_char(char32_t cp) const;
    bool own_glyph(char32_t cp) const; // this face itself has it

    // One line of text split into runs per face and measured. Control characters are skipped.
    ShapedText shape(std::string_view text, int size) const;
    float string_width(std::string_view text, int size) const;
    // Advance of one character in the face of the chain that draws it.
    float char_width(char32_t cp, int size) const;

    // Loads the glyphs of `chars` into every face of the chain at the on-screen size of `size` and
    // that outline, so the first frames that show them do not stall.
    void prerender(std::string_view chars, int size, int outline) const;

    // How the face of this font is asked to draw at a pixel size; `scale` (pixels per logical pixel)
    // scales the variation's spacing.
    GlyphStyle style(int px, int outline = 0, ScriptHint script = ScriptHint::Auto, float scale = 1) const;

private:
    // Calls `emit(chain index, provided, script, piece)` for each stretch one face draws.
    template <class Emit> void segments(std::string_view text, Emit &&emit) const;
    // The index in `chain()` of the font that draws `cp`, or -1.
    int chain_index(char32_t cp, int current) const;
    void changed();

    std::shared_ptr<FontLibrary> library_;
    int face_;
    std::string path_;
    FontVariation variation_;
    std::vector<FontRef> fallbacks_;
    bool system_fallback_ = true;
    std::map<std::string, int> features_;
    std::unordered_map<int, FaceMetrics> metric_overrides_;

    mutable std::vector<const Font *> chain_;
    mutable FontRef system_hold_; // keeps the system font of the chain alive
    mutable uint64_t chain_generation_ = 0;
};

// Opens packaged fonts through a backend. One font object per file, so settings made on a font by
// one module (fallbacks, switches) are seen by every user of that file.
class FontLibrary : public std::enable_shared_from_this<FontLibrary> {
public:
    static constexpr std::string_view SYSTEM_FONT_PATH = "assets/fonts/DejaVuSans.ttf";

    static std::shared_ptr<FontLibrary> create(std::unique_ptr<FontBackend> backend);
    explicit FontLibrary(std::unique_ptr<FontBackend> backend);

    // The font of a packaged file, loaded once; none when it is missing or is not a font.
    FontRef load(std::string_view path);
    // The packaged system font that ends chains whose switch is on; none when it is not there.
    FontRef system_font();
    // The font to draw with when nobody chose one (the system font); none when no font opens at all,
    // which is logged once.
    FontRef default_font();

    FontBackend &backend() const { return *backend_; }

    // Pixels per logical pixel of the screen; text is rasterised at size × stretch to stay sharp.
    float stretch() const { return stretch_; }
    void set_stretch(float stretch);
    int pixel_size(int size) const;
    // An outline of `outline` logical pixels in pixels: at least one when there is one.
    int pixel_outline(int outline) const;

    // Bumped whenever any font's chain or variation changes; caches compare it.
    uint64_t generation() const { return generation_; }
    void bump_generation() { ++generation_; }

private:
    // Fonts hold the library; the library only remembers them while someone holds them.
    std::unique_ptr<FontBackend> backend_;
    std::unordered_map<std::string, std::weak_ptr<Font>> fonts_;
    std::vector<std::string> missing_;
    bool no_font_logged_ = false;
    float stretch_ = 1.0f;
    uint64_t generation_ = 1;
};
