/*
 * Decides at most once a second of running time whether the daily check-in window may open by
 * itself, and opens it. `moment` copies the host's present condition into a plain struct, `decide`
 * judges that struct without touching the host, and `process` joins the two and alone moves the
 * retry time.
 */
#include "shell/attendance_prompt.h"

#include "game/game_state.h"
#include "quests/attendance.h"
#include "screens/shop/patch_notes_ui.h"
#include "shell/main_screen.h"
#include "ui/hud_gate.h"
#include "ui/screen_registry.h"

#include <cmath>

namespace attendance_prompt {

Opens decide(const Moment &m) {
    if (!m.started || !m.retry_reached)
        return Opens::Nothing;
    if (!m.notes_due && !m.can_claim)
        return Opens::Nothing;
    if (m.warming || m.highest_stage < FIRST_BOSS_STAGE || m.tutorial || m.window_open || m.screen_layer ||
        m.special_fight || m.offline_pending)
        return Opens::Nothing;
    // With both due the notes win; `process` then neither opens anything nor moves `_retry_at`, so
    // the check-in is considered again at the next second.
    return m.notes_due ? Opens::Notes : Opens::CheckIn;
}

Moment moment(MainScreen &host, bool retry_reached) {
    Moment m;
    const GameState *game = host.game();
    // The defaults have `started` false, so without a game `decide` answers Nothing.
    if (!game)
        return m;
    const Dict &state = game->state();
    m.started = host.started();
    m.retry_reached = retry_reached;
    m.notes_due = patch_notes_ui::due(host);
    m.can_claim = attendance::can_claim(*game);
    m.warming = host.warming_pages();
    m.highest_stage = json::whole(state, "highest_stage", 0);
    m.tutorial = host.tutorial_running();
    const Control *overlay = host.overlay();
    m.window_open = overlay && overlay->is_visible();
    m.screen_layer = hud_gate::screen_layer_open(&host);
    m.special_fight = hud_gate::special_fight(&host);
    m.offline_pending = !json::rec(state, "offline_pending").empty();
    return m;
}

} // namespace attendance_prompt

AttendancePrompt::AttendancePrompt(MainScreen &main) : Node(NODE_NAME), host(&main) {
    set_process(true);
}

AttendancePrompt *AttendancePrompt::setup(MainScreen &main) {
    if (auto *up = dynamic_cast<AttendancePrompt *>(main.find_child(NODE_NAME)))
        return up;
    return main.add(std::make_unique<AttendancePrompt>(main));
}

void AttendancePrompt::process(double dt) {
    const double before = _clock;
    // A negative, NaN or infinite step adds nothing, so the clock never runs back.
    _clock += std::isfinite(dt) ? std::max(0.0, dt) : 0.0;
    // Goes on only when a whole second is crossed: 4.98 to 5.01 does, 5.01 to 5.03 does not.
    if (std::floor(_clock) == std::floor(before))
        return;
    const GameState *game = host->game();
    if (!game || game->state().empty())
        return;
    using attendance_prompt::Opens;
    if (attendance_prompt::decide(attendance_prompt::moment(*host, _clock >= _retry_at)) != Opens::CheckIn)
        return;
    _retry_at = _clock + attendance_prompt::RETRY_SECONDS;
    screen_registry::open(*host, "attendance");
}
