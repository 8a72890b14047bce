#include "engine/render_backend.h"

#include "base/log.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

void RenderBackend::start_frame_stats() {
    // Texture memory is what is resident, not what this frame did.
    stats_ = RenderStats{.texture_bytes = stats_.texture_bytes};
}

bool RenderBackend::save_png(const std::string &file) {
    std::optional<Image> img = read_pixels();
    return img && img->save_png(file);
}

SdlRenderBackend::SdlRenderBackend(SDL_Renderer *renderer, bool owns) : renderer_(renderer), owns_(owns) {
    SDL_RendererInfo info;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
        max_texture_ = std::min(info.max_texture_width, info.max_texture_height);
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
}

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::software(int width, int height) {
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                                          SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        log_line::error("ENGINE", std::string("cannot create the frame surface: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Renderer *renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        log_line::error("ENGINE", std::string("cannot create the software renderer: ") + SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    auto backend = std::make_unique<SdlRenderBackend>(renderer, true);
    backend->surface_ = surface;
    backend->present_ = false;
    return backend;
}

SdlRenderBackend::~SdlRenderBackend() {
    drop_strips();
    drop_scaled();
    if (scratch_renderer_)
        SDL_DestroyRenderer(scratch_renderer_);
    if (scratch_surface_)
        SDL_FreeSurface(scratch_surface_);
    for (auto &[id, t] : textures_)
        for (SDL_Texture *h : t.handle)
            if (h)
                SDL_DestroyTexture(h);
    if (white_)
        SDL_DestroyTexture(white_);
    if (frame_)
        SDL_DestroyTexture(frame_);
    if (owns_ && renderer_)
        SDL_DestroyRenderer(renderer_);
    if (surface_)
        SDL_FreeSurface(surface_);
}

Vec2i SdlRenderBackend::size() const {
    // A window with a logical size draws in logical units.
    int w = 0, h = 0;
    SDL_RenderGetLogicalSize(renderer_, &w, &h);
    if (w <= 0 || h <= 0)
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {w, h};
}

bool SdlRenderBackend::target_frame() {
    frame_targeted_ = false;
    if (surface_ || !present_ || !renderer_)
        return false;
    SDL_RendererInfo info;
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(renderer_, &lw, &lh);
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE) || lw > 0)
        return false;
    SDL_SetRenderTarget(renderer_, nullptr);
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0)
        return false;
    if (!frame_ || frame_size_ != Vec2i{w, h}) {
        if (frame_)
            SDL_DestroyTexture(frame_);
        frame_kept_ = false;
        frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        frame_size_ = {w, h};
        if (!frame_)
            return false;
        SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
    }
    if (SDL_SetRenderTarget(renderer_, frame_) != 0) {
        frame_kept_ = false;
        return false;
    }
    frame_targeted_ = true;
    return true;
}

void SdlRenderBackend::start_frame(std::optional<Color> clear) {
    land_fills();
    start_frame_stats();
    ++frame_number_;
    target_frame();
    SDL_RenderSetClipRect(renderer_, nullptr);
    clip_set_ = false;
    // Back to SDL's defaults for anyone else drawing on the renderer this frame.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    const Color c = clear.value_or(BLACK);
    SDL_SetRenderDrawColor(renderer_, Color::to_byte(c.r), Color::to_byte(c.g), Color::to_byte(c.b),
                           Color::to_byte(c.a));
    if (clear)
        SDL_RenderClear(renderer_);
}

void SdlRenderBackend::begin_frame(Color clear) {
    start_frame(clear);
}

void SdlRenderBackend::begin_covered_frame(Color clear) {
    (void)clear;
    start_frame(std::nullopt);
}

bool SdlRenderBackend::begin_partial_frame(Color clear, std::span<const Rect2i> areas) {
    land_fills();
    if (!keeps_frame() || (!surface_ && (!target_frame() || !frame_kept_))) {
        begin_frame(clear);
        return false;
    }
    start_frame_stats();
    ++frame_number_;
    SDL_RenderSetClipRect(renderer_, nullptr);
    clip_set_ = false;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Color::to_byte(clear.r), Color::to_byte(clear.g),
                           Color::to_byte(clear.b), Color::to_byte(clear.a));
    for (const Rect2i &a : areas) {
        SDL_Rect r{a.x, a.y, a.w, a.h};
        SDL_RenderFillRect(renderer_, &r);
    }
    return true;
}

void SdlRenderBackend::apply_clip(const std::optional<Rect2i> &clip) {
    if (!clip) {
        if (clip_set_)
            SDL_RenderSetClipRect(renderer_, nullptr);
        clip_set_ = false;
        return;
    }
    if (clip_set_ && *clip == clip_)
        return;
    SDL_Rect r{clip->x, clip->y, clip->w, clip->h};
    SDL_RenderSetClipRect(renderer_, &r);
    clip_set_ = true;
    clip_ = *clip;
}

