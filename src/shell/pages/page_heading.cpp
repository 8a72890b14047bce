/*
 * Makes the title the route pages share: a centred gold label in a band at least 96 high, added at
 * the page's current end.
 */
#include "shell/route_pages.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

void route_pages::heading(ScreenHost &host, VBoxContainer &page, const char *title) {
    auto label = widgets::label(host.kit(), title, 32, ui_kit::GOLD, "heading");
    label->set_name("PageHeading");
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_custom_minimum_size({0, 96});
    page.add_child(std::move(label));
}
