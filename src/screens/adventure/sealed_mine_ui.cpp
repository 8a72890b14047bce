/*
 * Runs the daily trial from lobby to result on a single node. `open` puts the node on the host and
 * `_lobby` builds a modal window from the runtime's snapshot, whose buttons send back the revision
 * they were drawn with. `_enter` begins the run, takes the world hold and passes on to `_fight`;
 * from there `step` advances the trial, redraws it and calls `_settle` once the result has been on
 * screen long enough. Combat events arrive through `link_` in `_event`, which feeds the frame and
 * picks a sound. `_holding_world` tells the two phases apart: while it is true, closing means
 * leaving the run, and a settlement that succeeds clears it before the lobby returns.
 */
#include "screens/adventure/sealed_mine_ui.h"

#include "adventure/sealed_mine_trial.h"
#include "base/format.h"
#include "base/log.h"
#include "combat/combat_state.h"
#include "engine/containers.h"
#include "engine/text_layout.h"
#include "engine/thread_load.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "presentation/battle_view.h"
#include "presentation/boss_skill_fx.h"
#include "presentation/special_battle_frame.h"
#include "screens/adventure/adventure_story_map.h"
#include "screens/growth/growth_panel.h"
#include "ui/dungeon_kit.h"
#include "ui/help_sheet.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/proto_audio.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/world_hold.h"

#include <algorithm>
#include <cmath>

namespace {

namespace dk = dungeon_kit;

// The cue of a cast: ice by its element, the rest by the skill.
std::string vault_skill_cue(const SkillEvent &skill) {
    // Tested before the table, so an ice cast of `skill_01` sounds as "ice" and not as "fire".
    if (skill.element == "ice")
        return "ice";
    static constexpr std::pair<std::string_view, std::string_view> CUES[] = {
        {"skill_19", "blade_hit"}, {"skill_01", "fire"},    {"skill_03", "shield"},
        {"skill_04", "interrupt"}, {"skill_05", "cleanse"}, {"skill_06", "summon"},
    };
    for (const auto &[id, cue] : CUES)
        if (skill.id == id)
            return std::string(cue);
    // Ids outside the table share the sound of `skill_01`.
    return "fire";
}

// The cue of a foe's blow by what it fights as.
std::string vault_role_cue(const Enemy &foe) {
    // Comes before the kind, so a boss of kind Tank gives "boss_impact" and not "stone_impact".
    if (foe.boss)
        return "boss_impact";
    // A combat role overrides the type: a Fast foe that fights as Ranged gives "lantern_cast".
    const EnemyKind kind = foe.combat_role.value_or(foe.type);
    switch (kind) {
    case EnemyKind::Fast:
        return "hound_bite";
    case EnemyKind::Tank:
        return "stone_impact";
    case EnemyKind::Ranged:
        return "lantern_cast";
    default:
        return "bone_step";
    }
}

// A map that is parked or waiting to be freed does not count, so `open` navigates to the map in
// that case too.
bool vault_map_open(ScreenHost &host) {
    for (Node *child : host.children())
        if (auto *map = dynamic_cast<AdventureStoryMap *>(child);
            map && !map->parked() && !map->queued_for_freeing())
            return true;
    return false;
}

} // namespace

// Skips a screen that is closing or queued for freeing. Such a node can still be among the host's
// children for a while, and returning it would hand the caller a screen about to vanish.
SealedMineScreen *SealedMineScreen::on(ScreenHost &host) {
    for (Node *child : host.children())
        if (auto *screen = dynamic_cast<SealedMineScreen *>(child);
            screen && !screen->queued_for_freeing() && !screen->closing_)
            return screen;
    return nullptr;
}

SealedMineScreen *SealedMineScreen::open(ScreenHost &host) {
    if (SealedMineScreen *open = on(host))
        return open;
    // Without a game there is nothing to take a snapshot of, so no node is made and the caller
    // gets null.
    if (!host.session().game())
        return nullptr;
    // The map lies beneath the mine, so the system notifications reach it.
    if (!vault_map_open(host) && host.session().started())
        host.routes()._navigate(ROUTE_MAP);
    auto *screen = host.add(std::make_unique<SealedMineScreen>(host));
    // The mark is a plain pointer to this node, which is why both `_close` and the Exiting notice
    // set it back to null.
    host.routes().set_host_mark(META, screen);
    screen->_lobby();
    return screen;
}

