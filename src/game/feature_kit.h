#pragma once
// The openers every feature module writes the same way, so a feature writes only what differs: its
// content looked up in the database, and the check of its saved sub-state against that content.

#include "base/json.h"
#include "base/save_check.h"
#include "base/validator_kit.h"
#include "game/content_documents.h"

#include <string_view>

namespace feature_kit {

// The typed struct `record` loaded into `db`, or an unloaded default without a database.
template <class T, class Database> const T &doc(const Database *db, const ContentDocument &record) {
    return content_document::of<T>(db ? db->document(record) : nullptr);
}

// A saved sub-state judged against its content: true without `key`, a present value must be a record
// and cannot be judged while the content did not load; then `rules(record)` judges it.
template <class Rules>
bool valid_record(const Dict &state, std::string_view key, bool content_loaded, SaveCheck &check,
                  Rules &&rules) {
    return validator_kit::record_or_absent(state, key, check, [&](const Dict &record) {
        if (!content_loaded)
            return validator_kit::fail(check, key, "its content did not load");
        return rules(record);
    });
}

} // namespace feature_kit
