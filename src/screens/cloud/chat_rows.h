#pragma once
// The chat panel's rows, one per message of the shown list: a system line, or the author's portrait
// and name above a speech bubble, a sticker or a shared skill set. Rows are never changed in place:
// the panel keeps each message's translation state and the rows show it again whenever they are
// rebuilt. Every text that reaches a row is passed through the chat filter once more (the filter
// leaves a filtered text as it is), so texts that came by another path than the node's own lists
// are masked too.

#include "base/json.h"
#include "engine/font.h"
#include "engine/geometry.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class Control;
class OnlineSocial;
class ScreenHost;
class Label;
class Button;
class PanelContainer;

namespace social_rules {
struct WordList;
}

namespace chat_rows {

// The widest bubble text; wider text wraps at this width.
inline constexpr float BUBBLE_MAX = 440;
inline constexpr int BUBBLE_TEXT_SIZE = 22;
inline constexpr float PORTRAIT = 72;
inline constexpr float STICKER_SIDE = 104;
inline constexpr float CARD_CELL = 54;
inline constexpr float TRANSLATE_RESERVE = 48;
inline constexpr const char *TRANSLATE_GLYPH = "文A";
inline constexpr const char *TRANSLATE = "Translate";
inline constexpr const char *SHOW_ORIGINAL = "Show original";
inline constexpr const char *IMPORT = "Use this skill set";
inline constexpr const char *LOCK = "assets/presentation/ui/icons_px/glyph_lock.png";
inline constexpr Color LOG_COLOR = Color::bytes(0x8f, 0xd8, 0xcf);
inline constexpr Color PAPER = Color::bytes(0xf4, 0xef, 0xe4);
inline constexpr Color INK = Color::bytes(0x1b, 0x14, 0x0f);
inline constexpr Color TRANSLATED_COLOR = Color::bytes(0x6e, 0x5f, 0x4b);
inline constexpr Color TAG_COLOR = Color::bytes(0x9a, 0x85, 0x66);
inline constexpr Color RULE_COLOR = Color::bytes(0xcd, 0xbf, 0xa5);
inline constexpr Color ERROR_COLOR = Color::bytes(0xa8, 0x40, 0x2f);
inline constexpr Color ERROR_EDGE = Color::bytes(0xc0, 0x50, 0x3c);

// Whether another player's text message may be translated: a text with an author other than the
// player, an id and words in it.
bool can_translate(const Dict &message, std::string_view my_uid);
// The source language's tag: its first part in capitals ("pt_BR" is "PT"), "?" unless one to three
// letters a-z remain.
std::string tag_of(std::string_view source);
// A translation's key: tab and message id.
std::string tr_key(std::string_view tab, std::string_view id);
// Whether a text `width` wide on one line wraps inside `BUBBLE_MAX - reserve`.
bool wraps(float width, float reserve = 0);
// The node's word list (the built-in one without a node).
const social_rules::WordList &words_of(const OnlineSocial *social);
// A text as the chat filter leaves it.
std::string masked(const OnlineSocial *social, std::string_view text);

// One message's translation as the player last saw it.
struct Translation {
    std::string mode = "idle"; // "idle", "loading", "shown" or "error"
    std::string text;
    std::string source;
    std::string error;
};
using Translations = std::map<std::string, Translation>;

// The parts of a translatable row on screen now; dropped at every refill.
struct TranslateParts {
    Control *row = nullptr;
    Control *box = nullptr;
    Label *text = nullptr;
    Label *tag = nullptr;
    Button *button = nullptr;
    PanelContainer *plate = nullptr;
    Label *glyph = nullptr;
};
using PartsMap = std::map<std::string, TranslateParts>;

// What a row needs of its panel.
struct RowContext {
    ScreenHost *host = nullptr;
    OnlineSocial *social = nullptr;
    std::string tab = "world";
    FontRef face;
    const Translations *states = nullptr;
    PartsMap *parts = nullptr;
    std::function<void(const std::string &id)> translate;
    std::function<void(const List &skills)> import;
};

std::unique_ptr<Control> row(const RowContext &context, const Dict &message);
// A speech bubble of `text` with its tail on the author's side.
std::unique_ptr<Control> bubble(const RowContext &context, const std::string &text, bool mine);
// A square of `side` showing skill `id` (empty for an unknown id), greyed with `mark` when dimmed.
std::unique_ptr<Control> skill_cell(ScreenHost &host, const std::string &id, float side, bool dim,
                                    std::string_view mark = LOCK);
// Shows `state` on a row's parts; `glyph_alpha` is the loading pulse's opacity.
void apply(const TranslateParts &parts, const Translation &state, const OnlineSocial *social);

} // namespace chat_rows
