// The block panel without a window: its layout, the step size reaching all
// six lanes and the highlight from every source of change, the playing-step
// highlight, the note names of the pitch lane and the block's button rows.

#include "editor/EditorTestSupport.h"

#include "engine/ParamIndex.h"
#include "gui/panels/SeqBlock.h"

#include <thread>

using namespace juce;
using namespace edtest;

namespace
{
// These sizes match a block panel inside the 954 x 702 editor, so panels tested without a window
// are laid out as they are in the editor.
constexpr int panelWidth = 219, panelHeight = 653;   // a block panel of the 954 x 702 editor

// Maps a step size from 1 to 8 onto the normalised parameter range. For example, size 3 gives 2/7
// ≈ 0.2857 and size 8 gives 1.0.
float sizeValue (int size)   { return (float) (size - 1) / 7.0f; }

/** Whether a component takes clicks itself, and whether its children may. */
std::pair<bool, bool> clicksTaken (const Component& c)
{
    bool self = false, children = false;
    // Both flags come back through out-parameters and are returned as a pair, so a single
    // EXPECT_EQ checks the component and its children together.
    c.getInterceptsMouseClicks (self, children);
    return { self, children };
}

// Builds two panels, for blocks 0 and 1, on the same processor's parameter state with no window.
// Their playing-step and playing-block callbacks read this fixture's fields, so a test steers the
// highlight just by assigning those fields.
class SeqBlockPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 2; ++i)
        {
            panels[(size_t) i] = std::make_unique<SeqBlock> (processor->getValueTreeState(), nullptr, i,
                                                              [this] { return playingStep; },
                                                              [this] { return playingBlock; },
                                                              rootValue, scaleValue, transpositionValue);
            panels[(size_t) i]->setSize (panelWidth, panelHeight);
        }

        // Lets updates queued on the message loop while the panels were built arrive before any
        // test reads them.
        runMessageLoop (30);
    }

    void TearDown() override
    {
        // The panels are destroyed before the processor whose parameter state they were built on,
        // so none of them outlives it.
        for (auto& p : panels)
            p.reset();

        processor.reset();
    }

    SeqBlock& panel (int i = 0)   { return *panels[(size_t) i]; }

    juce::RangedAudioParameter& param (int index)   { return *processor->getParameterAt (index); }

    /** The number of shown bars in each of the six lanes, top to bottom. */
    std::vector<int> shownBars (SeqBlock& p)
    {
        // Counts over the eight bar slots every lane has, whatever the current step size is.
        auto count = [] (auto&& isShown)
        {
            int n = 0;
            for (int i = 0; i < 8; ++i)
                n += isShown (i) ? 1 : 0;
            return n;
        };

        // Order is pitch lane, octave lane, then the normal lanes. The six-entry comparison in
        // expectStepsShown therefore needs exactly four normal lanes.
        std::vector<int> result { count ([&] (int i) { return p.getPitchLane().getBar (i).isVisible(); }),
                                  count ([&] (int i) { return p.getOctLane().getBar (i).isVisible(); }) };

        for (int k = 0; k < SeqBlock::numNormalLanes; ++k)
            result.push_back (count ([&] (int i) { return p.getNormalLane (k).getBar (i).isVisible(); }));

        return result;
    }

    /** The steps shown in every lane and the highlight follow size n. */
    void expectStepsShown (SeqBlock& p, int n)
    {
        EXPECT_EQ (shownBars (p), std::vector<int> (6, n));

        auto& pitch = p.getPitchLane();
        for (int i = 0; i < 8; ++i)
        {
            // Each step's note label and on/off button show exactly when its bar does, that is for
            // i < n.
            EXPECT_EQ (pitch.getNoteLabel (i).isVisible(), i < n) << i;
            EXPECT_EQ (pitch.getOnOffButton (i).isVisible(), i < n) << i;
        }

        auto& led = p.getStepLed();
        EXPECT_EQ (led.getStepCount(), n);
        // The highlight's columns copy the bars' width and x, so a lit column covers exactly the
        // bar of its step.
        EXPECT_EQ (led.getColumnWidth(), pitch.getBar (0).getWidth());

        for (int i = 0; i < n; ++i)
            EXPECT_EQ (led.getColumnX (i), pitch.getBar (i).getX()) << i;

        // The last shown bar ends near the right margin: the bars share the lane.
        EXPECT_GT (pitch.getBar (n - 1).getRight(), pitch.getWidth() - pitch.getWidth() / 8);
    }

    std::unique_ptr<DararAudioProcessor> processor { std::make_unique<DararAudioProcessor>() };
    // The root and scale start at 0 and the transposition at 12. The note-name tests change
    // rootValue and scaleValue directly.
    juce::Value rootValue { var (0) }, scaleValue { var (0) }, transpositionValue { var (12) };
    int playingStep = 0, playingBlock = 0;
    std::array<std::unique_ptr<SeqBlock>, 2> panels;
};
} // namespace

