#pragma once
// File access. The save and the small state files go through a `FileSystem` rooted at the app data
// folder; packaged content is read through a read-only one rooted at the packaged root. Every path
// handed in is relative to the root and passes `check_path` first, so a name from content, a save
// or a server can never reach outside it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Outcome of a file operation; `error` says what failed for logs and messages.
struct FileResult {
    bool ok = true;
    std::string error;
    explicit operator bool() const { return ok; }
    static FileResult fail(std::string why) { return {false, std::move(why)}; }
};

// Relative paths only: no "..", no absolute paths, no backslashes, no drive letters or URL schemes,
// no empty segments. Returns the reason on refusal, empty when the path is fine.
std::string check_path(std::string_view path);
inline bool path_ok(std::string_view path) {
    return check_path(path).empty();
}

// The file a copy into `to` fills before renaming it into place; a process that dies while copying
// leaves it behind.
inline std::string copy_part_of(std::string_view to) {
    return std::string(to) + ".part";
}

// A relative path's folder ("" at the root), its last name, and a name joined below a folder.
std::string path_folder(std::string_view path);
std::string path_name(std::string_view path);
std::string path_join(std::string_view folder, std::string_view name);

// One name in a folder, and whether it is a plain file (not a folder, a link or anything else).
struct FolderEntry {
    std::string name;
    bool regular = false;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual std::optional<std::string> read_text(std::string_view path) = 0;
    // Writes the whole file, flushes and fsyncs it before returning.
    virtual FileResult write_text(std::string_view path, std::string_view content) = 0;
    virtual bool exists(std::string_view path) = 0;
    // Replaces the target if it exists.
    virtual FileResult copy(std::string_view from, std::string_view to) = 0;
    // Keeps the file at `from` also as `to`, replacing `to` in one step. `to` may share `from`'s bytes
    // on disk, so `from` must afterwards only be replaced by a rename, never rewritten in place. The
    // bytes are not synced again: `from` must already be durable. By default a copy.
    virtual FileResult keep_as(std::string_view from, std::string_view to) { return copy(from, to); }
    virtual FileResult remove(std::string_view path) = 0;
    // Atomically replaces the target.
    virtual FileResult rename(std::string_view from, std::string_view to) = 0;
    // Makes a finished rename durable. "" is the root folder.
    virtual FileResult sync_dir(std::string_view dir) = 0;
    // Names in the folder ("" is the root), sorted; nullopt when the folder cannot be read.
    virtual std::optional<std::vector<std::string>> list(std::string_view dir) = 0;
    virtual std::optional<int64_t> size(std::string_view path) = 0;
    // Modification time in whole Unix seconds.
    virtual std::optional<int64_t> mtime(std::string_view path) = 0;
    // The absolute path for logs and the player ("" for a path that fails the check).
    virtual std::string absolute(std::string_view path) = 0;
    virtual bool read_only() const { return false; }
    // Makes the folder and any missing parents ("" is the root); fine when it is already there. By
    // default refused: only a file system over a real disk makes folders.
    virtual FileResult make_dirs(std::string_view dir);
    // The folder's entries ("" is the root), sorted by name; a link counts as no plain file, whatever
    // it points at. nullopt when the folder cannot be read, and by default.
    virtual std::optional<std::vector<FolderEntry>> entries(std::string_view) { return std::nullopt; }
};

// Replaces the file whole: the text goes to `path` + ".tmp" (written and synced), which is then renamed
// over `path` and the folder synced. A failure at any step removes the ".tmp" and leaves the file that
// was there readable as it was.
FileResult replace_text(FileSystem &files, std::string_view path, std::string_view content);

// No files at all: reads find nothing and every write is refused with `why`.
class EmptyFileSystem : public FileSystem {
public:
    explicit EmptyFileSystem(std::string why) : why_(std::move(why)) {}

    std::optional<std::string> read_text(std::string_view) override { return std::nullopt; }
    FileResult write_text(std::string_view, std::string_view) override { return refuse(); }
    bool exists(std::string_view) override { return false; }
    FileResult copy(std::string_view, std::string_view) override { return refuse(); }
    FileResult remove(std::string_view) override { return refuse(); }
    FileResult rename(std::string_view, std::string_view) override { return refuse(); }
    FileResult sync_dir(std::string_view) override { return refuse(); }
    std::optional<std::vector<std::string>> list(std::string_view) override { return std::nullopt; }
    std::optional<int64_t> size(std::string_view) override { return std::nullopt; }
    std::optional<int64_t> mtime(std::string_view) override { return std::nullopt; }
    std::string absolute(std::string_view) override { return ""; }
    bool read_only() const override { return true; }

private:
    FileResult refuse() const { return FileResult::fail(why_); }
    std::string why_;
};

