#pragma once
// Upper-casing the ASCII letters of a content id for a label; other bytes stay as they are.

#include <string>

namespace ascii_case {

// `s` with its first letter upper-cased when it is a lower-case ASCII letter.
inline std::string upper_first(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z')
        s[0] = char(s[0] - 'a' + 'A');
    return s;
}

// `s` with every lower-case ASCII letter upper-cased.
inline std::string upper(std::string s) {
    for (char &ch : s)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
    return s;
}

} // namespace ascii_case
