#pragma once
// How the content generators write a document: printed as the game prints it, one trailing newline,
// and a clear line on stderr when it cannot be printed or written.
#include "base/files.h"
#include "base/json.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

inline bool write_document(RealFileSystem &files, const std::string &path, const Dict &doc) {
    auto printed = json::print(doc);
    if (!printed.ok()) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), printed.error.c_str());
        return false;
    }
    if (FileResult written = files.write_text(path, printed.text + '\n'); !written) {
        std::fprintf(stderr, "%s\n", written.error.c_str());
        return false;
    }
    return true;
}

// Grows `start` by `percent` per step, compounded in whole numbers (at least 1 a step), so the tables
// print the same everywhere.
inline int64_t compounded(int64_t start, int64_t percent, int64_t steps) {
    int64_t v = start;
    for (int64_t s = 0; s < steps; ++s)
        v += std::max<int64_t>(1, v * percent / 100);
    return v;
}
