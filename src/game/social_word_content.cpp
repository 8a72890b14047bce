/*
 * Reads the chat filter document, checks each entry of its two lists and builds the word list the
 * social rules use. Faults go to `errors` with the list name and index, and reading goes on, so
 * one run reports them together.
 */
#include "game/social_word_content.h"

#include "game/content_db.h"

namespace social_word_content {

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    const content_cache::Document doc = content_error::read(files, social_rules::WORDS_PATH, errors);
    const std::string_view path = social_rules::WORDS_PATH;
    for (std::string_view key : {"words", "substrings"}) {
        const Value *entries = doc.doc.if_contains(key);
        // Either list may be left out without an error.
        if (!entries)
            continue;
        const List *list = entries->if_array();
        if (!list) {
            errors.push_back(content_error::line(path, key, "not a list"));
            continue;
        }
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string at = std::string(key) + "[" + std::to_string(i) + "]";
            const Value &v = (*list)[i];
            if (!v.is_string() || v.get_string().empty())
                errors.push_back(content_error::line(path, at, "not a non-empty text"));
            else if (key == "substrings" &&
                     social_rules::key(v.get_string()) != std::string_view(v.get_string()))
                errors.push_back(content_error::line(path, at, "not lower case without spaces around it"));
        }
    }
    // The list is built even after errors; it is for the caller to look at `errors` before using
    // it.
    return std::make_shared<social_rules::WordList>(social_rules::word_list(doc.doc));
}

} // namespace social_word_content
