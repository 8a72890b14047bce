/*
 * Builds and repairs the record of the local player's profile. A stored value of unknown shape
 * goes through normalize, which starts from default_profile and copies over the fields that pass
 * their checks, so a damaged save still gives a complete record. ensure_id and ensure_name then
 * fill the two texts that may still be empty, and leave filled ones alone. The name rules live in
 * nickname_error, which normalize shares, so a stored name is held to the same test as any other
 * name passed to it.
 */
#include "game/player_profile.h"

#include "base/unicode.h"
#include "cloud/social_rules.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace player_profile {

namespace {

bool profile_space(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == U'\v' || c == U'\f';
}

// Works on code points rather than bytes, so a multi-byte letter is never cut. Text made only of
// spaces gives an empty result, because the second loop stops at `a`.
std::u32string profile_trim(std::string_view s) {
    const std::u32string points = unicode::code_points(s);
    size_t a = 0, b = points.size();
    while (a < b && profile_space(points[a]))
        ++a;
    while (b > a && profile_space(points[b - 1]))
        --b;
    return points.substr(a, b - a);
}

// Accepts capitals too, although ensure_id writes small letters; a stored id keeps its case.
bool profile_hex_id(std::string_view s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// English letters, digits, the underscore and the Turkish letters beyond English.
bool profile_letter(char32_t c) {
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'_')
        return true;
    constexpr std::u32string_view TURKISH = U"ÇĞİÖŞÜçğıöşü";
    return TURKISH.find(c) != std::u32string_view::npos;
}

// A number from `lo` up to but not including `hi`, as a whole number.
bool profile_count(const Value *v, double hi, int64_t &out) {
    // The range is tested on the real value before the cast, so the cast can't overflow. The
    // fraction is then dropped: 2.9 gives 2, while -0.5 is refused. `out` stays untouched on
    // refusal.
    const std::optional<double> x = json::finite_of(v);
    if (!x || *x < 0 || *x >= hi)
        return false;
    out = int64_t(*x);
    return true;
}

// The texts of a stored list that `keep` accepts, each once, in stored order.
template <class Keep> List profile_ids(const Dict &old, std::string_view key, Keep &&keep) {
    List out;
    // The views point into `old`, so the dictionary must not change while this runs.
    std::vector<std::string_view> seen;
    for (const Value &v : json::list(old, key)) {
        if (!v.is_string() || !keep(std::string_view(v.get_string())))
            continue;
        const std::string_view id = v.get_string();
        if (std::find(seen.begin(), seen.end(), id) != seen.end())
            continue;
        seen.push_back(id);
        out.emplace_back(id);
    }
    return out;
}

template <size_t N> bool profile_listed(const std::array<std::string_view, N> &ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// sodium_init may be called again after it has succeeded and fails only below zero. Without a
// working generator the program stops rather than hand out predictable ids.
void profile_random_bytes(void *out, size_t n) {
    if (sodium_init() < 0)
        std::abort();
    randombytes_buf(out, n);
}

} // namespace

std::string nickname_error(std::string_view value) {
    // Length is counted in code points after trimming, so "Şükrü" counts as 5 although it takes
    // more bytes in UTF-8, and outer spaces neither help nor hurt.
    const std::u32string name = profile_trim(value);
    if (name.size() < 3 || name.size() > 16)
        return "Use 3–16 letters, numbers or underscores.";
    if (!std::all_of(name.begin(), name.end(), profile_letter))
        return "Use English or Turkish letters, numbers or underscores.";
    return "";
}

Dict default_profile(std::string_view gender) {
    Dict p;
    p["version"] = 1;
    p["local_profile_id"] = "";
    p["nickname"] = "";
    p["avatar_id"] = gender == "female" ? "avatar_ira" : "avatar_arel";
    p["reservation_status"] = "local_unreserved";
    p["confirmed_online_binding"] = nullptr;
    p["name_changes"] = 0;
    p["name_changed_at"] = 0;
    return p;
}

// Keys not read here are dropped, and the version, reservation status and online binding come from
// the defaults whatever the old record says. Cosmetic fields are written only when valid, so
// readers must expect them to be absent.
Dict normalize(const Value *value, std::string_view gender) {
    Dict p = default_profile(gender);
    if (!value || !value->is_object())
        return p;
    const Dict &old = value->get_object();
    if (const std::string id = json::text(old, "local_profile_id"); profile_hex_id(id))
        p["local_profile_id"] = id;
    if (const Value *nick = old.if_contains("nickname");
        nick && nick->is_string() && nickname_error(nick->get_string()).empty())
        p["nickname"] = unicode::to_utf8(profile_trim(nick->get_string()));
    if (const std::string a = json::text(old, "avatar_id"); profile_listed(AVATARS, a))
        p["avatar_id"] = a;
    int64_t count = 0;
    if (profile_count(old.if_contains("name_changes"), 1e6, count))
        p["name_changes"] = count;
    if (profile_count(old.if_contains("name_changed_at"), 1e11, count))
        p["name_changed_at"] = count;
    // Unlike the counters, a fractional value is refused here instead of cut: 3.5 leaves the field
    // out.
    if (const std::optional<double> garb = json::finite_of(old.if_contains("worn_garb"));
        garb && *garb >= 1 && *garb <= 99 && std::floor(*garb) == *garb)
        p["worn_garb"] = int64_t(*garb);
    if (const std::string frame = json::text(old, "portrait_frame"); profile_listed(FRAME_IDS, frame))
        p["portrait_frame"] = frame;
    if (List frames = profile_ids(old, "frames_owned",
                                  [](std::string_view id) { return profile_listed(SHOP_FRAME_IDS, id); });
        !frames.empty())
        p["frames_owned"] = std::move(frames);
    if (const std::string look = json::text(old, "look_weapon"); !look.empty() && look.size() <= LOOK_ID_MAX)
        p["look_weapon"] = look;
    if (List looks =
            profile_ids(old, "looks_owned", [](std::string_view id) { return id.size() <= LOOK_ID_MAX; });
        !looks.empty())
        p["looks_owned"] = std::move(looks);
    return p;
}

void ensure_id(Dict &profile) {
    if (!json::text(profile, "local_profile_id").empty())
        return;
    unsigned char bytes[16];
    profile_random_bytes(bytes, sizeof bytes);
    constexpr std::string_view HEX = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        // The high four bits come first, so byte 0x2f becomes "2f" and 16 bytes always give the 32
        // digits profile_hex_id expects.
        id += HEX[b >> 4];
        id += HEX[b & 15];
    }
    profile["local_profile_id"] = id;
}

void ensure_name(Dict &profile) {
    if (!json::text(profile, "nickname").empty())
        return;
    profile["nickname"] = social_rules::random_name();
}

} // namespace player_profile
