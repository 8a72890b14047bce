#pragma once
// The combat events of the game state: one struct per kind, carried as one `CombatEvent` variant, so
// a receiver dispatches on the type and a misspelt field does not compile. One builder per kind (and
// per variant of a kind) fills the struct from the fight; emitters hand its result to
// `GameState::emit_combat`. The text form (the kind and a `Dict` with exactly the keys of the
// catalogue) is made once per struct by `to_json`, for the golden trace, the logs and analytics.
// Every event owns its data, so a receiver may keep it.

#include "base/json.h"
#include "combat/combat_state.h"
#include "combat/enemy.h"
#include "combat/point.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// Stage start.
struct StageBoundaryEvent {
    static constexpr std::string_view KIND = "stage_boundary";
    int64_t stage = 0;
    std::string boss_id;
};

// The hero's swing: the four kinds share the action's fields, taken with the hero where it stands.
struct NormalSwing {
    std::string normal_action_uid;
    std::string target_uid;
    int64_t combo_index = 1;
    // The weapon that landed the swing, else the one it started with.
    std::string weapon_type;
    std::string started_weapon_type;
    std::string contact_weapon_owner;
    double duration = 0.0;
    double contact_ratio = 0.0;
    Point position;
};
struct NormalAttackStartEvent : NormalSwing {
    static constexpr std::string_view KIND = "normal_attack_start";
};
struct NormalAttackContactEvent : NormalSwing {
    static constexpr std::string_view KIND = "normal_attack_contact";
};
struct NormalAttackEndEvent : NormalSwing {
    static constexpr std::string_view KIND = "normal_attack_end";
};
struct NormalAttackCancelEvent : NormalSwing {
    static constexpr std::string_view KIND = "normal_attack_cancel";
    std::string reason;
    bool contact_fired = false;
};

// A melee windup (0.35 s) or the moment before a boss pattern's hits (0).
struct EnemyAttackStartEvent {
    static constexpr std::string_view KIND = "enemy_attack_start";
    std::string source_uid;
    double windup = 0.0;
};

namespace combat_events {
// A hit on an enemy as the fight fills it in: the hit event carries it whole.
struct EnemyHit {
    double display_delay = 0.0;
    double amount = 0.0;
    bool is_critical = false;
    bool is_death_strike = false;
    std::string target_uid;
    Point position;
    std::string element;
    std::string normal_action_uid;
    std::string normal_weapon_type;
    std::string normal_weapon_owner;
    std::string skill_action_uid;
    std::string skill_id;
};
} // namespace combat_events

// A hit on an enemy (by the hero's swing, skill or effect), a spirit's health cut, or a blow on the
// hero. `amount` of a hit on an enemy is after every factor and may exceed the health it took; of
// a blow on the hero it is the health lost after the shield.
struct HitEvent : combat_events::EnemyHit {
    static constexpr std::string_view KIND = "hit";
    enum class Origin { Enemy, Spirit, Hero };
    Origin origin = Origin::Enemy;
    double absorbed = 0.0;
    // A spirit's cut.
    std::string spirit_id;
    std::string plan_uid;
    // A blow on the hero; "" without a source.
    std::string source_uid;
    std::string source_id;
    bool is_hero() const { return origin == Origin::Hero; }
};
// The spirit's own report of its cut.
struct SpiritProcEvent {
    static constexpr std::string_view KIND = "spirit_proc";
    std::string id;
    std::string element;
    std::string role;
    std::string target_uid;
    double amount = 0.0;
    std::string plan_uid;
    // How long a freeze holds its enemy; absent for every other role.
    std::optional<double> duration;
};
// A support spirit woken by the hero's swing restored `amount` focus.
struct LanternProcEvent {
    static constexpr std::string_view KIND = "lantern_proc";
    std::string id;
    std::string uid;
    std::string element;
    std::string role;
    double amount = 0.0;
    std::string normal_action_uid;
};

// A weapon summon of `count` weapons committed as summon number `sequence`.
struct SummonCommitEvent {
    static constexpr std::string_view KIND = "summon_commit";
    int64_t sequence = 0;
    int64_t count = 0;
};

// The hero's hit on an enemy missed, or the hero avoided a hit.
struct MissEvent {
    static constexpr std::string_view KIND = "miss";
    bool is_hero = false;
    std::string target_uid;
    Point position;
};

