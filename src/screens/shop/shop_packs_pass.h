#pragma once
// The promotion pass screen's parts that need no window: its geometry, the pending picks of each
// question (kept with the packaged root's resource cache for the app's run, never saved), the state
// band of a reward column and where a question's Answer button stands. The screen itself is
// `shop_packs::promotion_pass` (shop_packs.h).

#include "engine/geometry.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class ResourceCache;
class ScreenHost;

namespace shop_packs {

inline constexpr const char *PASS_NAME = "PromotionPass";
inline constexpr float PASS_W = 650;
inline constexpr float PASS_TOP_H = 233;
inline constexpr float PASS_CARD_STEP = 262;
inline constexpr float PASS_PLAQUE_W = 488;
inline constexpr float PASS_PRICE_W = 430, PASS_PRICE_H = 70;
inline constexpr float PASS_CLAIM_W = 300, PASS_CLAIM_H = 56;
inline constexpr float PASS_BUTTON_Y = 78, PASS_PROGRESS_Y = 160;
// A question's card and what it holds, from the card's top-left corner.
inline constexpr float PASS_CARDS_TOP = 213, PASS_CARD_X = 12, PASS_CARD_W = 626;
inline constexpr float PASS_CARD_H = 200, PASS_CARD_H_MOVED = 216;
inline constexpr float PROMPT_X = 16, PROMPT_Y = 22, PROMPT_W = 230, PROMPT_W_MOVED = 320;
inline constexpr float CHOICE_X = 16, CHOICE_Y = 104, CHOICE_PX = 54, CHOICE_STEP = 56;
inline constexpr float RULE_X = 358;
inline constexpr float FREE_CENTRE = 430, PAID_CENTRE = 556, CAPTION_W = 124;
inline constexpr float ANSWER_X = 272, ANSWER_Y = 30, ANSWER_H = 48, ANSWER_MIN_W = 88, MOVED_Y = 160;

// 233 + 262 for each question.
float pass_height(size_t questions);

// "<offer id>:<question>".
std::string pick_key(std::string_view id, int64_t q);
struct QuizPicks {
    std::map<std::string, std::vector<std::string>> picks;
    std::vector<std::string> &of(const std::string &key);
    // Takes a picked choice away, or adds one while fewer than `need` are picked; answers whether
    // the picks changed.
    bool toggle(const std::string &key, const std::string &choice, size_t need);
    void clear(const std::string &key);
};
// The run's picks, kept with `files`; `fallback` without one.
QuizPicks &quiz_picks(ResourceCache *files, QuizPicks &fallback);

// The band under a reward column's tile, first match: a ledger column without the ledger is
// locked, a paid reward claimed, an answered question's unpaid reward claimable, else none.
enum class BandState { None, Locked, Claimed, Claimable };
BandState band_state(bool ledger_column, bool owned, bool paid, bool answered);

// Where an open question's Answer button stands: right of the prompt when the prompt fits three
// lines and the button ends 4 px before the "Free reward" caption's ink; otherwise under the
// choices, 4 px before the rule, with the card grown to 216 and the prompt widened.
struct AnswerSlot {
    Rect2 button;
    float card_h = PASS_CARD_H;
    bool moved = false;
};
AnswerSlot answer_slot(float caption_ink, float button_min_w, bool prompt_fits);

// A tap on a choice, the Answer button and "Claim ledger rewards"; each rebuilds the screen.
void _pick(ScreenHost &host, const std::string &id, int64_t q, const std::string &skill);
void _answer(ScreenHost &host, const std::string &id, int64_t q, const std::string &key);
void _claim_ledger(ScreenHost &host, const std::string &id);

} // namespace shop_packs
