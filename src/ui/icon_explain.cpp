/*
 * Turns the explanations document into two lookup tables and answers queries on them. Parsing
 * collects problems as it goes instead of stopping at the first, then empties both tables if there
 * was one. Icons are read before rewards, because each reward's icon is checked against the icons
 * already accepted. The two lookups then read the finished table and report an unknown name as an
 * empty result.
 */
#include "ui/icon_explain.h"

#include "game/content_cache.h"

namespace icon_explain {

namespace {

std::string problem(std::string_view file, std::string_view entry, std::string_view what) {
    return std::string(file) + ": " + std::string(entry) + ": " + std::string(what);
}

// Null means the problem is already recorded in `out`, so the caller just skips that part. The
// pointer refers into `doc`.
const Dict *record_at(const Dict &doc, std::string_view key, std::string_view file, Table &out) {
    const Value *v = doc.if_contains(key);
    if (!v) {
        out.errors.push_back(problem(file, key, "missing"));
        return nullptr;
    }
    if (!v->is_object()) {
        out.errors.push_back(problem(file, key, "not a record"));
        return nullptr;
    }
    return &v->get_object();
}

// "" when `v` holds filled text, else what is wrong with it.
std::string icon_explain_text_problem(const Value *v) {
    if (!v)
        return "missing";
    if (!v->is_string())
        return "not a text";
    return v->get_string().empty() ? "empty" : "";
}

} // namespace

Table parse(const Dict &doc, std::string_view file) {
    Table out;
    if (const Dict *icons = record_at(doc, "icons", file, out)) {
        for (const auto &entry : *icons) {
            const std::string row_at = "icons[" + std::string(entry.key()) + "]";
            const Dict *row = entry.value().if_object();
            if (!row) {
                out.errors.push_back(problem(file, row_at, "not a record"));
                continue;
            }
            bool whole = true;
            for (std::string_view field : {"title", "line"})
                if (std::string what = icon_explain_text_problem(row->if_contains(field)); !what.empty()) {
                    out.errors.push_back(problem(file, row_at + "." + std::string(field), what));
                    whole = false;
                }
            if (whole)
                out.icons[std::string(entry.key())] = Explanation{std::string(row->at("title").get_string()),
                                                                  std::string(row->at("line").get_string())};
        }
    }
    if (const Dict *rewards = record_at(doc, "rewards", file, out)) {
        for (const auto &entry : *rewards) {
            const std::string row_at = "rewards[" + std::string(entry.key()) + "]";
            if (std::string what = icon_explain_text_problem(&entry.value()); !what.empty()) {
                out.errors.push_back(problem(file, row_at, what));
                continue;
            }
            std::string icon(entry.value().get_string());
            // An icon row rejected above is absent here too, so a reward naming it adds a second
            // error to the row's own.
            if (!out.icons.contains(icon))
                out.errors.push_back(problem(file, row_at, "its icon " + icon + " has no explanation"));
            // Stored even when its icon is unexplained; the error just recorded makes the final
            // step clear it.
            out.rewards[std::string(entry.key())] = std::move(icon);
        }
    }
    if (!out.errors.empty()) {
        out.icons.clear();
        out.rewards.clear();
    }
    return out;
}

Table load(FileSystem &pack) {
    return content_cache::parse_document<Table>(pack, PATH, [](const Dict &doc) { return parse(doc, PATH); });
}

std::optional<Explanation> find(const Table &table, std::string_view icon) {
    // The "" that reward_icon gives for an unknown type can be passed straight in and yields no
    // explanation.
    if (icon.empty())
        return std::nullopt;
    auto it = table.icons.find(icon);
    if (it == table.icons.end())
        return std::nullopt;
    return it->second;
}

std::string reward_icon(const Table &table, std::string_view type) {
    auto it = table.rewards.find(type);
    return it == table.rewards.end() ? std::string() : it->second;
}

} // namespace icon_explain
