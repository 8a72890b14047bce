#include "engine/render_backend.h"

#include "base/log.h"

#include <SDL.h>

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
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0)
        max_texture_ = std::min(info.max_texture_width, info.max_texture_height);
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

void SdlRenderBackend::begin_frame(Color clear) {
    start_frame_stats();
    ++frame_number_;
    target_frame();
    SDL_RenderSetClipRect(renderer_, nullptr);
    clip_set_ = false;
    // Back to SDL's defaults for anyone else drawing on the renderer this frame.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Color::to_byte(clear.r), Color::to_byte(clear.g),
                           Color::to_byte(clear.b), Color::to_byte(clear.a));
    SDL_RenderClear(renderer_);
}

bool SdlRenderBackend::begin_partial_frame(Color clear, std::span<const Rect2i> areas) {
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
    SDL_Texture *t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       pixels->width(), pixels->height());
    if (!t) {
        log_line::warn("ENGINE", std::string("cannot upload a texture: ") + SDL_GetError());
        entry.failed = true;
        return nullptr;
    }
    SDL_UpdateTexture(t, nullptr, pixels->data(), pixels->width() * 4);
    SDL_SetTextureScaleMode(t, filter == Filter::Nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    entry.handle[slot] = t;
    entry.mode[slot] = filter;
    entry.bytes += texture.byte_size();
    stats_.texture_bytes += texture.byte_size();
    texture.mark_uploaded();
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

// The rectangle of an untextured quad that lies on whole pixels, unrotated, in one colour.
std::optional<SDL_Rect> flat_pixel_rect(const DrawCall &call) {
    if (call.texture || call.blend != BlendMode::Normal || call.vertices.size() != 4 ||
        call.indices.size() != 6)
        return std::nullopt;
    const Color c = call.vertices[0].color;
    float l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
    for (const Vertex &v : call.vertices) {
        if (v.color != c)
            return std::nullopt;
        l = std::min(l, v.pos.x), r = std::max(r, v.pos.x);
        t = std::min(t, v.pos.y), b = std::max(b, v.pos.y);
    }
    auto whole = [](float x) { return std::abs(x - std::round(x)) < 1e-3f; };
    if (!whole(l) || !whole(t) || !whole(r) || !whole(b) || r <= l || b <= t)
        return std::nullopt;
    // Each corner once: the two triangles of a quad cover exactly the rectangle.
    int corners = 0;
    for (const Vertex &v : call.vertices) {
        const bool x = v.pos.x == l || v.pos.x == r, y = v.pos.y == t || v.pos.y == b;
        if (!x || !y)
            return std::nullopt;
        corners |= 1 << ((v.pos.x == r ? 1 : 0) + (v.pos.y == b ? 2 : 0));
    }
    if (corners != 15)
        return std::nullopt;
    return SDL_Rect{int(std::lround(l)), int(std::lround(t)), int(std::lround(r - l)),
                    int(std::lround(b - t))};
}

} // namespace

void SdlRenderBackend::draw(const DrawCall &call) {
    if (call.vertices.empty() || call.indices.empty())
        return;
    apply_clip(call.clip);
    // A plain fill covers the same pixels as the quad's two triangles, at a fraction of the cost on
    // the software renderer; an opaque one needs no blending.
    if (const std::optional<SDL_Rect> fill = flat_pixel_rect(call)) {
        const Color c = call.vertices[0].color;
        const uint8_t alpha = Color::to_byte(c.a);
        SDL_SetRenderDrawBlendMode(renderer_, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, Color::to_byte(c.r), Color::to_byte(c.g), Color::to_byte(c.b),
                               alpha);
        SDL_RenderFillRect(renderer_, &*fill);
        return;
    }
    SDL_BlendMode mode = call.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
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
                                                                     const Rect2 &rect,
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
    std::optional<Image> image = rasterise(size, shifted, indices);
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

std::optional<Image> SdlRenderBackend::rasterise(Vec2i size, std::span<const Vertex> vertices,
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
    // The triangles blended over black and over white, as they would be over the screen: the two
    // pictures give each pixel's colour and coverage.
    std::vector<uint32_t> over[2];
    const SDL_Rect area{0, 0, size.x, size.y};
    for (int pass = 0; pass < 2; ++pass) {
        const Uint8 bg = pass == 0 ? 0 : 255;
        SDL_RenderSetClipRect(scratch_renderer_, &area);
        SDL_SetRenderDrawBlendMode(scratch_renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(scratch_renderer_, bg, bg, bg, 255);
        SDL_RenderFillRect(scratch_renderer_, &area);
        SDL_SetRenderDrawBlendMode(scratch_renderer_, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(scratch_renderer_, nullptr, sdl.data(), int(sdl.size()), indices.data(),
                           int(indices.size()));
        SDL_RenderFlush(scratch_renderer_);
        over[pass].resize(size_t(size.x) * size_t(size.y));
        for (int y = 0; y < size.y; ++y)
            std::memcpy(over[pass].data() + size_t(y) * size_t(size.x),
                        static_cast<const uint8_t *>(scratch_surface_->pixels) +
                            size_t(y) * scratch_surface_->pitch,
                        size_t(size.x) * 4);
    }
    Image img(size.x, size.y);
    uint8_t *out = img.data();
    for (size_t i = 0; i < over[0].size(); ++i, out += 4) {
        const uint32_t p = over[0][i], q = over[1][i];
        const int pr = int(p >> 16 & 255), pg = int(p >> 8 & 255), pb = int(p & 255);
        const int qr = int(q >> 16 & 255), qg = int(q >> 8 & 255), qb = int(q & 255);
        // Over black a pixel keeps colour x coverage; over white the uncovered share adds white.
        const int uncovered = std::clamp(((qr - pr) + (qg - pg) + (qb - pb) + 1) / 3, 0, 255);
        const int a = 255 - uncovered;
        out[3] = uint8_t(a);
        if (a == 0) {
            out[0] = out[1] = out[2] = 0;
            continue;
        }
        auto straight = [a](int c) { return uint8_t(std::min(255, (c * 255 + a / 2) / a)); };
        out[0] = straight(pr);
        out[1] = straight(pg);
        out[2] = straight(pb);
    }
    return img;
}

void SdlRenderBackend::textures_lost() {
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
    release_unused();
}

void SdlRenderBackend::release_unused() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired()) {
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
