/*
 * Turns the account record into a JSON object and back, and keeps it as a file. Loading parses the
 * text and hands the object to from_json, which copies a key only when its value has the expected
 * type; saving runs to_json, prints the result and replaces the file as a whole. A missing or
 * unparseable file gives the default record, while a failed write comes back to the caller as
 * false.
 */
#include "cloud/cloud_meta.h"

#include "base/files.h"
#include "base/log.h"

namespace cloud_meta {

namespace {

// A missing key or a value of another type leaves `out` as it was, so {"uid": 7} still gives the
// default empty uid.
void meta_take_text(const Dict &d, std::string_view key, std::string &out) {
    if (const Value *v = d.if_contains(key); v && v->is_string())
        out = std::string(v->get_string());
}

void meta_take_flag(const Dict &d, std::string_view key, bool &out) {
    if (const Value *v = d.if_contains(key); v && v->is_bool())
        out = v->get_bool();
}

} // namespace

Meta from_json(const Dict &d) {
    Meta m;
    meta_take_text(d, "uid", m.uid);
    meta_take_text(d, "cloud_checksum", m.cloud_checksum);
    meta_take_flag(d, "signed_in_before", m.signed_in_before);
    meta_take_flag(d, "account_used", m.account_used);
    meta_take_flag(d, "recovery_done", m.recovery_done);
    meta_take_text(d, "last_uid", m.last_uid);
    meta_take_text(d, "save_owner", m.save_owner);
    meta_take_text(d, "owner_provider", m.owner_provider);
    // For the three arena keys only the outer type is checked; what the array or the objects hold
    // is taken as it is.
    if (const Value *v = d.if_contains("arena_presets"); v && v->is_array())
        m.arena_presets = v->get_array();
    if (const Value *v = d.if_contains("arena_bought"); v && v->is_object())
        m.arena_bought = v->get_object();
    if (const Value *v = d.if_contains("arena_owned"); v && v->is_object())
        m.arena_owned = v->get_object();
    return m;
}

Dict to_json(const Meta &m) {
    return Dict{{"uid", m.uid},
                {"cloud_checksum", m.cloud_checksum},
                {"signed_in_before", m.signed_in_before},
                {"account_used", m.account_used},
                {"recovery_done", m.recovery_done},
                {"last_uid", m.last_uid},
                {"save_owner", m.save_owner},
                {"owner_provider", m.owner_provider},
                {"arena_presets", m.arena_presets},
                {"arena_bought", m.arena_bought},
                {"arena_owned", m.arena_owned}};
}

Meta load(FileSystem &files, std::string_view path) {
    std::optional<std::string> text = files.read_text(path);
    if (!text)
        return {};
    // A missing file has already returned the defaults without a word; only text that does not
    // parse to an object is logged.
    json::Parsed parsed = json::parse(*text);
    if (!parsed.ok() || !parsed.value.is_object()) {
        log_line::warn("MORVANE_CLOUD", "cloud meta unreadable; starting fresh");
        return {};
    }
    return from_json(parsed.value.get_object());
}

bool save(FileSystem &files, std::string_view path, const Meta &meta) {
    // The file is not touched until printing has succeeded, so a record that cannot be printed
    // leaves the previous one in place.
    json::Printed printed = json::print(Value(to_json(meta)));
    if (!printed.ok())
        return false;
    if (FileResult written = replace_text(files, path, printed.text); !written.ok) {
        log_line::warn("MORVANE_CLOUD", "cloud meta not kept: " + written.error);
        return false;
    }
    return true;
}

} // namespace cloud_meta
