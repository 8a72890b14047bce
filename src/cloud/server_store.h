#pragma once
// The emulated server's storage: the one interface every server rule reads and writes through, over
// three engines: `MemoryStore` (tests' oracle, the developer tour), `SqliteStore` (one file in the
// desktop game's data folder, so accounts and the cloud slot survive a restart) and `PostgresStore`
// (a deployment's shared database). The server emulation (`server_emulation.h`) gets its store passed
// in; several devices of one emulated server share one.
//
// Three kinds of data: documents under their full path (`users/<uid>/mail/<id>`; a document's
// collection is its path minus the last segment), one save slot per account id, and a few named keys
// (`writes`, `online`, `clock`, `seq` and the function switches). Every engine hands back the same
// records: bodies are kept as compact JSON text. A failure is a value (false, nullopt, `Failed`) with
// `last_error()` saying why; nothing throws.

#include "base/json.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The collection of a document path: the path minus its last segment ("" for a one-segment path).
std::string_view server_collection_of(std::string_view path);

class ServerStore {
public:
    // How often a transaction is tried when the engine reports that a concurrent one got in first.
    static constexpr int MAX_ATTEMPTS = 5;

    ServerStore() = default;
    virtual ~ServerStore() = default;
    ServerStore(const ServerStore &) = delete;
    ServerStore &operator=(const ServerStore &) = delete;

    virtual std::string engine_name() const = 0;
    // Why the last operation failed ("" after none).
    const std::string &last_error() const { return last_error_; }

    // Documents by full path. `merge` sets the given fields and keeps the others (a missing document
    // is made of them). `rows` lists a collection's documents in the store's order (first written
    // first; a replaced document keeps its place), each with its last path segment in `_id`.
    virtual std::optional<Dict> get(std::string_view path) = 0;
    virtual bool put(std::string_view path, const Dict &doc) = 0;
    bool merge(std::string_view path, const Dict &fields);
    virtual bool erase(std::string_view path) = 0;
    virtual std::vector<Dict> rows(std::string_view collection) = 0;
    // The documents of the collection whose `field`, read as a number (0 when absent), is above `value`.
    int64_t count_greater(std::string_view collection, std::string_view field, double value);

    // Save slots by account id; an empty record when there is none.
    enum class SlotWrite { Written, Conflict, Failed };
    struct SlotResult {
        SlotWrite outcome = SlotWrite::Failed;
        // The checksum the slot held when the write was refused as a conflict.
        std::string current;
    };
    virtual Dict slot(std::string_view account) = 0;
    // Writes `doc` only when the slot's `checksum` is `expected`: "" for an empty slot, "*" for any.
    SlotResult put_if(std::string_view account, const Dict &doc, std::string_view expected);

    // Named keys, each one JSON value.
    virtual std::optional<Value> key(std::string_view name) = 0;
    virtual bool set_key(std::string_view name, const Value &value) = 0;
    // Raises `seq` by one and returns it; 0 when that failed.
    int64_t next_seq();

    // Runs `fn` as one transaction: committed whole when it returns true and every statement in it
    // succeeded, else rolled back. A transaction started inside another joins it (and dooms it when
    // it fails). Where the engine reports that a concurrent transaction won, `fn` runs again, up to
    // MAX_ATTEMPTS times, so it must derive everything from what it reads.
    bool transaction(const std::function<bool()> &fn);
    bool in_transaction() const { return depth_ > 0; }

    // Tells the other server processes on the same database that the document at `path` changed;
    // inside a transaction it goes out when the transaction commits and not at all when it is rolled
    // back. Engines one process owns have no one to tell.
    virtual bool announce(std::string_view path) {
        (void)path;
        return true;
    }
    // The paths other processes announced since the last call, oldest first.
    virtual std::vector<std::string> announcements() { return {}; }

protected:
    virtual bool begin() = 0;
    virtual bool commit() = 0;
    virtual void rollback() = 0;
    virtual bool write_slot(std::string_view account, const Dict &doc) = 0;
    // Records a failed statement; inside a transaction it dooms it. `retry`: a concurrent transaction
    // got in first and trying again may succeed.
    void fail(std::string why, bool retry = false);
    // Inside a transaction an earlier failure stays the reason it is rolled back.
    void succeed() {
        if (depth_ == 0)
            last_error_.clear();
    }

private:
    int depth_ = 0;
    bool doomed_ = false;
    bool retry_ = false;
    std::string last_error_;
};

// Everything in memory, rolled back from a copy. Handles made by `connect()` share the data, as two
// connections to one database do; each operation and each transaction holds the data's lock, so
// handles may be used from different threads.
class MemoryStore : public ServerStore {
public:
    MemoryStore();
    // A second handle on the same data.
    std::unique_ptr<MemoryStore> connect() const;

    std::string engine_name() const override { return "memory"; }
    std::optional<Dict> get(std::string_view path) override;
    bool put(std::string_view path, const Dict &doc) override;
    bool erase(std::string_view path) override;
    std::vector<Dict> rows(std::string_view collection) override;
    Dict slot(std::string_view account) override;
    std::optional<Value> key(std::string_view name) override;
    bool set_key(std::string_view name, const Value &value) override;

protected:
    bool begin() override;
    bool commit() override;
    void rollback() override;
    bool write_slot(std::string_view account, const Dict &doc) override;

private:
    struct Data {
        std::recursive_mutex lock;
        Dict documents; // path -> body, in the store's order
        Dict slots;     // account -> document
        Dict keys;
    };
    struct Saved {
        Dict documents, slots, keys;
    };
    explicit MemoryStore(std::shared_ptr<Data> data);

    std::shared_ptr<Data> data_;
    std::optional<Saved> saved_;
};
