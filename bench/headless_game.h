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
    static ShellOptions shell_options(const std::string &data) {
        ShellOptions s;
        s.data_dir = data;
        s.pack_dir = DRAVIK_PACK_DIR;
        return s;
    }
    explicit HeadlessGame(const std::string &data)
        : app(options()), input(app.tree(), &app), shell(app, shell_options(data)) {
        shell.register_scene();
    }
    App app;
    InputRouter input;
    Shell shell;
};
