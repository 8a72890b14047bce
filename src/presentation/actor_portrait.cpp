/*
 * Cuts small textures out of actors' sprite sheets and remembers them by actor name. `portrait`
 * works through the tree's resource cache and keeps its results in tree-shared storage; `still`
 * decodes the picture file itself and keeps its results on a child node of the host. Both look in
 * their store first, then find the actor's entry in the manifest, crop one cell and trim it to its
 * visible pixels.
 */
#include "presentation/actor_portrait.h"

#include "base/files.h"
#include "base/json.h"
#include "engine/image.h"
#include "engine/json_geometry.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/thread_load.h"
#include "engine/tree.h"
#include "presentation/actor_manifest.h"
#include "presentation/atlas_battle_view.h"
#include "ui/screen_host.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace actor_portrait {

namespace {

// The node the host keeps its still frames on; the name it has always had.
constexpr const char *STILL_CACHE = "ChronicleFrameCache";

// The portraits cut so far, by actor; none for an actor without a picture.
struct PortraitShelf {
    std::map<std::string, TextureRef, std::less<>> cut;
};

// Gives null when the file is absent, no pixels can be had, or the entry has no `cell`.
TextureRef cut_portrait(ResourceCache &files, thread_load::Table *loads, const Dict &entry) {
    const std::string file = json::text(entry, "file");
    if (file.empty() || !files.exists(file))
        return nullptr;
    // A sheet with an open load is taken from there; if that gives no pixels, the resource cache
    // is asked instead.
    TextureRef sheet =
        loads && loads->is_open(file) ? thread_load::take_texture(loads, file, &files) : nullptr;
    std::shared_ptr<const Image> pixels = sheet ? sheet->upload_pixels() : nullptr;
    if (!pixels)
        if (TextureRef held = files.texture(file, true))
            pixels = held->upload_pixels();
    if (!pixels || !leading_vec2_of(entry, "cell"))
        return nullptr;
    const Rect2 region = AtlasBattleView::sheet_region(entry, 0, 0);
    // The cut starts at the sheet's corner and is clamped to the picture: a 128 by 128 cell on a
    // sheet 100 wide and 200 high becomes 100 by 128.
    const Rect2i cell{0, 0, std::min(int(region.size.x), pixels->width()),
                      std::min(int(region.size.y), pixels->height())};
    if (cell.w <= 0 || cell.h <= 0)
        return nullptr;
    const Image first = pixels->cropped(cell);
    const Rect2i used = first.opaque_bounds(0.0f);
    return Texture::create(used.empty() ? first : first.cropped(used), false, file + "#portrait");
}

// The host's still frames, misses too: one per host, freed with it.
class StillCache : public Node {
public:
    StillCache() : Node(STILL_CACHE) {}
    std::map<std::string, TextureRef, std::less<>> frames;
};

// Finds the cache by name and type, or adds one. The host owns the node, so the reference is good
// only while the host keeps it.
StillCache &still_cache(ScreenHost &host) {
    if (auto *found = dynamic_cast<StillCache *>(host.find_child(STILL_CACHE)))
        return *found;
    return *host.add(std::make_unique<StillCache>());
}

std::optional<Image> still_image(FileSystem *pack, const std::string &path) {
    if (!pack || path.empty() || !pack->exists(path))
        return std::nullopt;
    const std::optional<std::string> bytes = pack->read_text(path);
    return bytes ? Image::decode(*bytes) : std::nullopt;
}

TextureRef make_still(ScreenHost &host, const std::string &actor) {
    FileSystem *pack = host.session().services().pack;
    // Handled before the tree is asked for, since this picture needs the pack alone; it is
    // returned whole, without trimming.
    if (actor == "hero") {
        std::optional<Image> whole = still_image(pack, HERO_FRAME);
        return whole ? Texture::create(std::move(*whole)) : TextureRef{};
    }
    Tree *tree = host.tree();
    if (!tree || !pack)
        return {};
    const Dict &actors = actor_manifest::actors(*tree, *pack);
    const Value *entry = actors.if_contains(actor);
    if (!entry || !entry->is_object())
        return {};
    const Dict &info = entry->get_object();
    std::optional<Image> sheet = still_image(pack, json::text(info, "file"));
    if (!sheet)
        return {};
    // An entry with no `animations`, `idle` or `row` falls back to row 0.
    const int row = int(json::whole(json::rec(json::rec(info, "animations"), "idle"), "row", 0));
    const Rect2 cell = AtlasBattleView::sheet_region(info, row, 0);
    Image frame = sheet->cropped(
        Rect2i{int(cell.position.x), int(cell.position.y), int(cell.size.x), int(cell.size.y)});
    if (frame.empty())
        return {};
    const Rect2i used = frame.opaque_bounds();
    // A wholly transparent cell is kept whole.
    if (used.w > 0 && used.h > 0)
        frame = frame.cropped(used);
    return Texture::create(std::move(frame));
}

} // namespace

TextureRef portrait(const Node &near, std::string_view actor) {
    Tree *tree = near.tree();
    ResourceCache *files = tree ? tree->service<ResourceCache>() : nullptr;
    // Leaves before the shelf is touched, so a call without a resource cache records no miss.
    if (!files)
        return nullptr;
    auto &shelf = tree->shared<PortraitShelf>().cut;
    if (auto it = shelf.find(actor); it != shelf.end())
        return it->second;
    const Dict &actors = actor_manifest::actors(*tree, files->pack());
    const Value *entry = actors.if_contains(actor);
    TextureRef cut = entry && entry->is_object()
                         ? cut_portrait(*files, thread_load::of(tree), entry->get_object())
                         : nullptr;
    // A null is stored as well: an actor without a picture is answered from the shelf next time,
    // even if the manifest has gained an entry since.
    shelf.emplace(std::string(actor), cut);
    return cut;
}

TextureRef still(ScreenHost &host, std::string_view actor) {
    // Renamed before the lookup, so both names share one cached frame.
    const std::string name = actor == "boss_01" ? std::string("bell_devourer") : std::string(actor);
    StillCache &cache = still_cache(host);
    if (const auto hit = cache.frames.find(name); hit != cache.frames.end())
        return hit->second;
    TextureRef made = make_still(host, name);
    cache.frames[name] = made;
    return made;
}

} // namespace actor_portrait
