#include "progression/class_summons.h"

#include "save/validator_kit.h"

namespace {
constexpr std::string_view KEY = "class_summons";
}

bool ClassSummons::valid(const Dict &state, SaveCheck &check) const {
    using namespace validator_kit;
    if (const Value *wallets = state.if_contains("wallets"); wallets && wallets->is_object())
        if (!absent_or_whole_in(wallets->get_object(), "class_ticket", -1e300, 1e300))
            return fail(check, KEY, "wallets.class_ticket must be a whole number");
    const Value *v = state.if_contains(KEY);
    if (!v)
        return true;
    // A sub-state cannot be judged against content that did not load.
    if (!content_errors_.empty())
        return fail(check, KEY, "its content did not load");
    return record_or_absent(state, KEY, check);
}

void ClassSummons::configure(const Value *document, std::string_view name) {
    content_errors_.clear();
    if (!document || !document->is_object())
        content_errors_.push_back("Class summons content could not be loaded: " + std::string(name));
}
