#pragma once
// The battle analysis: after a boss fight, a dungeon run, a duel or a trial, a small button shows on
// the battle page for a few seconds of field play; tapped, it opens a window of how much damage each
// source (normal attacks, each skill, each spirit, the beast, the familiar) dealt. The button takes
// the combat record's damage ledger itself at the fight's end and is the only one that empties it.

#include "base/json.h"
#include "base/signal.h"
#include "combat/combat_events.h"
#include "engine/geometry.h"
#include "engine/texture.h"
#include "engine/widgets.h"

#include <string>
#include <string_view>
#include <vector>

class GameState;
class ScreenHost;
class VBoxContainer;

class BattleAnalysisButton : public Button {
public:
    static constexpr const char *NODE_NAME = "BattleAnalysisButton";
    static constexpr const char *ART = "assets/presentation/icons/battle_analysis.png";
    static constexpr double SHOW_SECONDS = 5.0;
    static constexpr double FADE_SECONDS = 0.6;
    static constexpr float SIZE = 84;
    static constexpr int Z = 60;

    BattleAnalysisButton() : Button(NODE_NAME) {}

    void setup(ScreenHost &host);
    // The button's top-left corner for the visible screen rectangle and the arena's.
    static Vec2 home(const Rect2 &view, const Rect2 &arena);
    // A combat event of the game: a fight's end takes the ledger.
    void take(const CombatEvent &event);
    // One frame: placement, holds, countdown and fade.
    void step(double dt);

    double left() const { return _left; }
    const Dict &book() const { return _book; }
    double seconds() const { return _seconds; }
    bool drill() const { return _drill; }
    // The countdown stands still this frame (a window, a result screen or a special fight).
    bool held() const { return held_; }

protected:
    void process(double dt) override { step(dt); }
    void draw(Canvas &canvas) override;

private:
    void _tap();

    ScreenHost *host_ = nullptr;
    double _left = 0.0;
    Dict _book;
    double _seconds = 0.0;
    bool _drill = false;
    bool held_ = false;
    bool has_art_ = false;
    GameState *linked_ = nullptr;
    ScopedConnection link_;
};

namespace battle_analysis {
inline constexpr Color BAR_FILL = Color::bytes(0xff, 0xbf, 0x1a);
inline constexpr Color BAR_BACK = Color::bytes(0x3d, 0x3a, 0x36);
inline constexpr const char *GLYPH = "assets/presentation/ui/icons_px/glyph_battle.png";
inline constexpr const char *SPIRIT_ART = "assets/presentation/spirits/%s_e%d.png";

struct Row {
    std::string key;
    double amount = 0.0;
    double share = 0.0;
};
// The sources with an amount above 0, largest first, with their share of the sum; none when the
// sum is 0 or less.
std::vector<Row> rows(const GameState *game, const Dict &book);
// The sum of the amounts, each counted as at least 0.
double total(const Dict &book);
// Damage per second over a fight of at least one second, else 0.
double dps(const Dict &book, double seconds);
// "%.1f%%" of the share, rounded half away from zero at one decimal.
std::string share_text(double share);

struct NameIcon {
    std::string name;
    std::string icon;
    // A picture already on screen to show instead of `icon` (the familiar's portrait).
    TextureRef picture;
};
NameIcon _name_icon(ScreenHost &host, std::string_view key);

// Opens the analysis window for any ledger; answers its body.
VBoxContainer *open(ScreenHost &host, const Dict &book, double seconds = 0, bool drill = false);
} // namespace battle_analysis
