#include "ui/stat_icons.h"

#include "game/content_cache.h"

namespace stat_icons {

namespace {

content_cache::PerRoot<Table> g_tables;

bool filled_text(const Value *v) {
    return v && v->is_string() && !v->get_string().empty();
}

} // namespace

Table parse(const Dict &doc, std::string_view file) {
    Table out;
    const std::string where(file);
    const Value *stats = doc.if_contains("stats");
    if (!stats || !stats->is_object()) {
        out.errors.push_back(where + ": stats: must be a record");
        return out;
    }
    for (const auto &entry : stats->get_object()) {
        const std::string id(entry.key());
        const Dict *row = entry.value().if_object();
        const Value *icon = row ? row->if_contains("icon") : nullptr;
        const Value *text = row ? row->if_contains("line") : nullptr;
        if (!filled_text(icon) || !filled_text(text)) {
            out.errors.push_back(where + ": " + id + ": needs an icon and a line");
            continue;
        }
        out.stats[id] = Entry{std::string(icon->get_string()), std::string(text->get_string())};
    }
    return out;
}

std::shared_ptr<const Table> table(FileSystem &pack) {
    return g_tables.get(pack, [](FileSystem &files) {
        content_cache::Document d = content_cache::read_document(files, PATH);
        if (!d.ok()) {
            Table t;
            t.errors.push_back(std::string(PATH) + ": file: missing or not a JSON record");
            return t;
        }
        return parse(d.doc);
    });
}

std::string for_id(FileSystem &pack, std::string_view id) {
    auto t = table(pack);
    auto it = t->stats.find(id);
    if (it == t->stats.end() || !pack.exists(it->second.icon))
        return "";
    return it->second.icon;
}

std::string line(FileSystem &pack, std::string_view id) {
    auto t = table(pack);
    auto it = t->stats.find(id);
    return it == t->stats.end() ? std::string() : it->second.line;
}

} // namespace stat_icons
