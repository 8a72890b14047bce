/*
 * Reads a packaged JSON document into a record with a status, and finds a row of a table by a
 * number it holds.
 */
#include "game/content_cache.h"

#include <optional>

namespace content_cache {

Document read_document(FileSystem &files, std::string_view path) {
    Document out;
    // Text that cannot be read leaves the default status, Missing; text that is there but is no
    // JSON object becomes Invalid below.
    auto text = files.read_text(path);
    if (!text)
        return out;
    auto parsed = json::parse_object(*text);
    if (!parsed.ok() || !parsed.value.is_object()) {
        out.status = Document::Status::Invalid;
        return out;
    }
    out.doc = std::move(parsed.value.as_object());
    out.status = Document::Status::Ok;
    return out;
}

const Dict *numbered_row(const Dict &table, std::string_view key, double number) {
    for (const Value &v : json::list(table, "rows")) {
        const Dict *row = v.if_object();
        if (!row)
            continue;
        const Value *at = row->if_contains(key);
        const std::optional<double> n = at ? json::number_of(*at) : std::nullopt;
        if (n && *n == number)
            return row;
    }
    return nullptr;
}

} // namespace content_cache