SDL_Texture *SdlRenderBackend::gpu(const Texture &texture, Filter filter) {
    GpuTexture &entry = textures_[texture.id()];
    if (entry.owner.expired())
        entry.owner = texture.weak_from_this();
    // Switches a copy's filter; queued draws go out first, since SDL reads the filter when it draws.
    auto filtered = [&](int slot) {
        if (entry.mode[slot] != filter) {
            SDL_RenderFlush(renderer_);
            SDL_SetTextureScaleMode(entry.handle[slot],
                                    filter == Filter::Nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
            entry.mode[slot] = filter;
        }
        return entry.handle[slot];
    };
    const int slot = filter == Filter::Nearest ? 0 : 1;
    if (entry.handle[slot])
        return filtered(slot);
    if (entry.failed)
        return nullptr;
    std::shared_ptr<const Image> pixels = texture.upload_pixels();
    if (!pixels || pixels->empty()) {
        // The CPU copy went with the first upload: share that copy, switching its filter as needed.
        return entry.handle[1 - slot] ? filtered(1 - slot) : nullptr;
    }
    if (max_texture_ > 0 && (pixels->width() > max_texture_ || pixels->height() > max_texture_)) {
        log_line::warn("ENGINE", "texture " + texture.path() + " is larger than the renderer allows");
        entry.failed = true;
        return nullptr;
    }
    // The software renderer copies an opaque texture in its frame's format without converting each
    // pixel, and stretches only such a texture without a converted copy: its pixels go up in that
    // format. A translucent one stays as it is, where SDL blends it to the level its other looks
    // (fills, triangles) have.
    // On the software renderer a streaming texture's lock hands out the pixels it draws from, which
    // a blended stretch reads (see `blend_stretched`).
    const Uint32 format = software_ && texture.opaque() ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
    SDL_Texture *t = SDL_CreateTexture(renderer_, format,
                                       software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                                       pixels->width(), pixels->height());
    if (!t) {
        log_line::warn("ENGINE", std::string("cannot upload a texture: ") + SDL_GetError());
        entry.failed = true;
        return nullptr;
    }
    const int pitch = pixels->width() * 4;
    if (format == SDL_PIXELFORMAT_RGBA32) {
        SDL_UpdateTexture(t, nullptr, pixels->data(), pitch);
    } else {
        std::vector<uint8_t> native(size_t(pitch) * size_t(pixels->height()));
        SDL_ConvertPixels(pixels->width(), pixels->height(), SDL_PIXELFORMAT_RGBA32, pixels->data(), pitch,
                          format, native.data(), pitch);
        SDL_UpdateTexture(t, nullptr, native.data(), pitch);
    }
    SDL_SetTextureScaleMode(t, filter == Filter::Nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    entry.handle[slot] = t;
    entry.mode[slot] = filter;
    entry.bytes += texture.byte_size();
    stats_.texture_bytes += texture.byte_size();
    texture.mark_uploaded(texture_released_);
    return t;
}

SDL_Texture *SdlRenderBackend::white() {
    if (white_)
        return white_;
    white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (!white_)
        return nullptr;
    const uint32_t texel = 0xffffffffu;
    SDL_UpdateTexture(white_, nullptr, &texel, 4);
    return white_;
}

void SdlRenderBackend::prepare(const Texture &texture, Filter filter) {
    gpu(texture, filter);
}

namespace {

// The one colour all vertices share, as bytes: RGB packed and the alpha; nullopt when they differ.
struct FlatColour {
    uint32_t rgb;
    uint8_t alpha;
};
std::optional<FlatColour> flat_colour(std::span<const Vertex> v) {
    if (v.empty())
        return std::nullopt;
    const Color &first = v[0].color;
    const uint8_t r = Color::to_byte(first.r), g = Color::to_byte(first.g), b = Color::to_byte(first.b),
                  a = Color::to_byte(first.a);
    for (const Vertex &p : v)
        if (Color::to_byte(p.color.r) != r || Color::to_byte(p.color.g) != g ||
            Color::to_byte(p.color.b) != b || Color::to_byte(p.color.a) != a)
            return std::nullopt;
    return FlatColour{uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b), a};
}

// Whether two triangles (six indices into four vertices, the first numbered `first`) cover the
// quad of those vertices whole: each triangle has distinct vertices, they share a diagonal, and the
// two corners each has alone are opposite.
bool covers_quad(std::span<const Vertex> v, std::span<const int> idx, int first) {
    int in[2] = {0, 0};
    for (int k = 0; k < 6; ++k) {
        const int i = idx[size_t(k)] - first;
        if (i < 0 || i > 3 || (in[k / 3] & (1 << i)))
            return false;
        in[k / 3] |= 1 << i;
    }
    const int alone0 = in[0] & ~in[1], alone1 = in[1] & ~in[0];
    if ((in[0] | in[1]) != 15 || std::popcount(unsigned(alone0)) != 1 || std::popcount(unsigned(alone1)) != 1)
        return false;
    const Vec2 a = v[size_t(std::countr_zero(unsigned(alone0)))].pos;
    const Vec2 c = v[size_t(std::countr_zero(unsigned(alone1)))].pos;
    return a.x != c.x && a.y != c.y;
}

// The rectangle of four vertices that two triangles (six indices into them) cover whole, when its
// corners lie on whole pixels; nullopt otherwise. SDL fills such a quad exactly over [l, r) x [t, b).
std::optional<Rect2i> whole_pixel_quad(std::span<const Vertex> v, std::span<const int> idx, int first) {
    float l = v[0].pos.x, r = l, t = v[0].pos.y, b = t;
    for (const Vertex &p : v) {
        if (p.pos.x != std::floor(p.pos.x) || p.pos.y != std::floor(p.pos.y) || std::fabs(p.pos.x) > 1e6f ||
            std::fabs(p.pos.y) > 1e6f)
            return std::nullopt;
        l = std::min(l, p.pos.x), r = std::max(r, p.pos.x);
        t = std::min(t, p.pos.y), b = std::max(b, p.pos.y);
    }
    if (!(l < r && t < b))
        return std::nullopt;
    // Each vertex a different corner.
    int corners = 0;
    for (const Vertex &p : v) {
        if ((p.pos.x != l && p.pos.x != r) || (p.pos.y != t && p.pos.y != b))
            return std::nullopt;
        corners |= 1 << ((p.pos.x == r ? 1 : 0) + (p.pos.y == b ? 2 : 0));
    }
    if (corners != 15)
        return std::nullopt;
    if (!covers_quad(v, idx, first))
        return std::nullopt;
    return Rect2i{int(l), int(t), int(r - l), int(b - t)};
}

// The rectangle a textured quad of four vertices and two triangles covers, with the texture
// region it shows (shares of the texture) and its one colour, when it is drawn upright, unflipped
// and evenly coloured; nullopt otherwise.
struct UprightQuad {
    Rect2 dest;
    Vec2 uv0, uv1;
    Color color;
};
std::optional<UprightQuad> upright_quad(std::span<const Vertex> v, std::span<const int> idx) {
    if (v.size() != 4 || idx.size() != 6)
        return std::nullopt;
    float l = v[0].pos.x, r = l, t = v[0].pos.y, b = t;
    for (const Vertex &p : v) {
        if (!std::isfinite(p.pos.x) || !std::isfinite(p.pos.y) || p.color != v[0].color)
            return std::nullopt;
        l = std::min(l, p.pos.x), r = std::max(r, p.pos.x);
        t = std::min(t, p.pos.y), b = std::max(b, p.pos.y);
    }
    if (!(l < r && t < b))
        return std::nullopt;
    Vec2 uv0, uv1;
    int corners = 0;
    for (const Vertex &p : v) {
        if ((p.pos.x != l && p.pos.x != r) || (p.pos.y != t && p.pos.y != b))
            return std::nullopt;
        const int corner = (p.pos.x == r ? 1 : 0) + (p.pos.y == b ? 2 : 0);
        corners |= 1 << corner;
        if (corner == 0)
            uv0 = p.uv;
        if (corner == 3)
            uv1 = p.uv;
    }
    if (corners != 15 || !(uv0.x < uv1.x && uv0.y < uv1.y))
        return std::nullopt;
    // Every corner takes the texture coordinates of its sides.
    for (const Vertex &p : v)
        if (p.uv.x != (p.pos.x == l ? uv0.x : uv1.x) || p.uv.y != (p.pos.y == t ? uv0.y : uv1.y))
            return std::nullopt;
    if (!covers_quad(v, idx, 0))
        return std::nullopt;
    return UprightQuad{Rect2(l, t, r - l, b - t), uv0, uv1, v[0].color};
}

// A share of a texture's side in whole texels, when it is one (within rounding).
std::optional<int> whole_texels(float share, int side) {
    const double texels = double(share) * side;
    const double whole = std::round(texels);
    if (std::fabs(texels - whole) > 1e-3 || whole < 0 || whole > side)
        return std::nullopt;
    return int(whole);
}

} // namespace

bool SdlRenderBackend::draw_scaled_copy(const DrawCall &call) {
    if (!software_ || !pictures_ || !call.texture)
        return false;
    // A renderer that scales what it draws would stretch the copy again.
    float sx = 1.0f, sy = 1.0f;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    if (sx != 1.0f || sy != 1.0f)
        return false;
    const std::optional<UprightQuad> quad = upright_quad(call.vertices, call.indices);
    if (!quad)
        return false;
    const Texture &texture = *call.texture;
    const std::optional<int> sx0 = whole_texels(quad->uv0.x, texture.width());
    const std::optional<int> sy0 = whole_texels(quad->uv0.y, texture.height());
    const std::optional<int> sx1 = whole_texels(quad->uv1.x, texture.width());
    const std::optional<int> sy1 = whole_texels(quad->uv1.y, texture.height());
    if (!sx0 || !sy0 || !sx1 || !sy1)
        return false;
    const SDL_Rect source{*sx0, *sy0, *sx1 - *sx0, *sy1 - *sy0};
    // On whole pixels from the corner on: the copy's size stays the same wherever the quad lies, and
    // the copy overlaps rather than leaves a gap where quads meet off the pixel grid.
    const Rect2 &d = quad->dest;
    if (std::fabs(d.position.x) > 1e6f || std::fabs(d.position.y) > 1e6f || d.size.x > 1e5f ||
        d.size.y > 1e5f)
        return false;
    const int w = int(std::ceil(d.size.x - 1e-3f)), h = int(std::ceil(d.size.y - 1e-3f));
    const SDL_Rect dest{int(std::floor(d.position.x + 1e-3f)), int(std::floor(d.position.y + 1e-3f)), w, h};
    // A stretched picture from a few thousand pixels up is worth a copy, a whole one or a sheet's
    // cell alike (each cell its own copy, made once while the animation cycles); one drawn at its
    // size is copied as it is anyway.
    if (source.w <= 0 || source.h <= 0 || (source.w == w && source.h == h) ||
        int64_t(w) * h < SCALED_MIN_PIXELS)
        return false;
    const size_t bytes = size_t(w) * size_t(h) * 4;
    if (bytes > scaled_budget_)
        return false;
    // Nothing of it shows: nothing to make or draw.
    const Vec2i screen = size();
    if (dest.x >= screen.x || dest.y >= screen.y || dest.x + w <= 0 || dest.y + h <= 0)
        return true;
    const ScaledKey key{texture.id(), source.x, source.y, source.w,
                        source.h,     w,        h,        call.filter == Filter::Nearest ? 0 : 1};
    auto found = scaled_.find(key);
    const uint8_t r = Color::to_byte(quad->color.r), g = Color::to_byte(quad->color.g),
                  b = Color::to_byte(quad->color.b), a = Color::to_byte(quad->color.a);
    const bool additive = call.blend == BlendMode::Additive;
    if (found == scaled_.end() && !additive && !(texture.opaque() && a == 255) && frame_writable()) {
        // A blended picture that changes size from frame to frame (one growing in, echoes of it)
        // would make a copy every frame: while its texels were drawn at another size this frame or
        // the last, it is blended in one pass instead; a copy is made once it holds its size.
        const ScaledKey texels{key.texture, key.x, key.y, key.w, key.h, 0, 0, key.filter};
        if (sized_at_.size() >= SIZED_AT_MAX)
            std::erase_if(sized_at_, [&](const auto &e) { return e.second.frame + 1 < frame_number_; });
        auto [seen, first] = sized_at_.try_emplace(texels, LastSize{frame_number_, w, h});
        const bool resized =
            !first && seen->second.frame + 1 >= frame_number_ && (seen->second.w != w || seen->second.h != h);
        seen->second = LastSize{frame_number_, w, h};
        if (resized)
            return false;
    }
    // An added copy over the offscreen frame is stretched here, only where it shows: no texture, no
    // read-back, and its pixels from the last copy that went.
    const bool here = additive && stretch_added_ && frame_writable();
    if (here && (found == scaled_.end() || !found->second.texture)) {
        SDL_Rect area{0, 0, screen.x, screen.y}, shown;
        if (call.clip) {
            const SDL_Rect within{call.clip->x, call.clip->y, call.clip->w, call.clip->h};
            if (!SDL_IntersectRect(&area, &within, &area))
                return true;
        }
        if (!SDL_IntersectRect(&dest, &area, &shown))
            return true;
        const Rect2i want{shown.x - dest.x, shown.y - dest.y, shown.w, shown.h};
        if (found == scaled_.end()) {
            ScaledCopy fresh;
            fresh.pixels = std::move(spare_pixels_);
            spare_pixels_.clear();
            fresh.pixels.resize(size_t(w) * size_t(h));
            if (!stretch_into(fresh, texture, call.filter, source, w, h, want)) {
                spare_pixels_ = std::move(fresh.pixels);
                return false;
            }
            found = keep_scaled(key, nullptr, bytes);
            found->second.pixels = std::move(fresh.pixels);
            found->second.ready = fresh.ready;
        } else {
            scaled_ages_.splice(scaled_ages_.begin(), scaled_ages_, found->second.age);
            if (!stretch_into(found->second, texture, call.filter, source, w, h, want))
                return false;
        }
        found->second.used = frame_number_;
        return add_into_frame(found->second, dest, call.clip, r, g, b, a);
    }
    if (found != scaled_.end() && !found->second.texture)
        return false;
    if (found == scaled_.end()) {
        SDL_Texture *from = gpu(texture, call.filter);
        if (!from)
            return false;
        SDL_Texture *copy = make_scaled(from, source, w, h);
        apply_clip(call.clip);
        if (!copy)
            return false;
        found = keep_scaled(key, copy, bytes);
    } else {
        scaled_ages_.splice(scaled_ages_.begin(), scaled_ages_, found->second.age);
    }
    ScaledCopy &copy = found->second;
    copy.used = frame_number_;
    if (additive && add_into_frame(copy, dest, call.clip, r, g, b, a))
        return true;
    const bool opaque = !additive && texture.opaque() && a == 255;
    SDL_SetTextureBlendMode(copy.texture, opaque     ? SDL_BLENDMODE_NONE
                                          : additive ? SDL_BLENDMODE_ADD
                                                     : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(copy.texture, r, g, b);
    SDL_SetTextureAlphaMod(copy.texture, a);
    SDL_RenderCopy(renderer_, copy.texture, nullptr, &dest);
    return true;
}

SdlRenderBackend::ScaledMap::iterator SdlRenderBackend::keep_scaled(const ScaledKey &key, SDL_Texture *copy,
                                                                    size_t bytes) {
    // What is not drawn this frame goes first to make room.
    for (auto it = scaled_ages_.end();
         scaled_bytes_ + bytes > scaled_budget_ && it != scaled_ages_.begin();) {
        --it;
        auto entry = scaled_.find(*it);
        if (entry == scaled_.end() || entry->second.used == frame_number_)
            continue;
        scaled_bytes_ -= entry->second.bytes;
        retire(entry->second);
        scaled_.erase(entry);
        it = scaled_ages_.erase(it);
    }
    scaled_ages_.push_front(key);
    auto found = scaled_.emplace(key, ScaledCopy{copy, bytes, frame_number_, scaled_ages_.begin(), {}}).first;
    scaled_bytes_ += bytes;
    ++scaled_made_;
    return found;
}

bool SdlRenderBackend::add_turned_copy(const DrawCall &call) {
    if (!software_ || !pictures_ || !call.texture || call.blend != BlendMode::Additive || !frame_writable() ||
        call.vertices.size() != 4 || call.indices.size() != 6)
        return false;
    float sx = 1.0f, sy = 1.0f;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    if (sx != 1.0f || sy != 1.0f)
        return false;
    const std::span<const Vertex> v = call.vertices;
    float l = v[0].pos.x, r = l, t = v[0].pos.y, b = t;
    for (const Vertex &p : v) {
        if (!std::isfinite(p.pos.x) || !std::isfinite(p.pos.y) || std::fabs(p.pos.x) > 1e5f ||
            std::fabs(p.pos.y) > 1e5f || !std::isfinite(p.uv.x) || !std::isfinite(p.uv.y) ||
            p.color != v[0].color)
            return false;
        l = std::min(l, p.pos.x), r = std::max(r, p.pos.x);
        t = std::min(t, p.pos.y), b = std::max(b, p.pos.y);
    }
    for (int i : call.indices)
        if (i < 0 || i > 3)
            return false;
    const int ox = int(std::floor(l)), oy = int(std::floor(t));
    const int w = int(std::ceil(r)) - ox, h = int(std::ceil(b)) - oy;
    if (w <= 0 || h <= 0 || int64_t(w) * h < SCALED_MIN_PIXELS)
        return false;
    // The copy and its pixels read back.
    const size_t bytes = size_t(w) * size_t(h) * 8;
    if (bytes > scaled_budget_)
        return false;
    const Vec2i screen = size();
    if (ox >= screen.x || oy >= screen.y || ox + w <= 0 || oy + h <= 0)
        return true;
    ScaledKey key{call.texture->id(), 0, 0, 0, 0, w, h, call.filter == Filter::Nearest ? 0 : 1};
    for (size_t i = 0; i < 4; ++i) {
        key.turned[i * 4] = int32_t(std::lround((v[i].pos.x - float(ox)) * 64));
        key.turned[i * 4 + 1] = int32_t(std::lround((v[i].pos.y - float(oy)) * 64));
        key.turned[i * 4 + 2] = int32_t(std::lround(double(v[i].uv.x) * 1e6));
        key.turned[i * 4 + 3] = int32_t(std::lround(double(v[i].uv.y) * 1e6));
    }
    for (size_t i = 0; i < 6; ++i)
        key.turned[16 + i] = int32_t(call.indices[i]) + 1;
    auto found = scaled_.find(key);
    if (found == scaled_.end()) {
        SDL_Texture *from = gpu(*call.texture, call.filter);
        if (!from)
            return false;
        SDL_Texture *copy =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!copy)
            return false;
        // The quad drawn once as it is, over transparency, at its place within the copy.
        std::array<SDL_Vertex, 4> corners;
        for (size_t i = 0; i < 4; ++i)
            corners[i] = SDL_Vertex{{v[i].pos.x - float(ox), v[i].pos.y - float(oy)},
                                    {255, 255, 255, 255},
                                    {v[i].uv.x, v[i].uv.y}};
        SDL_Texture *target = SDL_GetRenderTarget(renderer_);
        bool drawn = SDL_SetRenderTarget(renderer_, copy) == 0;
        if (drawn) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
            SDL_RenderClear(renderer_);
            SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(from, 255, 255, 255);
            SDL_SetTextureAlphaMod(from, 255);
            drawn = SDL_RenderGeometry(renderer_, from, corners.data(), 4, call.indices.data(), 6) == 0;
        }
        SDL_SetRenderTarget(renderer_, target);
        // A change of target drops the clip.
        clip_set_ = true;
        clip_ = Rect2i{-1, -1, -1, -1};
        apply_clip(call.clip);
        if (!drawn) {
            SDL_DestroyTexture(copy);
            return false;
        }
        found = keep_scaled(key, copy, size_t(w) * size_t(h) * 4);
    } else {
        scaled_ages_.splice(scaled_ages_.begin(), scaled_ages_, found->second.age);
    }
    ScaledCopy &copy = found->second;
    copy.used = frame_number_;
    const Color &c = v[0].color;
    return add_into_frame(copy, SDL_Rect{ox, oy, w, h}, call.clip, Color::to_byte(c.r), Color::to_byte(c.g),
                          Color::to_byte(c.b), Color::to_byte(c.a));
}

