#pragma once
// The paper-doll hero's documents, read once with the screens' content set (src/ui/screen_content.h):
// every figure manifest of the paper-doll folder and the frame list of every effect atlas they name.
// Here a file that is there but is no JSON record is a problem naming the file and reads as absent,
// and a figure manifest whose fields a figure is built from are wrong is a problem naming the file,
// the row and the field and is left out, so only the figures drawn from it are off. The two-hand view
// still looks for the pictures a figure names when it builds it.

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
