/*
 * Fills two name tables from the actor document at load time and answers lookups on them later.
 * actor() tries the terminal's own id first, then goes from its enemy_id to that enemy's
 * visual_id, and returns an empty text when neither leads to a name.
 */
#include "combat/leader_actors.h"

#include "game/content_cache.h"
#include "game/content_db.h"

namespace leader_actors {

namespace {

void read_actor_names(const Dict &doc, std::string_view key,
                      std::map<std::string, std::string, std::less<>> &out,
                      std::vector<std::string> &errors) {
    // A missing key is no error and leaves the table empty; an entry that is not text is reported
    // and skipped while the others still load.
    const Value *names = doc.if_contains(key);
    if (!names)
        return;
    if (!names->is_object()) {
        errors.push_back(content_error::line(PATH, key, "not a record"));
        return;
    }
    for (const auto &kv : names->get_object()) {
        if (kv.value().is_string())
            out.emplace(std::string(kv.key()), std::string(kv.value().get_string()));
        else
            errors.push_back(
                content_error::line(PATH, std::string(key) + "." + std::string(kv.key()), "not a text"));
    }
}

const std::string &actor_named(const std::map<std::string, std::string, std::less<>> &names,
                               std::string_view id) {
    // The result is a reference, so a miss needs an empty text that outlives the call.
    static const std::string none;
    auto it = names.find(id);
    return it == names.end() ? none : it->second;
}

} // namespace

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<Table>();
    const content_cache::Document read = content_error::read(files, PATH, errors);
    read_actor_names(read.doc, "terminals", made->terminals, errors);
    read_actor_names(read.doc, "overseers", made->overseers, errors);
    return made;
}

std::string actor(const ContentDB &db, const Dict &terminal) {
    if (json::text(terminal, "kind") != "leader")
        return "";
    const void *loaded = db.document(CONTENT);
    if (!loaded)
        return "";
    const Table &table = *static_cast<const Table *>(loaded);
    const std::string &by_terminal = actor_named(table.terminals, json::text(terminal, "id"));
    // A terminal listed with an empty text counts as not listed and goes on to the look of its
    // enemy.
    if (!by_terminal.empty())
        return by_terminal;
    const Value *enemy = db.enemies.if_contains(json::text(terminal, "enemy_id"));
    if (!enemy || !enemy->is_object())
        return "";
    const std::string visual = json::text(enemy->get_object(), "visual_id");
    return visual.empty() ? "" : actor_named(table.overseers, visual);
}

} // namespace leader_actors