// Where SDL's linear stretch samples a run of pixels along one side: the texels' centres spread
// over the pixels' as SDL spreads them, held at the edges.
void SdlRenderBackend::linear_taps(int texels, int pixels, int from, int count, std::vector<Tap> &out) {
    const int64_t step = (int64_t(texels) << 16) / pixels;
    const int64_t start = ((step * 0x8000 + 0x8000) >> 16) - 0x8000;
    out.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int64_t at = start + step * (from + i);
        if (at < 0)
            out[size_t(i)] = {0, 0};
        else if ((at >> 16) > texels - 2)
            out[size_t(i)] = {texels - 2, 128};
        else
            out[size_t(i)] = {int(at >> 16), int((at >> 9) & 127)};
    }
}

namespace {

// Two pixels' four channels each, one per 16-bit lane, in the bytes' order in memory.
using Lanes = uint16_t __attribute__((vector_size(16)));
using Bytes8 = uint8_t __attribute__((vector_size(8)));

inline Lanes widen_pair(uint32_t first, uint32_t second) {
    const uint64_t both = uint64_t(first) | uint64_t(second) << 32;
    Bytes8 bytes;
    std::memcpy(&bytes, &both, sizeof bytes);
    return __builtin_convertvector(bytes, Lanes);
}

inline uint64_t narrow_pair(Lanes v) {
    const Bytes8 bytes = __builtin_convertvector(v, Bytes8);
    uint64_t both;
    std::memcpy(&both, &bytes, sizeof both);
    return both;
}

// x / 255 cut toward zero, for x up to 255 * 255.
inline Lanes div255(Lanes x) {
    return (x + 1 + (x >> 8)) >> 8;
}

// `frac` 128ths of `b` mixed into `a`, each channel cut down as SDL's linear stretch cuts it.
inline Lanes mix(Lanes a, Lanes b, Lanes frac) {
    return (a * (128 - frac) + b * frac) >> 7;
}

// The texels two neighbouring pixels of one row take from SDL's stretch, in the texels' byte order:
// rows `row0` and `row1` mixed by `fy` 128ths, then the texels at `i0` and `i1` and their right
// neighbours by `f0` and `f1`, cut down once at the end as SDL cuts it (linear); or the texels at
// `i0` and `i1` (nearest).
using StretchSums = uint32_t __attribute__((vector_size(32)));
inline Lanes sdl_stretched_pair(const uint32_t *row0, const uint32_t *row1, int i0, int f0, int i1, int f1,
                                Lanes fy, bool linear) {
    if (!linear)
        return widen_pair(row0[i0], row0[i1]);
    const uint32_t *a0 = row0 + i0, *a1 = row1 + i0;
    const uint32_t *b0 = row0 + i1, *b1 = row1 + i1;
    if (((a0[0] | a0[1] | a1[0] | a1[1] | b0[0] | b0[1] | b1[0] | b1[1]) >> 24) == 0)
        return Lanes{};
    // Up to 255 * 128 a lane: 16 bits hold the rows' mix, the columns' needs 32.
    const Lanes gy = 128 - fy;
    const Lanes left = widen_pair(a0[0], b0[0]) * gy + widen_pair(a1[0], b1[0]) * fy;
    const Lanes right = widen_pair(a0[1], b0[1]) * gy + widen_pair(a1[1], b1[1]) * fy;
    const StretchSums fx{uint32_t(f0), uint32_t(f0), uint32_t(f0), uint32_t(f0),
                         uint32_t(f1), uint32_t(f1), uint32_t(f1), uint32_t(f1)};
    const StretchSums sum = __builtin_convertvector(left, StretchSums) * (128 - fx) +
                            __builtin_convertvector(right, StretchSums) * fx;
    return __builtin_convertvector(sum >> 14, Lanes);
}

// A texture's texels locked for reading, when they are 32-bit pixels; the caller unlocks.
struct LockedTexels {
    SDL_Texture *texture;
    const uint8_t *texels;
    int pitch;
    bool swap; // ABGR: red and blue change places
};

std::optional<LockedTexels> lock_texels(SDL_Texture *tex) {
    Uint32 format = 0;
    if (!tex || SDL_QueryTexture(tex, &format, nullptr, nullptr, nullptr) != 0 ||
        (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_ABGR8888))
        return std::nullopt;
    void *locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(tex, nullptr, &locked, &pitch) != 0)
        return std::nullopt;
    return LockedTexels{tex, static_cast<const uint8_t *>(locked), pitch, format == SDL_PIXELFORMAT_ABGR8888};
}

} // namespace

// SDL's nearest stretch: each pixel takes the texel under its centre, in 16.16 steps.
void SdlRenderBackend::nearest_taps(int texels, int pixels, int from, int count, std::vector<Tap> &out) {
    const int64_t step = (int64_t(texels) << 16) / pixels;
    out.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        out[size_t(i)] = {int((step / 2 + step * (from + i)) >> 16), 0};
}

