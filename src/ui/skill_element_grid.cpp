/*
 * Makes the small level label that skill tiles share: filled once when it is built, and registered
 * to be filled again when the language changes. The grid builder answers null, so its caller must
 * cope with having no grid.
 */
#include "ui/skill_element_grid.h"

#include "base/format.h"
#include "engine/translation.h"
#include "engine/ui.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

namespace skill_element_grid {

std::unique_ptr<Label> _level_badge(ScreenHost &host, int64_t level) {
    auto badge = host._label("", 16, ui_kit::BONE, "body");
    badge->set_name("LevelBadge");
    badge->set_autowrap(TextWrap::None);
    badge->set_horizontal_alignment(TextAlign::Center);
    badge->set_h_size_flags(SizeFlags{Place::Center, false});
    if (FontRef body = ui_kit::body_font(host))
        badge->set_font(body);
    badge->set_meta("skills_density_skip", true);
    UiContext *u = host.ui();
    TranslationService *tr = u ? u->translations() : nullptr;
    // Automatic translation is off because the text set here is already translated and filled:
    // level 7 with the plain pattern reads "Lv.7".
    badge->set_auto_translate(AutoTranslate::Off);
    badge->set_text(fill(tr ? tr->tr("Lv.%d") : std::string("Lv.%d"), {level}));
    ui_kit::relabel_on_language(*badge, "Lv.%d", {level});
    return badge;
}

Control *build(ScreenHost & /*host*/, VBoxContainer & /*page*/) {
    return nullptr;
}

} // namespace skill_element_grid
