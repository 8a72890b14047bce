#pragma once
// The monthly event, the Pale Moon Vigil: a window the server announces, daily vigil tasks paying
// Moon Wax, a pass of 20 tiers filled by the Moon Wax earned, an event shop, and settling once the
// shop closes: the pass rewards left unclaimed and the Moon Wax left over melt into mail.
//
// The event clock never goes back: it is the server clock, or the latest moment the record has seen
// when that is later. The server's announcement lives for one run in the game's `Announcement`,
// never saved; before the first one a saved, unsettled event carries on with its saved window.

#include "base/json.h"
#include "base/runtime_slot.h"
#include "base/save_check.h"
#include "game/content_documents.h"
#include "game/content_loaders.h"
#include "game/feature_kit.h"
#include "game/features.h"
#include "shop/offer_hooks.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class FileSystem;
class GameState;

namespace monthly_event {

inline constexpr std::string_view KEY = "monthly_event";
inline constexpr std::string_view PATH = "data/events/pale_moon_v1.json";
inline constexpr int64_t TIERS = 20;
// The largest Moon Wax balance, and of the Moon Wax earned.
inline constexpr int64_t MAX_WALLET = 100'000'000;
inline constexpr std::string_view OFFER_PASS = "event_pass";
// The most units of a shop row one event counts, and what a row without a limit has left.
inline constexpr int64_t SHOP_UNITS_MAX = 1'000'000;
inline constexpr int64_t UNLIMITED_LEFT = 999'999;
inline constexpr int64_t DAY_SECONDS = 86'400;
// An event's id is at most this long.
inline constexpr size_t ID_MAX = 64;

// The texts of the event's refusals and mails.
inline constexpr std::string_view TASKS_CLOSED = "The vigil tasks have closed.";
inline constexpr std::string_view NOTHING_YET = "Nothing to claim yet.";
inline constexpr std::string_view NOT_SAVED = "The reward could not be saved.";
inline constexpr std::string_view ENDED = "The event has ended.";
inline constexpr std::string_view NOT_YET = "Not yet.";
inline constexpr std::string_view UNKNOWN_ITEM = "Unknown item.";
inline constexpr std::string_view SOLD_OUT = "Sold out for this event.";
inline constexpr std::string_view SHORT_WAX = "Not enough Moon Wax.";
inline constexpr std::string_view BUY_NOT_SAVED = "The purchase could not be saved. Nothing was spent.";
inline constexpr std::string_view BUY_NOT_PAID = "This reward cannot be paid. Nothing was spent.";
inline constexpr std::string_view MELT_TITLE = "Moon Wax melted";
inline constexpr std::string_view PAID_WAX = "+%d Moon Wax";

// One daily task: `counter` names what it measures, `label` may hold one "%s" for the need.
struct Mission {
    std::string id;
    std::string label;
    std::string counter;
    int64_t need = 0;
    int64_t reward = 0;
};
// The bonus for claiming `need` tasks in one event day.
struct AllDone {
    std::string label;
    int64_t need = 1;
    int64_t reward = 0;
};
// A shop row: `reward` is the row one unit pays ({type, amount}).
struct ShopRow {
    std::string id;
    Dict reward;
    int64_t price = 0;
    int64_t limit = 0; // 0: no limit
    int64_t batch = 1; // the most units one purchase takes
};
// How Moon Wax melts: `amount` of `to` for every whole `per`.
struct Leftover {
    int64_t per = 20;
    int64_t amount = 30;
    std::string to = "diamond";
};
// The event's content; a missing file leaves it empty (no tasks, no free rewards, no shop).
struct Document {
    bool loaded = false;
    std::string title = "Event";
    std::vector<Mission> missions;
    AllDone all_done;
    int64_t step = 600; // earned Moon Wax per tier, at least 1
    List free;          // the free track: entry tier - 1
    int64_t paid_wax = 0;
    std::vector<ShopRow> shop;
    Leftover leftover;
    std::string currency_icon;
    std::string banner;
    std::string hud_icon;
};
// The content from its document; every bad value is an error naming its field.
Document read(const Dict &top, std::vector<std::string> &errors);
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
inline constexpr content_loaders::Lookup<Document, CONTENT> doc{};

// The dates of an event: tasks from `start` to `end`, the shop until `shop_end`.
struct Window {
    std::string id;
    int64_t start = 0;
    int64_t end = 0;
    int64_t shop_end = 0;
    bool operator==(const Window &) const = default;
};
// A window as the server or the save gives it, or none when it is not valid: an id of 1 to 64
// characters, three finite times (cut to whole seconds), start < end <= shop_end.
std::optional<Window> read_window(const Value *w);
Dict to_json(const Window &w);

// What the server announced this run; each game state holds one, never saved.
class Announcement {
public:
    static constexpr RuntimeSlot RUNTIME_SLOT{13, "event announcement"};
    // An invalid window counts as announcing none.
    void set_remote(const Value &w);
    bool known() const { return known_; }
    const std::optional<Window> &remote() const { return remote_; }

private:
    std::optional<Window> remote_;
    bool known_ = false;
};

// The event record, or an empty record when there is none.
Dict view(const Dict &state);
// The event clock, in whole Unix seconds, and the event day (from 00:00 UTC).
int64_t now(const GameState &game);
int64_t today(const GameState &game);
// The announced window once the server spoke this run, else the saved one of an unsettled record.
std::optional<Window> window(const GameState &game);
// "", "soon", "open", "shop" or "over".
std::string phase(const GameState &game);
// Shown: the phase is "open" or "shop" and the record belongs to the current window.
bool visible(const GameState &game);
// Seconds to the end of the tasks while open, else to the shop's end; 0 without a window.
int64_t seconds_left(const GameState &game);
// A task counter's lifetime value ("login" is 0).
int64_t counter(const Dict &state, std::string_view name);

// Advances the event: raises the clock mark, takes in new dates, settles an ended or replaced event,
// starts a newly open one and rolls the day. True when the record changed; it never saves.
bool tick(GameState &game);
// Mails what the event still owes and melts its Moon Wax; nothing for a settled or absent record.
void settle(GameState &game);

// A task or the all-tasks row as the window shows it.
struct Row {
    std::string id;
    std::string label;
    int64_t value = 0; // at most `need`
    int64_t need = 0;
    int64_t reward = 0;
    bool claimed = false;
    bool ready = false;
};
int64_t mission_value(const GameState &game, const Mission &m);
std::vector<Row> mission_rows(const GameState &game);
Row all_row(const GameState &game);
// Claims every ready task and the bonus, or only the task `id` ("all": the bonus).
Dict claim_missions(GameState &game, std::string_view id = "");
bool any_ready(const GameState &game);

int64_t step(const Document &d);
int64_t reached_tier(const Dict &state, const Document &d);
Dict free_reward(const Document &d, int64_t tier);
Dict paid_reward(const GameState &game, int64_t tier);
bool pass_owned(const Dict &state);
bool tier_claimed(const Dict &state, int64_t tier, bool paid);
bool pass_ready(const GameState &game);
Dict claim_pass(GameState &game);
// The Vigil Pass was delivered: owned, and after settling its reached paid tiers are mailed at once.
void on_pass_bought(GameState &game);

// On sale while visible and open: the Vigil Pass and the event packs.
bool purchasable(const GameState &game);
// The current window's start (0 without one) and end (-1 without one).
int64_t period_key(const GameState &game);
int64_t period_end(const GameState &game);

const ShopRow *shop_row(const Document &d, std::string_view id);
int64_t bought(const Dict &state, std::string_view id);
int64_t left(const Dict &state, const ShopRow &row);
int64_t wallet(const Dict &state);
int64_t earned(const Dict &state);
Dict buy(GameState &game, std::string_view id, int64_t count = 1);

// The offers' melt and the Moon Wax picture.
Leftover leftover(const ContentDB *db);
// The same, as the offers read it.
void leftover_melt(const ContentDB *db, int64_t &per, int64_t &amount);
std::string currency_icon(const ContentDB *db);
// Adds Moon Wax to the event's wallet, at most MAX_WALLET; false without an event record.
bool add_wax(Dict &state, int64_t amount);

bool valid(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{KEY, valid};

// The runtime the game state keeps: the announcement of the running event, none until one is read.
inline constexpr FeatureRuntime RUNTIME = feature_kit::plain_runtime<Announcement>();

// What the offers ask of it (src/shop/offer_hooks.h).
inline constexpr FeatureOffers FEATURE_OFFERS{
    .event_purchasable = purchasable,
    .event_visible = visible,
    .event_period_key = period_key,
    .event_period_end = period_end,
    .event_pass_bought = on_pass_bought,
    .event_melt = leftover_melt,
    .event_currency_icon = currency_icon,
    .add_moon_wax = add_wax,
};
// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "monthly_event",
    .saved = SAVED,
    .content = placed<910, CONTENT>,
    .runtimes = placed<140, RUNTIME>,
    .offers = &FEATURE_OFFERS,
};

} // namespace monthly_event
