#pragma once
// Stage milestones: tier-end and warden rewards mailed on a stage's first clear.

#include "base/json.h"

#include <cstdint>
#include <string_view>

class ContentDB;

namespace stage_milestones {
// Reward lines {title, type, amount} of stage `number`.
List rewards(const ContentDB &db, int64_t number);
// Mails the stage's reward lines, without expiry.
void pay(Dict &state, const ContentDB &db, int64_t number, double now);
} // namespace stage_milestones
