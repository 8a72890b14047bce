/*
 * Checks the class summon part of a save, with content problems recorded by configure deciding how
 * strictly the saved record is judged.
 */
#include "progression/class_summons.h"

#include "base/validator_kit.h"
#include "game/game_state.h"

namespace {
constexpr std::string_view CLASS_SUMMONS_KEY = "class_summons";
}

bool ClassSummons::valid(const Dict &state, SaveCheck &check) const {
    using namespace validator_kit;
    // A wallets value that is no record is passed over here; only the ticket inside a record is
    // judged.
    if (const Value *wallets = state.if_contains("wallets"); wallets && wallets->is_object())
        if (!absent_or_whole_in(wallets->get_object(), "class_ticket", -1e300, 1e300))
            return fail(check, CLASS_SUMMONS_KEY, "wallets.class_ticket must be a whole number");
    return configured_record_or_absent(state, CLASS_SUMMONS_KEY, content_errors_.empty(), check);
}

void ClassSummons::configure(const Value *document, std::string_view name) {
    // Replaces the earlier problems, so the latest configure call alone decides what valid sees.
    content_errors_ = validator_kit::unloaded_content(document, "Class summons", name);
}

namespace class_summons {

bool valid_saved(const Dict &state, SaveCheck &check) {
    return runtime_valid(check.game ? &check.game->class_summons() : nullptr, SAVED.key, state, check);
}

} // namespace class_summons