// An enemy removed, the hero's fall with its beat, or the hero dead at a finish without one.
struct DeathEvent {
    static constexpr std::string_view KIND = "death";
    bool is_hero = false;
    std::string uid;
    Point position;
    std::optional<double> beat;
};

// Waves and the terminal encounter.
struct WaveClearEvent {
    static constexpr std::string_view KIND = "wave_clear";
    int64_t stage = 0;
    int64_t wave = 0;
    FightMode mode = FightMode::Field;
};
struct TerminalEnterEvent {
    static constexpr std::string_view KIND = "terminal_enter";
    int64_t stage = 0;
    std::string terminal_id;
    std::string terminal_kind;
    std::string name;
    std::string boss_id;
    bool is_boss() const {
        return terminal_kind == "miniboss" || terminal_kind == "boss" || terminal_kind == "region_boss";
    }
};

// Bosses. A companion duel dresses its telegraphs and boss skills with its companion.
struct BossIntroEvent {
    static constexpr std::string_view KIND = "boss_intro";
    int64_t stage = 0;
    std::string step;
};
struct TelegraphEvent {
    static constexpr std::string_view KIND = "telegraph";
    BossTelegraph telegraph;
};
struct BossDuelDress {
    std::string companion;
    std::string companion_element;
    std::string fx_sheet;
};
struct BossSkillEvent {
    static constexpr std::string_view KIND = "boss_skill";
    std::string pattern_id;
    std::string boss_id;
    std::string boss_uid;
    std::string kind;
    std::optional<BossDuelDress> duel;
};
// The hero's pose cue; the fight sends only "element_shift".
struct ActionEvent {
    static constexpr std::string_view KIND = "action";
    std::string action = "attack";
    std::string element;
    // The skill a rift boss used with its shift; "" for every other action.
    std::string skill;
};
struct KnockbackEvent {
    static constexpr std::string_view KIND = "knockback";
    Point position;
    double from_x = 0.0;
    double to_x = 0.0;
    std::string boss_uid;
};
struct KnockbackLandEvent {
    static constexpr std::string_view KIND = "knockback_land";
    Point position;
};
struct KnockbackEndEvent {
    static constexpr std::string_view KIND = "knockback_end";
    Point position;
};
struct KnockbackDodgeEvent {
    static constexpr std::string_view KIND = "knockback_dodge";
    Point position;
    std::string boss_uid;
    double chance = 0.0;
};
// `stacks` only for a soul-hunger stack.
struct BossTraitEvent {
    static constexpr std::string_view KIND = "boss_trait";
    std::string id;
    std::string boss_uid;
    std::optional<int64_t> stacks;
};

// Skills. A cast names its first target and copies every target found; the show of an always-on
// skill (`presentation_only`) fires nothing and stands on the hero.
struct SkillEvent {
    static constexpr std::string_view KIND = "skill";
    std::string movement;
    std::string shake;
    std::string id;
    std::string skill_action_uid;
    std::string element;
    Point position;
    Point target_position;
    // The first target's uid ("" without one) and copies of the first and every target.
    std::string target_uid;
    std::optional<Enemy> target;
    std::vector<Enemy> targets;
    // A skill of the skill catalogue; every cast the fight makes is one.
    bool catalogue = true;
    bool presentation_only = false;
    // An arena duel's show of a skill: "a" the player's, "d" the rival's; "" outside a duel.
    std::string arena_by;
};
// A supplemental skill's passive effect; `target_uid` "" when it strikes no enemy. A classic skill's
// phased proc (a blizzard pulse, a storm or beam contact) also names its phase and its use, and a
// pulse the enemies in its reach and its centre.
struct SkillProcEvent {
    static constexpr std::string_view KIND = "skill_proc";
    struct Reached {
        std::string uid;
        Point position;
    };
    std::string id;
    Point position;
    std::string target_uid;
    std::string element;
    std::string phase;
    std::string skill_action_uid;
    bool passive = true;
    std::vector<Reached> eligible_targets;
    std::optional<Point> center;
    int64_t pulse = 0;
};

