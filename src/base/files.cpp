/*
 * Carries out file operations below one root folder and hands failures back as values: a
 * FileResult with text, false, or nullopt. In the disk-backed class a path goes through
 * check_path, then full joins it to the root, and then the system call runs. Operations that put a
 * file somewhere create its parent folders first, and copies are built beside the target and
 * renamed over it. The read-only wrapper forwards reads to an inner disk object and refuses
 * changes, while the fault-injecting one counts a call under its mutex before forwarding or
 * failing it. replace_text chains write, rename and folder sync through the abstract interface.
 */
#include "base/files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <type_traits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Works on the text alone and never touches the disk, so a link inside the root is not noticed
// here. The first rule broken decides the reason returned.
std::string check_path(std::string_view path) {
    if (path.empty())
        return "empty path";
    // Paths end up as C strings in system calls, which stop at the first NUL; the part after it
    // would be dropped silently.
    if (path.find('\0') != std::string_view::npos)
        return "NUL byte in path";
    if (path.find('\\') != std::string_view::npos)
        return "backslash in path";
    if (path.front() == '/')
        return "absolute path";
    // A colon is how drive letters ("C:") and URL schemes ("file:", "http://") begin.
    if (path.find(':') != std::string_view::npos)
        return "drive letter or URL scheme in path";
    // Walks the segments between slashes. For "a/../b" the first slash is at 1, giving "a"; start
    // becomes 2, the next slash is at 4, and the segment ".." is refused.
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        const std::string_view seg =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Catches both a doubled slash and a trailing one: in "a/" start moves to 2, the end of
        // the text, and the last segment is empty.
        if (seg.empty())
            return "empty segment in path";
        // The whole segment is compared, so a name that merely begins with dots, such as "..old",
        // passes.
        if (seg == "..")
            return "parent folder in path";
        if (seg == ".")
            return "current folder in path";
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return {};
}

