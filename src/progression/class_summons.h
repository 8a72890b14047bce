#pragma once
// Class summons: drawing starting classes with tickets. The game state makes one runtime with no
// arguments and keeps it for its life; the feature's rules grow it.

class ClassSummons {};
