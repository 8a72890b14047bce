// The game screen's art theme: the packaged font chain, the menu backdrop and the glyph prewarm.

#include "shell/atlas_main.h"

#include "base/log.h"
#include "engine/resources.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "engine/utf8.h"
#include "presentation/battle_view.h"
#include "ui/i18n_ui.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <string>

// The base set-up runs first because the art theme is laid over what it leaves.
void AtlasMain::_theme_setup() {
    MainScreen::_theme_setup();
    _install_art_theme();
    _boot_step("art_theme");
}

// None of the four font files ships yet: then the base theme's faces stay, and every chain ends on
// the platform font.
void AtlasMain::_install_art_theme() {
    UiContext *context = ui();
    FontLibrary *library = context ? context->fonts() : nullptr;
    const ui_kit::FacePaths paths;
    bool packaged = false;
    for (const std::string *path : {&paths.body, &paths.interface_face, &paths.title, &paths.symbols})
        packaged = packaged || services_.pack->exists(*path);
    // One packaged file is enough to install the chain. The default font then changes only if a
    // body, interface or title face came back; a symbols face alone leaves it as it was.
    if (library && packaged) {
        ui_kit::Faces faces = ui_kit::install_faces(*tree(), library->shared_from_this(), paths);
        FontRef theme_font;
        // An interface face counts only when it differs from the body face, otherwise the body
        // face is used. A title face overrides either choice with the kit's own face for this
        // screen.
        if (faces.interface_face && faces.interface_face != faces.body)
            theme_font = faces.interface_face;
        else if (faces.body)
            theme_font = faces.body;
        if (faces.title)
            theme_font = ui_kit::face(*this);
        if (theme_font)
            context->set_default_font(theme_font);
    }
    // Stands after the faces are installed, so the body font handed over is the one now in force,
    // and runs even when no font is packaged. A headless run passes an empty locale instead of the
    // device's.
    if (I18nUi *language = tree()->service<I18nUi>()) {
        const bool headless = tree()->platform().headless();
        language->setup(ui_kit::body_font(*this), headless ? std::string() : I18nUi::device_locale(), "",
                        headless);
    }

    auto backdrop = std::make_unique<TextureRect>(MENU_BACKGROUND_NAME);
    backdrop->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    backdrop->set_stretch_mode(StretchMode::KeepAspectCovered);
    backdrop->set_ignore_texture_size(true);
    backdrop->set_filter(CanvasItem::FilterMode::Nearest);
    backdrop->set_mouse_filter(MouseFilter::Ignore);
    backdrop->set_modulate(MENU_TINT);
    // Without the picture the image stays empty and the battle view's scenery shows through.
    if (ResourceCache *resources = tree()->service<ResourceCache>();
        resources && resources->exists(MENU_BACKDROP))
        backdrop->set_texture(resources->texture(MENU_BACKDROP));
    Node *added = add_child(std::move(backdrop));
    // A new child goes in last, so it is moved to just after the battle view: over the scenery,
    // but under the siblings that follow.
    if (_battle && _battle->parent() == this)
        move_child(added, _battle->index() + 1);
    _menu_background = NodeRef(added);
}

void AtlasMain::_prewarm_glyphs() {
    if (glyphs_prewarmed != 0)
        return;
    glyphs_prewarmed = -1;
    _prewarm_offset = 0;
    UiContext *context = ui();
    if (!context || !context->default_font())
        return;
    _prewarm_step(0);
}

// One slice of a pair a frame: the whole set at once costs more than a page frame may take.
void AtlasMain::_prewarm_step(int pair) {
    if (pair == PREWARM_PAIRS) {
        // The 32 pairs have taken the count from -1 to 31, so this closing step brings it to 32,
        // the done value.
        ++glyphs_prewarmed;
        return;
    }
    UiContext *context = ui();
    if (!inside_tree() || !context)
        return;
    FontRef font = context->default_font();
    if (!font)
        return;
    const TranslationService *translations = context->translations();
    // A prefix test, so both "tr" and "tr_TR" match.
    const bool turkish = translations && translations->locale().rfind("tr", 0) == 0;
    std::string chars;
    for (char c = 32; c < 127; ++c)
        chars += c;
    chars += turkish ? PREWARM_EXTRA_TR : PREWARM_EXTRA;
    // Outlines vary fastest: pair 6 gives size index 6 / 4 = 1, which is 18, and outline index 6 %
    // 4 = 2, which is 3.
    const int size = PREWARM_SIZES[size_t(pair) / PREWARM_OUTLINES.size()];
    const int outline = PREWARM_OUTLINES[size_t(pair) % PREWARM_OUTLINES.size()];
    // The text is rebuilt on every step and may be shorter after a locale change, so the kept
    // offset is clamped to its end.
    const size_t begin = std::min(_prewarm_offset, chars.size());
    size_t end = begin;
    // Steps by whole characters, so a slice never cuts a multi-byte one. Size 16 takes 6144 / 256
    // = 24 characters a frame, size 48 only 2.
    for (int n = 0; end < chars.size() && n < prewarm_slice(size); ++n)
        utf8_next(chars, end);
    font->prerender(std::string_view(chars).substr(begin, end - begin), size, outline);
    int next = pair;
    _prewarm_offset = end;
    // Only a finished pair counts and moves on, with the offset back at 0; otherwise the next
    // frame resumes the same pair at `end`.
    if (end == chars.size()) {
        ++glyphs_prewarmed;
        _prewarm_offset = 0;
        ++next;
    }
    tree()->after_frames(this, 1, [this, next] { _prewarm_step(next); });
}
