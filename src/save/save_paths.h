#pragma once
// The files a save keeps beside itself, each named from the save's own path: the new save before it
// replaces the old one, the last good save, the foreground presence, the bytes of a save that a load
// repaired and the copies of saves from older versions. The writer, the loader, a new game and the wipe all
// name them here.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class SavePaths {
public:
    explicit SavePaths(std::string_view save) : save_(save) {}

    const std::string &save() const { return save_; }
    // The new save, written and read back before it replaces the old one.
    std::string tmp() const { return save_ + ".tmp"; }
    // The last save that read back good.
    std::string bak() const { return save_ + ".bak"; }
    // The game's foreground presence, and the file it is written to before it replaces it.
    std::string active() const { return save_ + ".active"; }
    std::string active_tmp() const { return active() + ".tmp"; }
    // A save that a load repaired, as it lay on disk before the repair.
    std::string unrepaired() const { return save_ + ".unrepaired"; }
    // The first save of an older `version` that was loaded, kept as it was.
    std::string pre_migration(int64_t version) const;

    // The three copies a load reads, in the order that wins between equal generations.
    std::array<std::string, 3> copies() const { return {save_, tmp(), bak()}; }

    // The save's folder ("" beside the data folder's root) and its own file name.
    std::string folder() const;
    std::string name() const;

    // What a wipe removes: the save and every copy named by a suffix (the cloud's own copies beside
    // it, named by account, stay), and any file of the folder that is a pre-migration copy.
    std::vector<std::string> wiped() const;
    bool is_pre_migration_copy(std::string_view file_name) const;

private:
    std::string save_;
};
