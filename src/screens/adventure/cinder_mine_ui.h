#pragma once
// The cinder mine's screen side. It is no window of its own: the story map makes one when it opens
// and the mine draws through it — the mine marker and its chip on the map, the details window with
// the floor and area picker and the candle entries on the host's window, and a run in the special
// battle frame over the map while the map holds the world. It owns the mine runtime, so a run lives
// exactly as long as the map.
//
// A run: `begin_series` → `start` (candles spent, the world held) → `tick` each frame; a checkpoint
// or settlement that fails stops it in a SAVE HELD panel until RETRY SAVE saves it → `finish`
// `RESULT_HOLD` seconds after the end → the next run of a series while candles last, else the
// reward reveal. Leaving forfeits the run's boxes and candles.

#include "base/json.h"
#include "base/signal.h"
#include "engine/node.h"

#include <cstdint>
#include <memory>
#include <string>

class AdventureStoryMap;
class CinderMineRuntime;
class ScreenHost;

class CinderMineUi {
public:
    static constexpr double RESULT_HOLD = 1.7;
    static constexpr const char *WINDOW = "CinderMineWindow";
    static constexpr const char *MUSIC = "cinder_mine";
    static constexpr const char *BACKDROP = "assets/presentation/world/depth_v1/dungeon_hollow_cave_far.png";
    static constexpr const char *TUNNEL_ART = "assets/presentation/map_v2/icons/mine.png";

    explicit CinderMineUi(AdventureStoryMap &screen);
    ~CinderMineUi();
    CinderMineUi(const CinderMineUi &) = delete;
    CinderMineUi &operator=(const CinderMineUi &) = delete;

    // The snapshot is readable and the mine holds an active or pending run.
    bool busy();
    // The mine marker's pill and the map chip that recovers or collects a saved run.
    void decorate();
    // The details window.
    void details();
    // Starts a run, or a series of runs when the toggle is on.
    void begin_series(const Dict &quote);
    // One frame of a shown run.
    void tick(double seconds);
    // Abandons the run at once (its boxes and candles are lost); refused while a save is held.
    void leave();
    // Recovers an active run, else collects a pending one.
    void resolve_pending();
    // The reveal's rows of a stored reward: gold, xp, cubes (as soul splinters), jade and diamonds
    // above 0, then the four stones together.
    static List reveal_rows(const Dict &reward);

    CinderMineRuntime &runtime();
    bool active = false;
    bool held = false;
    int64_t selected_area = 0;
    bool repeat_on = false;
    int64_t repeat_left = 0;
    int64_t repeat_runs = 0;
    Dict repeat_total;
    // The HUD's chip texts: area, wave, boxes, health.
    std::string hud[4];

private:
    ScreenHost *host() const;
    Dict snapshot();
    bool start(const Dict &quote);
    void draw_battle();
    void _hold(const Dict &result);
    void finish();
    void chain();
    void collect(int64_t revision);
    void reveal(const Dict &stored, bool won, int64_t runs);
    void end_series();

    AdventureStoryMap &screen_;
    NodeRef screen_ref_;
    std::unique_ptr<CinderMineRuntime> runtime_;
    ScopedConnection link_;
    double result_timer_ = 0;
    int64_t area_ = 0, candles_ = 0;
    Dict last_reward_;
};
