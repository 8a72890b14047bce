#pragma once
// The one object that holds a player's game: the saved `state`, the transient `combat` record, the
// shared generator, the content database and the runtimes of the feature modules. Screens read it and
// act on it through its operations; every operation answers with a result record and reports through
// `changed`, `event` and `combat_event`.
//
// Several game states live at once (the player's, a sandboxed trial, a short-lived preview), so what
// one of them changes no other sees. They share only what never changes after start-up (the content
// and the construction tables, read once per packaged root) and their app's `SaveMode`. The operations that
// trial states replace are virtual and always called through the object. Their bodies live in the files of
// the rules they belong to; each group below names its file, and the fight's are the fight part's.

#include "base/clock.h"
#include "base/files.h"
#include "base/json.h"
#include "base/rng.h"
#include "base/signal.h"
#include "cloud/cloud_live.h"
#include "cloud/game_analytics.h"
#include "game/fight_overrides.h"
#include "game/game_parts.h"
#include "game/hero_stat_record.h"
#include "game/runtime_slots.h"
#include "game/save_mode.h"
#include "game/saved_state.h"
#include "game/stat_hooks.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class StageRecord;
class GameFight;
class GameEconomy;
class GameSaver;
struct CombatEvent;
class CombatState;
struct Enemy;
struct NormalAction;
enum class FightMode;
struct SpawnTemplate;
namespace proto_perf {
class TickProfiler;
} // namespace proto_perf
class GameState;

namespace growth_rules {
bool unlocked(const GameState &game, std::string_view stat);
}

// What a game state needs from the platform. The pointers are borrowed and must outlive the object.
struct GameServices {
    FileSystem *files = nullptr;               // the app data folder: the save file and its copies
    FileSystem *pack = nullptr;                // the packaged root: content tables
    const Clock *clock = nullptr;              // monotonic milliseconds (save warnings)
    const ServerClock *server_clock = nullptr; // `last_seen`, feature days
    SaveMode *save_mode = nullptr;             // null: saves are written
    // A development build: set by the debug tools and the tests, never by the optimiser. A shipped
    // game leaves it off.
    bool development = false;
};

class GameState : public FightOverrides {
public:
    static constexpr int SAVE_VERSION = 4;
    static constexpr int64_t CURRENCY_CAP = 1'000'000'000'000;
    static constexpr double GOLD_CAP = 1e300;
    static constexpr double MAX_LOADABLE_STAGE = 100000.0;
    static constexpr int ACTIVE_SKILL_CAP = 10;
    static constexpr int DEFAULT_ACTIVE_SKILLS = 3;
    // Defined with the skill dock (src/combat/skill_slots.cpp).
    static const std::array<FightMode, 5> SKILL_LOCK_MODES;
    static constexpr const char *SKILLS_LOCKED_MESSAGE = "Skills can't be changed in this fight.";
    static constexpr const char *COMBAT_RULES_REVISION = "stationary_world_v35_rea700_boss_callbacks";
    static constexpr double LANE_Y = 160.0;
    static constexpr double HERO_WALK_SPEED = 210.0;
    static constexpr double WAVE_TRAVEL_DISTANCE = 70.0;
    static constexpr double REACH_EPSILON = 0.01;
    static constexpr double FIELD_SKILL_VIEW_REACH = 200.0;
    static constexpr double LEADER_FRONT_SHARE = 0.5;
    static constexpr double LEADER_FRONT_REACH = 1.0;
    static constexpr double FIELD_CLEAR_BEAT = 1.6;
    static constexpr double FIELD_CLEAR_WALK = 220.0;
    static constexpr double BOSS_INTRO_RUN = 0.8;
    static constexpr double BOSS_INTRO_READY = 0.3;
    static constexpr double BOSS_INTRO_MAX = 2.5;
    // The speed factor of a dashed intro, and the hero's damage factor on the opening stages.
    static constexpr double BOSS_SKIP_DASH = 6.0;
    static constexpr double OPENING_DAMAGE = 2.0;
    static constexpr double HERO_DEATH_BEAT = 1.4;
    static constexpr double BOSS_ATTACK_WINDUP = 0.35;
    static constexpr double DEFERRED_SAVE_IDLE = 1.2;
    static constexpr double DEFERRED_SAVE_MAX = 6.0;
    static constexpr double AUTOSAVE_PERIOD = 15.0;
    static constexpr double REJECT_WARNING_MSEC = 600'000.0;
    static constexpr double FIELD_HIT_SHARE = 0.5;
    static constexpr double BOSS_ATK_START_MULTIPLIER = 4.0;
    static const std::vector<std::string> CASTABLE_ACTIVE_SKILLS;
    static const std::vector<std::string> TARGETED_ACTIVE_SKILLS;
    static constexpr const char *SAVE_FILE_NAME = "dravik_sarnok_save.json";
    // The answer of an operation whose feature has not arrived yet; it changes nothing.
    static constexpr const char *NOT_AVAILABLE = "This feature is not available yet.";

