#pragma once
// The screenshot tour, a development aid inside the game: it walks the scene table, opens each
// screen on the game screen with prepared data, saves a picture of the whole window per row into
// "screen_tour/" of the data folder and quits. Saving is off for the whole run. A play mode makes
// the same preparation and leaves the game to the developer, still without saving.
//
// Asked for by the request file "screen_tour_request.txt" (comma-separated key=value pairs), the
// `--screen-tour` argument (before or after "--") or the environment; only in a development build.

#include "debug/screen_tour_scenes.h"
#include "engine/node.h"
#include "engine/task.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

class MainScreen;
class Tree;

namespace screen_tour {

inline constexpr const char *REQUEST_FILE = "screen_tour_request.txt";
inline constexpr const char *FIXTURE_FILE = "screen_tour_fixture.json";
inline constexpr const char *OUTPUT_DIR = "screen_tour";
inline constexpr const char *ARGUMENT = "--screen-tour";
inline constexpr const char *NODE_NAME = "ScreenTour";
inline constexpr const char *PLAY_LABEL = "PlayModeLabel";

using Options = std::map<std::string, std::string>;

// What one app keeps of the tour (the tree's shared value, never the process's).
struct AppTour {
    Options options;
    // Tests: behave as a shipped build would, whatever the development switch says.
    bool simulate_release = false;
};
AppTour &of(Tree &tree);

// Sets an option for every piece with "=": the key before the first "=", the value up to the next
// "=" or the end; pieces without "=" and empty pieces are skipped, neither side is trimmed.
void parse_options(Options &options, std::string_view text);
// "%s%03d_%s.png" with the row name reduced to [a-z0-9_]: no content id ever makes a path.
std::string shot_name(std::string_view prefix, int n, std::string_view row_name);

// Whether a tour is asked for: reads and deletes the request file (kept in play mode), or finds the
// argument. A shipped build reads nothing and deletes nothing.
bool requested(MainScreen &host);
// Makes the tour node under the host and begins at the end of the frame. Refused while a tour
// node exists, and in a shipped build.
void start(MainScreen &host);

// The game screen's internals the tour resets between rows (the host names this as a friend).
struct HostAccess {
    static void open_route(MainScreen &host, int index, int tab, bool expanded);
    static void reset_to_battle(MainScreen &host);
    static void settle_page(MainScreen &host);
    static void reset_statics(MainScreen &host);
    static void apply_settings(MainScreen &host);
};

class ScreenTour : public Node {
public:
    explicit ScreenTour(MainScreen &host);

    // An option's value, or `fallback` when it is not set; on only when exactly "1".
    std::string arg(const std::string &key, const std::string &fallback = "") const;
    bool on(const std::string &key) const { return arg(key) == "1"; }
    bool late_purse() const { return on("huge") || on("rich"); }

    Task run();
    // Shots written and the rows they came from, for the developer and the tests.
    int shots() const { return shots_; }

private:
    Task _shoot(SceneRow row, std::string prefix, int n, int index, int total);
    void cleanup();
    void _quiet_tutorial();
    void _apply_late_seed();
    void _clear_output();

    NodeRef host_;
    std::vector<NodeRef> base_children_;
    std::vector<NodeRef> root_children_;
    int shots_ = 0;
};

} // namespace screen_tour
