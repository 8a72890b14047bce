#pragma once
// Reading packaged JSON documents. The loaders call these once, at start-up; what they read is kept by
// whoever loaded it (the content database, the screens' content set), never here.

#include "base/files.h"
#include "base/json.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace content_cache {

// One packaged JSON document as read from disk.
struct Document {
    enum class Status { Ok, Missing, Invalid };
    Dict doc;
    Status status = Status::Missing;
    bool ok() const { return status == Status::Ok; }
};
Document read_document(FileSystem &files, std::string_view path);

// The first record in a table's `rows` whose `key` holds `number` (9 and 9.0 alike), or null; rows
// that are not records, and keys that are not numbers, never match.
const Dict *numbered_row(const Dict &table, std::string_view key, double number);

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

} // namespace content_cache
