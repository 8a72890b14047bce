#pragma once
// The check-in prompt: an invisible node of the main screen that opens the daily check-in window by
// itself at a calm moment of ordinary play, while today's check-in can still be taken, and again
// 300 s of running time after each time it opened it. The WHAT'S NEW popup keeps its own opener
// (`patch_notes_ui::open_when_due`): while those notes are due the prompt waits, so the two never
// open in one moment. It looks once a second, through the tests of `decide` in their order.

#include "engine/node.h"

#include <cstdint>

class MainScreen;

namespace attendance_prompt {

inline constexpr double RETRY_SECONDS = 300;
inline constexpr int64_t FIRST_BOSS_STAGE = 2;

// What the prompt asks of the host at one second.
struct Moment {
    bool started = false;
    bool retry_reached = false;
    bool notes_due = false;
    bool can_claim = false;
    bool warming = false;
    int64_t highest_stage = 0;
    bool tutorial = false;
    bool window_open = false;
    bool screen_layer = false;
    bool special_fight = false;
    bool offline_pending = false;
};

enum class Opens { Nothing, Notes, CheckIn };

// What opens at this moment: `Notes` is left to the notes' own opener and moves no retry.
Opens decide(const Moment &m);
// The moment as the main screen stands now.
Moment moment(MainScreen &host, bool retry_reached);

} // namespace attendance_prompt

class AttendancePrompt : public Node {
public:
    static constexpr const char *NODE_NAME = "AttendancePrompt";

    explicit AttendancePrompt(MainScreen &host);
    double retry_at() const { return _retry_at; }
    static AttendancePrompt *setup(MainScreen &host);

protected:
    void process(double dt) override;

private:
    MainScreen *host;
    double _clock = 0;
    double _retry_at = 0;
};
