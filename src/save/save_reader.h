#pragma once
// Reading one save file: the envelope, its checksum and the saved state inside it, then the saved-state
// check. Used by the writer to verify what it wrote, by a new game to find the highest generation on
// disk and by the loader. It runs on the save thread too, so everything it learns goes into the
// caller's `SaveCheck`, never into a game state.

#include "base/files.h"
#include "base/json.h"
#include "base/save_check.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

// Generations are whole numbers from 0 to 2^53 - 1, exact in a double; saving one at a time never gets
// there, so an envelope beyond it is refused rather than read as a bound the next save would pass.
inline constexpr int64_t MAX_SAVE_GENERATION = (int64_t(1) << 53) - 1;

// The read result {generation, version, state, migrated, recovered}, or an empty record when the file
// is refused; `check.reason` then says why ("missing" for no file).
Dict read_save_file(FileSystem &files, std::string_view path, SaveCheck &check);

// The same in its steps, so that a load reads the state of a copy only when that copy may win, and
// the writer's read-back checks the state it printed when the file holds exactly what it wrote.
// The envelope, read and checked: its generation, version and the parsed document (not `ok` when
// refused; `check.reason` says why).
struct SaveEnvelope {
    bool ok = false;
    int64_t generation = 0;
    int64_t version = 0;
    Value document;
};
// The file's bytes; nullopt when it is missing or does not read (`check` says which).
std::optional<std::string> read_save_bytes(FileSystem &files, std::string_view path, SaveCheck &check);
SaveEnvelope read_save_envelope(FileSystem &files, std::string_view path, SaveCheck &check);
SaveEnvelope read_save_envelope(std::string_view raw, SaveCheck &check);
// The payload's checksum, the state it holds and that state's check.
Dict read_save_payload(const SaveEnvelope &envelope, SaveCheck &check);
// A saved state of the envelope's generation and version, checked as a file's is once parsed.
Dict check_saved_state(Dict state, int64_t generation, int64_t version, SaveCheck &check);

namespace save {
// Recovery: tries the repair list on copies and applies the first repair under which the document
// passes. Returns that one key, or an empty list (the document then stays as it was).
List _recover_document(Dict &document, SaveCheck &check);
// The keys recovery may reset, in the order it tries them.
std::vector<std::string> _repair_list(const Dict &document);
} // namespace save
// The keys recovery never resets.
const std::vector<std::string> &CORE_SAVE_KEYS();
