#pragma once
// The dense layout of the skills screens: sizes the live controls of a surface to the screen's
// measured metrics. The metrics are measured with the skill screens; until then every call is
// skipped, as it is before they are measured.

class Control;

namespace skills_density_layout {
void apply(Control &surface);
void apply_control(Control &control);
} // namespace skills_density_layout
