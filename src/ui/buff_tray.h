#pragma once
// The boost tray: a small tray at the top-left of the battle area with one cell per timed boost
// running now (the four advert blessings, the ash hour and a broadcast event boost), each with its
// multiplier and a countdown; a tap on a cell explains or extends its boost. The main screen makes
// one for its battle page (`BuffTray`); the special battle frame makes another in its field
// (`SpecialBuffTray`), bound to the trial and its field, which shows the advert blessings only. The
// main page's loop reads its bottom edge to keep the encounter feed below it.
//
// It works at most about once a second on the main page (more often only when the HUD gate sees
// the layout change) and twice a second in frame mode; cells are made once and kept while their
// boost runs, and a countdown is refitted only when its text or its room changes.

#include "base/json.h"
#include "engine/control.h"
#include "engine/widgets.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GameState;
class TranslationService;
class ScreenHost;

class BuffTray : public Control {
public:
    static constexpr Vec2 CELL{40, 52};
    static constexpr float ICON = 36, GAP = 4, ROW_GAP = 4, LEFT = 12, TOP = 11;
    static constexpr int PER_ROW = 4;
    static constexpr int Z = 20;
    // The tray hides when its bottom comes this close to the area's or the screen's bottom.
    static constexpr float BOTTOM_ROOM = 4;
    static constexpr int TEXT_PX = 16, OUTLINE_PX = 4;
    static constexpr Color MULT_COLOR = Color::bytes(0xff, 0xe0, 0x8a);
    static constexpr Color TIME_COLOR = Color::bytes(0xe8, 0xe2, 0xd0);

    // Cell kinds in their fixed slot order.
    static constexpr std::array<std::string_view, 6> SLOTS = {"gold",  "xp",       "cube",
                                                              "equip", "ash_hour", "event"};
    static constexpr int ASH_SLOT = 4, EVENT_SLOT = 5;
    static constexpr const char *ASH_ICON = "assets/presentation/ui/icons_px/currency_gold.png";
    static constexpr const char *EVENT_ICON = "assets/presentation/icons/events/event_hud.png";
    // A broadcast multiplier outside this range is not believed: the event reads as the usual x2.
    static constexpr double EVENT_MULT_MIN = 1, EVENT_MULT_MAX = 100, EVENT_MULT_DEFAULT = 2;

    explicit BuffTray(std::string name = "BuffTray");

    // Binds to the host, names the tray, lets it catch touches and hides it.
    void setup(ScreenHost &host);
    // Set by the special battle frame: its trial game and its field. With a field the tray is in
    // frame mode.
    GameState *fight = nullptr;
    NodeRef fight_field;
    bool frame_mode() const { return bool(fight_field); }

    // Cell place and countdown room of slot `i`, in the tray's units.
    static Vec2 slot_position(int i);
    static float time_room(int i);
    // "%d:%02d" below an hour, then whole hours "%dh" (its template translated through `tr` when
    // given); a negative time reads as 0.
    static std::string time_text(double left, const TranslationService *tr = nullptr);
    static int columns_for(int count, bool main_field);
    // "x" and the multiplier with one decimal, ".0" dropped.
    static std::string mult_text(double mult);
    // A broadcast buff's multiplier and seconds left, range-checked.
    static double event_mult(const Dict &buff);
    static double event_left(const Dict &buff, double now);

    // One running boost: its slot, seconds left and multiplier text.
    struct Boost {
        int slot = 0;
        double left = 0;
        std::string mult;
    };
    // What runs for a saved state at `now`: the blessings, then on the main page the ash hour (when
    // `ash_left` is set) and the broadcast buff `buff` (when not empty, timed on `buff_now`).
    static std::vector<Boost> boosts_of(const Dict &state, double now, bool main_page,
                                        std::optional<double> ash_left, const Dict &buff, double buff_now);
    // The boosts of the main game running now.
    std::vector<Boost> live_boosts() const;
    // The work of one throttled step (what `process` runs when the throttle lets it): the live
    // boosts shown.
    void update();
    // Shows `boosts`: cells made, kept, refitted or removed, then the tray placed.
    void present(const std::vector<Boost> &boosts);
    int updates() const { return updates_; }
    Control *cell(int slot) const;

protected:
    void process(double dt) override;
    bool input_event(const InputEvent &e) override;

private:
    Control *area();
    Control *main_battle_space();
    Control *make_cell(int slot);
    void tap_cell(int slot);
    double now() const;

    ScreenHost *host_ = nullptr;
    double clock_ = 0.0;
    int updates_ = 0;
    std::array<NodeRef, 6> cells_;
    std::array<float, 6> rooms_{};
    std::array<std::string, 6> texts_;
    std::array<double, 6> lefts_{};
    std::array<std::string, 6> mults_;
    NodeRef space_, context_;
};

// The special battle frame's tray: the same tray in frame mode, under its own name.
class SpecialBuffTray : public BuffTray {
public:
    SpecialBuffTray() : BuffTray("SpecialBuffTray") {}
};
