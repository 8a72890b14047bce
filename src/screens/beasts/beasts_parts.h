#pragma once
// The pieces the beast windows share: opening a window, showing an operation's answer, the beast card
// and the farm view over the lair backdrop.

#include "base/json.h"
#include "base/rng.h"
#include "beasts/beasts.h"
#include "engine/control.h"
#include "engine/geometry.h"
#include "engine/resources.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Button;
class GridContainer;
class GameState;
class ScreenHost;
class VBoxContainer;

namespace beasts_parts {
inline constexpr Color LOCKED_RIM = Color::bytes(0x3a, 0x2a, 0x1c);
inline constexpr Color SELECTED_RIM = Color::bytes(0xec, 0xb8, 0x5e);

// The running game with a character, or null.
GameState *playing(ScreenHost &host);
// The window `title` named `name`: page-sized under the system screen when `system`, else fitted.
VBoxContainer *open(ScreenHost &host, const std::string &title, const std::string &name, bool system = true);
// A window opened from the lair, whose back returns there: its game and body, both null when there is
// no game or the window could not open.
struct Opened {
    GameState *game = nullptr;
    VBoxContainer *box = nullptr;
};
Opened from_lair(ScreenHost &host, const std::string &title, const std::string &name, bool system = true);
// A grid `columns` wide, its cells `gap` apart, added to `parent`.
GridContainer *grid(Control &parent, const std::string &name, int columns, int gap = 8);
// An operation's answer: its cue, its message toasted, the HUD and then `rebuild`.
void answer(ScreenHost &host, const Dict &result, const std::function<void()> &rebuild,
            std::string_view cue = "upgrade");
// The rim of a kind.
Color kind_colour(std::string_view kind);
// A beast's card: its art (greyed when not owned), the rim, "Lv.%d" and its stars when owned, a lock
// when not, "E" on the partner and a red dot when it can awaken. A press runs `tap`.
std::unique_ptr<Button> card(ScreenHost &host, const beasts::Content &c, const Dict &state, int64_t index,
                             bool selected, std::function<void()> tap, const std::string &name);
// Whether the owned record can take its next awakening now.
bool can_awaken(const beasts::Content &c, const Dict &record);

// One walker of the farm.
struct Walker {
    int64_t index = 0;
    const beasts::RideRow *ride = nullptr;
    TextureRef sheet;
    float lane = 0.5f; // its fraction of the backdrop's height
    float x = 0.5f;    // its fraction of the width
    float goal = 0.5f;
    double rest = 0.0;
    double clock = 0.0;
    bool walking = false;
    bool left = false;
};

// The farm: up to eight owned beasts walking the backdrop's lower band, drawn from their sheets. Its
// generator is its own, seeded once when it is built; it stands still while hidden.
class FarmView : public Control {
public:
    FarmView(TextureRef backdrop, std::vector<Walker> walkers);
    const std::vector<Walker> &walkers() const { return walkers_; }
    // One step of `dt` seconds (the frame loop calls it while visible).
    void step(double dt);

protected:
    void process(double dt) override;
    void on_resized() override { queue_redraw(); }
    void draw(Canvas &canvas) override;

private:
    void choose_goal(Walker &w);
    float body_px(const Walker &w) const;
    TextureRef backdrop_;
    std::vector<Walker> walkers_;
    Rng rng_;
};
// The farm of the game's owned beasts; those without ride art or a packaged sheet are left out.
std::unique_ptr<FarmView> farm(ScreenHost &host, const GameState &game);
} // namespace beasts_parts
