#pragma once
// Bound lanterns (spirits): slotted spirits, their roles and growth. The game state makes one runtime with no
// arguments and keeps it for its life; the feature's rules grow it.

#include "base/json.h"
#include "base/save_check.h"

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
    // True without `bound_lanterns`; false when the content failed and the key is present; otherwise
    // its rules (for now: it must be a record).
    bool valid(const Dict &state, SaveCheck &check) const;
    // Problems with the module's content, reported at start-up beside the content database's errors.
    // Empty until the feature's content is configured and fails.
    const std::vector<std::string> &content_errors() const { return content_errors_; }
    // Takes the feature's content document (null when it could not be read); a document that is not
    // a record is a content error.
    void configure(const Value *document, std::string_view name);

private:
    std::vector<std::string> content_errors_;
};

// The spirits' hooks in the field rewards: the extra gold of a recorded field kill, and the extra
// experience of a field chest, that a doubling spirit adds. 0 while no spirit can be slotted.
namespace bound_lanterns {
double normal_gold_bonus(GameState &game, const Enemy &enemy, double base);
double chest_xp_bonus(GameState &game, double base);
} // namespace bound_lanterns
