#pragma once
// The case of ASCII letters only, whatever the language: a title in capitals made from a content id
// or name ("FIRE", a relic's name), or a name or query folded to compare it; every other byte stays.
// A translated text goes through the text layout's `upper_case` instead.

#include <string>
#include <string_view>

namespace ascii_case {

// `s` with its first letter upper-cased when it is a lower-case ASCII letter.
inline std::string upper_first(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z')
        s[0] = char(s[0] - 'a' + 'A');
    return s;
}

// `s` with every lower-case ASCII letter upper-cased.
inline std::string upper(std::string_view text) {
    std::string s(text);
    for (char &ch : s)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
    return s;
}

// `s` with every upper-case ASCII letter lower-cased.
inline std::string lower(std::string_view text) {
    std::string s(text);
    for (char &ch : s)
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');
    return s;
}

} // namespace ascii_case
