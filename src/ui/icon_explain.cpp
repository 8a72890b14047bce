#include "ui/icon_explain.h"

#include "game/content_cache.h"

namespace icon_explain {

namespace {

content_cache::PerRoot<Table> g_tables;

std::string problem(std::string_view file, std::string_view entry, std::string_view what) {
    return std::string(file) + ": " + std::string(entry) + ": " + std::string(what);
}

const Dict *record_at(const Dict &doc, std::string_view key, std::string_view file, Table &out) {
    const Value *v = doc.if_contains(key);
    if (!v) {
        out.errors.push_back(problem(file, key, "missing"));
        return nullptr;
    }
    if (!v->is_object()) {
        out.errors.push_back(problem(file, key, "must be a record"));
        return nullptr;
    }
    return &v->get_object();
}

bool filled_text(const Value *v) {
    return v && v->is_string() && !v->get_string().empty();
}

} // namespace

Table parse(const Dict &doc, std::string_view file) {
    Table out;
    if (const Dict *icons = record_at(doc, "icons", file, out)) {
        for (const auto &entry : *icons) {
            const std::string path(entry.key());
            const Dict *row = entry.value().if_object();
            if (!row) {
                out.errors.push_back(problem(file, path, "must be a record"));
                continue;
            }
            const Value *title = row->if_contains("title");
            const Value *line = row->if_contains("line");
            if (!filled_text(title) || !filled_text(line)) {
                out.errors.push_back(problem(file, path, "needs a title and a line"));
                continue;
            }
            out.icons[path] = Explanation{std::string(title->get_string()), std::string(line->get_string())};
        }
    }
    if (const Dict *rewards = record_at(doc, "rewards", file, out)) {
        for (const auto &entry : *rewards) {
            const std::string type(entry.key());
            if (!filled_text(&entry.value())) {
                out.errors.push_back(problem(file, type, "needs an icon path"));
                continue;
            }
            std::string icon(entry.value().get_string());
            if (!out.icons.contains(icon))
                out.errors.push_back(problem(file, type, "its icon " + icon + " has no explanation"));
            out.rewards[type] = std::move(icon);
        }
    }
    return out;
}

std::shared_ptr<const Table> table(FileSystem &pack) {
    return g_tables.get(pack, [](FileSystem &files) {
        return content_cache::parse_document<Table>(files, PATH,
                                                    [](const Dict &doc) { return parse(doc, PATH); });
    });
}

std::optional<Explanation> find(FileSystem &pack, std::string_view icon) {
    if (icon.empty())
        return std::nullopt;
    auto t = table(pack);
    auto it = t->icons.find(icon);
    if (it == t->icons.end())
        return std::nullopt;
    return it->second;
}

std::string reward_icon(FileSystem &pack, std::string_view type) {
    auto t = table(pack);
    auto it = t->rewards.find(type);
    return it == t->rewards.end() ? std::string() : it->second;
}

} // namespace icon_explain
