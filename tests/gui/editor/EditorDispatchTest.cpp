// The editor's button and combo-box dispatch: every component ID reaches its
// processor operation, and only that one.

#include "EditorTestSupport.h"

#include "engine/ParamIndex.h"

#include <array>
#include <cmath>

using namespace juce;
using namespace edtest;

namespace
{
// Blocks are numbered from 0 here but from 1 in component IDs, so the tests build IDs from block
// and index parameters with block - 1.
constexpr int numBlocks = ParamIndex::numBlocksWithParams;
constexpr int numSteps = ParamIndex::numStepsPerBlock;
// Reset, randomise and shift act only on the first usedSteps steps of a lane. Steps from usedSteps
// to numSteps - 1 must keep their values, and the fromStep tables below hold exactly this many
// entries.
constexpr int usedSteps = 4;   // the default step size

class EditorDispatch : public EditorFixture
{
protected:
    // openEditor (false) is enough for dispatch. Tests that need a display call openEditor (true)
    // after skipWithoutDisplay.
    void SetUp() override   { openEditor (false); }

    /** Moves every step of every block away from its default. */
    void fillStepsAwayFromDefaults()
    {
        // Flips each step to the opposite end: a default of 0.5 or more becomes 0.0, and anything
        // lower becomes 1.0. Every step parameter then differs from its default, so a reset must
        // change all the used steps it covers.
        for (int b = 0; b < numBlocks; ++b)
            for (int lane = 0; lane < ParamIndex::numLanes; ++lane)
                for (int s = 0; s < numSteps; ++s)
                {
                    const int i = ParamIndex::stepParam (b, lane, s);
                    processor->setParamValueAt (i, processor->getParamDefaultAt (i) >= 0.5f ? 0.0f : 1.0f);
                }
    }

    // Reads every parameter in index order, so a position in the vector is the parameter index
    // that changed() reports.
    std::vector<float> allValues()
    {
        std::vector<float> v;

        for (int i = 0; i < ParamIndex::numParams; ++i)
            v.push_back (value (i));

        return v;
    }

    /** Indices whose value differs between two readings. */
    static std::vector<int> changed (const std::vector<float>& before, const std::vector<float>& after)
    {
        std::vector<int> result;

        // Compares with exact float equality over before's length, so both readings must come from
        // allValues(). Indices come out in ascending order, which is why the expected lists are
        // built in ascending order before EXPECT_EQ.
        for (size_t i = 0; i < before.size(); ++i)
            if (before[i] != after[i])
                result.push_back ((int) i);

        return result;
    }

    /** Clicks until something changes (random draws may land on the old value). */
    std::vector<int> clickUntilChanged (const String& id)
    {
        // Every attempt is compared with this first reading, so changes left by earlier clicks
        // count too. After 12 clicks with no difference, the empty result makes the caller's
        // ASSERT_FALSE fail.
        const auto before = allValues();

        for (int attempt = 0; attempt < 12; ++attempt)
        {
            click (id);
            auto diff = changed (before, allValues());

            if (! diff.empty())
                return diff;
        }

        return {};
    }
};
} // namespace

TEST_F (EditorDispatch, RowResetButtonsResetTheUsedStepsOfTheirBlocksRowOnly)
{
    for (int block = 1; block <= numBlocks; ++block)
        for (int row = 0; row < ParamIndex::numLanes; ++row)
        {
            const auto id = "block" + String (block) + "_rst_msliderParam" + String (row);
            SCOPED_TRACE (id);
            // Refilled on every pass because the previous pass reset one row back to its defaults.
            fillStepsAwayFromDefaults();
            const auto before = allValues();

            click (id);

            // The rows on screen are in parameter lane order: row 1 is on/off.
            std::vector<int> expected;
            for (int s = 0; s < usedSteps; ++s)
                expected.push_back (ParamIndex::stepParam (block - 1, row, s));

            // The change list must equal expected exactly: the used steps of this one row changed,
            // and no other parameter of any block did.
            EXPECT_EQ (changed (before, allValues()), expected);

            for (int i : expected)
                EXPECT_EQ (value (i), processor->getParamDefaultAt (i));
        }
}

