#pragma once
// The reset countdown chip: the clock icon and "Resets in 5h 12m" (or "Week ends in 3d 4h"), which
// the ranking, arena and guild screens put in their headers. A one-second timer "ResetTick" counts it
// down; the label is set, and its font fitted again, only when the text changes, so a chip that shows
// minutes redraws once a minute. The time comes from the online social node while it is there and
// from the server clock once it is gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class Label;
class Node;
class PanelContainer;
class ServerClock;

namespace reset_clock_ui {

inline constexpr const char *TICK_NAME = "ResetTick";
inline constexpr const char *TEXT_NAME = "InfoChipText";
inline constexpr float WEEKLY_WIDTH = 360, DAILY_WIDTH = 290;
inline constexpr int MIN_FONT = 16;

// The online social node's corrected time in whole seconds; nullopt once the node is gone.
using SocialNow = std::function<std::optional<int64_t>()>;

// Whole Unix seconds from `social` when it answers, else from `server` (the device clock without one).
int64_t now_of(const SocialNow &social, const ServerClock *server);

// A chip for `kind` ("weekly" or the daily reset), named `name`, tagged "reset_kind" with the kind.
std::unique_ptr<PanelContainer> chip(const Node &near, std::string_view kind, SocialNow social,
                                     const ServerClock *server, const std::string &name = "ResetChip");
// The chip's label, or null.
Label *chip_label(const Node &chip);

} // namespace reset_clock_ui
