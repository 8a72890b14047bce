#pragma once
// The developer tools of the game screen, handed to the shell where it is made (`main`, and the
// tests that run the game as a player does): the screenshot tour when one is asked for, the Tester
// panel behind the settings' version line, and the scenes that dress the game screen (the page
// cache's test page, the body change, the story windows, the forge, the wraithkin pages, …). Each
// tool keeps its own check that it runs only in a development build.

#include "shell/developer_hooks.h"

class Shell;

namespace developer_tools {

DeveloperHooks hooks();
// `shell.set_developer_hooks(hooks())`, before the shell registers its scene.
void install(Shell &shell);

} // namespace developer_tools
