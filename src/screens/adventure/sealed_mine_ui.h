#pragma once
// The sealed mine screen: the lobby window with the day's status, reward and one action, and during
// a run the fight full-screen in the special battle frame. The screen owns one `SealedMine`, so the
// running sandbox lives exactly as long as the screen; while it runs the screen holds the world and
// ticks the sandbox once per displayed frame with that frame's time. The story map opens it from
// its entry and passes it the system notifications first.
//
// Lobby states: ready (ENTER), active after a restart (RECOVER), claimable (CLAIM), claimed (none).
// A finished fight stays on screen `RESULT_HOLD` seconds, then settles; QUIT settles at once. A
// failed settlement keeps the fight and the hold and offers "RETRY SAVE".

#include "adventure/sealed_mine.h"
#include "combat/combat_events.h"
#include "engine/control.h"

#include <cstdint>
#include <string>

class Button;
class ScreenHost;
class SpecialBattleFrame;

class SealedMineScreen : public Control {
public:
    static constexpr const char *NODE = "SealedMineScreen";
    static constexpr const char *WINDOW = "SealedMineWindow";
    // The host mark of the open screen, and the one of the story map beneath it.
    static constexpr const char *META = "sealed_vault_ui";
    static constexpr const char *MAP_META = "sealed_mine_ui";
    static constexpr int Z = 95;
    static constexpr int ROUTE_MAP = 8;
    static constexpr double RESULT_HOLD = 1.7;
    static constexpr double PRESENCE_EVERY = 5.0;
    static constexpr double LONGEST_FRAME = 0.25;
    // The vault always looks the same, whatever stage is fought.
    static constexpr int64_t VAULT_STAGE = 5;
    static constexpr const char *VAULT_REGION = "region_01";
    static constexpr const char *BANNER = "Sentry's Vault";
    static constexpr const char *MUSIC = "sealed_mine";
    static constexpr const char *BACKDROP = "assets/presentation/world/depth_v1/dungeon_hollow_cave_far.png";
    static constexpr const char *GATE_ART = "assets/presentation/menu_art_flow/sealed_mine_gate.png";
    static constexpr const char *REWARD_ART = "assets/presentation/icons/soul_splinter_v2.png";
    static constexpr const char *HELP_TEXT =
        "Once a day: clear the waves and the guardian of your furthest stage with your current equipment "
        "and skills. Entry is free. Defeat or leaving pays no reward; you may retry. An unfinished trial is "
        "interrupted if the game closes.";

    // Gives the open screen: the one already on the host, else a new one with its lobby (the map
    // opened beneath it first when the host has none).
    static SealedMineScreen *open(ScreenHost &host);
    // The live screen on the host, or null.
    static SealedMineScreen *on(ScreenHost &host);

    explicit SealedMineScreen(ScreenHost &host);
    ~SealedMineScreen() override;

    // True when it handled a system notification (back, pause, resume, close) and the host must not.
    bool handle_notification(Notice notice);
    // One displayed frame of a held run: the presence record, the sandbox's step, the drawing and
    // the result's hold. Nothing without a run or while suspended.
    void step(double dt);

    // What tests and the map read.
    SealedMine &runtime() { return runtime_; }
    SpecialBattleFrame *frame() const { return frame_; }
    bool holding_world() const { return _holding_world; }
    bool suspended() const { return _suspended; }
    const std::string &message() const { return _message; }

protected:
    void process(double dt) override;
    void notification(Notice notice) override;

private:
    void _lobby();
    void _check_lobby();
    bool lobby_is_open() const;
    void _enter(int64_t revision);
    void _fight();
    void _draw_battle();
    void _event(const CombatEvent &event);
    void _settle();
    void _leave();
    void _release_world();
    void _close();
    void record_presence();
    void drop_fight();

    ScreenHost *host_;
    NodeRef host_ref_;
    SealedMine runtime_;
    SpecialBattleFrame *frame_ = nullptr;
    Button *retry_button_ = nullptr;
    NodeRef lobby_box_;
    ScopedConnection link_;
    int64_t waves_ = 1;
    bool _holding_world = false;
    bool _suspended = false;
    bool _result_attempted = false;
    bool closing_ = false;
    double _presence_timer = 0.0;
    double _result_hold = 0.0;
    std::string _message;
};