// Starts hidden because the lobby is drawn in the host's modal window; the node itself shows only
// during a fight. It then covers the full rectangle and stops the mouse, so input does not reach
// the screens below.
SealedMineScreen::SealedMineScreen(ScreenHost &host) : Control(NODE), host_(&host), host_ref_(&host) {
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_z_index(Z);
    set_mouse_filter(MouseFilter::Stop);
    set_visible(false);
    set_process(true);
    set_process_mode(ProcessMode::Always);
}

// The handler behind `link_` captures `this` directly, unlike the button callbacks that go through
// a `NodeRef`, so it must not outlive the screen.
SealedMineScreen::~SealedMineScreen() {
    link_.disconnect();
}

bool SealedMineScreen::lobby_is_open() const {
    const Node *box = lobby_box_.get();
    return box && box->inside_tree() && !box->queued_for_freeing();
}

// Rebuilds the lobby from nothing each time, so it also serves as the refresh after a claim, a
// recovery, a refused entry or a settled run.
void SealedMineScreen::_lobby() {
    ScreenHost &host = *host_;
    GameState *game = host.session().game();
    set_visible(false);
    // Destroys what is left of the fight, which is why the plain pointers to the frame and the
    // retry button are cleared right after.
    while (child_count() > 0)
        remove_child(child(-1)).reset();
    frame_ = nullptr;
    retry_button_ = nullptr;
    if (!game)
        return;
    const Dict view = runtime_.snapshot(*game);
    const bool ok = json::flag(view, "ok");
    const std::string status = json::text(view, "status");

    dk::Lobby lobby = dk::lobby_page(host, "SEALED MINE", WINDOW, BACKDROP, dk::DIM);
    VBoxContainer &box = *lobby.box;
    lobby_box_ = NodeRef(&box);
    if (Control *layer = host.modals().overlay())
        layer->set_meta("sealed_vault", NODE);
    NodeRef self(this);
    // The check is deferred so that it sees the final state: if another lobby box has taken this
    // one's place by then, `_check_lobby` finds it open and does nothing. If none has, the player
    // dismissed the window and the screen closes.
    box.exited.connect([self] {
        auto *screen = self.as<SealedMineScreen>();
        if (screen && screen->tree())
            screen->tree()->defer(screen, [self] {
                if (auto *s = self.as<SealedMineScreen>())
                    s->_check_lobby();
            });
    });

    ScreenHost *h = &host;
    // Captures the host instead of this screen, because the screen may have closed while the help
    // was showing and `open` then makes a new one.
    help_sheet::button(host, box, "sealed_mine", [h] { SealedMineScreen::open(*h); });
    auto note = widgets::label(host.kit(), HELP_TEXT, ui_kit::FONT_BADGE);
    note->set_name("WindowHelpNote");
    note->set_visible(false);
    box.add(std::move(note));
    // Needs `ok` as well, so a failed snapshot is not announced as a finished day.
    const bool done = ok && status == "claimed";
    if (Label *purpose =
            dk::pinned_note(host, done ? "Done for today. The seal reopens tomorrow."
                                       : "Daily trial: a victory gives Soul Splinters to enhance "
                                         "your gear."))
        purpose->set_name("MinePurpose");

    dk::scene_panel(box, dk::Icon(GATE_ART), {}, 0, 300, "MineScene");
    VBoxContainer *card = dk::card_column(box, "MineInfoCard");
    HBoxContainer *chips = dk::centered_row(*card, "MineChips");
    chips->add(dk::info_chip(host, "", fill("Stage %d", {json::whole(view, "stage", sealed_mine::STAGE)})));
    chips->add(dk::info_chip(host, "", "Waves + guardian"));

    const auto status_line = [&](const std::string &text) {
        auto line = widgets::label(host.kit(), text, ui_kit::FONT_BODY);
        line->set_name("MineStatus");
        line->set_autowrap(TextWrap::Word);
        line->set_horizontal_alignment(TextAlign::Center);
        box.add(std::move(line));
    };
    // A failed snapshot shows just its message: no reward, no action button. The close button
    // below is still wired.
    if (!ok) {
        status_line(json::text(view, "message"));
    } else {
        HBoxContainer *rewards = dk::centered_row(box, "MineRewards");
        auto reward = dk::info_chip(
            host, REWARD_ART, growth_panel::wallet_number(game, double(json::whole(view, "reward_iron"))),
            ui_kit::BONE, "DAILY REWARD");
        reward->set_name("MineRewardChip");
        if (done)
            reward->set_modulate(Color{0.5f, 0.5f, 0.5f, 1.0f});
        rewards->add(std::move(reward));
        auto entry = dk::info_chip(host, "", "FREE", ui_kit::BONE, "ENTRY");
        entry->set_name("MineEntryChip");
        rewards->add(std::move(entry));

        const bool unlocked = json::flag(view, "unlocked");
        // Copied into the button callbacks, so `begin`, `claim` and `recover_interrupted` receive
        // the revision this lobby displayed, not one read at the moment of the press.
        const int64_t revision = json::whole(view, "revision");
        const int64_t attempts = json::whole(view, "attempts");
        std::string line;
        // The lock is tested first, then the count: 0 attempts reads "The seal is open.", 2
        // attempts reads "Attempt 2 ended. Enter again any time."
        if (status == "ready")
            line = !unlocked      ? "Defeat the Stage 5 boss to open this seal."
                   : attempts < 1 ? "The seal is open."
                                  : fill("Attempt %d ended. Enter again any time.", {attempts});
        else if (status == "active")
            line = "An unfinished attempt was interrupted. No reward was earned.";
        else if (status == "claimable")
            line = "Sentry defeated · reward ready";
        else
            line = "Done for today. The seal reopens tomorrow.";
        status_line(line);
        // Outcome of the last action, left in `_message` by whichever method led back here. It
        // stays until another action replaces it or a run starts.
        if (!_message.empty() && status != "claimable") {
            auto message = widgets::label(host.kit(), _message, ui_kit::FONT_BODY, ui_kit::GOLD);
            message->set_name("MineMessage");
            message->set_autowrap(TextWrap::Word);
            message->set_horizontal_alignment(TextAlign::Center);
            box.add(std::move(message));
        }

        HBoxContainer *actions = dk::centered_row(box, "MineActions");
        if (status == "ready") {
            actions->add(dk::enter_plate(
                host, "ENTER", "",
                [self, revision] {
                    if (auto *s = self.as<SealedMineScreen>())
                        s->_enter(revision);
                },
                true, "EnterSealedMine", !unlocked));
        } else if (status == "active" || status == "claimable") {
            // One plate serves both states; the flag is captured so that the press does what the
            // label said.
            const bool claim = status == "claimable";
            actions->add(dk::enter_plate(
                host, claim ? "CLAIM" : "RECOVER", "",
                [self, revision, claim] {
                    auto *s = self.as<SealedMineScreen>();
                    if (!s || !s->host_->session().game())
                        return;
                    // The game is fetched again on the press, since the session may have changed
                    // after the lobby was drawn.
                    GameState &g = *s->host_->session().game();
                    const Dict r =
                        claim ? s->runtime_.claim(g, revision) : s->runtime_.recover_interrupted(g, revision);
                    // The message must be stored before the rebuild that displays it. The rebuild
                    // also takes a new snapshot, so the next button carries the new revision.
                    s->_message = json::text(r, "message");
                    s->_lobby();
                },
                true, claim ? "ClaimSealedMine" : "RecoverSealedMine"));
        }
    }
    if (Button *close = host.modals().modal_close()) {
        close->set_name("CloseSealedMine");
        // The stock handlers are dropped so that the press runs `_close`, which shuts the window
        // itself and also clears the host mark and frees the screen.
        close->pressed.disconnect_all();
        close->pressed.connect([self] {
            if (auto *s = self.as<SealedMineScreen>())
                s->_close();
        });
    }
}

