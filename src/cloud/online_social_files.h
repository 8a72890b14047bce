#pragma once
// The social node's two small files in the data folder, apart from the save: `social_meta.json` (the
// account's online identity, its board publication, the notice asks and the device id) and
// `chat_prefs.json` (the block list and the chat strip's fold). Both are one compact JSON object; a
// field the record does not know is dropped, and a missing, damaged or mistyped file or field reads as
// its default. Each write replaces the file whole through ".tmp", so a crash or a full disk keeps the
// previous file; a write that fails is skipped quietly and the record in memory is written again at
// the next change. `OnlineSocial` reads both at set-up and writes one at each change.

#include "base/files.h"
#include "base/json.h"
#include "cloud/chat_channels.h"
#include "cloud/online_social.h"

#include <optional>
#include <string>
#include <string_view>

namespace social_files {

// Where the two files live. Beside the default cloud meta file they take their own default names;
// beside another one ("mock_meta.json" of the tour) they are named after it ("mock_meta_social.json",
// "mock_meta_chat.json"), so a tour never touches the player's files.
struct Paths {
    std::string meta = OnlineSocial::META_FILE;
    std::string prefs = OnlineSocial::PREFS_FILE;
};
Paths paths_for(std::string_view cloud_meta_file);

// The parsed value of a file, or nothing when the file is missing or does not parse.
std::optional<Value> read(FileSystem &files, std::string_view path);
// The records as their files give them; the defaults for a file that is missing or no object.
OnlineSocial::Meta read_meta(FileSystem &files, std::string_view path);
chat_channels::Prefs read_prefs(FileSystem &files, std::string_view path);
// Replaces the file with the record; false when it could not be written (the old file stays).
bool write(FileSystem &files, std::string_view path, const Dict &record);

// A session of another account: only the account's four fields go back to their defaults; the ask
// counters and the device id stay with the device. False when the record already was that account's.
bool for_account(OnlineSocial::Meta &meta, std::string_view uid);

} // namespace social_files
