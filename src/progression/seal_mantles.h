#pragma once
// Seal mantles: collected mantles and the one worn. The game state makes one runtime with no
// arguments and keeps it for its life; the feature's rules grow it.

class SealMantles {};
