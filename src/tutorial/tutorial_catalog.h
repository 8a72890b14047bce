#pragma once
// The tutorial catalogue: every tutorial the game can show, read once with the content database from
// `data/tutorial/tutorials_v1.json`. Each entry gets the loader's defaults and its 1-based `order`
// among the object entries; look-ups by id go through an index in which a later duplicate wins. The
// player's record (tutorial_state), the conditions (tutorial_conditions) and the director read it.
//
// `problems()` is the catalogue's own check for content work (an unknown system, a step that rewinds
// forward, ...); at start-up every problem is a content error of the file, so the shipped file has
// none. At run time a tutorial with a problem degrades quietly: it is simply never started.

#include "game/content_documents.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class ContentDB;

namespace tutorial_catalog {

inline constexpr std::string_view PATH = "data/tutorial/tutorials_v1.json";

inline constexpr std::array<std::string_view, 10> TRIGGERS = {
    "new_player", "after", "gate", "stage", "level", "state", "page", "window", "node", "manual"};
inline constexpr std::array<std::string_view, 4> KINDS = {"info", "banner", "tap", "action"};
inline constexpr std::array<std::string_view, 3> PRIORITIES = {"critical", "important", "optional"};
inline constexpr std::string_view DEFAULT_FALLBACK =
    "You can do this once you have enough. Come back here then.";

// When a tutorial becomes due; which fields count depends on `type` (tutorial_conditions::triggered).
struct Trigger {
    std::string type = "manual";
    std::string gate;
    std::optional<int64_t> value;
    std::string path;
    double min = 1;
    std::optional<int64_t> max_stage;
    std::optional<int64_t> page;
    std::string title;
    Value node;     // a widget name or a list of name patterns
    std::string id; // "after": the tutorial that must be closed first
    int64_t stage = 0;
};

// One step. Conditions (`done`, `skip_if`, `where`) stay as the file wrote them: the condition
// module reads them.
struct Step {
    std::optional<std::string> id;
    std::string kind = "info";
    std::string text;
    std::optional<std::string> title; // else the tutorial's
    std::string icon;
    Value target; // null: none
    std::string target_meta;
    bool focus = true;
    bool auto_close = false;
    Value done = Dict{{"tap", true}};
    Value skip_if;
    std::optional<std::string> rewind;
    bool checkpoint = false;
    std::string fallback = std::string(DEFAULT_FALLBACK);
    Value where;
    bool fallback_wait = false;
    bool spend = false;
};

struct Tutorial {
    std::string id;
    int64_t version = 1;
    std::string priority = "optional";
    int64_t order = 0;
    size_t row = 0; // its place in the file's list, for error lines
    std::string system;
    Trigger trigger;
    std::vector<Step> steps;
    std::vector<std::string> requires_ids;
    bool beginner = false;
    bool contextual = false;
    std::string title;
    std::string icon;
    std::string summary;
    std::string help;
    bool hidden = false;
    bool in_window = false;
    std::vector<std::string> modes = {"field"};
    bool on_map = false;
};

struct System {
    std::string id;
    std::string title;
};

// One finding of the self-check: the text, and where in the file it is.
struct Problem {
    std::string text;
    std::string where; // "tutorials[2].priority"
};

struct Catalog {
    std::vector<Tutorial> tutorials; // the object entries, in file order
    std::vector<System> systems;
    std::unordered_map<std::string, size_t> index; // id to its last entry
    std::vector<Problem> findings;

    const std::vector<Tutorial> &all() const { return tutorials; }
    // The tutorial of `id`, or null.
    const Tutorial *get_def(std::string_view id) const;
    int64_t step_count() const;
    // The self-check's texts, in the order they were found.
    std::vector<std::string> problems() const;
};

// A trigger as the file writes it; anything but a record is the "manual" trigger. Wrong values of a
// record go to `errors` under `where`.
Trigger read_trigger(const Value &v, std::string_view where = "trigger",
                     std::vector<std::string> *errors = nullptr);

// The whole document; a wrong value is an error of the file, besides the self-check's findings
// (which `read` also reports as errors).
Catalog read(const Dict &doc, std::vector<std::string> &errors);
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
// The help pages and the gates the tutorials name exist.
void resolve(const ContentDB &db, const void *loaded, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, resolve};
// The database's catalogue; empty while the file did not load.
const Catalog &of(const ContentDB &db);

} // namespace tutorial_catalog
