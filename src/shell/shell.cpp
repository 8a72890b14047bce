/*
 * Builds and owns the services the game's screens draw, load and translate with, and lends them
 * out through the tree. The constructor only picks the file system and clocks; the two folder
 * checks return a problem as text, or an empty string when there is none. Registering a scene
 * stores a factory, and the first factory to run calls open_ui, which sets up fonts, languages,
 * pictures and loading once for all of them. Screens keep plain pointers to these services, so the
 * destructor removes the screens first and then takes the services down, users before the things
 * they use.
 */
#include "shell/shell.h"

#include "base/log.h"
#include "engine/app.h"
#include "engine/audio.h"
#include "engine/device.h"
#include "engine/loader.h"
#include "engine/resources.h"
#include "engine/text_layout.h"
#include "engine/thread_load.h"
#include "engine/ui.h"
#include "presentation/boot_loader.h"
#include "presentation/loading_view.h"
#include "screens/cloud/play_review_ui.h"
#include "screens/cloud/play_update_ui.h"
#include "shell/atlas_main.h"
#include "ui/ui_kit.h"

#include <filesystem>
#include <system_error>

// The pack folder is read from options_, as the parameter has already been moved from; options_
// must therefore stay declared before pack_ in the class.
Shell::Shell(App &app, ShellOptions options)
    : app_(app), options_(std::move(options)), pack_(options_.pack_dir.empty() ? "." : options_.pack_dir) {
    // A file system passed in is borrowed and must outlive the shell; only the one made here is
    // owned.
    if (options_.files) {
        files_ = options_.files;
    } else {
        own_files_ = std::make_unique<RealFileSystem>(options_.data_dir.empty() ? "." : options_.data_dir);
        files_ = own_files_.get();
    }
    clock_ = options_.clock ? options_.clock : &system_clock_;
    // Wraps the clock chosen on the line above, so the two cannot be swapped.
    server_clock_ = std::make_unique<ServerClock>(*clock_);
}

Shell::~Shell() {
    // The screen holds the game state and controls that measure with the services below: it goes
    // first, while they are all still there.
    if (Node *screen = screen_.get(); screen && screen->parent())
        screen->parent()->remove_child(screen).reset();
    // So does a loading screen still up: it draws with the same services.
    if (Node *boot = boot_.get(); boot && boot->parent())
        boot->parent()->remove_child(boot).reset();
    // The audio belongs to the app and outlives the shell, so it must let go of the cache and
    // loader before they are destroyed.
    if (app_.audio())
        app_.audio()->set_sources(nullptr, nullptr);
    // In headless runs this link calls into loader_ on each drawn frame, so it is cut before the
    // loader goes.
    load_stepper_.disconnect();
    loads_.install(nullptr);
    // Cleared only if the tree still points at this shell's table, so that one registered by
    // someone else is left in place.
    if (app_.tree().service<thread_load::Table>() == &loads_)
        app_.tree().set_service<thread_load::Table>(nullptr);
    app_.tree().set_service<ResourceCache>(nullptr);
    if (app_.tree().service<play_review::Prompt>() == &review_)
        app_.tree().set_service<play_review::Prompt>(nullptr);
    // The review and update nodes under the scene root go with the services they use.
    for (const char *name : {play_review_ui::NODE_NAME, play_update_ui::NODE_NAME})
        if (Node *node = app_.tree().root().find_child(name))
            app_.tree().root().remove_child(node).reset();
    // The loader was built on the resource cache and has to go before it.
    loader_.reset();
    if (app_.tree().service<ResourceCache>() == resources_.get())
        app_.tree().set_service<ResourceCache>(nullptr);
    resources_.reset();
    // The context holds raw pointers to the fonts and the text renderer, both released further
    // down.
    ui_.reset();
    language_link_.disconnect();
    ui_kit::release_faces(app_.tree());
    // Null when no scene was ever made, because open_ui then never ran.
    if (i18n_ui_)
        i18n_ui_->unload();
    if (app_.tree().service<I18nUi>() == i18n_ui_.get())
        app_.tree().set_service<I18nUi>(nullptr);
    i18n_ui_.reset();
    i18n_.reset();
    text_.reset();
    fonts_.reset();
}

std::string Shell::check_data_dir() {
    // Nothing to check when the files come from the caller or no folder was named. Past this point
    // own_files_ is set, which the probe relies on.
    if (options_.files || options_.data_dir.empty())
        return {};
    const std::filesystem::path dir(options_.data_dir);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // create_directories also returns false for a folder that already exists, so the error code is
    // tested instead of the result.
    if (ec || !std::filesystem::is_directory(dir))
        return "cannot make the save folder " + options_.data_dir + (ec ? ": " + ec.message() : "");
    const std::string probe = ".dravik_write_probe";
    FileResult wrote = own_files_->write_text(probe, "");
    // Removed before the result is looked at, so a failed write leaves no partial probe behind
    // either.
    own_files_->remove(probe);
    if (!wrote)
        return "cannot write saves in " + options_.data_dir + ": " + wrote.error;
    return {};
}

