/*
 * Swaps an environment variable for the object's lifetime and puts back whatever it held before,
 * or removes it if it was unset.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

/** Sets (or, with no value, removes) an environment variable while it lives. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* variableName, const std::optional<std::string>& value) : name (variableName)
    {
        /* The old value is copied before it changes, because getenv's pointer may not survive
           setenv. */
        if (const char* old = std::getenv (name))
            previous = old;

        if (value)
            setenv (name, value->c_str(), 1);
        else
            unsetenv (name);
    }

    ~ScopedEnvironment()
    {
        if (previous)
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

private:
    /* Only the pointer is kept, so the name's storage must outlive this object. */
    const char* name;
    std::optional<std::string> previous;
};
