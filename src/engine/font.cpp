/*
 * Splits text among font faces, measures it and renders it. A Font walks its chain of fallbacks to
 * find a face for each character, and passes the resulting pieces to a backend: one works through
 * SDL_ttf with caches of handles and widths, the other computes fixed metrics from the pixel size.
 * FontLibrary owns the backend, shares fonts by path and converts sizes to screen pixels. Changing
 * a font raises the library's generation, which makes chains rebuild at their next use.
 */
#include "engine/font.h"

#include "base/files.h"
#include "base/log.h"
#include "engine/utf8.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

bool is_thai(char32_t cp) {
    return cp >= 0x0E00 && cp <= 0x0E7F;
}

// SDL's blend keeps the colour of the destination under partly covered pixels, so composed runs
// start from transparent white to stay white at their edges.
constexpr Uint32 CLEAR_WHITE = 0x00FFFFFF;

SDL_Surface *new_run_surface(int w, int h) {
    // At least one pixel each way, so a run whose width comes out as zero still gets a surface.
    SDL_Surface *s =
        SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_ARGB8888);
    if (s)
        SDL_FillRect(s, nullptr, CLEAR_WHITE);
    return s;
}

} // namespace

// ---- SDL_ttf ----

struct TtfFontBackend::File {
    std::string path;
    // SDL reads these bytes in place, so they must outlive every handle opened from them.
    std::shared_ptr<const std::string> bytes;
    TTF_Font *probe = nullptr; // glyph checks, at any size
    std::unordered_map<int, FaceMetrics> metrics;
};

struct TtfFontBackend::Handle {
    // Repeated here so that eviction, which starts from the list, can find the index entry to
    // erase.
    HandleKey key;
    TTF_Font *font = nullptr;
    // The script last set on the font. It can change on an open handle, so it is no part of the
    // key.
    ScriptHint script = ScriptHint::Auto;
};

size_t TtfFontBackend::HandleKeyHash::operator()(const HandleKey &k) const {
    size_t h = size_t(k.face) * 1000003u;
    h = (h ^ size_t(k.px)) * 1000003u;
    h = (h ^ size_t(k.outline)) * 1000003u;
    return h ^ size_t(k.bold);
}

TtfFontBackend::TtfFontBackend(FileSystem &pack, size_t max_handles)
    : pack_(pack), max_handles_(std::max<size_t>(1, max_handles)) {
    // After a failed start open() gives -1 for each path, so no face exists and the other calls
    // return null or zero.
    ready_ = TTF_Init() == 0;
    if (!ready_)
        log_line::error("FONT", std::string("SDL_ttf could not start: ") + TTF_GetError());
}

TtfFontBackend::~TtfFontBackend() {
    // Handles and probes must close before TTF_Quit, and while the file bytes they read are still
    // alive.
    for (auto &h : handles_)
        TTF_CloseFont(h.font);
    handles_.clear();
    for (auto &f : files_)
        if (f->probe)
            TTF_CloseFont(f->probe);
    if (ready_)
        TTF_Quit();
}

TTF_Font *TtfFontBackend::open_handle(const File &file, int px) {
    // SDL takes the length as an int, so a larger file cannot be passed on.
    if (file.bytes->size() > size_t(INT_MAX))
        return nullptr;
    SDL_RWops *rw = SDL_RWFromConstMem(file.bytes->data(), int(file.bytes->size()));
    if (!rw)
        return nullptr;
    // The 1 hands the stream over to SDL_ttf, which closes it with the font and also when opening
    // fails.
    return TTF_OpenFontRW(rw, 1, std::clamp(px, 1, 4096));
}

