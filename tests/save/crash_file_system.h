#pragma once
// An in-memory data folder that can stop dead at its Nth operation, as a crash would, and show two
// views of what is left: what the process saw (the files as the system holds them after the process
// died) and what survives a power loss (only file contents that were synced, reachable through folder
// entries that a folder sync made durable).
//
// Files are inodes behind folder entries, as on a POSIX disk: a write truncates and fills its inode
// and syncs it; a copy fills a fresh inode beside the target (".part") and renames it into place; a
// rename or a removal changes the entries, which reach the durable view only with `sync_dir`. Keeping a
// file under a second name links its inode beside the target and renames the link over it, as a disk
// that takes hard links does; `refuse_links` makes it copy instead.

#include "base/files.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace crash_test {

class CrashFileSystem : public FileSystem {
public:
    struct Inode {
        std::string data;    // what a reader sees now
        std::string durable; // what a power loss leaves
    };
    using Entries = std::map<std::string, std::shared_ptr<Inode>>;

    CrashFileSystem() = default;
    // A folder whose every file is durable.
    explicit CrashFileSystem(const std::map<std::string, std::string> &files) {
        for (const auto &[name, text] : files) {
            auto inode = std::make_shared<Inode>(Inode{text, text});
            entries_[name] = inode;
            durable_entries_[name] = inode;
        }
    }

    // The process dies at operation `n` (1-based, counted from now): that operation and every later
    // one fail. A torn stop lets a write (or a copy) put half of its bytes down before dying.
    void arm(int n, bool torn) {
        std::lock_guard lock(mutex_);
        count_ = 0;
        stop_at_ = n;
        torn_ = torn;
        dead_ = false;
    }
    void disarm() {
        std::lock_guard lock(mutex_);
        stop_at_ = -1;
        count_ = 0;
        dead_ = false;
    }
    int operations() const {
        std::lock_guard lock(mutex_);
        return count_;
    }
    bool dead() const {
        std::lock_guard lock(mutex_);
        return dead_;
    }

    void refuse_links() {
        std::lock_guard lock(mutex_);
        links_ = false;
    }

    // The files as the process left them, and as a power loss leaves them.
    std::map<std::string, std::string> process_view() const {
        std::lock_guard lock(mutex_);
        std::map<std::string, std::string> out;
        for (const auto &[name, inode] : entries_)
            out[name] = inode->data;
        return out;
    }
    std::map<std::string, std::string> power_loss_view() const {
        std::lock_guard lock(mutex_);
        std::map<std::string, std::string> out;
        for (const auto &[name, inode] : durable_entries_)
            out[name] = inode->durable;
        return out;
    }

    std::optional<std::string> read_text(std::string_view path) override {
        std::lock_guard lock(mutex_);
        if (!step())
            return std::nullopt;
        auto it = entries_.find(std::string(path));
        if (it == entries_.end())
            return std::nullopt;
        return it->second->data;
    }
    FileResult write_text(std::string_view path, std::string_view content) override {
        std::lock_guard lock(mutex_);
        const bool tearing = stopping() && torn_;
        if (!step() && !tearing)
            return FileResult::fail("crashed");
        auto &inode = entries_[std::string(path)];
        if (!inode)
            inode = std::make_shared<Inode>();
        if (tearing) {
            // Truncated and half written, never synced.
            inode->data = std::string(content.substr(0, content.size() / 2));
            return FileResult::fail("crashed");
        }
        inode->data = std::string(content);
        inode->durable = inode->data;
        return {};
    }
    bool exists(std::string_view path) override {
        std::lock_guard lock(mutex_);
        return step() && entries_.count(std::string(path)) > 0;
    }
    FileResult copy(std::string_view from, std::string_view to) override {
        std::lock_guard lock(mutex_);
        const bool tearing = stopping() && torn_;
        if (!step() && !tearing)
            return FileResult::fail("crashed");
        auto it = entries_.find(std::string(from));
        if (it == entries_.end())
            return FileResult::fail("no such file");
        auto part = std::make_shared<Inode>();
        if (tearing) {
            part->data = it->second->data.substr(0, it->second->data.size() / 2);
            entries_[copy_part_of(to)] = part;
            return FileResult::fail("crashed");
        }
        part->data = it->second->data;
        part->durable = part->data;
        entries_[std::string(to)] = part;
        return {};
    }
    FileResult keep_as(std::string_view from, std::string_view to) override {
        {
            std::lock_guard lock(mutex_);
            if (links_) {
                if (!step())
                    return FileResult::fail("crashed");
                auto it = entries_.find(std::string(from));
                if (it == entries_.end())
                    return FileResult::fail("no such file");
                const std::string part = copy_part_of(to);
                entries_[part] = it->second;
                if (!step())
                    return FileResult::fail("crashed");
                entries_[std::string(to)] = entries_[part];
                entries_.erase(part);
                return {};
            }
        }
        return copy(from, to);
    }
    FileResult remove(std::string_view path) override {
        std::lock_guard lock(mutex_);
        if (!step())
            return FileResult::fail("crashed");
        return entries_.erase(std::string(path)) ? FileResult{} : FileResult::fail("no such file");
    }
    FileResult rename(std::string_view from, std::string_view to) override {
        std::lock_guard lock(mutex_);
        if (!step())
            return FileResult::fail("crashed");
        auto it = entries_.find(std::string(from));
        if (it == entries_.end())
            return FileResult::fail("no such file");
        auto inode = it->second;
        entries_.erase(it);
        entries_[std::string(to)] = inode;
        return {};
    }
    FileResult sync_dir(std::string_view) override {
        std::lock_guard lock(mutex_);
        if (!step())
            return FileResult::fail("crashed");
        durable_entries_ = entries_;
        return {};
    }
    std::optional<std::vector<std::string>> list(std::string_view) override {
        std::lock_guard lock(mutex_);
        if (!step())
            return std::nullopt;
        std::vector<std::string> names;
        for (const auto &[name, inode] : entries_)
            names.push_back(name);
        return names;
    }
    std::optional<int64_t> size(std::string_view path) override {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(std::string(path));
        if (!step() || it == entries_.end())
            return std::nullopt;
        return int64_t(it->second->data.size());
    }
    std::optional<int64_t> mtime(std::string_view path) override {
        std::lock_guard lock(mutex_);
        if (!step() || !entries_.count(std::string(path)))
            return std::nullopt;
        return int64_t(0);
    }
    std::string absolute(std::string_view path) override { return "/memory/" + std::string(path); }

private:
    bool stopping() const { return !dead_ && stop_at_ > 0 && count_ + 1 == stop_at_; }
    // Counts an operation; false once the process has died.
    bool step() {
        if (dead_)
            return false;
        ++count_;
        if (stop_at_ > 0 && count_ >= stop_at_) {
            dead_ = true;
            return false;
        }
        return true;
    }

    mutable std::mutex mutex_;
    Entries entries_;
    Entries durable_entries_;
    int count_ = 0;
    int stop_at_ = -1;
    bool torn_ = false;
    bool dead_ = false;
    bool links_ = true;
};

} // namespace crash_test
