#pragma once
// The widget kit every screen is built from: the interface's sizes and colours, its display face,
// the outlined label, flat panels, icon and tab buttons, the prop look, and text fitting.
//
// Fitting measures the text as it will be shown (translated, in capitals where the fitter says so)
// through `layout_text`. A fitter that keeps fitting adds a watcher node under its control, one per
// control and kind: it wakes on a language change, a resize or a text change of the control (as
// the fitter says) and refits once, at the end of the frame.
//
// The display faces belong to a tree: its host installs the packaged faces (`install_faces`) and
// the builders take them from the tree of a node they are given (`near`), one that is in the tree
// the built controls will join, so that they measure with those faces before they join it.

#include "base/format.h"
#include "engine/containers.h"
#include "engine/font.h"
#include "engine/widgets.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui_kit {

// Font sizes.
inline constexpr int FONT_BADGE = 16;
inline constexpr int FONT_SMALL = 18;
inline constexpr int BODY_MIN = 20;
inline constexpr int FONT_BUTTON_SM = 20;
inline constexpr int FONT_BODY = 22;
inline constexpr int FONT_BUTTON = 22;
inline constexpr int FONT_HEADER = 26;
// Control sides and spacing.
inline constexpr int CONTROL_SM = 48;
inline constexpr int CONTROL = 56;
inline constexpr int CONTROL_LG = 64;
inline constexpr int CONTROL_MAX = 72;
inline constexpr int TOUCH = 52;
inline constexpr int GAP = 8;
// Colours.
inline constexpr Color BONE = Color::bytes(0xf1, 0xe6, 0xcb); // body text
inline constexpr Color MUTED = Color::bytes(0xbc, 0xae, 0x92);
inline constexpr Color GOLD = Color::bytes(0xec, 0xb8, 0x5e);
inline constexpr Color ORANGE = Color::bytes(0xe8, 0x9a, 0x2a);
inline constexpr Color RED = Color::bytes(0xe2, 0x67, 0x4f);
inline constexpr Color GREEN = Color::bytes(0x8f, 0xd1, 0x6f);
inline constexpr Color STONE = Color::bytes(0x9a, 0x8f, 0x7a);

// The marks other passes read: a label that the number fitting leaves alone.
inline constexpr std::string_view NUMBER_FIT = "number_fit";

// The display face. The packaged fonts and the chain they form: title, then interface face, body
// and symbols, each falling back to the next one present.
struct FacePaths {
    std::string body = "assets/presentation/fonts/NotoSans.ttf";
    std::string interface_face = "assets/presentation/fonts/NotoSerif-wdth-wght.ttf";
    std::string title = "assets/fonts/Cinzel.ttf";
    std::string symbols = "assets/presentation/fonts/NotoSansSymbols.ttf";
};
struct Faces {
    FontRef body, interface_face, title, symbols;
    FontRef heading; // the first of title, interface face, body, symbols that is there
};
// Opens the faces for the tree, links their fallbacks (never into a loop) and makes the heading
// font the base of its `face()`; the faces the tree had before are dropped. Any file may be missing.
Faces install_faces(Tree &tree, std::shared_ptr<FontLibrary> library, const FacePaths &paths = {});
// Drops the tree's faces and every face made from them (before the font library goes).
void release_faces(Tree &tree);
// The body font of the faces installed in the tree (of `near`), or none.
FontRef body_font(const Tree *tree);
FontRef body_font(const Node &near);
// The control's theme font, else the body font of its tree.
FontRef label_font(const Control &c);
// The tree's interface face with a weight (above 0: emboldened, the fonts have no weight axes) and
// extra glyph and space spacing; one font per argument set, kept with the faces. None outside a
// tree, before `install_faces` or when no face is there.
FontRef face(const Tree *tree, float weight = 0, float glyph_spacing = 0, float space_spacing = 0);
FontRef face(const Node &near, float weight = 0, float glyph_spacing = 0, float space_spacing = 0);
// The font the control draws with (the narrowed one when fitting narrowed it).
FontRef own_font(const Control &control);

// Builders.
// A one-line label in the display face of `near`'s tree: size never below 16, a black outline,
// vertically centred, taking no touches, translated when shown unless `as_name` was applied. When
// `near` is in no tree the label takes the face of the tree it enters.
std::unique_ptr<Label> label(const Node &near, std::string text, int size = FONT_BODY, Color color = BONE,
                             int outline = 4);