// Closes the screen once its window is gone. The hold is tested because `_enter` closes the lobby
// on purpose, and that must not end the run it has just begun.
void SealedMineScreen::_check_lobby() {
    if (queued_for_freeing() || closing_ || _holding_world || lobby_is_open())
        return;
    _close();
}

void SealedMineScreen::_enter(int64_t revision) {
    ScreenHost &host = *host_;
    GameState *game = host.session().game();
    if (!game)
        return;
    // Refused before `begin`, so no attempt is started while a story passage is on.
    if (host.routes().story_scene_active()) {
        _message = "Finish the current story passage before entering.";
        _lobby();
        return;
    }
    const Dict r = runtime_.begin(*game, revision);
    if (!json::flag(r, "ok")) {
        _message = json::text(r, "message");
        _lobby();
        return;
    }
    world_hold::hold(&host, this);
    // Set before the modal is closed below: the closing box triggers `_check_lobby`, which would
    // otherwise take it for a dismissal and close the screen.
    _holding_world = true;
    if (lobby_is_open())
        host.modals()._close_modal();
    lobby_box_ = NodeRef();
    if (ProtoAudio *audio = host.feedback().audio_mixer())
        audio->set_context(MUSIC);
    // Clears what the previous run left. With `_result_attempted` still true, `step` would not
    // settle the new run by itself.
    _result_attempted = false;
    _result_hold = 0.0;
    _presence_timer = 0.0;
    _message.clear();
    _fight();
}

