// The editor in a real window while a host thread plays the transport in real
// time: the step light walks only through the steps of the block that plays,
// the chain highlight follows the chain, and incoming notes flash the MIDI
// input light.

#include "EditorTestSupport.h"

#include "engine/ParamIndex.h"
#include "gui/DaRAR_GuiMain.h"
#include "gui/panels/BlockChainerPanel.h"
#include "gui/panels/GridPanel.h"
#include "gui/panels/SeqBlock.h"
#include "gui/panels/SettingPanel_Main.h"

#include <atomic>
#include <set>
#include <thread>

using namespace juce;
using namespace edtest;

namespace
{
/** Plays the processor at 120 bpm, in real time, on a thread of its own. */
class HostThread : private AudioPlayHead
{
public:
    explicit HostThread (DararAudioProcessor& p) : processor (p)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        processor.setPlayHead (this);
        thread = std::thread ([this] { run(); });
    }

    ~HostThread() override
    {
        stop = true;
        thread.join();
        processor.setPlayHead (nullptr);
    }

    /** A note-on for the next block. */
    void sendNote()   { notePending = true; }

    double beat() const   { return (double) samples.load() / sampleRate * 2.0; }

private:
    Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (true);
        info.setTimeInSamples (samples.load());
        info.setPpqPosition (beat());
        return info;
    }

    void run()
    {
        AudioBuffer<float> audio (2, blockSize);
        MidiBuffer midi;
        midi.ensureSize (8192);
        const auto begin = Time::getMillisecondCounterHiRes();

        while (! stop)
        {
            midi.clear();
            if (notePending.exchange (false))
                midi.addEvent (MidiMessage::noteOn (1, 64, (uint8) 100), 0);

            processor.processBlock (audio, midi);
            samples += blockSize;

            const auto wait = begin + (double) samples.load() / sampleRate * 1000.0 - Time::getMillisecondCounterHiRes();
            if (wait > 0)
                Thread::sleep ((int) wait);
        }
    }

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    DararAudioProcessor& processor;
    std::atomic<bool> stop { false }, notePending { false };
    std::atomic<int64> samples { 0 };
    std::thread thread;
};

class EditorPlayingInWindow : public EditorFixture
{
protected:
    void setStepCount (int block, int steps)
    {
        processor->setParamValueAt (ParamIndex::blockBase (block) + ParamIndex::seqSize, (float) (steps - 1) / 7.0f);
    }
};
} // namespace

TEST_F (EditorPlayingInWindow, StepLightAndChainHighlightFollowThePlayingBlock)
{
    if (skipWithoutDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    // Blocks of 8, 3 and 5 steps; the default chain of four positions plays
    // blocks 1, 2, 3, 1.
    const int steps[] { 8, 3, 5 };
    const int chain[] { 0, 1, 2, 0 };
    for (int b = 0; b < 3; ++b)
        setStepCount (b, steps[b]);

    openEditor (true);
    auto& grid = gui().getSettingsPanel()->getBlockChainerPanel().getGrid();
    ASSERT_TRUE (grid.isShowing());

    HostThread host (*processor);

    struct Seen { int block, step, chainStep; };
    std::vector<Seen> seen;
    int moreThanOneLit = 0;

    const auto end = Time::getMillisecondCounterHiRes() + 4200.0;   // eight beats and a bit
    while (Time::getMillisecondCounterHiRes() < end)
    {
        runMessageLoop (20);

        int litBlock = -1, litStep = -1, lit = 0;
        for (int b = 0; b < 3; ++b)
            if (const int s = gui().getBlockPanel (b)->getStepLed().getLitStep(); s >= 0)
            {
                ++lit;
                litBlock = b;
                litStep = s;

                // Only the steps the block has.
                EXPECT_LT (s, steps[b]) << "block " << b + 1 << " at beat " << host.beat();
            }

        moreThanOneLit += lit > 1 ? 1 : 0;
        if (lit == 1)
            seen.push_back ({ litBlock, litStep, grid.getHighlight().getLitStep() });
    }

    ASSERT_GT (seen.size(), 100u);

    // The highlighted chain position names the block whose light walks
    // (apart from the moment at a beat's change, when one timer is ahead).
    int agree = 0;
    std::set<int> chainSteps;
    std::set<int> stepsOfBlock[3];
    for (const auto& s : seen)
    {
        ASSERT_GE (s.chainStep, 0);
        ASSERT_LT (s.chainStep, 4);
        agree += chain[s.chainStep] == s.block ? 1 : 0;
        chainSteps.insert (s.chainStep);
        stepsOfBlock[s.block].insert (s.step);
    }

    EXPECT_GE (agree, (int) seen.size() * 85 / 100) << "of " << seen.size();
    EXPECT_EQ (chainSteps.size(), 4u);
    EXPECT_GE (stepsOfBlock[0].size(), 5u);     // the light walks
    EXPECT_GE (stepsOfBlock[1].size(), 2u);
    EXPECT_GE (stepsOfBlock[2].size(), 3u);
    EXPECT_LE (moreThanOneLit, 6);

    // An incoming note flashes the MIDI input light.
    const auto& led = gui().getMidiIndicator();
    ASSERT_TRUE (runMessageLoopUntil (500, [&] { return ! led.isLit(); }));
    host.sendNote();
    EXPECT_TRUE (runMessageLoopUntil (400, [&] { return led.isLit(); }));
    EXPECT_TRUE (runMessageLoopUntil (500, [&] { return ! led.isLit(); }));
}