// A label of figures or names, never looked up in the translations, without an outline.
std::unique_ptr<Label> plain_label(const Node &near, std::string text, int size, Color color);
// A plain label of `pattern` translated, then filled with `values`, and filled again on a language
// change.
std::unique_ptr<Label> filled_label(const Node &near, const std::string &pattern,
                                    std::vector<FormatArg> values, int size, Color color);
// A flat box of `color` edged by `width` of `border`, its corners rounded by `radius`, no inner margins.
std::shared_ptr<StyleBoxFlat> edged(Color color, Color border, float width, float radius);
// A flat panel style with inner margins of 12 at the sides and 6 at top and bottom.
std::shared_ptr<StyleBoxFlat> flat(Color color, Color border, float width, float radius);
// Stretches the control over its parent, 24 beyond the top and the bottom.
void overlay(Control &control);
// A round icon button of touch size with a tooltip, calling `action` on a press; with `dot`, a red
// attention dot in its corner.
std::unique_ptr<Button> icon_button(TextureRef texture, std::string tip, std::function<void()> action,
                                    bool dot = false);
// Adds the red attention dot (16 across, 18 in from the right edge and 2 down) named "RedDot" to
// the control, once; returns it.
Control *red_dot(Control &control);
// Scales the button down a little and darkens it while it is held.
void press_feedback(Button &button);
// A large centred caption "GlyphCaption" (size 32, in the face of `near`'s tree) in place of the
// button's own text; longer words are fitted to the button.
Label *glyph_caption(const Node &near, Button &button, std::string text);
// A row of tab buttons 6 apart, the one at `active` marked as selected, each calling its action.
std::unique_ptr<HBoxContainer> tab_strip(const std::vector<std::string> &names, int active,
                                         std::vector<std::function<void()>> actions);
// The prop look: press feedback, a glow behind it that pulses, an endless bob (5 px up over 0.9 s
// and back when ready, else 3 px over 1.4 s) and a red dot when ready. `side` sizes the glow.
void prop_affordance(Button &button, bool ready, float side);
inline constexpr float PROP_BOB_READY = 5, PROP_BOB_READY_SECONDS = 0.9f;
inline constexpr float PROP_BOB_IDLE = 3, PROP_BOB_IDLE_SECONDS = 1.4f;

// Texts.
// A proper name: never translated; under a Turkish locale a name without Turkish-only letters is
// shaped (and upper-cased) as English.
void as_name(Control &control);
// Letters of scripts that break between any two letters (Thai, CJK, Hangul, full-width forms).
bool breaks_anywhere(std::string_view word);
// `text` in the language of `c`'s tree (as written outside one).
std::string tr_text(const Control &c, std::string_view text);
// On every language change: the translated pattern filled with `values`, then `then`.
void relabel_on_language(Label &label, std::string pattern, std::vector<FormatArg> values,
                         std::function<void()> then = {});
// Runs `fn` at the end of the frame whenever the language changes; one per control (a second call
// replaces the function).
void refit_on_language(Control &control, std::function<void()> fn);

// Fitting.
// The largest size from `max_size` down to `min_size` at which the translated text in capitals is
// at most `width` wide in the control's font; sets it and returns it. With `set_clip` a label also
// cuts its text with an ellipsis.
int _fit_now(Control &control, std::string_view text, float width, int max_size, int min_size = 10,
             bool set_clip = true);
// `_fit_now`, then refitted on every language change and every change of the control's own text.
int fit_font(Control &control, std::string_view text, float width, int max_size, int min_size = 10);
// A one-line label refitted from its size down to 16 to its own width, whenever it is resized.
void fit_caption(Label &label);
// A number label shrunk from its base size down to `min_size` to fit its width; refitted on
// resize, language and text changes unless it carries `NUMBER_FIT` from an earlier fitting.
void fit_number(Label &label, int min_size);
// Sets the text and refits at once.
void set_number(Label &label, std::string text);
// One line cut with an ellipsis, its font fitted between the two sizes to the control's width,
// refitted on resize and text changes.
void hold(Control &control, int max_size, int min_size = 13);
void hold_button(Button &button, int max_size, int min_size = 13);
// The largest size at which no word that cannot break is wider than `width` and the text at that
// width takes at most `lines` lines; then the label's letter spacing is narrowed by one or two
// steps when its widest word still does not fit.
void fit_lines(Label &label, std::string_view text, float width, int lines, int max_size, int min_size);
inline constexpr int NARROW_STEPS = 2;
// Shrinks a wrapping label's font whenever it is resized, so that no word is broken.
void keep_words(Label &label);
// The sizes the keeping fitters shrink from, kept on their labels so that a layout which sets the
// text size from elsewhere (the density layout) can move them: `fit_caption` writes
// `caption_base_size`, `keep_words` `words_kept` and `words_base_size`, `hold` `lines_kept` and
// `lines_base_size`. A label marked `density_fit_caption` asks for a caption fitting from there on.
inline constexpr std::string_view CAPTION_BASE = "caption_base_size";
inline constexpr std::string_view DENSITY_FIT_CAPTION = "density_fit_caption";
inline constexpr std::string_view WORDS_KEPT = "words_kept", WORDS_BASE = "words_base_size";
inline constexpr std::string_view LINES_KEPT = "lines_kept", LINES_BASE = "lines_base_size";
// Makes `size` the base of every keeping fitting the label uses and re-runs them now; false when it
// uses none (the caller then sets the size itself).
bool refit_from(Label &label, int size);
// One line from `max_size` down to `min_one`, else two word-wrapped lines down to `min_two` within
// `height` (0: any); returns the size. `hold_width` above 0 holds the label's minimum width there.
int fit_plate_text(Label &label, std::string_view text, float width, int max_size, int min_one, int min_two,
                   float height = 0, float hold_width = 0);

