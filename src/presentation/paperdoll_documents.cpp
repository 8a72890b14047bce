#include "presentation/paperdoll_documents.h"

#include "combat/paperdoll_look.h"
#include "game/content_cache.h"

#include <algorithm>

namespace paperdoll_documents {

namespace {

const Dict &paperdoll_doc_of(const std::map<std::string, Dict, std::less<>> &docs, std::string_view path) {
    static const Dict none;
    auto it = docs.find(path);
    return it == docs.end() ? none : it->second;
}

// Reads `path` into `into`; a missing file is left out, a broken one is a problem.
void paperdoll_doc_read(FileSystem &pack, const std::string &path,
                        std::map<std::string, Dict, std::less<>> &into, std::vector<std::string> &errors) {
    if (path.empty() || !path_ok(path))
        return;
    content_cache::Document doc = content_cache::read_document(pack, path);
    if (doc.status == content_cache::Document::Status::Missing)
        return;
    if (!doc.ok()) {
        errors.push_back(path + ": not a JSON record");
        return;
    }
    into.emplace(path, std::move(doc.doc));
}

} // namespace

const Dict &Set::manifest(std::string_view path) const {
    return paperdoll_doc_of(manifests, path);
}

const Dict &Set::atlas(std::string_view path) const {
    return paperdoll_doc_of(atlases, path);
}

Set load(FileSystem &pack, std::vector<std::string> &errors) {
    Set out;
    // The garb manifests are found by name in the folder; the two base figures even where it cannot be
    // listed.
    std::vector<std::string> paths = {paperdoll_look::MALE_BASE, paperdoll_look::FEMALE_BASE};
    for (const std::string &name : pack.list(FOLDER).value_or(std::vector<std::string>{}))
        if (const std::string path = std::string(FOLDER) + "/" + name;
            name.ends_with(".json") && std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(path);
    for (const std::string &path : paths)
        paperdoll_doc_read(pack, path, out.manifests, errors);
    // The figures share their atlases: each is read, and each fault said, once.
    std::vector<std::string> atlases;
    for (const auto &[path, manifest] : out.manifests)
        for (const auto &effect : json::rec(manifest, "effects"))
            if (const Dict *e = effect.value().if_object())
                if (std::string atlas = json::text(*e, "metadata");
                    std::find(atlases.begin(), atlases.end(), atlas) == atlases.end())
                    atlases.push_back(std::move(atlas));
    for (const std::string &path : atlases)
        paperdoll_doc_read(pack, path, out.atlases, errors);
    return out;
}

} // namespace paperdoll_documents
