// The editor opened and closed many times while the host plays and
// automates: nothing may crash or stay behind. Under the address sanitizer
// and with JUCE's leak detector (debug builds) every leak is reported.

#include "StressSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace
{
using namespace stress;

TEST (EditorLifecycle, OpenAndCloseWhilePlaying)
{
    const auto& settings = Settings::get();
    std::mt19937 rng (settings.seed + 1);
    const bool inWindow = hasDisplay();

    std::cout << "editor: " << settings.editorCycles << " openings, seed " << settings.seed
              << (inWindow ? ", in a window" : ", no display: without a window") << std::endl;

    auto processor = std::make_unique<DararAudioProcessor>();
    const int componentsBefore = juce::Desktop::getInstance().getNumComponents();

    {
        HostAudioThread audio (*processor, rng());
        audio.keepPlaying = true;
        HostAutomationThread automation (*processor, rng());
        audio.start();
        automation.start();

        for (int i = 0; i < settings.editorCycles; ++i)
        {
            {
                HostedEditor editor (*processor, inWindow);
                ASSERT_EQ (processor->getActiveEditor(), &editor.get());

                if (inWindow)
                {
                    EXPECT_TRUE (editor.get().isShowing());
                }

                // Long enough for the first paint and a few panel timer ticks.
                runMessageLoop (std::uniform_int_distribution<int> (5, 60) (rng));
            }

            EXPECT_EQ (processor->getActiveEditor(), nullptr);
            runMessageLoop (std::uniform_int_distribution<int> (0, 5) (rng));
        }

        automation.stop();
        audio.stop();

        std::cout << "editor: " << audio.blocks.load() << " audio blocks, " << audio.noteOns.load()
                  << " notes, " << automation.changes.load() << " automated changes" << std::endl;

        // The automation mutes and unmutes, so notes are not counted here.
        EXPECT_GT (audio.blocks.load(), 0);
        EXPECT_EQ (audio.badEvents.load(), 0);
    }

    // Every window the editors opened is gone again.
    runMessageLoop (50);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), componentsBefore);

    processor.reset();
    runMessageLoop (20);
}
} // namespace
