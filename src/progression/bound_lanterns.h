#pragma once
// Bound lanterns (spirits): slotted spirits, their roles and growth. The game state makes one runtime with no
// arguments and keeps it for its life; the feature's rules grow it.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "combat/strike_hooks.h"
#include "economy/build_fingerprint.h"
#include "game/features.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GameState;
struct Enemy;

class BoundLanterns {
public:
    // The slotted spirits' power records; empty when none is active.
    Dict fingerprint(const Dict &state) const;
    // The spirits' health fraction.
    double health_bonus(const Dict &state) const;
    // The spirits' step during a live fight; no spirit can be slotted yet.
    void tick(GameState & /*game*/, double /*delta*/) {}
    // At the contact of the hero's swing `action_uid`: support spirits restore focus. Answers
    // {triggered, amount, id, element}, which the swing ignores.
    Dict on_contact(GameState &game, std::string_view action_uid);
    // True without `bound_lanterns`; false when the content failed and the key is present; otherwise
    // its rules (for now: it must be a record).
    bool valid(const Dict &state, SaveCheck &check) const;
    // Problems with the module's content, reported at start-up beside the content database's errors.
    // Empty until the feature's content is configured and fails.
    const std::vector<std::string> &content_errors() const { return content_errors_; }
    // Takes the feature's content document (null when it could not be read); a document that is not
    // a record is a content error.
    void configure(const Value *document, std::string_view name);
    // What the screens read of the spirits. `roster`: one {id, name} per spirit of the configured
    // document's `catalog`, in its order (the founding spirit is retired and left out); without a
    // document the record has no `roster`.
    Dict snapshot(const Dict &state, int64_t max_stage) const;

private:
    std::vector<std::string> content_errors_;
    std::optional<Dict> document_;
};

// The spirits' hooks inside a hit and in the enemies' step.
namespace bound_lanterns {
// Before a hit's bonuses: the first normal contact on an enemy may cut its health at once.
void before_normal(GameState &game, Enemy &enemy, std::string_view action_uid, double amount);
// After a swing landed `actual` on its target: an execute may follow.
void after_normal(GameState &game, Enemy &enemy, std::string_view action_uid, double actual);
// The amount of a hit raised by the spirits' damage roles.
double damage_after_critical(GameState &game, const Enemy &enemy, double amount, std::string_view normal_uid,
                             std::string_view skill_uid, std::string_view skill_id);
// Takes the pending plan `token`; none when it is no longer due.
std::optional<SpiritHpPlan> consume_hp_plan(GameState &game, std::string_view token);
// The enemy's share of the step's time: less than dt while a spirit freezes its clock.
double enemy_delta(const GameState &game, const Enemy &enemy, double dt);
// In the field rewards: the extra gold of a recorded field kill, and the extra experience of a field
// chest, that a doubling spirit adds.
double normal_gold_bonus(GameState &game, const Enemy &enemy, double base);
double chest_xp_bonus(GameState &game, double base);
} // namespace bound_lanterns

namespace bound_lanterns {
// The evolution stage of an owned spirit record: rarity 1 to 4 gives rarity - 1; rarity 5 or more
// gives 4 + awakening / 6, awakening taken as 0 to 18 (stages 4 to 7).
int64_t evolution_of(const Dict &record);

// Its saved sub-state, judged by the game state's runtime.
bool valid_saved(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{"bound_lanterns", valid_saved};

// Its piece of the build fingerprint; none while no lantern is bound.
Value fingerprint_piece(const GameState &game);
inline constexpr FingerprintPiece FINGERPRINT{"bound_lanterns", fingerprint_piece};

// What the fight asks of it (src/combat/fight_payouts.h): the spirits' step through the game state's
// runtime; the fight reads `enemy_delta` and the two field reward bonuses above.
void tick_spirits(GameState &game, double dt);
inline constexpr TickStep TICK_STEP{tick_spirits};

// What the fight asks of the spirits: their steps inside a hit, at a swing's contact and after it, and
// in the enemies' clocks.
void contact(GameState &game, std::string_view action_uid);
inline constexpr HitOpening HIT_OPENING{before_normal};
inline constexpr HitRaise HIT_RAISE{damage_after_critical};
inline constexpr SwingContact SWING_CONTACT{contact};
inline constexpr SwingLanded SWING_LANDED{after_normal};
inline constexpr EnemyClock ENEMY_CLOCK{enemy_delta};
} // namespace bound_lanterns
