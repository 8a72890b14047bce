#pragma once
// Reading one save file: the envelope, its checksum and the saved state inside it, then the saved-state
// check. Used by the writer to verify what it wrote, by a new game to find the highest generation on
// disk and by the loader. It runs on the save thread too, so everything it learns goes into the
// caller's `SaveCheck`, never into a game state.

#include "base/files.h"
#include "base/json.h"

#include <string>
#include <string_view>

class ContentDB;

// The context of one check: what it may read and the first reason it rejected.
struct SaveCheck {
    const ContentDB *data = nullptr;
    bool allow_identity_migration = false;
    std::string reason;
};

// Records the reason (the first one wins), writes "Save candidate rejected: <reason>", returns false.
bool _reject(SaveCheck &check, std::string_view reason);

// The read result {generation, version, state, migrated, recovered}, or an empty record when the file
// is refused; `check.reason` then says why ("missing" for no file).
Dict read_save_file(FileSystem &files, std::string_view path, SaveCheck &check);
