#pragma once

// The launcher over fakes: every service it goes through, and one whole run.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fakes.h"
#include "launcher/launcher.h"

namespace nivra {

class LauncherFixture : public testing::Test {
protected:
    fakes::Events events;
    fakes::FakeFileSystem files{events};
    fakes::FakeServer server;
    fakes::FakeHttp http{events, server};
    fakes::FakeProfiles profiles{events};
    fakes::FakeProcesses processes{events, "C:\\prog\\"};
    fakes::FakeApplication app{events};
    fakes::FakeConnectivity network{events};
    fakes::FakeEngine engine;
    fakes::FakeDatabase database{events};
    fakes::FakeVerifier verifier{files};
    LauncherServices services{files, http, profiles, processes, app, app, network, verifier};

    // The form's state at the end of the run; empty when no form was made.
    LauncherGlobals globals;

    // The program's start, with the standalone server at sa.test and the
    // update server at up.test.
    void Start()
    {
        Settings settings{"up.test", "sa.test", "4718", ""};
        std::optional<TfrmNivraUSB> form;
        RunLauncher(engine, processes, app, [&] {
            form.emplace(services, settings, database);
            form->FormCreate();
        });
        if (form) globals = form->globals();
    }

    std::vector<std::string> Starts() const { return fakes::Matching(events, "exec "); }
    std::vector<std::string> Boxes() const { return fakes::Matching(events, "message "); }
};

}  // namespace nivra