TEST_F (EditorDispatch, RowRandomButtonsChangeOnlyTheUsedStepsOfTheirBlocksRow)
{
    for (int block = 1; block <= numBlocks; ++block)
        for (int row = 0; row < ParamIndex::numLanes; ++row)
        {
            const auto id = "block" + String (block) + "_rnd_msliderParam" + String (row);
            SCOPED_TRACE (id);
            fillStepsAwayFromDefaults();

            // Random draws can leave steps unchanged, so any non-empty subset passes and only
            // where each change lies is checked.
            const auto diff = clickUntilChanged (id);
            ASSERT_FALSE (diff.empty());

            for (int i : diff)
            {
                EXPECT_EQ (ParamIndex::blockOf (i), block - 1);
                // The decoding assumes the layout blockBase + firstStep + lane * numSteps + step.
                // For row 2, step 3 the offset is 2 * numSteps + 3, so the quotient 2 names the
                // row and the remainder 3 must be below usedSteps.
                const int offset = i - ParamIndex::blockBase (block - 1) - ParamIndex::firstStep;
                EXPECT_EQ (offset / numSteps, row);
                EXPECT_LT (offset % numSteps, usedSteps);
            }
        }
}

TEST_F (EditorDispatch, RandomiseWithANarrowRangeWalksAroundTheCurrentValue)
{
    // Range 0.5 gives a spread of 0.25 around each step's value.
    processor->setParamValueAt (ParamIndex::rndRangeVelo, 0.5f);

    // Twenty rounds sample the random spread repeatedly. The velo steps go back to 0.5 each round
    // so every draw is measured from the same centre, and the 1e-6 absorbs float rounding at the
    // edge of the 0.25 band.
    for (int round = 0; round < 20; ++round)
    {
        for (int s = 0; s < numSteps; ++s)
            processor->setParamValueAt (ParamIndex::stepParam (0, ParamIndex::velo, s), 0.5f);

        click ("block1_rnd_msliderParam3");

        for (int s = 0; s < usedSteps; ++s)
            EXPECT_LE (std::abs (value (ParamIndex::stepParam (0, ParamIndex::velo, s)) - 0.5f), 0.25f + 1e-6f);
    }
}

