// The emulated server's purchase functions on every store engine: a token verifies only for the
// account that bought it and only when made with the server's key; the server's order record decides
// whether an order was consumed; a refusal changes nothing.

#include "base/digest.h"
#include "cloud/server_emulation.h"
#include "cloud/server_purchases.h"
#include "cloud/store.h"
#include "support/emulated_device.h"
#include "support/store_engines.h"
#include "support/store_picture.h"
#include "support/test_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace test_support;

namespace {

constexpr double PUR_NOW = 1'700'000'000.0;
constexpr const char *PUR_SKU = "dravik.pack_small";

} // namespace

template <typename Engine> class ServerPurchases : public ::testing::Test {
protected:
    // The server takes ownership of the opened store, so tests reach it later through
    // server->store(). The shop is optional because it is built from the server, which does not
    // exist before this runs.
    void SetUp() override {
        DRAVIK_SKIP_UNAVAILABLE_ENGINE(engine);
        std::unique_ptr<ServerStore> opened = engine.open();
        ASSERT_TRUE(opened);
        server = std::make_shared<EmulatedServer>(std::move(opened));
        shop.emplace(*server, TestStore::Products{{PUR_SKU, "$0.99"}});
        // The times the server records come from this stored key, not from the ManualClock given
        // to the devices; verified_at is later compared with PUR_NOW exactly.
        ASSERT_TRUE(server->store().set_key("clock", Value(PUR_NOW)));
        alice = std::make_unique<EmulatedDevice>(server, clock);
        alice->sign_in_as("alice");
        bob = std::make_unique<EmulatedDevice>(server, clock);
        bob->sign_in_as("bob");
    }
    // The token is a Value and not a string so that a refusal case can send a number, such as 42,
    // through the same path.
    Dict verify(EmulatedDevice &d, const Value &token) {
        return d.op("call", Dict{{"name", "verifyPurchase"}, {"data", Dict{{"token", token}}}});
    }
    Dict consume(EmulatedDevice &d, const Value &order) {
        return d.op("call", Dict{{"name", "consumePurchase"}, {"data", Dict{{"order_id", order}}}});
    }
    Dict picture() { return store_picture(server->store(), StoreScope{{"alice", "bob"}, {}, {"world"}}); }

    // Members are destroyed in reverse order: the devices and the shop go before this handle to
    // the server, and the engine that opened the store goes last.
    Engine engine;
    ManualClock clock;
    std::shared_ptr<EmulatedServer> server;
    std::optional<TestStore> shop;
    std::unique_ptr<EmulatedDevice> alice, bob;
};

TYPED_TEST_SUITE(ServerPurchases, StoreEngines, StoreEngineNames);

namespace {

// Returns a reference that can point into the answer. Callers pass temporaries, so they must copy
// the result or finish with it in the same full expression.
const Dict &pur_data(const Dict &answer) {
    EXPECT_TRUE(json::flag(answer, "ok")) << json::print(Value(answer)).text;
    return json::rec(answer, "data");
}

// A function's refusal names its status; the transport's gate refuses with its own code and none.
void pur_refused(const Dict &answer, std::string_view status) {
    // The default of true makes an answer without an ok field fail here instead of passing as a
    // refusal.
    EXPECT_FALSE(json::flag(answer, "ok", true)) << json::print(Value(answer)).text;
    const bool gate = status == "signed_out";
    // For example NOT_FOUND is expected as error_code call_failed with functions_code NOT_FOUND,
    // while signed_out is expected in error_code itself with an empty functions_code.
    EXPECT_EQ(json::text(answer, "error_code"), gate ? status : "call_failed");
    EXPECT_EQ(json::text(answer, "functions_code"), gate ? "" : status);
}

} // namespace

TYPED_TEST(ServerPurchases, AnOrderVerifiesUntilConsumedAndThenOnlyAsConsumed) {
    const std::string token = this->shop->token_for("order-7", PUR_SKU, "alice");
    // Both rounds send the same token and expect the same answer, because verifying does not use
    // an order up; a client may ask again until it consumes.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first verify" : "verified again before the consume");
        const Dict data = pur_data(this->verify(*this->alice, Value(token)));
        EXPECT_EQ(json::text(data, "order_id"), "order-7");
        EXPECT_EQ(json::text(data, "sku"), PUR_SKU);
        EXPECT_FALSE(json::flag(data, "consumed", true));
    }
    // Read straight from the store, since a device is denied this path.
    const std::optional<Dict> order = this->server->store().get("purchases/order-7");
    ASSERT_TRUE(order);
    EXPECT_EQ(json::text(*order, "uid"), "alice");
    EXPECT_EQ(json::num(*order, "verified_at"), PUR_NOW);

    // Moving the clock on by 60 seconds lets consumed_at be told apart from verified_at.
    ASSERT_TRUE(this->server->store().set_key("clock", Value(PUR_NOW + 60)));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "consume" : "consumed again: still ok, the first time kept");
        const Dict data = pur_data(this->consume(*this->alice, Value("order-7")));
        EXPECT_EQ(json::text(data, "order_id"), "order-7");
        EXPECT_TRUE(json::flag(data, "consumed"));
        // Runs at the end of each round, so the first consume happens at PUR_NOW + 60 and the
        // second at PUR_NOW + 120. Had the second one overwritten the time, the check of
        // consumed_at below would read the later value.
        ASSERT_TRUE(this->server->store().set_key("clock", Value(PUR_NOW + 120)));
    }
    EXPECT_EQ(json::num(*this->server->store().get("purchases/order-7"), "consumed_at"), PUR_NOW + 60);
    EXPECT_TRUE(json::flag(pur_data(this->verify(*this->alice, Value(token))), "consumed"))
        << "a consumed order never verifies as deliverable again";
}