    // Making the object (src/game/game_state.cpp). `data` may be null: a new database is then loaded
    // from the packaged root.
    GameState(GameServices services, std::shared_ptr<const ContentDB> data = nullptr);
    virtual ~GameState();
    GameState(const GameState &) = delete;
    GameState &operator=(const GameState &) = delete;

    // Problems with the construction tables ("<path>: file: missing") and with the
    // content of the feature runtimes (src/game/game_state.cpp); start-up treats them like the content
    // database's errors.
    std::vector<std::string> content_errors() const;
    const GameServices &services() const { return services_; }

    // Result record and reporting (src/game/game_state.cpp).
    Dict result(bool ok, std::string_view message, const Dict &extra = {});
    Signal<> &changed() { return changed_; }
    Signal<const std::string &> &event() { return event_; }
    // The fight's events, typed (src/combat/combat_events.h); `to_json` gives their text form.
    Signal<const CombatEvent &> &combat_event() { return combat_event_; }
    // Emits an event made by one of the builders of src/combat/combat_events.h.
    void emit_combat(const CombatEvent &e) { combat_event_.emit(e); }

    // The fight: the combat record, the spawn queue, the fight's id counters and the tick's clocks
    // (src/combat/game_fight.h). The record is replaced whole only through the fight, which raises
    // `combat_generation`; its reader is defined there too, inline, for the hits that check it.
    GameFight &fight() { return *fight_; }
    const GameFight &fight() const { return *fight_; }
    // The economy (src/game/game_economy.h): stats, items, rewards and the build fingerprint. The
    // operations below that name its files forward to it.
    GameEconomy &economy() { return *economy_; }
    const GameEconomy &economy() const { return *economy_; }
    CombatState &combat() { return *combat_; }
    const CombatState &combat() const { return *combat_; }
    inline int64_t combat_generation() const;

    // Creation (src/game/game_state.cpp), the idle combat record (the fight's, forwarded) and the
    // story's reconciliation (src/story/story_commits.cpp).
    Dict new_game(std::string_view gender = "female", std::string_view class_id = "class_muhurcu");
    // The saved state `new_game` starts from, before it is the player's: an empty profile, `last_seen`
    // and the generator at 0, and no items yet.
    static Dict starting_state(std::string_view gender, std::string_view class_id);
    Dict reconcile_story(bool existing_character = false, bool loading = false);

    // Story commits (src/story/story_commits.cpp): a reserved or finished scene is saved at once, even while
    // saves are deferred.
    Dict reserve_story_scene(std::string_view id, const Dict &action);
    Dict finish_story_scene(std::string_view id, std::string_view disposition);
    Dict replay_story_scene(std::string_view id);

    // The steps a trial or preview state plays its own way (game/fight_overrides.h): the stage finish
    // the economy's and the others the fight's own answers, forwarded. `save_game` and `load_game` are
    // the saver's (src/save/game_saver.h, forwarded from src/composition/game_facade.cpp) and
    // `record_foreground_presence` the economy's (src/composition/game_facade.cpp).
    void tick(double delta) override;
    double stage_boss_time_limit() override;
    bool first_cast_waits() override;
    virtual Dict save_game(bool update_clock = true);
    virtual Dict load_game(bool calculate_offline = true, int64_t now = -1);
    virtual bool record_foreground_presence(int64_t now = -1);