int TtfFontBackend::open(std::string_view path) {
    std::string key(path);
    if (auto it = by_path_.find(key); it != by_path_.end())
        return it->second;
    // Recorded as a failure up front, so each early return below is remembered and the file is not
    // read again; success overwrites it.
    by_path_[key] = -1;
    if (!ready_)
        return -1;
    auto bytes = pack_.read_text(path);
    if (!bytes)
        return -1;
    auto file = std::make_unique<File>();
    file->path = key;
    file->bytes = std::make_shared<const std::string>(std::move(*bytes));
    file->probe = open_handle(*file, 16);
    if (!file->probe) {
        log_line::warn("FONT", "not a font file: " + key);
        return -1;
    }
    // A face number is an index into this list, so entries must not be removed or reordered while
    // fonts hold numbers.
    files_.push_back(std::move(file));
    int face = int(files_.size()) - 1;
    by_path_[key] = face;
    return face;
}

TTF_Font *TtfFontBackend::handle(int face, const GlyphStyle &style) {
    if (face < 0 || face >= int(files_.size()))
        return nullptr;
    // The key uses clamped values, so a size of 0 and a size of 1 share one handle.
    HandleKey key{face, std::clamp(style.px, 1, 4096), std::clamp(style.outline, 0, 256), style.bold};
    auto it = handle_index_.find(key);
    if (it == handle_index_.end()) {
        TTF_Font *font = open_handle(*files_[face], key.px);
        if (!font)
            return nullptr;
        if (key.outline > 0)
            TTF_SetFontOutline(font, key.outline);
        if (key.bold)
            TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        TTF_SetFontKerning(font, 1);
        handles_.push_front(Handle{key, font});
        // The index stores list iterators, which stay valid when other handles are added, moved or
        // evicted.
        it = handle_index_.emplace(key, handles_.begin()).first;
        // The front of the list is the most recently used handle, and eviction takes from the
        // back. Since the limit is at least 1, the handle just opened survives; an earlier
        // returned pointer may not, so callers should not keep one across requests for other
        // styles.
        while (handles_.size() > max_handles_) {
            handle_index_.erase(handles_.back().key);
            TTF_CloseFont(handles_.back().font);
            handles_.pop_back();
        }
    } else if (it->second != handles_.begin()) {
        // Splicing moves the node itself, so the iterator in the index needs no update.
        handles_.splice(handles_.begin(), handles_, it->second);
    }
    Handle &h = *it->second;
    if (h.script != style.script) {
        // "Zzzz" leaves the script to HarfBuzz's guess.
        TTF_SetFontScriptName(h.font, style.script == ScriptHint::Thai ? "Thai" : "Zzzz");
        h.script = style.script;
    }
    return h.font;
}

bool TtfFontBackend::has_glyph(int face, char32_t cp) {
    if (face < 0 || face >= int(files_.size()))
        return false;
    // Coverage does not depend on size or style, so the probe answers without touching the handle
    // cache.
    return TTF_GlyphIsProvided32(files_[face]->probe, cp) != 0;
}

FaceMetrics TtfFontBackend::metrics(int face, int px) {
    if (face < 0 || face >= int(files_.size()))
        return {};
    auto &cache = files_[face]->metrics;
    if (auto it = cache.find(px); it != cache.end())
        return it->second;
    GlyphStyle plain;
    plain.px = px;
    TTF_Font *font = handle(face, plain);
    // A failure is not cached, so a later call tries again.
    if (!font)
        return {};
    // SDL_ttf reports the descent as negative below the baseline; it is stored as a positive
    // distance, so -5 becomes 5.
    FaceMetrics m{float(TTF_FontAscent(font)), float(-TTF_FontDescent(font))};
    cache.emplace(px, m);
    return m;
}

float TtfFontBackend::advance(int face, const GlyphStyle &style, char32_t cp) {
    TTF_Font *font = handle(face, style);
    if (!font)
        return 0;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &adv) != 0)
        return 0;
    // Spacing follows the glyph's own advance, and a space gets both kinds: 5 with glyph spacing 1
    // and space spacing 2 makes 8.
    return float(adv) + style.glyph_spacing + (cp == ' ' ? style.space_spacing : 0.0f);
}

