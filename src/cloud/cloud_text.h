#pragma once
// Plain text helpers the online clients and the emulated server share: names, queries and small
// files arrive with stray blanks and mixed case.

#include <cstddef>
#include <string>
#include <string_view>

namespace cloud_text {

// `s` without the spaces, tabs and line breaks at either end.
inline std::string trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

// Whether `id` has `least` to `most` bytes, each of A-Z, a-z, 0-9, '_' and '-': an id that may stand
// in a document path or a channel name.
inline bool plain_id(std::string_view id, size_t least, size_t most) {
    if (id.size() < least || id.size() > most)
        return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
    return true;
}

} // namespace cloud_text