    // The fight's operations (src/combat/game_fight.h), forwarded (src/composition/game_facade.cpp).
    // Starting and stopping a stage; entering a dungeon is in src/trials/dungeons.cpp.
    Dict begin_stage(int64_t number);
    Dict stop_combat();
    Dict pause();
    Dict resume();
    // Stills the fight, quietly, under a screen that runs a fight of its own; answers whether it was
    // paused already, which `release_fight` puts back.
    bool hold_fight();
    void release_fight(bool was_paused);
    bool is_in_combat() const;
    Dict dungeon_enter(std::string_view id, int64_t mult = 1, bool exp_drill = false,
                       std::string_view reward = "");
    double group_world_x(std::string_view id);
    void place_ahead(Enemy &enemy);
    void ledger(std::string_view source, double amount, const Enemy &enemy);
    // The fight's damage book, handed over once: it is emptied, so a second end event of the same
    // fight finds nothing.
    Dict take_damage_ledger();
    // The hero's focus maximum.
    double mana_max() const;
    static double stage_miss_chance(double accuracy, double evasion, bool boss, int64_t stage = 100);
    static double dodge_chance(double knee, double dodge);
    // The boss challenge and its intro: turning the field fight into the challenge, and ending or
    // hurrying a running intro (false when none runs).
    Dict begin_stage_boss();
    bool boss_challenge_ready() const;
    bool boss_intro_active() const;
    bool skip_boss_intro();
    bool dash_boss_intro();
    // The factor of every hit on an enemy on the opening stages of the field.
    double opening_damage_factor() const;
    Dict field_cycle_snapshot() const;

    // The fight's constants that other rules and the screens name.
    static constexpr double HERO_MELEE_REACH = 29.0;
    static constexpr double HERO_STAFF_REACH = 65.0;
    static constexpr double ENEMY_RANGED_REACH = 110.0;
    static constexpr double ENEMY_REACH_SLACK = 0.1;
    static constexpr double BOSS_MIN_SHOWN = 1.2;
    static constexpr double MISS_FLOOR = 0.01;
    static constexpr double MISS_FLOOR_BOSS = 0.02;
    static constexpr double MISS_CAP = 0.25;
    static constexpr double DODGE_SCALE = 0.35;
    static constexpr double DODGE_CAP = 0.25;
    static constexpr double DUEL_HIT_CAP = 0.34;
    static constexpr double TRAINING_HIT_CAP = 0.03;
    // Lifesteal heals at most this share of the hero's health in one second of the fight.
    static constexpr double LEECH_SECOND_CAP = 0.08;
    static constexpr double AUTO_CLEANSE_COOLDOWN = 45.0;

    // Read-only drop previews for the screens: the equipment a normal kill may drop (for a stage the
    // content lacks, the record of stage -1 with `stage` set) and the stored reference drop fields.
    Dict stage_equipment_drop_preview(int64_t number, bool equipment_buff_active = false) const;
    Dict stage_drop_reference_metadata(int64_t number) const;

    // Items: creation, rarity rolls and queries (src/equipment/items.cpp).
    Dict item_stats(const Dict &item) const;
    // The live inventory record (edits go to the state), or null.
    Dict *inventory_item(std::string_view uid);
    bool is_item_equipped(std::string_view uid) const;