float TtfFontBackend::measure(int face, const GlyphStyle &style, std::string_view utf8) {
    if (utf8.empty())
        return 0;
    // Spaced text is the plain sum of its advances, without shaping, which matches how render
    // places it. Negative spacing could push the sum below zero, hence the floor.
    if (style.spaced()) {
        float w = 0;
        for (size_t pos = 0; pos < utf8.size();)
            w += advance(face, style, utf8_next(utf8, pos));
        return std::max(0.0f, w);
    }
    // Layout and font fitting measure the same words again and again; shaping is the dear part.
    std::string key;
    key.reserve(utf8.size() + 24);
    // A separator follows each number, so face 1 at size 12 and face 11 at size 2 get different
    // keys. Spacing can be left out because spaced text has already returned.
    for (int v : {face, style.px, style.outline, int(style.bold), int(style.script)}) {
        key += std::to_string(v);
        key += '\x1f';
    }
    key += utf8;
    if (auto it = widths_.find(key); it != widths_.end())
        return it->second;
    TTF_Font *font = handle(face, style);
    if (!font)
        return 0;
    int w = 0, h = 0;
    // SDL_ttf needs a terminated string, which a view does not promise.
    std::string text(utf8);
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0)
        return 0;
    // The size of an outlined handle counts the stroke on both sides.
    float width = float(std::max(0, w - 2 * std::max(0, style.outline)));
    // A full cache is emptied whole; the only cost is measuring again.
    if (widths_.size() >= MAX_CACHED_WIDTHS)
        widths_.clear();
    widths_.emplace(std::move(key), width);
    return width;
}

// The caller owns the returned surface and must free it. Null means empty text or a failure.
SDL_Surface *TtfFontBackend::render(int face, const GlyphStyle &style, std::string_view utf8) {
    if (utf8.empty())
        return nullptr;
    TTF_Font *font = handle(face, style);
    if (!font)
        return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    if (!style.spaced()) {
        std::string text(utf8);
        SDL_Surface *s = TTF_RenderUTF8_Blended(font, text.c_str(), white);
        if (!s)
            log_line::warn("FONT", std::string("cannot draw text: ") + TTF_GetError());
        return s;
    }
    // Spaced text is set glyph by glyph on one surface.
    int outline = std::max(0, style.outline);
    // measure() and the advance() calls below ask for the same face and style, so `font` stays at
    // the front of the handle cache and is not evicted during the loop. The width leaves out the
    // stroke, which is why the surface adds it on both sides.
    float width = measure(face, style, utf8);
    SDL_Surface *out =
        new_run_surface(int(std::ceil(width)) + 2 * outline, TTF_FontHeight(font) + 2 * outline);
    if (!out)
        return nullptr;
    float pen = 0;
    for (size_t pos = 0; pos < utf8.size();) {
        char32_t cp = utf8_next(utf8, pos);
        if (cp != ' ') {
            if (SDL_Surface *g = TTF_RenderGlyph32_Blended(font, cp, white)) {
                // Blending keeps the transparent part of a glyph's box from wiping out a neighbour
                // that it overlaps.
                SDL_SetSurfaceBlendMode(g, SDL_BLENDMODE_BLEND);
                // Only the drawing position is rounded, not the pen, so errors do not add up:
                // advances of 7.4 put glyphs at 0, 7 and 15.
                SDL_Rect at{int(std::lround(pen)), 0, g->w, g->h};
                SDL_BlitSurface(g, nullptr, out, &at);
                SDL_FreeSurface(g);
            }
        }
        pen += advance(face, style, cp);
    }
    return out;
}

void TtfFontBackend::warm(int face, const GlyphStyle &style, std::string_view chars) {
    // The picture is thrown away; what remains is the open handle with its glyphs already loaded.
    if (SDL_Surface *s = render(face, style, chars))
        SDL_FreeSurface(s);
}

// ---- Fixed metrics ----

