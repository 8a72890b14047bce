// The client side of the store: what the game sees of the platform's store through the plugin, with
// no store, with the scripted test store, and with a plugin whose answers cannot be trusted; and the
// verify and consume calls as the transport answers them.

#include "cloud/store.h"

#include "base/digest.h"
#include "cloud/cloud_backend.h"
#include "cloud/emulated_plugin.h"
#include "cloud/plugin.h"
#include "cloud/server_emulation.h"
#include "support/test_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace test_support;

namespace {

// A plugin with a working test store and a listener that collects how purchases end. `link` is the
// last member, so it is cut first on destruction, before the vector its lambda fills. The lambda
// holds `this`, so the struct has to stay where it was made.
struct WithStore {
    ManualClock clock;
    std::shared_ptr<EmulatedServer> server =
        std::make_shared<EmulatedServer>(std::make_shared<MemoryStore>());
    // Prices are finished display texts in the store's own format. The comma and the currency at
    // the end of the second one show that the client passes them on without reading them as
    // numbers.
    TestStore shop{*server, {{"dravik.pack_small", "$0.99"}, {"dravik.pack_big", "174,99 TL"}}};
    std::shared_ptr<ScriptedPlugin> plugin = ScriptedPlugin::with_preset();
    std::vector<store::Outcome> outcomes;
    ScopedConnection link;
    WithStore() {
        // The store goes in before the listener: on a plugin without a complete store
        // `on_purchase` returns a link that is not connected, and `outcomes` would stay empty.
        shop.install(*plugin);
        link = store::on_purchase(plugin.get(), [this](const store::Outcome &o) { outcomes.push_back(o); });
    }
};

// The desktop's plugins (`--fake-plugin`, `--emulated-plugin`) have no store: no debug road buys.
TEST(Store, WithoutAStoreEveryCallAnswersUnavailable) {
    ManualClock clock;
    EmulatedPlugin emulated(nullptr, clock);
    auto preset = ScriptedPlugin::with_preset();
    // A plugin that has some store methods but not all of them is no store either.
    auto partial = ScriptedPlugin::with_preset();
    // Gives the plugin the signal and the product list, but no way to buy, list pending purchases
    // or acknowledge. The product list is a valid one, so an empty answer below comes from the
    // missing methods and not from bad data.
    partial->add_signal("store_purchase");
    partial->add_constant("storeProducts", Value(R"({"dravik.pack_small":"$0.99"})"));
    // The casts give the list one element type, which it needs to be deduced from a null pointer
    // and two different classes.
    for (CloudPlugin *plugin :
         {static_cast<CloudPlugin *>(nullptr), static_cast<CloudPlugin *>(&emulated),
          static_cast<CloudPlugin *>(preset.get()), static_cast<CloudPlugin *>(partial.get())}) {
        // The preset and the partial plugin are of the same class, so the 0 or 1 after the name
        // tells them apart in a failure message.
        SCOPED_TRACE(plugin ? plugin->name() + " " + std::to_string(plugin == partial.get()) : "no plugin");
        EXPECT_FALSE(store::available(plugin));
        EXPECT_TRUE(store::store_products(plugin).empty());
        EXPECT_EQ(store::store_purchase(plugin, "dravik.pack_small", "uid-1"), store::UNAVAILABLE);
        EXPECT_TRUE(store::store_pending(plugin).empty());
        EXPECT_FALSE(store::store_ack(plugin, "token"));
        EXPECT_FALSE(store::on_purchase(plugin, [](const store::Outcome &) {}).connected());
    }
    EXPECT_EQ(partial->call_count("storeProducts"), 0) << "a partial store is never asked";
}

TEST(Store, APaidPurchaseArrivesFromALaterPollAndStaysPendingUntilAcknowledged) {
    WithStore w;
    ASSERT_TRUE(store::available(w.plugin.get()));
    EXPECT_EQ(store::store_products(w.plugin.get()),
              (std::map<std::string, std::string, std::less<>>{{"dravik.pack_big", "174,99 TL"},
                                                               {"dravik.pack_small", "$0.99"}}));

    // An empty string means that the purchase flow has started, not that anything was paid. The
    // result comes later through the signal.
    EXPECT_EQ(store::store_purchase(w.plugin.get(), "dravik.pack_small", "uid-1"), "");
    EXPECT_TRUE(w.outcomes.empty()) << "the flow's end never arrives inside the call";
    // Outcomes are handed over by `poll`, so without these calls the list would stay empty.
    w.plugin->poll();
    w.plugin->poll();
    ASSERT_EQ(w.outcomes.size(), 1u);
    // A reference into the vector, valid while no further outcome arrives; this test starts one
    // purchase.
    const store::Outcome &paid = w.outcomes[0];
    EXPECT_TRUE(paid.ok);
    EXPECT_EQ(paid.purchase.sku, "dravik.pack_small");
    EXPECT_FALSE(paid.purchase.token.empty());
    EXPECT_EQ(w.shop.accounts(), std::vector<std::string>{digest::sha256_hex("uid-1")})
        << "the store is given a digest of the account, never the id";

    // A paid purchase can be found here by its token until it is acknowledged, so a game that
    // missed the signal can still deliver it.
    std::vector<store::Purchase> pending = store::store_pending(w.plugin.get());
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].token, paid.purchase.token);
    EXPECT_TRUE(store::store_ack(w.plugin.get(), paid.purchase.token));
    EXPECT_TRUE(store::store_pending(w.plugin.get()).empty());
    // Acknowledging a token the store never gave out answers false instead of passing as done.
    EXPECT_FALSE(store::store_ack(w.plugin.get(), "never-issued"));
}

