#pragma once
// The leaf of the battle view chain: the one class the host and every side-mode frame make.

#include "presentation/mudjaw_view.h"

class ReedArcherBattleView : public MudjawView {};
