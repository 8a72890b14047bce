#pragma once
// Equipment and relic draws (the draw ledger `economy_balance_v2`). The game state keeps one for its
// life; the draw rules grow it.

class ProposedEconomy {};
