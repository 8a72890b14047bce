#pragma once
// Oath companions: the companion bound by oath and its rank. The game state makes one runtime with no
// arguments and keeps it for its life; the feature's rules grow it.

class OathCompanions {};
