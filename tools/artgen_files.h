#pragma once
// Writing one drawn picture under the packaged root, its folders made as needed.

#include "base/files.h"
#include "engine/image.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace artgen_files {

// False after naming the file on stderr when it cannot be written.
inline bool save(const std::string &root, const std::string &path, const Image &image) {
    const std::filesystem::path file = std::filesystem::path(root) / path;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (image.save_png(file.string()))
        return true;
    std::fprintf(stderr, "artgen: cannot write %s\n", file.c_str());
    return false;
}

// Leaves the stamp file `name` in `dir` under the root, holding how many pictures were drawn there;
// false after naming the fault on stderr.
inline bool stamp(const std::string &root, const std::string &dir, const std::string &name, size_t count) {
    RealFileSystem pack(root);
    if (FileResult r = pack.write_text(dir + "/" + name, std::to_string(count) + "\n"); !r) {
        std::fprintf(stderr, "artgen: %s\n", r.error.c_str());
        return false;
    }
    return true;
}

} // namespace artgen_files
