#pragma once
// Titles in capitals made from content names and ids ("FIRE", a relic's name): only the ASCII
// letters are raised and every other byte stays, whatever the language. A translated text goes
// through the text layout's `upper_case` instead.

#include <string>
#include <string_view>

namespace ascii_caps {

inline std::string upper(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

} // namespace ascii_caps
