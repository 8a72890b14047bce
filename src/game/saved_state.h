#pragma once
// The saved state of one game: a record whose top-level entries each carry a stamp that moves whenever
// the entry may be written. Reading through a const view moves nothing; every access that hands out
// something writable (`operator[]`, `at`, `if_contains`, `find_kept`, `rec_mut`, `list_mut` on a
// non-const state, `edit()` for the whole record) moves the stamp of what it reaches first. There is
// no other way to a writable entry, so a background save may share with its last snapshot every
// entry whose stamp stayed where it was without comparing it. A writable reference is used after its
// stamp moved: the saver still compares an entry at the first save after a move, so a write through
// a reference kept over one background save reaches the next; none is kept over two.
//
// Stamps are kept by position, beside the record's own entries: finding an entry for writing costs
// the one lookup it needs anyway. Stamps count per state; a snapshot is only ever held against the
// state it was taken of.

#include "base/json.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

class SavedState {
public:
    SavedState() = default;
    explicit SavedState(Dict d) : d_(std::move(d)) { touch_all(); }
    SavedState(const SavedState &other) : d_(other.d_), next_(other.next_) { touch_all(); }
    SavedState &operator=(const SavedState &other) {
        if (this != &other) {
            d_ = other.d_;
            next_ = std::max(next_, other.next_);
            touch_all();
            ++replacements_;
        }
        return *this;
    }
    SavedState &operator=(Dict d) {
        d_ = std::move(d);
        touch_all();
        ++replacements_;
        return *this;
    }
    SavedState &
    operator=(std::initializer_list<std::pair<boost::json::string_view, boost::json::value_ref>> init) {
        d_ = Dict(init);
        touch_all();
        ++replacements_;
        return *this;
    }

    // Reading.
    const Dict &view() const { return d_; }
    operator const Dict &() const { return d_; }
    bool empty() const { return d_.empty(); }
    std::size_t size() const { return d_.size(); }
    bool contains(std::string_view key) const { return d_.contains(key); }
    std::size_t count(std::string_view key) const { return d_.count(key); }
    Dict::const_iterator find(std::string_view key) const { return d_.find(key); }
    Dict::const_iterator begin() const { return d_.begin(); }
    Dict::const_iterator end() const { return d_.end(); }
    const Value *if_contains(std::string_view key) const { return d_.if_contains(key); }
    const Value &at(std::string_view key) const { return d_.at(key); }
    bool operator==(const Dict &other) const { return d_ == other; }
    bool operator==(const SavedState &other) const { return d_ == other.d_; }

    // Writing one entry: its stamp moves.
    Value &operator[](std::string_view key) {
        const auto it = d_.find(key);
        if (it != d_.end()) {
            touch_at(std::size_t(it - d_.begin()));
            return it->value();
        }
        Value &made = d_[key];
        touch_at(d_.size() - 1);
        ++key_changes_;
        return made;
    }
    Value &at(std::string_view key) {
        const auto it = d_.find(key);
        if (it == d_.end())
            return d_.at(key); // throws as the record does
        touch_at(std::size_t(it - d_.begin()));
        return it->value();
    }
    Value *if_contains(std::string_view key) {
        const auto it = d_.find(key);
        if (it == d_.end())
            return nullptr;
        touch_at(std::size_t(it - d_.begin()));
        return &it->value();
    }
    // The entry looked for first at `at`, where it stood last time (see json::find_kept), or null.
    Value *find_kept(std::string_view key, std::size_t &at) {
        const Value *v = json::find_kept(d_, key, at);
        if (!v)
            return nullptr;
        touch_at(at);
        return const_cast<Value *>(v);
    }
    template <class V> std::pair<Dict::iterator, bool> emplace(std::string_view key, V &&value) {
        auto made = d_.emplace(key, std::forward<V>(value));
        touch_at(std::size_t(made.first - d_.begin()));
        key_changes_ += made.second ? 1 : 0;
        return made;
    }
    std::size_t erase(std::string_view key) {
        const auto it = d_.find(key);
        if (it == d_.end())
            return 0;
        const std::size_t gap = std::size_t(it - d_.begin());
        fit();
        // The record moves its last entry into the gap: its stamp goes with it.
        stamps_[gap] = stamps_.back();
        stamps_.pop_back();
        d_.erase(it);
        ++key_changes_;
        return 1;
    }
    // Keeps the order of the other entries.
    bool erase_stable(std::string_view key) {
        const auto it = d_.find(key);
        if (it == d_.end())
            return false;
        fit();
        stamps_.erase(stamps_.begin() + (it - d_.begin()));
        d_.stable_erase(it);
        ++key_changes_;
        return true;
    }

