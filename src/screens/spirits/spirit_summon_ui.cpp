#include "screens/spirits/spirit_summon_ui.h"

#include "screens/spirits/bound_lanterns_ui.h"

namespace spirit_summon_ui {

// Until the summon window is built, the spirit window stays where it is.
void show(ScreenHost &host) {
    bound_lanterns_ui::show(host);
}

} // namespace spirit_summon_ui