void FakeFontBackend::set_coverage(std::string path, std::vector<Range> ranges) {
    // Faces already open are updated too, so it does not matter whether coverage is set before or
    // after opening.
    for (auto &f : faces_)
        if (f.path == path)
            f.coverage = ranges;
    coverage_[std::move(path)] = std::move(ranges);
}

void FakeFontBackend::set_missing(std::string path) {
    missing_.push_back(std::move(path));
}

int FakeFontBackend::open(std::string_view path) {
    // Checked before the open faces, so a path marked missing later stops opening as well.
    if (std::find(missing_.begin(), missing_.end(), path) != missing_.end())
        return -1;
    for (size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i].path == path)
            return int(i);
    Face f;
    f.path = std::string(path);
    if (auto it = coverage_.find(path); it != coverage_.end())
        f.coverage = it->second;
    faces_.push_back(std::move(f));
    return int(faces_.size()) - 1;
}

bool FakeFontBackend::has_glyph(int face, char32_t cp) {
    if (face < 0 || face >= int(faces_.size()))
        return false;
    const auto &cov = faces_[face].coverage;
    // No coverage set means that every character is present, whereas an empty list means none.
    if (!cov)
        return true;
    for (auto [lo, hi] : *cov)
        if (cp >= lo && cp <= hi)
            return true;
    return false;
}

FaceMetrics FakeFontBackend::metrics(int, int px) {
    // At 20 pixels this gives 16 above the baseline and 4 below.
    return {0.8f * float(px), 0.2f * float(px)};
}

float FakeFontBackend::advance(int, const GlyphStyle &style, char32_t cp) {
    // At 20 pixels a character that breaks anywhere takes 20 and any other 10.
    float base = (breaks_anywhere(cp) ? 1.0f : 0.5f) * float(style.px);
    return base + style.glyph_spacing + (cp == ' ' ? style.space_spacing : 0.0f);
}

float FakeFontBackend::measure(int face, const GlyphStyle &style, std::string_view utf8) {
    ++measure_calls_;
    float w = 0;
    for (size_t pos = 0; pos < utf8.size();)
        w += advance(face, style, utf8_next(utf8, pos));
    return std::max(0.0f, w);
}

SDL_Surface *FakeFontBackend::render(int face, const GlyphStyle &style, std::string_view utf8) {
    ++render_calls_;
    if (utf8.empty())
        return nullptr;
    int o = std::max(0, style.outline);
    // This goes through the counted measure(), so rendering text that is not empty raises both
    // counters.
    float width = measure(face, style, utf8);
    SDL_Surface *s = new_run_surface(int(std::ceil(width)) + 2 * o, style.px + 2 * o);
    if (!s)
        return nullptr;
    // A box from a quarter of the ascent down to the baseline per glyph, grown by the outline.
    int baseline = o + int(std::lround(0.8f * float(style.px)));
    int top = o + int(std::lround(0.2f * float(style.px)));
    float pen = 0;
    for (size_t pos = 0; pos < utf8.size();) {
        char32_t cp = utf8_next(utf8, pos);
        float adv = advance(face, style, cp);
        if (cp != ' ') {
            int x0 = o + int(std::lround(pen + 0.1f * adv));
            int x1 = o + int(std::lround(pen + 0.9f * adv));
            // With 20 pixels, an outline of 2 and an advance of 10, the first glyph has x0 3, x1
            // 11, top 6 and baseline 18, so its box starts at 1, 4 and is 12 by 16.
            SDL_Rect box{x0 - o, top - o, std::max(1, x1 - x0) + 2 * o, baseline - top + 2 * o};
            SDL_FillRect(s, &box, 0xFFFFFFFF);
        }
        pen += adv;
    }
    return s;
}

void FakeFontBackend::warm(int face, const GlyphStyle &style, std::string_view chars) {
    warmed_.push_back({face, style, std::string(chars)});
}

// ---- Font ----

Font::Font(std::shared_ptr<FontLibrary> library, int face, std::string path)
    : library_(std::move(library)), face_(face), path_(std::move(path)) {}

