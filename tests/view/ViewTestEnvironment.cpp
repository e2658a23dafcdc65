// The view tests that put windows on screen (the save dialog, a real file drag) get a
// private X server with a window manager, as on a desktop, for the whole program.

#include "support/OpenboxSession.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    class ViewTestEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            xServer = std::make_unique<XvfbServer>();
            windowManager = std::make_unique<OpenboxSession>();
        }

        void TearDown() override
        {
            // JUCE closes its display connection after the tests, when it shuts down; the X
            // server must outlive that.
            static std::unique_ptr<XvfbServer> keptUntilExit;
            windowManager.reset();
            keptUntilExit = std::move (xServer);
        }

    private:
        std::unique_ptr<XvfbServer> xServer;
        std::unique_ptr<OpenboxSession> windowManager;
    };

    [[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment (new ViewTestEnvironment());
} // namespace
