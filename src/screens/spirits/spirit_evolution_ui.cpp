#include "screens/spirits/spirit_evolution_ui.h"

#include "screens/spirits/bound_lanterns_ui.h"

namespace spirit_evolution_ui {

// Until the evolution window is built, the spirit window stays where it is.
void show(ScreenHost &host) {
    bound_lanterns_ui::show(host);
}

} // namespace spirit_evolution_ui