// Field kills and the field cycle.
struct FieldProgressEvent {
    static constexpr std::string_view KIND = "field_progress";
    int64_t kills = 0;
    int64_t target = 0;
    int64_t cycle = 0;
    FightMode mode = FightMode::Field;
};
// What a counted kill paid: Soul Splinters and Oath Sigils as whole numbers, gold and experience as
// reals.
template <class Amount> struct KillGain {
    Amount amount = 0;
    int64_t stage = 0;
    std::string uid;
    Point position;
};
struct SealEmberGainEvent : KillGain<int64_t> {
    static constexpr std::string_view KIND = "seal_ember_gain";
};
struct OathSigilGainEvent : KillGain<int64_t> {
    static constexpr std::string_view KIND = "oath_sigil_gain";
};
struct NormalXpGainEvent : KillGain<double> {
    static constexpr std::string_view KIND = "normal_xp_gain";
};
struct NormalGoldGainEvent : KillGain<double> {
    static constexpr std::string_view KIND = "normal_gold_gain";
};
struct EssenceDropEvent {
    static constexpr std::string_view KIND = "essence_drop";
    std::string id;
    int64_t amount = 0;
};
// A chaos payment, or a gem without one.
struct EngravingDropEvent {
    static constexpr std::string_view KIND = "engraving_drop";
    std::optional<int64_t> chaos;
};
// `reward` is what the wallets gained, by wallet key; `visual` the broken chest, none on a retry.
struct FieldCycleCompleteEvent {
    static constexpr std::string_view KIND = "field_cycle_complete";
    int64_t stage = 0;
    int64_t cycle = 0;
    Dict reward;
    std::optional<FieldRewardVisual> visual;
};

// Items and the stage's end.
struct LootEvent {
    static constexpr std::string_view KIND = "loot";
    std::string item_id;
    std::string rarity;
    std::string source;
    std::string uid;
};
// The stage result: the record the stage finish keeps (a deep copy), and the facts the screens route
// on, read from it once. `failed` only when the record says so: a record without `success` has
// neither won nor failed.
struct StageResultEvent {
    static constexpr std::string_view KIND = "result";
    Dict record;
    bool success = false;
    bool failed = false;
    bool boss = false;
    std::string failure_cause;
    std::optional<int64_t> stage;
    // What the stage paid, for the banner.
    double gold = 0.0;
    double xp = 0.0;
};
// The open world or guild boss attempt.
struct BossAttempt {
    std::string id = "world_boss";
    bool guild = false;
    std::string attempt;
    std::string week;
    double damage = 0.0;
    int64_t bars = 0;
    int64_t hits = 0;
};
struct WorldBossResultEvent : BossAttempt {
    static constexpr std::string_view KIND = "world_boss_result";
};
struct GuildBossResultEvent : BossAttempt {
    static constexpr std::string_view KIND = "guild_boss_result";
};

