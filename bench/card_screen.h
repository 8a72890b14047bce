#pragma once
// The 500-control screen the interface benchmarks share: a header row, then a scroll list of 70
// cards, each a panel holding a picture, a title, a wrapped description and a button; optionally a
// sideways strip of buttons at the top of the list.
#include "base/files.h"
#include "engine/containers.h"
#include "engine/font.h"
#include "engine/text_draw.h"
#include "engine/translation.h"
#include "engine/ui.h"
#include "engine/widgets.h"

#include <memory>
#include <string>

namespace card_screen {

struct Screen {
    PackFileSystem pack{DRAVIK_PACK_DIR};
    std::shared_ptr<FontLibrary> fonts = FontLibrary::create(std::make_unique<TtfFontBackend>(pack));
    TextRenderer text{*fonts};
    TranslationService translations;
    Tree tree;
    UiContext ui{tree, fonts.get(), &text, &translations};
    Control *root = nullptr;
    Label *changing = nullptr; // off screen
    Label *visible = nullptr;  // on screen
    int controls = 0;
    ScrollContainer *scroll = nullptr;

    template <class T, class... A> T *add(Node *parent, A &&...args) {
        ++controls;
        return parent->make_child<T>(std::forward<A>(args)...);
    }

    void build(bool nested_strip = false) {
        root = add<Control>(&tree.root(), "Screen");
        root->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        auto *column = add<VBoxContainer>(root, "Column");
        column->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        auto *header = add<HBoxContainer>(column, "Header");
        for (const char *t : {"Gold 1.2M", "Gems 340", "Stage 41"})
            add<Label>(header, "Stat", t)->set_h_size_flags(EXPAND_FILL);
        add<Button>(header, "Mail", "Mail");
        add<Button>(header, "Settings", "Settings");
        scroll = add<ScrollContainer>(column, "Scroll");
        scroll->set_v_size_flags(EXPAND_FILL);
        auto *list = add<VBoxContainer>(scroll, "List");
        list->set_h_size_flags(EXPAND_FILL);
        if (nested_strip) {
            // A sideways strip of buttons at the top of the list: a scroll area inside the scroll.
            auto *strip = add<ScrollContainer>(list, "Strip");
            strip->set_horizontal_mode(ScrollMode::Auto);
            strip->set_vertical_mode(ScrollMode::Off);
            auto *row = add<HBoxContainer>(strip, "StripRow");
            for (int i = 0; i < 12; ++i)
                add<Button>(row, "Tab", "Tab " + std::to_string(i))->set_custom_minimum_size({120, 80});
        }
        for (int i = 0; i < 70; ++i) {
            auto *card = add<PanelContainer>(list, "Card");
            auto *row = add<HBoxContainer>(card, "Row");
            add<ColorRect>(row, "Picture", Color(0.4f, 0.3f, 0.2f))->set_custom_minimum_size({96, 96});
            auto *texts = add<VBoxContainer>(row, "Texts");
            texts->set_h_size_flags(EXPAND_FILL);
            Label *title = add<Label>(texts, "Title", "Relic of the ashen gate " + std::to_string(i));
            if (i == 20)
                changing = title;
            if (i == 2)
                visible = title;
            auto *desc = add<Label>(texts, "Description",
                                    "Raises attack by a tenth for every boss beaten on this stage, up to "
                                    "five times, and shines while it lasts.");
            desc->set_autowrap(TextWrap::Word);
            add<Button>(row, "Use", "Use");
        }
    }
};

} // namespace card_screen