TEST(Store, PurchasesThatDoNotStartOrEndUnpaidSayWhy) {
    WithStore w;
    // The sku is well formed, so it does reach the plugin, and the refusal is the store's own.
    // This is the one call counted below; the other three are turned back by the client.
    EXPECT_EQ(store::store_purchase(w.plugin.get(), "dravik.unknown", "uid-1"), "unknown_sku");
    EXPECT_EQ(store::store_purchase(w.plugin.get(), "", "uid-1"), "bad_sku");
    EXPECT_EQ(store::store_purchase(w.plugin.get(), "pack/../x", "uid-1"), "bad_sku");
    EXPECT_EQ(store::store_purchase(w.plugin.get(), "dravik.pack_small", ""), "signed_out");
    EXPECT_EQ(w.plugin->call_count("storePurchase"), 1) << "a bad sku or no account never reaches the store";

    // The flow starts as usual and fails at its end, so the call returns an empty string and the
    // reason arrives with the outcome.
    w.shop.fail_next("cancelled");
    EXPECT_EQ(store::store_purchase(w.plugin.get(), "dravik.pack_small", "uid-1"), "");
    w.plugin->poll();
    w.plugin->poll();
    ASSERT_EQ(w.outcomes.size(), 1u);
    EXPECT_FALSE(w.outcomes[0].ok);
    EXPECT_EQ(w.outcomes[0].error, "cancelled");
    EXPECT_TRUE(store::store_pending(w.plugin.get()).empty());
}

