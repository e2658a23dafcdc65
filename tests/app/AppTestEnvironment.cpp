// Every test of this program runs with a private X server and a private sound server, so
// windows, the preview device and capture behave as on a desktop without touching one.

#include "support/PulseServer.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class AppTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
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
    }

private:
    std::unique_ptr<XvfbServer> xServer;
    std::unique_ptr<PulseServer> soundServer;
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment (new AppTestEnvironment());
} // namespace
