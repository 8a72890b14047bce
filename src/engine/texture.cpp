#include "engine/texture.h"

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
    t->pixels_ = std::make_shared<const Image>(std::move(image));
    return t;
}

void Texture::mark_uploaded() const {
    if (!keep_image_)
        pixels_.reset();
}
