/*
 * Loads packaged files on demand and keeps them in memory under a byte budget. A read goes from
 * the entry map to the path check and the memory of recent misses, then through decode_file to
 * adopt, which stores the result and evicts old entries. decode_file uses no member of the cache,
 * while adopt changes its maps and counters. Throughout, bytes_ equals the sum of the sizes
 * recorded in the entries, and tick_ orders entries by use. Callers receive shared pointers, and
 * holding one is what pins an entry.
 */
#include "engine/resources.h"

#include "base/log.h"

#include <algorithm>
#include <cctype>

namespace {

// The suffix must be given in lower case, since only the characters of s are lowered: "a.PNG" ends
// with ".png". The cast matters because tolower is undefined for negative char values.
bool ends_with_ci(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size())
        return false;
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i])
            return false;
    return true;
}

} // namespace

size_t Resource::byte_size() const {
    size_t n = 0;
    if (texture) {
        n += texture->byte_size();
        // Pixels waiting for their upload are not counted: they go at the first draw.
        if (texture->keeps_image() && texture->image())
            n += texture->image()->byte_size();
    }
    if (data)
        n += data->size();
    return n;
}

bool is_image_path(std::string_view path) {
    return ends_with_ci(path, ".png") || ends_with_ci(path, ".svg");
}

// Only the part after the last slash is searched for a dot, so "a.d/b" gives "a.d/b.png", while
// "a/", "a/b.svg" and "a/.b" give "".
std::string extensionless_png(std::string_view path) {
    const size_t slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (last.empty() || last.find('.') != std::string_view::npos)
        return "";
    return std::string(path) + ".png";
}

// Both references are kept, so the file system and the clock must outlive the cache.
ResourceCache::ResourceCache(FileSystem &pack, const Clock &clock, size_t budget_bytes)
    : pack_(pack), clock_(clock), budget_(budget_bytes) {}

// Every hit takes a new tick and so becomes the most recently used entry. The pointer is good only
// until that entry is erased, which adopt and trim may do.
ResourceCache::Entry *ResourceCache::lookup(std::string_view path) {
    auto it = entries_.find(path);
    if (it == entries_.end())
        return nullptr;
    it->second.last_use = ++tick_;
    return &it->second;
}

// Unlike find, this does not count as a use, so asking does not delay an eviction.
bool ResourceCache::in_memory(std::string_view path) const {
    return entries_.find(path) != entries_.end();
}

Resource ResourceCache::find(std::string_view path) {
    Entry *e = lookup(path);
    return e ? e->resource : Resource();
}

void ResourceCache::remember_miss(std::string_view path) {
    auto it = misses_.find(path);
    if (it != misses_.end())
        it->second = clock_.monotonic_ms();
    else
        misses_.emplace(std::string(path), clock_.monotonic_ms());
}

bool ResourceCache::may_read(std::string_view path) {
    // Refused paths are not stored as misses, so each call with one is checked and logged again.
    if (std::string why = check_path(path); !why.empty()) {
        log_line::warn("RESOURCE", "refused path \"" + std::string(path) + "\": " + why);
        return false;
    }
    auto it = misses_.find(path);
    if (it != misses_.end()) {
        // A miss noted at 5000 ms still refuses at 5999; at 6000 the difference is no longer below
        // the limit, so the note goes and the file system is asked again.
        if (clock_.monotonic_ms() - it->second < MISS_MEMORY_MS)
            return false;
        misses_.erase(it);
    }
    return true;
}

bool ResourceCache::exists(std::string_view path) {
    if (path.empty())
        return false;
    if (in_memory(path))
        return true;
    if (may_read(path)) {
        if (pack_.exists(path))
            return true;
        remember_miss(path);
    }
    const std::string png = extensionless_png(path);
    // The recursion ends after one step: the name now contains a dot, so extensionless_png returns
    // "" for it.
    return !png.empty() && exists(png);
}

DecodedFile ResourceCache::decode_file(FileSystem &pack, std::string_view path) {
    DecodedFile out;
    std::optional<std::string> bytes = pack.read_text(path);
    if (!bytes) {
        out.error = "cannot read " + std::string(path);
        return out;
    }
    // An empty text file is a success with empty data; failure is told by the error text alone.
    if (!is_image_path(path)) {
        out.data = std::move(*bytes);
        return out;
    }
    std::string why;
    out.image = Image::decode(*bytes, &why);
    if (!out.image)
        out.error = std::string(path) + " is no readable image: " + why;
    return out;
}

Resource ResourceCache::adopt(std::string_view path, DecodedFile &&decoded, bool keep_image) {
    // A failed decode leaves an entry already cached under this path untouched.
    if (!decoded.ok())
        return Resource();
    Resource res;
    if (decoded.image)
        res.texture = Texture::create(std::move(*decoded.image), keep_image, std::string(path));
    else
        res.data = std::make_shared<const std::string>(std::move(decoded.data));
    misses_.erase(std::string(path));
    // The old entry must go first, because emplace does not overwrite an existing key and its
    // bytes would be counted twice. Holders of the old resource keep it alive.
    auto it = entries_.find(path);
    if (it != entries_.end()) {
        bytes_ -= it->second.bytes;
        entries_.erase(it);
    }
    Entry e;
    e.resource = res;
    // The size is recorded once, and the same number is subtracted on removal. Asking the texture
    // again later could give another size, as it may have let its pixels go, and bytes_ would
    // drift.
    e.bytes = res.byte_size();
    e.last_use = ++tick_;
    bytes_ += e.bytes;
    entries_.emplace(std::string(path), std::move(e));
    // The local res still shares the new resource, so this trim sees it as pinned and evicts
    // others instead. The cache can therefore stay over budget after an adopt.
    trim();
    return res;
}