    // Legacy gear and training (src/equipment/forge.cpp). Each state-changing one is a path transaction;
    // the forge also puts the generator and the uid counter back after any refusal past the payment,
    // so a repeat gives the same item.
    Dict forge();
    Dict equip(std::string_view uid);
    Dict claim_overflow();
    // One entry per item id {item_id, copies, uids, item}, in order of first appearance.
    List legacy_equipment_catalogue() const;
    // The hero stats with that item worn, from a preview copy (empty for an unknown uid). Each call
    // copies the whole saved state: ask on a tap or a selected row, never for a list in one frame.
    Dict preview_equip_stats(std::string_view uid) const;
    Dict set_locked(std::string_view uid, bool value);
    Dict salvage(std::string_view uid);
    Dict salvage_common();
    // {gold, ash_iron} of the item's next rank (rank 0 for an unknown uid).
    Dict upgrade_cost(std::string_view uid) const;
    Dict upgrade(std::string_view uid);
    // One training rank of a gold-trained stat at its current rank; 0 for any other name.
    double train_cost(std::string_view stat) const;
    // Buys one rank of "level" or a gold-trained stat (src/growth/growth_runtime.cpp).
    Dict train(std::string_view stat);

    // Hero stats (src/hero/hero_stats.cpp). During a recalculation the readers answer from the
    // previous stats. A copy of the stats, recalculated first when there are none yet.
    void recalculate(bool stats_only = false);
    HeroStats hero_stats();

    // Stage rewards and the stage finish (src/rewards/stage_finish.cpp).
    Dict stage_reward_plan(int64_t number) const;
    Dict retry_stage_reward();

    // Build fingerprint, combat sample and hero snapshot (src/hero/build_fingerprint.cpp).
    Dict hero_snapshot();

    // Equipment collection operations for the screens (src/hero/feature_operations.cpp); each
    // answers the collection's own result.
    List equipment_collection_rows(std::string_view category);
    Dict equipment_collection_row(std::string_view id);
    Dict equip_collection_weapon(std::string_view id, int64_t expected_revision);
    Dict equip_collection_talisman(std::string_view id, int64_t expected_revision);
    Dict claim_first_collection_weapon(int64_t expected_revision);
    Dict combine_collection(std::string_view id, int64_t quantity, int64_t expected_revision);
    Dict enhance_collection(std::string_view id, int64_t expected_revision);

    // Spirit operations for the screens (src/spirits/spirit_growth_rules.cpp), behind the spirits'
    // feature gate; each takes the revision the screen showed and answers the spirit rules' result.
    Dict claim_spirit(std::string_view id, int64_t expected_revision);
    Dict equip_spirit_copy(std::string_view id, int64_t grade, int64_t slot, int64_t expected_revision);
    Dict merge_spirit_copies(std::string_view id, int64_t grade, int64_t expected_revision);
    Dict merge_all_spirit_copies(int64_t expected_revision);
    Dict expand_spirit_inventory(std::string_view currency, int64_t expected_revision);
    Dict grow_spirit(std::string_view uid, std::string_view axis, int64_t expected_revision,
                     const List &ingredients);

    // Equipment and relic draws and the summon milestones for the screens
    // (src/hero/feature_operations.cpp); each answers the draw economy's own result.
    Dict summon_collection_weapons(int64_t count, int64_t expected_sequence);
    Dict summon_collection_talismans(int64_t count, int64_t expected_sequence);
    Dict collection_summon_preview(int64_t count);
    Dict talisman_summon_preview(int64_t count);
    bool free_first_weapon_available();
    Dict summon_free_first_weapon();
    Dict summon_relics(int64_t count, int64_t expected_sequence, bool free = false);
    Dict relic_summon_preview(int64_t count);
    Dict collection_milestone_preview(std::string_view category = "weapon");
    Dict claim_collection_milestone(std::string_view category, int64_t slot, int64_t sequence,
                                    int64_t revision);

    // A short-lived copy (src/game/game_preview.cpp) over the same content and a deep copy of the saved
    // state that never saves, writes no file and emits nothing anyone listens to; for stat previews.
    std::unique_ptr<GameState> make_preview() const;

