#pragma once
// The in-app review prompt, where the platform offers one (none here yet). Happy moments are noted
// as they happen; until the prompt itself arrives, the newest one is only kept in memory, as the
// prompt keeps its one pending moment. The app keeps one prompt for its run (the shell makes it the
// tree's service); main thread only.

#include <array>
#include <string>
#include <string_view>

class PluginRegistry;

namespace play_review {
// The only moments the prompt accepts.
inline constexpr std::array<std::string_view, 5> MILESTONES = {"region_boss", "promotion", "rare_spirit",
                                                               "stage_25", "big_draw"};
void boot(const PluginRegistry *plugins);

class Prompt {
public:
    // Records a happy moment; any other kind is ignored.
    void note(std::string_view kind);
    // The moment waiting for a calm screen, "" when none; `clear_pending` forgets it.
    const std::string &pending() const { return kind_; }
    void clear_pending() { kind_.clear(); }

private:
    std::string kind_;
};
} // namespace play_review