Resource ResourceCache::get(std::string_view path, bool keep_image) {
    if (path.empty())
        return Resource();
    if (Entry *e = lookup(path)) {
        // A texture that let its pixels go is read again for a caller that needs them.
        if (!keep_image || !e->resource.texture || e->resource.texture->image())
            return e->resource;
    }
    if (!may_read(path))
        return Resource();
    DecodedFile decoded = decode_file(pack_, path);
    if (!decoded.ok()) {
        // This tells a broken file from an absent one. Only absence is remembered; a broken file
        // is read and reported again at the next call.
        if (pack_.exists(path))
            log_line::warn("RESOURCE", decoded.error);
        else
            remember_miss(path);
        return Resource();
    }
    return adopt(path, std::move(decoded), keep_image);
}

TextureRef ResourceCache::texture(std::string_view path, bool keep_image) {
    if (is_image_path(path))
        return get(path, keep_image).texture;
    // Art tables may name a picture without its extension: it is the PNG of that name.
    const std::string png = extensionless_png(path);
    return png.empty() ? nullptr : get(png, keep_image).texture;
}

std::shared_ptr<const std::string> ResourceCache::data(std::string_view path) {
    if (is_image_path(path))
        return nullptr;
    return get(path).data;
}

ResourceCache::JsonObject ResourceCache::json_object(std::string_view path) {
    JsonObject out;
    if (!exists(path))
        return out;
    // Set before reading, so that a file which exists but cannot be read, parsed or taken as an
    // object leaves with this fault.
    out.fault = JsonObject::Fault::NotAnObject;
    const std::shared_ptr<const std::string> text = data(path);
    if (!text)
        return out;
    json::Parsed parsed = json::parse_object(*text);
    if (!parsed.ok() || !parsed.value.is_object())
        return out;
    out.fault = JsonObject::Fault::None;
    out.object = std::move(parsed.value.get_object());
    return out;
}

const char *ResourceCache::JsonObject::fault_text() const {
    switch (fault) {
    case Fault::None:
        return "";
    case Fault::Missing:
        return "missing";
    case Fault::NotAnObject:
        break;
    }
    return "not a JSON object";
}

std::optional<Rect2i> ResourceCache::opaque_bounds(std::string_view path, float alpha_threshold) {
    if (!is_image_path(path))
        return std::nullopt;
    // Thresholds that pick the same pixels share one cached answer.
    const int key = Image::alpha_cutoff(alpha_threshold);
    // Answers here do not depend on the entries: they remain after the texture is evicted, and a
    // hit does not refresh its last use.
    auto cached = bounds_.find(std::pair<std::string, int>(std::string(path), key));
    if (cached != bounds_.end())
        return cached->second;
    std::optional<Rect2i> bounds;
    Entry *e = lookup(path);
    if (e && e->resource.texture && e->resource.texture->image()) {
        bounds = e->resource.texture->image()->opaque_bounds(alpha_threshold);
    } else if (may_read(path)) {
        // Read the pixels once for the answer; the cached texture (if any) stays as it is.
        DecodedFile decoded = decode_file(pack_, path);
        if (decoded.ok() && decoded.image)
            bounds = decoded.image->opaque_bounds(alpha_threshold);
        else if (!pack_.exists(path))
            remember_miss(path);
    }
    // Only found bounds are stored. An empty result is worked out again at the next call, subject
    // to the miss memory.
    if (bounds)
        bounds_.emplace(std::pair<std::string, int>(std::string(path), key), *bounds);
    return bounds;
}

// The entry itself holds one reference, so a count above one means someone outside has another.
bool ResourceCache::pinned(const Entry &e) const {
    if (e.resource.texture && e.resource.texture.use_count() > 1)
        return true;
    if (e.resource.data && e.resource.data.use_count() > 1)
        return true;
    return false;
}

void ResourceCache::set_budget(size_t bytes) {
    budget_ = bytes;
    trim();
}

void ResourceCache::trim() {
    // Each pass scans all entries for the smallest tick among the unpinned. With a budget of 100
    // and entries of 60 (oldest, held), 50 and 30 bytes, the 50 goes and the loop stops at 90.
    while (bytes_ > budget_) {
        auto victim = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (!pinned(it->second) &&
                (victim == entries_.end() || it->second.last_use < victim->second.last_use))
                victim = it;
        if (victim == entries_.end())
            return; // everything left is held by somebody
        bytes_ -= victim->second.bytes;
        entries_.erase(victim);
    }
}

size_t ResourceCache::release_prefix(std::string_view prefix) {
    if (prefix.empty())
        return 0;
    size_t dropped = 0;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // substr stops at the end of a shorter path, which then compares unequal. Pins are not
        // looked at here, unlike in release_unpinned.
        if (std::string_view(it->first).substr(0, prefix.size()) != prefix) {
            ++it;
            continue;
        }
        bytes_ -= it->second.bytes;
        it = entries_.erase(it);
        ++dropped;
    }
    return dropped;
}

// The budget plays no part: entries go even when the cache is well within it.
void ResourceCache::release_unpinned() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (pinned(it->second)) {
            ++it;
            continue;
        }
        bytes_ -= it->second.bytes;
        it = entries_.erase(it);
    }
}
