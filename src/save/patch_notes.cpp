/*
 * Turns the patch notes document into versions with their notes, and decides what a player gets to
 * see of them. `load` reports faults through `errors` and still returns whatever it could read.
 * From there a version's notes are looked up by name and filtered by feature switch, while `due`
 * compares the version with the one stored in the saved state. `mark_seen` stores that version,
 * which stops `due` from answering true for it again.
 */
#include "save/patch_notes.h"

#include "base/files.h"
#include "base/validator_kit.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/game_state.h"

namespace patch_notes {

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    // Every return hands out this object, never null; it stays empty when the document or its
    // `versions` record cannot be used.
    auto made = std::make_shared<Notes>();
    const content_cache::Document doc = content_error::read(files, PATH, errors);
    if (!doc.ok())
        return made;
    const Value *versions = doc.doc.if_contains("versions");
    if (!versions) {
        errors.push_back(content_error::line(PATH, "versions", "missing"));
        return made;
    }
    if (!versions->is_object()) {
        errors.push_back(content_error::line(PATH, "versions", "not a record"));
        return made;
    }
    for (const auto &[name, list] : versions->get_object()) {
        Version v;
        v.name = std::string(name);
        const std::string at = "versions." + v.name;
        if (!list.is_array()) {
            errors.push_back(content_error::line(PATH, at, "not a list"));
            // Only this version is dropped; the ones after it are still read.
            continue;
        }
        // The list is put back under its version name because the row reader looks it up by key.
        const Dict holder{{name, list}};
        const content_error::Fields in{PATH, holder, "versions.", errors};
        in.each_record(name, true, [&](size_t, const content_error::Fields &row) {
            Note note;
            row.text("icon", note.icon, true, false);
            row.text("title", note.title, true, false);
            row.text("text", note.text, true, false);
            row.text("flag", note.flag);
            // An icon names a packaged picture: nothing outside the packaged root.
            if (!note.icon.empty() && (!path_ok(note.icon) || !note.icon.starts_with("assets/")))
                row.fail("icon", "not a packaged picture path");
            // The note is added even when its icon was refused above; the fault is reported, not
            // filtered out.
            v.notes.push_back(std::move(note));
        });
        made->versions.push_back(std::move(v));
    }
    return made;
}

const Notes &of(const ContentDB &db) {
    // The type named here must match the one `load` creates, since the document is handed over as
    // `const void`.
    return content_document::of<Notes>(db.document(CONTENT));
}

const std::vector<Note> &notes(const Notes &all, std::string_view version) {
    // Static, so the reference returned for an unknown version stays valid. For a known one it
    // points into `all` and must not outlive it.
    static const std::vector<Note> none;
    for (const Version &v : all.versions)
        if (v.name == version)
            return v.notes;
    return none;
}

std::vector<Note> rows(const std::vector<Note> &notes, const FeatureOn &enabled) {
    std::vector<Note> out;
    // `enabled` is tested before the call because calling an empty `std::function` throws.
    for (const Note &n : notes)
        if (n.flag.empty() || (enabled && enabled(n.flag)))
            out.push_back(n);
    return out;
}

bool due(const Dict &state, std::string_view version, const Notes &all) {
    if (state.empty() || state.contains("new_path"))
        return false;
    if (json::num(state, "highest_stage", 0) <= 0)
        return false;
    // Versions are compared for equality, not order: a state that last saw "1.3" is due again
    // under "1.2" if that version has notes.
    const Value *seen = state.if_contains(KEY);
    if (seen && seen->is_string() && seen->get_string() == version)
        return false;
    return !notes(all, version).empty();
}

bool mark_seen(GameState &game, std::string_view version) {
    if (game.state().empty())
        return false;
    // Taken before the key is written; a later snapshot would already hold the new version, and a
    // rollback would keep it.
    Dict previous = game.path_transaction_snapshot();
    game.state()[KEY] = std::string(version);
    return game.commit_path_transaction(std::move(previous));
}

bool valid(const Dict &state, SaveCheck &check) {
    // A state without the key passes, but a key that is present and null is refused.
    const Value *v = state.if_contains(KEY);
    if (v && !v->is_string())
        return validator_kit::fail(check, KEY, "must be text");
    return true;
}

} // namespace patch_notes
