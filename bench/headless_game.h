#pragma once
// One headless run of the game screen over a data folder, for the benchmarks that drive it.
#include "engine/app.h"
#include "engine/input.h"
#include "shell/shell.h"

#include <string>

struct HeadlessGame {
    static AppOptions options() {
        AppOptions o;
        o.headless = true;
        return o;
    }
    static ShellOptions shell_options(const std::string &data, bool software_display) {
        ShellOptions s;
        s.software_display = software_display;
        s.data_dir = data;
        s.pack_dir = DRAVIK_PACK_DIR;
        return s;
    }
    // With `software_display` the software renderer counts as a display: the start-up warms up.
    explicit HeadlessGame(const std::string &data, bool software_display = false)
        : app(options()), input(app.tree(), &app), shell(app, shell_options(data, software_display)) {
        shell.register_scene();
    }
    App app;
    InputRouter input;
    Shell shell;
};
