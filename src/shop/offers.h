#pragma once
// Offers: every pack, chest, pass, top-up and fund the shop sells or hands out is one offer of one
// catalogue, read and checked once with the content database. The player's dealings with them live
// in the saved sub-state `offers`: when each opened, how often it was delivered, in which period.
// The shop screens ask the questions below; the save validator asks `valid`; every claim that hands
// out a reward row (mail, gift chests, passes, quest chests, key chests) applies it with `pay`.
//
// The files: the catalogue and its start-up checks in offers_catalog.cpp, the offer state, clocks,
// triggers and the validator in offers.cpp, the reward applier, its names and icons and the immediate
// save in offers_pay.cpp; openings, payouts, the shop's lists and popups in offers_open.cpp; buying
// and delivery and the value figures in offers_deliver.cpp; the quiz ledgers and the diary pass in
// offers_pass.cpp; the store's purchases in offers_store.cpp.

#include "base/files.h"
#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "game/content_documents.h"
#include "game/content_loaders.h"
#include "game/features.h"
#include "game/saved_state.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class ContentDB;
class GameState;
namespace offers_store {
class Purchases;
}

namespace offers {

inline constexpr std::string_view KEY = "offers";
inline constexpr std::string_view PATH = "data/economy/offers_v1.json";
inline constexpr int64_t VERSION = 1;
// The catalogue generation `check` applies.
inline constexpr int64_t CATALOG = 3;
inline constexpr int64_t TOKEN_KEEP = 256;
inline constexpr int64_t BOUGHT_LIMIT = 1'000'000;
inline constexpr int64_t DRIP_LIMIT = 100;
inline constexpr int64_t DAYS_LIMIT = 366;
// What `remaining` answers for an offer without a purchase limit.
inline constexpr int64_t UNLIMITED = 999'999;
inline constexpr int64_t FREE_MAIL_HOURS = 24;
// Caps of the credits that have no wallet cap of the game's own.
inline constexpr int64_t CANDLE_CAP = 1'000'000;
inline constexpr int64_t MOON_WAX_CAP = 100'000'000;

inline constexpr std::array<std::string_view, 10> TIMED_TYPES{
    "promotion_timed", "unlock_timed", "stage_timed",   "skill_timed", "class_timed",
    "away_timed",      "stuck_timed",  "session_timed", "funds_timed", "brand_timed"};
// The types that are not timed; every other known type is one of `TIMED_TYPES`.
inline constexpr std::array<std::string_view, 7> PLAIN_TYPES{"always", "stage", "level", "rank",
                                                             "gate",   "event", "diary"};
inline constexpr std::array<std::string_view, 11> KINDS{
    "stage", "starter",  "periodic",       "diary_pass", "special",   "parade",
    "topup", "key_shop", "promotion_pass", "event_pass", "event_pack"};
inline constexpr std::array<std::string_view, 5> PERIODS{"none", "day", "week", "month", "event"};
inline constexpr std::array<std::string_view, 3> DIARY_TIERS{"novice", "middle", "advanced"};
// The wallets an "element_stones" row raises, in this order.
inline constexpr std::array<std::string_view, 4> STONES{"tidestone", "cinderstone", "galestone",
                                                        "barrowstone"};

// The catalogue: the file's record, its offers in file order and an index by id, made once.
struct Catalogue {
    Dict document;
    List offers;
    std::unordered_map<std::string, size_t> index;
    int64_t free_mail_hours = FREE_MAIL_HOURS;
    bool loaded = false;
    // Null for an id the catalogue does not hold.
    const Dict *find(std::string_view id) const;
};
// Start-up stops on a missing or broken catalogue: an empty one would make every save that ever
// opened an offer unloadable.
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
// The reward rows' items against the skills, looks and equipment types of the content.
void resolve(const ContentDB &db, const void *loaded, std::vector<std::string> &errors);
// For the features that keep a reward's items (spirits, mantles), from their own documents' check:
// one error for each catalogue row of `type` whose item `defined` refuses.
void check_reward_items(const ContentDB &db, std::string_view type,
                        const std::function<bool(std::string_view item)> &defined,
                        std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, resolve};
inline constexpr content_loaders::Lookup<Catalogue, CONTENT> catalogue{};
const Dict &doc(const GameState &game);
const List &all(const GameState &game);
// An empty record for an id the catalogue does not hold.
const Dict &offer(const GameState &game, std::string_view id);

// Clocks and periods. `system_now` is the game's server clock in whole seconds; `now` never falls
// below the recorded high-water mark, so setting the clock back moves no window or period back.
int64_t system_now(const GameState &game);
int64_t now(const GameState &game);
// Day: the day number; week: Monday 00:00 UTC weeks, (d + 3) / 7; month: year × 12 + month − 1;
// any other period 0.
int64_t period_key(std::string_view period, int64_t t);
// As `period_key`, but "event" keys by the monthly event's window.
int64_t _pkey(const GameState &game, std::string_view period, int64_t t);
// When the period holding `t` ends; -1 for a period without an end of its own.
int64_t period_end(std::string_view period, int64_t t);

// The offer state. `view` is the saved record or an empty one (never written); `ensure` makes it
// when missing and answers whether it did.
const Dict &view(const Dict &state);
bool ensure(GameState &game);
// Whether the offer's trigger holds now; a type outside the known ones never holds.
bool condition(const GameState &game, const Dict &offer);
bool is_timed(const Dict &offer);
// The recorded opening, -1 when never opened (0: passed over).
int64_t opened_at(const Dict &state, std::string_view id);
int64_t bought(const Dict &state, std::string_view id);
int64_t bought_in_period(const GameState &game, const Dict &offer);
int64_t remaining(const GameState &game, const Dict &offer);
// Until the window or the period ends; -1 for an offer without a clock.
int64_t seconds_left(const GameState &game, const Dict &offer);
// How long the offer's mails stay: 0 (for good) unless free; a free offer, or none, the catalogue's
// `free_mail_hours`.
int64_t mail_hours(const GameState &game, const Dict *offer = nullptr);
// On sale now.
bool active(const GameState &game, const Dict &offer);

// Openings and payouts (offers_open.cpp). `check` opens the offers whose triggers hold, re-opens
// those whose cooldown ended, queues their popups and mails the due daily batches and fund steps. It
// edits the saved state inside the caller's transaction and never saves; it answers the ids it
// opened, or one "" when it opened nothing but mailed something.
inline constexpr int64_t SESSION_GAP_S = 1800;
inline constexpr int64_t SESSIONS_LIMIT = 1'000'000;
inline constexpr int64_t SHORT_LIMIT = 1000;
std::vector<std::string> check(GameState &game);
// Mails the daily rows due by today; answers the days mailed.
int64_t drip(GameState &game);
int64_t drip_left(const Dict &state, std::string_view id);
// Mails the stage fund steps the highest stage has reached; answers the steps mailed.
int64_t fund_payout(GameState &game);
int64_t fund_sent(const Dict &state, std::string_view id);
// The test before any purchase: {ok, message}.
Dict can_buy(const GameState &game, std::string_view id);
// The offers of `kinds` a shop list shows: on sale, and periodic or with deliveries left; by `order`,
// then id.
std::vector<std::string> shop_list(const GameState &game, const std::vector<std::string> &kinds);
// The highest rank among promotion offers ever opened; `superseded` holds for one of a lower rank
// (`top` below 0: asked here).
int64_t top_rank_offer(const GameState &game);
bool superseded(const GameState &game, const Dict &offer, int64_t top = -1);
// The timed offers on sale with deliveries left and not superseded, ending soonest first.
std::vector<std::string> timed_active(const GameState &game);
// The next queued popup still worth showing (stale ids are dropped), or "".
std::string next_popup(GameState &game);
bool _popup_outranked(const GameState &game, const Dict &offer);
void pop_popup(GameState &game, std::string_view id);
// The counters some triggers read: lost boss fights ("%d:%s", stage and boss) and shortages of a
// currency. They raise no revision and are saved with the next save.
std::string short_key(std::string_view need);
void note_defeat(GameState &game, std::string_view key);
void note_short(GameState &game, std::string_view need = "diamond");
void note_clear(GameState &game);

// Buying and delivery (offers_deliver.cpp). `buy` takes one of three roads: an Ember Key chest paid
// at once, a free offer delivered with its own delivery id, or a money pack, for which it starts the
// store's purchase and delivers nothing: only a verified receipt delivers one (offers_store.cpp).
inline constexpr std::string_view NO_STORE_MESSAGE = "Purchases are not available on this device.";
inline constexpr std::string_view STORE_REFUSED_MESSAGE = "The store could not start the purchase.";
inline constexpr std::string_view SIGNED_OUT_MESSAGE = "Sign in to make purchases.";
inline constexpr std::string_view SAVE_FAILED_MESSAGE =
    "The purchase could not be saved. It will be delivered again.";
// The first paid delivery is remembered under this key of `first`, which no offer id can take.
inline constexpr std::string_view FIRST_PAID_KEY = "*paid";
// `store` null: no store on this device.
Dict buy(GameState &game, std::string_view id, offers_store::Purchases *store = nullptr);
Dict _buy_with_keys(GameState &game, const Dict &offer);
// Delivers one offer once per delivery id: counts, mails, bonuses, payouts, then saves at once and
// rolls everything back when the save fails. A delivery id seen before answers {ok, duplicate}.
Dict grant(GameState &game, std::string_view id, std::string_view delivery);
// The delivery id of the next delivery of a free offer.
std::string free_delivery_id(const GameState &game, const Dict &offer);
// Whether the offer is sold for money through the store.
bool money_priced(const Dict &offer);
// The first top-up bonus rows the offer would add now.
List first_bonus(const Dict &state, const Dict &offer);
// Value figures on the top-ups' best rate.
double regular_rate(const GameState &game, std::string_view currency);
double regular_value_usd(const GameState &game, const Dict &offer);
double value_multiple(const GameState &game, const Dict &offer);
int64_t saving_percent(const GameState &game, const Dict &offer);

// Quiz ledgers and the diary pass (offers_pass.cpp).
Dict quiz_view(const Dict &state, std::string_view id);
bool quiz_open(const GameState &game, std::string_view id);
bool _has(const List &list, int64_t q);
Dict answer(GameState &game, std::string_view id, int64_t q, const List &picks);
Dict claim_paid(GameState &game, std::string_view id);
bool diary_pass_owned(const Dict &state, std::string_view tier);
bool diary_paid_claimed(const Dict &state, std::string_view tier, int64_t score);
List diary_track(const GameState &game, std::string_view tier);
Dict claim_diary_pass(GameState &game, int64_t score);

// Deliveries: the Ember Keys held, whether any offer that removes adverts was delivered, and
// whether nothing but free offers reached the player (one delivery of `id` set aside).
int64_t keys(const Dict &state);
bool ad_free(const GameState &game);
bool _no_paid_purchase(const GameState &game, std::string_view id);

// The save check of a candidate state: the offer state's shape and bounds, and every id it keeps
// naming an offer of the catalogue. Only reads.
bool valid(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{KEY, valid};

// Reward rows {type, amount, item, grade}: `pay` adds one to the saved state in place and answers
// whether it paid. It never saves, raises no revision, emits nothing and never recalculates: the
// caller snapshots, pays, commits (or `_save`s) and recalculates. Its diamond earnings are held on
// the game and reported only once that commit succeeds.
bool pay(GameState &game, const Dict &row);
// Copies of a spirit at a rarity grade; false for a spirit the game does not define.
bool _pay_spirit(GameState &game, std::string_view id, int64_t grade, int64_t amount);
// The types `pay` pays.
inline constexpr std::array<std::string_view, 18> PAID_TYPES{
    "diamond",        "hollow_jade", "skill_ticket",  "class_ticket",  "grove_ticket", "ember_key",
    "element_stones", "oath_sigil",  "soul_splinter", "morvane_quill", "violet_quill", "moon_wax",
    "weapon",         "accessory",   "look",          "skill",         "spirit",       "mantle"};
struct Named {
    std::string_view type;
    std::string_view text;
};
inline constexpr std::array<Named, 19> NAMES{{
    {"diamond", "Diamonds"},
    {"hollow_jade", "Hollow Jade"},
    {"skill_ticket", "Skill Summon Tickets"},
    {"class_ticket", "Mantle Tickets"},
    {"grove_ticket", "Grove Candle"},
    {"ember_key", "Ember Keys"},
    {"element_stones", "Element Stones (each)"},
    {"oath_sigil", "Oath Sigils"},
    {"soul_splinter", "Soul Splinters"},
    {"morvane_quill", "Ash Candles"},
    {"violet_quill", "Rift Candle"},
    {"moon_wax", "Moon Wax"},
    {"weapon", "Weapon"},
    {"accessory", "Talisman"},
    {"skill", "Skill"},
    {"spirit", "Legendary Spirit"},
    {"mantle", "Seal Mantle"},
    {"gold", "Gold"},
    {"xp", "EXP"},
}};
inline constexpr std::string_view DIAMOND_ICON = "assets/presentation/ui/icons_px/currency_diamond.png";
inline constexpr std::array<Named, 17> ICONS{{
    {"diamond", DIAMOND_ICON},
    {"hollow_jade", "assets/presentation/icons/hollow_jade.png"},
    {"skill_ticket", "assets/presentation/icons/errands/skill_ticket.png"},
    {"class_ticket", "assets/presentation/icons/errands/class_ticket.png"},
    {"grove_ticket", "assets/presentation/icons/grove_candle_v01.png"},
    {"ember_key", "assets/presentation/icons/offers/ember_key_v2.png"},
    {"element_stones", "assets/presentation/icons/offers/element_stones.png"},
    {"oath_sigil", "assets/presentation/icons/oath_sigil.png"},
    {"soul_splinter", "assets/presentation/icons/soul_splinter_v2.png"},
    {"morvane_quill", "assets/presentation/icons/ash_candle_v01.png"},
    {"violet_quill", "assets/presentation/icons/rift_candle_v01.png"},
    {"gold", "assets/presentation/ui/icons_px/currency_gold.png"},
    {"xp", "assets/presentation/icons/currency_exp.png"},
    {"tidestone", "assets/presentation/icons/stones_element/tidestone.png"},
    {"cinderstone", "assets/presentation/icons/stones_element/cinderstone.png"},
    {"galestone", "assets/presentation/icons/stones_element/galestone.png"},
    {"barrowstone", "assets/presentation/icons/stones_element/barrowstone.png"},
}};
// The entry of `type` in `NAMES` or `ICONS`, "" when it has none.
std::string_view name_of(std::string_view type);
std::string_view icon_of(std::string_view type);
// `NAMES` of the row's type, else the type itself.
std::string reward_name(const Dict &row);
// The art of a row's icon; works without a game (`game` null), falling back to the diamond icon.
// Ids become paths only when they are plain names ([a-z0-9_], at most 64).
std::string reward_icon(const GameState *game, const Dict &row);
// A top-up card's art: its own picture when packaged, else its first reward's icon.
std::string topup_icon(const GameState *game, const Dict &offer);
// The position after the first underscore of an equipment row's item ("weapon_13": 13); 0 when it
// is no number.
int64_t item_position(std::string_view item);
// Whether an id from content or a save may name a file: [a-z0-9_]{1,64}.
bool plain_id(std::string_view id);

// Saves now, whatever the deferred saving says. On failure the saved state, the fight record, the
// stats and the effects go back to `previous`, the leftover temporary file is removed, the held
// reports are dropped and the answer is false.
bool _save(GameState &game, Dict previous);

// What the fight asks of it (src/combat/fight_payouts.h).
inline constexpr FeaturePayouts FEATURE_PAYOUTS{
    .tick_check_offers = check,
};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "offers",
    .saved = SAVED,
    .content = placed<600, CONTENT>,
    .payouts = &FEATURE_PAYOUTS,
};

} // namespace offers