// A dungeon fight took over the field.
struct DungeonStartEvent {
    static constexpr std::string_view KIND = "dungeon_start";
    std::string id;
};
// A rift line broke; `lines` is the new count.
struct RiftLineEvent {
    static constexpr std::string_view KIND = "rift_line";
    int64_t lines = 0;
};
// A seal mantle dropped in a dungeon; granted when the run settles.
struct DungeonDropEvent {
    static constexpr std::string_view KIND = "dungeon_drop";
    std::string id;
    std::string mantle;
    int64_t grade = 0;
};
// The side fights' ends the result screens wait for.
struct DungeonResultEvent {
    static constexpr std::string_view KIND = "dungeon_result";
    std::string id;
    bool success = false;
    // What the run paid, by wallet key.
    Dict reward;
    // How far a failed run got, 0 to 1.
    std::optional<double> fraction;
    // The run's own summary, for a run that words its outcome itself.
    std::optional<std::string> message;
    // False when the settlement could not be saved: nothing was paid, so nothing may be doubled.
    bool saved = true;
};
// An arena duel began playing back; `them` is the rival's name.
struct ArenaStartEvent {
    static constexpr std::string_view KIND = "arena_start";
    std::string them;
};
// An arena duel's end: the server's result, with `winner`, `won`, `names` and `skipped`.
struct ArenaResultEvent {
    static constexpr std::string_view KIND = "arena_result";
    bool success = false;
    Dict result;
};
// A companion advancement duel took over the field.
struct AdvanceStartEvent {
    static constexpr std::string_view KIND = "advance_start";
    std::string cid;
};
struct AdvanceResultEvent {
    static constexpr std::string_view KIND = "advance_result";
    bool success = false;
    List rewards;
    std::string name;
    std::string message;
};
// A promotion trial began: the rank it wins, its boss's name and its kind.
struct TrialStartEvent {
    static constexpr std::string_view KIND = "trial_start";
    int64_t rank = 0;
    std::string boss;
    std::string kind;
};
// A horde's kill goal was met and its boss comes.
struct TrialFinaleEvent {
    static constexpr std::string_view KIND = "trial_finale";
    std::string boss;
    std::string boss_id;
};
struct TrialResultEvent {
    static constexpr std::string_view KIND = "trial_result";
    bool success = false;
    std::string message;
    int64_t rank = 0;
    // "unknown" for a win; else why the fight was lost.
    std::string cause;
};
struct FamiliarStrikeEvent {
    static constexpr std::string_view KIND = "familiar_strike";
    // A struck enemy, one per landed hit in hit order.
    struct Struck {
        std::string uid;
        Point position;
    };
    int64_t hits = 0;
    std::string element = "physical";
    double damage = 0.0;
    // The last hit was boosted: every familiar slot is filled.
    bool combo = false;
    std::vector<Struck> points;
};
// The partner beast's skill: a triggered buff ("attack" or "move_speed", `value` in percent), the
// Rift strike ("rift_damage", the damage) or its stun ("stun", the seconds, on `target_uid`).
struct BeastSkillEvent {
    static constexpr std::string_view KIND = "beast_skill";
    int64_t index = 0;
    std::string effect;
    double value = 0.0;
    std::string target_uid;
};
// A skill brand took effect: a bleed or daze on an enemy, thorns struck back, leech or haste on the
// hero (no target).
struct BrandProcEvent {
    static constexpr std::string_view KIND = "brand_proc";
    std::string brand;
    std::string target_uid;
    Point position;
};
// A sandboxed trial's end: `outcome` "won" or "failed", `reason` "" for a win or a fall.
struct AdventureResultEvent {
    static constexpr std::string_view KIND = "adventure_result";
    int64_t run_id = 0;
    std::string outcome;
    std::string reason;
};

using CombatEventVariant = std::variant<
    StageBoundaryEvent, NormalAttackStartEvent, NormalAttackContactEvent, NormalAttackEndEvent,
    NormalAttackCancelEvent, EnemyAttackStartEvent, HitEvent, SpiritProcEvent, MissEvent, DeathEvent,
    WaveClearEvent, TerminalEnterEvent, BossIntroEvent, TelegraphEvent, BossSkillEvent, ActionEvent,
    KnockbackEvent, KnockbackLandEvent, KnockbackEndEvent, KnockbackDodgeEvent, BossTraitEvent, SkillEvent,
    SkillProcEvent, FieldProgressEvent, SealEmberGainEvent, OathSigilGainEvent, NormalXpGainEvent,
    NormalGoldGainEvent, EssenceDropEvent, EngravingDropEvent, FieldCycleCompleteEvent, LootEvent,
    StageResultEvent, WorldBossResultEvent, GuildBossResultEvent, DungeonStartEvent, DungeonResultEvent,
    ArenaResultEvent, AdvanceResultEvent, TrialResultEvent, FamiliarStrikeEvent, AdventureResultEvent,
    BrandProcEvent, RiftLineEvent, DungeonDropEvent, TrialStartEvent, TrialFinaleEvent, LanternProcEvent,
    BeastSkillEvent, AdvanceStartEvent, SummonCommitEvent, ArenaStartEvent>;
// A class of its own, not an alias, so headers below the fight can name it without its types.
struct CombatEvent : CombatEventVariant {
    using CombatEventVariant::CombatEventVariant;
    using CombatEventVariant::operator=;
};

