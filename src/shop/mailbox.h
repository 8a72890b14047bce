#pragma once
// The mailbox: reward mails that pay a reward row when claimed, and letters that are only read, kept
// in the saved sub-state `mailbox`. Purchases, event settlements, stage milestones and the server send
// into it; a refresh adds the mailbox's own gifts (the daily pair, growth support by hero level, the
// update gift and the built-in letter of listed versions) and drops what ran out. The mailbox window,
// the mail button's once-a-second poll and both claims refresh it.
//
// Every send mends what it is given into a record the validator accepts, so one bad row from a caller
// or the server can never make later saves unwritable. Claims pay through the reward applier and
// commit through the path transaction.

#include "base/json.h"
#include "base/runtime_slot.h"
#include "base/save_check.h"
#include "game/content_loaders.h"
#include "game/feature_kit.h"
#include "game/features.h"
#include "game/saved_state.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GameState;

namespace mailbox {

inline constexpr std::string_view KEY = "mailbox";

inline constexpr int64_t DAILY_DIAMONDS = 2000;
inline constexpr int64_t DAILY_HOURS = 48;
inline constexpr int64_t PATCH_HOURS = 168;
inline constexpr int64_t LETTER_HOURS = 336;
inline constexpr std::string_view LETTER_TITLE = "A letter from the developer";
inline constexpr std::string_view GROWTH_TITLE = "Growth support bonus!";
inline constexpr std::string_view DAILY_TITLE = "Daily gift";
inline constexpr std::string_view PATCH_TITLE = "Update gift";
// Titles and letter texts are cut to these many code points when sent.
inline constexpr size_t TITLE_LIMIT = 40;
inline constexpr size_t TEXT_LIMIT = 1500;
// The largest amount a mail carries: the reward applier pays no more than this anyway.
inline constexpr int64_t AMOUNT_LIMIT = 1'000'000'000'000;
// A reward row's grade is held within these.
inline constexpr int64_t GRADE_MIN = 1, GRADE_MAX = 5;

// Refusals of the claims.
inline constexpr std::string_view EXPIRED = "This mail has expired.";
inline constexpr std::string_view CANNOT_CLAIM = "This mail cannot be claimed.";
inline constexpr std::string_view NO_MAIL = "No mail.";
inline constexpr std::string_view UNSAVED = "The mail could not be saved.";

// Growth support gifts, once each, in this order.
struct GrowthGift {
    int64_t index;
    int64_t level;
    int64_t diamonds;
    int64_t hours;
};
inline constexpr std::array<GrowthGift, 3> GROWTH{{{1, 20, 5000, 6}, {2, 40, 7500, 24}, {3, 60, 10000, 24}}};

// The versions that bring an update gift, and those that bring the built-in letter, read once from
// `GIFTS_PATH`; the build's version name (app_version::NAME) picks its rows. A missing document
// brings neither.
inline constexpr std::string_view GIFTS_PATH = "data/economy/mailbox_gifts_v1.json";
struct PatchGift {
    std::string version;
    int64_t diamonds = 0;
};
struct PatchLetter {
    std::string version;
    std::string text;
};
struct Gifts {
    std::vector<PatchGift> gifts;
    std::vector<PatchLetter> letters;
    const PatchGift *gift(std::string_view version) const;
    const PatchLetter *letter(std::string_view version) const;
};
std::shared_ptr<const void> load_gifts(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument GIFTS_CONTENT{GIFTS_PATH, load_gifts, nullptr};
inline constexpr content_loaders::Lookup<Gifts, GIFTS_CONTENT> gifts{};

// The daily gift's second row, by the UTC day number modulo 7 (day 0 was a Thursday).
struct DailyExtra {
    std::string_view type;
    int64_t amount;
};
inline constexpr std::array<DailyExtra, 7> DAILY_EXTRA{{{"skill_ticket", 2},
                                                        {"hollow_jade", 200},
                                                        {"morvane_quill", 3},
                                                        {"element_stones", 30},
                                                        {"violet_quill", 2},
                                                        {"hollow_jade", 200},
                                                        {"skill_ticket", 3}}};

// A game's two mailbox switches. They are the game state's own and never saved, so several game
// states (and tests) keep theirs apart: with `gifts_enabled` off a refresh makes no update gift,
// built-in letter or daily gift; a non-empty `version_override` stands for the app's version.
struct Settings {
    static constexpr RuntimeSlot RUNTIME_SLOT{11, "mailbox settings"};
    bool gifts_enabled = true;
    std::string version_override;
};
// The switches of `game`.
Settings &settings(GameState &game);
const Settings &settings(const GameState &game);

// Reading. `now` is whole Unix seconds of the server clock; a mail that ran out is hidden at once.
// The stored sub-state, or an empty form that is not stored.
const Dict &view(const Dict &state);
bool is_letter(const Dict &mail);
bool live(const Dict &mail, int64_t now);
// The live mails, newest first; the pointers hold until the sub-state next changes.
std::vector<const Dict *> mails(const Dict &state, int64_t now);
// Live mails, letters included, and live reward mails: walked without copying, for the 1 s poll.
int64_t unread(const Dict &state, int64_t now);
int64_t claimable(const Dict &state, int64_t now);
// -1 for a permanent mail, else the whole hours left rounded up, at least 1.
int64_t hours_left(const Dict &mail, int64_t now);
// The title and the letter text in `locale` ("pt_BR": "pt_BR", "pt", "pt-BR", "en", else the first
// entry): a localised title is cut to 40 code points, a plain one shown whole.
std::string mail_title(const Dict &mail, std::string_view locale = "en");
// A built-in letter's text comes from `gifts`.
std::string letter_text(const Dict &mail, std::string_view locale = "en", const Gifts &gifts = {});
// The reward row a reward mail pays.
Dict reward_row(const Dict &mail);
Dict daily_extra(int64_t day);
// The override when set, else the build's version name.
std::string app_version(const Settings &settings);
// The game's server clock in whole seconds.
int64_t now(const GameState &game);

// Sending: each appends one record with the next id and answers that id, or 0 when the send was
// refused (no title) and logged. They never save or emit; the caller commits. `hours` above 0 give a
// timed mail, 0 or less a kept one (letters live at least an hour).
int64_t send(Dict &state, std::string_view title, std::string_view wallet, double amount, double hours,
             int64_t now);
int64_t send_reward(Dict &state, std::string_view title, const Dict &reward, double hours = 0.0,
                    const Dict &titles = {}, double now = 0.0);
int64_t send_reward(SavedState &state, std::string_view title, const Dict &reward, double hours = 0.0,
                    const Dict &titles = {}, double now = 0.0);
int64_t send_letter(Dict &state, std::string_view title, std::string_view text, double hours,
                    const Dict &texts = {}, const Dict &titles = {}, double now = 0.0);
int64_t send_letter(SavedState &state, std::string_view title, std::string_view text, double hours,
                    const Dict &texts = {}, const Dict &titles = {}, double now = 0.0);

// Drops what ran out and adds the mailbox's own gifts; answers whether the state changed. Never saves.
// The update gift and the letter are those `gifts` list for the app's version.
bool refresh(Dict &state, int64_t now, const Settings &settings, const Gifts &gifts = {});
bool refresh(SavedState &state, int64_t now, const Settings &settings, const Gifts &gifts = {});
bool refresh(GameState &game);
// `refresh`, then a save when it changed something; a failed save is logged and the next one carries
// the change.
void refresh_and_save(GameState &game);

// Paying and deleting. A claim pays the mail's row, removes it and commits; a failed save rolls
// everything back. `claim` answers `wallet`, `amount` and `item`; `claim_all` answers `mails`, the paid
// records newest first.
Dict claim(GameState &game, int64_t id);
Dict claim_all(GameState &game);
// Deletes a live letter and saves; any other id does nothing.
void read_letter(GameState &game, int64_t id);

// True without the sub-state; otherwise its rules. Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// The runtime the game state keeps: the settings the server sends, none until it does.
inline constexpr FeatureRuntime RUNTIME = feature_kit::plain_runtime<Settings>();

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "mailbox",
    .saved = SAVED,
    .content = placed<605, GIFTS_CONTENT>,
    .runtimes = placed<120, RUNTIME>,
};

} // namespace mailbox