bool SdlRenderBackend::blend_stretched(const DrawCall &call) {
    if (!software_ || !pictures_ || !call.texture || !frame_writable())
        return false;
    float scale_x = 1.0f, scale_y = 1.0f;
    SDL_RenderGetScale(renderer_, &scale_x, &scale_y);
    SDL_Rect port;
    SDL_RenderGetViewport(renderer_, &port);
    if (scale_x != 1.0f || scale_y != 1.0f || port.x != 0 || port.y != 0 || port.w != surface_->w ||
        port.h != surface_->h)
        return false;
    const std::optional<UprightQuad> quad = upright_quad(call.vertices, call.indices);
    if (!quad)
        return false;
    const bool additive = call.blend == BlendMode::Additive;
    const uint32_t mr = Color::to_byte(quad->color.r), mg = Color::to_byte(quad->color.g),
                   mb = Color::to_byte(quad->color.b), ma = Color::to_byte(quad->color.a);
    const Texture &texture = *call.texture;
    // An opaque picture at full alpha SDL copies at memory speed.
    if (!additive && texture.opaque() && ma == 255)
        return false;
    const Rect2 &d = quad->dest;
    if (std::fabs(d.position.x) > 1e6f || std::fabs(d.position.y) > 1e6f || d.size.x > 1e5f ||
        d.size.y > 1e5f)
        return false;
    // Texels and pixels as SDL takes them from the quad: cut toward zero.
    const int tw = texture.width(), th = texture.height();
    const int sx = int(quad->uv0.x * float(tw)), sy = int(quad->uv0.y * float(th));
    const int sw = int(quad->uv1.x * float(tw)) - sx, sh = int(quad->uv1.y * float(th)) - sy;
    const int dx = int(d.position.x), dy = int(d.position.y), dw = int(d.size.x), dh = int(d.size.y);
    if (sx < 0 || sy < 0 || sw < 2 || sh < 2 || sx + sw > tw || sy + sh > th || dw <= 0 || dh <= 0 ||
        (sw == dw && sh == dh))
        return false;
    SDL_Rect area{0, 0, surface_->w, surface_->h}, shown;
    if (call.clip) {
        const SDL_Rect within{call.clip->x, call.clip->y, call.clip->w, call.clip->h};
        if (!SDL_IntersectRect(&area, &within, &area))
            return true;
    }
    const SDL_Rect dest{dx, dy, dw, dh};
    if (!SDL_IntersectRect(&dest, &area, &shown) || ma == 0)
        return true;
    const std::optional<LockedTexels> lock = lock_texels(gpu(texture, call.filter));
    if (!lock)
        return false;
    // What was queued lands first, so the blend is taken over it.
    SDL_RenderFlush(renderer_);
    const uint8_t *texels = lock->texels;
    const int pitch = lock->pitch;
    const bool swap = lock->swap;
    const bool linear = call.filter != Filter::Nearest;
    std::vector<Tap> &across = taps_across_, &down = taps_down_;
    const auto taps = linear ? &linear_taps : &nearest_taps;
    taps(sw, dw, shown.x - dx, shown.w, across);
    taps(sh, dh, shown.y - dy, shown.h, down);
    // SDL's blit, two pixels at a time: the texel tinted, its colour taken by its alpha, then laid
    // over the frame (colour and alpha) or added to it (colour only, held at white).
    const Lanes tint = swap ? Lanes{uint16_t(mr), uint16_t(mg), uint16_t(mb), uint16_t(ma),
                                    uint16_t(mr), uint16_t(mg), uint16_t(mb), uint16_t(ma)}
                            : Lanes{uint16_t(mb), uint16_t(mg), uint16_t(mr), uint16_t(ma),
                                    uint16_t(mb), uint16_t(mg), uint16_t(mr), uint16_t(ma)};
    const Lanes alpha_lanes{0, 0, 0, 0xffff, 0, 0, 0, 0xffff};
    // Untinted and laid over, an opaque texel comes out as it is: its colour times 255/255, and
    // nothing of the frame under it.
    const bool plain = !additive && mr == 255 && mg == 255 && mb == 255 && ma == 255;
    auto over = [&](Lanes texels, uint32_t *out, int count) {
        if (plain && texels[3] == 255 && texels[7] == 255) {
            if (swap)
                texels = __builtin_shufflevector(texels, texels, 2, 1, 0, 3, 6, 5, 4, 7);
            const uint64_t both = narrow_pair(texels);
            out[0] = uint32_t(both);
            if (count > 1)
                out[1] = uint32_t(both >> 32);
            return;
        }
        Lanes s = div255(texels * tint);
        const Lanes sa = __builtin_shufflevector(s, s, 3, 3, 3, 3, 7, 7, 7, 7);
        s = (div255(s * sa) & ~alpha_lanes) | (sa & alpha_lanes);
        if (swap)
            s = __builtin_shufflevector(s, s, 2, 1, 0, 3, 6, 5, 4, 7);
        const Lanes d = widen_pair(out[0], count > 1 ? out[1] : 0);
        Lanes r;
        if (additive) {
            // A sum of two bytes passes 255 exactly when its ninth bit is set.
            r = s + d;
            r = (r | (Lanes{} - (r >> 8))) & 255;
            r = (r & ~alpha_lanes) | (d & alpha_lanes);
        } else {
            r = s + div255((255 - sa) * d);
        }
        const uint64_t both = narrow_pair(r);
        out[0] = uint32_t(both);
        if (count > 1)
            out[1] = uint32_t(both >> 32);
    };
    auto *frame = static_cast<uint8_t *>(surface_->pixels);
    if (!linear) {
        // Nearest: each pixel takes one texel, so a pair nothing shows of, or an opaque pair laid
        // untinted, needs no lanes.
        const Tap *taps_x = across.data();
        const auto as_laid = [swap](uint32_t texel) {
            return swap ? (texel & 0xff00ff00u) | ((texel >> 16) & 0xffu) | ((texel & 0xffu) << 16) : texel;
        };
        for (int y = 0; y < shown.h; ++y) {
            const auto *row = reinterpret_cast<const uint32_t *>(texels + size_t(sy + down[size_t(y)].index) *
                                                                              size_t(pitch)) +
                              sx;
            auto *out =
                reinterpret_cast<uint32_t *>(frame + size_t(shown.y + y) * size_t(surface_->pitch)) + shown.x;
            for (int x = 0; x < shown.w; x += 2) {
                const int count = std::min(2, shown.w - x);
                const uint32_t first = row[taps_x[x].index], second = row[taps_x[x + count - 1].index];
                if (((first | second) >> 24) == 0)
                    continue;
                if (plain && ((first & second) >> 24) == 255) {
                    out[x] = as_laid(first);
                    if (count > 1)
                        out[x + 1] = as_laid(second);
                    continue;
                }
                over(widen_pair(first, second), out + x, count);
            }
        }
        SDL_UnlockTexture(lock->texture);
        ++stretched_blends_;
        return true;
    }
    for (int y = 0; y < shown.h; ++y) {
        const Tap tap_y = down[size_t(y)];
        const auto *row0 =
            reinterpret_cast<const uint32_t *>(texels + size_t(sy + tap_y.index) * size_t(pitch)) + sx;
        const uint32_t *row1 = row0 + pitch / 4;
        const Lanes fy = Lanes{} + uint16_t(tap_y.frac);
        auto *out =
            reinterpret_cast<uint32_t *>(frame + size_t(shown.y + y) * size_t(surface_->pitch)) + shown.x;
        for (int x = 0; x < shown.w; x += 2) {
            const int count = std::min(2, shown.w - x);
            const Tap t0 = across[size_t(x)], t1 = across[size_t(x + count - 1)];
            const uint32_t *a0 = row0 + t0.index, *a1 = row1 + t0.index;
            const uint32_t *b0 = row0 + t1.index, *b1 = row1 + t1.index;
            // Nothing of a transparent neighbourhood shows.
            if (((a0[0] | a0[1] | a1[0] | a1[1] | b0[0] | b0[1] | b1[0] | b1[1]) >> 24) == 0)
                continue;
            const Lanes left = mix(widen_pair(a0[0], b0[0]), widen_pair(a1[0], b1[0]), fy);
            const Lanes right = mix(widen_pair(a0[1], b0[1]), widen_pair(a1[1], b1[1]), fy);
            const Lanes fx{uint16_t(t0.frac), uint16_t(t0.frac), uint16_t(t0.frac), uint16_t(t0.frac),
                           uint16_t(t1.frac), uint16_t(t1.frac), uint16_t(t1.frac), uint16_t(t1.frac)};
            over(mix(left, right, fx), out + x, count);
        }
    }
    SDL_UnlockTexture(lock->texture);
    ++stretched_blends_;
    return true;
}

bool SdlRenderBackend::stretch_into(ScaledCopy &copy, const Texture &texture, Filter filter,
                                    const SDL_Rect &source, int w, int h, const Rect2i &want) {
    const Rect2i &had = copy.ready;
    if (had.w > 0 && had.h > 0 && want.x >= had.x && want.y >= had.y && want.x + want.w <= had.x + had.w &&
        want.y + want.h <= had.y + had.h)
        return true;
    const bool linear = filter != Filter::Nearest;
    if (source.x < 0 || source.y < 0 || source.x + source.w > texture.width() ||
        source.y + source.h > texture.height() || (linear && (source.w < 2 || source.h < 2)) ||
        copy.pixels.size() != size_t(w) * size_t(h))
        return false;
    // What was ready and what is wanted now, as one rect.
    Rect2i part = want;
    if (had.w > 0 && had.h > 0) {
        const int l = std::min(had.x, want.x), t = std::min(had.y, want.y);
        const int r = std::max(had.x + had.w, want.x + want.w), b = std::max(had.y + had.h, want.y + want.h);
        part = Rect2i{l, t, r - l, b - t};
    }
    const std::optional<LockedTexels> lock = lock_texels(gpu(texture, filter));
    if (!lock)
        return false;
    const uint8_t *texels = lock->texels;
    const int pitch = lock->pitch;
    const bool swap = lock->swap;
    std::vector<Tap> &across = taps_across_, &down = taps_down_;
    const auto taps = linear ? &linear_taps : &nearest_taps;
    taps(source.w, w, part.x, part.w, across);
    taps(source.h, h, part.y, part.h, down);
    for (int y = 0; y < part.h; ++y) {
        const Tap tap_y = down[size_t(y)];
        const auto *row0 =
            reinterpret_cast<const uint32_t *>(texels + size_t(source.y + tap_y.index) * size_t(pitch)) +
            source.x;
        const uint32_t *row1 = linear ? row0 + pitch / 4 : row0;
        const Lanes fy = Lanes{} + uint16_t(tap_y.frac);
        uint32_t *out = copy.pixels.data() + size_t(part.y + y) * size_t(w) + size_t(part.x);
        for (int x = 0; x < part.w; x += 2) {
            const int count = std::min(2, part.w - x);
            const Tap t0 = across[size_t(x)], t1 = across[size_t(x + count - 1)];
            Lanes texel = sdl_stretched_pair(row0, row1, t0.index, t0.frac, t1.index, t1.frac, fy, linear);
            if (swap)
                texel = __builtin_shufflevector(texel, texel, 2, 1, 0, 3, 6, 5, 4, 7);
            const uint64_t both = narrow_pair(texel);
            out[x] = uint32_t(both);
            if (count > 1)
                out[x + 1] = uint32_t(both >> 32);
        }
    }
    SDL_UnlockTexture(lock->texture);
    copy.ready = part;
    return true;
}

bool SdlRenderBackend::frame_writable() const {
    // Only the offscreen frame is ours to write; a window's frame lies behind the renderer.
    return surface_ && !SDL_MUSTLOCK(surface_) && surface_->format->format == SDL_PIXELFORMAT_ARGB8888 &&
           SDL_GetRenderTarget(renderer_) == nullptr;
}

