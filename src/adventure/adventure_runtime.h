#pragma once
// The rules of one oath chapter: whether it is open, the entry the player would accept, opening a run
// (one Ash Candle held on a first attempt, the sandboxed battle), settling the finished battle into
// the adventure record, returning the candle of an interrupted run and paying the 50 Diamonds of a
// first win. The story map makes one runtime per chapter and ticks the battle; the cinder mine makes
// one for its day rule. Everything runs on the main thread.
//
// The chapter files and the entry rules are read once per packaged root with the content database;
// a runtime only points into them. Content whose values differ from the fixed rules leaves the
// runtime unconfigured: the chapter stays locked and every operation refuses, but saves still load.

#include "adventure/adventure_schema.h"
#include "base/clock.h"
#include "base/files.h"
#include "base/json.h"
#include "game/content_documents.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ContentDB;
class GameState;
class OathTrial;

namespace adventure_runtime {

// The world stage each chapter opens at and is fought on.
inline constexpr std::array<std::pair<std::string_view, int64_t>, 9> GATES{{
    {"oath_01", 3},
    {"oath_02", 5},
    {"oath_03", 20},
    {"oath_04", 40},
    {"oath_05", 60},
    {"oath_06", 80},
    {"oath_07", 100},
    {"oath_08", 120},
    {"oath_09", 140},
}};
// The gate stage of a chapter, 0 for any other id.
int64_t gate_of(std::string_view chapter);
bool is_gate_stage(int64_t stage);

// 2020-01-01 in whole UTC days: a clock before it is not trusted.
inline constexpr int64_t FIRST_DAY = 18'262;
inline constexpr std::string_view MODE = "oathbound_paths";
inline constexpr std::string_view DEFAULT_TITLE = "Broken Oath";

// A line of a chapter's dialogue; narration has no speaker.
struct DialogueLine {
    std::string speaker, text;
};
inline constexpr std::string_view DEFAULT_ICON = "assets/presentation/icons/oath_belfry_v01.png";

// One chapter file. The numbers are kept as written, so a value the rules do not expect leaves the
// runtime unconfigured rather than stopping start-up.
struct Chapter {
    std::string id;
    std::string rule;
    double world_clear_gate = 0.0, arena_stage = 0.0, first_win_diamond = 0.0, login_glow = 0.0,
           entry_glow = 0.0, replay_reward = 0.0;
    std::string title{DEFAULT_TITLE};
    // What the story map shows of it.
    std::string map_node, map_title;
    std::string icon_path{DEFAULT_ICON};
    std::vector<DialogueLine> dialogue;
    std::string after_win, on_failure, hook, previous_story;
};
// `data/adventure/story_oath01.json` for "oath_01".
inline constexpr std::array<std::string_view, 9> CHAPTER_PATHS{
    "data/adventure/story_oath01.json", "data/adventure/story_oath02.json",
    "data/adventure/story_oath03.json", "data/adventure/story_oath04.json",
    "data/adventure/story_oath05.json", "data/adventure/story_oath06.json",
    "data/adventure/story_oath07.json", "data/adventure/story_oath08.json",
    "data/adventure/story_oath09.json"};
std::shared_ptr<const void> load_chapter(std::string_view path, FileSystem &files,
                                         std::vector<std::string> &errors);
template <size_t I>
std::shared_ptr<const void> load_chapter_at(FileSystem &files, std::vector<std::string> &errors) {
    return load_chapter(CHAPTER_PATHS[I], files, errors);
}
inline constexpr std::array<ContentDocument, 9> CHAPTER_CONTENT{{
    {CHAPTER_PATHS[0], load_chapter_at<0>, nullptr},
    {CHAPTER_PATHS[1], load_chapter_at<1>, nullptr},
    {CHAPTER_PATHS[2], load_chapter_at<2>, nullptr},
    {CHAPTER_PATHS[3], load_chapter_at<3>, nullptr},
    {CHAPTER_PATHS[4], load_chapter_at<4>, nullptr},
    {CHAPTER_PATHS[5], load_chapter_at<5>, nullptr},
    {CHAPTER_PATHS[6], load_chapter_at<6>, nullptr},
    {CHAPTER_PATHS[7], load_chapter_at<7>, nullptr},
    {CHAPTER_PATHS[8], load_chapter_at<8>, nullptr},
}};

// The entry rules shared by every chapter.
inline constexpr std::string_view ENTRIES_PATH = "data/adventure/entries_v1.json";
struct EntryRules {
    std::string revision;
    double stock_glow = 0.0, stock_violet = 0.0, stock_verdigris = 0.0;
    double shared_glow_spend_cap = 0.0;
};
std::shared_ptr<const void> load_entries(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument ENTRIES_CONTENT{ENTRIES_PATH, load_entries, nullptr};

// The chapter's document in `db`, null for an id outside the chapters or without a database.
const Chapter *chapter(const ContentDB *db, std::string_view id);
const EntryRules &entries(const ContentDB *db);
// Whether the chapter and the entry rules hold exactly the fixed values for `id`.
bool matches_fixed_rules(const Chapter *chapter, std::string_view id, const EntryRules &entries);

// The refusals and results players see.
inline constexpr const char *UNREADABLE = "Adventure record or rules cannot be read.";
inline constexpr const char *REVIEW = "Review the current entry before starting.";
inline constexpr const char *RESOLVE_FIRST = "Resolve the current Adventure first.";
inline constexpr const char *NO_GLOW = "No Glow entry is available.";
inline constexpr const char *CANNOT_START = "This encounter could not start.";
inline constexpr const char *ENTRY_NOT_SAVED = "Entry was not saved. No candle spent.";
inline constexpr const char *NO_FINISHED = "No finished story encounter exists.";
inline constexpr const char *RESULT_NOT_SAVED = "Result was not saved. Retry this result.";
inline constexpr const char *RESULT_SAVED = "Story result saved.";
inline constexpr const char *NO_INTERRUPTED = "No interrupted story entry exists.";
inline constexpr const char *RECOVERY_NOT_SAVED = "Recovery was not saved. Try again.";
inline constexpr const char *RECOVERED = "Interrupted story candle returned.";
inline constexpr const char *NO_REWARD = "No unclaimed story reward exists.";
inline constexpr const char *MAKE_ROOM = "Make room for the full Diamond reward.";
inline constexpr const char *REWARD_NOT_SAVED = "Reward was not saved. It remains pending.";
inline constexpr const char *CLAIMED = "Story reward claimed: %d Diamond.";

} // namespace adventure_runtime

// One chapter's runtime. It holds at most one battle, from `begin` until `settle` succeeds.
class AdventureRuntime {
public:
    // Gives today's day number in place of the server clock (whole days since the epoch).
    using DayProvider = std::function<double()>;

