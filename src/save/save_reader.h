#pragma once
// Reading one save file: the envelope, its checksum and the saved state inside it, then the saved-state
// check. Used by the writer to verify what it wrote, by a new game to find the highest generation on
// disk and by the loader. It runs on the save thread too, so everything it learns goes into the
// caller's `SaveCheck`, never into a game state.

#include "base/files.h"
#include "base/json.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

// The context of one check: what it may read and the first reason it rejected. `game` gives the
// feature runtimes and the skill rules; they only read what the game state fixed when it was made,
// so the save thread may use them while the main thread plays on.
struct SaveCheck {
    const ContentDB *data = nullptr;
    const GameState *game = nullptr;
    bool allow_identity_migration = false;
    // Main thread only: extend the generated stages to the candidate's best stage before checking.
    bool extend_horizon = false;
    // Reads with recovery try the repair list when the document fails.
    bool allow_recovery = false;
    std::string reason;
    // The file was missing or could not be read: a fault of the disk, not a verdict on its content.
    bool unreadable = false;
};

// Generations are whole numbers from 0 to 2^53 - 1, exact in a double; saving one at a time never gets
// there, so an envelope beyond it is refused rather than read as a bound the next save would pass.
inline constexpr int64_t MAX_SAVE_GENERATION = (int64_t(1) << 53) - 1;

// Records the reason (the first one wins), writes "Save candidate rejected: <reason>", returns false.
bool _reject(SaveCheck &check, std::string_view reason);

// The read result {generation, version, state, migrated, recovered}, or an empty record when the file
// is refused; `check.reason` then says why ("missing" for no file).
Dict read_save_file(FileSystem &files, std::string_view path, SaveCheck &check);

// Recovery: tries the repair list on copies and applies the first repair under which the document
// passes. Returns that one key, or an empty list (the document then stays as it was).
List _recover_document(Dict &document, SaveCheck &check);
// The keys recovery may reset, in the order it tries them.
std::vector<std::string> _repair_list(const Dict &document);
// The keys recovery never resets.
const std::vector<std::string> &CORE_SAVE_KEYS();