bool SdlRenderBackend::add_into_frame(ScaledCopy &copy, const SDL_Rect &dest,
                                      const std::optional<Rect2i> &clip, uint8_t r, uint8_t g, uint8_t b,
                                      uint8_t a) {
    if (!frame_writable())
        return false;
    if (copy.pixels.empty()) {
        std::vector<uint32_t> pixels(size_t(dest.w) * size_t(dest.h));
        const SDL_Rect all{0, 0, dest.w, dest.h};
        const bool read =
            SDL_SetRenderTarget(renderer_, copy.texture) == 0 &&
            SDL_RenderReadPixels(renderer_, &all, SDL_PIXELFORMAT_ARGB8888, pixels.data(), dest.w * 4) == 0;
        SDL_SetRenderTarget(renderer_, nullptr);
        // A change of target drops the clip.
        clip_set_ = true;
        clip_ = Rect2i{-1, -1, -1, -1};
        apply_clip(clip);
        if (!read)
            return false;
        copy.pixels = std::move(pixels);
        const size_t bytes = copy.pixels.size() * 4;
        copy.bytes += bytes;
        scaled_bytes_ += bytes;
    }
    // What was queued lands first, so the sum is taken over it.
    SDL_RenderFlush(renderer_);
    SDL_Rect area{0, 0, surface_->w, surface_->h}, shown;
    if (clip) {
        const SDL_Rect within{clip->x, clip->y, clip->w, clip->h};
        if (!SDL_IntersectRect(&area, &within, &area))
            return true;
    }
    if (!SDL_IntersectRect(&dest, &area, &shown))
        return true;
    // SDL's sum: the texel's colour and alpha scaled by the tint, the colour by that alpha, added
    // and held at white; the frame's alpha stays. Two pixels at a time, in the bytes' order.
    const Lanes tint{b, g, r, a, b, g, r, a};
    const Lanes alpha_lanes{0, 0, 0, 0xffff, 0, 0, 0, 0xffff};
    auto *base = static_cast<uint8_t *>(surface_->pixels);
    for (int y = shown.y; y < shown.y + shown.h; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(base + size_t(y) * size_t(surface_->pitch));
        const uint32_t *from = copy.pixels.data() + size_t(y - dest.y) * size_t(dest.w) - dest.x;
        const int end = shown.x + shown.w;
        for (int x = shown.x; x < end; x += 2) {
            const bool pair = x + 1 < end;
            const uint32_t s0 = from[x], s1 = pair ? from[x + 1] : 0;
            if (((s0 | s1) >> 24) == 0)
                continue;
            Lanes s = div255(widen_pair(s0, s1) * tint);
            const Lanes sa = __builtin_shufflevector(s, s, 3, 3, 3, 3, 7, 7, 7, 7);
            s = div255(s * sa);
            const Lanes d = widen_pair(row[x], pair ? row[x + 1] : 0);
            // A sum of two bytes passes 255 exactly when its ninth bit is set.
            Lanes sum = s + d;
            sum = (sum | (Lanes{} - (sum >> 8))) & 255;
            sum = (sum & ~alpha_lanes) | (d & alpha_lanes);
            const uint64_t both = narrow_pair(sum);
            row[x] = uint32_t(both);
            if (pair)
                row[x + 1] = uint32_t(both >> 32);
        }
    }
    return true;
}

SDL_Texture *SdlRenderBackend::make_scaled(SDL_Texture *from, const SDL_Rect &source, int w, int h) {
    SDL_Texture *copy =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!copy)
        return nullptr;
    SDL_Texture *target = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, copy) != 0) {
        SDL_DestroyTexture(copy);
        SDL_SetRenderTarget(renderer_, target);
        return nullptr;
    }
    // The stretch the draw would have made, once: straight colour and alpha, nothing blended.
    SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(from, 255, 255, 255);
    SDL_SetTextureAlphaMod(from, 255);
    const SDL_Rect all{0, 0, w, h};
    SDL_RenderCopy(renderer_, from, &source, &all);
    SDL_SetRenderTarget(renderer_, target);
    // A change of target drops the clip: the next draw sets its own again.
    clip_set_ = true;
    clip_ = Rect2i{-1, -1, -1, -1};
    return copy;
}

void SdlRenderBackend::drop_scaled_of(uint64_t texture_id) {
    std::erase_if(sized_at_, [&](const auto &e) { return e.first.texture == texture_id; });
    for (auto it = scaled_ages_.begin(); it != scaled_ages_.end();) {
        auto entry = scaled_.find(*it);
        if (entry == scaled_.end() || it->texture != texture_id) {
            ++it;
            continue;
        }
        scaled_bytes_ -= entry->second.bytes;
        retire(entry->second);
        scaled_.erase(entry);
        it = scaled_ages_.erase(it);
    }
}

void SdlRenderBackend::retire(ScaledCopy &copy) {
    if (copy.texture)
        SDL_DestroyTexture(copy.texture);
    copy.texture = nullptr;
    if (copy.pixels.capacity() > spare_pixels_.capacity()) {
        spare_pixels_ = std::move(copy.pixels);
        spare_since_ = frame_number_;
    }
}

void SdlRenderBackend::drop_scaled() {
    sized_at_.clear();
    for (auto &[key, copy] : scaled_)
        if (copy.texture)
            SDL_DestroyTexture(copy.texture);
    spare_pixels_ = {};
    scaled_.clear();
    scaled_ages_.clear();
    scaled_bytes_ = 0;
}

bool SdlRenderBackend::fill_rects(const DrawCall &call) {
    const size_t quads = call.vertices.size() / 4;
    if (!pictures_ || call.texture || call.blend != BlendMode::Normal || quads == 0 ||
        call.vertices.size() != quads * 4 || call.indices.size() != quads * 6)
        return false;
    const std::optional<FlatColour> colour = flat_colour(call.vertices);
    if (!colour)
        return false;
    rects_.clear();
    for (size_t q = 0; q < quads; ++q) {
        std::optional<Rect2i> r =
            whole_pixel_quad(call.vertices.subspan(q * 4, 4), call.indices.subspan(q * 6, 6), int(q * 4));
        if (!r)
            return false;
        rects_.push_back(*r);
    }
    // Blending nothing leaves the pixels as they are.
    if (colour->alpha == 0)
        return true;
    for (const Rect2i &r : rects_)
        fill(r, colour->rgb, colour->alpha);
    return true;
}

bool SdlRenderBackend::fill_vertical_fade(const DrawCall &call) {
    if (!software_ || !pictures_ || call.texture || call.blend != BlendMode::Normal ||
        call.vertices.size() != 4 || call.indices.size() != 6)
        return false;
    const std::span<const Vertex> v = call.vertices;
    float l = v[0].pos.x, r = l, t = v[0].pos.y, b = t;
    for (const Vertex &p : v) {
        if (!std::isfinite(p.pos.x) || !std::isfinite(p.pos.y) || std::fabs(p.pos.x) > 1e6f ||
            std::fabs(p.pos.y) > 1e6f)
            return false;
        l = std::min(l, p.pos.x), r = std::max(r, p.pos.x);
        t = std::min(t, p.pos.y), b = std::max(b, p.pos.y);
    }
    if (!(l < r && t < b))
        return false;
    int corners = 0;
    int top_alpha = -1, bottom_alpha = -1;
    const uint8_t cr = Color::to_byte(v[0].color.r), cg = Color::to_byte(v[0].color.g),
                  cb = Color::to_byte(v[0].color.b);
    for (const Vertex &p : v) {
        if ((p.pos.x != l && p.pos.x != r) || (p.pos.y != t && p.pos.y != b))
            return false;
        corners |= 1 << ((p.pos.x == r ? 1 : 0) + (p.pos.y == b ? 2 : 0));
        if (Color::to_byte(p.color.r) != cr || Color::to_byte(p.color.g) != cg ||
            Color::to_byte(p.color.b) != cb)
            return false;
        int &edge = p.pos.y == t ? top_alpha : bottom_alpha;
        const int a = Color::to_byte(p.color.a);
        if (edge >= 0 && edge != a)
            return false;
        edge = a;
    }
    if (corners != 15 || !covers_quad(v, call.indices, 0))
        return false;
    // The pixels whose centres lie inside, as the rasteriser takes them; only rows that can show.
    const int x0 = int(std::ceil(l - 0.5f)), x1 = int(std::ceil(r - 0.5f));
    int y0 = int(std::ceil(t - 0.5f)), y1 = int(std::ceil(b - 0.5f));
    int lo = 0, hi = size().y;
    if (clip_set_)
        lo = std::max(lo, clip_.y), hi = std::min(hi, clip_.y + clip_.h);
    y0 = std::max(y0, lo), y1 = std::min(y1, hi);
    if (x0 >= x1)
        return true;
    const uint32_t rgb = uint32_t(cr) << 16 | uint32_t(cg) << 8 | uint32_t(cb);
    const double height = double(b) - double(t);
    auto alpha_at = [&](int y) {
        const double share = std::clamp((double(y) + 0.5 - double(t)) / height, 0.0, 1.0);
        return uint8_t(std::lround(top_alpha + (bottom_alpha - top_alpha) * share));
    };
    for (int y = y0; y < y1;) {
        const uint8_t a = alpha_at(y);
        int end = y + 1;
        while (end < y1 && alpha_at(end) == a)
            ++end;
        if (a > 0)
            fill(Rect2i{x0, y, x1 - x0, end - y}, rgb, a);
        y = end;
    }
    return true;
}

