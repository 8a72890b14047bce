#pragma once
// The economy of one game state: the hero's stats, items and the legacy forge, the stage rewards and
// the stage finish, the build fingerprint, the offline rewards and the feature operations the screens
// reach through the game state. The game state owns one (made with its other parts at the composition
// root) and forwards its screen operations here; the fight and the features call it as
// `game.economy()`. Its bodies live with their rules: src/hero/, src/equipment/ and src/rewards/.
//
// Declared here, below the folders of its bodies, so the fight and the saver reach it with one call.

#include "base/json.h"
#include "game/hero_stat_record.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;
class EconomyProbe;
struct LightFingerprintMemo;

class GameEconomy {
public:
    explicit GameEconomy(GameState &game) : game_(game) {}
    GameEconomy(const GameEconomy &) = delete;
    GameEconomy &operator=(const GameEconomy &) = delete;

    // Read-only drop previews (src/equipment/stage_equipment_drops.cpp, stage_drop_reference.cpp).
    Dict stage_equipment_drop_preview(int64_t number, bool equipment_buff_active = false) const;
    Dict stage_drop_reference_metadata(int64_t number) const;

    // Items: creation, rarity rolls and queries (src/equipment/items.cpp).
    Dict create_item(std::string_view id, int64_t fixed_level = -1, std::string_view source = "generated",
                     bool notify = true);
    void emit_created_item(const Dict &item, std::string_view source);
    Dict item_stats(const Dict &item) const;
    // The live inventory record (edits go to the state), or null.
    Dict *inventory_item(std::string_view uid);
    bool is_item_equipped(std::string_view uid) const;
    bool has_item_effect(std::string_view effect_id) const;

    // Legacy gear (src/equipment/forge.cpp).
    Dict forge();
    Dict equip(std::string_view uid);
    Dict claim_overflow();
    List legacy_equipment_catalogue() const;
    Dict preview_equip_stats(std::string_view uid) const;
    Dict set_locked(std::string_view uid, bool value);
    Dict salvage(std::string_view uid);
    Dict salvage_common();
    Dict upgrade_cost(std::string_view uid) const;
    Dict upgrade(std::string_view uid);
    double train_cost(std::string_view stat) const;

    // Hero stats (src/hero/hero_stats.cpp).
    void recalculate(bool stats_only = false);
    HeroStats hero_stats();

    // Stage rewards and the stage finish (src/rewards/stage_finish.cpp); `finish_stage` is the body of
    // the game state's `_finish_stage`, which trial states replace.
    Dict stage_reward_plan(int64_t number) const;
    Dict retry_stage_reward();
    void collect_stage_item(List &entries, std::string_view id, int64_t level, std::string_view source);
    // Adds to (or with negative amounts takes from) gold and Ash Iron, clamped to their caps.
    void add_currency(double gold, double iron);
    void add_xp(double amount, bool notify = true);
    void finish_stage(bool success, std::string_view reason, std::string_view failure_cause);

    // Build fingerprint, combat sample and hero snapshot (src/hero/build_fingerprint.cpp).
    std::string build_hash();
    void invalidate_combat_sample();
    void tick_build_check();
    Dict hero_snapshot();
    bool paperdoll_on() const;
    std::string paperdoll_sword() const;
    // The sample's build hash; a new one asks the cheap build check to look again.
    void set_combat_snapshot_hash(std::string hash);
    // The build hash, the kept one while the cheap check says nothing moved since it was taken.
    std::string current_build_hash();
    // Takes the hash as the fight's sample hash, the cheap check starting from the build as it stands.
    void take_combat_snapshot_hash();