// The copy shares the face but has its own settings: later changes to this font's fallbacks or
// metrics do not reach it.
FontRef Font::variation(const FontVariation &v) const {
    auto f = std::make_shared<Font>(library_, face_, path_);
    f->variation_ = v;
    f->fallbacks_ = fallbacks_;
    f->system_fallback_ = system_fallback_;
    f->features_ = features_;
    f->metric_overrides_ = metric_overrides_;
    return f;
}

void Font::changed() {
    // The count belongs to the whole library because this font may sit in the chains of other
    // fonts, which cannot be found from here.
    library_->bump_generation();
}

void Font::set_variation(const FontVariation &v) {
    if (v == variation_)
        return;
    variation_ = v;
    changed();
}

void Font::set_fallbacks(std::vector<FontRef> fallbacks) {
    // chain() follows each fallback without a null check, so nulls must go here.
    std::erase(fallbacks, nullptr);
    fallbacks_ = std::move(fallbacks);
    changed();
}

void Font::set_system_fallback(bool on) {
    if (on == system_fallback_)
        return;
    system_fallback_ = on;
    changed();
}

void Font::set_metrics_override(int size, float ascent, float descent) {
    metric_overrides_[size] = FaceMetrics{ascent, descent};
    changed();
}

void Font::clear_metrics_overrides() {
    metric_overrides_.clear();
    changed();
}

float Font::ascent(int size) const {
    // An override applies to exactly its own size; other sizes ask the backend.
    size = std::max(1, size);
    auto it = metric_overrides_.find(size);
    float a =
        it != metric_overrides_.end() ? it->second.ascent : library_->backend().metrics(face_, size).ascent;
    // The extra top spacing is added to overridden metrics as well.
    return a + variation_.spacing_top;
}

float Font::descent(int size) const {
    size = std::max(1, size);
    auto it = metric_overrides_.find(size);
    return it != metric_overrides_.end() ? it->second.descent
                                         : library_->backend().metrics(face_, size).descent;
}

const std::vector<const Font *> &Font::chain() const {
    if (chain_generation_ == library_->generation())
        return chain_;
    chain_.clear();
    // The chain holds bare pointers. Fallbacks are kept alive by the fonts that list them, but the
    // library holds the system font only weakly, so this reference must last as long as the chain.
    system_hold_.reset();
    // Depth first, each font once, so a fallback listed twice or a loop of fallbacks is harmless.
    auto add = [this](auto &&self, const Font *f, int depth) -> void {
        if (depth > 16 || std::find(chain_.begin(), chain_.end(), f) != chain_.end())
            return;
        chain_.push_back(f);
        for (const auto &fb : f->fallbacks_)
            self(self, fb.get(), depth + 1);
    };
    // If A lists B and C, and B lists D, the order is A, B, D, C.
    add(add, this, 0);
    if (system_fallback_) {
        FontRef sys = library_->system_font();
        // Compared by face rather than by pointer, because a variation of the system font already
        // covers the same characters.
        bool present = sys && std::any_of(chain_.begin(), chain_.end(),
                                          [&](const Font *f) { return f->face_ == sys->face_; });
        if (sys && !present) {
            chain_.push_back(sys.get());
            system_hold_ = std::move(sys);
        }
    }
    // Noted last, after system_font() has had its chance to load a font.
    chain_generation_ = library_->generation();
    return chain_;
}

bool Font::own_glyph(char32_t cp) const {
    return library_->backend().has_glyph(face_, cp);
}

bool Font::has_char(char32_t cp) const {
    return chain_index(cp, -1) >= 0;
}

int Font::chain_index(char32_t cp, int current) const {
    const auto &c = chain();
    FontBackend &be = library_->backend();
    // A mark stays with the letter it sits on when that face has it.
    if (current >= 0 && current < int(c.size()) && is_combining_mark(cp) &&
        be.has_glyph(c[current]->face_, cp))
        return current;
    // Chain order is priority: the first face that has the character wins, and -1 means that none
    // has it.
    for (size_t i = 0; i < c.size(); ++i)
        if (be.has_glyph(c[i]->face_, cp))
            return int(i);
    return -1;
}

