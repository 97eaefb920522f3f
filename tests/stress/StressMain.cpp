#include "StressSupport.h"

#include "../FreshHome.h"
#include "tools/common/BareXServerAtoms.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    const ScopedFreshHome home;

    // Before JUCE connects to a bare X server (xvfb-run), which has no window manager.
    createWindowManagerAtomsOnBareXServer();

    stress::Settings::get().parse (argc, argv);
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
