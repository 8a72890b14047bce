/*
 * Turns the mode list into a `Catalog`, collecting each problem as a line of text instead of
 * stopping at the first. `load` is the loader named by `CONTENT`, and `catalog` looks the result
 * up through that same descriptor, so both must agree on the type behind the untyped pointer.
 */
#include "adventure/adventure_mode_catalog.h"

#include "game/content_db.h"
#include "game/feature_kit.h"

#include <algorithm>
#include <cmath>

namespace adventure_mode_catalog {

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    auto out = std::make_shared<Catalog>();
    const content_cache::Document read = content_error::read(files, PATH, errors);
    // A document that cannot be read still yields an empty catalogue, not a null pointer.
    if (!read.ok())
        return out;
    const content_error::Fields doc{PATH, read.doc, "", errors};
    doc.each_record("modes", true, [&](size_t i, const content_error::Fields &f) {
        Mode m;
        f.text("id", m.id, true, false);
        f.text("name", m.name, true, false);
        f.text("tab", m.tab, true, false);
        if (!m.tab.empty() && m.tab != "adventure" && m.tab != "dungeon")
            f.fail("tab", "not \"adventure\" or \"dungeon\"");
        const std::string at = "modes[" + std::to_string(i) + "].position";
        if (const Value *p = f.present("position", true)) {
            const List *pair = p->if_array();
            if (!pair || pair->size() != 2 || !json::number_of((*pair)[0]) || !json::number_of((*pair)[1]) ||
                !std::isfinite(*json::number_of((*pair)[0])) || !std::isfinite(*json::number_of((*pair)[1])))
                errors.push_back(content_error::line(PATH, at, "not two finite numbers"));
            else {
                m.x = *json::number_of((*pair)[0]);
                m.y = *json::number_of((*pair)[1]);
            }
        }
        // Only earlier rows are in `out->modes` here, so of two equal ids the second one gets the
        // error.
        if (!m.id.empty() &&
            std::any_of(out->modes.begin(), out->modes.end(), [&](const Mode &o) { return o.id == m.id; }))
            f.fail("id", "repeats an earlier mode");
        out->modes.push_back(std::move(m));
    });
    // An empty list gives the loop above no row to complain about, so it gets its own error.
    if (const List *rows = read.doc.if_contains("modes") ? read.doc.at("modes").if_array() : nullptr;
        rows && rows->empty())
        errors.push_back(content_error::line(PATH, "modes", "empty"));
    return out;
}

const Catalog &catalog(const ContentDB *db) {
    return feature_kit::doc<Catalog>(db, CONTENT);
}

} // namespace adventure_mode_catalog