    // The skill dock (the fight's, forwarded): the skills that may be slotted, the open slots
    // and their early opening, slotting and clearing, the repair of the slot list and the locks.
    std::vector<std::string> available_skills() const;
    int64_t active_skill_capacity() const;
    // "Lv. %d" with the level that opens slot `index`, or "Invalid slot".
    std::string active_slot_requirement(int64_t index) const;
    // The price of opening slot `index` now: a plain record that emits nothing.
    Dict active_slot_early_quote(int64_t index) const;
    Dict open_active_slot_early(int64_t index);
    Dict set_skill_slot(int64_t index, std::string_view id);
    Dict clear_skill_slot(std::string_view id);
    bool skills_locked() const;
    // What the dock, the skill screens and casting read of a skill: a catalogue skill answers from
    // its row and effective values, any other id from the skills table.
    std::string skill_name(std::string_view id) const;
    bool is_passive_skill(std::string_view id) const;
    double skill_cost(std::string_view id) const;
    double skill_cooldown(std::string_view id) const;
    bool is_charge_skill(std::string_view id) const;
    int64_t skill_charge(std::string_view id) const;
    int64_t skill_required_strikes(std::string_view id) const;
    bool skill_is_ready(std::string_view id) const;
    // Locked while the advancement duel's companion holds the skill's element.
    bool duel_skill_locked(std::string_view id) const;
    // The player's cast from the dock.
    Dict cast_skill(std::string_view id);
    // The auto-cast policy: a copy of a skill's entry, and a change
    // saved at once.
    Dict skill_auto_policy(std::string_view id) const;
    Dict set_skill_auto(std::string_view id, bool enabled, int64_t priority);
    // The auto-cast switch of the whole dock, saved at once; a failed save puts it back.
    Dict set_auto_skills(bool enabled);

    // Path transaction (src/game/path_transaction.cpp; the commits and the failed save's cleanup by the
    // saver, in src/save/game_saver.cpp). Pass the snapshot by move: after a false commit it has become
    // the live state. Taking the snapshot first settles a reward save still on the thread; an operation
    // that skips the snapshot (or keeps its own copy for `commit_save`) calls the saver's
    // `join_reward_save` before its first edit, so a reward rollback can never discard it.
    Dict path_transaction_snapshot();
    bool commit_path_transaction(Dict previous);
    // Puts a snapshot back whole: for operations that refuse after an edit, or save at once and
    // roll back themselves.
    void restore_path_snapshot(Dict previous);
    void rollback_transaction(Dict previous, uint64_t old_rng, int64_t old_uid, Dict pending_result,
                              const std::string &message);
    // The "save at once" commit: writes the whole game now, even while saves are deferred (`update_clock`
    // false keeps the last-seen clock), and on a failed save puts `previous`, the caller's snapshot, back
    // through the transaction rollback and answers false. True at once when nothing is saved.
    bool save_now(Dict previous, bool update_clock = true);

    // Saving, loading and reading save files, by the saver (src/save/game_saver.h).
    GameSaver &saver() { return *saver_; }
    const GameSaver &saver() const { return *saver_; }

    // Skill rules the saved-state check asks for (the fight's, forwarded). They read only what the object
    // fixed when it was made (the content and the slot progression), so the save thread may call them.
    bool valid_skill_acquisition(const Value &value) const;
    bool valid_skill_auto(const Value &policies) const;
    int64_t level_active_capacity(int64_t level) const;

    // Offline rewards (src/rewards/offline_rewards.cpp). `prepare_offline` is the offline step of a
    // load: it turns the time away into pending earnings and saves without moving the save clock;
    // `claim_offline` pays them.
    Dict offline_rates() const;
    Dict offline_loot(int64_t minutes, const Dict &rates = {}) const;
    Dict prepare_offline(int64_t now = -1);
    Dict grant_offline_hours(int64_t hours);
    Dict claim_offline(int64_t bonus_percent = 0);

    // Regional essence through the game state (src/hero/feature_operations.cpp): the exchange and
    // the essence screen's snapshot (for the region of the fight's stage when `region_id` is empty).
    Dict exchange_essence(std::string_view target, int64_t amount, int64_t expected_revision);
    Dict essence_snapshot(std::string_view region_id = "") const;