// Needs a trial in the runtime, so it is called only after `begin` has succeeded.
void SealedMineScreen::_fight() {
    ScreenHost &host = *host_;
    SealedMineTrial *trial = runtime_.trial().get();
    while (child_count() > 0)
        remove_child(child(-1)).reset();
    set_visible(true);
    if (const ContentDB *db = host.session().db()) {
        const StageRecord row = db->stage(int(std::clamp<int64_t>(trial->combat().stage, 0, INT32_MAX)));
        // At least 1, so that the range 1 to `waves_` used for the banner in `_draw_battle` is
        // valid even when the stage lists no waves.
        waves_ = std::max<int64_t>(1, int64_t(json::list(*row, "waves").size()));
    }
    frame_ = SpecialBattleFrame::attach(host, *this, trial, VAULT_STAGE, VAULT_REGION);
    // The battle sounds are chosen in `_event` instead.
    frame_->play_audio = false;
    if (frame_->battle)
        frame_->battle->set_name("MineBattle");
    NodeRef self(this);
    frame_->add_quit(
        [self] {
            if (auto *s = self.as<SealedMineScreen>())
                s->_leave();
        },
        "LeaveSealedMine");
    auto retry = widgets::small_button(
        host.kit(), "RETRY SAVE",
        [self] {
            if (auto *s = self.as<SealedMineScreen>())
                s->_settle();
        },
        true, 0, 40);
    retry->set_name("RetryMineResult");
    // Appears only when a settlement fails; its press runs `_settle` again on the same finished
    // trial.
    retry->set_visible(false);
    retry_button_ = frame_->strip ? frame_->strip->add(std::move(retry)) : frame_->add(std::move(retry));
    link_ = trial->combat_event().connect([this](const CombatEvent &event) { _event(event); });
    // A weak pointer, so the effects do not prolong the trial's life.
    if (auto *fx = dynamic_cast<BossSkillFx *>(host.find_child("BossSkillFx")))
        fx->watch(std::weak_ptr<GameState>(runtime_.trial()), frame_->battle);
    // Fills the banner and gauges at once instead of leaving them blank until the first `step`.
    _draw_battle();
}

void SealedMineScreen::process(double dt) {
    step(dt);
}

void SealedMineScreen::step(double dt) {
    if (!_holding_world || _suspended || !runtime_.trial() || !frame_ || !host_ref_.alive())
        return;
    // A time that is not finite counts as 0, and a long stall is cut: after a 2 second hitch the
    // trial advances by 0.25 seconds.
    const double frame_time = std::isfinite(dt) ? std::clamp(dt, 0.0, LONGEST_FRAME) : 0.0;
    _presence_timer += frame_time;
    if (_presence_timer >= PRESENCE_EVERY) {
        _presence_timer = 0.0;
        record_presence();
    }
    SealedMineTrial &trial = *runtime_.trial();
    trial.tick(frame_time);
    _draw_battle();
    // The hold adds up the clamped frame times, so even at the longest frame it takes seven
    // frames: six give 1.5 seconds, the seventh 1.75, which passes 1.7.
    if (!trial.terminal_result().empty() && !_result_attempted) {
        _result_hold += frame_time;
        if (_result_hold >= RESULT_HOLD) {
            _result_hold = 0.0;
            // Set before settling, so a failed save is not retried every frame; from then on it is
            // up to the retry button. `trial` must not be used after the call, as settling may end
            // it.
            _result_attempted = true;
            _settle();
        }
    }
}

