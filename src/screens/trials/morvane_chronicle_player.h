#pragma once
// The chronicle player: the full-screen layer that plays one chronicle chapter (intro lines, the
// fight, the outro after a win, the result), one companion tale chapter (its lines, the result) or
// the current raven errand's fight.
// While it is open it holds the main world, ticks only its own trial from its frame handler, records
// the world's foreground presence every 5 s and stops while the app is suspended. It settles through
// the chronicle rules, shows the reward reveal whose close reopens the book's list, and releases the
// hold when it goes. The speakers' faces are the actors' still frames (presentation/actor_portrait.h).

#include "engine/control.h"
#include "engine/texture.h"
#include "trials/chronicle_chapter.h"
#include "trials/raven_errands.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Button;
class ChronicleTrial;
class Label;
class ScreenHost;
class SpecialBattleField;
class SpecialBattleFrame;
class TextureRect;
class BattleView;

namespace morvane_chronicle_player {

inline constexpr double CPS = 38.0;
inline constexpr double MIN_BATTLE_SHOWN = 2.5;
inline constexpr double RESULT_HOLD = 1.7;
inline constexpr double PRESENCE_EVERY = 5.0;
inline constexpr const char *NODE = "ChroniclePlayer";
inline constexpr const char *MUSIC = "story_chronicle";

} // namespace morvane_chronicle_player

class ChroniclePlayer : public Control {
public:
    enum class Phase { Intro, Battle, Outro, Done };
    // Over the windows (100) and under the reward sheet (120), which follows the player.
    static constexpr int Z = 105;

    // Each makes the player on `host`, holds the world and begins; null without a game.
    static ChroniclePlayer *play(ScreenHost &host, std::string_view diff, int64_t n);
    static ChroniclePlayer *play_tale(ScreenHost &host, std::string_view id, int64_t n);
    // The current raven errand's fight; its reward reveal reopens the errand window.
    static ChroniclePlayer *play_errand(ScreenHost &host);

    explicit ChroniclePlayer(ScreenHost &host);
    ~ChroniclePlayer() override;

    Phase phase() const { return phase_; }
    size_t line_index() const { return line_i_; }
    size_t line_count() const { return lines_.size(); }
    double reveal() const { return reveal_; }
    // The share of the current line shown, 0 to 1.
    double shown_share() const;
    double battle_shown() const { return battle_shown_; }
    double result_hold() const { return result_hold_; }
    ChronicleTrial *trial() const { return trial_.get(); }
    const ChronicleChapter &chapter() const { return ch_; }
    bool errand() const { return errand_; }
    const raven_errands::Window &errand_window() const { return window_; }
    SpecialBattleFrame *battle_frame() const { return frame_; }

    // A tap on the panel: completes the line, else moves on.
    void _next();
    // Drops the rest of the lines.
    void _skip();
    // The fight's QUIT: a fight that already has its result keeps it; an open one is abandoned.
    void _quit();
    // One frame of the player (the frame handler calls it).
    void step(double dt);
    // The back button, which the host hands the player before anything of its own: it asks whether
    // to leave, and a second back keeps playing. Nothing moves while the question shows.
    void back_request();
    bool leave_prompt_shown() const { return prompt_ != nullptr; }
    // The question's LEAVE: out of the lines back to the book, a fight left as QUIT leaves it, the
    // lines after a win skipped so the win is settled.
    void _leave();

protected:
    void process(double dt) override;
    void notification(Notice notice) override;

private:
    void build();
    void start_lines(const std::vector<ChronicleLine> &lines, Phase which);
    void show_line();
    void lines_done();
    void start_battle();
    void end_battle();
    void finish(bool won);
    void finish_tale();
    void finish_errand(bool won);
    void close();
    void release();
    void show_prompt();
    void hide_prompt();
    void music(bool on);
    void gauges();
    void push_own_snapshot();
    struct Speaker {
        std::string name;
        std::string actor;
        bool flip = false;
    };
    Speaker speaker(std::string_view who) const;

    ScreenHost *host_;
    NodeRef host_ref_;
    std::string diff_;
    int64_t n_ = 0;
    ChronicleChapter ch_;
    std::string tale_id_;
    bool errand_ = false;
    // Kept from the errand's `begin`; `won` is set from the trial's own result.
    raven_errands::Window window_;
    Phase phase_ = Phase::Intro;
    std::vector<ChronicleLine> lines_;
    size_t line_i_ = 0;
    double reveal_ = 0.0;
    // Shared so the boss skill warnings can follow the fight without keeping it alive.
    std::shared_ptr<ChronicleTrial> trial_;
    std::shared_ptr<ChronicleTrial> won_battle_;
    // A finished trial outlives the frame that still draws it until the next frame.
    std::vector<std::shared_ptr<ChronicleTrial>> retired_;
    double battle_shown_ = 0.0;
    double result_hold_ = 0.0;
    double presence_ = 0.0;
    bool held_ = false;
    bool closing_ = false;

    Control *backdrop_ = nullptr;
    SpecialBattleField *arena_ = nullptr;
    BattleView *view_ = nullptr;
    Control *actors_ = nullptr;
    Button *skip_ = nullptr;
    Control *dialogue_ = nullptr;
    TextureRect *portrait_ = nullptr;
    Label *name_ = nullptr;
    Label *text_ = nullptr;
    SpecialBattleFrame *frame_ = nullptr;
    Control *prompt_ = nullptr;
    ScopedConnection events_;
};
