#include "story/homage.h"

#include "base/json.h"
#include "game/content_cache.h"

#include <vector>

namespace homage {

std::string loading_tip(FileSystem &pack, Rng &rng) {
    std::shared_ptr<const Dict> doc = content_cache::document(pack, PATH);
    std::vector<std::string> tips;
    for (const Value &v : json::list(*doc, "loading_tips"))
        if (v.is_string() && !v.get_string().empty())
            tips.emplace_back(v.get_string());
    if (tips.empty())
        return {};
    return tips[size_t(rng.randi_range(0, int64_t(tips.size()) - 1))];
}

} // namespace homage
