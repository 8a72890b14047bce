#pragma once
// The game's main content tables, read from the packaged root: items, skills, classes, talent nodes,
// enemies, stages, bosses, regions, balance and loot. Loading indexes them by id, numbers the stages,
// reshapes and prices every stage through the stage modules, checks the whole catalogue and then
// generates stages past the authored ones. Every problem found becomes one line of `errors`; a
// caller must treat a non-empty list as unusable content (the main screen stops start-up with it).
//
// One database serves every game state of the process (the trial states share the main one). After
// a load only the stage generation changes it, through `ensure_horizon`, which the main thread calls
// (it is const because the generated stages are the database's own growing cache). The save thread
// reads the tables while it validates a background save: it holds `read_lock` for the whole check,
// and `load_all` and `ensure_horizon` take the lock exclusively.

#include "base/files.h"
#include "base/json.h"

#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

class ContentDB {
public:
    // Loads at once.
    explicit ContentDB(FileSystem &files);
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
    // Stages and regions grow with the generation past the authored catalogue.
    mutable Dict stages;
    Dict bosses;
    mutable Dict regions;
    Dict balance;
    Dict loot;
    std::vector<std::string> errors;
    // State of the stage generation (the stage cycles own it); empty when nothing was generated.
    mutable Dict cycle_state;
    // Stage number -> stage id, authored and generated.
    mutable std::map<int, std::string> _stage_numbers;

    // Shared access for readers off the main thread (the save thread's check).
    std::shared_lock<std::shared_mutex> read_lock() const { return std::shared_lock(access_); }

    // Stage queries. A record handed out by reference lives until the next `ensure_horizon` or load,
    // either of which may add records to the table.
    const Dict &stage(int number) const;
    static std::string stage_id(int number);
    static int stage_number(std::string_view id);
    std::vector<int> published_stage_numbers() const;
    std::vector<int> available_stage_numbers(std::string_view region_id = "") const;
    // The last number of the unbroken run 1, 2, 3, ... of numbered stages.
    int max_stage() const { return max_stage_; }
    int content_cap() const { return max_stage_; }
    // Generates stages far enough ahead of `highest`. Main thread only.
    void ensure_horizon(int highest) const;

    // Write access to the tables the stage generation grows: the database's own mutable cache, so a
    // const database can hand it out (under its exclusive lock) without casting.
    struct Growth {
        Dict &stages;
        Dict &regions;
        std::map<int, std::string> &numbers;
        int &max_stage;
        Dict &cycle_state;

        // Stores a generated stage record and numbers it.
        void enter_stage(int number, Dict record);
    };
    // For the load's own generation, which holds the database writable already.
    Growth growth() { return grown(); }

    int last_farm_stage(int highest) const;

    // Region queries.
    const Dict &region(std::string_view id) const;
    const Dict &region_for_stage(int number) const;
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
    Dict index(const Dict &doc, std::string_view list_name, bool prototypes_only);
    void number_stages();
    void check_encounters();
    void check_enemies();
    void check_bosses();
    void check_items();
    void check_elements();
    void check_stage_documents();
    void recount_max_stage();
    void warm_documents();
    Growth grown() const { return Growth{stages, regions, _stage_numbers, max_stage_, cycle_state}; }

    FileSystem *files_;
    mutable int max_stage_ = 0;
    mutable std::shared_mutex access_;

    mutable std::mutex fingerprint_mutex_;
    mutable std::string fingerprint_;
    mutable int64_t fingerprint_key_ = -1;
};
