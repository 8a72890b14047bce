#pragma once
// The paper-doll hero's documents, read once with the screens' content set (src/ui/screen_content.h):
// every figure manifest of the paper-doll folder and the frame list of every effect atlas they name.
// The two-hand view checks a manifest when it builds a figure from it, as it checks any candidate;
// here a file that is there but is no JSON record is a problem naming the file and reads as absent,
// so only the figures drawn from it are off.

#include "base/files.h"
#include "base/json.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace paperdoll_documents {

inline constexpr const char *FOLDER = "data/combat/paperdoll";

struct Set {
    // By packaged path.
    std::map<std::string, Dict, std::less<>> manifests;
    std::map<std::string, Dict, std::less<>> atlases;
    // The document read at `path`; an empty record when none was.
    const Dict &manifest(std::string_view path) const;
    const Dict &atlas(std::string_view path) const;
};

// Reads the packaged documents; logs nothing, the content set does.
Set load(FileSystem &pack, std::vector<std::string> &errors);

} // namespace paperdoll_documents
