#include "ui/icon_fit.h"

#include "engine/tree.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace icon_fit {

namespace {

constexpr std::string_view CUT_SUFFIX = "#tight";
constexpr size_t CACHE_MAX = 256;

// Cut-outs by the id of their source, kept by the resource cache the screens read through: a cut-out
// drops its pixels once a renderer has them, so it must not reach a screen of another renderer. The
// source is held weakly, so a gone picture's entry is dropped when the cache is next full.
struct IconFitCutOuts {
    struct Entry {
        std::weak_ptr<const Texture> source;
        TextureRef cut;
    };
    std::map<uint64_t, Entry> entries;

    void trim() {
        if (entries.size() < CACHE_MAX)
            return;
        std::erase_if(entries, [](const auto &kv) { return kv.second.source.expired(); });
        if (entries.size() >= CACHE_MAX)
            entries.clear();
    }
};

} // namespace

bool is_cut_out(const Texture &texture) {
    return texture.path().ends_with(CUT_SUFFIX);
}

TextureRef tight(const TextureRef &texture, ResourceCache *files) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0 || is_cut_out(*texture))
        return texture;
    IconFitCutOuts *kept = files ? &files->kept<IconFitCutOuts>() : nullptr;
    if (kept)
        if (auto it = kept->entries.find(texture->id());
            it != kept->entries.end() && !it->second.source.expired())
            return it->second.cut;
    const std::string &path = texture->path();
    std::optional<Rect2i> bounds;
    std::shared_ptr<const Image> pixels = texture->upload_pixels();
    if (!path.empty() && files)
        bounds = files->opaque_bounds(path, ALPHA);
    else if (pixels)
        bounds = pixels->opaque_bounds(ALPHA);
    const Rect2i whole{0, 0, texture->width(), texture->height()};
    if (!bounds || bounds->empty() || *bounds == whole)
        return texture;
    if (!pixels && !path.empty() && files)
        if (TextureRef held = files->texture(path, true))
            pixels = held->upload_pixels();
    if (!pixels || pixels->width() != texture->width() || pixels->height() != texture->height())
        return texture;
    TextureRef cut = Texture::create(pixels->cropped(*bounds), false, path + std::string(CUT_SUFFIX));
    if (kept) {
        kept->trim();
        kept->entries[texture->id()] = IconFitCutOuts::Entry{texture, cut};
    }
    return cut;
}

void fit_chip(Control &chip, float side, float fraction) {
    auto *art = dynamic_cast<TextureRect *>(chip.find("RewardArt"));
    if (!art || !std::isfinite(side) || !std::isfinite(fraction))
        return;
    const float px = std::max(1.0f, std::floor(side * std::clamp(fraction, 0.0f, 1.0f)));
    art->set_custom_minimum_size({px, px});
    TextureRect *a = art;
    auto cut = [a] {
        ResourceCache *files = a->tree() ? a->tree()->service<ResourceCache>() : nullptr;
        if (TextureRef t = a->texture(); t && !is_cut_out(*t))
            a->set_texture(tight(t, files));
    };
    // A packaged picture arrives when the art enters the tree.
    ui_kit::watch(*art, "IconFitWatch", ui_kit::FitWatch::ENTER).fn = cut;
    cut();
}

} // namespace icon_fit
