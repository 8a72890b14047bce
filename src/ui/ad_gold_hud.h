#pragma once
// The gold HUD: the player's gold readout at the top of the battle area and, below it, the advert
// gold pill. The pill slides in when the advert gold offer comes up, shows the amount, drains a timer
// bar over the offer's seconds, and on a tap plays a rewarded advert and pays the gold with a burst
// of coins into the readout. The battle-space copy is also the offer's clock: while battle is live
// its frame handler advances the countdown. The panel copy beside other pages shows the same offer.
// The rules are `ad_gold`'s; this widget only shows them and calls its operations.

#include "base/json.h"
#include "engine/control.h"
#include "engine/widgets.h"

#include <limits>
#include <memory>
#include <string>

class ScreenHost;
class Tween;

class AdGoldHud : public Control {
public:
    static constexpr float READOUT_TOP = 140.0f;
    static constexpr Vec2 PILL_SIZE{260.0f, 52.0f};
    static constexpr float PILL_MIN_W = 168.0f;
    static constexpr double REFRESH_S = 0.15;

    explicit AdGoldHud(bool panel_mode = false);
    // Names the widget and builds the readout and the pill.
    void setup(ScreenHost &host);
    // Shows the gold in the host's wallet form, or in the short number form; the readout is fitted
    // again only when its text changes.
    void sync(const std::string &text);
    void sync(double gold);
    // Pays the offer after an advert and answers `ad_gold::claim`'s record.
    Dict finish_ad();
    // A developer aid: the offer up now, the pill sliding in.
    void debug_force_offer();
    // Battle is live: battle mode, the game started and awake, no story, window or screen layer, the
    // field or a boss fight, and the widget visible.
    bool live() const;
    void refresh();

    Control *readout() const { return readout_; }
    Label *amount_label() const { return amount_; }
    Button *pill() const { return pill_; }
    bool pill_shown() const { return pill_shown_; }
    bool panel_mode() const { return panel_mode_; }
    float pill_width() const { return pill_w_; }

    void process(double dt) override;

private:
    bool readout_hidden() const;
    void fit_readout();
    float drawer_edge() const;
    Rect2 pill_home() const;
    void slide_in();
    void slide_out();
    void tap();
    void burst_coins(Vec2 from);

    ScreenHost *host_ = nullptr;
    bool panel_mode_;
    Control *readout_ = nullptr;
    Label *amount_ = nullptr;
    Button *pill_ = nullptr;
    ColorRect *timer_ = nullptr;
    Control *glint_ = nullptr;
    Label *pill_amount_ = nullptr;
    float pill_w_ = PILL_SIZE.x;
    double clock_ = 0.0;
    double since_refresh_ = REFRESH_S;
    bool pill_shown_ = false;
    // The advert the pill asked for has not answered yet: the offer's clock stands still.
    bool ad_pending_ = false;
    std::shared_ptr<Tween> slide_;
    std::shared_ptr<Tween> fade_;
    float last_edge_ = std::numeric_limits<float>::infinity();
    Vec2 last_size_;
};
