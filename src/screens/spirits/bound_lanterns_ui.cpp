#include "screens/spirits/bound_lanterns_ui.h"

#include "base/log.h"
#include "ui/window_kit.h"

namespace bound_lanterns_ui {

void _pet_detail(ScreenHost &host, const std::string &id, int grade) {
    Dict row{{"type", "spirit"}, {"item", id}};
    if (grade > 0)
        row["grade"] = grade;
    window_kit::reward_info(host, row, DETAIL_NAME);
}

void show(ScreenHost & /*host*/) {
    log_line::info("SPIRITS_SCREEN", "open");
}

} // namespace bound_lanterns_ui
