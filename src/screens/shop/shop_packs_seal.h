#pragma once
// The Ember Seal window: the pass track of the novice diary's current tier, one row per pass reward
// with its claim, the free milestone reward of the same score beside it, and, while the pass is not
// owned, the pass's price button. Opened from the diary's "Seal rewards" button.

#include <functional>
#include <string>

class ScreenHost;

namespace shop_packs {

inline constexpr const char *SEAL_WINDOW = "EmberSealPass";
inline constexpr const char *SEAL_TITLE = "EMBER SEAL";
inline constexpr float SEAL_BUY_W = 260, SEAL_BUY_H = 70;

// Opens the window for the diary's tier; `back` runs on its close (and is kept when the window
// rebuilds itself after a claim or a purchase).
void diary_pass(ScreenHost &host, std::function<void()> back = {});
// Starts the purchase of a pass offer; a refusal shows as a toast.
void take_pass(ScreenHost &host, const std::string &offer_id);
// Claims the pass row at `points`: the cue, the refusal as a toast, the window again, the reveal.
void _claim_pass(ScreenHost &host, int64_t points, std::function<void()> back = {});

} // namespace shop_packs
