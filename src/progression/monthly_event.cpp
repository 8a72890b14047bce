/*
 * Updates the wallet and pass inside the saved event record, and answers the window and sale
 * queries with fixed closed values. The two writers change a record that already exists and never
 * create one.
 */
#include "progression/monthly_event.h"

#include <algorithm>

namespace monthly_event {

bool valid(const Dict &state, SaveCheck &check) {
    const Value *v = state.if_contains(KEY);
    if (v && !v->is_object())
        return save::_reject(check, KEY);
    return true;
}

bool visible(const Dict & /*state*/) {
    return false;
}

bool purchasable(const Dict & /*state*/) {
    return false;
}

int64_t period_key(const Dict & /*state*/) {
    return 0;
}

int64_t period_end(const Dict & /*state*/) {
    return -1;
}

Leftover leftover(const ContentDB * /*db*/) {
    return {};
}

std::string currency_icon(const ContentDB * /*db*/) {
    return "";
}

bool add_wax(Dict &state, int64_t amount) {
    Value *v = state.if_contains(KEY);
    if (!v || !v->is_object())
        return false;
    Dict &record = v->get_object();
    const int64_t held = std::clamp<int64_t>(json::whole(record, "wallet", 0), 0, MAX_WALLET);
    // With 99,999,990 held, adding 50 credits 10. A negative amount adds 0 and still returns true.
    record["wallet"] = held + std::clamp<int64_t>(amount, 0, MAX_WALLET - held);
    return true;
}

void on_pass_bought(Dict &state) {
    Value *v = state.if_contains(KEY);
    if (!v || !v->is_object())
        return;
    Value &pass = v->get_object()["pass"];
    // A missing or malformed pass becomes an empty record first, so the owned mark has somewhere
    // to go.
    if (!pass.is_object())
        pass = Dict{};
    pass.as_object()["owned"] = true;
}

} // namespace monthly_event
