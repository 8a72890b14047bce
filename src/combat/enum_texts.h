#pragma once
// The text forms of the fight's enumerations: one table of (value, text) pairs per enumeration, read
// in both directions at the boundaries (records, events, snapshots).

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

template <class E, size_t N> using EnumTexts = std::array<std::pair<E, std::string_view>, N>;

// The text of `value`; the first entry's for a value the table lacks.
template <class E, size_t N> std::string_view enum_text(const EnumTexts<E, N> &texts, E value) {
    for (const auto &[v, text] : texts)
        if (v == value)
            return text;
    return texts[0].second;
}

// The value `text` names; the first entry's for an unknown text.
template <class E, size_t N> E enum_value(const EnumTexts<E, N> &texts, std::string_view text) {
    for (const auto &[v, t] : texts)
        if (t == text)
            return v;
    return texts[0].first;
}
