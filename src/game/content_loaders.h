#pragma once
// The loading and opening steps the features share: the look-up of a feature's typed document, a
// loader that keeps a missing file among its content's own errors, the packaged content or a stand-in
// for a game without a database, and the errors of content that did not load.

#include "base/files.h"
#include "base/json.h"
#include "game/content_cache.h"
#include "game/content_documents.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace content_loaders {

// What `record` loaded into `db`, or into the game's database; null without one.
const void *loaded(const ContentDB *db, const ContentDocument &record);
const void *loaded(const GameState &game, const ContentDocument &record);

// A feature's look-up of its typed document, called as `doc(db)` or `doc(game)`: the `T` loaded as
// `Record` into a database, or into the game's; an unloaded default without one.
template <class T, const ContentDocument &Record> struct Lookup {
    const T &operator()(const ContentDB *db) const { return content_document::of<T>(loaded(db, Record)); }
    const T &operator()(const GameState &game) const { return content_document::of<T>(loaded(game, Record)); }
};

// A fresh `Content` whose `errors` keep a missing file at `path`, for the game state to tell (a fixture
// root may go without the feature); `fill(doc, content)` reads a document that opened. A broken one is
// already in `errors` and leaves the content empty.
template <class Content, class Fill>
std::shared_ptr<Content> load_keeping_missing(FileSystem &files, std::string_view path,
                                              std::vector<std::string> &errors, Fill &&fill) {
    auto content = std::make_shared<Content>();
    const content_cache::Document read = content_error::read(files, path, errors);
    if (read.status == content_cache::Document::Status::Missing)
        content->errors.push_back(content_error::line(path, "file", "missing"));
    else if (read.ok())
        fill(read.doc, *content);
    return content;
}

// The `Content` loaded as `record` into `db`; without a database, a stand-in whose one error is
// "<who>: no packaged root". A content type is opened under one name only.
template <class Content, class Database>
const Content &packaged_or_stand_in(const Database *db, const ContentDocument &record, std::string_view who) {
    static const Content none = [&] {
        Content c;
        c.errors.push_back(std::string(who) + ": no packaged root");
        return c;
    }();
    const void *loaded = db ? db->document(record) : nullptr;
    return loaded ? *static_cast<const Content *>(loaded) : none;
}

// What the game itself tells of `content`: its errors while it did not load, none once it did.
template <class Content> const std::vector<std::string> &untold_errors(const Content &content) {
    static const std::vector<std::string> none;
    return content.loaded ? none : content.errors;
}

} // namespace content_loaders
