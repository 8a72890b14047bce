/*
 * Turns the optional scene-text document into a map from scene id to passage, checked row by row.
 * Problems are added to the caller's `errors` while reading goes on, so one pass can report
 * several. `load` wraps the result of `read` for the `CONTENT` entry, and `passages` fetches that
 * object back from the database.
 */
#include "story/story_passages.h"

#include "game/content_db.h"
#include "story/quest_progress.h"

namespace story_passages {

// The pointer aims into the map, so it is valid only as long as this object and its entry are.
const Passage *Passages::find(std::string_view id) const {
    const auto it = scenes.find(id);
    return it == scenes.end() ? nullptr : &it->second;
}

Passages read(FileSystem &files, std::vector<std::string> &errors) {
    Passages out;
    // `errors` may already hold entries from elsewhere, so the count at the start is what tells
    // whether this read added any.
    const size_t before = errors.size();
    const content_cache::Document doc = content_error::read(files, PATH, errors);
    for (const auto &entry : doc.doc) {
        const std::string id(entry.key());
        // A key names a scene the story knows, so no other text ever reaches a passage look-up.
        if (!QuestProgress::scene(id)) {
            errors.push_back(content_error::line(PATH, id, "not a story scene"));
            continue;
        }
        const Dict *row = entry.value().if_object();
        if (!row) {
            errors.push_back(content_error::line(PATH, id, "not a record"));
            continue;
        }
        const content_error::Fields f{PATH, *row, id + ".", errors};
        Passage p;
        f.text("title", p.title, true, false);
        f.real("duration_seconds", p.duration_seconds, 1.0, DURATION_MAX, true);
        const List *lines = f.each_record("lines", true, [&](size_t, const content_error::Fields &line) {
            Line l;
            line.text("speaker", l.speaker, true, false);
            line.text("text", l.text, true, false);
            p.lines.push_back(std::move(l));
        });
        if (lines && (lines->empty() || lines->size() > LINES_MAX))
            f.fail("lines", "not from 1 to 8 lines");
        // A row that failed a check is stored too; the reset at the end keeps it out of the
        // result.
        out.scenes.emplace(id, std::move(p));
    }
    if (errors.size() != before)
        out = Passages{};
    return out;
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return std::make_shared<const Passages>(read(files, errors));
}

const Passages &passages(const ContentDB &db) {
    return content_document::of<Passages>(db.document(CONTENT));
}

} // namespace story_passages
