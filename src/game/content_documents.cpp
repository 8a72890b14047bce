#include "game/content_documents.h"

#include "base/format.h"

namespace content_error {

std::string line(std::string_view path, std::string_view field, std::string_view what) {
    return fill("%s: %s: %s", {path, field, what});
}

content_cache::Document read(FileSystem &files, std::string_view path, std::vector<std::string> &errors) {
    content_cache::Document doc = content_cache::read_document(files, path);
    if (doc.status == content_cache::Document::Status::Invalid)
        errors.push_back(line(path, "file", "not a JSON record"));
    return doc;
}

content_cache::Document required(FileSystem &files, std::string_view path, std::vector<std::string> &errors) {
    content_cache::Document doc = read(files, path, errors);
    if (doc.status == content_cache::Document::Status::Missing)
        errors.push_back(line(path, "file", "missing"));
    return doc;
}

bool finite(const Dict &doc, std::string_view key, double &out, std::string_view path, std::string_view where,
            std::vector<std::string> &errors) {
    const Value *v = doc.if_contains(key);
    if (!v)
        return true;
    const std::optional<double> n = json::finite_of(v);
    if (!n) {
        errors.push_back(line(path, std::string(where) + std::string(key), "not a finite number"));
        return false;
    }
    out = *n;
    return true;
}

} // namespace content_error
