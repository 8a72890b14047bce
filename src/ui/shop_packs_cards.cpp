// The pack kit's card clocks, growth fund rows and captions.

#include "base/format.h"
#include "base/json.h"
#include "ui/shop_packs.h"

namespace shop_packs {

// A negative time gives an empty text. Below one day it is a clock, 86399 giving 23:59:59; from
// there on days and hours, 90000 giving 1 and 1, with the minutes dropped.
std::string card_clock_text(int64_t seconds, const Words &words) {
    if (seconds < 0)
        return {};
    if (seconds < 86400)
        return fill("%02d:%02d:%02d", {seconds / 3600, seconds / 60 % 60, seconds % 60});
    return fill(said(words, "%dd %dh"), {seconds / 86400, seconds / 3600 % 24});
}

// Only the first step's rewards are read; later steps do not count.
List fund_rows(const Dict &offer) {
    const List &steps = json::list(offer, "stage_rewards");
    if (steps.empty() || !steps.front().is_object())
        return {};
    return json::list(steps.front().as_object(), "rewards");
}

std::string fund_caption(const Dict &offer, const Words &words) {
    const List &steps = json::list(offer, "stage_rewards");
    if (steps.empty())
        return {};
    // The last step in list order supplies the figure, not the highest stage.
    const int64_t stage = steps.back().is_object() ? json::whole(steps.back().as_object(), "stage", 0) : 0;
    return fill(said(words, "Every 20 stages up to %d"), {stage});
}

// Joins the last two words with a no-break space, so "Get 50 gems" can wrap after "Get" but not
// before "gems".
std::string keep_last_pair(std::string_view text) {
    const size_t at = text.rfind(' ');
    if (at == std::string_view::npos || at == 0)
        return std::string(text);
    std::string out(text.substr(0, at));
    out += "\u00a0";
    out += text.substr(at + 1);
    return out;
}

} // namespace shop_packs
