// The road of a money pack from the store's token to the mailbox: verify on the server, grant once,
// consume on the server, acknowledge to the store.

#include "shop/offers_store.h"
#include "base/log.h"
#include "cloud/cloud_backend.h"
#include "game/game_state.h"
#include "shop/offers.h"

namespace offers_store {

namespace {

constexpr const char *STORE_LOG = "MORVANE_STORE";

} // namespace

// The same order gives the same id each time, which ties a repeated delivery to the first one.
std::string delivery_id(std::string_view order_id) {
    return "iap:" + std::string(order_id);
}

const Dict *offer_of_sku(const GameState &game, std::string_view sku) {
    // An offer without a sku reads as empty text, so an empty `sku` must be refused before the
    // comparison.
    if (sku.empty())
        return nullptr;
    for (const Value &v : offers::all(game)) {
        const Dict &o = v.get_object();
        if (json::text(o, "sku") == sku && offers::money_priced(o))
            return &o;
    }
    return nullptr;
}

// The listener captures `this` directly and is held by `outcome_link_`, while answers from the
// server go through `alive_`. Without a store or a server no listener is made.
Purchases::Purchases(GameState &game, CloudPlugin *plugin, cloud_backend::Backend *backend)
    : game_(game), plugin_(plugin), backend_(backend), alive_(std::make_shared<Purchases *>(this)) {
    if (ready())
        outcome_link_ = store::on_purchase(plugin_, [this](const store::Outcome &outcome) {
            if (outcome.ok)
                deliver(outcome.purchase);
            else if (outcome.error != "cancelled")
                log_line::warn(STORE_LOG, "purchase ended without payment: " + outcome.error);
        });
}

// Callbacks hold weak copies and test both the lock and this pointer, so one that still gets a
// lock finds null and does nothing.
Purchases::~Purchases() {
    *alive_ = nullptr;
}

bool Purchases::ready() const {
    return backend_ && store::available(plugin_);
}

Dict Purchases::start(const Dict &offer) {
    const std::string id = json::text(offer, "id");
    if (!ready())
        return game_.result(false, offers::NO_STORE_MESSAGE, Dict{{"id", id}});
    // An empty answer means the store's flow has begun. The paid purchase arrives later through
    // the outcome listener.
    const std::string why = store::store_purchase(plugin_, json::text(offer, "sku"), backend_->current_uid());
    if (!why.empty()) {
        log_line::warn(STORE_LOG, "the store refused to start a purchase: " + why);
        const std::string_view message = why == store::UNAVAILABLE ? offers::NO_STORE_MESSAGE
                                         : why == "signed_out"     ? offers::SIGNED_OUT_MESSAGE
                                                                   : offers::STORE_REFUSED_MESSAGE;
        return game_.result(false, message, Dict{{"id", id}});
    }
    return Dict{{"ok", true}, {"message", ""}, {"id", id}, {"pending", true}};
}

void Purchases::deliver_pending() {
    if (!ready())
        return;
    for (const store::Purchase &purchase : store::store_pending(plugin_))
        deliver(purchase);
}

void Purchases::deliver(const store::Purchase &purchase) {
    // The insert stands last, so a token is recorded only when a request will follow, and a token
    // already on its way is turned down.
    if (!ready() || purchase.token.empty() || !in_flight_.insert(purchase.token).second)
        return;
    std::weak_ptr<Purchases *> alive = alive_;
    store::verify(*backend_, purchase.token, [alive, purchase](const store::Verified &verified) {
        if (auto self = alive.lock(); self && *self)
            (*self)->on_verified(purchase, verified);
    });
}

void Purchases::on_verified(const store::Purchase &purchase, const store::Verified &verified) {
    // The token is released before any outcome is judged, so each early return below leaves it
    // free for another try.
    in_flight_.erase(purchase.token);
    if (!verified.ok) {
        // A token the server refuses delivers nothing; the store keeps it for another try.
        log_line::warn(STORE_LOG, "a purchase did not verify: " + verified.error);
        return;
    }
    if (!verified.consumed) {
        // The pack is chosen by the sku the server answered, not by the purchase the store handed
        // over.
        const Dict *offer = offer_of_sku(game_, verified.sku);
        if (!offer) {
            log_line::warn(STORE_LOG, "a verified order names no pack: " + verified.sku);
            return;
        }
        // The grant comes before the consume. In the opposite order, a failed save would leave an
        // order marked consumed with nothing delivered.
        const Dict granted = offers::grant(game_, json::text(*offer, "id"), delivery_id(verified.order_id));
        // Unsaved: the order stays unconsumed and the next start delivers it again.
        if (!json::flag(granted, "ok"))
            return;
    }
    const std::string token = purchase.token;
    CloudPlugin *plugin = plugin_;
    std::weak_ptr<Purchases *> alive = alive_;
    // A consumed order was delivered before: only the server's record and the store's copy remain.
    auto acknowledge = [alive, plugin, token] {
        if (auto self = alive.lock(); self && *self)
            store::store_ack(plugin, token);
    };
    // An order granted and consumed earlier, but not acknowledged, skips the grant and finishes
    // here.
    if (verified.consumed) {
        acknowledge();
        return;
    }
    // If the consume fails, the store is not acknowledged. The purchase can then come round again
    // through `deliver_pending`, under the same delivery id.
    store::consume(*backend_, verified.order_id, [acknowledge](const store::Consumed &consumed) {
        if (consumed.ok)
            acknowledge();
        else
            log_line::warn(STORE_LOG, "an order could not be consumed: " + consumed.error);
    });
}

} // namespace offers_store