void SealedMineScreen::_draw_battle() {
    SealedMineTrial *trial = runtime_.trial().get();
    if (!frame_ || !trial)
        return;
    const CombatState &c = trial->combat();
    // -1 stands for a guardian that has not appeared. The floor at 0 below keeps the two apart:
    // with a limit of 60 and 61.5 elapsed the frame gets 0, not -1.5.
    double remaining = -1.0;
    if (c.terminal_started) {
        remaining = std::max(0.0, trial->stage_boss_time_limit() - c.terminal_elapsed);
        frame_->set_banner(BANNER, "BOSS");
        frame_->set_guardian_gauges(trial);
    } else {
        // The wave is kept within the known count: wave 0 shows as 1, and wave 6 of 5 shows as
        // "WAVE 5/5".
        frame_->set_banner(BANNER, fill("WAVE %d/%d", {std::clamp<int64_t>(c.wave, 1, waves_), waves_}));
        frame_->set_wave_gauges(trial, waves_);
    }
    // The setting is read from the trial's own state, not from the session's game.
    frame_->push(
        Dict{{"boss_time_remaining", remaining},
             {"low_effects", json::flag(json::rec(trial->state().view(), "settings"), "low_effects")}});
    frame_->refresh();
}

void SealedMineScreen::_event(const CombatEvent &event) {
    if (!frame_)
        return;
    // The frame gets every event, including those that lead to no sound below.
    frame_->route_event(event);
    SealedMineTrial *trial = runtime_.trial().get();
    std::string cue;
    if (const auto *skill = std::get_if<SkillEvent>(&event)) {
        cue = vault_skill_cue(*skill);
    } else if (std::holds_alternative<NormalAttackContactEvent>(event)) {
        cue = "blade_hit";
    } else if (std::holds_alternative<TelegraphEvent>(event)) {
        cue = "boss_bell";
    } else if (const auto *hit = std::get_if<HitEvent>(&event)) {
        if (hit->is_hero()) {
            // Stays null when no foe in the fight has that uid any more; the hit then gives
            // "hero_hurt" and no attack is played.
            const Enemy *source = nullptr;
            if (trial)
                for (const Enemy &e : trial->combat().enemies)
                    if (e.uid == hit->source_uid)
                        source = &e;
            if (source && frame_->battle)
                frame_->battle->play_enemy_attack(source->uid);
            // Hits that belong to an attack or a skill stay silent, since the contact or the cast
            // has its own cue. What remains is the minion's blow, known by its dark element, or
            // else a plain "blade_hit".
            cue = source ? vault_role_cue(*source) : "hero_hurt";
        } else if (hit->normal_action_uid.empty() && hit->skill_action_uid.empty()) {
            const bool minion = hit->element == "dark" && trial && !trial->combat().minion.empty();
            if (minion && frame_->battle)
                frame_->battle->play_minion_attack();
            cue = minion ? "wraith_hit" : "blade_hit";
        }
    } else if (const auto *death = std::get_if<DeathEvent>(&event); death && !death->is_hero) {
        cue = "enemy_death";
    }
    if (ProtoAudio *audio = host_ref_.alive() ? host_->feedback().audio_mixer() : nullptr;
        audio && !cue.empty())
        audio->play_sound(cue);
}

// Reached from the end of the hold, the retry button and `_leave`. On failure the trial, its
// connection and the world hold all stay as they were, so it can simply be called again.
void SealedMineScreen::_settle() {
    GameState *game = host_ref_.alive() ? host_->session().game() : nullptr;
    if (!runtime_.trial() || !game)
        return;
    // Kept alive until the connection to it is cut.
    const std::shared_ptr<SealedMineTrial> keep = runtime_.trial();
    const Dict r = runtime_.settle(*game);
    _message = json::text(r, "message");
    if (!json::flag(r, "ok")) {
        if (retry_button_)
            retry_button_->set_visible(true);
        return;
    }
    link_.disconnect();
    // The hold goes first, so that closing the new lobby really closes the screen instead of
    // leading to `_leave`.
    _release_world();
    _lobby();
}

