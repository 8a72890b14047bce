/*
 * Sends the arena's requests and keeps the player's arena state in step with the answers. Server
 * calls go through `_call`, which checks the session and turns each reply into one shape: `ok`
 * with the data, or `ok` false with an error code. The ranking is read through the board cache and
 * the owned cosmetics from a document of the account. State lives in two places, the live record
 * under `social.competitive().arena` and the sync's meta record, changed through `edit_meta`.
 * Callbacks hold `social` as a raw pointer, so it must outlive the pending answers.
 */
#include "cloud/arena_client.h"

#include "cloud/board_cache.h"
#include "cloud/cloud_backend.h"
#include "cloud/cloud_sync.h"
#include "cloud/competitive_client.h"
#include "cloud/online_social.h"
#include "cloud/social_rules.h"

#include <algorithm>
#include <memory>

namespace arena_client {

namespace {

// The counts a reply carries; each is read as a bounded whole number, whatever the server sent.
constexpr std::string_view ARENA_COUNTS[] = {"points", "coins", "left", "delta", "coins_gained", "bought"};

Dict arena_failed(std::string_view code) {
    return Dict{{"ok", false}, {"error_code", code}};
}

// Only counts that are present are rewritten, so an absent one stays absent and the reader picks
// its own default. A reply whose `data` is no object gives just `ok`.
Dict arena_answer(const Dict &reply) {
    const Value *data = reply.if_contains("data");
    Dict out = data && data->is_object() ? data->get_object() : Dict{};
    for (std::string_view key : ARENA_COUNTS)
        if (const Value *v = out.if_contains(key))
            out[key] = json::whole(*v, 0);
    // Set after the copy, so an `ok` inside the server's data can't replace it.
    out["ok"] = true;
    return out;
}

cloud_backend::Backend *arena_transport(const OnlineSocial &social) {
    return social.sync() ? social.sync()->backend() : nullptr;
}

} // namespace

std::string failure_code(const Dict &reply) {
    return call_codes::failure_code(reply, CODES);
}

void _call(OnlineSocial *social, std::string_view name, const Dict &data, Done done) {
    cloud_backend::Backend *transport = social ? arena_transport(*social) : nullptr;
    // Here `done` runs before `_call` returns, so callers must be ready for an answer inside their
    // own call.
    if (!social || !social->signed_in() || !transport)
        return done(arena_failed("signed_out"));
    // Decided before sending: `name` is a view that may be gone when the reply comes, so the
    // callback holds only this flag.
    const bool drops = name == "arenaFight" || name == "arenaPublish";
    transport->op("call", Dict{{"name", name}, {"data", data}}, [social, drops, done](const Dict &reply) {
        if (!json::flag(reply, "ok"))
            return done(arena_failed(failure_code(reply)));
        // What a fight or a publish changed makes the held ranking old.
        if (drops)
            board_cache::drop(*social, "arena/");
        // Told after the drop, so a `done` that fetches the ranking again isn't given the rows
        // held from before the fight.
        done(arena_answer(reply));
    });
}

void publish(OnlineSocial *social, const Snapshot &atk, const Snapshot &def, const Dict &look, Done done) {
    _call(social, "arenaPublish", Dict{{"atk", to_json(atk)}, {"def", to_json(def)}, {"look", look}},
          std::move(done));
}

void opponents(OnlineSocial *social, Done done) {
    _call(social, "arenaOpponents", Dict{}, std::move(done));
}

// Opponents are asked for only once the publish succeeded; a failure of either call ends the chain
// with that call's own answer. The ratings are taken from the publish's reply and carried into the
// final one, as 0 when missing or not finite.
void refresh(OnlineSocial *social, const Snapshot &atk, const Snapshot &def, const Dict &look, Done done) {
    publish(social, atk, def, look, [social, done](const Dict &published) {
        if (!json::flag(published, "ok"))
            return done(published);
        const double rating_atk = json::finite_of(published, "rating_atk").value_or(0.0);
        const double rating_def = json::finite_of(published, "rating_def").value_or(0.0);
        opponents(social, [done, rating_atk, rating_def](const Dict &offer) {
            if (!json::flag(offer, "ok"))
                return done(offer);
            Dict out = offer;
            out["rating_atk"] = rating_atk;
            out["rating_def"] = rating_def;
            done(out);
        });
    });
}

void fight(OnlineSocial *social, std::string_view target, Done done) {
    Dict data{{"target", target}};
    // Read once, so the credit is cleared only by a fight that carried it. A failed fight keeps it
    // for the next try, and a fight sent without it leaves a credit granted meanwhile alone.
    const bool with_ad = social && social->competitive().arena.ad_credit;
    if (with_ad)
        data["ad"] = true;
    _call(social, "arenaFight", data, [social, with_ad, done](const Dict &answer) {
        if (with_ad && json::flag(answer, "ok"))
            social->competitive().arena.ad_credit = false;
        done(answer);
    });
}

void buy(OnlineSocial *social, std::string_view item, Done done) {
    _call(social, "arenaShopBuy", Dict{{"item", item}}, std::move(done));
}

void fetch_ranking(OnlineSocial *social, Done done) {
    if (!social || !social->signed_in())
        return done(Dict{{"ok", false}, {"error_code", "signed_out"}, {"rows", List{}}, {"place", 0}});
    // The week is part of both the cache key and the path, so a new week opens its own board
    // instead of the held one.
    const std::string wk = week(*social);
    const std::string me = social->uid();
    board_cache::fetch(
        *social, "arena_" + wk, "arena/" + wk + "/players", "points", BOARD_LIMIT,
        [me, done](const Dict &got) {
            const bool ok = json::flag(got, "ok");
            const List rows = ok ? json::list(got, "rows") : List{};
            // Places count from 1: the player's row at index 4 gives place 5. It stays 0 when the
            // player isn't among the fetched rows, which also happens to anyone below
            // `BOARD_LIMIT`.
            int64_t place = 0;
            for (size_t i = 0; i < rows.size() && place == 0; ++i)
                if (rows[i].is_object() && json::text(rows[i].get_object(), "_id") == me)
                    place = int64_t(i) + 1;
            done(Dict{
                {"ok", ok}, {"rows", rows}, {"place", place}, {"error_code", json::text(got, "error_code")}});
        });
}

void refresh_owned(OnlineSocial *social, std::function<void(bool)> done) {
    const auto tell = [done](bool ok) {
        if (done)
            done(ok);
    };
    cloud_backend::Backend *transport = social ? arena_transport(*social) : nullptr;
    if (!social || !social->signed_in() || !transport) {
        // Without a session the live set is emptied, while the copy in the meta record stays.
        if (social)
            social->competitive().arena.owned = Owned{};
        return tell(false);
    }
    // Copied now to be compared with the account served when the answer arrives.
    const std::string asked_for = social->uid();
    transport->op("get_doc", Dict{{"path", "users/" + asked_for + "/server/arena"}},
                  [social, asked_for, tell](const Dict &reply) {
                      // An answer for an account no longer served changes nothing.
                      if (!json::flag(reply, "ok") || social->uid() != asked_for)
                          return tell(false);
                      const Value *data = reply.if_contains("data");
                      const bool record = json::flag(reply, "exists") && data && data->is_object();
                      const Value *owned = record ? data->get_object().if_contains("owned") : nullptr;
                      // A successful read with no document or no `owned` means nothing is owned,
                      // so an empty list clears the held set. A failed read has already returned
                      // and leaves the set as it was.
                      note_owned(*social, owned ? *owned : Value(List{}));
                      tell(true);
                  });
}

bool enabled(const OnlineSocial *social) {
    return competitive_client::enabled(social, "arena");
}

std::string week(const OnlineSocial &social) {
    return social_rules::istanbul_week(social.now_s());
}

void set_ad_credit(OnlineSocial &social, bool credit) {
    social.competitive().arena.ad_credit = credit;
}

bool ad_credit(OnlineSocial &social) {
    return social.competitive().arena.ad_credit;
}

void load_owned(OnlineSocial &social, const cloud_meta::Meta &meta) {
    social.competitive().arena.owned = load_owned(meta);
}

void note_owned(OnlineSocial &social, const Value &items) {
    if (!items.is_array())
        return;
    // Stamped with the account served now and written to both the live state and the meta record,
    // from which `load_owned` can restore it.
    Owned owned{social.uid(), clean_owned(items)};
    social.competitive().arena.owned = owned;
    if (CloudSync *sync = social.sync())
        sync->edit_meta([&](cloud_meta::Meta &meta) { meta.arena_owned = to_json(owned); });
}

bool owns_cosmetic(OnlineSocial &social, std::string_view id) {
    const Owned &owned = social.competitive().arena.owned;
    // The empty uid is refused separately, since with nobody signed in both sides could be empty
    // and would match.
    return !owned.uid.empty() && owned.uid == social.uid() && owns_cosmetic(owned, id);
}

std::array<int64_t, 2> presets(const OnlineSocial *social, int64_t active, const PresetFilled &filled) {
    const CloudSync *sync = social ? social->sync() : nullptr;
    // Without a sync the empty list makes `presets_pair` use its fallback for both places.
    const Value stored = sync ? Value(sync->meta().arena_presets) : Value(List{});
    return presets_pair(stored, active, filled);
}

// Stored as given; `presets_pair` judges the numbers each time they are read.
void set_presets(OnlineSocial *social, int64_t atk, int64_t def) {
    if (CloudSync *sync = social ? social->sync() : nullptr)
        sync->edit_meta([&](cloud_meta::Meta &meta) { meta.arena_presets = List{atk, def}; });
}

int64_t bought(const OnlineSocial *social, std::string_view item) {
    const CloudSync *sync = social ? social->sync() : nullptr;
    if (!sync)
        return 0;
    const Dict &tally = sync->meta().arena_bought;
    // A tally of another week counts as nothing bought. It isn't reset here but by the next
    // `note_bought`.
    if (json::text(tally, "week") != week(*social))
        return 0;
    return std::max<int64_t>(0, json::whole(json::rec(tally, "items"), item, 0));
}

void note_bought(OnlineSocial *social, std::string_view item, int64_t n) {
    CloudSync *sync = social ? social->sync() : nullptr;
    if (!sync)
        return;
    const std::string wk = week(*social);
    sync->edit_meta([&](cloud_meta::Meta &meta) {
        if (json::text(meta.arena_bought, "week") != wk)
            meta.arena_bought = Dict{{"week", wk}, {"items", Dict{}}};
        // `n` replaces the item's count and isn't added to it, so callers pass the week's total.
        json::rec_mut(meta.arena_bought, "items")[item] = std::max<int64_t>(0, n);
    });
}

} // namespace arena_client
