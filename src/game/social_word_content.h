#pragma once
// The packaged chat filter words (data/social/profanity_v1.json), read once at start-up with the
// other content and handed to the social rules. The document is optional: without it the rules use
// their built-in lists alone.

#include "cloud/social_rules.h"
#include "game/content_loaders.h"

class ContentDB;

namespace social_word_content {
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{social_rules::WORDS_PATH, load, nullptr};
// The loaded list; the empty one without a database or a document.
inline constexpr content_loaders::Lookup<social_rules::WordList, CONTENT> words{};
} // namespace social_word_content
