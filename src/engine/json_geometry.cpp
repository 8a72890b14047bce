/*
 * Reads points out of JSON lists, giving nullopt for a null pointer, a value that is not a list, a
 * wrong length or an entry that is not a finite number.
 */
#include "engine/json_geometry.h"

std::optional<Vec2> vec2_of(const Value *v) {
    const List *l = v ? v->if_array() : nullptr;
    // The size is checked first because both entries are indexed below.
    if (!l || l->size() != 2)
        return std::nullopt;
    const std::optional<double> x = json::finite_of(&(*l)[0]), y = json::finite_of(&(*l)[1]);
    if (!x || !y)
        return std::nullopt;
    return Vec2(float(*x), float(*y));
}

std::optional<Vec2> leading_vec2_of(const Value *v) {
    const List *l = v ? v->if_array() : nullptr;
    if (!l || l->size() < 2)
        return std::nullopt;
    const std::optional<double> x = json::finite_of(&(*l)[0]), y = json::finite_of(&(*l)[1]);
    if (!x || !y)
        return std::nullopt;
    return Vec2(float(*x), float(*y));
}

std::optional<Vec2> leading_vec2_of(const Dict &d, std::string_view key) {
    return leading_vec2_of(d.if_contains(key));
}
