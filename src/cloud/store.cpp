/*
 * Connects the platform store plugin and the backend's purchase functions, checking what passes in
 * either direction. The plugin lists products, starts purchases, reports them through a signal and
 * lists pending ones; a purchase is a sku and a token. verify sends the token to the backend and
 * gets back an order id, which consume then takes. Plugin functions check available first, so a
 * null or partial plugin yields an empty result, false or UNAVAILABLE. Errors are short codes, and
 * a malformed answer becomes "bad_reply" where a code is returned.
 */
#include "cloud/store.h"

#include "base/digest.h"
#include "base/json.h"
#include "base/log.h"
#include "cloud/cloud_backend.h"
#include "cloud/plugin.h"
#include "cloud/server_documents.h"

#include <utility>

namespace store {

namespace {

constexpr const char *STORE_PURCHASE_SIGNAL = "store_purchase";
// available requires all of these, so a method added to the list turns the store off for plugins
// that lack it.
constexpr const char *STORE_METHODS[] = {"storeProducts", "storePurchase", "storePending", "storeAck"};

// A plugin answer given as JSON text; anything else reads as null.
Value store_answer(CloudPlugin *plugin, std::string_view method, const List &args) {
    // A non-string answer and broken JSON both end as null, so callers need only test for the type
    // they expect.
    const Value answer = plugin->call(method, args);
    if (!answer.is_string())
        return Value(nullptr);
    json::Parsed parsed = json::parse(answer.get_string());
    return parsed.ok() ? std::move(parsed.value) : Value(nullptr);
}

// Applied to tokens from the plugin and to those about to be sent, so empty or oversized ones go
// no further in either direction.
bool store_token_ok(std::string_view token) {
    return !token.empty() && token.size() <= TOKEN_MAX;
}

// The reason a failed call answers: the function's status, else the transport's code.
std::string store_failure(const Dict &reply) {
    std::string why = json::text(reply, "functions_code");
    if (why.empty())
        why = json::text(reply, "error_code");
    return why.empty() ? "bad_reply" : why;
}

} // namespace

// The ranges are spelled out so the result does not depend on the locale and bytes outside ASCII
// fail. "gems.pack_1" passes within the length limit; "gems pack" fails on the space.
bool sku_ok(std::string_view sku) {
    if (sku.empty() || sku.size() > SKU_MAX)
        return false;
    for (char c : sku)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.'))
            return false;
    return true;
}

bool available(const CloudPlugin *plugin) {
    if (!plugin || !plugin->has_signal(STORE_PURCHASE_SIGNAL))
        return false;
    for (const char *method : STORE_METHODS)
        if (!plugin->has_method(method))
            return false;
    return true;
}

// Entries with a bad sku or with an empty or non-text value are dropped one by one and the rest
// kept. An empty map can mean no plugin, a bad answer or no products.
std::map<std::string, std::string, std::less<>> store_products(CloudPlugin *plugin) {
    std::map<std::string, std::string, std::less<>> out;
    if (!available(plugin))
        return out;
    const Value answer = store_answer(plugin, "storeProducts", {});
    if (!answer.is_object())
        return out;
    for (const auto &entry : answer.get_object())
        if (sku_ok(entry.key()) && entry.value().is_string() && !entry.value().get_string().empty())
            out.emplace(std::string(entry.key()), std::string(entry.value().get_string()));
    return out;
}

// An empty string means the plugin answered ok; otherwise the result is an error code. The token
// is not part of this answer: it arrives through the signal that on_purchase listens to.
std::string store_purchase(CloudPlugin *plugin, std::string_view sku, std::string_view account) {
    if (!available(plugin))
        return UNAVAILABLE;
    if (!sku_ok(sku))
        return "bad_sku";
    if (account.empty())
        return "signed_out";
    // The plugin gets the SHA-256 of the account as 64 hex digits, not the account itself.
    const Value answer =
        store_answer(plugin, "storePurchase", List{Value(sku), Value(digest::sha256_hex(account))});
    if (!answer.is_object())
        return "bad_reply";
    const Dict &reply = answer.get_object();
    if (json::flag(reply, "ok"))
        return "";
    const std::string why = json::text(reply, "error_code");
    return why.empty() ? "failed" : why;
}

// Without a usable plugin or a handler nothing is connected and an empty Connection comes back.
Connection on_purchase(CloudPlugin *plugin, std::function<void(const Outcome &)> handler) {
    if (!available(plugin) || !handler)
        return Connection();
    return plugin->connect(STORE_PURCHASE_SIGNAL, [handler = std::move(handler)](const std::string &text) {
        const Dict reply = cloud_backend::parse_reply(text);
        Outcome outcome;
        // Filled in before the checks, so the handler can see which sku a failed outcome was
        // about.
        outcome.purchase.sku = json::text(reply, "sku");
        outcome.purchase.token = json::text(reply, "token");
        if (!json::flag(reply, "ok")) {
            outcome.error = json::text(reply, "error_code", "failed");
        } else if (!sku_ok(outcome.purchase.sku) || !store_token_ok(outcome.purchase.token)) {
            // An ok from the plugin is not enough: without a valid sku and token there is nothing
            // to verify, so the outcome turns into a failure.
            outcome.error = "bad_reply";
        } else {
            outcome.ok = true;
        }
        // Only the error code is logged, not the token.
        if (!outcome.ok)
            log_line::info("MORVANE_STORE", "purchase not paid: " + outcome.error);
        handler(outcome);
    });
}

// One bad entry does not hide the others. An empty list is returned both when nothing is pending
// and when the plugin gave no usable answer.
std::vector<Purchase> store_pending(CloudPlugin *plugin) {
    std::vector<Purchase> out;
    if (!available(plugin))
        return out;
    const Value answer = store_answer(plugin, "storePending", {});
    if (!answer.is_array())
        return out;
    for (const Value &item : answer.get_array()) {
        if (!item.is_object())
            continue;
        Purchase p{json::text(item.get_object(), "sku"), json::text(item.get_object(), "token")};
        if (sku_ok(p.sku) && store_token_ok(p.token))
            out.push_back(std::move(p));
    }
    return out;
}

bool store_ack(CloudPlugin *plugin, std::string_view token) {
    if (!available(plugin) || !store_token_ok(token))
        return false;
    const Value answer = store_answer(plugin, "storeAck", List{Value(token)});
    // Anything but an object with a set ok flag counts as not acknowledged.
    return answer.is_object() && json::flag(answer.get_object(), "ok");
}

// A bad token is refused without a backend call, and done then runs before verify returns. Callers
// must be ready for that as well as for a later reply.
void verify(cloud_backend::Backend &backend, std::string_view token,
            std::function<void(const Verified &)> done) {
    if (!store_token_ok(token)) {
        Verified refused;
        refused.error = "INVALID_ARGUMENT";
        if (done)
            done(refused);
        return;
    }
    backend.op("call", Dict{{"name", VERIFY_FUNCTION}, {"data", Dict{{"token", token}}}},
               [done = std::move(done)](const Dict &reply) {
                   Verified out;
                   if (!json::flag(reply, "ok")) {
                       out.error = store_failure(reply);
                   } else {
                       const Dict &data = json::rec(reply, "data");
                       // Looked up as a pointer so that an answer without consumed can be told
                       // from one that says false.
                       const Value *consumed = data.if_contains("consumed");
                       out.order_id = json::text(data, "order_id");
                       out.sku = json::text(data, "sku");
                       // An answer that names no order cannot be delivered nor consumed.
                       if (!server_documents::id_ok(out.order_id) || !sku_ok(out.sku) || !consumed ||
                           !consumed->is_bool()) {
                           // Starts afresh so that no half-checked order id or sku travels with
                           // the error.
                           out = Verified{};
                           out.error = "bad_reply";
                       } else {
                           // Both values are a success: ok says the purchase was verified,
                           // consumed says whether the order was already used up.
                           out.consumed = consumed->get_bool();
                           out.ok = true;
                       }
                   }
                   if (done)
                       done(out);
               });
}

// Takes the order id that verify returned, held to the same id_ok rule. As there, a refused
// argument calls done at once, and done may be empty.
void consume(cloud_backend::Backend &backend, std::string_view order_id,
             std::function<void(const Consumed &)> done) {
    if (!server_documents::id_ok(order_id)) {
        if (done)
            done(Consumed{false, "INVALID_ARGUMENT"});
        return;
    }
    backend.op("call", Dict{{"name", CONSUME_FUNCTION}, {"data", Dict{{"order_id", order_id}}}},
               [done = std::move(done)](const Dict &reply) {
                   // A successful call is not yet a success here: the data must also say consumed,
                   // or the result is "bad_reply".
                   Consumed out;
                   if (!json::flag(reply, "ok"))
                       out.error = store_failure(reply);
                   else if (!json::flag(json::rec(reply, "data"), "consumed"))
                       out.error = "bad_reply";
                   else
                       out.ok = true;
                   if (done)
                       done(out);
               });
}

} // namespace store