    // Feature operations for the screens (src/hero/feature_operations.cpp).
    List equipment_collection_rows(std::string_view category);
    Dict equipment_collection_row(std::string_view id);
    Dict equip_collection_weapon(std::string_view id, int64_t expected_revision);
    Dict equip_collection_talisman(std::string_view id, int64_t expected_revision);
    Dict claim_first_collection_weapon(int64_t expected_revision);
    Dict combine_collection(std::string_view id, int64_t quantity, int64_t expected_revision);
    Dict enhance_collection(std::string_view id, int64_t expected_revision);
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
    // The automatic talent nodes, granted after each victory and on load once they are available.
    void auto_grant_nodes();
    Dict exchange_essence(std::string_view target, int64_t amount, int64_t expected_revision);
    Dict essence_snapshot(std::string_view region_id = "") const;
    Dict update_player_profile(std::string_view nickname, std::string_view avatar_id);
    Dict soul_weapon_preview(std::string_view id);
    Dict soul_weapons_snapshot();
    Dict craft_soul_weapon(std::string_view id, const Dict &proposal);
    Dict equip_soul_weapon(std::string_view id);
    Dict skill_effect_preview(std::string_view id) const;
    List quest_reward_rows();
    Dict claim_quest_reward(std::string_view id, int64_t expected_revision);
    Dict set_gender(std::string_view id);
    List available_classes();
    Dict choose_class(std::string_view id);
    Dict evolve(std::string_view id);
    int64_t unspent_points() const;
    Dict node_available(std::string_view id) const;

    // Offline rewards (src/rewards/offline_rewards.cpp); `record_foreground_presence` is the body of
    // the game state's operation of that name, which trial states replace.
    Dict offline_rates() const;
    Dict offline_loot(int64_t minutes, const Dict &rates = {}) const;
    Dict prepare_offline(int64_t now = -1);
    Dict grant_offline_hours(int64_t hours);
    Dict claim_offline(int64_t bonus_percent = 0);
    bool record_foreground_presence(int64_t now);

private:
    friend class EconomyProbe;

    // The game state the bodies work on, const in the const ones, so a reader never moves a saved
    // entry's stamp.
    GameState &game() { return game_; }
    const GameState &game() const { return game_; }

    std::string _weighted_rarity(const Dict &weights);
    // One forge rarity roll with the two pity counters of `pity`.
    std::string _pity_rarity(const Dict &weights);
    // The worn items as last found: where each stood in the inventory and its special effect. The
    // fight asks for effects on every hit; this is checked against the state in a few look-ups and
    // found again only when the gear changed.
    struct WornItem {
        std::string slot;
        std::string uid;
        std::string item_id;
        std::string effect_id;
        // Its place in the inventory; the inventory's size when it is not there.
        size_t index = 0;
    };
    const std::vector<WornItem> &_worn_items() const;
    // The equipment collection type a legacy item counts as ("" when the content has no types).
    std::string _overflow_collection_type(const Dict &item) const;
    // What a failed stage's result keeps of the fight: the health of the hero and of the terminal's
    // boss, each only when its numbers are sound.
    Dict _attempt_snapshot(const Dict &terminal) const;
    // Pays a won encounter and commits it; a retry runs it again from the restored state.
    void _finish_victory(bool boss_encounter);
    static Dict _integer_hash_values(const Dict &values);
    int64_t _build_light_fingerprint() const;
    int64_t _paperdoll_garb() const;
    Dict _class_eligibility(std::string_view id) const;
    List _active_nodes() const;
    int64_t _foreground_presence_anchor() const;
    int64_t _offline_cap_seconds() const;
    // The presence file beside the save ("" without a save path).
    std::string _presence_path() const;

    GameState &game_;
    bool _recalculating = false;
    // What `_worn_items` found, for the inventory of that size and that content.
    mutable std::vector<WornItem> _worn_memo;
    mutable size_t _worn_memo_inventory = 0;
    mutable const ContentDB *_worn_memo_content = nullptr;
    mutable bool _worn_memo_valid = false;
    // The cheap build check's light key, and what the light fingerprint was last made from.
    int64_t _build_light_key = 0;
    mutable std::shared_ptr<LightFingerprintMemo> _light_memo;
};
