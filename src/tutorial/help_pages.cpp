#include "tutorial/help_pages.h"

#include "game/content_db.h"

#include <set>

namespace help_pages {

const Page *Pages::find(std::string_view id) const {
    for (const Page &p : pages)
        if (p.id == id)
            return &p;
    return nullptr;
}

Pages read(const Dict &doc, std::vector<std::string> &errors) {
    Pages out;
    const Value *rows = doc.if_contains("pages");
    if (!rows || !rows->is_array()) {
        errors.push_back(content_error::line(PATH, "pages", "not a list"));
        return out;
    }
    std::set<std::string> seen;
    const List &list = rows->get_array();
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "pages[" + std::to_string(i) + "]";
        if (!list[i].is_object()) {
            errors.push_back(content_error::line(PATH, where, "not a record"));
            continue;
        }
        const Dict &row = list[i].get_object();
        Page page;
        const Value *id = row.if_contains("id");
        const Value *title = row.if_contains("title");
        const Value *texts = row.if_contains("texts");
        bool ok = true;
        if (!id || !id->is_string() || id->get_string().empty()) {
            errors.push_back(content_error::line(PATH, where + ".id", "not a text"));
            ok = false;
        } else if (!seen.insert(std::string(id->get_string())).second) {
            errors.push_back(content_error::line(PATH, where + ".id", "used twice"));
            ok = false;
        }
        if (!title || !title->is_string() || title->get_string().empty()) {
            errors.push_back(content_error::line(PATH, where + ".title", "not a text"));
            ok = false;
        }
        if (!texts || !texts->is_array() || texts->get_array().empty()) {
            errors.push_back(content_error::line(PATH, where + ".texts", "not a list of texts"));
            ok = false;
        } else {
            for (size_t k = 0; k < texts->get_array().size(); ++k) {
                const Value &t = texts->get_array()[k];
                if (!t.is_string()) {
                    errors.push_back(
                        content_error::line(PATH, where + ".texts[" + std::to_string(k) + "]", "not a text"));
                    ok = false;
                    continue;
                }
                page.texts.emplace_back(t.get_string());
            }
        }
        if (!ok)
            continue;
        page.id = std::string(id->get_string());
        page.title = std::string(title->get_string());
        out.pages.push_back(std::move(page));
    }
    return out;
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    const content_cache::Document doc = content_error::read(files, PATH, errors);
    return std::make_shared<const Pages>(doc.ok() ? read(doc.doc, errors) : Pages{});
}

const Pages &pages(const ContentDB &db) {
    return content_document::of<Pages>(db.document(CONTENT));
}

} // namespace help_pages
