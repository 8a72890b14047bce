#include "story/quest_progress.h"

#include "base/format.h"

#include <vector>

namespace {

const std::vector<std::vector<int>> GROUPS = {{1},      {2, 3},       {4, 5},       {6, 7, 8}, {9, 10},
                                              {11, 12}, {13, 14, 15}, {16, 17, 18}, {19},      {20}};

Dict refuse(std::string error) {
    Dict d;
    d["ok"] = false;
    d["error"] = std::move(error);
    return d;
}

bool is_whole(const Dict &d, std::string_view key, int64_t expected) {
    const Value *v = d.if_contains(key);
    if (!v || !json::is_number(*v))
        return false;
    return *json::number_of(*v) == double(expected);
}

} // namespace

Dict QuestProgress::configure(const Dict &doc) {
    configured_ = false;
    quests_.clear();
    if (doc.size() != 6)
        return refuse("the quest document needs exactly six fields");
    if (!is_whole(doc, "schema_version", 1))
        return refuse("schema_version must be 1");
    if (json::text(doc, "content_revision") != REVISION)
        return refuse("unknown content_revision");
    if (!is_whole(doc, "published_stage_max", 25))
        return refuse("published_stage_max must be 25");
    if (json::text(doc, "region_id") != "region_01")
        return refuse("region_id must be region_01");
    const Value *chain = doc.if_contains("rank_chain_enabled");
    if (!chain || !chain->is_bool() || chain->get_bool())
        return refuse("rank_chain_enabled must be false");
    const Value *quests = doc.if_contains("quests");
    if (!quests || !quests->is_array() || quests->get_array().size() != GROUPS.size())
        return refuse("quests must hold ten rows");
    for (size_t i = 0; i < GROUPS.size(); ++i) {
        const Value &row_value = quests->get_array()[i];
        if (!row_value.is_object() || row_value.get_object().size() != 8)
            return refuse(fill("quest %d needs exactly eight fields", {int(i + 1)}));
        const Dict &row = row_value.get_object();
        const std::string id = fill("r01_%02d", {int(i + 1)});
        if (json::text(row, "id") != id || !is_whole(row, "order", int64_t(i + 1)))
            return refuse(fill("quest %d must be %s", {int(i + 1), id}));
        const Value *requires_ids = row.if_contains("requires_quest_ids");
        if (!requires_ids || !requires_ids->is_array())
            return refuse(id + ": requires_quest_ids must be a list");
        const List &req = requires_ids->get_array();
        const bool chained = i == 0 ? req.empty()
                                    : req.size() == 1 && req[0].is_string() &&
                                          req[0].get_string() == fill("r01_%02d", {int(i)});
        if (!chained)
            return refuse(id + ": quests must be chained in order");
        const Value *targets = row.if_contains("target_stage_numbers");
        bool targets_ok = targets && targets->is_array() && targets->get_array().size() == GROUPS[i].size();
        for (size_t t = 0; targets_ok && t < GROUPS[i].size(); ++t) {
            const Value &stage = targets->get_array()[t];
            targets_ok = json::is_number(stage) && *json::number_of(stage) == double(GROUPS[i][t]);
        }
        if (!targets_ok)
            return refuse(id + ": wrong target stages");
        if (json::text(row, "ledger_key") != "story.complete." + id)
            return refuse(id + ": wrong ledger_key");
        if (json::text(row, "reward_kind") != "journal_only_no_economy_delta")
            return refuse(id + ": quests pay nothing");
        if (json::text(row, "title").empty() || json::text(row, "summary").empty())
            return refuse(id + ": title and summary must not be empty");
    }
    quests_ = quests->get_array();
    configured_ = true;
    Dict ok;
    ok["ok"] = true;
    return ok;
}

// The quest evaluation is the story rules' own; until they land the record is kept as it is.
Dict QuestProgress::evaluate(const Dict & /*core*/, const Dict *story, bool /*existing_character*/,
                             bool /*loading*/) const {
    Dict result;
    result["ok"] = true;
    result["story"] = story ? *story : Dict{};
    result["quarantined_namespace"] = nullptr;
    return result;
}
