/*
 * Turns the stat document into a table of picture paths and explanations, then answers look-ups by
 * stat id. `load` reads the packaged file and hands it to `parse`, which keeps either the whole
 * table or none of it. The look-ups answer an empty string for an unknown id.
 */
#include "ui/stat_icons.h"

#include "game/content_cache.h"

namespace stat_icons {

namespace {

// "" when the field holds filled text, else what is wrong with it.
std::string stat_icons_text_problem(const Dict *row, std::string_view field) {
    const Value *v = row ? row->if_contains(field) : nullptr;
    if (!v)
        return "missing";
    if (!v->is_string())
        return "not a text";
    return v->get_string().empty() ? "empty" : "";
}

} // namespace

Table parse(const Dict &doc, std::string_view file) {
    Table out;
    const std::string where(file);
    const Value *stats = doc.if_contains("stats");
    if (!stats || !stats->is_object()) {
        out.errors.push_back(where + ": stats: " + (stats ? "not a record" : "missing"));
        return out;
    }
    for (const auto &entry : stats->get_object()) {
        const std::string id(entry.key());
        const Dict *row = entry.value().if_object();
        if (!row) {
            out.errors.push_back(where + ": stats[" + id + "]: not a record");
            continue;
        }
        bool whole = true;
        // Both fields are tested even if the first fails, so a row lacking both reports two
        // errors.
        for (std::string_view field : {"icon", "line"})
            if (std::string what = stat_icons_text_problem(row, field); !what.empty()) {
                out.errors.push_back(where + ": stats[" + id + "]." + std::string(field) + ": " + what);
                whole = false;
            }
        if (whole)
            out.stats[id] =
                Entry{std::string(row->at("icon").get_string()), std::string(row->at("line").get_string())};
    }
    // Cleared only after the loop, so the errors of all rows are gathered first.
    if (!out.errors.empty())
        out.stats.clear();
    return out;
}

Table load(FileSystem &pack) {
    return content_cache::parse_document<Table>(pack, PATH, [](const Dict &doc) { return parse(doc, PATH); });
}

std::string for_id(const Table &table, FileSystem &pack, std::string_view id) {
    auto it = table.stats.find(id);
    // The file is looked for on each call, not while parsing, so an absent picture is no error in
    // the table.
    if (it == table.stats.end() || !pack.exists(it->second.icon))
        return "";
    return it->second.icon;
}

// Does not look at the picture, so a stat without a packaged icon still has its explanation.
std::string line(const Table &table, std::string_view id) {
    auto it = table.stats.find(id);
    return it == table.stats.end() ? std::string() : it->second.line;
}

} // namespace stat_icons
