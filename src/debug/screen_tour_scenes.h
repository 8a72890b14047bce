#pragma once
// The screenshot tour's scene table: what the tour photographs, in a fixed order, each row a name
// and an action that opens its screen on the game screen. Screens are reached through a registry of
// named entry points that each screen fills in; a row whose entry is not there opens nothing, so its
// picture shows the battle page and every later row keeps its number.

#include "base/json.h"
#include "engine/task.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class MainScreen;

namespace screen_tour {

// An action opens something on the host; it may wait frames. It is started, never awaited.
using Action = std::function<Task(MainScreen &host)>;

struct SceneRow {
    std::string name;
    Action action;
};

// Entry points of the screens, by module and method ("module.method"). `stat` calls a class-wide
// entry, `inst` one of a fresh instance; both receive the host first, then the row's arguments.
class EntryRegistry {
public:
    using Entry = std::function<void(MainScreen &host, const List &extra)>;
    void add(std::string_view module, std::string_view method, Entry entry);
    // The entry, or null when that screen does not register it.
    const Entry *find(std::string_view module, std::string_view method) const;

private:
    std::map<std::string, Entry, std::less<>> entries_;
};

// The entries of today's screens.
void register_entries(EntryRegistry &entries);

// Row builders.
Action page(int index, int tab = 0, bool expanded = false);
Action stat(const EntryRegistry &entries, std::string module, std::string method = "show", List extra = {});
Action inst(const EntryRegistry &entries, std::string module, std::string method = "show", List extra = {});
Action host_call(const EntryRegistry &entries, std::string method, List extra = {});
Action economy(const EntryRegistry &entries, std::string method, List extra = {});
// Lowers a promotion rank above the first by one while `fn` builds its screen, then puts it back.
Action below_top_rank(Action fn);
// Presses the help button of what `fn` opened (the last "WindowHelp", else the last "?").
Action with_help(Action fn, std::string button_name = "");
Action then_press(Action fn, std::string button_name);
// Runs `fn` again, at most twice, while no modal window shows.
Action reopen(Action fn);

// The whole table in its order: the written rows, then one per help page of the content, in the
// content's order. `skill_id` and `weapon_id` are fixed by the caller when the tour begins.
std::vector<SceneRow> scenes(const EntryRegistry &entries, const std::vector<std::string> &help_page_ids,
                             const std::string &skill_id, const std::string &weapon_id);

// The rows kept by a filter of comma-separated parts: those whose name contains any part (case
// sensitive), in table order. An empty filter keeps every row.
std::vector<SceneRow> filter_rows(std::vector<SceneRow> rows, std::string_view parts);

// Frames a shot waits after its action started, chosen by the row name.
int settle_frames(std::string_view name);

} // namespace screen_tour