    AdventureRuntime(std::shared_ptr<const ContentDB> data, const ServerClock *clock,
                     std::string_view chapter_id = "oath_01", DayProvider provider = {});
    // On the game's content and server clock.
    explicit AdventureRuntime(const GameState &game, std::string_view chapter_id = "oath_01",
                              DayProvider provider = {});
    ~AdventureRuntime();
    AdventureRuntime(const AdventureRuntime &) = delete;
    AdventureRuntime &operator=(const AdventureRuntime &) = delete;

    bool configured() const { return configured_; }
    std::string title() const;
    // Today, or -1 when the clock gives no whole day from 2020-01-01 to 9999-12-31.
    int64_t day() const;
    bool unlocked(const GameState &game) const;

    // Read-only views; they emit nothing.
    Dict snapshot(const GameState &game) const;
    // The entry the player would accept, or an empty record when none is possible. It builds a copy
    // of the game to take the build fingerprint: ask when an entry window opens, not every frame.
    Dict quote(const GameState &game) const;

    // Operations; each answers the game's result record.
    Dict begin(GameState &game, const Dict &accepted);
    Dict settle(GameState &game);
    Dict recover(GameState &game, int64_t revision);
    Dict claim(GameState &game, int64_t revision);

    // The battle of the run this runtime opened, or null.
    OathTrial *trial() const { return trial_.get(); }

private:
    const std::string chapter_id_;
    std::shared_ptr<const ContentDB> data_;
    const ServerClock *clock_;
    DayProvider provider_;
    const adventure_runtime::Chapter *chapter_ = nullptr;
    bool configured_ = false;
    int64_t gate_ = 0;
    std::unique_ptr<OathTrial> trial_;
    // The game the battle was opened for, known only by its identity, and its pause flag before.
    uint64_t owner_ = 0;
    bool prior_pause_ = false;
};
