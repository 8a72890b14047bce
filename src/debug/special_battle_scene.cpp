/*
 * Runs a sandboxed copy of the game as a trial fight on a layer over the main screen. SceneStarter
 * waits for play to begin and calls open, which makes the copy, begins its stage and gives it to a
 * TrialScreen. From then on process ticks the trial and refreshes the frame, until quit releases
 * the world and the main fight. The main game and the trial are separate GameState objects, so
 * code here must pick the right one: holds go to the host's game, ticks and gauges to the trial.
 */
#include "debug/special_battle_scene.h"

#include "base/format.h"
#include "engine/tree.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "presentation/special_battle_frame.h"
#include "shell/atlas_main.h"
#include "ui/world_hold.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace special_battle_scene {

namespace {

// The trial's screen: it owns the sandboxed game, holds the world while it lives and ticks the
// trial in the simulation's fixed step.
class TrialScreen : public Control {
public:
    TrialScreen(AtlasMain &host, std::unique_ptr<GameState> trial)
        : Control(NODE), host_(&host), host_ref_(&host), trial_(std::move(trial)) {
        set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        set_mouse_filter(MouseFilter::Ignore);
        set_process(true);
        set_process_mode(ProcessMode::Always);
    }

    // The combat handler captures this screen, so the link is cut before any member it uses is
    // destroyed.
    ~TrialScreen() override { link_.disconnect(); }

    void start() {
        const int64_t stage = trial_->combat().stage > 0 ? trial_->combat().stage : 1;
        const ContentDB *db = trial_->data().get();
        if (db) {
            // The lookup takes an int, so a larger stage is capped at INT32_MAX instead of
            // changing value in the cast.
            const StageRecord row = db->stage(int(std::clamp<int64_t>(stage, 0, INT32_MAX)));
            waves_ = int64_t(json::list(*row, "waves").size());
            title_ = json::text(*row, "name");
        }
        // Covers both a missing database and a row without a name: stage 12 then reads "Stage 12".
        if (title_.empty())
            title_ = fill("Stage %d", {stage});
        world_hold::hold(host_, this);
        // The main fight stands still under the frame; its pause is ours to restore.
        if (host_->game())
            was_paused_ = host_->game()->hold_fight();
        frame_ = SpecialBattleFrame::attach(*host_, *this, trial_.get(), stage);
        frame_->add_quit([this] { quit(); }, QUIT, "Leave this trial");
        // Connected after the frame is attached, because the handler uses frame_ without a test.
        link_ =
            trial_->combat_event().connect([this](const CombatEvent &event) { frame_->route_event(event); });
        // waves_ stays 0 when no stage row was read, so the total is raised to 1 and the banner
        // reads "WAVE 1/1".
        frame_->set_banner(title_, fill("WAVE %d/%d", {1, std::max<int64_t>(1, waves_)}));
    }

    void quit() {
        if (quitting_)
            return;
        // Set before anything is released, so a second press cannot release the holds again, and
        // process stops ticking the trial.
        quitting_ = true;
        if (host_ref_.alive()) {
            if (host_->game())
                host_->game()->release_fight(was_paused_);
            world_hold::release(host_, this);
            host_->request_snapshot();
        }
        queue_free();
    }

protected:
    void process(double dt) override {
        if (!frame_ || quitting_)
            return;
        // A frame time that is not finite counts as 0, since it would otherwise stay in the
        // accumulator for good. A long frame counts as 0.25 seconds at most.
        const double frame = std::isfinite(dt) ? std::clamp(dt, 0.0, 0.25) : 0.0;
        if (host_ref_.alive())
            host_->count_toast_down(frame);
        accumulator_ += frame;
        // At most one step runs per frame, and time beyond it stays in the accumulator for later
        // frames. The slack lets a frame that falls just short still run its step: with half the
        // slack missing, the subtraction gives a small negative number, which max turns into 0.
        if (accumulator_ >= MainScreen::SIM_STEP - MainScreen::FRAME_SLACK) {
            accumulator_ = std::max(0.0, accumulator_ - MainScreen::SIM_STEP);
            trial_->tick(MainScreen::SIM_STEP);
        }
        const bool terminal = trial_->combat().terminal_started;
        const int64_t waves = std::max<int64_t>(1, waves_);
        // Keeps the number within the banner's total: with 5 waves, a wave of 0 shows as 1 and a
        // wave of 6 as 5.
        const int64_t wave = std::clamp<int64_t>(trial_->combat().wave, 1, waves);
        frame_->set_banner(title_, terminal ? std::string("BOSS") : fill("WAVE %d/%d", {wave, waves}));
        // The wave gauges are the fallback for when set_guardian_gauges returns false.
        if (!frame_->set_guardian_gauges(trial_.get()))
            frame_->set_wave_gauges(trial_.get(), waves);
        frame_->push();
        frame_->refresh();
    }

private:
    AtlasMain *host_;
    // Tells whether the host still exists; process and quit ask it before they use the raw
    // pointer.
    NodeRef host_ref_;
    std::unique_ptr<GameState> trial_;
    SpecialBattleFrame *frame_ = nullptr;
    ScopedConnection link_;
    std::string title_;
    int64_t waves_ = 0;
    double accumulator_ = 0.0;
    // What hold_fight returned at the start; quit passes it back so that a fight already paused
    // stays paused.
    bool was_paused_ = false;
    bool quitting_ = false;
};

} // namespace

Control *open(AtlasMain &host) {
    // The trial screen carries NODE as its own name, so finding it means a trial is already open
    // and a second one is refused.
    if (!host.game() || host.game()->state().empty() || host.find_child(NODE))
        return nullptr;
    std::unique_ptr<GameState> trial = host.game()->make_preview();
    const int64_t stage = std::max<int64_t>(1, host.game()->combat().stage);
    // The stage begins on the copy before the screen exists, because start reads the stage from
    // the trial's combat.
    trial->begin_stage(stage);
    auto *screen = host.add(std::make_unique<TrialScreen>(host, std::move(trial)));
    if (screen)
        screen->start();
    return screen;
}

// Waits for play to begin (making a character on a new data folder, as its AWAKEN would), then
// opens the trial once.
class SceneStarter : public Node {
public:
    explicit SceneStarter(AtlasMain &host) : Node("SpecialBattleSceneStarter"), host_(&host) {
        set_process(true);
        set_process_mode(ProcessMode::Always);
    }

protected:
    void process(double /*dt*/) override {
        if (host_->started() && host_->game() && !host_->game()->state().empty()) {
            // The result is not looked at: the starter frees itself either way, so a refused trial
            // is not tried again.
            open(*host_);
            queue_free();
            return;
        }
        if (auto *awaken = dynamic_cast<Button *>(host_->find("AWAKEN"));
            awaken && awaken->is_visible_in_tree())
            awaken->pressed.emit();
    }

private:
    AtlasMain *host_;
};

void dress(AtlasMain &host) {
    host.add(std::make_unique<SceneStarter>(host));
}

} // namespace special_battle_scene
