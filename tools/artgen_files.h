#pragma once
// Writing one drawn picture under the packaged root, its folders made as needed.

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

} // namespace artgen_files
