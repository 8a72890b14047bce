#pragma once
// The last keys an effect has answered, so an event the fight repeats (a replayed cue, a hit that
// arrives twice) draws once. The oldest is forgotten first once more than `keep` are held.

#include <cstddef>
#include <deque>
#include <set>
#include <string>
#include <string_view>

class RecentKeys {
public:
    explicit RecentKeys(size_t keep) : keep_(keep) {}

    // True when `key` is new: it is remembered from now on. False when it is already held.
    bool add(std::string key);
    bool contains(std::string_view key) const { return index_.contains(key); }
    void clear();

    size_t size() const { return order_.size(); }
    bool empty() const { return order_.empty(); }
    size_t keep() const { return keep_; }
    // Oldest first.
    const std::string &front() const { return order_.front(); }
    const std::string &back() const { return order_.back(); }

private:
    size_t keep_;
    std::deque<std::string> order_;
    std::set<std::string, std::less<>> index_;
};