bool SdlRenderBackend::fill_flat_spans(const DrawCall &call) {
    if (!software_ || !pictures_ || call.texture || call.blend != BlendMode::Normal ||
        (call.kind != DrawKind::Circle && call.kind != DrawKind::Polygon) || call.vertices.empty() ||
        call.indices.empty() || call.indices.size() % 3 != 0)
        return false;
    // A renderer that scales what it draws would move the corners first.
    float sx = 1.0f, sy = 1.0f;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    if (sx != 1.0f || sy != 1.0f)
        return false;
    const std::optional<FlatColour> colour = flat_colour(call.vertices);
    if (!colour)
        return false;
    const uint8_t ca = colour->alpha;
    float t = std::trunc(call.vertices[0].pos.y), b = t;
    for (const Vertex &v : call.vertices) {
        if (!std::isfinite(v.pos.x) || !std::isfinite(v.pos.y) || std::fabs(v.pos.x) > 1e6f ||
            std::fabs(v.pos.y) > 1e6f)
            return false;
        t = std::min(t, std::trunc(v.pos.y)), b = std::max(b, std::trunc(v.pos.y));
    }
    for (int i : call.indices)
        if (i < 0 || size_t(i) >= call.vertices.size())
            return false;
    // Blending nothing leaves the pixels as they are.
    if (ca == 0)
        return true;
    // Only the rows that can show: within the screen and the clip.
    int lo = 0, hi = size().y;
    if (clip_set_)
        lo = std::max(lo, clip_.y), hi = std::min(hi, clip_.y + clip_.h);
    const int top = std::max(lo, int(std::ceil(t - 0.5f))), bottom = std::min(hi, int(std::ceil(b - 0.5f)));
    spans_.clear();
    for (size_t k = 0; k < call.indices.size(); k += 3) {
        // The software renderer takes each corner at its whole pixel, cut toward zero.
        Vec2 p[3];
        for (size_t j = 0; j < 3; ++j) {
            const Vec2 at = call.vertices[size_t(call.indices[k + j])].pos;
            p[j] = Vec2(std::trunc(at.x), std::trunc(at.y));
        }
        const float ty = std::min({p[0].y, p[1].y, p[2].y}), by = std::max({p[0].y, p[1].y, p[2].y});
        const int y0 = std::max(top, int(std::ceil(ty - 0.5f))),
                  y1 = std::min(bottom, int(std::ceil(by - 0.5f)));
        for (int y = y0; y < y1; ++y) {
            const double yc = double(y) + 0.5;
            double xs[2];
            int hits = 0;
            for (int e = 0; e < 3 && hits < 2; ++e) {
                Vec2 a = p[e], c = p[(e + 1) % 3];
                // An edge shared by two triangles gives both the same crossing.
                if (c.y < a.y || (c.y == a.y && c.x < a.x))
                    std::swap(a, c);
                if (a.y == c.y || yc < double(a.y) || yc >= double(c.y))
                    continue;
                xs[hits++] = double(a.x) +
                             (yc - double(a.y)) * (double(c.x) - double(a.x)) / (double(c.y) - double(a.y));
            }
            if (hits != 2)
                continue;
            const int x0 = int(std::ceil(std::min(xs[0], xs[1]) - 0.5)),
                      x1 = int(std::ceil(std::max(xs[0], xs[1]) - 0.5));
            if (x0 < x1)
                spans_.push_back(Span{y, x0, x1});
        }
    }
    std::sort(spans_.begin(), spans_.end());
    // Spans of a row that meet become one; translucent ones that overlap would have shown the
    // overlap twice, which the triangles draw as they are.
    size_t out = 0;
    for (size_t i = 0; i < spans_.size(); ++i) {
        if (out > 0 && spans_[out - 1].y == spans_[i].y && spans_[i].x0 <= spans_[out - 1].x1) {
            if (spans_[i].x0 < spans_[out - 1].x1 && ca != 255)
                return false;
            spans_[out - 1].x1 = std::max(spans_[out - 1].x1, spans_[i].x1);
            continue;
        }
        spans_[out++] = spans_[i];
    }
    spans_.resize(out);
    // Rows with the same single span are one rectangle.
    auto alone = [&](size_t j) {
        return (j == 0 || spans_[j - 1].y != spans_[j].y) &&
               (j + 1 == spans_.size() || spans_[j + 1].y != spans_[j].y);
    };
    for (size_t i = 0; i < spans_.size();) {
        size_t end = i + 1;
        if (alone(i))
            while (end < spans_.size() && alone(end) && spans_[end].y == spans_[end - 1].y + 1 &&
                   spans_[end].x0 == spans_[i].x0 && spans_[end].x1 == spans_[i].x1)
                ++end;
        fill(Rect2i{spans_[i].x0, spans_[i].y, spans_[i].x1 - spans_[i].x0, int(end - i)}, colour->rgb, ca);
        i = end;
    }
    return true;
}

void SdlRenderBackend::fill(const Rect2i &r, uint32_t rgb, uint8_t alpha) {
    // Only the part that can show is drawn: within the screen and the clip.
    const Vec2i screen = size();
    const SDL_Rect rect{r.x, r.y, r.w, r.h};
    SDL_Rect area{0, 0, screen.x, screen.y}, shown;
    if (clip_set_) {
        const SDL_Rect clip{clip_.x, clip_.y, clip_.w, clip_.h};
        if (!SDL_IntersectRect(&area, &clip, &area))
            return;
    }
    if (!SDL_IntersectRect(&rect, &area, &shown))
        return;
    const bool opaque = alpha == 255;
    if (!opaque && fuse_fills_ && software_ && frame_writable()) {
        const Rect2i at{shown.x, shown.y, shown.w, shown.h};
        if (held_count_ > 0 && (held_rect_ != at || held_count_ == MAX_HELD_FILLS))
            land_fills();
        held_rect_ = at;
        held_fills_[held_count_++] = HeldFill{rgb, alpha};
        return;
    }
    land_fills();
    blend_strip(shown, rgb, alpha);
}

void SdlRenderBackend::blend_strip(const SDL_Rect &shown, uint32_t rgb, uint8_t alpha) {
    const Vec2i screen = size();
    const bool opaque = alpha == 255;
    // SDL fills whole rows of the target at memory speed, but part rows several times slower than
    // it copies them; it blends a fill far slower than a copy.
    SDL_Texture *tex = software_ && !(opaque && shown.w == screen.x) ? strip(rgb, opaque, shown.w) : nullptr;
    if (!tex) {
        SDL_SetRenderDrawBlendMode(renderer_, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), alpha);
        SDL_RenderFillRect(renderer_, &shown);
        return;
    }
    if (!opaque)
        SDL_SetTextureAlphaMod(tex, alpha);
    for (int y = shown.y; y < shown.y + shown.h; y += STRIP_ROWS) {
        const int rows = std::min(STRIP_ROWS, shown.y + shown.h - y);
        const SDL_Rect src{0, 0, shown.w, rows}, dst{shown.x, y, shown.w, rows};
        SDL_RenderCopy(renderer_, tex, &src, &dst);
    }
}

namespace {

// A row under `N` held fills, one pass; a count known here lets the compiler blend several pixels
// at once.
template <size_t N>
inline __attribute__((always_inline)) void held_fills_row(uint32_t *row, int width, const uint32_t *red_blue,
                                                          const uint32_t *green, const uint32_t *alphas) {
    for (int x = 0; x < width; ++x) {
        uint32_t rb = row[x] & 0xff00ffu, g = row[x] & 0xff00u;
        for (size_t i = 0; i < N; ++i) {
            rb = (rb + ((red_blue[i] - rb) * alphas[i] >> 8)) & 0xff00ffu;
            g = (g + ((green[i] - g) * alphas[i] >> 8)) & 0xff00u;
        }
        row[x] = rb | g | 0xff000000u;
    }
}

// Where the processor has them, wider lanes multiply a whole word at once; other processors (the
// phones' ARM cores) take the plain loop.
#if defined(__x86_64__) && defined(__GNUC__)
#define DRAVIK_WIDE_LANES __attribute__((target_clones("avx2", "default")))
#else
#define DRAVIK_WIDE_LANES
#endif
DRAVIK_WIDE_LANES void held_fills_rows(uint8_t *base, int pitch, const Rect2i &rect, size_t count,
                                       const uint32_t *red_blue, const uint32_t *green,
                                       const uint32_t *alphas) {
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(base + size_t(y) * size_t(pitch)) + rect.x;
        switch (count) {
        case 1:
            held_fills_row<1>(row, rect.w, red_blue, green, alphas);
            break;
        case 2:
            held_fills_row<2>(row, rect.w, red_blue, green, alphas);
            break;
        case 3:
            held_fills_row<3>(row, rect.w, red_blue, green, alphas);
            break;
        default:
            held_fills_row<4>(row, rect.w, red_blue, green, alphas);
            break;
        }
    }
}

} // namespace

void SdlRenderBackend::land_fills() {
    if (held_count_ == 0)
        return;
    const size_t count = held_count_;
    held_count_ = 0;
    const SDL_Rect rect{held_rect_.x, held_rect_.y, held_rect_.w, held_rect_.h};
    // A frame that cannot be written takes SDL's own copy of each strip.
    if (!frame_writable()) {
        // The clip may have moved on since; the rect already lies within the one it was held under.
        const std::optional<Rect2i> now = clip_set_ ? std::optional<Rect2i>(clip_) : std::nullopt;
        apply_clip(held_rect_);
        for (size_t i = 0; i < count; ++i)
            blend_strip(rect, held_fills_[i].rgb, held_fills_[i].alpha);
        apply_clip(now);
        return;
    }
    // What was queued lands first, so the blend is taken over it.
    SDL_RenderFlush(renderer_);
    // SDL's blend of a copy at a surface alpha: each channel moves (s - d) * alpha / 256 toward the
    // source, red and blue side by side in one word, and the pixel comes out opaque.
    uint32_t red_blue[MAX_HELD_FILLS], green[MAX_HELD_FILLS], alphas[MAX_HELD_FILLS];
    for (size_t i = 0; i < count; ++i) {
        red_blue[i] = held_fills_[i].rgb & 0xff00ffu;
        green[i] = held_fills_[i].rgb & 0xff00u;
        alphas[i] = held_fills_[i].alpha;
    }
    held_fills_rows(static_cast<uint8_t *>(surface_->pixels), surface_->pitch, held_rect_, count, red_blue,
                    green, alphas);
    // Only fills laid together count as fused.
    fused_fills_ += count > 1 ? count : 0;
}

SDL_Texture *SdlRenderBackend::strip(uint32_t rgb, bool opaque, int width) {
    const uint32_t key = rgb | (opaque ? 1u << 24 : 0u);
    auto found = strips_.find(key);
    if (found != strips_.end() && found->second.width >= width) {
        found->second.used = frame_number_;
        return found->second.texture;
    }
    // Rows a whole number of 16 bytes long send SDL's plain copy down a path several times slower
    // than the one it takes for other rows: a strip's are 4 bytes past such a length. A strip grows
    // to the widest fill of its colour.
    int w = width;
    if (found != strips_.end()) {
        w = std::max(w, found->second.width);
        strip_bytes_ -= found->second.bytes;
        SDL_DestroyTexture(found->second.texture);
        strips_.erase(found);
    }
    w = (w | 3) + 2;
    const size_t bytes = size_t(w) * STRIP_ROWS * 4;
    // The least recently used go first (SDL finishes what it queued with one before letting it go).
    while (!strips_.empty() && strip_bytes_ + bytes > strip_budget_) {
        auto oldest = std::min_element(strips_.begin(), strips_.end(), [](const auto &a, const auto &b) {
            return a.second.used < b.second.used;
        });
        strip_bytes_ -= oldest->second.bytes;
        SDL_DestroyTexture(oldest->second.texture);
        strips_.erase(oldest);
    }
    // An opaque strip is copied as it is, in the frame's format. A translucent one has no alpha
    // channel: the copy takes its alpha from the modulation, which SDL blends fastest.
    SDL_Texture *t = SDL_CreateTexture(renderer_, opaque ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888,
                                       SDL_TEXTUREACCESS_STATIC, w, STRIP_ROWS);
    if (!t)
        return nullptr;
    std::vector<uint32_t> pixels(size_t(w) * STRIP_ROWS, 0xff000000u | rgb);
    SDL_UpdateTexture(t, nullptr, pixels.data(), w * 4);
    SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    strips_[key] = Strip{t, w, bytes, frame_number_};
    strip_bytes_ += bytes;
    return t;
}

