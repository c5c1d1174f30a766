#pragma once

// The updater over fakes: every service it goes through, the update server's
// files, and one whole run.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fakes.h"
#include "updater/updater.h"

namespace nivra {

// The update server's two folders, as the updater at up.test asks them.
inline const std::string kMainBase = "http://up.test:9000/Update/USB/";
inline const std::string kContentsBase = "http://up.test:9000/Update/Contents/";

class UpdaterFixture : public testing::Test {
protected:
    fakes::Events events;
    fakes::FakeFileSystem files{events};
    fakes::FakeServer server;
    fakes::FakeHttp http{events, server};
    fakes::FakeInternet internet{events, server};
    fakes::FakeVerifier verifier{files};
    // A blank in the program folder's path, as on many sticks.
    fakes::FakeProcesses processes{events, "C:\\My USB\\"};
    fakes::FakeApplication app{events};
    fakes::FakeConnectivity network{events};
    fakes::FakeWindow window{events};
    fakes::FakeDatabase database{events};
    UpdaterServices services{files, http, internet, verifier, processes, app, app, window};

    // A file on the update server with its signature beside it, as a
    // program file needs one.
    void Offer(const std::string& base, const std::string& name, const std::string& body)
    {
        server.Serve(base + name, body);
        server.Serve(base + name + ".sig", fakes::FakeVerifier::Sign(body));
    }

    // The program's start with the command line, the update server at up.test.
    void Start(const std::string& commandLine)
    {
        processes.commandLine = commandLine;
        RunUpdater(network, processes, app, app, [&] {
            TfmUpdate form(services, Settings{"up.test", "", "4718", ""}, database);
            form.FormCreate();
        });
    }

    std::vector<std::string> Starts() const { return fakes::Matching(events, "exec "); }
    std::vector<std::string> Shell() const { return fakes::Matching(events, "shell "); }
    std::vector<std::string> Boxes() const { return fakes::Matching(events, "message "); }
    std::vector<std::string> Transfers() const { return fakes::Matching(events, "open url "); }
};

}  // namespace nivra
