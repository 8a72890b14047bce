#include "ui/gear_category_chrome.h"

#include "engine/widgets.h"
#include "ui/button_skin_v2.h"
#include "ui/ui_kit.h"

#include <string>

namespace gear_category_chrome {

namespace {
constexpr const char *GEAR_CHROME_DONE = "gear_category_chrome";
} // namespace

void install(Control &surface) {
    // The page host keeps one surface and builds its rows again, so the mark sits on the strip a
    // build makes: a later material pass over the same build leaves it alone.
    auto *tabs = dynamic_cast<Control *>(surface.find(TABS));
    if (!tabs || tabs->has_meta(GEAR_CHROME_DONE))
        return;
    tabs->set_meta(GEAR_CHROME_DONE, true);
    const Value current = tabs->get_meta("current");
    const std::string lit_name = current.is_string() ? std::string(current.get_string()) : std::string();
    for (int i = 0; i < tabs->child_count(); ++i) {
        auto *tab = dynamic_cast<Button *>(tabs->child(i));
        if (!tab)
            continue;
        const bool lit = tab->name() == lit_name;
        button_skin_v2::plate(surface, *tab, lit ? "ember" : "iron", ui_kit::FONT_BUTTON_SM);
        tab->set_toggle_mode(true);
        tab->set_pressed_no_signal(lit);
        tab->set_meta("selected", lit);
        button_skin_v2::mark_active(*tab, lit);
    }
}

} // namespace gear_category_chrome
