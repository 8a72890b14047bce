#include "screens/companions/oath_companions_ui.h"
#include "shell/route_pages.h"

// The companion camp: the ally pills, the duels strip and the four companions on the stage.
void route_pages::build_companions(ScreenHost &host, VBoxContainer &page) {
    heading(host, page, "ALLIES");
    oath_companions_ui::build(host, page);
}
