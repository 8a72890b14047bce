#pragma once
// The HUD's offer button: shows that timed offers are running and counts down the one that ends
// first; a tap opens that offer's popup, or the shop's packs tab when two or more run. It is also the
// one place that opens queued offer popups by itself, at a calm moment of ordinary field play and
// never two within five minutes. The main screen makes it once, hidden; the gate gives it its cell
// in the HUD drawer by name.
//
// The timing is a pure class, `PopupScheduler`, on the button's own summed frame time (never the
// wall clock): the button hands it what the host shows at a test, so tests drive both by hand.

#include "base/signal.h"
#include "ui/quest_button.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GameState;
class ScreenHost;

namespace offer_hud {

inline constexpr double START_CALM = 90;
inline constexpr double OFFER_GAP = 300;
inline constexpr double RETRY = 20;
inline constexpr double COMPETITIVE_CALM = 120;
inline constexpr double TUTORIAL_HOLD = 60;
inline constexpr std::string_view COMPETITIVE_RESULTS[] = {"world_boss_result", "guild_boss_result",
                                                           "arena_result"};
inline constexpr std::string_view SPARKLE = "assets/presentation/offers/sparkle.png";

// What the host shows at a free-moment test, in the order the test reads it.
struct Moment {
    bool started = false;
    bool battle_page = false;
    bool panel_expanded = false;
    bool modal = false;
    bool story = false;
    bool tutorial = false;
    bool screen_layer = false;
    bool offline_pending = false;
    bool field = false;
    bool fighting = false;
    bool boss_result_pending = false;
};

class PopupScheduler {
public:
    // Adds one frame's time; answers whether this frame runs the once-a-second step (the first frame,
    // then each frame in which the clock passes a whole second).
    bool advance(double dt);
    // A modal window is open this frame: the next popup waits until 20 s after it.
    void modal_open();
    // A world boss, guild boss or arena result: two calm minutes from now, a later one restarts them.
    void competitive_result();
    bool due() const { return clock_ >= next_popup_; }
    // Whether a popup may open now; a running tutorial also holds the next one 60 s on.
    bool free_moment(const Moment &m);
    // A popup was taken from the queue (shown or not): the next waits `OFFER_GAP`.
    void shown();

    double clock() const { return clock_; }
    double next_popup() const { return next_popup_; }
    double calm_until() const { return calm_until_; }

private:
    void hold_until(double t);
    double clock_ = 0;
    double next_popup_ = START_CALM;
    double calm_until_ = 0;
    bool first_ = true;
};

// The host's side of a free-moment test.
Moment moment_of(ScreenHost &host);
// "30:00:00": the seconds left of the offer that ends first, hours not wrapped at a day.
std::string countdown(const GameState &game, const std::vector<std::string> &timed);

} // namespace offer_hud

class OfferHudButton : public HudEntryButton {
public:
    static constexpr const char *NODE_NAME = "OfferHudButton";

    explicit OfferHudButton(ScreenHost &host);

    const offer_hud::PopupScheduler &scheduler() const { return scheduler_; }
    // The timed offers as last listed, the one that ends first at the front.
    const std::vector<std::string> &offers() const { return offers_; }
    bool animated() const { return animated_; }
    // The tap: one listed offer opens its popup, any other number the shop's packs tab.
    void _open();
    // One frame of the button: its clock, the once-a-second listing and popup test, its place.
    void step(double dt);

protected:
    void process(double dt) override { step(dt); }
    bool poll() override { return !offers_.empty(); }
    void open() override { _open(); }

private:
    void listen(GameState &game);
    void second(GameState &game);
    void place(GameState &game);
    void _start_animation();
    // Five sparkles rising from the middle, when their art is packaged.
    void add_sparkles();

    offer_hud::PopupScheduler scheduler_;
    std::vector<std::string> offers_;
    // The game whose combat events it hears; compared only, never followed.
    const GameState *events_game_ = nullptr;
    ScopedConnection events_;
    Label *clock_label_ = nullptr;
    Control *art_ = nullptr;
    bool animated_ = false;
    bool sparkles_tried_ = false;
};
