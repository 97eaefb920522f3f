#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

/** The plug-in keeps its settings under the user's home folder. A test or
    benchmark run gets a fresh, empty home (and XDG folders) for as long as
    this object lives, so it never reads or writes the real user's files,
    however it is started. */
class ScopedFreshHome
{
public:
    ScopedFreshHome()
    {
        char pattern[] = "/tmp/qvkrt-test-home-XXXXXX";

        if (mkdtemp (pattern) == nullptr)
            std::abort();

        home = pattern;
        setenv ("HOME", home.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv ("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    }

    ~ScopedFreshHome()
    {
        juce::File (home).deleteRecursively();
    }

private:
    std::string home;
};
