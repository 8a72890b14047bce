/*
 * Plays a chapter, a tale or an errand as a full-screen layer: typed dialogue, then a fight run in
 * a separate trial game, then closing lines and a result sheet. The `play` functions fill `ch_`
 * and call `build` before `start_lines`, which writes into the nodes made there. `step` types the
 * lines and ticks the fight, while `lines_done` moves from one phase to the next; a tale has no
 * fight and goes from Intro to Done. An ending copies what the next window needs, calls `close` to
 * release the held world, and then opens that window.
 */
#include "screens/trials/morvane_chronicle_player.h"

#include "base/big_number.h"
#include "base/format.h"
#include "combat/battle_snapshot.h"
#include "combat/combat_state.h"
#include "engine/containers.h"
#include "engine/input.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "presentation/actor_portrait.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/battle_view_leaf.h"
#include "presentation/boss_skill_fx.h"
#include "presentation/special_battle_frame.h"
#include "screens/trials/morvane_chronicle_ui.h"
#include "screens/trials/raven_errands_ui.h"
#include "trials/chronicle_trial.h"
#include "trials/morvane_chronicle.h"
#include "ui/host_battle.h"
#include "ui/host_feedback.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/reward_reveal.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/world_hold.h"

#include <algorithm>
#include <cmath>

namespace mc = morvane_chronicle;

