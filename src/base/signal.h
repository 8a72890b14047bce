#pragma once
// Synchronous signals. Handlers run in the order they were connected; a handler may connect or
// disconnect others (or itself) while the signal is emitting: a handler connected during an emit
// first runs on the next emit, one disconnected during an emit does not run again.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace detail {
struct SignalSlotBase {
    virtual ~SignalSlotBase() = default;
    bool connected = true;
};
} // namespace detail

// A handle to one connection; copying it shares the same connection.
class Connection {
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<detail::SignalSlotBase> slot) : slot_(std::move(slot)) {}
    void disconnect() {
        if (auto s = slot_.lock())
            s->connected = false;
        slot_.reset();
    }
    bool connected() const {
        auto s = slot_.lock();
        return s && s->connected;
    }

private:
    std::weak_ptr<detail::SignalSlotBase> slot_;
};

// Disconnects when it goes out of scope.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : c_(std::move(c)) {}
    ScopedConnection(ScopedConnection &&o) noexcept : c_(std::move(o.c_)) { o.c_ = Connection(); }
    ScopedConnection &operator=(ScopedConnection &&o) noexcept {
        if (this != &o) {
            c_.disconnect();
            c_ = std::move(o.c_);
            o.c_ = Connection();
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection &) = delete;
    ScopedConnection &operator=(const ScopedConnection &) = delete;
    ~ScopedConnection() { c_.disconnect(); }
    void disconnect() { c_.disconnect(); }
    bool connected() const { return c_.connected(); }
    Connection release() { return std::exchange(c_, Connection()); }

private:
    Connection c_;
};

template <class... Args> class Signal {
public:
    using Handler = std::function<void(Args...)>;

    Signal() = default;
    Signal(const Signal &) = delete;
    Signal &operator=(const Signal &) = delete;
    ~Signal() {
        *alive_ = false;
        for (auto &s : slots_)
            s->connected = false;
    }

    // `tag` marks a connection for whoever lists them later (a shared handler connected to many
    // signals, which a listing must tell from the owner's own).
    Connection connect(Handler h, const void *tag = nullptr) {
        auto slot = std::make_shared<Slot>(std::move(h));
        slot->tag = tag;
        slots_.push_back(slot);
        return Connection(slot);
    }

    // The live connections in connection order, each with its handler and tag, so a caller can
    // move handlers aside and call them later in the same order.
    struct Listed {
        Connection connection;
        Handler handler;
        const void *tag = nullptr;
    };
    std::vector<Listed> connections() const {
        std::vector<Listed> out;
        for (const auto &s : slots_)
            if (s->connected)
                out.push_back({Connection(s), s->fn, s->tag});
        return out;
    }

    void emit(Args... args) {
        // Slots are only dropped outside an emit, so the ones present now keep their places; one
        // connected during it lands after them and waits for the next emit. Each is held while it
        // runs, in case it destroys the signal.
        std::shared_ptr<bool> alive = alive_;
        ++depth_;
        const size_t count = slots_.size();
        for (size_t i = 0; i < count; ++i) {
            const std::shared_ptr<Slot> s = slots_[i];
            if (s->connected)
                s->fn(args...);
            // A handler may have destroyed the object that owns this signal: touch nothing of it then.
            if (!*alive)
                return;
        }
        --depth_;
        if (depth_ == 0)
            prune();
    }
    void operator()(Args... args) { emit(args...); }

    void disconnect_all() {
        for (auto &s : slots_)
            s->connected = false;
        if (depth_ == 0)
            prune();
    }
    size_t connection_count() const {
        size_t n = 0;
        for (auto &s : slots_)
            n += s->connected ? 1 : 0;
        return n;
    }
    bool empty() const { return connection_count() == 0; }

private:
    struct Slot : detail::SignalSlotBase {
        explicit Slot(Handler h) : fn(std::move(h)) {}
        Handler fn;
        const void *tag = nullptr;
    };
    void prune() {
        std::erase_if(slots_, [](const std::shared_ptr<Slot> &s) { return !s->connected; });
    }
    std::vector<std::shared_ptr<Slot>> slots_;
    int depth_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
