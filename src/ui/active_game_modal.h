#pragma once
// The viewport's mark of what the game shows as its top modal: the open window, or the story map
// while no window covers it. The game screen keeps it as the tree's service.

#include "engine/node.h"

struct ActiveGameModal {
    NodeRef overlay;
};
