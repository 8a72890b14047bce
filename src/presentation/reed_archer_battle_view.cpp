#include "presentation/reed_archer_battle_view.h"

// The leaf adds nothing of its own yet; it exists so the chain has one fixed top.