//==============================================================================
TEST_F (SeqBlockPanel, LaysOutEveryChildAsFractionsOfItsSize)
{
    // The 60 x 200 size is small enough to trigger the minimum-gap rule tested below.
    for (const auto size : { Rectangle<int> (0, 0, 219, 653), Rectangle<int> (0, 0, 244, 725), Rectangle<int> (0, 0, 60, 200) })
    {
        SCOPED_TRACE (size.toString());
        auto& p = panel();
        p.setSize (size.getWidth(), size.getHeight());
        const int W = p.getWidth(), H = p.getHeight();
        auto r = [] (double x) { return roundToInt (x); };

        const int computedGap = r (0.015 * W);
        // A computed gap under 3 becomes 2. With W = 219, 0.015 * 219 = 3.285 rounds to 3 and
        // stays 3. With W = 60, 0.9 rounds to 1 and is raised to 2.
        const int gap = computedGap < 3 ? 2 : computedGap;
        EXPECT_EQ (p.getDirectionButtons().getBounds(), Rectangle<int> (r (0.1392 * W), r (0.018 * H), r (0.36 * W), r (0.032 * H)));
        EXPECT_EQ (p.getStepSizeBox().getX() - p.getDirectionButtons().getRight(), gap);
        EXPECT_EQ (p.getShiftArrows().getX() - p.getStepSizeBox().getRight(), gap);
        EXPECT_GE (gap, 2);

        // With W = 219, L = round(4.38) = 4, so the lane is 211 pixels wide. With H = 653 the
        // spacing between lanes is round(4.70) = 5.
        const int L = r (0.02 * W);
        EXPECT_EQ (p.getPitchLane().getX(), L);
        EXPECT_EQ (p.getPitchLane().getWidth(), W - 2 * L);
        EXPECT_EQ (p.getPitchLane().getHeight(), r (0.165 * H));
        EXPECT_EQ (p.getOctLane().getY() - p.getPitchLane().getBottom(), r (0.0072 * H));

        const Component* lanes[] { &p.getOctLane(), &p.getNormalLane (0), &p.getNormalLane (1),
                                   &p.getNormalLane (2), &p.getNormalLane (3) };
        for (size_t i = 1; i < std::size (lanes); ++i)
        {
            EXPECT_EQ (lanes[i]->getY() - lanes[i - 1]->getBottom(), r (0.0072 * H));
            EXPECT_EQ (lanes[i]->getHeight(), r (0.13 * H));
        }

        // With H = 653 the highlight starts at y = round(116.23) = 116. Its height is 653 - 116 -
        // round(16.33) = 521.
        EXPECT_EQ (p.getStepLed().getBounds(), Rectangle<int> (L, r (0.178 * H), W - 2 * L, H - r (0.178 * H) - r (0.025 * H)));
        // With W = 219 the badge area is 219 - round(4.82) - round(194.69) = 219 - 5 - 195 = 19
        // pixels wide.
        EXPECT_EQ (p.getBadgeArea().getWidth(), W - r (0.022 * W) - r (0.889 * W));
    }
}

