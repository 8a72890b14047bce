/*
 * Turns a scene name's suffix into a beast window: names() lists the names, dress() waits for play
 * and loads the sample, and open() matches the suffix, first against fixed words and then against
 * the two prefixes that carry a beast index.
 */
#include "debug/beasts_scene.h"

#include "debug/host_scene.h"
#include "screens/beasts/beasts_ui.h"
#include "shell/atlas_main.h"
#include "ui/screen_host.h"

#include <charconv>

namespace beasts_scene {

namespace {

namespace ui = beasts_ui;

// The sample's beasts.
constexpr int64_t SCENE_BEASTS[] = {1, 2};

// The index after `prefix`, or -1 when the view is not one of it.
int64_t index_after(std::string_view view, std::string_view prefix) {
    // substr clamps to the view's length, so a view shorter than the prefix just fails to match.
    if (view.substr(0, prefix.size()) != prefix)
        return -1;
    const std::string_view digits = view.substr(prefix.size());
    int64_t index = -1;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), index).ec != std::errc())
        return -1;
    return index;
}

} // namespace

std::vector<std::string> names() {
    std::vector<std::string> out{std::string(NAME)};
    for (const char *view : {"collection", "mount", "call", "shop", "scouting"})
        out.push_back(std::string(NAME) + ":" + view);
    for (const int64_t index : SCENE_BEASTS)
        for (const char *view : {":detail:", ":feeder:"})
            out.push_back(std::string(NAME) + view + std::to_string(index));
    return out;
}

// "detail:2" yields 2 and opens that beast; "detail:0" yields 0 and "detail:x" yields -1, so both
// fail the tests for > 0 and the answer is false.
bool open(ScreenHost &host, std::string_view view) {
    if (view.empty())
        ui::show(host);
    else if (view == "collection")
        ui::collection(host);
    else if (view == "mount")
        ui::mount_window(host);
    else if (view == "call")
        ui::call_window(host);
    else if (view == "shop")
        ui::shop(host);
    else if (view == "scouting")
        ui::scouting(host);
    else if (const int64_t detail = index_after(view, "detail:"); detail > 0)
        ui::detail(host, detail);
    else if (const int64_t fed = index_after(view, "feeder:"); fed > 0)
        ui::feeder(host, fed);
    else
        return false;
    return true;
}

void dress(AtlasMain &host, std::string_view view) {
    // The view is copied into a string because the callback can run after the caller's text is
    // gone.
    host_scene::when_playing(host, [&host, view = std::string(view)](GameState &) {
        ui::_sample(host);
        open(host, view);
    });
}

} // namespace beasts_scene
