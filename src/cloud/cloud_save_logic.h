#pragma once
// The cloud save document and the rules that compare two saves. The document carries the whole save
// envelope gzip-packed and Base64-encoded, with a digest of the envelope text, its version and
// generation, and a progress summary the server reads without opening the save. The cloud sync node
// builds and opens documents and asks which side should win; the server emulation reads a stored
// document's payload after every save. Plain functions of their arguments: nothing is kept or logged
// here, failures are empty records, empty texts or `ok` false with an error word.
//
// Records: a save summary {stage, level, rank}; a save description {checksum, summary,
// client_updated_at, generation, text} (an empty record: no such save).

#include "base/json.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cloud_save_logic {

inline constexpr int64_t SCHEMA = 1;
inline constexpr std::string_view ENCODING = "gzip-base64";
// Characters of the encoded `save` text.
inline constexpr size_t MAX_ENCODED = 900000;
// Bytes of the envelope text, inspected or declared as `size`.
inline constexpr size_t MAX_RAW = 8388608;

// The progress a saved state shows.
int64_t rank_of(const Dict &state);
Dict summary(const Dict &state);
// 1, 0 or -1: summary `a` is ahead of, level with or behind `b` (rank, then stage, then level).
int compare_progress(const Dict &a, const Dict &b);

// {ok, text, checksum, state, generation, version}, or {ok: false, error} with "empty_or_large",
// "envelope", "payload_checksum" or "payload".
Dict inspect_envelope(std::string_view text);

// UTF-8 bytes, gzip, Base64; and back, "" unless exactly `raw_size` bytes come out.
std::string encode(std::string_view text);
std::string decode(std::string_view encoded, int64_t raw_size);

// The document of an envelope, or an empty record when the envelope is refused or packs too large.
Dict build_document(std::string_view envelope_text, std::string_view app_version);
// {ok, text, checksum, summary, client_updated_at, generation}, or {ok: false, error} with
// "missing", "encoding", "decode", "checksum" or an inspection error.
Dict open_document(const Dict &doc);

// Which way a device syncs: {action: "none" | "in_sync" | "upload" | "download", recommend}.
// `last_synced` is the cloud checksum this device last saw in sync ("" when none).
Dict decide(const Dict &local, const Dict &cloud, std::string_view last_synced);
// "local" or "cloud".
std::string recommend(const Dict &local, const Dict &cloud);
// Whether an old local copy (its summary `backup`) is strictly ahead of every save that exists.
bool recovery_wins(const Dict &backup, const Dict &local, const Dict &cloud);
// The envelope with its generation raised above `above_generation`, ready to install; "" when the
// text is not an envelope record.
std::string restore_envelope(std::string_view text, int64_t above_generation);

} // namespace cloud_save_logic
