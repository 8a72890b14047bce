#pragma once
// How the content generators write a document: printed as the game prints it, one trailing newline,
// and a clear line on stderr when it cannot be printed or written.
#include "base/files.h"
#include "base/json.h"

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
