#pragma once
// Raven errands: a numbered chain of timed boss and horde fights. The raven brings one errand at a
// time; once the best stage reaches the errand's stage its timer starts, a win inside the window pays
// the reward and the next errand arrives after a fixed interval, and an expired window can be bought
// again with Diamonds. The fights are chronicle trials played by the chronicle player. This module
// owns the errand content, the saved sub-state `raven_errands` and the operations that change it.

#include "base/json.h"
#include "base/save_check.h"
#include "game/content_documents.h"
#include "game/content_loaders.h"
#include "game/features.h"
#include "trials/chronicle_chapter.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ChronicleTrial;
class ContentDB;
class GameState;
class SavedState;

namespace raven_errands {

inline constexpr std::string_view KEY = "raven_errands";
inline constexpr std::string_view PATH = "data/progression/raven_errands_v1.json";
inline constexpr std::string_view SYSTEM = "raven_errands";
inline constexpr std::string_view DIFFICULTY = "errand";
// The saved `n` runs one past the last errand and must stay within 1 to 31.
inline constexpr int64_t MOST_ERRANDS = 30;
inline constexpr std::string_view REWARD_IDS[] = {"diamond",      "hollow_jade",  "skill_ticket",
                                                  "class_ticket", "grove_ticket", "oath_sigil"};

inline constexpr const char *STILL_OPEN = "The errand is still open.";
inline constexpr const char *NO_DIAMONDS = "Not enough Diamonds.";
inline constexpr const char *NOT_SAVED = "The errand could not be saved.";
inline constexpr const char *NONE_OPEN = "No errand is open.";
inline constexpr const char *CANNOT_START = "A boss challenge cannot start now.";
inline constexpr const char *NO_START = "The errand could not start.";
inline constexpr const char *TIME_RAN_OUT = "The errand's time ran out before the win.";
inline constexpr const char *HORDE = "the Horde";
inline constexpr const char *NAMELESS = "???";
inline constexpr const char *TITLE = "Request to Eliminate %s";

struct Errand {
    int64_t n = 0;
    int64_t stage = 1;
    int64_t minutes = 0;
    ChapterKind kind = ChapterKind::None;
    int64_t kills = 0;
    // Empty for a horde without a boss.
    std::string boss;
    std::vector<std::string> roster;
    double seconds = 60.0;
    double boss_hp = 1.0;
    std::string reward;
    int64_t amount = 0;
    std::string line;
    bool empty() const { return n == 0; }
};

// The content document, read once at start-up.
struct Document {
    bool loaded = false;
    std::vector<Errand> errands;
    int64_t recharge_diamonds = 0;
    int64_t interval_minutes = 0;
    double boss_attack_factor = 1.0;
    int64_t horde_alive = ChronicleChapter::DEFAULT_ALIVE_CAP;
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
// Every stage within the stages, every boss in the bosses table, every foe in the enemies table.
void resolve(const ContentDB &db, const void *loaded, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, resolve};
inline constexpr content_loaders::Lookup<Document, CONTENT> doc{};
// The document of a text, for tests and tools; problems go to `errors`.
Document read(const Dict &document, std::vector<std::string> &errors);

// The server clock's Unix seconds.
double now(const GameState &game);

// The saved record, or `{version 1, revision 0, n 1, until 0, arrive 0}` before the first write.
Dict empty();
Dict view(const Dict &state);
// True without the sub-state; otherwise `n`, `until`, `arrive` and `revision` are numbers of at least
// 0 and `n` is from 1 to 31.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Errand n, or null outside the list.
const Errand *errand(const Document &d, int64_t n);
const Errand *current(const Document &d, const Dict &state);

enum class Status { Done, Locked, Waiting, Active, Expired };
std::string_view text_of(Status s);
Status status(const Document &d, const Dict &state, double now);
// The errand clock: the seconds to arrival while waiting, the whole window before the timer starts,
// else the seconds to the window's end; never below 0.
int64_t seconds_left(const Document &d, const Dict &state, double now);
// Starts the current errand's timer when it is due and answers whether it did. It neither saves nor
// raises the revision: the callers that show the errand save the game when it answers true.
bool refresh(const Document &d, SavedState &state, double now);
bool refresh(GameState &game);

// The fight token "n:until:identity"; anything but three whole numbers is no fight begun.
std::optional<std::array<int64_t, 3>> read_token(std::string_view token);

// Names: the boss's English name ("???" without one) or "the Horde" without a boss; the banner name
// is cut before its first comma; the fight's title is "Request to Eliminate %s" of the banner name.
std::string target_name(const ContentDB *db, const Errand &e);
std::string banner_name(const ContentDB *db, const Errand &e);
std::string title(const ContentDB *db, const Errand &e);
ChronicleChapter chapter(const Errand &e, std::string_view title);
// The errand's stage or the best stage reached, whichever is higher.
int64_t strength_stage(const Document &d, const Dict &state);

// Operations on the live game; each answers the game's result record.
// Buys a fresh window for an expired errand.
Dict recharge(GameState &game);
// The fight's window, as the player keeps it from `begin`; `won` is set from the trial's result.
struct Window {
    int64_t n = 0;
    int64_t until = 0;
    std::string token;
    bool won = false;
    bool empty() const { return token.empty(); }
};
struct Begun {
    Dict result;
    std::unique_ptr<ChronicleTrial> trial;
    ChronicleChapter chapter;
    Window window;
};
// Opens the current errand's fight and stores its token in the record (unsaved).
Begun begin(GameState &game);
// Adds a reward to its wallet, or "oath_sigil" to the Oath Sigil balance, each kept within its bound.
// Answers the amount credited.
int64_t grant(GameState &game, std::string_view wallet, int64_t amount);
// Pays a won errand fight begun inside the record's window; the next errand arrives after the interval.
Dict complete(GameState &game, const Window &window);

// The tester panel's grants that edit only this feature (src/game/debug_grant.h).
debug_grants::Done debug_next_errand(GameState &game);
inline constexpr Placed<DebugGrant> DEBUG_GRANTS[] = {
    {140, {"Next errand", debug_next_errand}},
};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "raven_errands",
    .saved = SAVED,
    .content = placed<860, CONTENT>,
    .grants = DEBUG_GRANTS,
};

} // namespace raven_errands
