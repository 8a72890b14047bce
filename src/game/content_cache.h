#pragma once
// Content documents are read once per packaged root and kept for the process. The main thread fills
// the caches while the content database loads; the save thread only reads them afterwards, and the
// lock keeps that safe even when a test loads several fixture roots in turn. Keying by root lets a
// test load a fixture folder beside the shipped one without either seeing the other's documents.

#include "base/files.h"
#include "base/json.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace content_cache {

// The key of a packaged root (its absolute data folder).
std::string root_key(FileSystem &files);

// One packaged JSON document as read from disk.
struct Document {
    enum class Status { Ok, Missing, Invalid };
    Dict doc;
    Status status = Status::Missing;
    bool ok() const { return status == Status::Ok; }
};
Document read_document(FileSystem &files, std::string_view path);

// A packaged document as read (an empty record when missing or broken), kept per root and path for
// the process, so a reference to it stays valid.
std::shared_ptr<const Dict> document(FileSystem &files, std::string_view path);
// The first record in a table's `rows` whose `key` holds `number` (9 and 9.0 alike), or null; rows
// that are not records, and keys that are not numbers, never match.
const Dict *numbered_row(const Dict &table, std::string_view key, double number);

// A document the game cannot do without: a missing or broken one adds "Missing data: <path>" or
// "Invalid data: <path>" to `errors` and reads as empty.
Dict read_required(FileSystem &files, std::string_view path, std::vector<std::string> &errors);

// A table parsed from one packaged document. A missing or broken document parses as an empty table
// whose `errors` hold "<path>: file: missing" or "<path>: file: not a JSON record".
template <class T, class Parse> T parse_document(FileSystem &files, std::string_view path, Parse &&parse) {
    Document d = read_document(files, path);
    if (!d.ok()) {
        T t;
        t.errors.push_back(std::string(path) + ": file: " +
                           (d.status == Document::Status::Missing ? "missing" : "not a JSON record"));
        return t;
    }
    return parse(d.doc);
}

// A per-root cache of one derived value. `get` builds the value on first request for a root; a value
// that `keep` refuses is handed out but not stored, so the next request reads the files again.
template <class T> class PerRoot {
public:
    template <class Build, class Keep>
    std::shared_ptr<const T> get(FileSystem &files, Build &&build, Keep &&keep) {
        std::string key = root_key(files);
        std::lock_guard lock(mutex_);
        if (auto it = values_.find(key); it != values_.end())
            return it->second;
        auto value = std::make_shared<const T>(build(files));
        if (keep(*value))
            values_.emplace(std::move(key), value);
        return value;
    }
    template <class Build> std::shared_ptr<const T> get(FileSystem &files, Build &&build) {
        return get(files, std::forward<Build>(build), [](const T &) { return true; });
    }
    void clear(FileSystem &files) {
        std::string key = root_key(files);
        std::lock_guard lock(mutex_);
        values_.erase(key);
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const T>> values_;
};

} // namespace content_cache
