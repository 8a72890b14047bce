#pragma once
// The content documents the feature modules own, as plain records of function pointers. A module
// declares its record in its own header (`boss_knockback::CONTENT`) with a loader that reads the
// document once into its typed struct, and places it in its feature record; the list is flattened from
// the feature list (src/composition/feature_list.h). The content database runs every loader at
// start-up, then the second pass that checks references into the tables and the other documents. Rules read
// the typed struct through the database afterwards: nothing reads a document in a fight step.
//
// Every problem is one line of the database's `errors`, naming the file, the row and the field
// (`data/combat/boss_knockback_v1.json: cooldown_seconds: not a finite number`). A missing optional
// document loads as its struct's defaults and reports nothing.
//
// The list is constant: nothing in it changes after start-up, and every database shares it.

#include "base/files.h"
#include "base/json.h"
#include "game/content_cache.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;

struct ContentDocument {
    std::string_view path;
    // Reads the document into its typed struct (never null); problems go to `errors`.
    std::shared_ptr<const void> (*load)(FileSystem &files, std::vector<std::string> &errors);
    // After every table and document is read: the references out of `loaded`. May be null.
    void (*resolve)(const ContentDB &db, const void *loaded, std::vector<std::string> &errors);
};

// The steps of the database's own load that belong to the fight's catalogues: the catalogue skills
// join the skills table before any skill reference is checked, and the element rules judge every
// enemy, boss and skill element.
struct ContentCatalogueSteps {
    // Loads the catalogue skills into `db.catalogue_skills` and merges them into `db.skills`.
    void (*merge_skills)(ContentDB &db);
    bool (*catalogue_has_skill)(const ContentDB &db, std::string_view skill_id);
    void (*check_elements)(const ContentDB &db, std::vector<std::string> &errors);
    // The reference element a content value names ("" for none).
    std::string (*normalize_element)(const ContentDB &db, const Value &element);
    // The boundary the first region's ice binding is earned at, from the stage rows; {} for none.
    Dict (*earned_boundary)(const Dict &stages);
};

// What the growth rules read of a feature document above them: the highest Deathblow rank the lore
// trials allow, -1 while their document did not load.
struct ContentGrowthSteps {
    int64_t (*death_strike_max)(const ContentDB &db);
};

// Boss definitions that feature documents make (the promotion trials' bosses): added to the bosses
// table once, after every table is checked and before anything reads the database.
struct ContentBossSteps {
    void (*add_bosses)(ContentDB &db);
};

struct ContentDocumentList {
    // In the order they load; their errors follow in this order.
    std::span<const ContentDocument> documents;
    ContentCatalogueSteps catalogue;
    ContentGrowthSteps growth;
    ContentBossSteps bosses;
};

// The game's content documents, defined at the composition root.
const ContentDocumentList &shipped_content_documents();

// The database's copy of a typed document, given `db.document(record)`; a default-made struct while
// the document is not loaded.
namespace content_document {
template <class T> const T &of(const void *loaded) {
    static const T none;
    return loaded ? *static_cast<const T *>(loaded) : none;
}
} // namespace content_document

// Helpers for loaders: the error line for `field` of `path` ("rows[3].distance" and the like).
namespace content_error {
std::string line(std::string_view path, std::string_view field, std::string_view what);
// The document at `path`; one that is there but no JSON record is an error of its file.
content_cache::Document read(FileSystem &files, std::string_view path, std::vector<std::string> &errors);
// As `read`, for a document the loader cannot do without: a missing one is an error of its file too.
content_cache::Document required(FileSystem &files, std::string_view path, std::vector<std::string> &errors);
// A finite number at `key` of `doc` into `out`; a missing key leaves `out` as it is. A present value
// that is no finite number is an error naming `where` + key.
bool finite(const Dict &doc, std::string_view key, double &out, std::string_view path, std::string_view where,
            std::vector<std::string> &errors);
// A bound as an error line writes it: whole numbers in full up to 1e15, else a short decimal or an
// exponent ("0.25", "3600", "1e+300").
std::string number_text(double v);

// Reads the fields of one record of `path`, each problem naming `where` + the key ("grades[2]." +
// "cap"). A missing key leaves `out` as it is and is an error only when `required`; a present wrong
// value is an error and leaves `out` as it is.
struct Fields {
    std::string_view path;
    const Dict &row;
    std::string where;
    std::vector<std::string> &errors;