namespace {

// The arena band starts this far below the top edge; its height is the share below of the whole
// player's height.
constexpr float PLAYER_BAND_TOP = 120.0f;
constexpr float PLAYER_BAND_SHARE = 0.42f;
constexpr float PLAYER_PANEL_H = 260.0f;
constexpr float PLAYER_FIGURE_H = 150.0f;
// Distance from the arena's bottom edge up to the line the figures stand on.
constexpr float PLAYER_GROUND = 34.0f;
// Distance of a figure's centre from its own side of the arena.
constexpr float PLAYER_FIGURE_SIDE = 120.0f;
// The most time, in seconds, that one step may advance. After a stall of 2 seconds the dialogue
// and the fight move on by 0.25.
constexpr double PLAYER_STEP_CAP = 0.25;
constexpr float PLAYER_PROMPT_W = 560.0f;

// The figures of the dialogue: the hero on the left, the speaker on the right.
class PlayerActors : public Control {
public:
    PlayerActors() : Control("ChronicleActors") { set_mouse_filter(MouseFilter::Ignore); }
    TextureRef hero;
    TextureRef other;
    bool other_flip = false;
    float other_scale = 1.0f;

protected:
    void draw(Canvas &canvas) override {
        const Vec2 s = size();
        const float ground = s.y - PLAYER_GROUND;
        // Draws one figure standing on the ground line, with its width taken from the texture's
        // proportions: a 200 by 300 texture at scale 1 is drawn 100 by 150. A larger scale grows
        // upward from the ground. A missing or zero-height texture is skipped, which also avoids
        // dividing by zero.
        auto figure = [&](const TextureRef &t, float centre_x, float scale, bool flip) {
            if (!t || t->height() <= 0)
                return;
            const float h = PLAYER_FIGURE_H * scale;
            const float w = h * float(t->width()) / float(t->height());
            Rect2 dest{Vec2{centre_x - w / 2.0f, ground - h}, Vec2{w, h}};
            // A negative width mirrors the texture, so the start moves to the right edge to cover
            // the same area: x 50 with width 100 becomes x 150 with width -100.
            if (flip) {
                dest.position.x += w;
                dest.size.x = -w;
            }
            canvas.draw_texture_rect(t, dest);
        };
        figure(hero, PLAYER_FIGURE_SIDE, 1.0f, false);
        figure(other, s.x - PLAYER_FIGURE_SIDE, other_scale, other_flip);
    }
};

// The typed share of `text`, never cutting a character in two.
std::string player_typed(const std::string &text, double share) {
    // The share counts bytes, and the loop steps back while the cut lies on a UTF-8 continuation
    // byte. For "aé", three bytes, a share of 0.7 cuts at 2, inside the é, and steps back to 1,
    // giving "a". A cut at the full length is not tested, as no byte stands there.
    size_t cut = size_t(std::floor(double(text.size()) * std::clamp(share, 0.0, 1.0)));
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

} // namespace

// Returns null without a game. Otherwise the host owns the player and the result is a plain
// pointer. An empty intro is passed over at once, so on return the fight may already be running,
// or the player closing because it could not begin.
ChroniclePlayer *ChroniclePlayer::play(ScreenHost &host, std::string_view diff, int64_t n) {
    GameState *game = host.session().game();
    if (!game)
        return nullptr;
    auto made = std::make_unique<ChroniclePlayer>(host);
    made->diff_ = std::string(diff);
    made->n_ = n;
    made->ch_ = mc::chapter(mc::doc(*game), n);
    ChroniclePlayer *player = host.add(std::move(made));
    player->build();
    player->start_lines(player->ch_.intro, Phase::Intro);
    return player;
}

ChroniclePlayer *ChroniclePlayer::play_tale(ScreenHost &host, std::string_view id, int64_t n) {
    GameState *game = host.session().game();
    if (!game)
        return nullptr;
    auto made = std::make_unique<ChroniclePlayer>(host);
    made->tale_id_ = std::string(id);
    made->n_ = n;
    // A tale has no chapter record of its own, so one is filled here with what the dialogue needs:
    // stage, lines, number and a figure.
    const mc::Tale &tale = mc::tale(mc::doc(*game), id);
    ChronicleChapter &ch = made->ch_;
    ch.arena_stage = mc::tale_stage(id);
    // Chapters count from 1, so chapter 3 is index 2. A number out of range leaves the intro
    // empty, and the player then goes straight to `finish_tale`.
    if (n >= 1 && n <= int64_t(tale.chapters.size()))
        ch.intro = tale.chapters[size_t(n - 1)].lines;
    ch.local = n;
    // Gives `speaker` an enemy to show if a line is spoken by "foe".
    ch.roster = {"enemy_01"};
    ChroniclePlayer *player = host.add(std::move(made));
    player->build();
    player->start_lines(player->ch_.intro, Phase::Intro);
    return player;
}

ChroniclePlayer *ChroniclePlayer::play_errand(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return nullptr;
    // Looked up before the player is made, so with no errand open a toast is shown and the world
    // is not held.
    const raven_errands::Errand *e = raven_errands::current(raven_errands::doc(*game), game->state());
    if (!e) {
        host.feedback()._toast_message(raven_errands::NONE_OPEN);
        return nullptr;
    }
    auto made = std::make_unique<ChroniclePlayer>(host);
    made->errand_ = true;
    made->n_ = e->n;
    // Enough for the intro; `start_battle` replaces it with the chapter that `begin` returns.
    made->ch_ = raven_errands::chapter(*e, raven_errands::title(host.session().db(), *e));
    ChroniclePlayer *player = host.add(std::move(made));
    player->build();
    player->start_lines(player->ch_.intro, Phase::Intro);
    return player;
}

// `host_` is used for direct calls, while `host_ref_` can tell whether the host still exists. The
// teardown code asks the second before it uses the first.
ChroniclePlayer::ChroniclePlayer(ScreenHost &host)
    : Control(morvane_chronicle_player::NODE), host_(&host), host_ref_(&host) {}

// A player destroyed without going through `close` must still drop its listener on the trial.
ChroniclePlayer::~ChroniclePlayer() {
    events_.disconnect();
}

void ChroniclePlayer::build() {
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // Stops presses from falling through to the screens beneath; `Always` below keeps the player
    // stepping while the tree is paused.
    set_mouse_filter(MouseFilter::Stop);
    set_z_index(Z);
    set_process(true);
    set_process_mode(ProcessMode::Always);
    // The hold is registered under this player, and `release` must pass the same pair. `held_`
    // records that there is a hold to give back.
    world_hold::hold(host_, this);
    held_ = true;
    music(true);

    backdrop_ = make_child<ColorRect>("ChronicleBackdrop", Color(0, 0, 0, 1));
    backdrop_->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    backdrop_->set_mouse_filter(MouseFilter::Ignore);

    arena_ = add(std::make_unique<SpecialBattleField>("ChronicleArena"));
    // The dialogue shows the player's real game; `start_battle` points the arena at the trial and
    // `end_battle` points it back.
    arena_->game = host_->session().game();
    arena_->set_clip_contents(true);
    arena_->set_mouse_filter(MouseFilter::Ignore);
    // The same offset at top and bottom moves the whole band down. At a height of 1000 it runs
    // from 120 to 540.
    arena_->set_anchors(Sides(0, 0, 1, PLAYER_BAND_SHARE));
    arena_->set_offsets(Sides(0, PLAYER_BAND_TOP, 0, PLAYER_BAND_TOP));
    std::unique_ptr<BattleView> view = make_leaf_battle_view();
    view->set_name("ChronicleView");
    view->set_mouse_filter(MouseFilter::Ignore);
    view->set_world(host_->session().game(), host_->session().db());
    view_ = arena_->add(std::move(view));
    view_->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // Added after the view, so the figures are drawn over the scenery.
    actors_ = arena_->add(std::make_unique<PlayerActors>());
    actors_->set_anchors_and_offsets_preset(LayoutPreset::FullRect);

    // The callbacks hold this reference rather than `this`; one that fires after the player is
    // gone finds nothing and does nothing.
    NodeRef self(this);
    auto skip = widgets::small_button(
        host_->kit(), "SKIP",
        [self] {
            if (auto *p = self.as<ChroniclePlayer>())
                p->_skip();
        },
        false, 120, 48);
    skip->set_name("ChronicleSkip");
    skip_ = arena_->add(std::move(skip));
    skip_->set_anchors(Sides(1, 1, 1, 1));
    // A 120 by 48 area, 16 in from the arena's right and bottom edges.
    skip_->set_offsets(Sides(-136, -64, -16, -16));

    auto *panel = make_child<PanelContainer>("ChronicleDialogue");
    panel->set_anchors(Sides(0, 1, 1, 1));
    panel->set_offsets(Sides(16, -PLAYER_PANEL_H - 24, -16, -24));
    panel->set_mouse_filter(MouseFilter::Stop);
    // The panel itself acts as the NEXT button. The rows and columns inside it ignore the mouse so
    // that a press on them arrives here; hover events are left out.
    panel->gui_input.connect([self](const InputEvent &e) {
        if (e.kind == InputKind::Pointer && e.phase == PointerPhase::Down && !e.hover)
            if (auto *p = self.as<ChroniclePlayer>())
                p->_next();
    });
    dialogue_ = panel;
    auto *row = panel->make_child<HBoxContainer>("ChronicleDialogueRow");
    row->add_theme_constant_override("separation", 16);
    row->set_mouse_filter(MouseFilter::Ignore);
    auto *left = row->make_child<VBoxContainer>("ChronicleSpeakerColumn");
    left->set_mouse_filter(MouseFilter::Ignore);
    portrait_ = left->make_child<TextureRect>("ChroniclePortrait");
    portrait_->set_custom_minimum_size(Vec2{120, 120});
    portrait_->set_stretch_mode(StretchMode::KeepAspectCentered);
    portrait_->set_ignore_texture_size(true);
    portrait_->set_mouse_filter(MouseFilter::Ignore);
    name_ = left->add(widgets::label(host_->kit(), "", 22, Color::bytes(0xff, 0xd2, 0x3a)));
    name_->set_name("ChronicleSpeaker");
    name_->set_horizontal_alignment(TextAlign::Center);
    auto *right = row->make_child<VBoxContainer>("ChronicleTextColumn");
    right->set_h_size_flags(EXPAND_FILL);
    right->set_mouse_filter(MouseFilter::Ignore);
    text_ = right->add(widgets::label(host_->kit(), "", 24));
    text_->set_name("ChronicleText");
    text_->set_autowrap(TextWrap::Word);
    text_->set_v_size_flags(EXPAND_FILL);
    text_->set_mouse_filter(MouseFilter::Ignore);
    Label *hint = right->add(widgets::label(host_->kit(), "NEXT ››", 18, Color::bytes(0xb7, 0xb8, 0xb3)));
    hint->set_name("ChronicleNextHint");
    hint->set_horizontal_alignment(TextAlign::Right);
    hint->set_mouse_filter(MouseFilter::Ignore);
}

// `reveal_` counts bytes of the current line, so 20 of 80 gives 0.25. The divisor is at least 1,
// which keeps an empty line from dividing by zero. Past the last line the share is 1, as nothing
// is left to type.
double ChroniclePlayer::shown_share() const {
    if (line_i_ >= lines_.size())
        return 1.0;
    return std::clamp(reveal_ / std::max<double>(1.0, double(lines_[line_i_].text.size())), 0.0, 1.0);
}

// Turns a line's `who` into a name, a figure and its facing. "foe" means the chapter's boss, or
// the first of its roster when it has none; other words are looked up in the chronicle's speakers.
// An unknown speaker gets an empty result, and so no name or portrait.
ChroniclePlayer::Speaker ChroniclePlayer::speaker(std::string_view who) const {
    const GameState *game = host_->session().game();
    const ContentDB *db = game ? game->data().get() : nullptr;
    if (who == "foe") {
        if (!ch_.boss.empty()) {
            const Value *row = db ? db->bosses.if_contains(ch_.boss) : nullptr;
            const Dict &boss = row && row->is_object() ? row->get_object() : json::rec(Dict{}, "");
            const std::string name = json::text(boss, "name_en");
            const std::string visual = json::text(boss, "visual_id", ch_.boss);
            // "boss_01", matched by id or by visual, uses the figure "bell_devourer" in place of
            // its own visual.
            const bool bell = ch_.boss == "boss_01" || visual == "boss_01";
            return {name.empty() ? "???" : name, bell ? "bell_devourer" : visual, false};
        }
        const std::string first = ch_.roster.empty() ? "enemy_01" : ch_.roster.front();
        const Value *row = db ? db->enemies.if_contains(first) : nullptr;
        const std::string visual =
            row && row->is_object() ? json::text(row->get_object(), "visual_id", first) : first;
        return {"The Horde", visual, false};
    }
    const mc::Document &book = game ? mc::doc(*game) : mc::doc(static_cast<const ContentDB *>(nullptr));
    const auto found = book.speakers.find(who);
    if (found == book.speakers.end())
        return {};
    return {found->second.name, found->second.actor, found->second.flip};
}

// The lines are copied, so `start_battle` can replace `ch_` without touching them. `phase_` must
// be set before the empty check, because `lines_done` chooses its way by it.
void ChroniclePlayer::start_lines(const std::vector<ChronicleLine> &lines, Phase which) {
    phase_ = which;
    lines_ = lines;
    line_i_ = 0;
    reveal_ = 0.0;
    dialogue_->set_visible(true);
    skip_->set_visible(true);
    arena_->set_visible(true);
    // Passes straight on when there is nothing to say. For the intro this can start the fight, or
    // close the player, before the call returns.
    if (lines_.empty()) {
        lines_done();
        return;
    }
    show_line();
}

// `line_i_` must be in range here; both callers check that first. The text starts empty and `step`
// types it in.
void ChroniclePlayer::show_line() {
    reveal_ = 0.0;
    const ChronicleLine &line = lines_[line_i_];
    const Speaker who = speaker(line.who);
    name_->set_text(who.name);
    TextureRef face = who.actor.empty() ? TextureRef{} : actor_portrait::still(*host_, who.actor);
    portrait_->set_texture(face);
    portrait_->set_visible(face != nullptr);
    text_->set_text("");
    // The cast holds because `build` makes `actors_` as a `PlayerActors`.
    auto *figures = static_cast<PlayerActors *>(actors_);
    figures->hero = actor_portrait::still(*host_, "hero");
    // When the hero speaks, the right side is cleared, or the hero would stand on both sides.
    figures->other = line.who == "hero" ? TextureRef{} : face;
    figures->other_flip = who.flip;
    // A foe is drawn 195 high against the hero's 150.
    figures->other_scale = line.who == "foe" ? 1.3f : 1.0f;
    figures->queue_redraw();
}

// The first press completes a line that is still being typed, the next one moves on. Presses
// outside the dialogue phases are ignored.
void ChroniclePlayer::_next() {
    if (phase_ != Phase::Intro && phase_ != Phase::Outro)
        return;
    if (line_i_ < lines_.size() && shown_share() < 1.0) {
        // Moves the counter to the end together with the text; otherwise the next step would
        // shorten the line again and go on typing.
        reveal_ = double(lines_[line_i_].text.size());
        text_->set_text(lines_[line_i_].text);
        return;
    }
    ++line_i_;
    if (line_i_ >= lines_.size()) {
        lines_done();
        return;
    }
    host_->feedback().play_ui_cue("page");
    show_line();
}

// Leaves out all the remaining lines of this phase, not just the current one. The fight after an
// intro is still played.
void ChroniclePlayer::_skip() {
    if (phase_ == Phase::Intro || phase_ == Phase::Outro)
        lines_done();
}

// The single way out of a dialogue, for the last line, the skip button and an empty list alike.
// Passing true after the outro is right because the outro is started after a won fight and in no
// other case.
void ChroniclePlayer::lines_done() {
    if (phase_ == Phase::Intro) {
        if (!tale_id_.empty())
            finish_tale();
        else
            start_battle();
    } else if (phase_ == Phase::Outro) {
        finish(true);
    }
}

void ChroniclePlayer::start_battle() {
    GameState *game = host_->session().game();
    mc::Begun begun;
    if (game && errand_) {
        // Beginning an errand also returns its chapter and its `window`, which `finish_errand`
        // later hands back to the rules. Both are taken over when there is a trial; on a refusal
        // the old chapter stays.
        raven_errands::Begun errand = raven_errands::begin(*game);
        begun.result = std::move(errand.result);
        begun.trial = std::move(errand.trial);
        if (begun.trial) {
            ch_ = std::move(errand.chapter);
            window_ = std::move(errand.window);
        }
    } else if (game) {
        begun = mc::begin(*game, diff_, n_);
    }
    if (!begun.trial) {
        // A refused start closes the player and shows the reason given by the rules, or a general
        // text when there is none.
        const std::string message = json::text(begun.result, "message", mc::NO_START);
        close();
        host_->feedback()._toast_message(message);
        return;
    }
    trial_ = std::move(begun.trial);
    arena_->game = trial_.get();
    phase_ = Phase::Battle;
    battle_shown_ = 0.0;
    result_hold_ = 0.0;
    // The battle frame draws the fight itself, so the dialogue's parts are hidden rather than
    // destroyed; `end_battle` and `start_lines` bring them back.
    dialogue_->set_visible(false);
    skip_->set_visible(false);
    backdrop_->set_visible(false);
    arena_->set_visible(false);
    frame_ = SpecialBattleFrame::attach(*host_, *this, trial_.get(), trial_->chapter().arena_stage);
    NodeRef self(this);
    // Forwards the trial's combat events to the frame. The frame is tested too, since `end_battle`
    // clears it while the player lives on.
    events_ = trial_->combat_event().connect([self](const CombatEvent &e) {
        if (auto *p = self.as<ChroniclePlayer>(); p && p->frame_)
            p->frame_->route_event(e);
    });
    // The effects node belongs to the host and gets a weak pointer, so it does not keep a finished
    // trial alive. Without such a node the fight runs with no skill effects. The player's own view
    // stands in when the frame has no battle view.
    if (auto *fx = dynamic_cast<BossSkillFx *>(host_->find_child("BossSkillFx")))
        fx->watch(std::weak_ptr<GameState>(trial_), frame_->battle ? frame_->battle : view_);
    frame_->add_quit(
        [self] {
            if (auto *p = self.as<ChroniclePlayer>())
                p->_quit();
        },
        "ChronicleQuit", "Leave this chapter");
    // A chapter's banner reads like "3. Title"; an errand shows its title alone.
    frame_->set_banner(errand_ ? ch_.title : fill("%d. %s", {ch_.local, ch_.title}));
    // Fills the bars at once, so the frame does not wait for the first step to show values.
    gauges();
}

void ChroniclePlayer::gauges() {
    if (!frame_ || !trial_)
        return;
    const ChronicleTrial &t = *trial_;
    // The time, health and kill totals are raised to at least 1 before they divide, so a zero in
    // the data cannot break a bar.
    const double seconds = std::max(1.0, t.spec().seconds);
    // Rounded up, so "0 s" appears once the time has truly run out. With 45.2 of 60 seconds left
    // the text is "46 s" and the bar stands at about 0.75.
    const std::string time = fill("%d s", {int64_t(std::ceil(t.time_left()))});
    // The second bar falls with the boss's health in the boss phase, and rises with the kills
    // before it: 12 of 40 fills it to 0.3.
    if (t.boss_phase()) {
        const auto [hp, max_hp] = t.boss_hp();
        const double most = std::max(1.0, max_hp);
        frame_->set_gauges(t.time_left() / seconds, time, hp / most,
                           fill("%s / %s", {BigNumber::short_text(hp), BigNumber::short_text(max_hp)}));
    } else {
        frame_->set_gauges(t.time_left() / seconds, time,
                           double(t.kills()) / double(std::max<int64_t>(1, t.kill_goal())),
                           fill("%d / %d", {t.kills(), t.kill_goal()}));
    }
}

void ChroniclePlayer::_quit() {
    if (phase_ != Phase::Battle || !trial_)
        return;
    // A result already reached stands: a win is settled and shown, without waiting for the holds.
    if (trial_->terminal_result().empty())
        trial_->abandon();
    // A won trial is moved out before `end_battle`, which retires whatever `trial_` still holds;
    // `finish` needs it to settle the win.
    const bool won = trial_->terminal_result() == "won";
    if (won)
        won_battle_ = std::move(trial_);
    end_battle();
    finish(won);
}

void ChroniclePlayer::end_battle() {
    events_.disconnect();
    // The frame was made with a pointer to the trial and is only queued for freeing below. The
    // trial is therefore kept in `retired_` and dropped by the next `step`, not destroyed here.
    if (trial_)
        retired_.push_back(std::move(trial_));
    arena_->game = host_->session().game();
    if (frame_) {
        frame_->queue_free();
        frame_ = nullptr;
    }
    // Brings the dialogue's scene back, for an outro or for the moment before the player closes.
    backdrop_->set_visible(true);
    arena_->set_visible(true);
}

void ChroniclePlayer::step(double dt) {
    if (closing_ || !host_ref_.alive())
        return;
    // Lets go of the trials that an earlier step or press put aside.
    retired_.clear();
    if (host_->session().suspended())
        return;
    // NaN and negative times count as 0, so no timer can run backwards or become invalid.
    const double delta = std::isfinite(dt) ? std::clamp(dt, 0.0, PLAYER_STEP_CAP) : 0.0;
    // Reports to the real game at intervals that the player is present, since the fight runs in
    // the trial. It stands before the question's check, so the time counts while the question is
    // open.
    presence_ += delta;
    if (presence_ >= morvane_chronicle_player::PRESENCE_EVERY) {
        presence_ = 0.0;
        if (GameState *world = host_->session().game())
            world->record_foreground_presence();
    }
    // The question holds everything: no line types on and no fight clock runs out under it.
    if (prompt_)
        return;
    if (phase_ == Phase::Intro || phase_ == Phase::Outro) {
        if (line_i_ < lines_.size() && shown_share() < 1.0) {
            // Advances the count by bytes per second; the text is then cut from the whole line
            // again rather than added to.
            reveal_ += delta * morvane_chronicle_player::CPS;
            text_->set_text(player_typed(lines_[line_i_].text, shown_share()));
        }
    } else if (phase_ == Phase::Battle && trial_) {
        // The trial moves first, so the gauges and the result check below see its new state.
        trial_->tick(delta);
        gauges();
        battle_shown_ += delta;
        // Starts to count once there is a result. The fight closes when the result has been held
        // long enough and the battle has been shown long enough, so even an instant win stays
        // visible for the minimum time.
        if (!trial_->terminal_result().empty())
            result_hold_ += delta;
        if (!trial_->terminal_result().empty() && result_hold_ >= morvane_chronicle_player::RESULT_HOLD &&
            battle_shown_ >= morvane_chronicle_player::MIN_BATTLE_SHOWN) {
            // The same order as in `_quit`: keep the won trial, tear down the battle, then go on.
            const bool won = trial_->terminal_result() == "won";
            if (won)
                won_battle_ = std::move(trial_);
            end_battle();
            if (won)
                start_lines(ch_.outro, Phase::Outro);
            else
                finish(false);
            // The trial and the frame are gone by now, so nothing below may run in this step.
            return;
        }
        if (frame_) {
            frame_->push();
            frame_->refresh();
        }
        // The arena is hidden during a fight, so its own scenery needs no snapshot.
        return;
    }
    push_own_snapshot();
}

// Feeds the player's own view a scene without a fight, just the stage's surroundings, behind the
// dialogue. It is built anew at each call, so a change of the arena's size is followed.
void ChroniclePlayer::push_own_snapshot() {
    if (!view_ || !arena_->is_visible())
        return;
    BattleSnapshot s;
    s.phase = FightPhase::Fighting;
    s.stage = ch_.arena_stage;
    if (const ContentDB *db = host_->session().db())
        s.region_id =
            json::text(*db->stage(int(std::clamp<int64_t>(ch_.arena_stage, 0, 100'000'000))), "region_id");
    s.stage_visual_envelope = host_->battle()._stage_visual_envelope(ch_.arena_stage);
    s.camera_offset = Point{0.0, 0.0};
    s.encounter_phase = EncounterPhase::Wave;
    s.fill_viewport = true;
    s.environment_only = true;
    const Vec2 size = arena_->size();
    s.arena_rect = SnapshotRect{0.0, 0.0, size.x, size.y};
    s.reference_arena_rect = s.arena_rect;
    s.boss_hud_rect = SnapshotRect{};
    s.custom_encounter_hud = true;
    s.hide_player_resource_bars = true;
    view_->set_snapshot(std::move(s));
}

void ChroniclePlayer::finish(bool won) {
    if (errand_) {
        finish_errand(won);
        return;
    }
    phase_ = Phase::Done;
    GameState *game = host_->session().game();
    // Stays empty after a defeat, so the flags read from it below are false and no reward is
    // listed.
    Dict settled;
    if (won && game) {
        // Settles the win with the won trial itself, which must still be held in `won_battle_`. It
        // is put aside afterwards rather than destroyed here.
        settled = mc::complete(*game, diff_, n_, won_battle_.get());
        retired_.push_back(std::move(won_battle_));
    }
    // Copied because the sheet's `on_close` runs later, when this player may already be freed.
    ScreenHost *host = host_;
    const std::string diff = diff_;
    const int64_t episode = ch_.episode;
    const std::string title = ch_.title;
    close();
    // A win that could not be settled still gets its victory sheet, but with a message and without
    // rewards.
    if (won && !json::flag(settled, "ok"))
        host->feedback()._toast_message(json::text(settled, "message", HostFeedback::DEFAULT_FAILURE));
    ResultSheet sheet;
    sheet.outcome = won ? "victory" : "defeat";
    sheet.name = "chronicle_result";
    const Dict &reward = json::rec(settled, "reward");
    // The reward is listed for a first win; a repeated chapter shows its title alone.
    if (won && json::flag(settled, "first") && !reward.empty())
        sheet.rewards =
            List{Dict{{"type", json::text(reward, "wallet")}, {"amount", json::whole(reward, "amount")}}};
    sheet.sub = title;
    sheet.on_close = [host, diff, episode] { morvane_chronicle_ui::chapters(*host, diff, episode); };
    reward_reveal::present(*host, std::move(sheet));
}

void ChroniclePlayer::finish_errand(bool won) {
    phase_ = Phase::Done;
    GameState *game = host_->session().game();
    Dict settled;
    if (won && game) {
        // The sandbox's own result decides, never the path that closed the fight.
        window_.won = won_battle_ && won_battle_->terminal_result() == "won";
        settled = raven_errands::complete(*game, window_);
        retired_.push_back(std::move(won_battle_));
    }
    ScreenHost *host = host_;
    close();
    if (won && !json::flag(settled, "ok"))
        host->feedback()._toast_message(json::text(settled, "message", HostFeedback::DEFAULT_FAILURE));
    ResultSheet sheet;
    sheet.outcome = won ? "victory" : "defeat";
    sheet.name = "errand_result";
    const Dict &reward = json::rec(settled, "reward");
    // Unlike a chapter, an errand has no test for a first win: a settled errand with a reward
    // lists it.
    if (json::flag(settled, "ok") && !reward.empty())
        sheet.rewards =
            List{Dict{{"type", json::text(reward, "wallet")}, {"amount", json::whole(reward, "amount")}}};
    sheet.sub = "Raven's Errands";
    sheet.on_close = [host] { raven_errands_ui::show(*host); };
    reward_reveal::present(*host, std::move(sheet));
}

void ChroniclePlayer::finish_tale() {
    phase_ = Phase::Done;
    GameState *game = host_->session().game();
    // The tale counts as read once its lines are over or skipped, and this is settled before the
    // player closes.
    const Dict read = game ? mc::read_tale(*game, tale_id_, n_) : Dict{};
    ScreenHost *host = host_;
    const std::string id = tale_id_;
    close();
    const Dict &reward = json::rec(read, "reward");
    // A tale read before, refused, or without a reward returns straight to the list, with no sheet
    // in between.
    if (!json::flag(read, "ok") || !json::flag(read, "first") || reward.empty()) {
        morvane_chronicle_ui::tale_chapters(*host, id);
        return;
    }
    ResultSheet sheet;
    sheet.outcome = "clear";
    sheet.name = "tale_result";
    sheet.rewards =
        List{Dict{{"type", json::text(reward, "wallet")}, {"amount", json::whole(reward, "amount")}}};
    sheet.on_close = [host, id] { morvane_chronicle_ui::tale_chapters(*host, id); };
    reward_reveal::present(*host, std::move(sheet));
}

// Later calls do nothing, so several endings may reach this. A fight still open is abandoned,
// while one with a result is left as it is. The world is released now, not at deletion, so the
// window opened next finds it running. Freeing is queued, which lets callers go on using members
// after this returns.
void ChroniclePlayer::close() {
    if (closing_)
        return;
    closing_ = true;
    if (trial_ && trial_->terminal_result().empty())
        trial_->abandon();
    events_.disconnect();
    release();
    queue_free();
}

// Reached from `close` and again from the notices of leaving the tree, so it must bear repeated
// calls: `held_` lets the hold go once, and a host already gone is not touched.
void ChroniclePlayer::release() {
    music(false);
    if (!held_ || !host_ref_.alive())
        return;
    held_ = false;
    world_hold::release(host_, this);
}

// Switching off clears the context only while it is still the chronicle's, so music set by another
// screen in the meantime plays on.
void ChroniclePlayer::music(bool on) {
    if (!host_ref_.alive())
        return;
    if (on)
        host_->feedback().set_music_context(morvane_chronicle_player::MUSIC);
    else if (host_->feedback().music_context() == morvane_chronicle_player::MUSIC)
        host_->feedback().set_music_context("");
}

// A second back press takes the question away again. Once the result is being settled, back is
// ignored.
void ChroniclePlayer::back_request() {
    if (closing_ || phase_ == Phase::Done)
        return;
    if (prompt_)
        hide_prompt();
    else
        show_prompt();
}

void ChroniclePlayer::show_prompt() {
    // Clears an earlier question first, so two of them cannot stack up.
    hide_prompt();
    NodeRef self(this);
    // Last among the player's children, so it covers the battle frame too.
    auto *layer = make_child<Control>("ChronicleLeavePrompt");
    prompt_ = layer;
    layer->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    layer->set_mouse_filter(MouseFilter::Stop);
    auto *veil = layer->make_child<ColorRect>("ChronicleLeaveVeil", Color(0, 0, 0, 0.6f));
    veil->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    veil->set_mouse_filter(MouseFilter::Ignore);
    // As wide as the screen allows up to its own width; as tall as its wrapped words need.
    auto *center = layer->make_child<CenterContainer>("ChronicleLeaveCenter");
    center->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    center->set_mouse_filter(MouseFilter::Ignore);
    auto *panel = center->make_child<PanelContainer>("ChronicleLeavePanel");
    // Leaves 16 on each side on narrow screens. The buttons share what remains after the 40 of
    // side margins and the gap of 16: a width of 320 gives a panel of 288 and buttons of 116, a
    // width of 400 gives 368 and buttons capped at 150.
    const float w = std::min(PLAYER_PROMPT_W, std::max(0.0f, size().x - 32.0f));
    const float button_w = std::clamp((w - 40.0f - 16.0f) * 0.5f, 0.0f, 150.0f);
    panel->set_custom_minimum_size({w, 0});
    auto style = ui_kit::flat(Color::bytes(0x1e, 0x16, 0x10), ui_kit::GOLD, 2, 12);
    style->set_content_margins(Sides(20, 18, 20, 18));
    panel->add_theme_stylebox_override("panel", style);
    auto *column = panel->make_child<VBoxContainer>("ChronicleLeaveColumn");
    column->add_theme_constant_override("separation", 14);
    column->set_mouse_filter(MouseFilter::Ignore);
    const char *title = errand_             ? "LEAVE THE ERRAND?"
                        : !tale_id_.empty() ? "LEAVE THE TALE?"
                                            : "LEAVE THE CHAPTER?";
    auto line = [&](const char *text, int size, Color color, const char *name) {
        Label *label = column->add(widgets::label(host_->kit(), text, size, color));
        label->set_name(name);
        label->set_horizontal_alignment(TextAlign::Center);
        label->set_autowrap(TextWrap::Word);
    };
    line(title, 30, ui_kit::GOLD, "ChronicleLeaveTitle");
    // What leaving costs now: an open fight is lost, a win already reached stands.
    const bool open_fight = phase_ == Phase::Battle && trial_ && trial_->terminal_result().empty();
    // The outro follows a won fight, and a fight may also be won but still on show while its hold
    // runs.
    const bool won =
        phase_ == Phase::Outro || (phase_ == Phase::Battle && trial_ && trial_->terminal_result() == "won");
    const char *note = open_fight ? "The fight is lost and nothing is paid."
                       : won      ? "Your victory is kept."
                                  : "You can start again later.";
    line(note, 22, ui_kit::BONE, "ChronicleLeaveNote");
    auto *row = column->make_child<HBoxContainer>("ChronicleLeaveActions");
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", 16);
    // Takes the method to run as a member pointer and calls it through the weak reference, so a
    // late press on a freed player does nothing.
    auto action = [&](const char *caption, const char *name, bool primary, void (ChroniclePlayer::*step)()) {
        auto button = widgets::small_button(
            host_->kit(), caption,
            [self, step] {
                if (auto *p = self.as<ChroniclePlayer>())
                    (p->*step)();
            },
            primary, button_w, 56);
        button->set_name(name);
        row->add(std::move(button));
    };
    action("LEAVE", "ChronicleLeaveConfirm", true, &ChroniclePlayer::_leave);
    action("STAY", "ChronicleLeaveCancel", false, &ChroniclePlayer::hide_prompt);
}

void ChroniclePlayer::hide_prompt() {
    if (!prompt_)
        return;
    // The node lives on until the queued free takes effect. Renaming it leaves the old name to a
    // new question, and hiding it uncovers the player at once.
    prompt_->set_name("ChronicleLeavePromptGone");
    prompt_->set_visible(false);
    prompt_->queue_free();
    // `step` tests this pointer, so clearing it lets the typing and the fight clock run again.
    prompt_ = nullptr;
}

// Each phase has its own way out: a fight ends as through its quit button, and an outro is cut
// short but its win is still settled.
void ChroniclePlayer::_leave() {
    hide_prompt();
    if (closing_)
        return;
    switch (phase_) {
    case Phase::Battle:
        _quit();
        return;
    case Phase::Outro:
        lines_done();
        return;
    case Phase::Intro: {
        // Nothing was begun: back to the list the chapter was started from.
        phase_ = Phase::Done;
        ScreenHost *host = host_;
        // Read before `close`, since the list is opened after it and needs the chapter's place.
        const std::string diff = diff_, tale = tale_id_;
        const int64_t episode = ch_.episode;
        const bool errand = errand_;
        close();
        if (errand)
            raven_errands_ui::show(*host);
        else if (!tale.empty())
            morvane_chronicle_ui::tale_chapters(*host, tale);
        else
            morvane_chronicle_ui::chapters(*host, diff, episode);
        return;
    }
    case Phase::Done:
        return;
    }
}

void ChroniclePlayer::process(double dt) {
    step(dt);
}

void ChroniclePlayer::notification(Notice notice) {
    // Covers a player removed by its parent without `close`; the world would otherwise stay held.
    Control::notification(notice);
    // The back button reaches the player through the host (`back_request`), ahead of the host's own.
    if (notice == Notice::Predelete || notice == Notice::Exiting)
        release();
}
