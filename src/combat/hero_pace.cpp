/*
 * Turns the pace document into a Rules record at load time and hands it back, typed, from the
 * content database.
 */
#include "combat/hero_pace.h"

#include "game/content_cache.h"
#include "game/content_db.h"

namespace hero_pace {

// The record is made before the read, so the result is not null even when errors were added.
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<Rules>();
    const content_cache::Document doc = content_error::read(files, PATH, errors);
    content_error::finite(doc.doc, "attack_speed_bonus", made->attack_speed_bonus, PATH, "", errors);
    return made;
}

const Rules &rules(const ContentDB &db) {
    return content_document::of<Rules>(db.document(CONTENT));
}

} // namespace hero_pace
