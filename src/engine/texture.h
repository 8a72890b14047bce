#pragma once
// A texture: a picture the renderer can draw, made on the main thread from a CPU image. The pixels
// go to the GPU the first time a backend draws it, and the CPU copy is dropped then unless the
// texture was made to keep it for pixel reads. SDL filters per texture: while the pixels are held
// each filter gets its own GPU copy; afterwards the one copy switches filter as draws need.
// Draw lists hold textures by shared pointer, so a recorded picture keeps its textures alive.

#include "engine/geometry.h"
#include "engine/image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class Filter : uint8_t { Nearest, Linear };

class Texture;
using TextureRef = std::shared_ptr<const Texture>;

class Texture : public std::enable_shared_from_this<Texture> {
public:
    // `path` is only a label (the packaged file it came from, or "" for a generated picture).
    static TextureRef create(Image image, bool keep_image = false, std::string path = {});

    uint64_t id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    Vec2 size() const { return Vec2(float(width_), float(height_)); }
    const std::string &path() const { return path_; }
    // Bytes of one GPU copy (RGBA).
    size_t byte_size() const { return size_t(width_) * size_t(height_) * 4; }
    // Every pixel fully opaque: drawn without blending, it replaces what is under it.
    bool opaque() const { return opaque_; }

    // The CPU pixels while they are held (always for a texture that keeps its image).
    bool keeps_image() const { return keep_image_; }
    const Image *image() const { return pixels_.get(); }
    // Transparent black when the pixels are not held or (x, y) is outside.
    Color get_pixel(int x, int y) const { return pixels_ ? pixels_->get_pixel(x, y) : Color(0, 0, 0, 0); }

    // For backends: the pixels to upload (null when already dropped), and the notice that a copy
    // is on the GPU now. The backend's `released` flag is raised when the texture goes, so that it
    // frees its copies without looking at every texture every frame.
    std::shared_ptr<const Image> upload_pixels() const { return pixels_; }
    void mark_uploaded(const std::shared_ptr<bool> &released = nullptr) const;

    Texture(const Texture &) = delete;
    Texture &operator=(const Texture &) = delete;
    ~Texture();

private:
    Texture() = default;
    uint64_t id_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool keep_image_ = false;
    bool opaque_ = false;
    std::string path_;
    // Main thread only, like every texture operation.
    mutable std::shared_ptr<const Image> pixels_;
    // The flags of the backends holding a copy.
    mutable std::vector<std::weak_ptr<bool>> released_;
};

// A region of a texture in texels (a sprite-sheet frame, an atlas entry), drawn like a texture of
// the region's size.
struct TextureRegion {
    TextureRef texture;
    Rect2 region;

    Vec2 size() const { return region.size; }
    explicit operator bool() const { return texture != nullptr && !region.empty(); }
};

// Cuts a sheet of equal frames read left to right, then top to bottom, with as many columns as
// whole frames fit the sheet's width (at least one). Frames that would reach past the sheet are
// left out, so the result may be shorter than `frame_count`.
std::vector<TextureRegion> cut_sheet(const TextureRef &sheet, Vec2i frame_size, int frame_count);
