/*
 * Builds the compound store operations, such as merging fields, conditional slot writes and a
 * counter, on a few primitive reads and writes, and implements those primitives in memory. The
 * compound writes go through transaction, which joins nested calls into the outer one, retries
 * failures marked as retryable and rolls back the rest. MemoryStore handles from connect share one
 * set of data; a transaction holds its lock from begin to the end, so the lock must be one that
 * the same thread can take again.
 */
#include "cloud/server_store.h"

#include <utility>

// For "a/b/c" this gives "a/b"; a path without a slash belongs to the empty collection.
std::string_view server_collection_of(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

bool ServerStore::merge(std::string_view path, const Dict &fields) {
    return transaction([&] {
        std::optional<Dict> doc = get(path);
        // Tells a failed read from a missing document; only the latter may start from an empty
        // record.
        if (!doc && !last_error_.empty())
            return false;
        Dict merged = doc ? std::move(*doc) : Dict{};
        // Fields are replaced whole at the top level; a nested record is overwritten, not merged.
        for (const auto &field : fields)
            merged[field.key()] = field.value();
        return put(path, merged);
    });
}

// The comparison is strict, and a row without the field counts as 0, so it is included when value
// is negative.
int64_t ServerStore::count_greater(std::string_view collection, std::string_view field, double value) {
    int64_t count = 0;
    for (const Dict &row : rows(collection))
        if (json::num(row, field, 0.0) > value)
            ++count;
    return count;
}

ServerStore::SlotResult ServerStore::put_if(std::string_view account, const Dict &doc,
                                            std::string_view expected) {
    SlotResult result;
    const bool committed = transaction([&] {
        result = SlotResult{};
        const Dict current = slot(account);
        if (!last_error_.empty())
            return false;
        const std::string checksum = json::text(current, "checksum");
        // "*" writes whatever is stored. Otherwise the caller must name the current checksum, and
        // a conflict hands that checksum back.
        if (expected != "*" && expected != checksum) {
            result = SlotResult{SlotWrite::Conflict, checksum};
            // Nothing was written; the read-only transaction ends as it would on success.
            return true;
        }
        if (!write_slot(account, doc))
            return false;
        result.outcome = SlotWrite::Written;
        return true;
    });
    // The commit can fail after the outcome was set to Written, so the result is discarded here.
    if (!committed)
        return SlotResult{};
    return result;
}

int64_t ServerStore::next_seq() {
    int64_t seq = 0;
    const bool committed = transaction([&] {
        std::optional<Value> stored = key("seq");
        if (!stored && !last_error_.empty())
            return false;
        // A stored 41 gives 42, and a missing or negative value gives 1. Valid numbers therefore
        // start at 1, which leaves 0 free to report failure.
        seq = (stored ? std::max<int64_t>(0, json::whole(*stored, 0)) : 0) + 1;
        return set_key("seq", Value(seq));
    });
    return committed ? seq : 0;
}

bool ServerStore::transaction(const std::function<bool()> &fn) {
    // A nested call has no begin or commit of its own. If it fails, the whole outer transaction is
    // doomed, even when the outer function ignores the result and returns true.
    if (depth_ > 0) {
        const bool ok = fn() && !doomed_;
        if (!ok)
            doomed_ = true;
        return ok;
    }
    for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
        retry_ = false;
        doomed_ = false;
        if (!begin()) {
            if (retry_)
                continue;
            return false;
        }
        // Cleared once begin has succeeded, so that an error seen inside fn comes from this
        // attempt.
        last_error_.clear();
        depth_ = 1;
        const bool ok = fn();
        depth_ = 0;
        if (ok && !doomed_) {
            if (commit())
                return true;
        } else {
            rollback();
        }
        // Only a failure marked for retry leads to another attempt; a function that simply
        // returned false ends here.
        if (!retry_)
            return false;
    }
    return false;
}

void ServerStore::fail(std::string why, bool retry) {
    // Inside a transaction the first failure is the reason; what fails after it follows from it.
    if (depth_ == 0 || !doomed_)
        last_error_ = std::move(why);
    // Prevents a commit even if the caller overlooks the failed operation.
    if (depth_ > 0)
        doomed_ = true;
    if (retry)
        retry_ = true;
}

MemoryStore::MemoryStore() : data_(std::make_shared<Data>()) {}

MemoryStore::MemoryStore(std::shared_ptr<Data> data) : data_(std::move(data)) {}

std::unique_ptr<MemoryStore> MemoryStore::connect() const {
    return std::unique_ptr<MemoryStore>(new MemoryStore(data_));
}

std::optional<Dict> MemoryStore::get(std::string_view path) {
    std::lock_guard lock(data_->lock);
    succeed();
    const Value *v = data_->documents.if_contains(path);
    if (!v)
        return std::nullopt;
    return v->get_object();
}

bool MemoryStore::put(std::string_view path, const Dict &doc) {
    std::lock_guard lock(data_->lock);
    succeed();
    data_->documents[path] = doc;
    return true;
}

bool MemoryStore::erase(std::string_view path) {
    std::lock_guard lock(data_->lock);
    succeed();
    json::erase_stable(data_->documents, path);
    return true;
}

std::vector<Dict> MemoryStore::rows(std::string_view collection) {
    std::lock_guard lock(data_->lock);
    succeed();
    std::vector<Dict> out;
    for (const auto &entry : data_->documents) {
        const std::string_view path = entry.key();
        // Only direct children match: "a/b/c" is a row of "a/b" but not of "a". The size test
        // leaves out an empty path, which would otherwise fall in the empty collection.
        if (server_collection_of(path) != collection || path.size() == collection.size())
            continue;
        Dict row = entry.value().get_object();
        row["_id"] = path.substr(collection.empty() ? 0 : collection.size() + 1);
        out.push_back(std::move(row));
    }
    return out;
}

Dict MemoryStore::slot(std::string_view account) {
    std::lock_guard lock(data_->lock);
    succeed();
    const Value *v = data_->slots.if_contains(account);
    return v ? v->get_object() : Dict{};
}

bool MemoryStore::write_slot(std::string_view account, const Dict &doc) {
    std::lock_guard lock(data_->lock);
    data_->slots[account] = doc;
    return true;
}

std::optional<Value> MemoryStore::key(std::string_view name) {
    std::lock_guard lock(data_->lock);
    succeed();
    const Value *v = data_->keys.if_contains(name);
    return v ? std::optional<Value>(*v) : std::nullopt;
}

bool MemoryStore::set_key(std::string_view name, const Value &value) {
    std::lock_guard lock(data_->lock);
    succeed();
    data_->keys[name] = value;
    return true;
}

bool MemoryStore::begin() {
    // Held until the commit or the rollback, so no other handle sees a half-made change.
    data_->lock.lock();
    // A full copy of all three maps, so rollback can undo any number of writes without tracking
    // them.
    saved_ = Saved{data_->documents, data_->slots, data_->keys};
    return true;
}

bool MemoryStore::commit() {
    saved_.reset();
    data_->lock.unlock();
    return true;
}

void MemoryStore::rollback() {
    // The old contents go back before the lock is released, so other handles see only the state
    // from before the transaction.
    if (saved_) {
        data_->documents = std::move(saved_->documents);
        data_->slots = std::move(saved_->slots);
        data_->keys = std::move(saved_->keys);
        saved_.reset();
    }
    data_->lock.unlock();
}
