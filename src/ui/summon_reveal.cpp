#include "ui/summon_reveal.h"

#include "engine/resources.h"

void summon_reveal::open(ScreenHost & /*host*/, const std::vector<Row> & /*rows*/,
                         const Options & /*options*/) {}

std::vector<TextureRef> summon_reveal::_sheet(ResourceCache &resources, std::string_view sheet) {
    const std::string path = std::string(SHEET_DIR) + std::string(sheet) + ".png";
    if (!resources.exists(path))
        return {};
    TextureRef picture = resources.texture(path);
    if (!picture)
        return {};
    return {picture};
}
