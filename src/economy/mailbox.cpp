/*
 * Queues rewards as mail records inside the saved state and checks that state's shape. Sending
 * works on a copy of the mailbox, adds the numbered mail and stores the copy back last. Nothing is
 * written to disk or paid out here.
 */
#include "economy/mailbox.h"

#include "base/validator_kit.h"

#include <algorithm>
#include <cmath>

namespace mailbox {

void send_reward(Dict &state, std::string_view title, const Dict &reward, double hours, const Dict &titles,
                 double now) {
    Dict box;
    // A stored value that is not a record is replaced by a new mailbox.
    if (const auto *old = state.if_contains(KEY); old && old->is_object())
        box = old->as_object();
    else
        box = Dict{{"version", 1}, {"seq", 0}, {"growth", List{}}, {"mails", List{}}};
    int64_t seq = json::whole(box, "seq", 0);
    // Stops at the largest value instead of overflowing.
    seq = seq < INT64_MAX ? seq + 1 : seq;
    box["seq"] = seq;

    Dict mail{{"id", seq},
              {"title", title},
              {"wallet", json::text(reward, "type")},
              {"amount", std::max<int64_t>(0, json::whole(reward, "amount", 0))}};
    // With 24 hours and a now of 1000 the mail expires at 87400; zero, negative or non-finite
    // hours mean keep.
    bool expiring = std::isfinite(hours) && hours > 0.0;
    mail["expires"] = expiring ? json::saturate_int64(now + hours * 3600.0) : int64_t(0);
    if (!expiring)
        mail["keep"] = true;
    // The mailbox check wants a text item and never a negative amount.
    if (const auto *item = reward.if_contains("item"); item && item->is_string())
        mail["item"] = *item;
    if (reward.contains("grade"))
        mail["grade"] = std::clamp<int64_t>(json::whole(reward, "grade", 1), 1, 5);
    if (!titles.empty())
        mail["titles"] = titles;
    json::list_mut(box, "mails").emplace_back(std::move(mail));
    state[KEY] = std::move(box);
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, "mailbox", check);
}

} // namespace mailbox