std::string Shell::check_pack_dir() const {
    namespace fs = std::filesystem;
    const std::string &root = options_.pack_dir;
    std::error_code ec;
    if (!fs::exists(root, ec))
        return "the pack folder " + root + " does not exist";
    if (!fs::is_directory(root, ec))
        return "the pack folder " + root + " is not a folder";
    // Without the fonts nothing can be drawn to say what else is wrong, so they are checked too.
    for (const char *folder : {"data", "scenes", "assets", "assets/fonts"})
        if (!fs::is_directory(fs::path(root) / folder, ec))
            return "the pack folder " + root + " has no " + folder + "/ folder";
    const std::string font(FontLibrary::SYSTEM_FONT_PATH);
    if (!fs::is_regular_file(fs::path(root) / font, ec))
        return "the pack folder " + root + " has no " + font;
    return {};
}

void Shell::open_ui() {
    // Every scene factory calls this, and ui_ marks that the work is done; without the guard a
    // second scene would replace services the first still uses.
    if (ui_)
        return;
    Tree &tree = app_.tree();
    fonts_ = FontLibrary::create(std::make_unique<TtfFontBackend>(pack_));
    text_ = std::make_unique<TextRenderer>(*fonts_);
    language_link_ = notify_tree_on_language_change(translations_, tree);
    ui_ = std::make_unique<UiContext>(tree, fonts_.get(), text_.get(), &translations_);
    i18n_ = std::make_unique<I18n>(*files_, pack_, [](std::string_view text, std::string_view locale) {
        return upper_case(text, locale);
    });
    i18n_ui_ = std::make_unique<I18nUi>(*i18n_, translations_, fonts_);
    tree.set_service<I18nUi>(i18n_ui_.get());
    i18n_ui_->set_run_language(options_.language);
    ui_kit::FacePaths faces;
    faces.body = std::string(FontLibrary::SYSTEM_FONT_PATH);
    ui_kit::install_faces(tree, fonts_, faces);
    if (FontRef body = ui_kit::body_font(&tree))
        ui_->set_default_font(body);
    resources_ = std::make_unique<ResourceCache>(pack_, *clock_);
    // The kits find packaged pictures through the tree.
    tree.set_service<ResourceCache>(resources_.get());
    loader_ = std::make_unique<Loader>(*resources_);
    // A positive count starts that many workers. A negative one means automatic: the default count
    // with a display, or, when headless, no threads and the queue run after each drawn frame. Zero
    // does neither, so nothing here drives the queue.
    if (options_.loader_workers > 0)
        loader_->start(options_.loader_workers);
    else if (options_.loader_workers < 0 && !tree.platform().headless())
        loader_->start(Loader::default_worker_count());
    else if (options_.loader_workers < 0)
        load_stepper_ = tree.frame_drawn.connect([this] { loader_->run_queued(); });
    loads_.install(loader_.get());
    tree.set_service<thread_load::Table>(&loads_);
    tree.set_service<ResourceCache>(resources_.get());
    tree.set_service<play_review::Prompt>(&review_);
    if (app_.audio())
        app_.audio()->set_sources(resources_.get(), loader_.get());
}

void Shell::register_scene() {
    // Captures the shell, so the tree must not make this scene once the shell is gone.
    auto make = [this] {
        open_ui();
        HostServices services;
        services.files = files_;
        services.pack = &pack_;
        services.clock = clock_;
        services.server_clock = server_clock_.get();
        // The same object fills both fields, so a sync made through one is seen by the other.
        services.server_clock_sync = server_clock_.get();
        services.development = options_.development;
        services.offline = options_.offline;
        services.server_store = options_.server_store;
        services.software_display = options_.software_display;
        // Shared with the loading view: whichever scene is made first creates the device and the
        // other reuses it.
        if (!device_)
            device_ = std::make_unique<SdlDevice>(*files_, app_.tree().platform().headless());
        services.device = device_.get();
        auto screen = std::make_unique<AtlasMain>(services);
        screen->set_developer_hooks(&developer_);
        // Only a reference is kept, for the destructor and screen(); the tree takes ownership of
        // the returned screen.
        screen_ = NodeRef(screen.get());
        return screen;
    };
    app_.tree().register_scene(SCENE, make);
    if (developer_.game_scenes)
        developer_.game_scenes(app_.tree(), make);
}

void Shell::register_boot_scenes() {
    app_.tree().register_scene(BOOT_SCENE, [this] {
        open_ui();
        auto boot = std::make_unique<BootLoader>(*clock_);
        // Both boot scenes record themselves in boot_, so it refers to whichever was made last.
        boot_ = NodeRef(boot.get());
        return boot;
    });
    app_.tree().register_scene(LOADING_VIEW_SCENE, [this] {
        open_ui();
        if (!device_)
            device_ = std::make_unique<SdlDevice>(*files_, app_.tree().platform().headless());
        auto view = std::make_unique<LoadingView>(device_->display_name());
        boot_ = NodeRef(view.get());
        return view;
    });
}

// Null until the scene has been made. The cast needs no check because screen_ is only ever given
// the screen built in register_scene.
MainScreen *Shell::screen() const {
    return static_cast<MainScreen *>(screen_.get());
}
