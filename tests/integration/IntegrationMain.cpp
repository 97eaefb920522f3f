// The integration tests run the real host on the real plug-ins, which read
// and write per-user files (settings, LV2 resources). Everything they run gets
// a home of its own, so the tests never touch the user's files.

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const auto home = juce::File::createTempFile ("qvkrt-integration-home");
    home.createDirectory();

    const auto set = [] (const char* name, const juce::File& dir)
    {
        dir.createDirectory();
        setenv (name, dir.getFullPathName().toRawUTF8(), 1);
    };

    set ("HOME", home);
    set ("XDG_CONFIG_HOME", home.getChildFile (".config"));
    set ("XDG_DATA_HOME", home.getChildFile (".local/share"));
    set ("XDG_CACHE_HOME", home.getChildFile (".cache"));
    set ("XDG_STATE_HOME", home.getChildFile (".local/state"));
    set ("TMPDIR", home.getChildFile ("tmp"));
    // Only the plug-in under test is on the LV2 search path.
    set ("LV2_PATH", juce::File (QVKRT_LV2_BUNDLE_DIR).getParentDirectory());

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();

   #ifdef QVKRT_EXIT_CODE_WHEN_ALL_SKIPPED
    // A run in which every test skipped (what it needs cannot run on this
    // machine) tells CTest so by its exit code.
    const auto* unit = ::testing::UnitTest::GetInstance();

    if (result == 0 && unit->test_to_run_count() > 0 && unit->skipped_test_count() == unit->test_to_run_count())
        return QVKRT_EXIT_CODE_WHEN_ALL_SKIPPED;
   #endif

    return result;
}
