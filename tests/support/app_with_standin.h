// The real launcher with the WebView2 stand-in as its browser runtime: beside
// the wire the test serves the stand-in's control pipe, on which the stand-in
// reports what the launcher does to each browser and takes events to raise.
// Registering the stand-in changes what discovery finds in the whole prefix,
// which is the program's own while it runs (its Wine slot).
//
//     AppWithStandin a("tray");
//     a.start({.title = L"Tray test", .size = L"700x500"});
//     a.collect_wire();
//     a.wait_started_light();
//     a.send("WINOPEN side");
//     EXPECT_TRUE(a.log.wait_for({"w2", "Navigate"})) << a.log.text();
//     a.quit();
#pragma once

#include "launched_app.h"
#include "report_log.h"
#include "standin.h"

namespace peer {

class AppWithStandin : public LaunchedApp {
  public:
    explicit AppWithStandin(const std::string& label) : LaunchedApp(label), control(label) {}
    // The launcher goes before the control pipe its stand-in writes to.
    ~AppWithStandin() { shut_down(); }

    standin::ControlServer control;
    standin::ReportLog log{control}; // empty until accept_runtime()

    // Installs and registers the stand-in, then starts the launcher and waits for
    // the wire; with a main window also for the stand-in (accept_runtime).
    void start(AppOptions options) {
        ASSERT_TRUE(standin::install_and_register(label()));
        options.env.insert(control.env());
        ASSERT_NO_FATAL_FAILURE(LaunchedApp::start(options));
        if (options.main_window) {
            ASSERT_NO_FATAL_FAILURE(accept_runtime());
        }
    }
    // The stand-in connects once the launcher creates its first browser: at
    // start-up with a main window, else for the first secondary window. From
    // then on `log` keeps its reports.
    void accept_runtime() {
        ASSERT_TRUE(control.accept()) << "the launcher never loaded the runtime\n"
                                      << launcher->stderr_text();
        log.start();
    }

    // Holds the launcher's UI thread (inside the main webview's stand-in) until
    // release_ui: whatever is queued for it meanwhile, it meets before any timer.
    void hold_ui(const std::string& token) {
        ASSERT_TRUE(control.inject({"standin", "hold", token}));
        ASSERT_TRUE(control.inject({"w1", "ping", token}));
        ASSERT_TRUE(log.wait_for({"standin", "held", token})) << log.text();
    }
    void release_ui(const std::string& token) {
        ASSERT_TRUE(control.inject({"standin", "release", token}));
    }

    // The document scripts webview `subject` ("w1" is the main one) was given, in order.
    std::vector<std::string> document_scripts(const std::string& subject) {
        return standin::field_texts(log.matching({subject, "AddScriptToExecuteOnDocumentCreated"}),
                                    3);
    }
};

} // namespace peer
