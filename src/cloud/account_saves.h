#pragma once
// The save files the cloud sync keeps beside the live save: one copy per account that played on
// this device, the careful install of another save over the live one, the save an install replaced,
// the one-time safety copies and the copy of a cloud document that would not open. Every file is
// named from the save file's own path; an account id reaches a file name only as a digest.
//
// The save writer and loader are the game's: an install reaches them through `SaveHooks`, so these
// functions touch the live save only through the loader's own check, rename and load. Each step
// that touches the files first joins the save thread. Main thread only.

#include "base/files.h"
#include "base/json.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace account_saves {

inline constexpr std::string_view COPY_MARK = ".acct_";
inline constexpr std::string_view INCOMING = ".cloud";
inline constexpr std::string_view KEPT = ".pre_cloud.bak";
inline constexpr std::string_view UNREADABLE = ".cloud_unreadable.json";
inline constexpr std::string_view SNAPSHOT = ".pre106";
inline constexpr std::string_view SNAPSHOT_CLOUD = ".cloud.pre106.json";

// What an install asks of the game that owns the save.
struct SaveHooks {
    // Writes a pending or running save out, so the file holds the state in memory.
    std::function<void()> flush;
    std::function<void()> wait_for_save;
    // The generation of the last save written.
    std::function<int64_t()> generation;
    // Whether the loader takes the file at `path` as a save (version, checksum, migrations, checks).
    std::function<bool(std::string_view path)> accepts;
    // Loads the game from the save file, as at start-up; false when it failed.
    std::function<bool()> load;
    // After a successful install (the diamond cap).
    std::function<void()> installed;
    // Forgets a pending save and empties the state in memory; the files are the caller's.
    std::function<void()> forget_state;
};

// The save as the device holds it: the save file when it is valid, else the valid `.tmp` or `.bak`
// copy with the higher generation (`.tmp` on equal ones). A save description {checksum, summary,
// client_updated_at, generation, text}, or an empty record when nothing valid is there.
Dict local_description(FileSystem &files, std::string_view save_path);

// Per-account copies: the save path, ".acct_" and the first 16 hex digits of the account id's
// SHA-256.
std::string copy_path(std::string_view save_path, std::string_view account);
// Through ".tmp", then renamed over the copy: a failed write leaves the previous copy as it was.
bool write_copy(FileSystem &files, std::string_view save_path, std::string_view account,
                std::string_view text);
// The copy written, then read back: true only when it holds a valid envelope with the checksum of
// `text`, so the caller may clear the live save on its strength.
bool write_copy_checked(FileSystem &files, std::string_view save_path, std::string_view account,
                        std::string_view text);
// The copy's envelope inspection, or an empty record when it is missing or invalid.
Dict read_copy(FileSystem &files, std::string_view save_path, std::string_view account);
void remove_copy(FileSystem &files, std::string_view save_path, std::string_view account);
void remove_all_copies(FileSystem &files, std::string_view save_path);

// Installs the envelope in `source`'s `text` over the live save (`local`: the local description).
// {ok} or {ok: false, error} with "envelope", "write", "invalid", "keep", "rename" or "load"; before
// the rename the live save is untouched, after it a failed load puts the previous save back.
Dict restore(FileSystem &files, std::string_view save_path, const SaveHooks &hooks, const Dict &source,
             const Dict &local);
// Whether an install may keep `local` in `.pre_cloud.bak`: none is there, it is invalid, or `local`
// is not behind it.
bool may_replace_kept(FileSystem &files, std::string_view save_path, const Dict &local);
// Deletes the save file, its `.tmp` and `.bak`, and empties the state; the account copies and the
// kept save stay.
void clear_live_save(FileSystem &files, std::string_view save_path, const SaveHooks &hooks);

// A file that exists counts as written and is never replaced.
bool write_once(FileSystem &files, std::string_view path, std::string_view text);
// The one-time copies of the save file and its `.bak`, and of the cloud document read (`raw`, or
// null or an empty record for none); false when one could not be written.
bool snapshot(FileSystem &files, std::string_view save_path, const SaveHooks &hooks, const Value &raw);
// The first cloud document that would not open, kept once and never larger than the envelope bound;
// whatever the server sent, a record or not, is kept as its JSON.
bool keep_unreadable(FileSystem &files, std::string_view save_path, const Value &raw);

// The one-time recovery: installs `.pre_cloud.bak` when it is strictly ahead of both the local save
// and the cloud save (`cloud`: an opened cloud save or an empty record). {done, installed}: `done`
// false means try again at the next read.
Dict recover(FileSystem &files, std::string_view save_path, const SaveHooks &hooks, const Dict &local,
             const Dict &cloud);

} // namespace account_saves
