#include "combat/acc_dodge_pct.h"

namespace acc_dodge_pct {

void Binding::bind(std::weak_ptr<const GameState> game) {
    game_ = std::move(game);
}

std::shared_ptr<const GameState> Binding::bound() const {
    return game_.lock();
}

} // namespace acc_dodge_pct
