#pragma once
// The tutorial director on the game screen: the host child "TutorialDirector", made on the first
// frame a game runs with no window open (`ensure`, from the host's first-use routine), living as
// long as the host. It owns the tutorial overlay, which it adds to the host beside itself, and runs
// the rules' `tutorial_director::Director` every frame over the game's tutorial record (reached
// through the game's operations, saved with `save_tutorials`) and the screen as it stands. It opens
// the opt-in question "TUTORIALS", puts the catch-up offer into the overlay, answers the back
// request first and keeps the step runner (tutorial_runner_ui.h) going while a tutorial runs.
//
// Time is the host's monotonic clock (the gaps) and its server clock (the offer's snooze), so tests
// drive both by hand. A headless display makes no director unless the host carries the marker
// `ALLOW_HEADLESS`; every entry point also works on a director that was never added to a host.

#include "base/json.h"
#include "engine/node.h"
#include "screens/tutorial/tutorial_runner_ui.h"
#include "tutorial/tutorial_director.h"

#include <memory>
#include <string>

class Control;
class GameState;
class ScreenHost;
class TutorialOverlay;
class VBoxContainer;

class TutorialDirector : public Node, public tutorial_director::Screen, private tutorial_director::Listener {
public:
    static constexpr const char *NODE = "TutorialDirector";
    // A host marker: set true, a headless run makes a director too.
    static constexpr const char *ALLOW_HEADLESS = "tutorial_allow_headless";
    static constexpr const char *OPT_IN_TITLE = "TUTORIALS";
    static constexpr const char *OPT_IN_QUESTION = "Show tutorials while you play?";
    static constexpr const char *OPT_IN_NOTE = "You can turn them on or off in Settings at any time.";
    static constexpr const char *OFF_TOAST = "Tutorials are off. Turn them on in Settings.";

    // Over the host's catalogue, or over `catalog` (tests) when given, which must outlive it.
    explicit TutorialDirector(ScreenHost &host, const tutorial_catalog::Catalog *catalog = nullptr);
    ~TutorialDirector() override;
    // Once added to the host: the overlay is made beside it and an interrupted tutorial restored.
    void start_up();

    // The host's director, made and added when missing; null on a headless display (unless the host
    // allows it) and before the host has content.
    static TutorialDirector *ensure(ScreenHost &host);
    static TutorialDirector *of(const Node *host);

    // Starts and stops.
    bool start(std::string_view id);
    bool replay(std::string_view id);
    void stop();
    // The back request: true when the director used it.
    bool handle_back();
    // Opens the opt-in question, `asked` set in `record` (any record: the screenshot tour passes an
    // empty one).
    void ask_opt_in(Dict &record);
    void set_enabled(bool on);

    // What runs.
    const std::string &active_id() const { return rules_.active_id(); }
    int64_t active_step() const { return runner_.index(); }
    std::string active_step_id() const { return runner_.step_id(); }
    bool is_replay() const { return rules_.is_replay(); }
    tutorial_director::Counters stats() const { return rules_.stats(); }
    // A copy of the record's queue; empty when no game runs.
    List pending() const;
    const std::string &offer_id() const { return rules_.offer_id(); }
    bool safe_to_start(std::string_view id) const;

    // The parts, for the runner, the library and the tests.
    ScreenHost &host() const { return host_; }
    TutorialOverlay *overlay() const;
    tutorial_director::Director &rules() { return rules_; }
    const tutorial_catalog::Catalog &catalog() const { return catalog_; }
    // The game when it is ready (started, its state not empty), else null.
    GameState *game() const;
    // The game's tutorial record; null when the game is not ready.
    Dict *record() const;
    // The monotonic clock in seconds and the server's Unix seconds.
    double now() const;
    int64_t server_now() const;
    const content_unlocks::Gates *gates() const;

    // The step runner's ends of the running tutorial.
    void finish_run(bool quietly);
    void skip_run();
    void suspend_run(bool later);

    // The screen as the rules see it.
    int64_t page_index() const override;
    bool window_open() const override;
    std::string window_title() const override;
    std::string combat_mode() const override;
    bool finds(const std::vector<std::string> &names, std::string_view marker, bool uncovered) const override;
    bool ready() const override;
    bool story_playing() const override;
    bool icon_help_shown() const override;
    bool result_screen_up() const override;
    std::string encounter_state() const override;
    bool map_open() const override;

    void process(double dt) override;
    void notification(Notice notice) override;

private:
    // What the rules tell the screen.
    void begin(const tutorial_catalog::Tutorial &t, int64_t step, bool replay) override;
    void ended(bool complete) override;
    void show_offer(const tutorial_catalog::Tutorial &t) override;
    void hide_offer() override;
    void ask_opt_in() override;
    void save() override;
    void analytics(std::string_view event, std::string_view id, int64_t step) override;

    ScreenHost &host_;
    const tutorial_catalog::Catalog &catalog_;
    tutorial_director::Director rules_;
    TutorialStepRunner runner_;
    NodeRef overlay_;
    double last_ms_ = -1;
    double gates_poll_ = 0;
};

namespace tutorial_director_ui {

// The running tutorial's id on the host, "" without a director.
std::string active_id(const Node &host);
// The host's back handling asks this first: true when the director used the request.
bool handle_back(ScreenHost &host);
// The opt-in window "TUTORIALS" (content box `TutorialOptIn`): "SHOW" turns tutorials on, "SKIP" off
// with a toast, the back action does what "SHOW" does. It answers through the host's director, or
// through the game's record when there is none.
VBoxContainer *open_opt_in(ScreenHost &host);
// The settings window's "Tutorials" row: the switch `TutorialSwitch` showing "ON" or "OFF".
void settings_row(ScreenHost &host, VBoxContainer &box);

} // namespace tutorial_director_ui