// The text form: the kind and the payload with exactly the catalogue's keys.
Dict to_json(const StageBoundaryEvent &e);
Dict to_json(const NormalSwing &e);
Dict to_json(const NormalAttackCancelEvent &e);
Dict to_json(const EnemyAttackStartEvent &e);
Dict to_json(const HitEvent &e);
Dict to_json(const SpiritProcEvent &e);
Dict to_json(const LanternProcEvent &e);
Dict to_json(const SummonCommitEvent &e);
Dict to_json(const MissEvent &e);
Dict to_json(const DeathEvent &e);
Dict to_json(const WaveClearEvent &e);
Dict to_json(const TerminalEnterEvent &e);
Dict to_json(const BossIntroEvent &e);
Dict to_json(const TelegraphEvent &e);
Dict to_json(const BossSkillEvent &e);
Dict to_json(const ActionEvent &e);
Dict to_json(const KnockbackEvent &e);
Dict to_json(const KnockbackLandEvent &e);
Dict to_json(const KnockbackEndEvent &e);
Dict to_json(const KnockbackDodgeEvent &e);
Dict to_json(const BossTraitEvent &e);
Dict to_json(const SkillEvent &e);
Dict to_json(const SkillProcEvent &e);
Dict to_json(const FieldProgressEvent &e);
Dict to_json(const KillGain<int64_t> &e);
Dict to_json(const KillGain<double> &e);
Dict to_json(const EssenceDropEvent &e);
Dict to_json(const EngravingDropEvent &e);
Dict to_json(const FieldCycleCompleteEvent &e);
Dict to_json(const LootEvent &e);
Dict to_json(const StageResultEvent &e);
Dict to_json(const BossAttempt &e);
Dict to_json(const DungeonStartEvent &e);
Dict to_json(const DungeonResultEvent &e);
Dict to_json(const RiftLineEvent &e);
Dict to_json(const DungeonDropEvent &e);
Dict to_json(const ArenaStartEvent &e);
Dict to_json(const ArenaResultEvent &e);
Dict to_json(const AdvanceStartEvent &e);
Dict to_json(const AdvanceResultEvent &e);
Dict to_json(const TrialResultEvent &e);
Dict to_json(const TrialStartEvent &e);
Dict to_json(const TrialFinaleEvent &e);
Dict to_json(const FamiliarStrikeEvent &e);
Dict to_json(const AdventureResultEvent &e);
Dict to_json(const BrandProcEvent &e);
Dict to_json(const BeastSkillEvent &e);

std::string_view kind_of(const CombatEvent &e);
Dict to_json(const CombatEvent &e);

