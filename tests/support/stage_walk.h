#pragma once
// The generated ladder made the slow way, as a yardstick for the records the database makes from a
// stage number: every stage in turn after the last authored one, the running values carried from
// stage to stage, region records written as their first stage comes up, generation stopping at the
// first stage without a template. Only the records asked for are kept (and those a later stage copies
// as its template), so a walk to the horizon limit fits in memory.

#include "base/json.h"
#include "game/content_db.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace test_support {

struct WalkedLadder {
    // The last stage the walk made (the authored count when it made none).
    int64_t max_stage = 0;
    // The wanted stage records by number, and every region record written on the way by id.
    std::map<int64_t, Dict> stages;
    Dict regions;
};

// Walks `db`'s authored catalogue up to the horizon for best stage `highest`.
WalkedLadder walk_ladder(const ContentDB &db, int64_t highest, const std::set<int64_t> &wanted);

// Every stage and region record the database answers for up to its horizon, printed as one text.
std::string printed_ladder(const ContentDB &db);

} // namespace test_support
