/*
 * Builds textures from CPU images, records which backends hold copies of them, and slices sheets
 * into regions. Creation scans the alpha and stores the pixels; `mark_uploaded` later drops those
 * not kept and remembers the backend's flag, which the destructor raises.
 */
#include "engine/texture.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<uint64_t> next_texture_id{1};
}

TextureRef Texture::create(Image image, bool keep_image, std::string path) {
    std::shared_ptr<Texture> t(new Texture());
    t->id_ = next_texture_id.fetch_add(1);
    t->width_ = image.width();
    t->height_ = image.height();
    t->keep_image_ = keep_image;
    t->path_ = std::move(path);
    const uint8_t *px = image.data();
    bool opaque = !image.empty();
    // Alpha is every fourth byte, from offset 3; the first one below 255 ends the scan.
    for (size_t i = 3; opaque && i < image.byte_size(); i += 4)
        opaque = px[i] == 255;
    t->opaque_ = opaque;
    t->pixels_ = std::make_shared<const Image>(std::move(image));
    return t;
}

void Texture::mark_uploaded(const std::shared_ptr<bool> &released) const {
    if (!keep_image_)
        pixels_.reset();
    if (!released)
        return;
    // A backend may report several uploads, so its flag is stored once.
    const bool known = std::any_of(released_.begin(), released_.end(),
                                   [&](const std::weak_ptr<bool> &w) { return w.lock() == released; });
    if (!known)
        released_.push_back(released);
}

Texture::~Texture() {
    for (const std::weak_ptr<bool> &w : released_)
        if (std::shared_ptr<bool> flag = w.lock())
            *flag = true;
}

std::vector<TextureRegion> cut_sheet(const TextureRef &sheet, Vec2i frame_size, int frame_count) {
    std::vector<TextureRegion> out;
    if (!sheet || frame_size.x <= 0 || frame_size.y <= 0 || frame_count <= 0)
        return out;
    // A frame wider than the sheet would give zero columns and a division by zero below.
    const int columns = std::max(1, sheet->width() / frame_size.x);
    for (int i = 0; i < frame_count; ++i) {
        const int x = (i % columns) * frame_size.x, y = (i / columns) * frame_size.y;
        // A 100x64 sheet with 32x32 frames has 3 columns; frame 6 lands at y = 64 and stops the
        // loop.
        if (x + frame_size.x > sheet->width() || y + frame_size.y > sheet->height())
            break;
        out.push_back({sheet, Rect2(float(x), float(y), float(frame_size.x), float(frame_size.y))});
    }
    return out;
}