namespace combat_events {

// Stage start.
CombatEvent stage_boundary(int64_t stage, std::string_view boss_id);

// The hero's swing, taken with the hero where it stands.
NormalSwing normal_swing(const NormalAction &action, Point hero);
// The swing's text form (what a cancelled action reports).
Dict normal_action_payload(const NormalAction &action, Point hero);
CombatEvent normal_attack_start(const NormalAction &action, Point hero);
CombatEvent normal_attack_contact(const NormalAction &action, Point hero);
CombatEvent normal_attack_end(const NormalAction &action, Point hero);
CombatEvent normal_attack_cancel(const NormalAction &action, Point hero, std::string_view reason);

CombatEvent enemy_attack_start(std::string_view source_uid, double windup);

// Hits.
CombatEvent enemy_hit(EnemyHit hit);
// A spirit's health cut, then the spirit's own report of it.
struct SpiritCut {
    double amount = 0.0;
    std::string_view target_uid;
    Point position;
    std::string_view element;
    std::string_view spirit_id;
    std::string_view role;
    std::string_view plan_uid;
};
CombatEvent spirit_hit(const SpiritCut &cut);
CombatEvent spirit_proc(const SpiritCut &cut);
// A support spirit's focus on a swing's contact.
CombatEvent summon_commit(int64_t sequence, int64_t count);
CombatEvent lantern_proc(std::string_view id, std::string_view uid, std::string_view element, double amount,
                         std::string_view normal_action_uid);
// `amount` is the health lost after the shield; both source texts are "" without a source.
CombatEvent hero_hit(double amount, double absorbed, Point position, std::string_view source_uid,
                     std::string_view source_id);

// Misses: the hero's hit on an enemy, or a hit the hero avoided.
CombatEvent enemy_miss(std::string_view target_uid, Point position);
CombatEvent hero_miss(Point position);

// Deaths.
CombatEvent enemy_death(std::string_view uid, Point position);
CombatEvent hero_death_beat(Point position, double beat);
CombatEvent hero_death(Point position);

// Waves and the terminal encounter.
CombatEvent wave_clear(int64_t stage, int64_t wave, FightMode mode);
CombatEvent terminal_enter(int64_t stage, std::string_view terminal_id, std::string_view terminal_kind,
                           std::string_view name, std::string_view boss_id);

// Bosses.
struct DuelDress {
    std::string_view companion;
    std::string_view companion_element;
    std::string_view fx_sheet;
};
CombatEvent boss_intro(int64_t stage, std::string_view step);
CombatEvent telegraph(const BossTelegraph &telegraph);
CombatEvent boss_skill(std::string_view pattern_id, std::string_view boss_id, std::string_view boss_uid,
                       std::string_view kind, const std::optional<DuelDress> &duel = std::nullopt);
CombatEvent element_shift(std::string_view element);
CombatEvent knockback(Point position, double from_x, double to_x, std::string_view boss_uid);
CombatEvent knockback_land(Point position);
CombatEvent knockback_end(Point position);
CombatEvent knockback_dodge(Point position, std::string_view boss_uid, double chance);
CombatEvent boss_trait(std::string_view id, std::string_view boss_uid,
                       std::optional<int64_t> stacks = std::nullopt);

// Skills.
struct SkillCast {
    std::string_view movement;
    std::string_view shake;
    std::string_view id;
    std::string_view skill_action_uid;
    std::string_view element;
    Point position;
    Point target_position;
    const Enemy *target = nullptr;
    std::vector<const Enemy *> targets;
};
CombatEvent skill_cast(const SkillCast &cast);
CombatEvent skill_show(std::string_view id, std::string_view skill_action_uid, std::string_view element,
                       Point hero);
CombatEvent skill_passive(std::string_view id, Point position, std::string_view target_uid,
                          std::string_view element);
// The familiars' strike: the hits that landed, in hit order.
CombatEvent familiar_strike(int64_t hits, std::string_view element, double damage, bool combo,
                            std::vector<FamiliarStrikeEvent::Struck> points);
// A skill brand's effect on `target_uid` ("" for the hero).
CombatEvent brand_proc(std::string_view brand, std::string_view target_uid, Point position);

// The partner beast's skill; only a stun names its target.
CombatEvent beast_skill(int64_t index, std::string_view effect, double value,
                        std::string_view target_uid = "");

// Field kills and the field cycle.
CombatEvent field_progress(int64_t kills, int64_t target, int64_t cycle, FightMode mode);
// From the field cycle's snapshot {kills, target, cycle, mode}.
CombatEvent field_progress(const Dict &snapshot);
CombatEvent seal_ember_gain(int64_t amount, int64_t stage, std::string_view uid, Point position);
CombatEvent oath_sigil_gain(int64_t amount, int64_t stage, std::string_view uid, Point position);
CombatEvent normal_xp_gain(double amount, int64_t stage, std::string_view uid, Point position);
CombatEvent normal_gold_gain(double amount, int64_t stage, std::string_view uid, Point position);
CombatEvent essence_drop(std::string_view id, int64_t amount);
CombatEvent engraving_payment(int64_t chaos);
CombatEvent engraving_gem();
// What the wallets gained from a field cycle's chest.
struct CycleReward {
    double gold = 0.0;
    int64_t ash_iron = 0;
    double xp = 0.0;
    int64_t seal_ember = 0;
    int64_t craft_leaves = 0;
    std::string_view skill_card;
    int64_t skill_card_count = 0;
};
// `chest` is the broken chest (uid and position); none on a retry.
CombatEvent field_cycle_complete(int64_t stage, int64_t cycle, const CycleReward &reward, const Enemy *chest);
// The same with the wallets' gains already gathered by wallet key.
CombatEvent field_cycle_complete(int64_t stage, int64_t cycle, Dict reward,
                                 std::optional<FieldRewardVisual> visual);

// Items and the stage's end.
CombatEvent loot(std::string_view item_id, std::string_view rarity, std::string_view source,
                 std::string_view uid);
// A deep copy of the stage result.
CombatEvent result(const Dict &last_result);
// The open world or guild boss attempt {id, guild, attempt, week, damage, bars, hits}, under the kind
// the dungeons choose for it.
CombatEvent boss_attempt_result(std::string_view kind, const Dict &attempt);

} // namespace combat_events
