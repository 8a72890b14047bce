#include "story/homage.h"

#include "base/format.h"
#include "base/json.h"
#include "game/content_cache.h"
#include "game/content_db.h"

namespace homage {

Tips read(FileSystem &files, std::vector<std::string> &errors) {
    Tips t;
    const size_t before = errors.size();
    const content_cache::Document doc = content_error::read(files, PATH, errors);
    if (const Value *v = doc.doc.if_contains("loading_tips")) {
        if (!v->is_array())
            errors.push_back(content_error::line(PATH, "loading_tips", "not a list"));
        else
            for (size_t i = 0; i < v->get_array().size(); ++i) {
                const Value &tip = v->get_array()[i];
                if (tip.is_string() && !tip.get_string().empty())
                    t.loading_tips.emplace_back(tip.get_string());
                else
                    errors.push_back(
                        content_error::line(PATH, fill("loading_tips[%d]", {int64_t(i)}), "not a text"));
            }
    }
    if (errors.size() != before)
        t.loading_tips.clear();
    return t;
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return std::make_shared<const Tips>(read(files, errors));
}

const Tips &tips(const ContentDB &db) {
    return content_document::of<Tips>(db.document(CONTENT));
}

std::string loading_tip(const Tips &tips, Rng &rng) {
    if (tips.loading_tips.empty())
        return {};
    return tips.loading_tips[size_t(rng.randi_range(0, int64_t(tips.loading_tips.size()) - 1))];
}

} // namespace homage
