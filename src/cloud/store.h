#pragma once
// The platform's store, through which money packs are bought. The game's plugin `MorvaneCloud`
// holds the store when the platform has one; on the desktop and in default builds there is none and
// every call here answers "unavailable" (no prices, nothing pending, no purchase starts), so money
// packs are never ready there.
//
// A purchase runs in steps, and nothing is delivered on the store's word alone:
// 1. `store_purchase(plugin, sku, account)` starts the store's own flow; its end comes later, from
//    the plugin's poll, as an `Outcome` to the handler given to `on_purchase`.
// 2. A paid purchase carries an opaque token. `verify` hands it to the server ("verifyPurchase"),
//    which checks it for the signed-in account and answers the order it names and whether that
//    order was already consumed. The client holds no store key: only the server can read a token.
// 3. An order not yet consumed is delivered by the caller; once delivered (or found delivered
//    before), `consume` tells the server ("consumePurchase"), whose record of consumed orders is the
//    authority: a consumed order never verifies as deliverable again.
// 4. `store_ack(plugin, token)` tells the store it may forget the purchase. Until then it stays in
//    `store_pending`, which the game walks at every start, so a purchase whose delivery could not be
//    saved is delivered at the next one.
//
// Plugin methods (positional arguments, JSON text answers) and its signal:
//   storeProducts()              -> {sku: localized price text, ...}
//   storePurchase(sku, account)  -> {ok, error_code}; the flow's end on signal `store_purchase`:
//                                   {ok, sku, token} or {ok: false, sku, error_code}
//   storePending()               -> [{sku, token}, ...] paid and not acknowledged, oldest first
//   storeAck(token)              -> {ok}
// Main thread only; nothing here keeps state of its own.

#include "base/signal.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CloudPlugin;
namespace cloud_backend {
class Backend;
}

namespace store {

// The answer of every call without a store.
inline constexpr const char *UNAVAILABLE = "unavailable";
// The server functions.
inline constexpr const char *VERIFY_FUNCTION = "verifyPurchase";
inline constexpr const char *CONSUME_FUNCTION = "consumePurchase";
// Longest sku and token the client passes on; longer ones are refused as broken.
inline constexpr size_t SKU_MAX = 128;
inline constexpr size_t TOKEN_MAX = 4096;

// A sku as the store and the server take it: 1 to `SKU_MAX` of A-Z, a-z, 0-9, '_', '-' and '.'.
bool sku_ok(std::string_view sku);

// A paid purchase the store holds.
struct Purchase {
    std::string sku;
    std::string token;
};

// The end of a purchase flow: paid (`ok`, with the purchase), or not (`error`: "cancelled" when the
// player backed out, else the store's reason).
struct Outcome {
    bool ok = false;
    std::string error;
    Purchase purchase;
};

// Whether the plugin has a store (null: none).
bool available(const CloudPlugin *plugin);

// Sku to the store's localized price text; empty without a store.
std::map<std::string, std::string, std::less<>> store_products(CloudPlugin *plugin);
// Starts the store's purchase flow. `account` is the signed-in account id; the store binds the
// purchase to it (as a digest, never the id itself), and the server verifies the token only for
// that account. Answers "" when the flow started, else why not (`UNAVAILABLE` without a store).
std::string store_purchase(CloudPlugin *plugin, std::string_view sku, std::string_view account);
// Connects `handler` to the ends of purchase flows; an empty connection without a store. A payload
// the plugin sends that cannot be read arrives as a failed outcome ("bad_reply").
Connection on_purchase(CloudPlugin *plugin, std::function<void(const Outcome &)> handler);
// The purchases paid and not yet acknowledged, oldest first; unreadable entries are left out.
std::vector<Purchase> store_pending(CloudPlugin *plugin);
// Lets the store forget a delivered purchase; false when it did not take it.
bool store_ack(CloudPlugin *plugin, std::string_view token);

// The server's word on a token.
struct Verified {
    bool ok = false;
    // Why not: the transport's `functions_code` (for instance "PERMISSION_DENIED" for a token the
    // server refuses, "UNAUTHENTICATED" signed out) or its `error_code`, or "bad_reply".
    std::string error;
    std::string order_id;
    std::string sku;
    bool consumed = false;
};
// Asks the server about `token` as the signed-in account. The callback may run inside the call.
void verify(cloud_backend::Backend &backend, std::string_view token,
            std::function<void(const Verified &)> done);

// The server's answer to a consume: `ok` once the order is recorded consumed (also when it was before).
struct Consumed {
    bool ok = false;
    std::string error;
};
void consume(cloud_backend::Backend &backend, std::string_view order_id,
             std::function<void(const Consumed &)> done);

} // namespace store