TEST_F (SeqBlockPanel, BuildsItsControlsWithTheirIdsAndBindings)
{
    // Block index 1 carries the number 2 in every component ID and in the size box's ID.
    auto& p = panel (1);
    EXPECT_TRUE (p.isOpaque());
    EXPECT_EQ (p.getStepSizeBox().getComponentID(), "stepsize_block2");
    EXPECT_EQ (p.getStepSizeBox().getNumItems(), 8);
    EXPECT_EQ (p.getStepSizeBox().getItemText (2), "Size 3");
    // Item IDs equal the sizes: item index 2 reads "Size 3". The default ID of 4 agrees with the
    // four steps expectStepsShown finds at start.
    EXPECT_EQ (p.getStepSizeBox().getSelectedId(), 4);   // the default size
    EXPECT_EQ (p.getShiftArrows().getButton (0).getComponentID(), "block2_arrow0");
    EXPECT_EQ (p.getShiftArrows().getButton (1).getButtonText(), ">");

    for (int k = 0; k < StepValueRndRstPanel::numColumns; ++k)
    {
        EXPECT_EQ (p.getRndRstPanel().getRandomButton (k).getComponentID(), "block2_rnd_msliderParam" + String (k));
        EXPECT_EQ (p.getRndRstPanel().getResetButton (k).getComponentID(), "block2_rst_msliderParam" + String (k));
    }

    // Children lie in creation order: the highlight on top, taking no clicks itself.
    EXPECT_EQ (p.getIndexOfChildComponent (&p.getStepLed()), p.getNumChildComponents() - 1);
    // The highlight stays last among the children, so it paints on top. It ignores clicks itself
    // while still letting its children take them.
    EXPECT_EQ (clicksTaken (p.getStepLed()), std::make_pair (false, true));

    // Bars hand the mouse to their lane.
    EXPECT_EQ (clicksTaken (p.getPitchLane().getBar (0)), std::make_pair (false, false));
    // The pitch bars reach 11 and the octave bars 4. A double-click on a normal-lane bar returns
    // 0.8, the same value the velocity reset writes.
    EXPECT_EQ (p.getPitchLane().getBar (3).getMaximum(), 11.0);
    EXPECT_EQ (p.getOctLane().getBar (3).getMaximum(), 4.0);
    EXPECT_NEAR (p.getNormalLane (0).getBar (0).getDoubleClickReturnValue(), 0.8, 1e-6);
}

TEST_F (SeqBlockPanel, StepSizeFromTheBoxOrTheHostReachesAllLanesAndTheHighlight)
{
    expectStepsShown (panel(), 4);

    // The box, as a click on an item does.
    panel().getStepSizeBox().setSelectedId (3);
    runMessageLoop (30);
    expectStepsShown (panel(), 3);
    // Choosing ID 3 writes the normalised value sizeValue(3) = 2/7 to the processor, not just to
    // the panel.
    EXPECT_FLOAT_EQ (processor->getParamValueAt (ParamIndex::seqSize), sizeValue (3));

    // Host automation.
    param (ParamIndex::seqSize).setValueNotifyingHost (sizeValue (8));
    runMessageLoop (30);
    expectStepsShown (panel(), 8);

    // A state load.
    auto state = processor->createStateXml();
    // "block1_seq_size" is the size of block index 0, so only panel 0 should change to 5.
    state->setAttribute ("block1_seq_size", sizeValue (5));
    processor->loadStateFromXml (state.get());
    runMessageLoop (30);
    expectStepsShown (panel(), 5);

    // Undo: the size goes back to what it was before the last transaction.
    processor->beginUndoTransaction();
    param (ParamIndex::seqSize).setValueNotifyingHost (sizeValue (2));
    runMessageLoop (200);
    expectStepsShown (panel(), 2);
    // Undo takes the size back from 2 to 5, the value set by the state load before the transaction
    // began. The box must show ID 5 again.
    ASSERT_TRUE (processor->undo());
    runMessageLoop (30);
    EXPECT_EQ (panel().getStepSizeBox().getSelectedId(), 5);
    expectStepsShown (panel(), 5);

    // The other panel keeps its own size.
    expectStepsShown (panel (1), 4);
}