TEST_F (EditorDispatch, ShiftArrowsRotateTheUsedStepsOfEveryLane)
{
    // fromStep[s] names the original step that must end up in step s. Arrow1's { 3, 0, 1, 2 }
    // moves each used step one place later, with step 3 wrapping to step 0; arrow0 moves them one
    // place earlier.
    const struct { const char* id; int block; std::array<int, usedSteps> fromStep; } cases[] = {
        { "block1_arrow1", 0, { 3, 0, 1, 2 } },
        { "block2_arrow1", 1, { 3, 0, 1, 2 } },
        { "block3_arrow0", 2, { 1, 2, 3, 0 } },
        { "block1_arrow0", 0, { 1, 2, 3, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);

        // Pitch s and octave s mod 5 in step s: every step tells where it came from.
        auto pitch = [&] (int s) { return ParamIndex::stepParam (c.block, ParamIndex::pitch, s); };
        auto oct = [&] (int s) { return ParamIndex::stepParam (c.block, ParamIndex::oct, s); };

        // Values are rewritten for each case, so the two block-1 cases do not see each other's
        // rotation.
        for (int s = 0; s < numSteps; ++s)
        {
            // Step 7, for example, gets pitch 7/11 and octave 2/4. Both lanes must then move
            // together under the same rotation.
            processor->setParamValueAt (pitch (s), (float) s / 11.0f);
            processor->setParamValueAt (oct (s), (float) (s % 5) / 4.0f);
        }

        click (c.id);

        for (int s = 0; s < numSteps; ++s)
        {
            const int from = s < usedSteps ? c.fromStep[(size_t) s] : s;
            EXPECT_FLOAT_EQ (value (pitch (s)), (float) from / 11.0f) << "step " << s;
            EXPECT_FLOAT_EQ (value (oct (s)), (float) (from % 5) / 4.0f) << "step " << s;
        }
    }
}

TEST_F (EditorDispatch, ParameterRowButtonsActOnAllThreeBlocks)
{
    for (int row = 0; row < ParamIndex::numLanes; ++row)
    {
        SCOPED_TRACE (row);
        fillStepsAwayFromDefaults();
        const auto before = allValues();
        click ("rst_param" + String (row));

        // Built in block-major order, the order changed() must report for EXPECT_EQ to pass: the
        // used steps of this row in each block, and nothing else.
        std::vector<int> expected;
        for (int b = 0; b < numBlocks; ++b)
            for (int s = 0; s < usedSteps; ++s)
                expected.push_back (ParamIndex::stepParam (b, row, s));

        EXPECT_EQ (changed (before, allValues()), expected);

        fillStepsAwayFromDefaults();
        const auto diff = clickUntilChanged ("rnd_param" + String (row));
        ASSERT_FALSE (diff.empty());

        for (int i : diff)
            EXPECT_EQ ((i - ParamIndex::blockBase (ParamIndex::blockOf (i)) - ParamIndex::firstStep) / numSteps, row);
    }
}

TEST_F (EditorDispatch, ParameterRowButtonsDoNothingWhileTheSecondBlockWindowIsChosen)
{
    // With blockWindow at 1.0, neither a reset button (row 0) nor a randomise button (row 4) may
    // change any parameter.
    processor->setParamValueAt (ParamIndex::blockWindow, 1.0f);
    fillStepsAwayFromDefaults();
    const auto before = allValues();

    click ("rst_param0");
    click ("rnd_param4");

    EXPECT_TRUE (changed (before, allValues()).empty());
}

TEST_F (EditorDispatch, ChainerButtonsResetAndRandomiseTheSixteenChainSteps)
{
    // Every chain step is set to 1.0 before the reset, which must then leave each one exactly at
    // its default.
    for (int k = 0; k < ParamIndex::numChainSteps; ++k)
        processor->setParamValueAt (ParamIndex::chainerFirstStep + k, 1.0f);

    click ("rst_blockchainer");

    for (int k = 0; k < ParamIndex::numChainSteps; ++k)
        EXPECT_EQ (value (ParamIndex::chainerFirstStep + k), processor->getParamDefaultAt (ParamIndex::chainerFirstStep + k));

    const auto diff = clickUntilChanged ("rnd_blockchainer");
    ASSERT_FALSE (diff.empty());

    for (int i : diff)
        EXPECT_TRUE (i >= ParamIndex::chainerFirstStep && i < ParamIndex::chainerFirstStep + ParamIndex::numChainSteps);
}

TEST_F (EditorDispatch, PasteButtonsCopySnapshotsWithTheChosenSelections)
{
    // Block 1's step 1 pitch is copied from its selected snapshot 1 into block 2's snapshot 1.
    processor->setParamValueAt (ParamIndex::stepParam (0, ParamIndex::pitch, 0), 7.0f / 11.0f);
    // Item IDs are one above the stored selections, as the combo-box test shows with item 3 giving
    // copyFromBlock 2.
    choose ("seqblock_copyfrom_block", 2);
    choose ("seqblock_copyfrom_snap", 2);
    choose ("seqblock_pasteto_block", 3);
    choose ("seqblock_pasteto_snap", 2);

    click ("seqblock_snapcopypaste_push");
    EXPECT_FLOAT_EQ (value (ParamIndex::stepParam (1, ParamIndex::pitch, 0)), 7.0f / 11.0f);

    // Chain snapshot 1 into snapshot 2, which the chain then recalls.
    processor->setParamValueAt (ParamIndex::chainerFirstStep, 5.0f / 7.0f);
    choose ("blockchainer_copyfrom", 2);
    choose ("blockchainer_pasteto", 3);
    click ("blockchainer_snapcopypaste_push");
    processor->setParamValueAt (ParamIndex::chainerSnapshot, 1.0f / 7.0f);
    EXPECT_FLOAT_EQ (value (ParamIndex::chainerFirstStep), 5.0f / 7.0f);
}

TEST_F (EditorDispatch, ComboBoxesSetTheSelectionsAndSettings)
{
    struct Case
    {
        const char* id;
        int itemId;
        std::function<int (DararAudioProcessor&)> read;
        int expected;
    };

    // Cases run in order and share processor state. The second blockchainer_copyfrom and
    // blockchainer_pasteto cases expect the selection set by the case before them (8 and 9) to
    // survive their out-of-range item.
    const Case cases[] = {
        { "seqblock_copyfrom_block", 3, [] (auto& p) { return p.copyFromBlock; }, 2 },
        { "seqblock_copyfrom_snap", 9, [] (auto& p) { return p.copyFromSnap; }, 8 },
        { "seqblock_pasteto_block", 4, [] (auto& p) { return p.pasteToBlock; }, 3 },
        { "seqblock_pasteto_snap", 10, [] (auto& p) { return p.pasteToSnap; }, 9 },
        { "blockchainer_copyfrom", 9, [] (auto& p) { return p.chainCopyFrom; }, 8 },
        { "blockchainer_copyfrom", 10, [] (auto& p) { return p.chainCopyFrom; }, 8 },   // value 9 is ignored
        { "blockchainer_pasteto", 10, [] (auto& p) { return p.chainPasteTo; }, 9 },
        { "blockchainer_pasteto", 11, [] (auto& p) { return p.chainPasteTo; }, 9 },     // value 10 is ignored
        { "basemidinote", 5, [] (auto& p) { return p.getBaseNote(); }, 60 },
        { "midioutch", 7, [] (auto& p) { return p.getOutputChannelChoice(); }, 7 },
        { "miditransp_assignmenu", 3, [] (auto& p) { return p.getTranspositionCentreKey(); }, 24 },
        { "miditransp_assignmenu", 3, [] (auto& p) { return (int) p.isTranspositionEnabled(); }, 1 },
        { "miditransp_assignmenu", 1, [] (auto& p) { return p.getTranspositionCentreKey(); }, 0 },
        { "miditransp_assignmenu", 1, [] (auto& p) { return (int) p.isTranspositionEnabled(); }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (String (c.id) + " item " + String (c.itemId));
        choose (c.id, c.itemId);
        EXPECT_EQ (c.read (*processor), c.expected);
    }

    // The settings choices reach the settings file.
    const auto settings = XmlDocument::parse (processor->getSettingsFile());
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getIntAttribute ("basemidinote"), 60);
    EXPECT_EQ (settings->getIntAttribute ("midioutch"), 7);
    EXPECT_EQ (settings->getIntAttribute ("midisettings_transpassignednote"), 0);
}

TEST_F (EditorDispatch, UndoAndRedoButtonsStepThroughTheHistory)
{
    const int i = ParamIndex::stepParam (0, ParamIndex::pitch, 2);
    // The message loop runs for 700 ms before each round of undo clicks, so whatever the editor
    // has queued is processed before the history is exercised.
    runMessageLoop (700);

    click ("undo");   // nothing to undo: nothing happens
    // The step starts at 0.0, and an undo with nothing in the history must leave it there.
    EXPECT_EQ (value (i), 0.0f);

    processor->setParamValueAt (i, 4.0f / 11.0f);
    runMessageLoop (700);

    click ("undo");
    EXPECT_EQ (value (i), 0.0f);
    click ("redo");
    EXPECT_FLOAT_EQ (value (i), 4.0f / 11.0f);
    click ("redo");   // nothing more to redo
    EXPECT_FLOAT_EQ (value (i), 4.0f / 11.0f);
}

TEST_F (EditorDispatch, UnknownAndMalformedIdsDoNothing)
{
    fillStepsAwayFromDefaults();
    const auto before = allValues();

    // Each ID misses a valid form in one way: block out of range, row out of range, missing row,
    // padded row, unknown row button, unknown arrow, display text, or a bare prefix. All are
    // compared with the same single reading.
    for (const char* id : { "", "block4_rst_msliderParam0", "block1_rst_msliderParam7", "block1_rst_msliderParam",
                            "block1_rst_msliderParam00", "rst_param9", "block1_arrow2", "Free version", "blockchainer" })
    {
        SCOPED_TRACE (id);
        click (id);
        EXPECT_TRUE (changed (before, allValues()).empty());
    }
}
