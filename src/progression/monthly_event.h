#pragma once
// Monthly event: its wallet, pass and shop. For now only its saved-state check; the feature's
// rules grow this module.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <cstdint>
#include <string>
#include <string_view>

class ContentDB;

namespace monthly_event {

inline constexpr std::string_view KEY = "monthly_event";

// True without the sub-state; otherwise its rules (for now: it must be a record). The reason is the
// key alone.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// The largest Moon Wax balance.
inline constexpr int64_t MAX_WALLET = 100'000'000;
// The event's window and phases arrive with its rules: until then no event is visible or on sale,
// and there is no window (key 0, end -1).
bool visible(const Dict &state);
bool purchasable(const Dict &state);
int64_t period_key(const Dict &state);
int64_t period_end(const Dict &state);
// How Moon Wax melts into diamonds outside the event (`amount` for every `per`), and its picture;
// without the event's content the melt is 30 for every 20 and there is no picture.
struct Leftover {
    int64_t per = 20;
    int64_t amount = 30;
};
Leftover leftover(const ContentDB *db);
std::string currency_icon(const ContentDB *db);
// Adds Moon Wax to the event's wallet, at most MAX_WALLET; false without an event record.
bool add_wax(Dict &state, int64_t amount);
// The event pass was bought: marks it owned; nothing without an event record. Until the event's
// rules arrive no event is ever settled, so nothing is mailed here.
void on_pass_bought(Dict &state);

} // namespace monthly_event