    // The local profile (src/hero/feature_operations.cpp): a checked nickname and an avatar, saved
    // at once; a failed save restores the state and answers its result.
    Dict update_player_profile(std::string_view nickname, std::string_view avatar_id);
    // Soul weapons through the game state (src/hero/feature_operations.cpp): the forge preview, the
    // forge screen's snapshot {state, recipes, attack}, forging with the preview shown at the tap, and
    // equipping ("" puts the soul weapon away).
    Dict soul_weapon_preview(std::string_view id);
    Dict soul_weapons_snapshot();
    Dict craft_soul_weapon(std::string_view id, const Dict &proposal);
    Dict equip_soul_weapon(std::string_view id);

    // Forwarded feature operations for the screens, each defined in its feature's file (the skill
    // preview and the quest rewards in src/hero/feature_operations.cpp): each answers its module's
    // result; a feature that has not arrived answers NOT_AVAILABLE and changes nothing.
    Dict skill_upgrade_quote(std::string_view id);
    Dict upgrade_skill(std::string_view id);
    Dict skill_summon_quote(int64_t count);
    Dict summon_skill_cards(int64_t count, int64_t revision);
    Dict skill_effect_preview(std::string_view id) const;
    Dict growth_points_spend(std::string_view stat, int64_t count = 1);
    Dict growth_points_reset();
    // {available, budget, spent, rules}; makes the growth points record first when missing.
    Dict growth_points_summary();
    Dict rune_socket(std::string_view weapon_id, int64_t index, std::string_view rune_id);
    Dict rune_carve_word(std::string_view word_id);
    Dict rune_temper(std::string_view rune_id);
    Dict rune_combine(std::string_view rune_id);
    Dict rune_summon(int64_t count, std::string_view funding);
    Dict rune_shatter(std::string_view rune_id, int64_t count = 1);
    Dict rune_transmute(std::string_view rune_id, std::string_view target_id);
    Dict rune_reforge();
    Dict rune_resonate(std::string_view word_id);
    Dict promotion_info();
    Dict promote();
    List quest_reward_rows();
    Dict claim_quest_reward(std::string_view id, int64_t expected_revision);

    // Tutorials (src/tutorial/tutorial_operations.cpp): the player's tutorial record for the director,
    // made and classified or migrated when due; the seen gates brought up to date before a scan; the
    // director's save, which keeps the save clock (a failure logs one line and the record waits for
    // the next save); and the settings switch for a screen without a director, saved at once.
    Dict &tutorial_record();
    void tutorial_gates_seen();
    bool save_tutorials();
    Dict set_tutorials_enabled(bool on);

    // The hero's body (src/hero/feature_operations.cpp) and worn garb (src/composition/game_facade.cpp),
    // saved at once; a failed save puts back what was there and answers the save's result.
    Dict set_gender(std::string_view id);
    Dict set_worn_garb(int64_t rank);
    // The retired class paths: every class row with {available, reason}; choosing or evolving refuses.
    List available_classes();
    Dict choose_class(std::string_view id);
    Dict evolve(std::string_view id);
    // The talent tree, retired as a source of power: no node is active, the points are the levels
    // past the first, and `node_available` answers {ok, message}.
    int64_t unspent_points() const;
    Dict node_available(std::string_view id) const;

