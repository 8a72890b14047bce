#include "progression/stage_milestones.h"

#include "economy/mailbox.h"

// The milestone table arrives with the stage cycles' milestone rules; until then a stage pays none.
List stage_milestones::rewards(const ContentDB & /*db*/, int64_t /*number*/) {
    return {};
}

void stage_milestones::pay(Dict &state, const ContentDB &db, int64_t number, double now) {
    for (const Value &line : rewards(db, number)) {
        if (!line.is_object())
            continue;
        const Dict &row = line.get_object();
        mailbox::send_reward(state, json::text(row, "title"), row, 0.0, {}, now);
    }
}