GlyphStyle Font::style(int px, int outline, ScriptHint script, float scale) const {
    GlyphStyle s;
    s.px = std::max(1, px);
    s.outline = std::max(0, outline);
    s.bold = variation_.embolden > 0;
    s.script = script;
    // Spacing must be in the same units as `px`, so a caller passing screen pixels, such as
    // prerender, passes the stretch as the scale.
    s.glyph_spacing = variation_.glyph_spacing * scale;
    s.space_spacing = variation_.space_spacing * scale;
    return s;
}

template <class Emit> void Font::segments(std::string_view text, Emit &&emit) const {
    int current = -1;
    bool current_provided = true;
    bool thai = false;
    size_t begin = 0, end = 0;
    auto flush = [&] {
        // Skips the empty stretch that exists at the start and after a control character.
        if (end > begin)
            emit(current, current_provided, thai ? ScriptHint::Thai : ScriptHint::Auto,
                 text.substr(begin, end - begin));
        // One Thai character marks its whole stretch, so the hint has to be reset for the next
        // one.
        thai = false;
    };
    for (size_t pos = 0; pos < text.size();) {
        size_t start = pos;
        char32_t cp = utf8_next(text, pos);
        if (cp < 0x20 || cp == 0x7F) {
            // Control characters take no room: the stretch ends before them.
            flush();
            // Leaves an empty stretch behind, so the next character starts a new one even in the
            // same face.
            begin = end = pos;
            continue;
        }
        int idx = chain_index(cp, current);
        bool provided = idx >= 0;
        // A character that no face has goes to the first font but stays flagged, so it never
        // shares a stretch with characters that are provided.
        if (!provided)
            idx = 0;
        if (end == begin || idx != current || provided != current_provided) {
            flush();
            begin = start;
            current = idx;
            current_provided = provided;
        }
        end = pos;
        thai = thai || is_thai(cp);
    }
    flush();
}

ShapedText Font::shape(std::string_view text, int size) const {
    size = std::max(1, size);
    ShapedText out;
    const auto &c = chain();
    std::vector<int> run_index;
    segments(text, [&](int idx, bool provided, ScriptHint script, std::string_view piece) {
        // Stretches parted only by a control character are joined again: "a", a tab and "b" become
        // the single run "ab". Runs are measured only after this, so that shaping sees the joined
        // text.
        if (!out.runs.empty() && run_index.back() == idx && out.runs.back().provided == provided) {
            TextRun &run = out.runs.back();
            run.text.append(piece);
            if (script == ScriptHint::Thai)
                run.script = script;
            return;
        }
        TextRun run;
        run.provided = provided;
        run.script = script;
        run.text.assign(piece);
        out.runs.push_back(std::move(run));
        run_index.push_back(idx);
    });
    FontBackend &be = library_->backend();
    float x = 0;
    out.ascent = 0;
    out.descent = 0;
    for (size_t i = 0; i < out.runs.size(); ++i) {
        TextRun &run = out.runs[i];
        const Font *f = c[run_index[i]];
        // The run takes a shared reference, so it stays usable after the chain is rebuilt.
        run.font = f->shared_from_this();
        run.x = x;
        run.width = be.measure(f->face_, f->style(size, 0, run.script), run.text);
        x += run.width;
        // A line is as tall as its tallest run, so a fallback face can raise it above this font's
        // own metrics.
        out.ascent = std::max(out.ascent, f->ascent(size));
        out.descent = std::max(out.descent, f->descent(size));
    }
    out.width = x;
    // Empty text has no width but keeps this font's height, so a blank line still takes up room.
    if (out.runs.empty()) {
        out.ascent = ascent(size);
        out.descent = descent(size);
    }
    return out;
}

