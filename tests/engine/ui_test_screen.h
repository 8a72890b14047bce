#pragma once
// The interface the widget tests build on: a tree on a fixed platform with fixed-metrics fonts (a
// character is half the size wide, a line the size high), at size 20 by default.

#include "engine/control.h"
#include "engine/font.h"
#include "engine/platform.h"
#include "engine/text_draw.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"

#include <functional>
#include <memory>

namespace ui_test {

struct FakeScreen {
    using FontSetup = std::function<void(const std::shared_ptr<FontLibrary> &)>;

    FixedPlatform platform;
    Tree tree;
    std::shared_ptr<FontLibrary> fonts = FontLibrary::create(std::make_unique<FakeFontBackend>());
    TextRenderer text{*fonts};
    TranslationService translations;
    UiContext ui{tree, fonts.get(), &text, &translations};
    Connection language_link = notify_tree_on_language_change(translations, tree);
    Control *root = nullptr;

    // `before_font` prepares the library before the default font is loaded from it.
    explicit FakeScreen(const FontSetup &before_font = {}) {
        tree.set_platform(&platform);
        if (before_font)
            before_font(fonts);
        ui.theme().default_font = fonts->load("assets/fonts/Body.ttf");
        ui.theme().default_font_size = 20;
        root = tree.root().make_child<Control>("Screen");
        root->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    }
    ~FakeScreen() { language_link.disconnect(); }
    FakeScreen(const FakeScreen &) = delete;
    FakeScreen &operator=(const FakeScreen &) = delete;

    void frame() { tree.step(1.0 / 60); }
};

} // namespace ui_test
