#include "support/StderrCapture.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

StderrCapture::StderrCapture()
{
    char name[] = "/tmp/orvelle-stderr-XXXXXX";
    const int descriptor = mkstemp (name);
    path = name;
    std::fflush (stderr);
    savedDescriptor = dup (STDERR_FILENO);
    dup2 (descriptor, STDERR_FILENO);
    close (descriptor);
}

StderrCapture::~StderrCapture()
{
    std::fflush (stderr);
    dup2 (savedDescriptor, STDERR_FILENO);
    close (savedDescriptor);
    unlink (path.c_str());
}

std::string StderrCapture::text() const
{
    std::fflush (stderr);
    std::ifstream in (path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}
