#include "presentation/actor_manifest.h"

#include "engine/tree.h"

namespace actor_manifest {

namespace {

Dict *stored() {
    Value *slot = Tree::process_store().if_contains(META);
    return slot && slot->is_object() ? &slot->get_object() : nullptr;
}

const Dict &actors_of(const Dict &document) {
    return json::rec(document, "actors");
}

const Dict &empty() {
    static const Dict none;
    return none;
}

} // namespace

const Dict &doc(FileSystem &pack) {
    if (const Dict *d = stored())
        return *d;
    std::optional<std::string> text = pack.read_text(PATH);
    if (!text)
        return empty();
    json::Parsed parsed = json::parse_object(*text);
    if (!parsed.ok())
        return empty();
    Tree::process_store()[META] = std::move(parsed.value);
    return *stored();
}

const Dict &actors(FileSystem &pack) {
    return actors_of(doc(pack));
}

const Dict &cached() {
    const Dict *d = stored();
    return d ? *d : empty();
}

const Dict &cached_actors() {
    return actors_of(cached());
}

const Dict *cached_actor(std::string_view name) {
    const Value *entry = cached_actors().if_contains(name);
    return entry && entry->is_object() ? &entry->get_object() : nullptr;
}

void add_actor(FileSystem &pack, std::string_view name, Dict entry) {
    doc(pack);
    Dict *d = stored();
    if (!d)
        d = &Tree::process_store()[META].emplace_object();
    json::rec_mut(*d, "actors")[name] = std::move(entry);
}

void forget() {
    json::erase_stable(Tree::process_store(), META);
}

} // namespace actor_manifest
