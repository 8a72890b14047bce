/*
 * Builds the names of a save's side files by adding suffixes to the save's own path; nothing here
 * touches the disk. A wipe takes the fixed list first and then tests the folder's file names one
 * by one, because the name of a pre-migration copy varies with the version.
 */
#include "save/save_paths.h"

#include "base/files.h"

namespace {

constexpr std::string_view PRE_MIGRATION_END = ".premigration";

// The copies the cloud save keeps beside the save; a local wipe removes them too.
constexpr const char *CLOUD_COPY_SUFFIXES[] = {".pre_cloud.bak", ".pre106", ".bak.pre106",
                                               ".cloud.pre106.json", ".cloud_unreadable.json"};

} // namespace

std::string SavePaths::pre_migration(int64_t version) const {
    return save_ + ".v" + std::to_string(version) + std::string(PRE_MIGRATION_END);
}

std::string SavePaths::folder() const {
    return path_folder(save_);
}

std::string SavePaths::name() const {
    return path_name(save_);
}

std::vector<std::string> SavePaths::wiped() const {
    std::vector<std::string> paths = {save_, tmp(), bak(), active(), active_tmp(), unrepaired()};
    for (const char *suffix : CLOUD_COPY_SUFFIXES)
        paths.push_back(save_ + suffix);
    return paths;
}

// Takes a bare file name, not a path. The part between prefix and ending is not checked.
bool SavePaths::is_pre_migration_copy(std::string_view file_name) const {
    const std::string prefix = name() + ".v";
    return file_name.size() >= prefix.size() + PRE_MIGRATION_END.size() && file_name.starts_with(prefix) &&
           file_name.ends_with(PRE_MIGRATION_END);
}
