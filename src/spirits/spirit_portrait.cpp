#include "spirits/spirit_portrait.h"

#include <cmath>

namespace spirit_portrait {

bool safe_id(std::string_view id) {
    if (id.empty() || id.size() > 64)
        return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

std::string path_for(std::string_view id, int64_t stage) {
    if (!safe_id(id) || stage < 0 || stage > MAX_STAGE)
        return "";
    return std::string(DIR) + std::string(id) + "_e" + std::to_string(stage) + ".png";
}

std::string frame(const Dict &record, FileSystem &pack) {
    const std::string id = json::text(record, "id");
    // A saved stage is a number from the save: it must be a whole number in range to name a file.
    const double stage = json::num(record, "evolution_stage", 0);
    if (!std::isfinite(stage) || stage != std::floor(stage) || stage < 0 || stage > double(MAX_STAGE))
        return "";
    const std::string path = path_for(id, int64_t(stage));
    return !path.empty() && pack.exists(path) ? path : "";
}

} // namespace spirit_portrait
