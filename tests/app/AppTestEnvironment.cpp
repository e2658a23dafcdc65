// Every test of this program runs with a private X server and a private sound server, so
// windows, the preview device and capture behave as on a desktop without touching one.

#include "support/PulseServer.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

namespace
{
    class AppTestEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            // The main component empties the drag-file folder when it starts; keep this
            // program's folder apart from every other program of this user.
            runtimeFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("orvelle-app-tests", "", false);
            runtimeFolder.createDirectory();
            runtimeFolder.setExecutePermission (true);
            chmod (runtimeFolder.getFullPathName().toRawUTF8(), 0700);
            setenv ("XDG_RUNTIME_DIR", runtimeFolder.getFullPathName().toRawUTF8(), 1);

            xServer = std::make_unique<XvfbServer>();
            soundServer = std::make_unique<PulseServer>();
        }

        void TearDown() override
        {
            soundServer.reset();
            // JUCE closes its display connection after the tests, when it shuts down; the X
            // server must outlive that.
            static std::unique_ptr<XvfbServer> keptUntilExit;
            keptUntilExit = std::move (xServer);
            runtimeFolder.deleteRecursively();
        }

    private:
        std::unique_ptr<XvfbServer> xServer;
        std::unique_ptr<PulseServer> soundServer;
        juce::File runtimeFolder;
    };

    [[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment (new AppTestEnvironment());
} // namespace
