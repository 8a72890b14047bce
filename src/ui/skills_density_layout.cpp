#include "ui/skills_density_layout.h"

void skills_density_layout::apply(Control & /*surface*/) {}
void skills_density_layout::apply_control(Control & /*control*/) {}