    void fail(std::string_view key, std::string_view what) const;
    // The value at `key`, or null (reported when `required`).
    const Value *present(std::string_view key, bool required = false) const;
    // A whole number from `lo` to `hi`.
    bool whole(std::string_view key, int64_t &out, int64_t lo, int64_t hi, bool required = false) const;
    template <class Out>
    void whole(std::string_view key, Out &out, int64_t lo, int64_t hi, bool required = false) const {
        int64_t v = 0;
        if (whole(key, v, lo, hi, required))
            out = Out(v);
    }
    // A required, non-empty list of whole numbers from `lo` to `hi`; `out` is left as it is on a fault.
    bool wholes(std::string_view key, std::vector<int64_t> &out, int64_t lo, int64_t hi) const;
    // A number from `lo` to `hi`.
    void real(std::string_view key, double &out, double lo, double hi, bool required = false) const;
    // Any finite number.
    void finite(std::string_view key, double &out) const;
    void flag(std::string_view key, bool &out) const;
    // A text; a required one may not be empty, nor an optional one unless `may_be_empty`.
    void text(std::string_view key, std::string &out, bool required = false, bool may_be_empty = true) const;
    // The list at `key`, or null: a missing one is reported when `required`, a present non-list always.
    const List *list(std::string_view key, bool required = false) const;
    // The record at `key` as fields whose problems name `key.`, or none: a missing one is reported
    // when `required`, a present non-record always.
    std::optional<Fields> record(std::string_view key, bool required = false) const;
    // The list at `key` as `list` gives it, calling `each(i, fields)` for each of its records, whose
    // problems name `key[i].`; a row that is no record is an error and is skipped.
    template <class Each> const List *each_record(std::string_view key, bool required, Each &&each) const {
        const List *rows = list(key, required);
        for (size_t i = 0; rows && i < rows->size(); ++i) {
            const std::string at = where + std::string(key) + "[" + std::to_string(i) + "]";
            if (const Dict *record = (*rows)[i].if_object())
                each(i, Fields{path, *record, at + ".", errors});
            else
                errors.push_back(line(path, at, "not a record"));
        }
        return rows;
    }
};
// A loader's whole frame: a fresh `Content` filled by `fill(top, content)` from the document at
// `path` (one that must exist unless `optional`), its `loaded` set when the file gave no error.
template <class Content, class Fill>
std::shared_ptr<Content> load_into(FileSystem &files, std::string_view path, std::vector<std::string> &errors,
                                   Fill &&fill, bool optional = false) {
    auto made = std::make_shared<Content>();
    const content_cache::Document doc = optional ? read(files, path, errors) : required(files, path, errors);
    if (!doc.ok())
        return made;
    const size_t before = errors.size();
    fill(Fields{path, doc.doc, "", errors}, *made);
    made->loaded = errors.size() == before;
    return made;
}
// A loader whose reader builds the whole `Content` from the opened document: an empty one when the
// file at `path` is missing or broken (the reason is already in `errors`).
template <class Content, class Read>
std::shared_ptr<Content> load_read(FileSystem &files, std::string_view path, std::vector<std::string> &errors,
                                   Read &&read_doc) {
    const content_cache::Document file = read(files, path, errors);
    if (!file.ok())
        return std::make_shared<Content>();
    return std::make_shared<Content>(read_doc(file.doc, errors));
}
} // namespace content_error
