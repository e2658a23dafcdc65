#include "support/XvfbServer.h"

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int firstDisplayNumber = 90;
constexpr int displayNumbersToTry = 60;
constexpr int readinessAttempts = 100;
constexpr auto readinessPause = std::chrono::milliseconds (50);

juce::File socketFor (int number)
{
    return juce::File ("/tmp/.X11-unix/X" + juce::String (number));
}

juce::File lockFor (int number)
{
    return juce::File ("/tmp/.X" + juce::String (number) + "-lock");
}
} // namespace

XvfbServer::XvfbServer (const juce::String& screenGeometry)
{
    if (const char* existing = std::getenv ("DISPLAY"))
    {
        hadPreviousDisplay = true;
        previousDisplay = existing;
    }

    for (int offset = 0; offset < displayNumbersToTry && ! running; ++offset)
    {
        const int number = firstDisplayNumber + ((int) getpid() + offset) % displayNumbersToTry;

        if (socketFor (number).exists() || lockFor (number).exists())
            continue;

        const auto display = ":" + juce::String (number);
        pid = fork();
        if (pid == 0)
        {
            execlp ("Xvfb", "Xvfb", display.toRawUTF8(), "-screen", "0", screenGeometry.toRawUTF8(),
                    "-nolisten", "tcp", "-noreset", (char*) nullptr);
            _exit (127);
        }

        for (int attempt = 0; attempt < readinessAttempts; ++attempt)
        {
            int status = 0;
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1;   // lost the race for this number, or Xvfb is missing
                break;
            }
            if (socketFor (number).exists())
            {
                displayNumber = number;
                running = true;
                setenv ("DISPLAY", display.toRawUTF8(), 1);
                break;
            }
            std::this_thread::sleep_for (readinessPause);
        }

        if (! running && pid > 0)
        {
            kill (pid, SIGKILL);
            int status = 0;
            waitpid (pid, &status, 0);
            pid = -1;
        }
    }
}

XvfbServer::~XvfbServer()
{
    if (pid > 0)
    {
        kill (pid, SIGTERM);
        int status = 0;
        waitpid (pid, &status, 0);
    }

    if (hadPreviousDisplay)
        setenv ("DISPLAY", previousDisplay.toRawUTF8(), 1);
    else
        unsetenv ("DISPLAY");
}