namespace {

std::string errno_text(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// Takes the error number as an argument because later calls may overwrite errno; callers with
// cleanup to do save it first.
FileResult fail_errno(std::string_view what, std::string_view path, int err) {
    return FileResult::fail(std::string(what) + " " + std::string(path) + ": " + errno_text(err));
}

// For use after a refusal: it runs check_path a second time to get the reason into the message.
FileResult bad_path(std::string_view path) {
    return FileResult::fail("refused path \"" + std::string(path) + "\": " + check_path(path));
}

// A folder argument may be "" for the root.
bool dir_ok(std::string_view dir) {
    return dir.empty() || path_ok(dir);
}

// Retries when a signal interrupts the open. O_CLOEXEC keeps the descriptor from passing to a
// program started with exec; `mode` matters only when O_CREAT is among the flags.
int open_retry(const char *path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// One write may take fewer bytes than asked. With 10 bytes to go and 4 taken, the pointer moves on
// by 4 and the loop continues with 6. On false, errno still holds the cause, so the caller must
// read it before any other call.
bool write_all(int fd, const char *data, size_t len) {
    while (len > 0) {
        const ssize_t n = ::write(fd, data, len);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

// Closes, keeping the first error: a failed close can be the first sign of a lost write.
int close_keep(int fd, int err) {
    // The close runs whatever `err` holds, so the descriptor is released on the failure path too.
    if (::close(fd) != 0 && err == 0)
        return errno;
    return err;
}

} // namespace

// Drops trailing slashes so that full can add exactly one: "/srv/game//" becomes "/srv/game". The
// size test keeps a bare "/" from turning into an empty root, which would mean the working folder.
RealFileSystem::RealFileSystem(std::string root) : root_(std::move(root)) {
    while (root_.size() > 1 && root_.back() == '/')
        root_.pop_back();
}

// Does no checking itself; callers run path_ok or dir_ok first. An empty path means the root, and
// an empty root means the working folder, hence ".".
std::string RealFileSystem::full(std::string_view path) const {
    if (path.empty())
        return root_.empty() ? "." : root_;
    if (root_.empty())
        return std::string(path);
    // Without this case the join below would give "//name".
    if (root_ == "/")
        return "/" + std::string(path);
    return root_ + "/" + std::string(path);
}

namespace {

// The root and any folders above a file about to be written.
FileResult make_parents(const std::string &file) {
    const fs::path parent = fs::path(file).parent_path();
    // A bare file name under an empty root has no parent to create.
    if (parent.empty())
        return {};
    std::error_code ec;
    // Folders that already exist are no error here, and the error_code overload reports trouble
    // without throwing.
    fs::create_directories(parent, ec);
    if (ec)
        return FileResult::fail("create folder " + parent.string() + ": " + ec.message());
    return {};
}

// `target` is the real path and `shown` the caller's relative one, used in messages. Opening
// truncates the file at once, so a failure midway leaves it short; replace_text aims this at a
// temporary name instead.
FileResult write_file(const std::string &target, std::string_view shown, std::string_view content) {
    const int fd = open_retry(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return fail_errno("open for writing", shown, errno);
    int err = 0;
    // The sync is tried only after a complete write, and errno is saved before the close below can
    // change it.
    if (!write_all(fd, content.data(), content.size()))
        err = errno;
    else if (::fsync(fd) != 0)
        err = errno;
    err = close_keep(fd, err);
    if (err != 0)
        return fail_errno("write", shown, err);
    return {};
}

} // namespace

// An empty file gives an empty string, while a refused path, a failed open or a failed read gives
// nullopt. Bytes read before a failure are thrown away.
std::optional<std::string> RealFileSystem::read_text(std::string_view path) {
    if (!path_ok(path))
        return std::nullopt;
    const int fd = open_retry(full(path).c_str(), O_RDONLY);
    if (fd < 0)
        return std::nullopt;
    std::string out;
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

FileResult RealFileSystem::write_text(std::string_view path, std::string_view content) {
    if (!path_ok(path))
        return bad_path(path);
    const std::string target = full(path);
    if (auto made = make_parents(target); !made)
        return made;
    return write_file(target, path, content);
}

// Follows links and counts folders too. A failed stat reads as false, whether the name is missing
// or merely out of reach.
bool RealFileSystem::exists(std::string_view path) {
    if (!path_ok(path))
        return false;
    struct stat st;
    return ::stat(full(path).c_str(), &st) == 0;
}

FileResult RealFileSystem::copy(std::string_view from, std::string_view to) {
    if (!path_ok(from))
        return bad_path(from);
    if (!path_ok(to))
        return bad_path(to);
    // Through a temporary beside the target, so a failed copy leaves the old target whole.
    const std::string target = full(to);
    const std::string part = copy_part_of(target);
    const std::string part_shown = copy_part_of(to);
    // Runs before the source is opened, so a copy from a missing file can still leave new folders
    // behind.
    if (auto made = make_parents(target); !made)
        return made;
    const int in = open_retry(full(from).c_str(), O_RDONLY);
    if (in < 0)
        return fail_errno("open for copying", from, errno);
    const int out = open_retry(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) {
        // Saved because closing the input may overwrite errno.
        const int err = errno;
        ::close(in);
        return fail_errno("open for writing", part_shown, err);
    }
    // Starts as success and keeps the first failure; each later step checks it, so the message
    // names the step that went wrong first.
    FileResult result;
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result = fail_errno("read", from, errno);
            break;
        }
        if (n == 0)
            break;
        if (!write_all(out, buf, static_cast<size_t>(n))) {
            result = fail_errno("write", part_shown, errno);
            break;
        }
    }
    ::close(in);
    // The bytes must be on disk before the rename, or a power cut could leave the target's name on
    // incomplete data.
    if (result && ::fsync(out) != 0)
        result = fail_errno("write", part_shown, errno);
    // The close comes first in the condition so that it happens even after an earlier failure;
    // only the report depends on `result`.
    if (::close(out) != 0 && result)
        result = fail_errno("write", part_shown, errno);
    if (result && ::rename(part.c_str(), target.c_str()) != 0)
        result = fail_errno("rename into place", to, errno);
    // Once the rename has succeeded the part name is gone, so there is something to clean up only
    // on failure.
    if (!result)
        ::unlink(part.c_str());
    // The new name itself is not yet made durable; that takes a sync_dir on the target's folder.
    return result;
}

// linkat does not replace an existing name but fails with EEXIST, which is why keep_as links to a
// part name and renames.
int RealFileSystem::make_link(const std::string &from, const std::string &to) {
    // Following a link in `from`, as a copy reads through one.
    return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

FileResult RealFileSystem::keep_as(std::string_view from, std::string_view to) {
    if (!path_ok(from))
        return bad_path(from);
    if (!path_ok(to))
        return bad_path(to);
    // Linked beside the target and renamed over it, so `to` is the old file or the new one throughout.
    const std::string target = full(to);
    const std::string part = copy_part_of(target);
    if (auto made = make_parents(target); !made)
        return made;
    // Both arguments are full paths. The call is virtual, so a subclass can return an error number
    // and steer keep_as into its copy branch.
    int err = make_link(full(from), part);
    if (err == EEXIST) {
        // Left by a process that died here or in a copy.
        ::unlink(part.c_str());
        err = make_link(full(from), part);
    }
    // Some file systems take no second name (FAT, some network shares); the bytes are copied there.
    if (err != 0)
        return copy(from, to);
    if (::rename(part.c_str(), target.c_str()) != 0) {
        // Saved before the unlink, which may set errno itself.
        err = errno;
        ::unlink(part.c_str());
        return fail_errno("rename into place", to, err);
    }
    // A rename between two names of one file does nothing, leaving the part name behind.
    ::unlink(part.c_str());
    return {};
}

// Takes a file or an empty folder, and a link is removed rather than what it points at. A missing
// name is reported as a failure.
FileResult RealFileSystem::remove(std::string_view path) {
    if (!path_ok(path))
        return bad_path(path);
    if (::remove(full(path).c_str()) != 0)
        return fail_errno("remove", path, errno);
    return {};
}

// Creates the target's folders if needed but syncs nothing; a caller that needs the new name to
// survive a power cut follows with sync_dir.
FileResult RealFileSystem::rename(std::string_view from, std::string_view to) {
    if (!path_ok(from))
        return bad_path(from);
    if (!path_ok(to))
        return bad_path(to);
    const std::string target = full(to);
    if (auto made = make_parents(target); !made)
        return made;
    // POSIX rename replaces the target in one step: a reader sees the old file or the new one.
    if (::rename(full(from).c_str(), target.c_str()) != 0)
        return fail_errno("rename " + std::string(from) + " to", to, errno);
    return {};
}

FileResult RealFileSystem::sync_dir(std::string_view dir) {
    if (!dir_ok(dir))
        return bad_path(dir);
    // O_DIRECTORY makes the open fail if the name is not a folder.
    const int fd = open_retry(full(dir).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return fail_errno("open folder", dir.empty() ? std::string_view(root_) : dir, errno);
    // errno is taken right after fsync, so the close cannot replace it.
    int err = ::fsync(fd) == 0 ? 0 : errno;
    // Some file systems cannot sync a folder at all; there is nothing more to wait for there.
    if (err == EINVAL || err == ENOTSUP)
        err = 0;
    err = close_keep(fd, err);
    if (err != 0)
        return fail_errno("sync folder", dir.empty() ? std::string_view(root_) : dir, err);
    return {};
}

std::optional<std::vector<std::string>> RealFileSystem::list(std::string_view dir) {
    if (!dir_ok(dir))
        return std::nullopt;
    std::error_code ec;
    fs::directory_iterator it(full(dir), ec);
    if (ec)
        return std::nullopt;
    std::vector<std::string> names;
    // A failed increment sets `ec` and moves the iterator to the end, so the loop stops and the
    // check after it turns a partial listing into nullopt.
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return std::nullopt;
        names.push_back(it->path().filename().string());
    }
    if (ec)
        return std::nullopt;
    // Directory order is unspecified; sorting gives the same answer for the same names on each
    // call.
    std::sort(names.begin(), names.end());
    return names;
}

// PackFileSystem and EmptyFileSystem do not override this, so making a folder through them ends in
// this refusal.
FileResult FileSystem::make_dirs(std::string_view dir) {
    return FileResult::fail("cannot make folder " + std::string(dir) + " here");
}

FileResult RealFileSystem::make_dirs(std::string_view dir) {
    if (!dir_ok(dir))
        return bad_path(dir);
    std::error_code ec;
    fs::create_directories(full(dir), ec);
    if (ec)
        return FileResult::fail("create folder " + std::string(dir) + ": " + ec.message());
    // An existing name that is no folder is not one made.
    if (!fs::is_directory(full(dir), ec))
        return FileResult::fail("create folder " + std::string(dir) + ": not a folder");
    return {};
}

std::optional<std::vector<FolderEntry>> RealFileSystem::entries(std::string_view dir) {
    if (!dir_ok(dir))
        return std::nullopt;
    std::error_code ec;
    fs::directory_iterator it(full(dir), ec);
    if (ec)
        return std::nullopt;
    std::vector<FolderEntry> found;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return std::nullopt;
        // The entry itself, never what a link points at.
        std::error_code kind_ec;
        // symlink_status does not follow links. If the kind cannot be read, the entry is still
        // listed, but as not regular.
        const bool regular = it->symlink_status(kind_ec).type() == fs::file_type::regular;
        found.push_back({it->path().filename().string(), !kind_ec && regular});
    }
    if (ec)
        return std::nullopt;
    std::sort(found.begin(), found.end(),
              [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    return found;
}

// Follows links and answers only for regular files, so a folder gives nullopt here although exists
// says true for it.
std::optional<int64_t> RealFileSystem::size(std::string_view path) {
    if (!path_ok(path))
        return std::nullopt;
    struct stat st;
    if (::stat(full(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<int64_t>(st.st_size);
}

// Answers for folders too. The fraction of a second is dropped, so two changes within one second
// can show the same time.
std::optional<int64_t> RealFileSystem::mtime(std::string_view path) {
    if (!path_ok(path))
        return std::nullopt;
    struct stat st;
    if (::stat(full(path).c_str(), &st) != 0)
        return std::nullopt;
    return static_cast<int64_t>(st.st_mtim.tv_sec);
}

// Purely a matter of text and the working folder: the path need not exist and links are not
// resolved. With root "data" and working folder "/srv", "a/b" becomes "/srv/data/a/b".
std::string RealFileSystem::absolute(std::string_view path) {
    if (!dir_ok(path))
        return {};
    // Held through the search and the insertion, so concurrent callers cannot see the vector while
    // it grows.
    std::lock_guard lock(absolute_mutex_);
    for (const auto &[asked, made] : absolute_made_)
        if (asked == path)
            return made;
    std::error_code ec;
    const fs::path abs = fs::absolute(full(path), ec);
    if (ec)
        return {};
    std::string made = abs.lexically_normal().string();
    // A handful of folders are asked for; anything past that is made each time.
    if (absolute_made_.size() < 8)
        absolute_made_.emplace_back(std::string(path), made);
    return made;
}

PackFileSystem::PackFileSystem(std::string root) : inner_(std::move(root)) {}

namespace {
// The path goes into the message unchecked, which does no harm to the refusal since nothing is
// opened.
FileResult read_only_refusal(std::string_view what, std::string_view path) {
    return FileResult::fail("packaged files are read-only: cannot " + std::string(what) + " " +
                            std::string(path));
}
} // namespace

std::optional<std::string> PackFileSystem::read_text(std::string_view path) {
    return inner_.read_text(path);
}
FileResult PackFileSystem::write_text(std::string_view path, std::string_view) {
    return read_only_refusal("write", path);
}
bool PackFileSystem::exists(std::string_view path) {
    return inner_.exists(path);
}
// The inherited keep_as calls copy, so it ends in this refusal as well.
FileResult PackFileSystem::copy(std::string_view, std::string_view to) {
    return read_only_refusal("copy to", to);
}
FileResult PackFileSystem::remove(std::string_view path) {
    return read_only_refusal("remove", path);
}
FileResult PackFileSystem::rename(std::string_view from, std::string_view) {
    return read_only_refusal("rename", from);
}
FileResult PackFileSystem::sync_dir(std::string_view dir) {
    return read_only_refusal("sync", dir);
}
std::optional<std::vector<std::string>> PackFileSystem::list(std::string_view dir) {
    return inner_.list(dir);
}
std::optional<int64_t> PackFileSystem::size(std::string_view path) {
    return inner_.size(path);
}
std::optional<int64_t> PackFileSystem::mtime(std::string_view path) {
    return inner_.mtime(path);
}
std::string PackFileSystem::absolute(std::string_view path) {
    return inner_.absolute(path);
}

namespace {
const char *op_name(FaultyFileSystem::Op op) {
    // Indexed by the enum's value, so the order must match Op. A new operation needs a name here
    // and a larger counts_ array.
    static const char *const names[] = {"read", "write", "exists", "copy", "remove",      "rename", "sync",
                                        "list", "size",  "mtime",  "keep", "make folder", "entries"};
    return names[static_cast<int>(op)];
}

FileResult injected(FaultyFileSystem::Op op, std::string_view path) {
    return FileResult::fail(std::string("injected failure: ") + op_name(op) + " " + std::string(path));
}
} // namespace

void FaultyFileSystem::fail_on(Op op, std::string path) {
    std::lock_guard lock(mutex_);
    path_rules_.push_back({op, std::move(path)});
}

// Turns "nth from now" into an absolute call number: after 3 calls, n = 2 stores 5, and the fifth
// call fails. Values below 1 name no future call and are ignored.
void FaultyFileSystem::fail_nth(Op op, int n) {
    if (n < 1)
        return;
    std::lock_guard lock(mutex_);
    nth_rules_.push_back({op, counts_[static_cast<int>(op)] + n});
}

// Removes the rules but leaves the counters, so calls keeps its totals across a clear.
void FaultyFileSystem::clear() {
    std::lock_guard lock(mutex_);
    path_rules_.clear();
    nth_rules_.clear();
}

int FaultyFileSystem::calls(Op op) const {
    std::lock_guard lock(mutex_);
    return counts_[static_cast<int>(op)];
}

// Paths are compared as exact text. Counting and matching happen under one lock, so two threads
// cannot get the same call number.
bool FaultyFileSystem::should_fail(Op op, std::string_view path, std::string_view other) {
    std::lock_guard lock(mutex_);
    // Raised before the rules are looked at, so calls made to fail count too.
    const int count = ++counts_[static_cast<int>(op)];
    bool fail = false;
    for (const PathRule &rule : path_rules_)
        fail = fail || (rule.op == op && (rule.path == path || rule.path == other));
    // A matching rule is erased as it fires, whereas path rules stay until clear. Its number has
    // passed, so it could not match again.
    const auto fired = std::remove_if(nth_rules_.begin(), nth_rules_.end(),
                                      [&](const NthRule &rule) { return rule.op == op && rule.at == count; });
    fail = fail || fired != nth_rules_.end();
    nth_rules_.erase(fired, nth_rules_.end());
    return fail;
}

template <class Forward>
auto FaultyFileSystem::pass(Op op, std::string_view path, std::string_view to, Forward forward)
    -> decltype(forward()) {
    using Answer = decltype(forward());
    // The lock is already released when `forward` runs, so a slow inner operation does not hold up
    // other threads.
    if (!should_fail(op, path, to))
        return forward();
    // Chosen at compile time by the return type: a FileResult carries the message, a bool becomes
    // false, and the optionals become nullopt. The inner file system is not called, so an injected
    // failure changes nothing on disk.
    if constexpr (std::is_same_v<Answer, FileResult>)
        return injected(op, to);
    else if constexpr (std::is_same_v<Answer, bool>)
        return false;
    else
        return std::nullopt;
}

std::optional<std::string> FaultyFileSystem::read_text(std::string_view path) {
    return pass(Op::Read, path, path, [&] { return inner_.read_text(path); });
}

FileResult FaultyFileSystem::write_text(std::string_view path, std::string_view content) {
    return pass(Op::Write, path, path, [&] { return inner_.write_text(path, content); });
}

bool FaultyFileSystem::exists(std::string_view path) {
    return pass(Op::Exists, path, path, [&] { return inner_.exists(path); });
}

FileResult FaultyFileSystem::copy(std::string_view from, std::string_view to) {
    return pass(Op::Copy, from, to, [&] { return inner_.copy(from, to); });
}

// Counted as Keep alone. If the inner object falls back to copying, it calls its own copy, so no
// Copy is counted and Copy rules do not fire.
FileResult FaultyFileSystem::keep_as(std::string_view from, std::string_view to) {
    return pass(Op::Keep, from, to, [&] { return inner_.keep_as(from, to); });
}

FileResult FaultyFileSystem::remove(std::string_view path) {
    return pass(Op::Remove, path, path, [&] { return inner_.remove(path); });
}

FileResult FaultyFileSystem::rename(std::string_view from, std::string_view to) {
    return pass(Op::Rename, from, to, [&] { return inner_.rename(from, to); });
}

FileResult FaultyFileSystem::sync_dir(std::string_view dir) {
    return pass(Op::SyncDir, dir, dir, [&] { return inner_.sync_dir(dir); });
}

std::optional<std::vector<std::string>> FaultyFileSystem::list(std::string_view dir) {
    return pass(Op::List, dir, dir, [&] { return inner_.list(dir); });
}

FileResult FaultyFileSystem::make_dirs(std::string_view dir) {
    return pass(Op::MakeDirs, dir, dir, [&] { return inner_.make_dirs(dir); });
}

std::optional<std::vector<FolderEntry>> FaultyFileSystem::entries(std::string_view dir) {
    return pass(Op::Entries, dir, dir, [&] { return inner_.entries(dir); });
}

std::optional<int64_t> FaultyFileSystem::size(std::string_view path) {
    return pass(Op::Size, path, path, [&] { return inner_.size(path); });
}

std::optional<int64_t> FaultyFileSystem::mtime(std::string_view path) {
    return pass(Op::Mtime, path, path, [&] { return inner_.mtime(path); });
}

// "saves/a/one.txt" gives "saves/a", and "one.txt" gives "", which the folder operations read as
// the root.
std::string path_folder(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// The counterpart of path_folder: "saves/a/one.txt" gives "one.txt", and text without a slash
// comes back whole.
std::string path_name(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// An empty folder adds no slash; "/name" would be refused by check_path as absolute.
std::string path_join(std::string_view folder, std::string_view name) {
    return folder.empty() ? std::string(name) : std::string(folder) + "/" + std::string(name);
}

FileResult replace_text(FileSystem &files, std::string_view path, std::string_view content) {
    const std::string tmp = std::string(path) + ".tmp";
    // The new content must be written and synced before the rename, so `path` never names a
    // half-written file.
    FileResult done = files.write_text(tmp, content);
    if (done.ok)
        done = files.rename(tmp, path);
    if (!done.ok) {
        // The result is ignored because the temporary may not exist, and the caller needs the
        // error that stopped the replacement.
        files.remove(tmp);
        return done;
    }
    // The rename is in place; a folder that cannot be synced only risks it on a power cut.
    files.sync_dir(path_folder(path));
    return done;
}
