/*
 * Keeps one process-wide weak handle behind a mutex, so binding and reading may happen on
 * different threads without tearing the pointer.
 */
#include "ui/acc_dodge_pct.h"

#include <mutex>

namespace acc_dodge_pct {

namespace {
std::mutex mutex;
std::weak_ptr<const GameState> &handle() {
    static std::weak_ptr<const GameState> game;
    return game;
}
} // namespace

void bind(std::weak_ptr<const GameState> game) {
    std::lock_guard lock(mutex);
    handle() = std::move(game);
}

std::shared_ptr<const GameState> bound() {
    std::lock_guard lock(mutex);
    return handle().lock();
}

} // namespace acc_dodge_pct