TYPED_TEST(ServerPurchases, RefusalsNameTheirStatusAndChangeNothing) {
    TestStore &shop = *this->shop;
    const std::string good = shop.token_for("order-1", PUR_SKU, "alice");
    // Order-1 has to be on record before the cases run: it makes the NOT_FOUND that bob gets for
    // it mean "not yours", the same answer alice gets for order-9, which was never verified.
    ASSERT_EQ(json::text(pur_data(this->verify(*this->alice, Value(good))), "order_id"), "order-1");
    // Another sku put in the body, the MAC of the first kept.
    const std::string other = shop.sign(
        Dict{{"order_id", "order-1"}, {"sku", "dravik.pack_big"}, {"account", digest::sha256_hex("alice")}});
    // A token is split at its last dot, body before and MAC after. The second substr starts at the
    // dot itself, so the joined text is well formed and fails only on the MAC.
    const std::string tampered = other.substr(0, other.rfind('.')) + good.substr(good.rfind('.'));
    const std::string unsigned_body = good.substr(0, good.rfind('.'));

    // Each call is stored as a function so that it runs inside the loop, between the two pictures,
    // and not while the table is being built.
    struct Case {
        const char *what;
        std::function<Dict()> call;
        const char *status;
    } cases[] = {
        {"no token",
         [&] {
             // Calls op directly because verify() puts a token field into every request.
             return this->alice->op("call", Dict{{"name", "verifyPurchase"}, {"data", Dict{}}});
         },
         "INVALID_ARGUMENT"},
        {"a token that is no text", [&] { return this->verify(*this->alice, Value(42)); },
         "INVALID_ARGUMENT"},
        {"a token without its MAC", [&] { return this->verify(*this->alice, Value(unsigned_body)); },
         "INVALID_ARGUMENT"},
        {"a MAC that is no hex",
         [&] { return this->verify(*this->alice, Value(unsigned_body + "." + std::string(64, 'z'))); },
         "INVALID_ARGUMENT"},
        {"a token too long",
         [&] { return this->verify(*this->alice, Value(std::string(store::TOKEN_MAX + 1, 'a'))); },
         "INVALID_ARGUMENT"},
        {"a forged token",
         [&] { return this->verify(*this->alice, Value(shop.forged_for("order-2", PUR_SKU, "alice"))); },
         "PERMISSION_DENIED"},
        {"a token whose body was changed", [&] { return this->verify(*this->alice, Value(tampered)); },
         "PERMISSION_DENIED"},
        {"another account's token", [&] { return this->verify(*this->bob, Value(good)); },
         "PERMISSION_DENIED"},
        {"a signed token naming no order",
         [&] { return this->verify(*this->alice, Value(shop.sign(Dict{}))); }, "INVALID_ARGUMENT"},
        {"a signed token whose order id is no id",
         [&] {
             // The MAC is genuine, but both the order id, with its slash, and the account are
             // wrong. Expecting INVALID_ARGUMENT and not PERMISSION_DENIED fixes that the id is
             // checked before the account.
             return this->verify(
                 *this->alice,
                 Value(shop.sign(Dict{{"order_id", "a/b"}, {"sku", PUR_SKU}, {"account", "x"}})));
         },
         "INVALID_ARGUMENT"},
        {"consuming an order never verified", [&] { return this->consume(*this->alice, Value("order-9")); },
         "NOT_FOUND"},
        {"consuming another account's order", [&] { return this->consume(*this->bob, Value("order-1")); },
         "NOT_FOUND"},
        {"consuming an id that is no id", [&] { return this->consume(*this->alice, Value("order/1")); },
         "INVALID_ARGUMENT"},
        {"consuming without an id", [&] { return this->consume(*this->alice, Value(7)); },
         "INVALID_ARGUMENT"},
        {"signed out",
         [&] {
             // Alice is signed in again before the answer is returned, so the second picture and
             // the cases that follow find her as before.
             this->alice->mock.sign_out();
             Dict answer = this->verify(*this->alice, Value(good));
             this->alice->sign_in_as("alice");
             return answer;
         },
         "signed_out"},
        {"a server without a purchase key",
         [&] {
             // The key is kept and put back within the case, because all cases share one server.
             const std::string kept = this->server->purchase_key();
             this->server->set_purchase_key("");
             Dict answer = this->verify(*this->alice, Value(good));
             this->server->set_purchase_key(kept);
             return answer;
         },
         "FAILED_PRECONDITION"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, so a change is blamed on the case that made it and not on
        // those after it.
        const Dict before = this->picture();
        pur_refused(c.call(), c.status);
        EXPECT_EQ(this->picture(), before);
    }
}

TYPED_TEST(ServerPurchases, NoClientReadsOrWritesTheOrderRecords) {
    // The record must exist first; otherwise the denials below could not be told from a missing
    // document.
    ASSERT_TRUE(json::flag(
        this->verify(*this->alice, Value(this->shop->token_for("order-1", PUR_SKU, "alice"))), "ok"));
    expect_denied(this->alice->op("get_doc", Dict{{"path", "purchases/order-1"}}), "read_failed");
    expect_denied(this->alice->op("query", Dict{{"collection", "purchases"}}), "read_failed");
    // Setting consumed back to false is the write that would make a used order look deliverable
    // again.
    expect_denied(
        this->alice->op("set_doc", Dict{{"path", "purchases/order-1"}, {"doc", Dict{{"consumed", false}}}}),
        "write_failed");
}
