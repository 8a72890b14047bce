/*
 * Exercises a signal whose handlers change it while it is being emitted: they connect, disconnect,
 * emit again or destroy the signal itself. An emit walks the handlers in connection order, skips
 * one that was dropped on the way and leaves one added on the way for the next emit. Connection
 * handles refer to a handler without keeping the signal alive, so they may outlive it.
 */
#include "base/signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

TEST(Signal, HandlersRunInConnectionOrder) {
    Signal<int> s;
    std::vector<std::string> seen;
    s.connect([&](int v) { seen.push_back("a" + std::to_string(v)); });
    s.connect([&](int v) { seen.push_back("b" + std::to_string(v)); });
    s.emit(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b1"}));
}

TEST(Signal, ConnectDuringEmitRunsFromTheNextEmit) {
    Signal<> s;
    int late = 0;
    bool added = false;
    s.connect([&] {
        // The guard keeps the second emit from connecting yet another handler, so there is just
        // one late handler to count.
        if (!added) {
            added = true;
            s.connect([&] { ++late; });
        }
    });
    s.emit();
    EXPECT_EQ(late, 0);
    s.emit();
    EXPECT_EQ(late, 1);
}

TEST(Signal, DisconnectDuringEmitStopsALaterHandler) {
    Signal<> s;
    int second = 0;
    Connection c2;
    // The handle is captured by reference, as it is still empty here and gets its value from the
    // next connect.
    s.connect([&] { c2.disconnect(); });
    c2 = s.connect([&] { ++second; });
    s.emit();
    EXPECT_EQ(second, 0);
    EXPECT_EQ(s.connection_count(), 1u);
}

TEST(Signal, HandlerMayDisconnectItselfAndReEmit) {
    Signal<int> s;
    std::vector<int> seen;
    Connection self;
    self = s.connect([&](int v) {
        seen.push_back(v);
        // Dropping itself before the nested emit is what gives the order 1, 12, 11: emit(2) finds
        // the second handler alone, then the outer emit goes on to it with 1.
        self.disconnect();
        if (v == 1)
            s.emit(2);
    });
    s.connect([&](int v) { seen.push_back(10 + v); });
    s.emit(1);
    // The nested emit reaches only the handler still connected.
    EXPECT_EQ(seen, (std::vector<int>{1, 12, 11}));
}

TEST(Signal, ScopedConnectionDropsItself) {
    Signal<> s;
    int n = 0;
    {
        ScopedConnection sc = s.connect([&] { ++n; });
        s.emit();
    }
    s.emit();
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(s.empty());
}

TEST(Signal, ConnectionOutlivingItsSignalIsHarmless) {
    Connection c;
    {
        Signal<> s;
        c = s.connect([] {});
        EXPECT_TRUE(c.connected());
    }
    EXPECT_FALSE(c.connected());
    c.disconnect();
}

TEST(Signal, HandlerMayDestroyTheSignalsOwner) {
    struct Owner {
        Signal<> pressed;
    };
    auto owner = std::make_unique<Owner>();
    int later = 0;
    // This destroys the signal while its emit is still running, so emit may not touch the signal
    // after the handler returns and must end there.
    owner->pressed.connect([&] { owner.reset(); });
    owner->pressed.connect([&] { ++later; });
    owner->pressed.emit();
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(later, 0);
}

TEST(Signal, ListingMovesHandlersAsideInConnectionOrder) {
    Signal<> pressed;
    std::string order;
    // The address serves as the tag; the value stored there plays no part.
    static const char click_tag = 0;
    pressed.connect([&] { order += "a"; });
    pressed.connect([&] { order += "tap"; }, &click_tag);
    Connection gone = pressed.connect([&] { order += "x"; });
    pressed.connect([&] { order += "b"; });
    gone.disconnect();

    // The disconnected one is not listed; the tag tells the shared handler from the owner's own.
    std::vector<Signal<>::Handler> aside;
    for (auto &listed : pressed.connections()) {
        if (listed.tag == &click_tag)
            continue;
        // The handler is taken out before its connection is dropped, so it can still be called
        // after the signal has let go of it.
        aside.push_back(listed.handler);
        listed.connection.disconnect();
    }
    ASSERT_EQ(aside.size(), 2u);
    pressed.emit();
    EXPECT_EQ(order, "tap") << "only the tagged handler stays connected";
    order.clear();
    for (auto &handler : aside)
        handler();
    EXPECT_EQ(order, "ab");
    EXPECT_TRUE(Signal<int>().connections().empty());
}
