/*
 * Turns a running draw total into a level by scanning a vector of starting totals. That vector
 * comes from one of two row formats: needs per level, which `level_starts` adds up, or absolute
 * `draws`, which are read as they stand. Both end in `level_at`, whose index the progress records
 * use to look up the current and next start. The slot rules take that level as an argument, while
 * the repeat functions work from the total and a count of accepted repeats alone. Nothing is kept
 * between calls, so a caller may compute the starts once and pass them in again.
 */
#include "shop/reference_gacha.h"

#include "base/validator_kit.h"

#include <algorithm>

namespace reference_gacha {

namespace {

// Far beyond any draw count, and small enough that a sum of a few of them never overflows.
constexpr double NEED_LIMIT = 1e15;

// A row without a usable need still makes a level; it only gives the next level the same start, so
// later rows keep their index.
int64_t need_of(const Value &row) {
    const Dict *d = row.if_object();
    const Value *need = d ? d->if_contains("NeedGachaCount") : nullptr;
    return validator_kit::whole_in(need, 0.0, NEED_LIMIT) ? json::whole(*need) : 0;
}

List to_list(const std::vector<int64_t> &values) {
    List out;
    out.reserve(values.size());
    for (int64_t v : values)
        out.emplace_back(v);
    return out;
}

} // namespace

std::vector<int64_t> level_starts(const List &rows) {
    std::vector<int64_t> starts;
    if (rows.empty())
        return starts;
    starts.reserve(rows.size());
    starts.push_back(0);
    // The last row's need is left out because no level follows it: needs 10, 20 and 30 give the
    // starts 0, 10, 30.
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        starts.push_back(starts.back() + need_of(rows[i]));
    return starts;
}

int64_t level_at(int64_t total, const std::vector<int64_t> &starts) {
    int64_t level = 0;
    // The scan runs to the end, so the last start that fits wins. With starts 0, 10, 10, 30 a
    // total of 10 gives level 2, passing over the level that needs nothing.
    for (size_t i = 0; i < starts.size(); ++i)
        if (starts[i] <= total)
            level = int64_t(i);
    return level;
}

Dict source_progress(int64_t total, const List &rows) {
    return source_progress(total, level_starts(rows));
}

Dict source_progress(int64_t total, const std::vector<int64_t> &starts) {
    if (total < 0 || starts.empty())
        return {};
    // With starts 0, 10, 30 a total of 12 is level 1: 2 draws within the level, next start 30, 18
    // remaining. At 30 the level is the top one and both next values are 0.
    const int64_t level = level_at(total, starts);
    const bool top = level + 1 >= int64_t(starts.size());
    const int64_t next = top ? 0 : starts[size_t(level + 1)];
    Dict d;
    d["internal_level"] = level;
    d["total"] = total;
    d["within_level"] = total - starts[size_t(level)];
    d["next_total"] = next;
    d["remaining"] = top ? 0 : std::max<int64_t>(0, next - total);
    d["level_starts"] = to_list(starts);
    return d;
}

bool source_reward_claimable(int64_t slot, int64_t internal_level, int64_t total, int64_t accepted) {
    if (slot < 0 || slot >= SLOTS || internal_level < 0 || total < 0 || accepted != 0)
        return false;
    if (slot <= 5)
        return internal_level >= slot + 1;
    // Slot 5 already needs level 6, so the draw count is what sets slot 6 apart.
    if (slot == 6)
        return internal_level >= 6 && total >= SLOT6_DRAWS;
    return internal_level >= 7;
}

int64_t source_draws_required(int64_t slot, const std::vector<int64_t> &starts) {
    if (slot < 0 || slot >= SLOTS)
        return -1;
    // Slot 6 answers with its fixed draw count, whatever the table says; the other slots answer
    // with the start of the level they need.
    if (slot == 6)
        return SLOT6_DRAWS;
    // Slots 6 and 7 break the slot + 1 pattern: 6 has returned above and 7 stays at level 7. A
    // table too short for the level gives 0.
    const size_t level = size_t(slot == 7 ? 7 : slot + 1);
    return level < starts.size() ? starts[level] : 0;
}

int64_t source_repeat_excess(int64_t total, int64_t accepted_count) {
    if (total < 0 || total > MAX_TOTAL || accepted_count < 0 || accepted_count > MAX_ACCEPTED)
        return 0;
    // Each accepted repeat moves the threshold up one step. With 2 accepted it is 98150 + 20000 =
    // 118150, so a total of 120000 leaves an excess of 1850.
    return std::max<int64_t>(0, total - (REPEAT_BASE + accepted_count * REPEAT_STEP));
}

Dict source_repeat_progress(int64_t total, int64_t accepted_count) {
    if (total < 0 || total > MAX_TOTAL || accepted_count < 0 || accepted_count > MAX_ACCEPTED)
        return {};
    const int64_t excess = source_repeat_excess(total, accepted_count);
    Dict d;
    d["excess"] = excess;
    // An excess of 25000 is 2 units with 5000 remaining. An exact multiple, 0 included, shows a
    // full step of 10000 remaining, never 0.
    d["request_units"] = excess / REPEAT_STEP;
    d["remaining"] = REPEAT_STEP - excess % REPEAT_STEP;
    d["slot_index"] = SLOTS;
    // A description only: nothing here may pay, so a screen never offers a claim.
    d["quantity_sent"] = false;
    d["requires_authoritative_response"] = true;
    d["payout_verified"] = false;
    d["claim_enabled"] = false;
    return d;
}

Dict source_repeat_reward_preview(int64_t total, int64_t accepted_count, std::string_view category,
                                  const Dict &data) {
    const Dict &display = json::rec(data, "gacha_repeat_display");
    const Value *source = display.if_contains("source_index");
    const Value *bound = json::rec(data, "equipment_index_bindings").if_contains("23");
    // A piece is shown only when the display names index 23 and the bindings hold a string for it;
    // otherwise the empty id below leaves the reward out.
    const bool shown = source && validator_kit::whole_in(source, 23.0, 23.0) && bound && bound->is_string();
    return source_repeat_reward_preview(total, accepted_count, category,
                                        shown ? std::string_view(bound->get_string()) : std::string_view());
}

Dict source_repeat_reward_preview(int64_t total, int64_t accepted_count, std::string_view category,
                                  std::string_view weapon_id) {
    if (category != "weapon" && category != "accessory")
        return {};
    Dict d = source_repeat_progress(total, accepted_count);
    // Returns before `display_reward` is set, so a screen must treat that key as optional.
    if (d.empty() || weapon_id.empty())
        return d;
    std::string id(weapon_id);
    // Only the weapon form is stored; the accessory id is derived by swapping the prefix, and an
    // id without "weapon_" stays as it is.
    if (category == "accessory")
        if (const size_t at = id.find("weapon_"); at != std::string::npos)
            id.replace(at, 7, "accessory_");
    Dict reward;
    reward["id"] = id;
    reward["source_index"] = 23;
    reward["count"] = json::whole(d, "request_units");
    reward["grade"] = 5;
    reward["subgrade"] = 3;
    reward["authoritative_inventory"] = false;
    d["display_reward"] = std::move(reward);
    return d;
}

namespace {

// The `draws` of each row (a row without a usable number starts at 0).
std::vector<int64_t> absolute_starts(const List &rows) {
    std::vector<int64_t> starts;
    starts.reserve(rows.size());
    for (const Value &v : rows) {
        const Dict *d = v.if_object();
        const Value *draws = d ? d->if_contains("draws") : nullptr;
        starts.push_back(validator_kit::whole_in(draws, 0.0, NEED_LIMIT) ? json::whole(*draws) : 0);
    }
    return starts;
}

} // namespace

int64_t level_index(int64_t total, const List &absolute_levels) {
    return level_at(total, absolute_starts(absolute_levels));
}

Dict level_progress(int64_t total, const List &absolute_levels) {
    if (total < 0 || absolute_levels.empty())
        return {};
    const std::vector<int64_t> starts = absolute_starts(absolute_levels);
    // Absolute starts need not begin at 0. If the first row starts at 5, a total of 3 still lands
    // on index 0, and the clamp below gives 0 within the level instead of -2.
    const int64_t index = level_at(total, starts);
    const bool top = index + 1 >= int64_t(starts.size());
    const int64_t next = top ? 0 : starts[size_t(index + 1)];
    Dict d;
    d["level_index"] = index;
    d["total"] = total;
    d["within_level"] = std::max<int64_t>(0, total - starts[size_t(index)]);
    d["next_total"] = next;
    d["remaining"] = top ? 0 : std::max<int64_t>(0, next - total);
    return d;
}

} // namespace reference_gacha
