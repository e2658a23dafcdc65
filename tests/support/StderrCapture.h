#pragma once

#include <string>

/** Redirects this process's standard error into a temporary file while it lives;
    text() returns what was written so far. */
class StderrCapture
{
public:
    StderrCapture();
    ~StderrCapture();

    std::string text() const;

private:
    int savedDescriptor = -1;
    std::string path;
};