TEST_F (SeqBlockPanel, HighlightLightsOnlyThePlayingStepOfThePlayingBlock)
{
    // Calls both timer callbacks directly, so each tick happens at a known moment without waiting
    // for the timer.
    auto tick = [this] { panel (0).timerCallback(); panel (1).timerCallback(); };
    auto& led0 = panel (0).getStepLed();
    auto& led1 = panel (1).getStepLed();

    playingBlock = 0;
    playingStep = 2;
    tick();
    EXPECT_EQ (led0.getLitStep(), 2);
    EXPECT_EQ (led1.getLitStep(), -1);
    // The lit area is a full-height column at the playing step's x, as wide as one column.
    EXPECT_EQ (led0.getLitArea(), Rectangle<int> (led0.getColumnX (2), 0, led0.getColumnWidth(), led0.getHeight()));
    EXPECT_TRUE (led1.getLitArea().isEmpty());

    // Steps 8 and above are remembered, never lit.
    playingStep = 8;
    // Step 8 lies past the eight columns 0 to 7. It is recorded as the last shown step, but the
    // highlight keeps step 2.
    tick();
    EXPECT_EQ (panel (0).getLastShownStep(), 8);
    EXPECT_EQ (led0.getLitStep(), 2);

    // The chainer moves on: block 1 goes dark at the next tick, block 2 lights.
    playingBlock = 1;
    playingStep = 0;
    tick();
    EXPECT_EQ (led0.getLitStep(), -1);
    EXPECT_EQ (led1.getLitStep(), 0);

    // And through the panel's own timer.
    playingStep = 3;
    // No manual tick here: only the panel's own timer can bring step 3 into view.
    ASSERT_TRUE (runMessageLoopUntil (500, [&] { return led1.getLitStep() == 3; }));
    EXPECT_EQ (led0.getLitStep(), -1);
}

TEST_F (SeqBlockPanel, NoteNamesFollowPitchRootAndScale)
{
    auto& lane = panel().getPitchLane();
    daRAR_NoteDispLabel names;
    auto shown = [&] (int step) { return names.getDisplayText (lane.getNoteLabel (step)); };

    // Bar values are steps of 1/11, so these set pitch 4 on step 0 and pitch 1 on step 1.
    processor->setParamValueAt (ParamIndex::stepParam (0, ParamIndex::pitch, 0), 4.0f / 11.0f);
    processor->setParamValueAt (ParamIndex::stepParam (0, ParamIndex::pitch, 1), 1.0f / 11.0f);
    rootValue = 2;
    scaleValue = 1;   // Major: 4 stays 4, 1 becomes 0
    // Waits because the change to rootValue and scaleValue reaches the labels through the message
    // loop.
    ASSERT_TRUE (runMessageLoopUntil (500, [&] { return shown (0) == "F#"; }));
    EXPECT_EQ (shown (1), "D");

    // A new scale renames every label although no bar moved.
    scaleValue = 2;   // Natural Minor: 4 becomes 3, 0 stays 0
    ASSERT_TRUE (runMessageLoopUntil (500, [&] { return shown (0) == "F"; }));
    EXPECT_EQ (shown (1), "D");

    // Steps 2 to 7 keep pitch 0, which stays 0 under this scale and so shows the same name as step
    // 1.
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ (shown (i), "D") << i;
}