// Number blocks: a number split at its thousands commas into one to three balanced lines.
struct NumberBlock {
    int size = 0;                   // 0: nothing fits
    std::vector<std::string> lines; // each ends at a comma but the last
    int max_chars = 0;              // characters of the longest line
    bool empty() const { return size == 0; }
    bool operator==(const NumberBlock &) const = default;
};
inline constexpr float NUMBER_LINE_GAP = 3;
// The largest size from `base` down to `floor_size` at which the text on one, two or three lines
// fits both the width and the height; the empty record when nothing fits.
NumberBlock number_block(const Font &font, std::string_view text, float width, float height, int base,
                         int floor_size = 12);
// The text when it has at most `max_chars` characters; otherwise the first of the two- and
// three-line splits whose lines all fit, joined by line breaks; else the three-line split.
std::string wrap_groups(std::string_view text, int max_chars);

// The watcher a keeps-fitting behaviour puts under its control, named after its kind.
inline constexpr std::string_view WATCH_FIT_FONT = "FitFontWatch";
inline constexpr std::string_view WATCH_FIT_CAPTION = "FitCaptionWatch";
inline constexpr std::string_view WATCH_FIT_NUMBER = "FitNumberWatch";
inline constexpr std::string_view WATCH_HOLD = "HoldWatch";
inline constexpr std::string_view WATCH_KEEP_WORDS = "KeepWordsWatch";
inline constexpr std::string_view WATCH_LANGUAGE = "RefitOnLanguageWatch";
inline constexpr std::string_view WATCH_RELABEL = "RelabelWatch";
inline constexpr std::string_view WATCH_NAME = "AsNameWatch";
inline constexpr std::string_view WATCH_KIT_FACE = "KitFaceWatch";

class FitWatch : public Node {
public:
    enum Wake : uint8_t { LANGUAGE = 1, RESIZE = 2, TEXT = 4, ENTER = 8 };
    FitWatch(std::string_view kind, uint8_t wake);
    // Runs at the end of a frame in which something it wakes on happened (at once on entering the
    // tree).
    std::function<void()> fn;
    // Runs at once when the control's text changes, before the refit is queued.
    std::function<void()> on_text;
    // A refit already done by hand: the queued one is dropped.
    void settle();
    int runs() const { return runs_; }
    void wake();

protected:
    void notification(Notice notice) override;

private:
    friend FitWatch &watch(Control &control, std::string_view kind, uint8_t wake);
    void run();
    uint8_t wake_;
    bool pending_ = false;
    uint64_t ticket_ = 0;
    int runs_ = 0;
    ScopedConnection resize_link_, text_link_;
};
// The control's watcher of that kind, made and hooked up when it has none.
FitWatch &watch(Control &control, std::string_view kind, uint8_t wake);
// The control's watcher of that kind, or none.
FitWatch *watcher(const Control &control, std::string_view kind);

// How many times the fitters have laid out or measured a text of a control in the tree (the
// benchmarks divide it by the fits).
int64_t layouts_done(const Tree &tree);

// Runs `fn` once, deferred to the end of this frame, however often it is asked for before then;
// `queued` is the owner's own flag. Nothing runs while the owner is out of a tree.
void defer_once(Node &owner, bool &queued, std::function<void()> fn);

} // namespace ui_kit
