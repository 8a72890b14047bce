#include "game/content_cache.h"

namespace content_cache {

std::string root_key(FileSystem &files) {
    return files.absolute("data");
}

Document read_document(FileSystem &files, std::string_view path) {
    Document out;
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

Dict read_required(FileSystem &files, std::string_view path, std::vector<std::string> &errors) {
    Document document = read_document(files, path);
    if (document.status == Document::Status::Missing)
        errors.push_back("Missing data: " + std::string(path));
    else if (document.status == Document::Status::Invalid)
        errors.push_back("Invalid data: " + std::string(path));
    return std::move(document.doc);
}

} // namespace content_cache
