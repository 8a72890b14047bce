#pragma once
// The resource cache: packaged files by path (images as textures, text and bytes as strings; sounds
// come later). Everything is read through the read-only packaged file system, so every path passes
// the one path check of base/files.h. The cache is bounded by bytes; an entry somebody still holds
// (a draw list, a view's map) is pinned and never evicted. Main thread only, except `decode_file`,
// which the loader's workers call.

#include "base/clock.h"
#include "base/files.h"
#include "base/json.h"
#include "engine/geometry.h"
#include "engine/image.h"
#include "engine/texture.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

// One loaded resource: a texture for an image file, the file's contents for anything else.
struct Resource {
    TextureRef texture;
    std::shared_ptr<const std::string> data;

    explicit operator bool() const { return texture || data; }
    size_t byte_size() const;
};

// What a worker hands back: a decoded image or the bytes of a file, or the reason it failed.
struct DecodedFile {
    std::optional<Image> image;
    std::string data;
    std::string error; // empty on success
    bool ok() const { return error.empty(); }
};

// Hashes paths and views of them alike, so maps keyed by path are searched without a copy.
struct PathHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Image files by extension (".png", ".svg"); everything else is text or bytes.
bool is_image_path(std::string_view path);
// The PNG a path names when its last part has no extension ("a/b" is "a/b.png"); "" otherwise.
std::string extensionless_png(std::string_view path);

class ResourceCache {
public:
    static constexpr size_t DEFAULT_BUDGET = size_t(256) << 20;
    // A path found missing is not asked of the file system again for this long.
    static constexpr double MISS_MEMORY_MS = 1000.0;

    ResourceCache(FileSystem &pack, const Clock &clock, size_t budget_bytes = DEFAULT_BUDGET);

    // From memory, or read and decoded now (blocking); none when missing, refused or broken.
    Resource get(std::string_view path, bool keep_image = false);
    // Images only; `keep_image` keeps the CPU pixels for pixel reads (a cached texture that let
    // its pixels go is read again).
    TextureRef texture(std::string_view path, bool keep_image = false);
    std::shared_ptr<const std::string> data(std::string_view path);
    // A packaged document that must be one JSON object, read through the cache.
    struct JsonObject {
        enum class Fault { None, Missing, NotAnObject };
        Fault fault = Fault::Missing;
        Dict object;
        bool ok() const { return fault == Fault::None; }
        // "missing" or "not a JSON object", as the modules report it; empty when read.
        const char *fault_text() const;
    };
    JsonObject json_object(std::string_view path);

    // Only what is in memory; no file access.
    Resource find(std::string_view path);
    bool in_memory(std::string_view path) const;
    // Whether the packaged file exists (true at once when it is in memory).
    bool exists(std::string_view path);
    // The bounds of the pixels above `alpha_threshold`, cached per file and threshold; nullopt
    // when the file is no image.
    std::optional<Rect2i> opaque_bounds(std::string_view path, float alpha_threshold = 0.0f);

    // Reads and decodes one file. Touches nothing but `pack`, so workers may call it.
    static DecodedFile decode_file(FileSystem &pack, std::string_view path);
    // The packaged root it reads.
    FileSystem &pack() const { return pack_; }
    // Makes the resource of a decoded file (textures on the main thread) and caches it.
    Resource adopt(std::string_view path, DecodedFile &&decoded, bool keep_image = false);

    // Bytes of every cached resource, pinned or not.
    size_t bytes() const { return bytes_; }
    size_t budget() const { return budget_; }
    void set_budget(size_t bytes);
    size_t count() const { return entries_.size(); }
    // Evicts unpinned entries, least recently used first, until within the budget.
    void trim();
    // Drops every unpinned entry (a stage change, memory pressure).
    void release_unpinned();
    // Forgets every cached entry whose path begins with `prefix` (an art set no longer shown);
    // holders keep theirs. Loads still running are not in the cache and are untouched. Answers how
    // many entries went; an empty prefix drops nothing.
    size_t release_prefix(std::string_view prefix);

    FileSystem &files() { return pack_; }
    const Clock &clock() const { return clock_; }

    // What a module makes from these files and keeps as long as the cache (styles cut from its
    // pictures): one `T` per type, made on first use. Main thread only.
    template <class T> T &kept() {
        std::shared_ptr<void> &slot = kept_[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T *>(slot.get());
    }

private:
    struct Entry {
        Resource resource;
        size_t bytes = 0;
        uint64_t last_use = 0;
    };
    using Map = std::unordered_map<std::string, Entry, PathHash, std::equal_to<>>;

    // Refuses bad paths (logged once per call) and remembered misses; true when the file may be read.
    bool may_read(std::string_view path);
    void remember_miss(std::string_view path);
    bool pinned(const Entry &e) const;
    Entry *lookup(std::string_view path);

    FileSystem &pack_;
    const Clock &clock_;
    size_t budget_;
    size_t bytes_ = 0;
    uint64_t tick_ = 0;
    Map entries_;
    std::unordered_map<std::string, double, PathHash, std::equal_to<>> misses_;
    std::map<std::pair<std::string, int>, Rect2i, std::less<>> bounds_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> kept_;
};