    // Content and saved data: the content the game was made over, the saved state, the game's one
    // generator, and the save file's name in the data folder ("" for a game that never saves).
    const std::shared_ptr<const ContentDB> &data() const { return data_; }
    // The saved state: every write goes through the game's operations. Its entries are stamped on every
    // write so that a background save copies only what may have changed.
    SavedState &state() { return state_; }
    const SavedState &state() const { return state_; }
    Rng &rng() { return rng_; }
    const Rng &rng() const { return rng_; }
    // Fresh random bits for a generator seeded "from a random source" rather than from the game's own
    // (libsodium's by default); a test sets its own source to fix what such a generator draws.
    uint64_t entropy() const { return entropy_(); }
    void set_entropy(std::function<uint64_t()> source) { entropy_ = std::move(source); }
    const std::string &save_path() const { return save_path_; }
    void set_save_path(std::string path) { save_path_ = std::move(path); }
    // Off: nothing is saved. Deferred: a change waits for the deferred save.
    bool auto_save_enabled() const { return auto_save_enabled_; }
    void set_auto_save_enabled(bool enabled) { auto_save_enabled_ = enabled; }
    bool defer_saves() const { return defer_saves_; }
    void set_defer_saves(bool deferred) { defer_saves_ = deferred; }
    // The developer's one-hit switch: enemies die at the first hit and the hero takes no damage.
    bool debug_one_hit() const { return debug_one_hit_; }
    void set_debug_one_hit(bool enabled) { debug_one_hit_ = enabled; }
    // Seconds a caller's hits wait before their numbers show.
    double hit_display_delay() const { return hit_display_delay_; }
    void set_hit_display_delay(double seconds) { hit_display_delay_ = seconds; }
    Dict &skill_cd_bank() { return skill_cd_bank_; }
    const Dict &skill_cd_bank() const { return skill_cd_bank_; }

    // The feature runtimes, kept for the object's life and made with the other parts at the composition
    // root (src/composition/game_parts.cpp); each type names its own slot (src/game/runtime_slots.h).
    // They keep their own caches, so a const game lends them as they are.
    template <class T> T &part() const { return slots_.get<T>(); }

    // The hero stat recalculation's results (src/hero/hero_stats.cpp): no stats before the first
    // recalculation with a character, and the talent effects found with them.
    const std::optional<HeroStats> &stats() const { return _stats; }
    const TalentEffects &effects() const { return _effects; }
    // Raised once per drawn frame by the screen that runs this game, so work asked for several
    // times in a frame can be done once.
    int64_t frame_serial() const { return frame_serial_; }
    void advance_frame_serial() { ++frame_serial_; }
    // The lap timer of the screen's sampler, lent for the length of a step (src/combat/proto_perf.h);
    // null when nothing samples.
    proto_perf::TickProfiler *tick_profiler() const { return tick_profiler_; }
    void lend_tick_profiler(proto_perf::TickProfiler *profiler) { tick_profiler_ = profiler; }
    // Where this game's analytics events go, and what their throttle has sent.
    game_analytics::Analytics &analytics() { return analytics_; }
    const game_analytics::Analytics &analytics() const { return analytics_; }
    // The cloud sync node serving this game, if any.
    CloudLive &cloud_live() { return cloud_live_; }
    const CloudLive &cloud_live() const { return cloud_live_; }
    // The encounter flow table, read in src/game/game_state.cpp.
    const Dict &encounter_flow() const { return _encounter_flow; }

    // Path transaction switches (src/save/game_saver.cpp): reward saves on the save thread, and the
    // development builds' failure of the next commit.
    bool async_transaction_saves() const { return async_transaction_saves_; }
    void set_async_transaction_saves(bool on_thread) { async_transaction_saves_ = on_thread; }
    bool debug_fail_next_commit() const { return debug_fail_next_commit_; }
    void set_debug_fail_next_commit(bool fail) { debug_fail_next_commit_ = fail; }

    // Saves of this app report success and write nothing (its `SaveMode`).
    bool read_only_session() const { return services_.save_mode && services_.save_mode->read_only.load(); }

    // True in development builds, where `debug_fail_next_commit` is honoured: what the services say.
    bool development_build() const { return services_.development; }

    // A number no other game state of this process was given. Effect memories key on it rather
    // than on the address, which a freed sandbox fight can hand on to the next one.
    uint64_t identity() const { return identity_; }

    // Reports of a change that is not committed yet (src/game/path_transaction.cpp): the reward
    // applier's earnings wait here until the commit or the immediate save succeeds, and putting a
    // snapshot back drops them, so a rolled-back claim reports nothing.
    void hold_earn(std::string_view currency, int64_t amount, std::string_view reason);
    void send_held_reports();
    size_t held_reports() const { return held_earns_.size(); }

protected:
    // The stage finish, the spawn and the next wave, reached through `finish_stage`, `spawn_enemy` and
    // `next_wave`; a trial state replaces them.
    void _finish_stage(bool success, std::string_view reason = "",
                       std::string_view failure_cause = "unknown") override;
    void _spawn_enemy(std::string_view id, bool elite, double reserved_world_x = -1.0) override;
    void _next_wave() override;

private:
    // The parts work on what follows, and so does the tests' probe.
    friend class GameSaver;
    friend class GameEconomy;
    friend class GameFight;
    friend class GameProbe;
    friend struct GameParts;
    friend bool growth_rules::unlocked(const GameState &game, std::string_view stat);