TEST_F (SeqBlockPanel, NoteNamesFollowTheProcessorsRootAndScale)
{
    // The panel in the editor listens to the processor's mirrors of "krt_root" and "krt_scale".
    SeqBlock p (processor->getValueTreeState(), nullptr, 2, [] { return 0; }, [] { return 0; },
                processor->getRootValue(), processor->getScaleValue(), processor->getTranspositionValue());
    p.setSize (panelWidth, panelHeight);
    daRAR_NoteDispLabel names;

    processor->setParamValueAt (ParamIndex::stepParam (2, ParamIndex::pitch, 3), 4.0f / 11.0f);
    // The normalised values 2/12 and 1/22 select root 2 and scale 1, the same pair that gave "F#"
    // for pitch 4 in the previous test.
    processor->setParamValueAt (ParamIndex::root, 2.0f / 12.0f);
    processor->setParamValueAt (ParamIndex::scale, 1.0f / 22.0f);

    EXPECT_TRUE (runMessageLoopUntil (1000, [&] { return names.getDisplayText (p.getPitchLane().getNoteLabel (3)) == "F#"; }));
}

TEST_F (SeqBlockPanel, SnapshotAndDirectionRowsShowTheirParameter)
{
    auto& snapshots = panel().getSnapshotButtons();
    auto& directions = panel().getDirectionButtons();

    // Returns the indices of the toggled buttons in order, so the check also fails if more than
    // one button is lit.
    auto litButtons = [] (auto& row, int count)
    {
        std::vector<int> lit;
        for (int i = 0; i < count; ++i)
            if (row.getButton (i).getToggleState())
                lit.push_back (i);
        return lit;
    };

    ASSERT_TRUE (runMessageLoopUntil (500, [&] { return litButtons (snapshots, 8) == std::vector<int> { 0 }; }));
    ASSERT_TRUE (runMessageLoopUntil (500, [&] { return litButtons (directions, 3) == std::vector<int> { 0 }; }));

    // 5/7 selects snapshot 5. With three directions, 1.0 selects the last one, index 2.
    param (ParamIndex::seqSnapshot).setValueNotifyingHost (5.0f / 7.0f);
    param (ParamIndex::seqDir).setValueNotifyingHost (1.0f);
    EXPECT_TRUE (runMessageLoopUntil (200, [&] { return litButtons (snapshots, 8) == std::vector<int> { 5 }; }));
    EXPECT_TRUE (runMessageLoopUntil (200, [&] { return litButtons (directions, 3) == std::vector<int> { 2 }; }));

    // The buttons only show: the slider over the row takes the mouse.
    EXPECT_EQ (clicksTaken (snapshots.getButton (0)), std::make_pair (false, false));
    // The slider is the last child, above the buttons, and covers the whole row, so every click on
    // the row reaches it.
    EXPECT_EQ (snapshots.getIndexOfChildComponent (&snapshots.getSlider()), snapshots.getNumChildComponents() - 1);
    EXPECT_EQ (snapshots.getSlider().getBounds(), snapshots.getLocalBounds());
    EXPECT_EQ (directions.getSlider().getName(), "SeqDir");
}

TEST_F (SeqBlockPanel, ButtonRowsAreLaidOutEdgeToEdge)
{
    auto& p = panel();
    const int W = p.getSnapshotButtons().getWidth();
    const int c = roundToInt (0.015 * W);
    // The row's width, minus seven gaps and one pixel, is divided by eight and truncated. For
    // example, W = 200 gives c = 3 and w = 22, so button 7 starts at 1 + 7 * 25 = 176 and ends at
    // 198.
    const int w = (int) ((float) (W - 7 * c - 1) * 0.125f);

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (p.getSnapshotButtons().getButton (i).getBounds(),
                   Rectangle<int> (1 + i * (w + c), 0, w, p.getSnapshotButtons().getHeight())) << i;

    auto& grid = p.getRndRstPanel();
    const int GW = grid.getWidth(), GH = grid.getHeight();
    const int gc = roundToInt (0.033 * GW);
    // The grid has seven columns and six gaps. Its column width uses this fixed factor and is
    // truncated the same way as the snapshot row's.
    const int gw = (int) ((float) (GW - 6 * gc - 1) * 0.14275815f);

    for (int k = 0; k < 7; ++k)
    {
        EXPECT_EQ (grid.getRandomButton (k).getX(), 1 + k * (gw + gc));
        // Reset buttons start below the random row, at the rounded 0.465 H plus the rounded 0.06
        // H.
        EXPECT_EQ (grid.getResetButton (k).getY(), roundToInt (0.465 * GH) + roundToInt (0.06 * GH));
        EXPECT_LE (grid.getRandomButton (k).getRight(), GW);
    }
}