void SealedMineScreen::_leave() {
    GameState *game = host_ref_.alive() ? host_->session().game() : nullptr;
    if (!runtime_.trial() || !game) {
        _close();
        return;
    }
    runtime_.trial()->abandon();
    // Stops `step` from settling a second time if the save below fails and the frame stays up.
    _result_attempted = true;
    _settle();
}

// The flag makes a second call harmless, and it is cleared even when the host is already gone.
void SealedMineScreen::_release_world() {
    if (!_holding_world)
        return;
    _holding_world = false;
    if (!host_ref_.alive())
        return;
    ScreenHost &host = *host_;
    if (ProtoAudio *audio = host.feedback().audio_mixer())
        audio->set_context("");
    world_hold::release(&host, this);
    host.session().request_snapshot();
    host.session()._update_hud();
}

// During a run this does not remove the screen: it leaves the run, and a successful settlement
// ends in the lobby.
void SealedMineScreen::_close() {
    if (_holding_world) {
        _leave();
        return;
    }
    if (closing_)
        return;
    // Set before the modal closes, so the check which that sets off finds the screen closing
    // already and `on` stops returning it.
    closing_ = true;
    if (host_ref_.alive()) {
        ScreenHost &host = *host_;
        if (lobby_is_open())
            host.modals()._close_modal();
        host.routes().set_host_mark(META, nullptr);
        // The map under the lobby still calls out the door of a seal that was claimed meanwhile.
        if (AdventureStoryMap *map = AdventureStoryMap::on(host))
            map->rebuild_if_changed();
    }
    queue_free();
}

void SealedMineScreen::record_presence() {
    if (host_ref_.alive() && host_->session().game())
        host_->session().game()->record_foreground_presence();
}

// Handles notices only during a run; in the lobby it returns false and the host deals with them.
bool SealedMineScreen::handle_notification(Notice notice) {
    if (!_holding_world || !host_ref_.alive())
        return false;
    ScreenHost &host = *host_;
    switch (notice) {
    case Notice::BackRequest:
        _leave();
        return true;
    case Notice::AppPaused: {
        // Stops `step` entirely, so neither the fight nor the result's hold moves on while the app
        // is in the background.
        _suspended = true;
        record_presence();
        // The attempt is saved "active": if the app ends now, the next start offers recovery.
        if (GameState *game = host.session().game()) {
            const Dict saved = game->save_game();
            if (!json::flag(saved, "ok"))
                log_line::error("MORVANE_SAVE", "save on pause failed: " + json::text(saved, "message"));
        }
        if (ProtoAudio *audio = host.feedback().audio_mixer())
            audio->suspend(true);
        return true;
    }
    case Notice::AppResumed:
        _suspended = false;
        record_presence();
        if (ProtoAudio *audio = host.feedback().audio_mixer())
            audio->suspend(false);
        return true;
    case Notice::CloseRequest:
        // Abandons and settles the run first. The hold still being set afterwards is the sign that
        // the settlement failed.
        _leave();
        if (_holding_world) {
            // The result is not on disk yet: the app stays open for "RETRY SAVE", and an app the
            // system ends now offers recovery at the next start.
            log_line::error("MORVANE_SAVE", "close held: " + _message);
            return true;
        }
        record_presence();
        if (tree())
            thread_load::quit(*tree());
        return true;
    default:
        return false;
    }
}

// Covers a screen taken out of the tree without `_close`. It frees the world directly and not
// through `_release_world`, so no snapshot or HUD update is asked of a host that may be shutting
// down. The run is not settled here.
void SealedMineScreen::notification(Notice notice) {
    Control::notification(notice);
    if (notice != Notice::Exiting || !host_ref_.alive())
        return;
    link_.disconnect();
    host_->routes().set_host_mark(META, nullptr);
    if (_holding_world) {
        _holding_world = false;
        world_hold::release(host_, this);
    }
}