float Font::string_width(std::string_view text, int size) const {
    size = std::max(1, size);
    const auto &c = chain();
    FontBackend &be = library_->backend();
    float w = 0;
    // Adds up widths alone, without building runs or taking references to fonts.
    segments(text, [&](int idx, bool, ScriptHint script, std::string_view piece) {
        const Font *f = c[idx];
        w += be.measure(f->face_, f->style(size, 0, script), piece);
    });
    return w;
}

float Font::char_width(char32_t cp, int size) const {
    int idx = chain_index(cp, -1);
    // The chain begins with this font, so index 0 exists and serves a character that no face has.
    const Font *f = chain()[std::max(0, idx)];
    return library_->backend().advance(f->face_, f->style(std::max(1, size)), cp);
}

void Font::prerender(std::string_view chars, int size, int outline) const {
    if (chars.empty())
        return;
    // Warming uses screen pixels, unlike shape() and the width functions, which work in
    // unstretched sizes.
    int px = library_->pixel_size(size);
    int stroke = library_->pixel_outline(outline);
    for (const Font *f : chain()) {
        // Only the letters this face would draw.
        std::string own;
        for (size_t pos = 0; pos < chars.size();) {
            size_t start = pos;
            if (f->own_glyph(utf8_next(chars, pos)))
                own.append(chars.substr(start, pos - start));
        }
        // A face with none of the characters is skipped, so no handle is opened for it.
        if (!own.empty())
            library_->backend().warm(f->face_, f->style(px, stroke, ScriptHint::Auto, library_->stretch()),
                                     own);
    }
}

// ---- Library ----

std::shared_ptr<FontLibrary> FontLibrary::create(std::unique_ptr<FontBackend> backend) {
    // Fonts take a shared reference to the library through shared_from_this, so it has to be
    // created as a shared object.
    return std::make_shared<FontLibrary>(std::move(backend));
}

FontLibrary::FontLibrary(std::unique_ptr<FontBackend> backend) : backend_(std::move(backend)) {}

FontRef FontLibrary::load(std::string_view path) {
    std::string key(path);
    // The map holds weak references: a font nobody uses any more has expired and is made afresh
    // below.
    if (auto it = fonts_.find(key); it != fonts_.end())
        if (FontRef f = it->second.lock())
            return f;
    // A path that failed is neither opened nor logged a second time.
    if (std::find(missing_.begin(), missing_.end(), key) != missing_.end())
        return nullptr;
    int face = backend_->open(path);
    if (face < 0) {
        // Optional faces are often absent; a chain simply gets shorter.
        log_line::info("FONT", "font not available: " + key);
        missing_.push_back(key);
        return nullptr;
    }
    auto font = std::make_shared<Font>(shared_from_this(), face, key);
    fonts_[key] = font;
    return font;
}

FontRef FontLibrary::system_font() {
    return load(SYSTEM_FONT_PATH);
}

FontRef FontLibrary::default_font() {
    FontRef f = system_font();
    if (!f && !no_font_logged_) {
        no_font_logged_ = true;
        log_line::error("FONT", "no font could be opened; text is not drawn");
    }
    return f;
}

void FontLibrary::set_stretch(float stretch) {
    // Clamping would let a NaN through, so the previous stretch is kept instead.
    if (!std::isfinite(stretch))
        return;
    stretch_ = std::clamp(stretch, 0.01f, 16.0f);
}

int FontLibrary::pixel_size(int size) const {
    // Worked out in double and clamped before the cast, so a huge size cannot overflow the int.
    // Size 15 at a stretch of 1.5 is 22.5 and rounds to 23.
    double px = std::round(double(std::max(1, size)) * double(stretch_));
    return int(std::clamp(px, 1.0, 4096.0));
}

int FontLibrary::pixel_outline(int outline) const {
    // A wanted outline never vanishes: 1 at a stretch of 0.3 rounds to 0 and is raised to 1.
    return outline > 0 ? std::max(1, int(std::lround(float(outline) * stretch_))) : 0;
}