    // The entry as a writable record or list, made so when missing or of another kind.
    Dict &rec_mut(std::string_view key) {
        Value &v = (*this)[key];
        if (!v.is_object())
            v.emplace_object();
        return v.get_object();
    }
    List &list_mut(std::string_view key) {
        Value &v = (*this)[key];
        if (!v.is_array())
            v.emplace_array();
        return v.get_array();
    }

    // Writing the whole record: every stamp moves. For rare steps that rework the record as a whole
    // or hand it to a rule written over a plain record.
    Dict &edit() {
        touch_all();
        return d_;
    }
    void clear() {
        d_.clear();
        touch_all();
        ++replacements_;
    }

    // Where the stamp of the entry at `index` (in the record's order) stands. Two readings are equal
    // only when nothing could have written the entry in between.
    uint64_t stamp_at(std::size_t index) const {
        return index < stamps_.size() && stamps_[index] > all_ ? stamps_[index] : all_;
    }
    // The same for an entry named by its key; a missing entry reads as the whole record's stamp.
    uint64_t stamp(std::string_view key) const {
        const auto it = d_.find(key);
        return it == d_.end() ? all_ : stamp_at(std::size_t(it - d_.begin()));
    }

    // Moves whenever an entry may have been written; equal readings of it and of key_changes() mean
    // every stamp stood still in between, so a reader may keep what it made of the stamps.
    uint64_t revision() const { return next_; }

    // How many times the whole record was replaced (a load, a new character, a wipe): screens that
    // keep something about one player's record notice that it is another's now.
    uint64_t replacements() const { return replacements_; }
    // Moves whenever an entry may have been added or removed: an entry found missing stays missing
    // while it stands still.
    uint64_t key_changes() const { return key_changes_; }

    // Where a reader found an entry last time: its position, or that it was missing while no entry
    // has been added or removed since, so a missing entry costs no search either.
    struct Kept {
        std::size_t at = 0;
        uint64_t missing = 0;
    };
    // The entry for reading, looked for as `Kept` allows, or null.
    const Value *find_kept(std::string_view key, Kept &kept) const {
        if (kept.missing == key_changes_ + 1)
            return nullptr;
        const Value *v = json::find_kept(d_, key, kept.at);
        kept.missing = v ? 0 : key_changes_ + 1;
        return v;
    }
    // The stamp of an entry found through `kept` (the whole record's when missing).
    uint64_t stamp_kept(std::string_view key, Kept &kept) const {
        return find_kept(key, kept) ? stamp_at(kept.at) : all_;
    }

private:
    // The stamps follow the record's entries; a whole-record write may have added some behind them.
    void fit() {
        if (stamps_.size() != d_.size())
            stamps_.resize(d_.size(), 0);
    }
    void touch_at(std::size_t index) {
        if (index >= stamps_.size())
            fit();
        stamps_[index] = ++next_;
    }
    void touch_all() {
        all_ = ++next_;
        stamps_.clear();
        ++key_changes_;
    }

    Dict d_;
    std::vector<uint64_t> stamps_;
    uint64_t next_ = 0;
    uint64_t all_ = 0;
    uint64_t replacements_ = 0;
    uint64_t key_changes_ = 0;
};

namespace json {
// The state's own entries as writable records or lists, their stamps moved.
inline Dict &rec_mut(SavedState &state, std::string_view key) {
    return state.rec_mut(key);
}
inline List &list_mut(SavedState &state, std::string_view key) {
    return state.list_mut(key);
}
inline bool erase_stable(SavedState &state, std::string_view key) {
    return state.erase_stable(key);
}
} // namespace json