void SdlRenderBackend::drop_strips() {
    for (auto &[rgb, s] : strips_)
        SDL_DestroyTexture(s.texture);
    strips_.clear();
    strip_bytes_ = 0;
}

void SdlRenderBackend::draw(const DrawCall &call) {
    if (call.vertices.empty() || call.indices.empty())
        return;
    apply_clip(call.clip);
    if (fill_rects(call))
        return;
    // Nothing of a call wholly off the frame shows (a picture's fringe row above the screen): it
    // leaves the held fills held.
    if (held_count_ > 0) {
        const Vec2i screen = size();
        float l = call.vertices[0].pos.x, r = l, t = call.vertices[0].pos.y, b = t;
        for (const Vertex &v : call.vertices) {
            l = std::min(l, v.pos.x), r = std::max(r, v.pos.x);
            t = std::min(t, v.pos.y), b = std::max(b, v.pos.y);
        }
        if (r <= 0 || b <= 0 || l >= float(screen.x) || t >= float(screen.y))
            return;
    }
    land_fills();
    if (fill_vertical_fade(call) || fill_flat_spans(call))
        return;
    SDL_BlendMode mode = call.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    // SDL blends a tinted or faded copy through its slowest blit, several times slower than the one
    // pass here: such a picture is blended in that pass even where a kept copy of it exists.
    const Color &tint = call.vertices[0].color;
    const bool modulated = call.texture && call.blend == BlendMode::Normal &&
                           (Color::to_byte(tint.r) != 255 || Color::to_byte(tint.g) != 255 ||
                            Color::to_byte(tint.b) != 255 || Color::to_byte(tint.a) != 255);
    if ((modulated && blend_stretched(call)) || draw_scaled_copy(call) || blend_stretched(call) ||
        add_turned_copy(call))
        return;
    SDL_Texture *tex = nullptr;
    if (call.texture) {
        tex = gpu(*call.texture, call.filter);
        if (!tex)
            return;
        // An opaque picture at full alpha replaces what is under it: copying is faster than blending.
        bool opaque = mode == SDL_BLENDMODE_BLEND && call.texture->opaque();
        for (size_t i = 0; opaque && i < call.vertices.size(); ++i)
            opaque = Color::to_byte(call.vertices[i].color.a) == 255;
        SDL_SetTextureBlendMode(tex, opaque ? SDL_BLENDMODE_NONE : mode);
    } else if (call.blend == BlendMode::Additive) {
        // The software renderer fills untextured triangles without adding; a white texel takes the
        // textured path, which every renderer blends (coordinates spread over it, see below).
        tex = white();
        if (!tex)
            return;
        SDL_SetTextureBlendMode(tex, mode);
    } else {
        // Blending an opaque colour replaces what is under it; filling without blending is faster.
        bool opaque = mode == SDL_BLENDMODE_BLEND;
        for (size_t i = 0; opaque && i < call.vertices.size(); ++i)
            opaque = Color::to_byte(call.vertices[i].color.a) == 255;
        SDL_SetRenderDrawBlendMode(renderer_, opaque ? SDL_BLENDMODE_NONE : mode);
    }
    scratch_.resize(call.vertices.size());
    for (size_t i = 0; i < call.vertices.size(); ++i) {
        const Vertex &v = call.vertices[i];
        scratch_[i].position = {v.pos.x, v.pos.y};
        scratch_[i].color = {Color::to_byte(v.color.r), Color::to_byte(v.color.g), Color::to_byte(v.color.b),
                             Color::to_byte(v.color.a)};
        scratch_[i].tex_coord = {v.uv.x, v.uv.y};
    }
    if (tex && tex == white_) {
        // The software renderer takes triangles with flat texture coordinates as plain fills and
        // drops those reaching outside 0..1: map the call's bounding box onto the texel.
        float l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
        for (const SDL_Vertex &v : scratch_) {
            l = std::min(l, v.position.x), r = std::max(r, v.position.x);
            t = std::min(t, v.position.y), b = std::max(b, v.position.y);
        }
        const float w = r > l ? r - l : 1.0f, h = b > t ? b - t : 1.0f;
        for (SDL_Vertex &v : scratch_)
            v.tex_coord = {(v.position.x - l) / w, (v.position.y - t) / h};
    }
    SDL_RenderGeometry(renderer_, tex, scratch_.data(), int(scratch_.size()), call.indices.data(),
                       int(call.indices.size()));
}

namespace {

// The band of rows through the middle of a picture whose pixels across the middle run are one
// colour, as a rectangle; empty when the middle is transparent or too small to matter.
Rect2i flat_core(const Image &img, Color *color) {
    const int w = img.width(), h = img.height();
    if (w < 24 || h < 24)
        return {};
    auto at = [&](int x, int y) {
        uint32_t v;
        std::memcpy(&v, img.data() + (size_t(y) * size_t(w) + size_t(x)) * 4, 4);
        return v;
    };
    const int cx = w / 2, cy = h / 2;
    const uint32_t c = at(cx, cy);
    if (img.data()[(size_t(cy) * size_t(w) + size_t(cx)) * 4 + 3] == 0)
        return {};
    int l = cx, r = cx + 1;
    while (l > 0 && at(l - 1, cy) == c)
        --l;
    while (r < w && at(r, cy) == c)
        ++r;
    // A row belongs when its pixels over [l, r) are all the colour.
    auto flat_row = [&](int y) {
        for (int x = l; x < r; ++x)
            if (at(x, y) != c)
                return false;
        return true;
    };
    int t = cy, b = cy + 1;
    while (t > 0 && flat_row(t - 1))
        --t;
    while (b < h && flat_row(b))
        ++b;
    if (r - l < 16 || b - t < 16)
        return {};
    *color = img.get_pixel(cx, cy);
    return {l, t, r - l, b - t};
}

} // namespace

std::optional<RenderBackend::Picture> SdlRenderBackend::look_picture(const std::string &look, Vec2 scale,
                                                                     const Rect2 &rect, const Rect2 &middle,
                                                                     std::span<const Vertex> vertices,
                                                                     std::span<const int> indices) {
    if (!pictures_ || look.empty() || vertices.empty() || indices.empty())
        return std::nullopt;
    const Vec2 corner = rect.position.floor();
    // The triangles' position within their first pixel shapes the edges: part of the key, in 64ths.
    const Vec2 phase = rect.position - corner;
    std::string key = look;
    key.reserve(look.size() + 16);
    const int32_t parts[4] = {int32_t(std::lround(double(scale.x) * 4096)),
                              int32_t(std::lround(double(scale.y) * 4096)),
                              int32_t(std::lround(phase.x * 64)), int32_t(std::lround(phase.y * 64))};
    key.append(reinterpret_cast<const char *>(parts), sizeof parts);

    auto found = pictures_by_look_.find(key);
    if (found != pictures_by_look_.end()) {
        CachedPicture &p = found->second;
        p.used = frame_number_;
        picture_ages_.splice(picture_ages_.begin(), picture_ages_, p.age);
        return Picture{p.texture, Rect2(corner + p.offset, p.texture->size()), p.core, p.core_color};
    }

    float l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
    for (const Vertex &v : vertices) {
        l = std::min(l, v.pos.x), r = std::max(r, v.pos.x);
        t = std::min(t, v.pos.y), b = std::max(b, v.pos.y);
    }
    const Vec2 origin(std::floor(l), std::floor(t));
    const Vec2i size{int(std::ceil(r) - origin.x), int(std::ceil(b) - origin.y)};
    // Larger than the screen: not worth keeping.
    const Vec2i screen = this->size();
    if (size.x <= 0 || size.y <= 0 || size.x > std::max(screen.x, 1) + 256 ||
        size.y > std::max(screen.y, 1) + 256 || (max_texture_ > 0 && std::max(size.x, size.y) > max_texture_))
        return std::nullopt;
    std::vector<Vertex> shifted(vertices.begin(), vertices.end());
    for (Vertex &v : shifted)
        v.pos -= origin;
    std::optional<Image> image =
        rasterise(size, Rect2(middle.position - origin, middle.size), shifted, indices);
    if (!image)
        return std::nullopt;
    ++pictures_made_;
    CachedPicture p;
    p.core = flat_core(*image, &p.core_color);
    // No CPU copy is kept: after a device reset the look is drawn again.
    p.texture = Texture::create(std::move(*image));
    p.offset = origin - corner;
    p.bytes = p.texture->byte_size();
    p.used = frame_number_;
    picture_ages_.push_front(key);
    p.age = picture_ages_.begin();
    Picture out{p.texture, Rect2(origin, p.texture->size()), p.core, p.core_color};
    picture_bytes_ += p.bytes;
    pictures_by_look_.emplace(std::move(key), std::move(p));
    trim_pictures();
    return out;
}

void SdlRenderBackend::trim_pictures() {
    // Oldest first; what this frame drew stays (it may still be queued for the renderer).
    for (auto it = picture_ages_.end(); picture_bytes_ > picture_budget_ && it != picture_ages_.begin();) {
        --it;
        auto entry = pictures_by_look_.find(*it);
        if (entry == pictures_by_look_.end() || entry->second.used == frame_number_)
            continue;
        picture_bytes_ -= entry->second.bytes;
        pictures_by_look_.erase(entry);
        it = picture_ages_.erase(it);
    }
}

namespace {

// The part of a picture (pixels) inside `middle`, where its look repeats both ways, and so is one
// colour: a pixel's margin on each side keeps clear of the corners, which SDL snaps to whole
// pixels. Empty when too small to be worth it.
Rect2i flat_middle(const Rect2 &middle, Vec2i size) {
    const int l = std::max(0, int(std::ceil(middle.left())) + 1);
    const int t = std::max(0, int(std::ceil(middle.top())) + 1);
    const int r = std::min(size.x, int(std::floor(middle.right())) - 1);
    const int b = std::min(size.y, int(std::floor(middle.bottom())) - 1);
    if (r - l < 8 || b - t < 8)
        return {};
    return {l, t, r - l, b - t};
}

} // namespace

