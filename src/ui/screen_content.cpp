#include "ui/screen_content.h"

#include "base/log.h"

std::vector<std::string> ScreenContent::errors() const {
    std::vector<std::string> out = icon_explanations.errors;
    out.insert(out.end(), stat_icons.errors.begin(), stat_icons.errors.end());
    out.insert(out.end(), icon_fill_bounds.errors.begin(), icon_fill_bounds.errors.end());
    out.insert(out.end(), battle_layers.errors.begin(), battle_layers.errors.end());
    return out;
}

ScreenContent ScreenContent::load(FileSystem &pack) {
    ScreenContent content;
    content.icon_explanations = icon_explain::load(pack);
    content.stat_icons = stat_icons::load(pack);
    content.icon_fill_bounds = icon_fill_bounds::load(pack);
    content.battle_layers = battle_layer_documents::load(pack);
    for (const std::string &problem : content.errors())
        log_line::warn("MORVANE_CONTENT", problem);
    return content;
}
