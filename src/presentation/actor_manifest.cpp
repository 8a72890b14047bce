/*
 * Serves the packaged actor manifest from one document kept on the tree. `doc` fills that store on
 * first need, the `cached` family looks at whatever is already there, and `add_actor` and `put`
 * change it. An unset optional means nothing is kept, so the next `doc` call goes back to the
 * file.
 */
#include "presentation/actor_manifest.h"

#include "engine/tree.h"

namespace actor_manifest {

namespace {

Dict *kept(const Tree *tree) {
    Shared *shared = tree ? tree->shared_if_made<Shared>() : nullptr;
    return shared && shared->document ? &*shared->document : nullptr;
}

const Dict &actors_of(const Dict &document) {
    return json::rec(document, "actors");
}

// Static, so the reference handed out for a missing document stays valid after the call.
const Dict &empty() {
    static const Dict none;
    return none;
}

} // namespace

std::optional<Dict> read(FileSystem &pack) {
    std::optional<std::string> text = pack.read_text(PATH);
    if (!text)
        return std::nullopt;
    json::Parsed parsed = json::parse_object(*text);
    if (!parsed.ok())
        return std::nullopt;
    return std::move(parsed.value.get_object());
}

const Dict &doc(Tree &tree, FileSystem &pack) {
    if (const Dict *d = kept(&tree))
        return *d;
    std::optional<Dict> document = read(pack);
    if (!document)
        return empty();
    return tree.shared<Shared>().document.emplace(std::move(*document));
}

const Dict &actors(Tree &tree, FileSystem &pack) {
    return actors_of(doc(tree, pack));
}

const Dict &cached(const Tree *tree) {
    const Dict *d = kept(tree);
    return d ? *d : empty();
}

const Dict &cached_actors(const Tree *tree) {
    return actors_of(cached(tree));
}

const Dict *cached_actor(const Tree *tree, std::string_view name) {
    const Value *entry = cached_actors(tree).if_contains(name);
    return entry && entry->is_object() ? &entry->get_object() : nullptr;
}

void add_actor(Tree &tree, FileSystem &pack, std::string_view name, Dict entry) {
    // Called for its effect: the packaged document must be kept before the new entry goes in.
    // Otherwise the store would hold the new actor alone, and `doc`, finding a document, would not
    // read the file.
    doc(tree, pack);
    std::optional<Dict> &document = tree.shared<Shared>().document;
    if (!document)
        document.emplace();
    json::rec_mut(*document, "actors")[name] = std::move(entry);
}

void put(Tree &tree, Dict document) {
    tree.shared<Shared>().document = std::move(document);
}

void forget(Tree &tree) {
    tree.shared<Shared>().document.reset();
}

} // namespace actor_manifest
