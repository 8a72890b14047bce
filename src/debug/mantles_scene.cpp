/*
 * Builds the names of the mantle window scenes and opens the window that a name's tail asks for.
 * On a running game, the windows' sample is put in place first and the view is opened over it.
 */
#include "debug/mantles_scene.h"

#include "debug/host_scene.h"
#include "screens/mantles/seal_mantles_ui.h"
#include "shell/atlas_main.h"
#include "ui/screen_host.h"

namespace mantles_scene {

namespace ui = seal_mantles_ui;

std::vector<std::string> names() {
    std::vector<std::string> out{std::string(NAME), std::string(NAME) + ":batch",
                                 std::string(NAME) + ":daily"};
    // An id gives its detail name first, then its combine name, both built from the same prefixes
    // that open() strips.
    for (const char *id : ui::SAMPLE_IDS)
        for (const char *tab : {":detail:", ":combine:"})
            out.push_back(std::string(NAME) + tab + id);
    return out;
}

bool open(ScreenHost &host, std::string_view view) {
    const auto opened = [&](std::string_view prefix, int tab) {
        if (view.substr(0, prefix.size()) != prefix)
            return false;
        // The window call takes only the host, so the mantle and tab are left in its metas
        // beforehand.
        host.set_meta(ui::SELECTED_META, Value(std::string(view.substr(prefix.size()))));
        host.set_meta(ui::TAB_META, Value(int64_t(tab)));
        ui::_detail(host);
        return true;
    };
    if (view.empty())
        ui::show(host);
    else if (view == "batch")
        ui::_batch(host);
    else if (view == "daily")
        ui::_acquisition(host);
    else if (!opened("detail:", 0) && !opened("combine:", 1))
        return false;
    return true;
}

void dress(AtlasMain &host, std::string_view view) {
    host_scene::when_playing(host, [&host, view = std::string(view)](GameState &) {
        ui::_sample(host);
        open(host, view);
    });
}

} // namespace mantles_scene
