/*
 * Pairs a queue, which knows the oldest key, with a sorted index for lookups; both change
 * together.
 */
#include "base/recent_keys.h"

bool RecentKeys::add(std::string key) {
    if (index_.contains(key))
        return false;
    index_.insert(key);
    order_.push_back(std::move(key));
    // With a limit of 0 the new key is dropped at once, yet the call returns true.
    while (order_.size() > keep_) {
        index_.erase(order_.front());
        order_.pop_front();
    }
    return true;
}

void RecentKeys::clear() {
    order_.clear();
    index_.clear();
}