TEST_F (SeqBlockPanel, ControlsFollowPlainParameterChangesFromAnyThread)
{
    auto& p = panel();
    auto bar = [&] (int lane, int step) -> double
    {
        switch (lane)
        {
            case ParamIndex::pitch: return p.getPitchLane().getBar (step).getValue();
            // The on/off state is read as 1 or 0 so it can be compared with the stored parameter
            // value. The normal lanes are numbered from velocity.
            case ParamIndex::onoff: return p.getPitchLane().getOnOffButton (step).getToggleState() ? 1.0 : 0.0;
            case ParamIndex::oct:   return p.getOctLane().getBar (step).getValue();
            default:                return p.getNormalLane (lane - ParamIndex::velo).getBar (step).getValue();
        }
    };

    // The lane operations set values without telling the host; the bars still follow.
    for (int s = 0; s < 4; ++s)
        processor->setParamValueAt (ParamIndex::stepParam (0, ParamIndex::pitch, s), (float) (s + 1) / 11.0f);

    // This rotates the four used pitch steps right by one. Values 1, 2, 3, 4 become 4, 1, 2, 3,
    // and the bars follow at once without a message-loop round.
    processor->shiftSeqBlockSteps (1, 1);
    EXPECT_EQ (bar (ParamIndex::pitch, 0), 4.0);
    EXPECT_EQ (bar (ParamIndex::pitch, 1), 1.0);

    processor->rndRstSeqBlockLane (1, 6, 0);   // on/off: random on or off

    // The values are random, so each button is compared with what the processor stored rather than
    // with a fixed value.
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ (bar (ParamIndex::onoff, s), (double) processor->getParamValueAt (ParamIndex::stepParam (0, ParamIndex::onoff, s)));

    processor->rndRstSeqBlockLane (1, 2, 1);   // velocity reset
    EXPECT_NEAR (bar (ParamIndex::velo, 2), 0.8, 1.0e-6);

    // A snapshot recall brings the recalled values into every lane.
    processor->setParamValueAt (ParamIndex::stepParam (0, ParamIndex::gate, 1), 0.25f);
    // Recalling snapshot 3 shows that snapshot's gate value, 0.5. Going back to snapshot 0 brings
    // back the 0.25 written just before.
    processor->setParamValueAt (ParamIndex::seqSnapshot, 3.0f / 7.0f);
    EXPECT_NEAR (bar (ParamIndex::gate, 1), 0.5, 1.0e-6);
    processor->setParamValueAt (ParamIndex::seqSnapshot, 0.0f);
    EXPECT_NEAR (bar (ParamIndex::gate, 1), 0.25, 1.0e-6);

    // From another thread (a host restoring state on its own thread): shown
    // by the next message-loop round.
    std::thread other ([&] { processor->setParamValueAt (ParamIndex::stepParam (0, ParamIndex::oct, 3), 1.0f); });
    // The join ensures the write has finished. The bar can still only change during a later
    // message-loop round, hence the wait.
    other.join();
    // The octave bar's maximum is 4, so the normalised value 1.0 shows as 4.0.
    EXPECT_TRUE (runMessageLoopUntil (500, [&] { return bar (ParamIndex::oct, 3) == 4.0; }));
}
