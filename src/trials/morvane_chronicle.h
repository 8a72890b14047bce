#pragma once
// The chronicle: the story book of numbered chapters, grouped into episodes and played on several
// difficulties, and the companion tales beside it. This module owns the book's content document,
// the saved sub-state `chronicle` (the chapters cleared per difficulty and the tale chapters read),
// every unlock and reward rule, and the three operations that change the saved state: `begin` opens
// a chapter's fight in a chronicle trial, `complete` settles a won fight once, and `read_tale` marks
// a tale chapter read. The chronicle player calls the operations; the book screen reads the rest.

#include "base/json.h"
#include "base/save_check.h"
#include "game/content_documents.h"
#include "game/content_loaders.h"
#include "game/features.h"
#include "trials/chronicle_chapter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ChronicleTrial;
class ContentDB;
class GameState;

namespace morvane_chronicle {

inline constexpr std::string_view KEY = "chronicle";
inline constexpr std::string_view PATH = "data/story/morvane_chronicle_v1.json";
inline constexpr std::string_view MODE = "chronicle";
// The book never holds more chapters: saves are judged by this bound, not by the content.
inline constexpr int64_t MOST_CHAPTERS = 37;
inline constexpr int64_t MOST_REVISIONS = 9'000'000'000'000'000;
inline constexpr std::string_view DIFFICULTY_IDS[] = {"easy", "normal", "hard", "hell"};
inline constexpr std::string_view TALE_IDS[] = {"veyra", "mara", "sera"};

inline constexpr const char *UNKNOWN_CHAPTER = "Unknown chapter.";
inline constexpr const char *LOCKED = "Clear the previous chapter first.";
inline constexpr const char *NO_START = "The chapter could not start.";
inline constexpr const char *NOT_WON = "The chapter has not been won.";
inline constexpr const char *NOT_SAVED = "The chapter could not be saved.";
inline constexpr const char *NOT_YET = "Not yet.";
inline constexpr const char *TALE_NOT_SAVED = "The tale could not be saved.";

// The content document, read once at start-up.
struct Episode {
    int64_t index = 0;
    std::string title;
    // The chapter whose unlock opens the episode.
    int64_t first = 1;
};
struct Speaker {
    std::string name;
    std::string actor;
    bool flip = false;
};
struct TaleChapter {
    int64_t n = 0;
    std::string title;
    int64_t need_level = 0;
    std::string reward;
    int64_t amount = 0;
    std::vector<ChronicleLine> lines;
};
struct Tale {
    std::string id;
    std::string title;
    std::vector<TaleChapter> chapters;
};
struct StageCurve {
    int64_t base = 0;
    int64_t per_chapter = 0;
    int64_t per_difficulty = 0;
};
struct Document {
    bool loaded = false;
    std::vector<ChronicleChapter> chapters;
    std::vector<std::string> difficulties;
    std::map<std::string, std::string, std::less<>> difficulty_names;
    std::vector<Episode> episodes;
    StageCurve stage_curve;
    int64_t diamond_every = 1;
    double chapter_diamond_scale = 1.0;
    double tale_diamond_scale = 1.0;
    double side_jade_scale = 1.0;
    double boss_attack_factor = 1.0;
    int64_t horde_alive = ChronicleChapter::DEFAULT_ALIVE_CAP;
    std::map<std::string, Speaker, std::less<>> speakers;
    std::vector<Tale> tales;
    // Per difficulty, per chapter (from 0): whether its diamond reward really pays diamonds.
    std::map<std::string, std::vector<bool>, std::less<>> paying;
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
// Every arena within the stages, every boss in the bosses table, every foe in the enemies table.
void resolve(const ContentDB &db, const void *loaded, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, resolve};
inline constexpr content_loaders::Lookup<Document, CONTENT> doc{};
// The document of a text, for tests and tools; problems go to `errors`.
Document read(const Dict &document, std::vector<std::string> &errors);

struct Reward {
    std::string wallet;
    int64_t amount = 0;
    bool empty() const { return wallet.empty(); }
    bool operator==(const Reward &) const = default;
};
Dict to_json(const Reward &r);

// The saved record: `{version 1, revision 0, cleared {}}` until the first settle stores one.
Dict empty();
Dict view(const Dict &state);
// True without the sub-state; otherwise version 1, `revision` a whole number from 0, `cleared` a
// record of the four difficulties' lists of chapter numbers from 1 to 37, and `tales` (when present)
// a record of the three tales' lists of read chapter numbers. Only reads.
bool valid(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{KEY, valid};

// Chapters and difficulties. `chapter` clamps n into the book (an empty book gives a blank chapter).
const ChronicleChapter &chapter(const Document &book, int64_t n);
std::vector<const ChronicleChapter *> episode_chapters(const Document &book, int64_t e);
std::string difficulty_name(const Document &book, std::string_view diff);
bool cleared(const Dict &state, std::string_view diff, int64_t n);
int64_t cleared_count(const Dict &state, std::string_view diff);
// n is 1 or chapter n-1 is cleared on diff, and chapter n is cleared on the difficulty before diff.
bool unlocked(const Document &book, const Dict &state, std::string_view diff, int64_t n);
// "hell" shows once every chapter is cleared on "hard"; every other difficulty always shows.
bool difficulty_visible(const Document &book, const Dict &state, std::string_view diff);
bool episode_complete(const Document &book, const Dict &state, std::string_view diff, int64_t e);

// Strength and rewards.
int64_t eq_stage(const Document &book, std::string_view diff, int64_t n);
// Counted from the last chapter, the chapters that pay diamonds lie `diamond_every` apart; the
// diamond rewards between them pay hollow jade instead.
bool pays_diamond(const Document &book, std::string_view diff, int64_t n);
Reward reward(const Document &book, std::string_view diff, int64_t n);

// Tales.
std::string_view tale_companion(std::string_view id);
int64_t tale_stage(std::string_view id);
// A blank tale for an unknown id.
const Tale &tale(const Document &book, std::string_view id);
bool tale_read(const Dict &state, std::string_view id, int64_t n);
int64_t tale_read_count(const Dict &state, std::string_view id);
int64_t companion_level(const Dict &state, std::string_view id);
bool tale_unlocked(const Document &book, const Dict &state, std::string_view id, int64_t n);
// Only a tale's last chapter pays diamonds; its earlier diamond chapters pay hollow jade.
Reward tale_reward(const Document &book, std::string_view id, int64_t n);

// Operations on the live game; each answers the game's result record.
struct Begun {
    Dict result;
    // The prepared trial on success, tagged with the chapter it is for.
    std::unique_ptr<ChronicleTrial> trial;
};
Begun begin(GameState &game, std::string_view diff, int64_t n);
// Settles a won trial once: a first clear records the chapter and pays its reward; a replay pays
// nothing but still saves. The record carries `first` and `reward`.
Dict complete(GameState &game, std::string_view diff, int64_t n, ChronicleTrial *battle);
// Marks a tale chapter read; the first reading pays. The record carries `first` and `reward`.
Dict read_tale(GameState &game, std::string_view id, int64_t n);

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "morvane_chronicle",
    .saved = SAVED,
    .content = placed<850, CONTENT>,
};

} // namespace morvane_chronicle
