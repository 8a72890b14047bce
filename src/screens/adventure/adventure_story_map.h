#pragma once
// The story map: the adventure map (screens/adventure/adventure_map.h) as the host shows it behind the dock's
// Map button, turned into the hub of the side modes. Over the base map it adds the banked candle stock in the
// tab row, the chips that resolve a saved oath entry, the oath chapters' markers on the story tab, and the
// corner doors to the sealed mine (VAULT) and, when the server turns them on, the world boss, the arena and
// the guild.
//
// Lifecycle: open (on the host, registered under `HOST_MARK`, the dock's buttons hooked so a press
// leaves the map) → parked (taken off the host, kept by a small holder child of the host under
// `PARKED_MARK`, no registrations) → open again by `reattach`, rebuilt only when what it shows has
// changed (`_view_signature`) → freed. A map that holds the world (a fight over it) is never parked.
// The host passes its system notifications to the open map first (`handle_notification`).

#include "base/json.h"
#include "screens/adventure/adventure_map.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AdventureRuntime;
class CinderMineUi;
class ContentDB;
class ScreenHost;
class ScrollContainer;
class SpecialBattleFrame;
class VBoxContainer;
namespace adventure_runtime {
struct Chapter;
}

class AdventureStoryMap : public AdventureMap {
public:
    static constexpr const char *HOST_MARK = "sealed_mine_ui";
    // Where the host keeps the map while it is parked.
    static constexpr const char *PARKED_MARK = "adventure_map_parked";
    static constexpr int ROUTE = 8;
    static constexpr double RESULT_HOLD = 1.2;
    static constexpr double PRESENCE_EVERY = 5.0;
    static constexpr const char *STOCK_COLOURS[3] = {"glow", "violet", "verdigris"};

    AdventureStoryMap();
    ~AdventureStoryMap() override;

    // The open map of the host: the one registered there, else a new one on the adventure tab.
    static AdventureStoryMap *open(ScreenHost &host);
    // Puts the parked map back on the host (rebuilt only when what it shows changed); true also when
    // a live map is registered already, false when there was nothing to put back.
    static bool reattach(ScreenHost &host);
    // The live map registered on the host, or null.
    static AdventureStoryMap *on(ScreenHost &host);
    // Leaves the host: parked when it can be, else freed.
    void leave() override;
    // Taken off the host and kept for the next visit, freeing any map parked before; false (and
    // nothing done) while it holds the world or runs a fight, without a host, when it is not the
    // host's own child or is already going.
    bool park();
    // Gone for good (a run entered from the map plays on the battle page).
    void close() override;
    bool parked() const { return parked_; }
    // Puts `area` in the board's vertical scroll, in the area's place among its parent's children;
    // null when it has no parent.
    static ScrollContainer *scroll_in_place(Control &area);

    void _map() override;
    void _details(const adventure_map::MapPlace &place) override;
    // Resolves the saved adventure entry that blocks new ones: an interrupted oath run, else an
    // unclaimed one.
    void resolve_pending() override;
    // The map rebuilt; a refusal is shown in an ACTION HELD panel with its message.
    void _show_transaction_result(const Dict &result);
    // The dock's buttons disabled while a fight holds the world, their own flags back after.
    void _set_nav_hold(bool on);
    // "Clear world Stage 3 to open this oath." for the first chapter, else the previous chapter to
    // finish and this one's stage.
    static std::string _unlock_line(const ContentDB *db, const adventure_runtime::Chapter &chapter);
    // A hash of everything the map shows, to tell on reattaching whether to build it again.
    std::string _view_signature() const;
    // Builds the map again when what it shows has changed under a window over it (a claim in the
    // sealed mine); a map that holds the world or plays a story keeps its build. True when rebuilt.
    bool rebuild_if_changed();

    // True when the map consumed the notification (an open sealed mine hears it first).
    bool handle_notification(Notice notice) override;

    // Whether a server feature ("world_boss", "arena", "guild") is on; unset, the switches the game's
    // live cloud node last heard.
    std::function<bool(std::string_view key)> door_flag;
    // How many times the hub was built, so a reattach that reuses it can be told from a rebuild.
    int builds() const { return builds_; }
    // The cinder mine's side of the map, made at opening.
    std::unique_ptr<CinderMineUi> mine_ui;
    // The special battle frame of the fight over the map (a story battle or a mine run).
    SpecialBattleFrame *battle_frame = nullptr;
    // The oath chapters (the chapter window, its help, the battle and its result).
    // The window of a chapter: its notes, dialogue and the one action its state allows.
    void open_chapter(const std::string &id);
    // Starts the battle of an accepted quote; a refusal shows ENTRY HELD.
    void _begin_story(const Dict &accepted);
    // Settles a finished or abandoned battle; a refused settlement shows SAVE HELD and keeps it.
    void _finish_story();
    void _story_result_panel(const std::string &chapter, const std::string &outcome, int64_t escrow = 0);
    void _chapter_help(const std::string &chapter);
    void _claim_story(AdventureRuntime &runtime, int64_t revision, int64_t amount,
                      const std::string &chapter = "oath_01");
    // The runtime of the chapter whose window was opened last (the first to begin with).
    std::unique_ptr<AdventureRuntime> story_runtime;
    std::string story_chapter = "oath_01";
    // A story battle runs over the map.
    bool _story_active = false;
    double _presence = 0;
    double _result_hold = 0;

protected:
    void process(double dt) override;

private:
    // The hooks of an open map on the host (dock presses, the fit) and their removal.
    void wire();
    void unwire();
    void _fit_shared_bounds();
    void count_presence(double dt);
    void add_stock(const Dict &snapshot);
    void add_story_chips(const Dict &snapshot);
    void decorate_chapters(const Dict &first);
    void add_hub_doors();
    void add_scroll();
    void story_step(double dt);
    void _draw_story();
    VBoxContainer *_story_panel(const std::string &title);
    std::unique_ptr<Button> _story_button(const std::string &text, const std::string &id,
                                          std::function<void()> action);
    // A refused answer's message in a held panel's `column`.
    void _held_message(VBoxContainer &column, const Dict &answer, const std::string &name);
    ScopedConnection story_link_;

    std::string built_sig_;
    int builds_ = 0;
    bool parked_ = false;
    bool wired_ = false;
    // Frames until an idle map rebuilds after a resume; 0: none waiting.
    int rebuild_in_ = 0;
    std::vector<ScopedConnection> _nav_connections;
    std::vector<std::pair<NodeRef, bool>> _nav_disabled;
    // The top-modal mark found when the map was wired, given back when it leaves.
    NodeRef _prior_modal;
    NodeRef host_ref_;
};
