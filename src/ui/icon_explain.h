#pragma once
// The explanations of icons: what the help card says when a player taps a currency or reward icon
// (a title and one line), and which icon stands for each reward type the content pays. One table,
// `data/ui/icon_explanations_v1.json`, read once on the loading screen into the screens' content set
// (src/ui/screen_content.h); the window kit's tips, reward chips, wallets and the reward information
// window read it there.

#include "base/files.h"
#include "base/json.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/node.h"

class TextureRect;

namespace icon_explain {

inline constexpr std::string_view PATH = "data/ui/icon_explanations_v1.json";

struct Explanation {
    std::string title;
    std::string line;
    bool operator==(const Explanation &) const = default;
};

struct Table {
    std::map<std::string, Explanation, std::less<>> icons;   // icon path -> its explanation
    std::map<std::string, std::string, std::less<>> rewards; // reward type -> its icon path
    // "<file>: <table>[<entry>].<field>: what is wrong", one per problem.
    std::vector<std::string> errors;
};

// The table of a document. Every malformed entry is an error, and so is a reward type whose icon
// has no explanation; with any error the table is left empty, so the explanations are off rather
// than half there.
Table parse(const Dict &doc, std::string_view file = PATH);
// The packaged table; a missing or broken file reads as an empty table with its error.
Table load(FileSystem &pack);

// The explanation of an icon path, or none.
std::optional<Explanation> find(const Table &table, std::string_view icon);
// The icon of a reward type, or "".
std::string reward_icon(const Table &table, std::string_view type);

// The pass over a surface's live part; nothing for a surface that is gone or out of the tree.
inline constexpr float MIN_PX = 24, MAX_PX = 200;
inline constexpr size_t SHORT_TIP = 40; // characters of a tooltip that can stand as the explanation
inline constexpr std::string_view SEEN = "icon_explain_seen";
void install(const NodeRef &surface_ref);
// The pass itself, now, on a laid-out surface.
void explain_now(Node &surface);
// Whether the picture lies in a control that already answers taps (itself included).
bool in_tappable(const TextureRect &image);

// Passes waited for by their owner frame by frame instead of queued in the tree, for surfaces that
// come and go by the hundred (windows): a surface that closes before its pass leaves nothing
// queued, and its entry goes with the next frame. The owner calls `frame_drawn` once a frame.
class PassQueue {
public:
    static constexpr int FRAMES = 2;
    // The pass runs once `frames` frames have been drawn, while the surface is live and `current`.
    void add(const NodeRef &surface, int frames = FRAMES);
    void frame_drawn(const std::function<bool(const Node &)> &current);
    size_t size() const { return waiting_.size(); }

private:
    struct Waiting {
        NodeRef surface;
        int frames = 0;
    };
    std::vector<Waiting> waiting_;
};

} // namespace icon_explain
