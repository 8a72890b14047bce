#pragma once
// The summon reveal: the window that shows drawn rows one by one over its effect sheets. The
// window is built with the summon screens; until then opening it shows nothing. Its sheets are
// read already, for the render warm-up.

#include "engine/texture.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ScreenHost;
class ResourceCache;

namespace summon_reveal {

// The effect sheets, in drawing order, under `SHEET_DIR` as "<sheet>.png".
inline constexpr std::array<std::string_view, 6> SHEETS = {"rays",    "flare",    "beam",
                                                           "streaks", "sparkles", "halo"};
inline constexpr std::string_view SHEET_DIR = "assets/presentation/fx/summon_reveal_v1/";

struct Row {
    std::string texture;
    std::string name;
    std::string rarity;
    int grade = 1;
};
struct Options {
    std::string family;
    bool skip = false;
    // Plays a reveal sound; empty plays the host's.
    std::function<void(std::string_view)> sound;
};

void open(ScreenHost &host, const std::vector<Row> &rows, const Options &options);

// The frames of a sheet: its picture as one frame until the sheets' frame layout is defined;
// empty when the picture is missing.
std::vector<TextureRef> _sheet(ResourceCache &resources, std::string_view sheet);

} // namespace summon_reveal
