#pragma once
// The game's main content tables, read from the packaged root: items, skills, classes, talent nodes,
// enemies, stages, bosses, regions, balance and loot. Loading indexes them by id, numbers the stages,
// reshapes and prices every stage through the stage modules, checks the whole catalogue and then sets
// up the stages generated past the authored ones. Every problem found becomes one line of `errors`; a
// caller must treat a non-empty list as unusable content (the main screen stops start-up with it).
//
// The tables hold the authored rows only. A generated stage or region exists up to the horizon, a
// number that `ensure_horizon` raises as the best stage grows; its record is made from its number by
// the stage cycles when asked for, and a few hundred recent ones are kept. So neither the load nor
// memory grows with how far the player has come.
//
// One database serves every game state of the process (the trial states share the main one). After
// a load only the horizon changes, through `ensure_horizon`, which the main thread calls. The save
// thread reads the database while it validates a background save: it holds `read_lock` for the whole
// check, and `load_all` and `ensure_horizon` take the lock exclusively.

#include "base/files.h"
#include "base/json.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

struct ContentDocument;
namespace stage_cycles {
class Ladder;
}
namespace catalogue_skill_runtime {
struct Catalogue;
}

// A handle on one stage record. It owns what it points at, so it stays valid for as long as it is
// held: through later `ensure_horizon` calls, the record's eviction from the cache and even a reload.
// A stage that does not exist gives a handle on an empty record.
class StageRecord {
public:
    StageRecord();
    explicit StageRecord(std::shared_ptr<const Dict> record) : record_(std::move(record)) {}

    const Dict &operator*() const { return *record_; }
    const Dict *operator->() const { return record_.get(); }
    bool empty() const { return record_->empty(); }

private:
    std::shared_ptr<const Dict> record_;
};

class ContentDB {
public:
    // Loads at once.
    explicit ContentDB(FileSystem &files);
    // Loads at once, taking the content documents `documents_from` loaded instead of reading them
    // again: for a root whose documents are the same and whose main tables may differ (the content
    // fuzzing replaces one table a run). A document whose loader looked at a main table is read
    // again, and references out of the documents are checked against this database's own tables.
    ContentDB(FileSystem &files, const ContentDB &documents_from);
    ~ContentDB();
    ContentDB(const ContentDB &) = delete;
    ContentDB &operator=(const ContentDB &) = delete;

    // Loads, indexes, reshapes, checks and extends; true when `errors` is empty.
    bool load_all();
    // The packaged root the tables and the stage documents come from.
    FileSystem &files() const { return *files_; }

    Dict items;
    Dict skills;
    Dict classes;
    Dict nodes;
    Dict enemies;
    // The authored stages and regions; generated ones are asked of `stage` and `region`.
    Dict stages;
    Dict bosses;
    Dict regions;
    Dict balance;
    Dict loot;
    // The skill catalogue as loaded (never null after a load); its rows are merged into `skills`
    // while the database loads, and `catalogue_merged` says that the merge ran.
    std::shared_ptr<const catalogue_skill_runtime::Catalogue> catalogue_skills;
    bool catalogue_merged = false;
    std::vector<std::string> errors;
    // Set by `load_all`: hero levels price by the stage curve once its document loaded (else by the
    // built-in curve), and the highest Deathblow rank the lore trials allow (-1 without them).
    bool catalogue_levels = false;
    int64_t death_strike_max = -1;
    // The seed of the stage generation (the stage cycles own it): the authored count, the whole
    // authored regions and the running values of the last authored stage. Empty when nothing is
    // generated.
    Dict cycle_state;
    // Stage number -> stage id of the authored stages; past them the numbering is arithmetic.
    std::map<int, std::string> _stage_numbers;

    // The typed struct the registered loader of `record` made (src/game/content_documents.h); null
    // for a record that is not registered. No lock and no look-up by text: a fight step may ask.
    const void *document(const ContentDocument &record) const;

    // Shared access for readers off the main thread (the save thread's check).
    std::shared_lock<std::shared_mutex> read_lock() const { return std::shared_lock(access_); }

    // Stage queries. `stage` hands out a handle (above); a generated record is made on first request.
    StageRecord stage(int number) const;
    // Whether `stage(number)` would give a record, without making one.
    bool has_stage(int number) const;
    static std::string stage_id(int number);
    static int stage_number(std::string_view id);
    std::vector<int> published_stage_numbers() const;
    std::vector<int> available_stage_numbers(std::string_view region_id = "") const;
    // The last number of the unbroken run 1, 2, 3, ... of numbered stages: the horizon.
    int max_stage() const { return max_stage_; }
    int content_cap() const { return max_stage_; }
    // Raises the horizon far enough ahead of `highest`; no record is made. Main thread only.
    void ensure_horizon(int highest) const;
    int last_farm_stage(int highest) const;
    // What the generated stages are made of; null when nothing is generated.
    const stage_cycles::Ladder *ladder() const { return ladder_.get(); }

    // Region queries. Regions are named by their index: 3 is "region_03". A region is handed out as a
    // copy (a generated one is made on request; they are small).
    static std::string region_id(int64_t index);
    Dict region(std::string_view id) const;
    Dict region_for_stage(int number) const;
    std::string region_name(int number) const;

    // Other queries.
    int skill_unlock_stage(std::string_view skill_id) const;
    std::string root_id(std::string_view class_id) const;
    std::vector<std::string> lineage(std::string_view class_id) const;
    std::vector<std::string> item_pool(std::string_view source, std::string_view rarity = "",
                                       std::string_view slot = "") const;
    static std::string rarity_name(std::string_view id);
    // Digest of every enemy's and boss's element; part of the hero's build hash.
    std::string affinity_fingerprint() const;

private:
    Dict read(std::string_view name);
    // A table document's list indexed by row id into `table`; false (reported) when the document is
    // missing, broken or holds no such list.
    bool read_table(Dict &table, std::string_view name, std::string_view list_name, bool prototypes_only);
    Dict index(const Dict &doc, std::string_view path, std::string_view list_name, bool prototypes_only);
    void number_stages();
    void check_classes(bool listed);
    void check_encounters();
    void check_enemies();
    void check_bosses();
    void check_items();
    void check_elements();
    void recount_max_stage();
    void keep_authored_records();
    void load_documents();
    struct LoadedDocument;
    LoadedDocument load_document(const ContentDocument &record);
    void resolve_documents();
    // The region a numbered stage lies in, without making its record.
    std::string region_of(int number) const;
    int last_authored() const;

    FileSystem *files_;
    mutable int max_stage_ = 0;
    mutable std::shared_mutex access_;

    struct LoadedDocument {
        const ContentDocument *record = nullptr;
        std::shared_ptr<const void> value;
        // Its loader looked at one of the main tables as well as its own file.
        bool reads_tables = false;
    };
    std::vector<LoadedDocument> documents_;
    // The documents taken from another database at construction; empty: read from `files_`.
    std::vector<LoadedDocument> shared_documents_;
    std::map<int, std::shared_ptr<const Dict>> authored_records_;
    std::shared_ptr<const stage_cycles::Ladder> ladder_;
    // Recently made generated records, one slot per stage number modulo the size: any run of
    // consecutive stages this long stays cached together.
    static constexpr int CACHE_SLOTS = 256;
    struct Cached {
        int number = 0;
        std::shared_ptr<const Dict> record;
    };
    mutable std::mutex cache_mutex_;
    mutable std::array<Cached, CACHE_SLOTS> cache_;

    mutable std::mutex fingerprint_mutex_;
    mutable std::string fingerprint_;
    mutable int64_t fingerprint_key_ = -1;
};
