/*
 * Turns the help document into a table of pages and hands it out by id. `load` fetches the
 * document and passes it to `read`, which checks page by page and card by card, adding lines to
 * `errors` and carrying on after a fault. The table is held untyped by the content database, and
 * `pages` casts it back, so both must name the same type.
 */
#include "tutorial/help_pages.h"

#include "base/find_row.h"

#include "game/content_db.h"

namespace help_pages {

namespace {

// A text field that may be left out; a present one must be a text.
bool help_text_field(const Dict &row, std::string_view key, const std::string &where, std::string &out,
                     std::vector<std::string> &errors) {
    // An absent key leaves `out` as it was, which is how a page without a title keeps its "?".
    const Value *v = row.if_contains(key);
    if (!v)
        return true;
    if (!v->is_string()) {
        errors.push_back(content_error::line(PATH, where + "." + std::string(key), "not a text"));
        return false;
    }
    out = std::string(v->get_string());
    return true;
}

} // namespace

const Page *Pages::find(std::string_view id) const {
    return find_row::where(pages, &Page::id, id);
}

Pages read(const Dict &doc, std::vector<std::string> &errors) {
    Pages out;
    const Value *all = doc.if_contains("pages");
    if (!all || !all->is_object()) {
        errors.push_back(content_error::line(PATH, "pages", "not a record of pages"));
        return out;
    }
    for (const auto &[key, value] : all->get_object()) {
        const std::string id(key);
        const std::string where = "pages." + id;
        if (id.empty()) {
            errors.push_back(content_error::line(PATH, where, "an empty id"));
            continue;
        }
        if (!value.is_object()) {
            errors.push_back(content_error::line(PATH, where, "not a record"));
            continue;
        }
        const Dict &row = value.get_object();
        Page page;
        page.id = id;
        bool ok = help_text_field(row, "title", where, page.title, errors);
        // The call stands before `&& ok` so that it runs even after an earlier fault; the other
        // way round a bad title would hide a bad goal.
        ok = help_text_field(row, "goal", where, page.goal, errors) && ok;
        const Value *rows = row.if_contains("rows");
        if (!rows || !rows->is_array() || rows->get_array().empty()) {
            errors.push_back(content_error::line(PATH, where + ".rows", "not a list of cards"));
            continue;
        }
        const List &list = rows->get_array();
        for (size_t k = 0; k < list.size(); ++k) {
            const std::string at = where + ".rows[" + std::to_string(k) + "]";
            if (!list[k].is_object()) {
                errors.push_back(content_error::line(PATH, at, "not a record"));
                // Marks the page as lost but goes on to the next card: with the second of three
                // cards broken, the line names rows[1] and the third is still checked.
                ok = false;
                continue;
            }
            Row card;
            const Dict &r = list[k].get_object();
            ok = help_text_field(r, "icon", at, card.icon, errors) && ok;
            ok = help_text_field(r, "head", at, card.head, errors) && ok;
            ok = help_text_field(r, "text", at, card.text, errors) && ok;
            page.rows.push_back(std::move(card));
        }
        if (ok)
            out.pages.push_back(std::move(page));
    }
    return out;
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    const content_cache::Document doc = content_error::read(files, PATH, errors);
    // An unreadable document gives an empty table, not a null pointer, so `find` then answers null
    // for any id.
    return std::make_shared<const Pages>(doc.ok() ? read(doc.doc, errors) : Pages{});
}

const Pages &pages(const ContentDB &db) {
    return content_document::of<Pages>(db.document(CONTENT));
}

} // namespace help_pages
