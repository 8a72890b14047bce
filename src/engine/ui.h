#pragma once
// The interface of one scene tree: the services its controls draw and measure with (fonts, the
// text renderer, translations), its default theme, and the layout queue the tree's layout phase
// drains. The host makes one per tree, after the tree and before its controls need fonts; it hooks
// itself into the tree's layout phase and unhooks when destroyed. It keeps the font library's
// stretch at the window's, so text is rasterised at the pixels it covers: it reads it when made
// (make it once the window is open) and at every `ViewResized`.

#include "engine/theme.h"
#include "engine/tree.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Control;
class FontLibrary;
class TextRenderer;
class TranslationService;

class UiContext {
public:
    explicit UiContext(Tree &tree, FontLibrary *fonts = nullptr, TextRenderer *text = nullptr,
                       TranslationService *translations = nullptr);
    ~UiContext();
    UiContext(const UiContext &) = delete;
    UiContext &operator=(const UiContext &) = delete;

    Tree &tree() { return tree_; }
    FontLibrary *fonts() const { return fonts_; }
    TextRenderer *text() const { return text_; }
    TranslationService *translations() const { return translations_; }

    Theme &theme() { return theme_; }
    const Theme &theme() const { return theme_; }
    // The theme's default font, else the font library's.
    FontRef default_font() const;
    // Replaces the default font; every control in the tree measures and draws anew.
    void set_default_font(FontRef font);
    // Tells every control in the tree that theme items changed.
    void theme_changed();

    // Layout. `queue` is called by controls; `run_layout` places what is queued now, for a screen
    // that reads sizes before the frame's own layout, and answers whether it placed anything.
    // `settle_round` is the tree's layout phase: one of the frame's settle rounds, the last of which
    // names every control still asking (a layout that never converges).
    void queue(Control *control);
    bool run_layout();
    bool settle_round();
    size_t queued() const { return queue_.size(); }

private:
    // Takes the window's stretch into the font library; every item redraws when it changed.
    void follow_stretch();

    Tree &tree_;
    FontLibrary *fonts_;
    TextRenderer *text_;
    TranslationService *translations_;
    Theme theme_;
    std::vector<NodeRef> queue_;
    size_t swept_at_ = 0; // the queue's length after the last sweep of freed controls
    int64_t pass_ = 0;
    int64_t frame_ = -1;
    int rounds_ = 0;
    ScopedConnection resize_link_;
};

// `text` in the language of the tree `c` lives in, unchanged outside a tree or without translations.
std::string translated(const Control &c, std::string_view text);