    // The fight's steps and reader that the game's own files and the loader take here, where the
    // fight's type cannot be named (src/composition/game_facade.cpp).
    void _idle_combat();
    void _sync_skills(bool fill_empty_slots = true);
    const HeroStats &_fight_stats() const;

    // Puts a path snapshot's state, fight record and stats back; `whole` adds the effects and the
    // sample fingerprint (src/game/path_transaction.cpp).
    void _put_back(Dict &previous, bool whole);
    // Every event window's multiplier of the field's rewards (src/rewards/ash_hour.cpp).
    double _event_mult() const;
    // The saver's steps that a new character and the path transaction take here, where the saver's
    // type cannot be named (src/composition/game_facade.cpp).
    void _join_reward_save();
    void wait_for_save();
    void _catch_up_save_generation();
    void _persist();
    bool _commit_save(bool update_clock);
    void _discard_failed_save_temp();

    Signal<> changed_;
    Signal<const std::string &> event_;
    Signal<const CombatEvent &> combat_event_;
    SavedState state_;
    std::shared_ptr<const ContentDB> data_;
    Rng rng_;
    std::function<uint64_t()> entropy_;
    std::string save_path_ = SAVE_FILE_NAME;
    bool auto_save_enabled_ = true;
    bool defer_saves_ = false;
    bool debug_one_hit_ = false;
    double hit_display_delay_ = 0.0;
    Dict skill_cd_bank_;
    int64_t frame_serial_ = 0;
    bool async_transaction_saves_ = true;
    bool debug_fail_next_commit_ = false;

    // The feature runtimes, in the block that `parts_` owns.
    RuntimeSlots slots_;

    std::optional<HeroStats> _stats;
    TalentEffects _effects;
    // This game's copy of the features' stat steps and readers (src/game/stat_hooks.h).
    StatHooks stat_hooks_{shipped_stat_hooks()};
    int64_t _worn_garb = 0;
    // Set on a preview copy (src/game/game_preview.cpp).
    bool _is_preview = false;
    // The id counter of items (src/equipment/items.cpp).
    int64_t _uid = 0;
    // The cheap build check (src/hero/build_fingerprint.cpp).
    std::string _combat_snapshot_hash;
    bool _build_check_dirty = true;

    // Construction tables, read in src/game/game_state.cpp.
    Dict _active_slot_progression;
    Dict _normal_profiles;
    Dict _encounter_flow;
    Dict _field_rules;

    // Saves of path transactions wait for their outcome (src/game/path_transaction.cpp).
    bool _transaction_sync = false;

    static inline std::atomic<uint64_t> next_identity_{1};
    const uint64_t identity_ = next_identity_.fetch_add(1);
    GameServices services_;
    std::vector<std::string> content_errors_;
    // The parts, in the block that `parts_` owns: the fight and its record, the saver and the economy.
    GameFight *fight_ = nullptr;
    CombatState *combat_ = nullptr;
    GameSaver *saver_ = nullptr;
    GameEconomy *economy_ = nullptr;
    proto_perf::TickProfiler *tick_profiler_ = nullptr;
    game_analytics::Analytics analytics_;
    CloudLive cloud_live_;
    struct HeldEarn {
        std::string currency;
        int64_t amount = 0;
        std::string reason;
    };
    std::vector<HeldEarn> held_earns_;
    // Last, so it is the first to go, and the saver first within it: a save still running on its
    // thread reads the feature runtimes.
    std::unique_ptr<GameParts, GamePartsDeleter> parts_;
};