// A plugin whose answers are broken: nothing it says reads as a purchase.
TEST(Store, BrokenPluginAnswersReadAsNothing) {
    auto plugin = std::make_shared<ScriptedPlugin>();
    // One entry is good. The others have a space in the sku, an empty price, and a price that is a
    // number instead of text; a bad entry is left out without spoiling its neighbours.
    Value products = Value(R"({"dravik.ok":"$1","bad sku":"$2","dravik.empty":"","dravik.num":3})");
    // Of the five entries the first is kept. The rest lack a token, lack a sku, are no object, or
    // carry a malformed sku.
    Value pending = Value(R"([{"sku":"dravik.ok","token":"t1"},{"sku":"dravik.ok"},{"token":"t3"},7,)"
                          R"({"sku":"bad sku","token":"t5"}])");
    plugin->add_signal("store_purchase");
    // The lambdas capture by reference, so assigning to `products` and `pending` further down
    // changes what the plugin answers from then on.
    plugin->add_method("storeProducts", [&](const List &) { return products; });
    plugin->add_method("storePending", [&](const List &) { return pending; });
    // A refusal that gives no reason has to come back as `failed`, since an empty string would
    // tell the caller that the flow had started.
    plugin->add_constant("storePurchase", Value(R"({"ok":false})"));
    plugin->add_constant("storeAck", Value("not json"));
    ASSERT_TRUE(store::available(plugin.get()));

    EXPECT_EQ(store::store_products(plugin.get()),
              (std::map<std::string, std::string, std::less<>>{{"dravik.ok", "$1"}}));
    const std::vector<store::Purchase> kept = store::store_pending(plugin.get());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].token, "t1");
    EXPECT_EQ(store::store_purchase(plugin.get(), "dravik.ok", "uid-1"), "failed");
    EXPECT_FALSE(store::store_ack(plugin.get(), "t1"));

    // Three kinds of nonsense: text that does not parse, a value that is no text, and valid JSON
    // of the wrong shape. The last is a list where products need an object, and its entry is a
    // string where a pending purchase needs one.
    for (Value garbage : {Value("{not json"), Value(42), Value(R"(["dravik.ok"])")}) {
        products = garbage;
        pending = garbage;
        EXPECT_TRUE(store::store_products(plugin.get()).empty());
        EXPECT_TRUE(store::store_pending(plugin.get()).empty());
    }

    std::vector<store::Outcome> outcomes;
    ScopedConnection link =
        store::on_purchase(plugin.get(), [&](const store::Outcome &o) { outcomes.push_back(o); });
    // A list instead of an object, then a paid answer without a token, one without a sku, and one
    // whose token is empty. Although three of them say `ok`, none may count as paid.
    for (const char *payload : {"[1]", R"({"ok":true,"sku":"dravik.ok"})", R"({"ok":true,"token":"t"})",
                                R"({"ok":true,"sku":"dravik.ok","token":""})"})
        plugin->reply("store_purchase", payload);
    plugin->poll();
    plugin->poll();
    // Broken payloads are reported as failures and not dropped, so whoever waits for the end of a
    // purchase still hears of it.
    ASSERT_EQ(outcomes.size(), 4u);
    for (const store::Outcome &o : outcomes) {
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.error, "bad_reply");
    }
}

// A transport that answers every op with a set reply, and records what was asked.
class FixedBackend : public cloud_backend::Backend {
public:
    explicit FixedBackend(Dict reply) : reply_(std::move(reply)) {}
    std::string backend_name() const override { return "fixed"; }
    bool available() const override { return true; }
    // Answers before it returns, so the tests can read the result on the next line. `asked` keeps
    // the name and arguments of each request in order.
    void op(std::string_view name, const Dict &args, cloud_backend::OpCallback callback) override {
        asked.push_back(Dict{{"op", name}, {"args", args}});
        callback(reply_);
    }
    std::vector<Dict> asked;

private:
    Dict reply_;
};

