#pragma once
// Developer scenes (reached only through `--scene`) that announce a sample Pale Moon Vigil open now
// and open its window: "monthly_event" on the tasks page, "monthly_event:pass" on the VIGIL PASS page
// with the pass half filled. A data folder without a hero gets a new one first.
//
//   dravik --headless --scene monthly_event --frames 8 --shot monthly_event.png
//   dravik --headless --scene monthly_event:pass --frames 8 --shot monthly_event_pass.png

#include <cstdint>
#include <string_view>

class Control;
class ScreenHost;
class Tree;

namespace monthly_event_scene {

inline constexpr std::string_view SCENE = "monthly_event";
inline constexpr std::string_view PASS_SCENE = "monthly_event:pass";
// The tiers the pass scene has reached; the first half of them are claimed on the free track.
inline constexpr int64_t HALF_TIERS = 10;
inline constexpr int SETTLE_FRAMES = 2;

Control *build(ScreenHost &host);
Control *build_pass(ScreenHost &host);
void register_scene(Tree &tree);

} // namespace monthly_event_scene
