#pragma once
// The openers every feature module writes the same way, so a feature writes only what differs: its
// content looked up in the database, the check of its saved sub-state against that content, and the
// record of the runtime it keeps per game state.

#include "base/json.h"
#include "base/save_check.h"
#include "base/validator_kit.h"
#include "game/content_documents.h"
#include "game/features.h"
#include "game/runtime_slots.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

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

// A runtime the game's parts own. `Make(game)`, or `Make(game, region_quests)`, answers the
// `std::unique_ptr<Made>`; `Errors(made)`, a member or a function, its content problems, told at
// `errors_order` among the others; `Held(made)` what its slot holds, the runtime itself unless given.
template <class Made, auto Make, auto Errors = nullptr, auto Held = nullptr>
constexpr FeatureRuntime owned_runtime(uint16_t errors_order = 0) {
    FeatureRuntime runtime{};
    runtime.make = [](GameState &game, const Dict &region_quests) -> void * {
        if constexpr (std::is_invocable_v<decltype(Make), GameState &, const Dict &>)
            return std::invoke(Make, game, region_quests).release();
        else
            return std::invoke(Make, game).release();
    };
    runtime.put = [](RuntimeSlots &slots, void *made) {
        Made &own = *static_cast<Made *>(made);
        if constexpr (std::is_null_pointer_v<decltype(Held)>)
            slots.put(own);
        else
            slots.put(std::invoke(Held, own));
    };
    runtime.destroy = [](void *made) { delete static_cast<Made *>(made); };
    if constexpr (std::is_null_pointer_v<decltype(Held)>)
        runtime.slot = Made::RUNTIME_SLOT.name;
    else
        runtime.slot = std::remove_cvref_t<std::invoke_result_t<decltype(Held), Made &>>::RUNTIME_SLOT.name;
    if constexpr (!std::is_null_pointer_v<decltype(Errors)>) {
        runtime.errors = [](const void *made, std::vector<std::string> &out) {
            const auto &more = std::invoke(Errors, *static_cast<const Made *>(made));
            out.insert(out.end(), more.begin(), more.end());
        };
        runtime.errors_order = errors_order;
        runtime.reports = true;
    }
    return runtime;
}

// A runtime that starts empty and fills as the game asks (the memos, the settings a server sends).
template <class Made> constexpr FeatureRuntime plain_runtime() {
    return owned_runtime<Made, [](GameState &) { return std::make_unique<Made>(); }>();
}

// Content the database owns, reached through a slot as a runtime is: `Find(game)` answers it; nothing
// is taken down with the game.
template <class Shared, auto Find, auto Errors>
constexpr FeatureRuntime shared_runtime(uint16_t errors_order) {
    FeatureRuntime runtime{};
    runtime.make = [](GameState &game, const Dict &) -> void * {
        return const_cast<Shared *>(&std::invoke(Find, game));
    };
    runtime.put = [](RuntimeSlots &slots, void *made) { slots.put(*static_cast<const Shared *>(made)); };
    runtime.destroy = [](void *) {};
    runtime.slot = Shared::RUNTIME_SLOT.name;
    runtime.errors = [](const void *made, std::vector<std::string> &out) {
        const auto &more = std::invoke(Errors, *static_cast<const Shared *>(made));
        out.insert(out.end(), more.begin(), more.end());
    };
    runtime.errors_order = errors_order;
    runtime.reports = true;
    return runtime;
}

} // namespace feature_kit
