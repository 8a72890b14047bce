#pragma once
// The cloud sync node's small record of the account on this device, kept in `cloud_meta.json` in the
// data folder: who is signed in, whether a silent sign-in may run at start, the checksum of the cloud
// save last seen in sync, who owns the save on this device, and the arena client's keys. The file is
// read as untrusted input: only the known keys are taken, each of its own type, and everything else
// is dropped on the next save.

#include "base/files.h"
#include "base/json.h"

#include <string>
#include <string_view>

namespace cloud_meta {

inline constexpr const char *FILE_NAME = "cloud_meta.json";

struct Meta {
    std::string uid;
    std::string cloud_checksum;
    bool signed_in_before = false;
    bool account_used = false;
    bool recovery_done = false;
    std::string last_uid;
    std::string save_owner;
    std::string owner_provider;
    List arena_presets;
    Dict arena_bought;
    Dict arena_owned;
};

// The known keys of `d` over the defaults; a key of the wrong type keeps its default.
Meta from_json(const Dict &d);
Dict to_json(const Meta &meta);

// The record in `path`; the defaults when the file is missing, unreadable or no JSON object.
Meta load(FileSystem &files, std::string_view path);
// Writes the whole record through `.tmp` and a rename; false (the file untouched) when that fails.
bool save(FileSystem &files, std::string_view path, const Meta &meta);

} // namespace cloud_meta