// The real disk under one root folder, created on first write if missing.
class RealFileSystem : public FileSystem {
public:
    explicit RealFileSystem(std::string root);
    const std::string &root() const { return root_; }

    std::optional<std::string> read_text(std::string_view path) override;
    FileResult write_text(std::string_view path, std::string_view content) override;
    bool exists(std::string_view path) override;
    FileResult copy(std::string_view from, std::string_view to) override;
    // A second name for the file, where the file system takes one; a copy elsewhere.
    FileResult keep_as(std::string_view from, std::string_view to) override;
    FileResult remove(std::string_view path) override;
    FileResult rename(std::string_view from, std::string_view to) override;
    FileResult sync_dir(std::string_view dir) override;
    std::optional<std::vector<std::string>> list(std::string_view dir) override;
    std::optional<int64_t> size(std::string_view path) override;
    std::optional<int64_t> mtime(std::string_view path) override;
    std::string absolute(std::string_view path) override;
    FileResult make_dirs(std::string_view dir) override;
    std::optional<std::vector<FolderEntry>> entries(std::string_view dir) override;

protected:
    // Makes `to` a second name for `from` (full paths); 0 or the errno. Tests refuse links through it.
    virtual int make_link(const std::string &from, const std::string &to);

private:
    std::string full(std::string_view path) const;
    std::string root_;
    // Absolute paths already made: the content caches ask for one on every lookup, and neither the
    // root nor the working folder moves while the game runs.
    std::mutex absolute_mutex_;
    std::vector<std::pair<std::string, std::string>> absolute_made_;
};

// The packaged root (data/, assets/): reads pass through, every write is refused.
class PackFileSystem : public FileSystem {
public:
    explicit PackFileSystem(std::string root);
    const std::string &root() const { return inner_.root(); }

    std::optional<std::string> read_text(std::string_view path) override;
    FileResult write_text(std::string_view path, std::string_view content) override;
    bool exists(std::string_view path) override;
    FileResult copy(std::string_view from, std::string_view to) override;
    FileResult remove(std::string_view path) override;
    FileResult rename(std::string_view from, std::string_view to) override;
    FileResult sync_dir(std::string_view dir) override;
    std::optional<std::vector<std::string>> list(std::string_view dir) override;
    std::optional<int64_t> size(std::string_view path) override;
    std::optional<int64_t> mtime(std::string_view path) override;
    std::string absolute(std::string_view path) override;
    bool read_only() const override { return true; }

private:
    RealFileSystem inner_;
};

// For tests: wraps another file system and fails chosen operations, on a chosen path or on the Nth
// call of an operation (counted from 1 across all paths). Safe to use from the save thread.
class FaultyFileSystem : public FileSystem {
public:
    enum class Op {
        Read,
        Write,
        Exists,
        Copy,
        Remove,
        Rename,
        SyncDir,
        List,
        Size,
        Mtime,
        Keep,
        MakeDirs,
        Entries
    };

    explicit FaultyFileSystem(FileSystem &inner) : inner_(inner) {}

    // Every call of `op` on `path` fails until cleared.
    void fail_on(Op op, std::string path);
    // Only the nth call of `op` (1-based, counted from now) fails.
    void fail_nth(Op op, int n);
    void clear();
    int calls(Op op) const;

    std::optional<std::string> read_text(std::string_view path) override;
    FileResult write_text(std::string_view path, std::string_view content) override;
    bool exists(std::string_view path) override;
    FileResult copy(std::string_view from, std::string_view to) override;
    FileResult keep_as(std::string_view from, std::string_view to) override;
    FileResult remove(std::string_view path) override;
    FileResult rename(std::string_view from, std::string_view to) override;
    FileResult sync_dir(std::string_view dir) override;
    std::optional<std::vector<std::string>> list(std::string_view dir) override;
    std::optional<int64_t> size(std::string_view path) override;
    std::optional<int64_t> mtime(std::string_view path) override;
    std::string absolute(std::string_view path) override { return inner_.absolute(path); }
    bool read_only() const override { return inner_.read_only(); }
    FileResult make_dirs(std::string_view dir) override;
    std::optional<std::vector<FolderEntry>> entries(std::string_view dir) override;

private:
    // Counts the call and says whether it must fail; a two-path call fails when a rule names either.
    bool should_fail(Op op, std::string_view path, std::string_view other);
    // The inner file system's answer, or the refusal of a call that must fail: the injected failure
    // (naming `to`), false or nothing, by what the call answers.
    template <class Forward>
    auto pass(Op op, std::string_view path, std::string_view to, Forward forward) -> decltype(forward());
    FileSystem &inner_;
    mutable std::mutex mutex_;
    struct PathRule {
        Op op;
        std::string path;
    };
    struct NthRule {
        Op op;
        int at;
    };
    std::vector<PathRule> path_rules_;
    std::vector<NthRule> nth_rules_;
    int counts_[13] = {};
};
