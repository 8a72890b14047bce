#include "shell/shell.h"

#include "base/log.h"
#include "debug/arena_rival_scene.h"
#include "debug/change_body_scene.h"
#include "debug/familiars_scene.h"
#include "debug/forge_scene.h"
#include "debug/novice_diary_scene.h"
#include "debug/page_cache_scene.h"
#include "debug/shop_packs_scene.h"
#include "debug/special_battle_scene.h"
#include "debug/story_window_scene.h"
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
#include "screens/presets/battle_presets_ui.h"
#include "screens/shop/mailbox_ui.h"
#include "shell/atlas_main.h"
#include "ui/ui_kit.h"

#include <filesystem>
#include <system_error>

Shell::Shell(App &app, ShellOptions options)
    : app_(app), options_(std::move(options)), pack_(options_.pack_dir.empty() ? "." : options_.pack_dir) {
    if (options_.files) {
        files_ = options_.files;
    } else {
        own_files_ = std::make_unique<RealFileSystem>(options_.data_dir.empty() ? "." : options_.data_dir);
        files_ = own_files_.get();
    }
    clock_ = options_.clock ? options_.clock : &system_clock_;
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
    if (app_.audio())
        app_.audio()->set_sources(nullptr, nullptr);
    load_stepper_.disconnect();
    loads_.install(nullptr);
    if (app_.tree().service<thread_load::Table>() == &loads_)
        app_.tree().set_service<thread_load::Table>(nullptr);
    app_.tree().set_service<ResourceCache>(nullptr);
    if (app_.tree().service<play_review::Prompt>() == &review_)
        app_.tree().set_service<play_review::Prompt>(nullptr);
    // The review and update nodes under the scene root go with the services they use.
    for (const char *name : {play_review_ui::NODE_NAME, play_update_ui::NODE_NAME})
        if (Node *node = app_.tree().root().find_child(name))
            app_.tree().root().remove_child(node).reset();
    loader_.reset();
    if (app_.tree().service<ResourceCache>() == resources_.get())
        app_.tree().set_service<ResourceCache>(nullptr);
    resources_.reset();
    ui_.reset();
    language_link_.disconnect();
    ui_kit::release_faces(app_.tree());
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
    if (options_.files || options_.data_dir.empty())
        return {};
    const std::filesystem::path dir(options_.data_dir);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir))
        return "cannot make the save folder " + options_.data_dir + (ec ? ": " + ec.message() : "");
    const std::string probe = ".dravik_write_probe";
    FileResult wrote = own_files_->write_text(probe, "");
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
    auto make = [this] {
        open_ui();
        HostServices services;
        services.files = files_;
        services.pack = &pack_;
        services.clock = clock_;
        services.server_clock = server_clock_.get();
        services.server_clock_sync = server_clock_.get();
        services.development = options_.development;
        services.offline = options_.offline;
        services.software_display = options_.software_display;
        if (!device_)
            device_ = std::make_unique<SdlDevice>(*files_, app_.tree().platform().headless());
        services.device = device_.get();
        auto screen = std::make_unique<AtlasMain>(services);
        screen_ = NodeRef(screen.get());
        return screen;
    };
    app_.tree().register_scene(SCENE, make);
    // The game with the page cache's test page on the shop route, opened and scrolled.
    app_.tree().register_scene(page_cache_scene::SCENE, [make] {
        std::unique_ptr<AtlasMain> screen = make();
        page_cache_scene::dress(*screen);
        return screen;
    });
    // The game with the body change window open over it.
    app_.tree().register_scene(change_body_scene::SCENE, [make] {
        std::unique_ptr<AtlasMain> screen = make();
        change_body_scene::dress(*screen);
        return screen;
    });
    // The game with the crypt's story passage playing over it.
    app_.tree().register_scene(story_window_scene::SCENE, [make] {
        std::unique_ptr<AtlasMain> screen = make();
        story_window_scene::dress(*screen);
        return screen;
    });
    // The game with the online screens' rules layer over it, on a sample.
    app_.tree().register_scene(story_window_scene::HELP_LAYER_SCENE, [make] {
        std::unique_ptr<AtlasMain> screen = make();
        story_window_scene::dress(*screen, story_window_scene::HELP_LAYER_SCENE);
        return screen;
    });
    // The game with the battle settings window open over it.
    app_.tree().register_scene(battle_presets_ui::SCENE, [make] {
        std::unique_ptr<AtlasMain> screen = make();
        story_window_scene::dress(*screen, "battle_presets");
        return screen;
    });
    // The game with the mailbox open over it.
    app_.tree().register_scene("mailbox", [make] {
        std::unique_ptr<AtlasMain> screen = make();
        story_window_scene::dress(*screen, mailbox_ui::PARK_ID);
        return screen;
    });
    // The game with the novice diary open on its third day.
    app_.tree().register_scene(novice_diary_scene::SCENE, [make] {
        std::unique_ptr<AtlasMain> screen = make();
        novice_diary_scene::dress(*screen);
        return screen;
    });
    // The shop's packs tab with three stage caches on its banner.
    app_.tree().register_scene(shop_packs_scene::SCENE, [make] {
        std::unique_ptr<AtlasMain> screen = make();
        shop_packs_scene::dress(*screen);
        return screen;
    });
    // The game with the daily check-in or the new path open over it.
    for (const char *window : {"attendance", "new_path"})
        app_.tree().register_scene(window, [make, window] {
            std::unique_ptr<AtlasMain> screen = make();
            story_window_scene::dress(*screen, window);
            return screen;
        });
    // The game with a sandboxed trial fighting in the special battle frame over it.
    app_.tree().register_scene(special_battle_scene::SCENE, [make] {
        std::unique_ptr<AtlasMain> screen = make();
        special_battle_scene::dress(*screen);
        return screen;
    });
    // The game on a fixed forge state with one of the forge screens open.
    for (const char *scene : {forge_scene::SOUL, forge_scene::ENGRAVING, forge_scene::ESSENCE})
        app_.tree().register_scene(scene, [make, scene] {
            std::unique_ptr<AtlasMain> screen = make();
            forge_scene::dress(*screen, scene);
            return screen;
        });
    // The game on a fixed familiar collection with a page of the wraithkin screens open.
    for (std::string_view page : familiars_scene::PAGES)
        app_.tree().register_scene(page.empty()
                                       ? std::string(familiars_scene::NAME)
                                       : std::string(familiars_scene::NAME) + ":" + std::string(page),
                                   [make, page] {
                                       std::unique_ptr<AtlasMain> screen = make();
                                       familiars_scene::dress(*screen, page);
                                       return screen;
                                   });
    // The game with an arena rival standing in for its enemies.
    app_.tree().register_scene(arena_rival_scene::SCENE, [make] {
        std::unique_ptr<AtlasMain> screen = make();
        arena_rival_scene::dress(*screen);
        return screen;
    });
}

void Shell::register_boot_scenes() {
    app_.tree().register_scene(BOOT_SCENE, [this] {
        open_ui();
        auto boot = std::make_unique<BootLoader>(*clock_);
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

MainScreen *Shell::screen() const {
    return static_cast<MainScreen *>(screen_.get());
}
