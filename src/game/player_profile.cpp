#include "game/player_profile.h"

#include "base/validator_kit.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>

namespace player_profile {

namespace {

std::string_view trim(std::string_view s) {
    const char *space = " \t\r\n";
    const size_t a = s.find_first_not_of(space);
    if (a == std::string_view::npos)
        return {};
    const size_t b = s.find_last_not_of(space);
    return s.substr(a, b - a + 1);
}

bool is_hex_id(std::string_view s) {
    if (s.size() != 32)
        return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// The Turkish letters beyond the English alphabet, as UTF-8.
constexpr std::string_view TURKISH[] = {"ç", "Ç", "ğ", "Ğ", "ı", "İ", "ö", "Ö", "ş", "Ş", "ü", "Ü"};

void random_bytes(void *out, size_t n) {
    if (sodium_init() < 0) {
        std::abort();
    }
    randombytes_buf(out, n);
}

} // namespace

std::string nickname_error(std::string_view value) {
    const std::string_view name = trim(value);
    size_t length = 0;
    bool foreign = false;
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            if (!(std::isalnum(c) || c == '_'))
                foreign = true;
            ++i;
        } else {
            bool known = false;
            for (std::string_view letter : TURKISH) {
                if (name.substr(i).starts_with(letter)) {
                    i += letter.size();
                    known = true;
                    break;
                }
            }
            if (!known) {
                foreign = true;
                ++i;
                while (i < name.size() && (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80)
                    ++i;
            }
        }
        ++length;
    }
    if (length < 3 || length > 16)
        return "Use 3–16 letters, numbers or underscores.";
    if (foreign)
        return "Use English or Turkish letters, numbers or underscores.";
    return "";
}

Dict normalize(const Value *value, std::string_view gender) {
    Dict p;
    p["version"] = 1;
    p["local_profile_id"] = "";
    p["nickname"] = "";
    const std::string avatar = gender == "female" ? "avatar_ira" : "avatar_arel";
    p["avatar_id"] = avatar;
    p["reservation_status"] = "local_unreserved";
    p["confirmed_online_binding"] = nullptr;
    p["name_changes"] = 0;
    p["name_changed_at"] = 0;
    if (!value || !value->is_object())
        return p;
    const Dict &old = value->get_object();
    if (const std::string id = json::text(old, "local_profile_id"); is_hex_id(id))
        p["local_profile_id"] = id;
    if (const Value *nick = old.if_contains("nickname");
        nick && nick->is_string() && nickname_error(nick->get_string()).empty())
        p["nickname"] = std::string(trim(nick->get_string()));
    if (const std::string a = json::text(old, "avatar_id");
        std::find(AVATARS.begin(), AVATARS.end(), a) != AVATARS.end())
        p["avatar_id"] = a;
    if (validator_kit::number_in(old.if_contains("name_changes"), 0, 999'999))
        p["name_changes"] = json::whole(old, "name_changes");
    if (validator_kit::number_in(old.if_contains("name_changed_at"), 0, 1e11))
        p["name_changed_at"] = json::whole(old, "name_changed_at");
    if (validator_kit::number_in(old.if_contains("worn_garb"), 1, 99))
        p["worn_garb"] = json::whole(old, "worn_garb");
    return p;
}

void ensure_id(Dict &profile) {
    if (!json::text(profile, "local_profile_id").empty())
        return;
    unsigned char bytes[16];
    random_bytes(bytes, sizeof bytes);
    static const char *hex = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        id += hex[b >> 4];
        id += hex[b & 15];
    }
    profile["local_profile_id"] = id;
}

void ensure_name(Dict &profile) {
    if (!json::text(profile, "nickname").empty())
        return;
    if (sodium_init() < 0)
        std::abort();
    std::string name = "Cinder";
    const uint32_t digits = 4 + randombytes_uniform(3);
    for (uint32_t i = 0; i < digits; ++i)
        name += char('0' + randombytes_uniform(10));
    profile["nickname"] = name;
}

} // namespace player_profile
