/*
 * Parses the packaged help and copies it into a new dictionary with a fixed shape, so callers find
 * every key whatever the file held.
 */
#include "ui/boss_attempt_help.h"

#include "base/files.h"

#include <string>
#include <string_view>

namespace boss_attempt_help {

Dict read(FileSystem *pack) {
    Dict help;
    // Any failure on the way, including a null `pack`, leaves `help` empty and the code below
    // supplies the defaults.
    if (pack)
        if (auto text = pack->read_text(PATH))
            if (json::Parsed parsed = json::parse(*text); parsed.ok() && parsed.value.is_object())
                help = parsed.value.get_object();
    Dict out;
    auto text_or = [&](std::string_view key, const char *fallback) {
        const Value *v = help.if_contains(key);
        // A value that is not a string counts as missing; an empty string is kept.
        out[std::string(key)] = v && v->is_string() ? std::string(v->get_string()) : std::string(fallback);
    };
    text_or("title", "DEFEAT");
    text_or("subtitle", "Grow stronger");
    text_or("dismiss", "Tap to return to the field");
    List rows;
    for (const Value &entry : json::list(help, "rows")) {
        if (!entry.is_object())
            continue;
        const Dict &row = entry.get_object();
        rows.push_back(Dict{{"id", json::text(row, "id")},
                            {"title", json::text(row, "title")},
                            {"text", json::text(row, "text")}});
    }
    out["rows"] = std::move(rows);
    return out;
}

} // namespace boss_attempt_help