std::optional<Image> SdlRenderBackend::rasterise(Vec2i size, const Rect2 &middle,
                                                 std::span<const Vertex> vertices,
                                                 std::span<const int> indices) {
    if (!scratch_surface_ || scratch_surface_->w < size.x || scratch_surface_->h < size.y) {
        // Grown to hold every size asked so far, so it is rarely made again.
        const int w = std::max(size.x, scratch_surface_ ? scratch_surface_->w : 0);
        const int h = std::max(size.y, scratch_surface_ ? scratch_surface_->h : 0);
        if (scratch_renderer_)
            SDL_DestroyRenderer(scratch_renderer_);
        if (scratch_surface_)
            SDL_FreeSurface(scratch_surface_);
        scratch_renderer_ = nullptr;
        scratch_surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (scratch_surface_)
            scratch_renderer_ = SDL_CreateSoftwareRenderer(scratch_surface_);
        if (!scratch_renderer_) {
            log_line::warn("ENGINE", std::string("cannot draw a cached look: ") + SDL_GetError());
            if (scratch_surface_)
                SDL_FreeSurface(scratch_surface_);
            scratch_surface_ = nullptr;
            return std::nullopt;
        }
    }
    std::vector<SDL_Vertex> sdl(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vertex &v = vertices[i];
        sdl[i].position = {v.pos.x, v.pos.y};
        sdl[i].color = {Color::to_byte(v.color.r), Color::to_byte(v.color.g), Color::to_byte(v.color.b),
                        Color::to_byte(v.color.a)};
        sdl[i].tex_coord = {0, 0};
    }
    // The flat middle is sampled at one pixel, the rest (corners and sides) filled whole: a large
    // plate so costs about its rim, not its area, since the software filler works over every
    // triangle's bounding box. Every area gets every triangle, in order, as SDL pairs them.
    const Rect2i flat = flat_middle(middle, size);
    std::vector<SDL_Rect> areas;
    if (flat.empty()) {
        areas.push_back({0, 0, size.x, size.y});
    } else {
        areas.push_back({0, 0, size.x, flat.y});
        areas.push_back({0, flat.y + flat.h, size.x, size.y - flat.y - flat.h});
        areas.push_back({0, flat.y, flat.x, flat.h});
        areas.push_back({flat.x + flat.w, flat.y, size.x - flat.x - flat.w, flat.h});
        areas.push_back({flat.x, flat.y, 1, 1});
    }
    std::erase_if(areas, [](const SDL_Rect &e) { return e.w <= 0 || e.h <= 0; });
    // The triangles blended over black and over white, as they would be over the screen: the two
    // pictures give each pixel's colour and coverage.
    // Kept between pictures: only the areas' pixels are written and read.
    std::vector<uint32_t> &over_black = over_black_;
    if (over_black.size() < size_t(size.x) * size_t(size.y))
        over_black.resize(size_t(size.x) * size_t(size.y));
    const auto *pixels = static_cast<const uint8_t *>(scratch_surface_->pixels);
    const int pitch = scratch_surface_->pitch;
    for (int pass = 0; pass < 2; ++pass) {
        const Uint8 bg = pass == 0 ? 0 : 255;
        for (size_t a = 0; a < areas.size(); ++a) {
            SDL_RenderSetClipRect(scratch_renderer_, &areas[a]);
            SDL_SetRenderDrawBlendMode(scratch_renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(scratch_renderer_, bg, bg, bg, 255);
            SDL_RenderFillRect(scratch_renderer_, &areas[a]);
            SDL_SetRenderDrawBlendMode(scratch_renderer_, SDL_BLENDMODE_BLEND);
            SDL_RenderGeometry(scratch_renderer_, nullptr, sdl.data(), int(sdl.size()), indices.data(),
                               int(indices.size()));
        }
        SDL_RenderFlush(scratch_renderer_);
        if (pass == 0)
            for (const SDL_Rect &e : areas)
                for (int y = e.y; y < e.y + e.h; ++y)
                    std::memcpy(over_black.data() + size_t(y) * size_t(size.x) + size_t(e.x),
                                pixels + size_t(y) * size_t(pitch) + size_t(e.x) * 4, size_t(e.w) * 4);
    }
    Image img(size.x, size.y);
    uint8_t *data = img.data();
    // Over black a pixel keeps colour x coverage; over white the uncovered share adds white.
    auto unblend = [&](int x, int y, uint8_t *out) {
        uint32_t q;
        std::memcpy(&q, pixels + size_t(y) * size_t(pitch) + size_t(x) * 4, 4);
        const uint32_t p = over_black[size_t(y) * size_t(size.x) + size_t(x)];
        const int pr = int(p >> 16 & 255), pg = int(p >> 8 & 255), pb = int(p & 255);
        const int qr = int(q >> 16 & 255), qg = int(q >> 8 & 255), qb = int(q & 255);
        const int uncovered = std::clamp(((qr - pr) + (qg - pg) + (qb - pb) + 1) / 3, 0, 255);
        const int a = 255 - uncovered;
        out[3] = uint8_t(a);
        if (a == 0) {
            out[0] = out[1] = out[2] = 0;
            return;
        }
        auto straight = [a](int c) { return uint8_t(std::min(255, (c * 255 + a / 2) / a)); };
        out[0] = straight(pr);
        out[1] = straight(pg);
        out[2] = straight(pb);
    };
    for (const SDL_Rect &e : areas)
        for (int y = e.y; y < e.y + e.h; ++y)
            for (int x = e.x; x < e.x + e.w; ++x)
                unblend(x, y, data + (size_t(y) * size_t(size.x) + size_t(x)) * 4);
    if (!flat.empty()) {
        const uint8_t *sample = data + (size_t(flat.y) * size_t(size.x) + size_t(flat.x)) * 4;
        uint8_t *row = data + (size_t(flat.y) * size_t(size.x) + size_t(flat.x)) * 4;
        for (int x = 1; x < flat.w; ++x)
            std::memcpy(row + size_t(x) * 4, sample, 4);
        for (int y = 1; y < flat.h; ++y)
            std::memcpy(row + size_t(y) * size_t(size.x) * 4, row, size_t(flat.w) * 4);
    }
    return img;
}

void SdlRenderBackend::textures_lost() {
    drop_strips();
    drop_scaled();
    for (auto &[id, t] : textures_)
        for (SDL_Texture *h : t.handle)
            if (h)
                SDL_DestroyTexture(h);
    textures_.clear();
    stats_.texture_bytes = 0;
    if (white_)
        SDL_DestroyTexture(white_);
    white_ = nullptr;
    if (frame_)
        SDL_DestroyTexture(frame_);
    frame_ = nullptr;
    frame_kept_ = frame_targeted_ = false;
    pictures_by_look_.clear();
    picture_ages_.clear();
    picture_bytes_ = 0;
}

void SdlRenderBackend::end_frame() {
    land_fills();
    if (frame_targeted_) {
        // The kept frame goes to the window whole.
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderSetClipRect(renderer_, nullptr);
        clip_set_ = false;
        SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
        frame_targeted_ = false;
        frame_kept_ = true;
    }
    if (present_)
        SDL_RenderPresent(renderer_);
    else
        SDL_RenderFlush(renderer_);
    // Walking every texture costs a frame more than it frees; it is done when one went.
    if (*texture_released_ || frame_number_ - swept_at_frame_ >= RELEASE_SWEEP_FRAMES)
        release_unused();
}

void SdlRenderBackend::release_unused() {
    *texture_released_ = false;
    if (!spare_pixels_.empty() && spare_since_ + RELEASE_SWEEP_FRAMES < frame_number_)
        spare_pixels_ = {};
    swept_at_frame_ = frame_number_;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired()) {
            drop_scaled_of(it->first);
            for (SDL_Texture *h : it->second.handle)
                if (h)
                    SDL_DestroyTexture(h);
            stats_.texture_bytes -= std::min(stats_.texture_bytes, it->second.bytes);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

std::optional<Image> SdlRenderBackend::read_pixels() {
    land_fills();
    SDL_RenderFlush(renderer_);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w <= 0 || h <= 0)
        return std::nullopt;
    Image img(w, h);
    // Read the whole output, not a logical viewport.
    SDL_Rect full{0, 0, w, h};
    if (surface_) {
        SDL_Surface *rgba = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGBA32, 0);
        if (!rgba)
            return std::nullopt;
        for (int y = 0; y < h; ++y)
            std::memcpy(img.data() + size_t(y) * w * 4,
                        static_cast<uint8_t *>(rgba->pixels) + size_t(y) * rgba->pitch, size_t(w) * 4);
        SDL_FreeSurface(rgba);
        return img;
    }
    if (SDL_RenderReadPixels(renderer_, &full, SDL_PIXELFORMAT_RGBA32, img.data(), w * 4) != 0)
        return std::nullopt;
    return img;
}

void RecordingBackend::begin_frame(Color) {
    calls_.clear();
    redrawn_ = {Rect2i{0, 0, size_.x, size_.y}};
    start_frame_stats();
    ++frames_;
}

bool RecordingBackend::begin_partial_frame(Color, std::span<const Rect2i> areas) {
    calls_.clear();
    redrawn_.assign(areas.begin(), areas.end());
    start_frame_stats();
    ++frames_;
    return true;
}

void RecordingBackend::draw(const DrawCall &call) {
    Call c;
    c.kind = call.kind;
    c.vertices.assign(call.vertices.begin(), call.vertices.end());
    c.indices.assign(call.indices.begin(), call.indices.end());
    c.points.assign(call.points.begin(), call.points.end());
    c.texture_id = call.texture ? call.texture->id() : 0;
    c.filter = call.filter;
    c.rect = call.rect;
    c.source = call.source;
    c.color = call.color;
    c.blend = call.blend;
    c.clip = call.clip;
    c.pass = call.pass;
    calls_.push_back(std::move(c));
}

int RecordingBackend::count(DrawKind kind) const {
    int n = 0;
    for (const Call &c : calls_)
        n += c.kind == kind;
    return n;
}

namespace {

std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

std::string rect_text(float x, float y, float w, float h) {
    return "(" + number(x) + "," + number(y) + "," + number(w) + "," + number(h) + ")";
}

} // namespace

std::string RecordingBackend::Call::describe() const {
    std::string out = draw_kind_name(kind);
    out += " rect=" + rect_text(rect.position.x, rect.position.y, rect.size.x, rect.size.y);
    out += " color=" + rect_text(color.r, color.g, color.b, color.a);
    if (texture_id) {
        out += " tex=" + std::to_string(texture_id);
        out += " src=" + rect_text(source.position.x, source.position.y, source.size.x, source.size.y);
        out += filter == Filter::Nearest ? " nearest" : " linear";
    }
    if (blend == BlendMode::Additive)
        out += " add";
    if (clip)
        out += " clip=" + rect_text(float(clip->x), float(clip->y), float(clip->w), float(clip->h));
    if (pass)
        out += " pass=" + std::to_string(pass);
    out += " points=" + std::to_string(points.size());
    return out;
}

std::string RecordingBackend::log() const {
    std::string out;
    for (const Call &c : calls_)
        out += c.describe() + "\n";
    return out;
}