TEST(Store, VerifyAndConsumeReadOnlyWellFormedServerAnswers) {
    // `reply` is what the transport hands back, and `ok` and `error` are what the caller must see.
    // When an answer carries both codes, `functions_code` wins over `error_code`, as the
    // `PERMISSION_DENIED` row shows. A `consumed` that is text is refused and not read as false,
    // which would make the order look undelivered.
    struct Case {
        const char *what;
        Dict reply;
        bool ok;
        const char *error;
    } verify_cases[] = {
        {"an unconsumed order",
         Dict{{"ok", true},
              {"data", Dict{{"order_id", "order-1"}, {"sku", "dravik.a"}, {"consumed", false}}}},
         true, ""},
        {"a refusal names its status",
         Dict{{"ok", false}, {"error_code", "call_failed"}, {"functions_code", "PERMISSION_DENIED"}}, false,
         "PERMISSION_DENIED"},
        {"a transport failure names its code", Dict{{"ok", false}, {"error_code", "unavailable"}}, false,
         "unavailable"},
        {"no order id", Dict{{"ok", true}, {"data", Dict{{"sku", "dravik.a"}, {"consumed", false}}}}, false,
         "bad_reply"},
        {"an order id that is no id",
         Dict{{"ok", true}, {"data", Dict{{"order_id", "../x"}, {"sku", "dravik.a"}, {"consumed", false}}}},
         false, "bad_reply"},
        {"consumed not a truth value",
         Dict{{"ok", true}, {"data", Dict{{"order_id", "order-1"}, {"sku", "dravik.a"}, {"consumed", "no"}}}},
         false, "bad_reply"},
        {"no sku", Dict{{"ok", true}, {"data", Dict{{"order_id", "order-1"}, {"consumed", true}}}}, false,
         "bad_reply"},
    };
    for (const Case &c : verify_cases) {
        SCOPED_TRACE(c.what);
        // A new backend for each row, so the count of one request below belongs to this row alone.
        FixedBackend backend(c.reply);
        // Stays empty until the callback runs, which tells a missing answer from a failed one.
        std::optional<store::Verified> got;
        store::verify(backend, "tok", [&](const store::Verified &v) { got = v; });
        ASSERT_TRUE(got);
        EXPECT_EQ(got->ok, c.ok);
        EXPECT_EQ(got->error, c.error);
        if (c.ok) {
            EXPECT_EQ(got->order_id, "order-1");
            EXPECT_EQ(got->sku, "dravik.a");
            EXPECT_FALSE(got->consumed);
        } else {
            EXPECT_TRUE(got->order_id.empty()) << "a failed answer names no order";
        }
        ASSERT_EQ(backend.asked.size(), 1u);
        // Pins the form of the request: a `call` op whose arguments hold the function's name and,
        // under `data`, the token. The server looks for them there, so a change of layout has to
        // fail here.
        EXPECT_EQ(json::text(backend.asked[0], "op"), "call");
        EXPECT_EQ(json::text(json::rec(backend.asked[0], "args"), "name"), "verifyPurchase");
        EXPECT_EQ(json::text(json::rec(json::rec(backend.asked[0], "args"), "data"), "token"), "tok");
    }

    struct ConsumeCase {
        const char *what;
        Dict reply;
        bool ok;
        const char *error;
    } consume_cases[] = {
        {"consumed", Dict{{"ok", true}, {"data", Dict{{"order_id", "order-1"}, {"consumed", true}}}}, true,
         ""},
        {"an answer that does not say consumed", Dict{{"ok", true}, {"data", Dict{}}}, false, "bad_reply"},
        {"refused", Dict{{"ok", false}, {"functions_code", "NOT_FOUND"}}, false, "NOT_FOUND"},
    };
    for (const ConsumeCase &c : consume_cases) {
        SCOPED_TRACE(c.what);
        FixedBackend backend(c.reply);
        std::optional<store::Consumed> got;
        store::consume(backend, "order-1", [&](const store::Consumed &v) { got = v; });
        ASSERT_TRUE(got);
        EXPECT_EQ(got->ok, c.ok);
        EXPECT_EQ(got->error, c.error);
        ASSERT_EQ(backend.asked.size(), 1u);
        EXPECT_EQ(json::text(json::rec(backend.asked[0], "args"), "name"), "consumePurchase");
    }
}

TEST(Store, BrokenArgumentsAndAMissingTransportNeverReachTheServerAsDeliverable) {
    // Would answer `ok` to whatever it is asked, so the errors below can come from nothing but the
    // checks made before sending.
    FixedBackend backend(Dict{{"ok", true}});
    std::optional<store::Verified> verified;
    store::verify(backend, "", [&](const store::Verified &v) { verified = v; });
    ASSERT_TRUE(verified);
    EXPECT_EQ(verified->error, "INVALID_ARGUMENT");
    // One character over the limit, the shortest token that is too long.
    store::verify(backend, std::string(store::TOKEN_MAX + 1, 'a'),
                  [&](const store::Verified &v) { verified = v; });
    EXPECT_EQ(verified->error, "INVALID_ARGUMENT");
    std::optional<store::Consumed> consumed;
    // The slash makes the order id malformed, like the `../x` that `verify` refuses in a server's
    // answer.
    store::consume(backend, "bad/id", [&](const store::Consumed &v) { consumed = v; });
    ASSERT_TRUE(consumed);
    EXPECT_EQ(consumed->error, "INVALID_ARGUMENT");
    // The arguments were refused before any request was made, yet the callbacks ran, so a caller
    // is not left waiting.
    EXPECT_TRUE(backend.asked.empty());

    // The transport of a device without the plugin.
    cloud_backend::Backend none;
    // The base class itself serves as the transport, and its `op` still has to answer. `verified`
    // holds the earlier `INVALID_ARGUMENT` until then, so reading `unavailable` proves that the
    // callback ran again.
    store::verify(none, "tok", [&](const store::Verified &v) { verified = v; });
    EXPECT_FALSE(verified->ok);
    EXPECT_EQ(verified->error, "unavailable");
}

} // namespace
