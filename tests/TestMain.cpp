#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
    /** The plug-in keeps its settings under the user's home folder: every
        run of the tests gets a fresh, empty one, so no test ever reads or
        writes the real user's files, however the tests are started. */
    std::string makeFreshHome()
    {
        char pattern[] = "/tmp/qvkrt-test-home-XXXXXX";

        if (mkdtemp (pattern) == nullptr)
            std::abort();

        const std::string home (pattern);
        setenv ("HOME", home.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv ("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        return home;
    }
}

int main (int argc, char** argv)
{
    const auto home = makeFreshHome();

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    juce::File (home).deleteRecursively();
    return result;
}
