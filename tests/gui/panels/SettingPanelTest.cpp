// The settings column and the parameter-row buttons inside the real editor:
// placement, the tabs and the tab kept by the processor, the block window
// selector, the row buttons acting on all three blocks, and real pointer
// presses on the chain grid and its button rows.

#include "editor/EditorTestSupport.h"

#include "engine/ParamIndex.h"
#include "gui/panels/ParamRow_RndRstButton.h"
#include "gui/panels/SettingPanel_Main.h"

#include <set>

using namespace juce;
using namespace edtest;

namespace
{
// Steps at index usedSteps and above are outside the used range: the row-button test expects a
// random press to leave them unchanged and a reset press to leave them at the 0 that fillLane
// wrote.
constexpr int usedSteps = 4;   // the default block size

// Fixture that opens the editor before each test and reads or writes one parameter lane across
// every block and step straight through the processor.
class SettingPanel : public EditorFixture
{
protected:
    // The false form is the one used without a display; SettingPanelInWindow replaces this so its
    // tests can skip before opening with true.
    void SetUp() override   { openEditor (false); }

    SettingPanel_Main& settings()   { return *gui().getSettingsPanel(); }

    /** Every step value of a lane in all three blocks. */
    std::vector<float> lane (int parameterLane)
    {
        // Values are pushed block by block, then step by step, so index i is block i /
        // numStepsPerBlock and step i % numStepsPerBlock; the row-button test decodes indices this
        // way.
        std::vector<float> v;

        for (int b = 0; b < ParamIndex::numBlocksWithParams; ++b)
            for (int s = 0; s < ParamIndex::numStepsPerBlock; ++s)
                v.push_back (value (ParamIndex::stepParam (b, parameterLane, s)));

        return v;
    }

    // Gives every block and step of the lane the same known value, so a later press shows up as a
    // difference against it.
    void fillLane (int parameterLane, float v)
    {
        for (int b = 0; b < ParamIndex::numBlocksWithParams; ++b)
            for (int s = 0; s < ParamIndex::numStepsPerBlock; ++s)
                processor->setParamValueAt (ParamIndex::stepParam (b, parameterLane, s), v);
    }

    /** A real click: the button's own press, delivered through its listeners. */
    static void clickButton (Button& button)
    {
        // JUCE's triggerClick delivers the click through a posted message rather than at once, so
        // the loop below must run before the result can be read.
        button.triggerClick();
        runMessageLoop (20);
    }
};

// Fixture for tests that need a real window: SetUp opens nothing, so each test can check for a
// display first and open the editor itself.
class SettingPanelInWindow : public SettingPanel
{
protected:
    void SetUp() override {}

    // Reads the parameter's raw value rather than a normalised one, so the chain steps compare
    // against whole block numbers such as 0.0 or 2.0.
    float raw (const String& id)   { return processor->getValueTreeState().getRawParameterValue (id)->load(); }
};

// Expands to a skip with a message whenever skipWithoutDisplay reports that no display is
// available.
#define SKIP_WITHOUT_DISPLAY() \
    if (skipWithoutDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)"
} // namespace

TEST_F (SettingPanel, TakesItsPlacesInTheMainGui)
{
    // A fixed editor size makes the bounds comparable with the layout that the main GUI holds for
    // that size.
    editor().setSize (954, 702);
    const auto& layout = gui().getLayout();

    EXPECT_EQ (settings().getBounds(), layout.settingsPanel);

    for (int row = 0; row < ParamRow_RndRstButton::numRows; ++row)
    {
        auto* rowButtons = gui().getParamRowButton (row);
        ASSERT_NE (rowButtons, nullptr);
        EXPECT_EQ (rowButtons->getBounds(), layout.paramRowButtons[(size_t) row]);
        EXPECT_EQ (rowButtons->getRandomButton().getComponentID(), "rnd_param" + String (row));
        EXPECT_EQ (rowButtons->getResetButton().getComponentID(), "rst_param" + String (row));
        EXPECT_EQ (rowButtons->getRandomButton().getButtonText(), "R");
        EXPECT_EQ (rowButtons->getResetButton().getButtonText(), "C");
        // The random button must end above the top of the reset button, with no overlap between
        // the two.
        EXPECT_LT (rowButtons->getRandomButton().getBottom(), rowButtons->getResetButton().getY());
    }

    // The tabs fill the lower part of the column, their bar at the bottom.
    auto& tabs = settings().getTabs();
    // Worked example for H = 600: top 383 (0.638 * 600 = 382.8), bottom 599 (598.8), so the height
    // is 216 and the tab bar depth is 20 (19.8).
    const int H = settings().getHeight();
    EXPECT_EQ (tabs.getBounds(), Rectangle<int> (0, roundToInt (0.638 * H), settings().getWidth(),
                                                 roundToInt (0.998 * H) - roundToInt (0.638 * H)));
    EXPECT_EQ (tabs.getOrientation(), TabbedButtonBar::TabsAtBottom);
    EXPECT_EQ (tabs.getTabBarDepth(), roundToInt (0.033 * H));
    EXPECT_EQ (tabs.getTabNames(), StringArray ({ "Block Chainer", "Copy/Paste", "Setting" }));
    EXPECT_EQ (tabs.getTabContentComponent (0), &settings().getBlockChainerPanel());
    EXPECT_EQ (tabs.getTabContentComponent (1), &settings().getCopyPastePanel());
    EXPECT_EQ (tabs.getTabContentComponent (2), &settings().getVariousSettingsPanel());

    // The play panels stack in the upper part without overlapping.
    const Component* stack[] { &settings().getGoctSwingPanel(), &settings().getTranspPanel(),
                               &settings().getRndRangePanel(), &settings().getAuxAssignPanel() };
    // The root/scale and trigger-mode panels sit side by side, and only their horizontal order is
    // checked here.
    EXPECT_LT (settings().getRootScalePanel().getRight(), settings().getTrigModePanel().getX());

    // Each panel must end no lower than the top of the next one; touching edges pass because the
    // check is less-or-equal.
    for (size_t i = 1; i < std::size (stack); ++i)
        EXPECT_LE (stack[i - 1]->getBottom(), stack[i]->getY()) << i;

    EXPECT_LE (settings().getAuxAssignPanel().getBottom(), tabs.getY());
}

TEST_F (SettingPanel, TheChosenTabSurvivesClosingAndReopeningTheEditor)
{
    // A fresh editor shows the first tab.
    EXPECT_EQ (settings().getTabs().getCurrentTabIndex(), 0);

    settings().getTabs().setCurrentTabIndex (SettingPanel_Main::copyPasteTab);
    // The tab index reaches the processor's value asynchronously, so the test polls for up to 1500
    // ms before closing the editor.
    ASSERT_TRUE (runMessageLoopUntil (1500, [&] { return (int) processor->getTabIndexValue().getValue() == 1; }));

    closeEditor();
    openEditor (false);
    // The reopened editor takes its tab from the processor's value, not from the closed editor.
    EXPECT_EQ (settings().getTabs().getCurrentTabName(), "Copy/Paste");

    settings().getTabs().setCurrentTabIndex (SettingPanel_Main::settingTab);
    ASSERT_TRUE (runMessageLoopUntil (1500, [&] { return (int) processor->getTabIndexValue().getValue() == 2; }));
    closeEditor();
    openEditor (false);
    EXPECT_EQ (settings().getTabs().getCurrentTabName(), "Setting");

    // An index that names no tab opens the first one rather than an empty area.
    closeEditor();
    // Three tabs exist, so 7 is out of range; it is written while no editor is open so that
    // opening has to handle it.
    processor->getTabIndexValue() = 7;
    openEditor (false);
    EXPECT_EQ (settings().getTabs().getCurrentTabName(), "Block Chainer");
}

TEST_F (SettingPanel, TheBlockWindowSelectorFollowsItsParameter)
{
    // Lets pending updates reach the buttons before their initial states are read.
    runMessageLoop (50);
    EXPECT_TRUE (settings().getBlockWindowButton (0).getToggleState());
    EXPECT_FALSE (settings().getBlockWindowButton (1).getToggleState());
    EXPECT_EQ (settings().getBlockWindowSlider().getComponentID(), "blockwndw");

    // A normalised 1.0 selects the second window; the buttons must follow the parameter rather
    // than a click.
    processor->getValueTreeState().getParameter ("krt_blockwndw")->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (runMessageLoopUntil (500, [&] { return settings().getBlockWindowButton (1).getToggleState(); }));
    EXPECT_FALSE (settings().getBlockWindowButton (0).getToggleState());
    EXPECT_EQ (gui().getBlockWindow(), 1);
}

TEST_F (SettingPanel, RowButtonsActOnTheirLaneInAllThreeBlocks)
{
    // Row 3 is used as the velocity row, and row 1 below as the on/off row.
    auto& velocityRow = *gui().getParamRowButton (3);

    // "R" on the velocity row: every change is a used velocity step, and each block gets some.
    fillLane (ParamIndex::velo, 0.5f);
    const auto before = lane (ParamIndex::velo);
    // The gate lane is kept to prove that the velocity row's random button touches no other lane.
    auto othersBefore = lane (ParamIndex::gate);

    // A single random press could by chance leave a whole block unchanged, so five presses give
    // every block a chance to change.
    for (int attempt = 0; attempt < 5; ++attempt)
        clickButton (velocityRow.getRandomButton());

    const auto after = lane (ParamIndex::velo);
    std::array<bool, 3> blockChanged {};

    for (size_t i = 0; i < after.size(); ++i)
    {
        const int b = (int) i / ParamIndex::numStepsPerBlock, s = (int) i % ParamIndex::numStepsPerBlock;

        // Hidden steps must keep exactly their earlier value; used steps only count as a change
        // for their block when they differ.
        if (s >= usedSteps)
            EXPECT_EQ (after[i], before[i]) << "block " << b << " step " << s;
        else if (after[i] != before[i])
            blockChanged[(size_t) b] = true;
    }

    EXPECT_EQ (blockChanged, (std::array<bool, 3> { true, true, true }));
    EXPECT_EQ (lane (ParamIndex::gate), othersBefore);

    // "C" on the on/off row resets the used steps of every block.
    fillLane (ParamIndex::onoff, 0.0f);
    clickButton (gui().getParamRowButton (1)->getResetButton());
    const auto onoff = lane (ParamIndex::onoff);

    for (size_t i = 0; i < onoff.size(); ++i)
    {
        const int b = (int) i / ParamIndex::numStepsPerBlock, s = (int) i % ParamIndex::numStepsPerBlock;
        const int index = ParamIndex::stepParam (b, ParamIndex::onoff, s);
        EXPECT_EQ (onoff[i], s < usedSteps ? processor->getParamDefaultAt (index) : 0.0f) << "block " << b << " step " << s;
    }

    // With the second block window chosen neither button does anything.
    processor->setParamValueAt (ParamIndex::blockWindow, 1.0f);
    const auto frozen = lane (ParamIndex::velo);
    clickButton (velocityRow.getRandomButton());
    clickButton (velocityRow.getResetButton());
    EXPECT_EQ (lane (ParamIndex::velo), frozen);
}

TEST_F (SettingPanel, ChainerRandomAndResetButtonsRedrawTheChain)
{
    auto& buttons = settings().getBlockChainerPanel().getRndRstButtons();
    // Reads the raw chain values of steps 1 to numChainSteps in order, so element k belongs to
    // step k + 1.
    auto chain = [&]
    {
        std::vector<float> v;

        for (int k = 1; k <= ParamIndex::numChainSteps; ++k)
            v.push_back (processor->getValueTreeState().getRawParameterValue ("blockchainer_step" + String (k))->load());

        return v;
    };

    // Random: values over the whole range 0..7, drawn for each step on its
    // own; each column lights the block that its value plays.
    std::set<int> seen;
    auto& grid = settings().getBlockChainerPanel().getGrid();

    // Values are gathered over four random presses so that the range check below sees enough
    // draws.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        clickButton (buttons.getButton (0));
        const auto values = chain();

        for (int k = 0; k < ParamIndex::numChainSteps; ++k)
        {
            const float v = values[(size_t) k];
            ASSERT_TRUE (v >= 0.0f && v <= 7.0f) << v;
            seen.insert ((int) v);
            // A value lights cell 7 - min(v, 2): 0 lights cell 7, 1 lights cell 6, and 2 through 7
            // all light cell 5.
            EXPECT_TRUE (runMessageLoopUntil (500, [&] { return grid.getColumn (k).getLitCell() == 7 - jmin ((int) v, 2); }))
                << "step " << k + 1 << " value " << v;
        }
    }

    // At least four distinct values over the presses show that the draw covers more than just the
    // three values that have their own cells.
    EXPECT_GE (seen.size(), 4u);

    // Reset: 0, 1, 2, 0, 1, 2, ...
    clickButton (buttons.getButton (1));
    // Reset writes k % 3 for step k + 1, e.g. steps 1, 2, 3, 4 get 0, 1, 2, 0.
    const auto reset = chain();

    for (int k = 0; k < ParamIndex::numChainSteps; ++k)
        EXPECT_EQ (reset[(size_t) k], (float) (k % 3)) << "step " << k + 1;
}

TEST_F (SettingPanelInWindow, PointerPressesReachTheGridAndTheButtonRows)
{
    SKIP_WITHOUT_DISPLAY();
    // The window is opened only after the display check has passed.
    openEditor (true);
    editor().setSize (954, 702);
    runMessageLoop (100);

    auto& chainer = settings().getBlockChainerPanel();
    ASSERT_TRUE (chainer.isShowing());

    // The middle of the lowest cell of column 5, through the panel's scaling.
    auto& cell = chainer.getGrid().getColumn (4).getCell (7);
    // Cell 7 stands for value 0 under the same 7 - value mapping, so a press on column index 4
    // sets chain step 5 to 0.
    pressAt (cell, cell.getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (runMessageLoopUntil (500, [&] { return raw ("blockchainer_step5") == 0.0f; }));

    // Cell 5 stands for value 2, so pressing it in the first column sets chain step 1 to 2 and
    // toggles that cell on.
    auto& third = chainer.getGrid().getColumn (0).getCell (5);
    pressAt (third, third.getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (runMessageLoopUntil (500, [&] { return raw ("blockchainer_step1") == 2.0f; }));
    EXPECT_TRUE (runMessageLoopUntil (500, [&] { return third.getToggleState(); }));

    // Direction button i sets the direction to i and snapshot button i + 2 sets the snapshot to i
    // + 2; for 3, 5, 1 the snapshots are 5, 7, 3.
    for (int i : { 3, 5, 1 })
    {
        auto& direction = chainer.getDirectionButtons().getButton (i);
        pressAt (direction, direction.getLocalBounds().getCentre().toFloat());
        EXPECT_EQ (raw ("blockchainer_seqdir"), (float) i);

        auto& snapshot = chainer.getSnapshotButtons().getButton (i + 2);
        pressAt (snapshot, snapshot.getLocalBounds().getCentre().toFloat());
        EXPECT_EQ (raw ("blockchainer_snapshot"), (float) (i + 2));
    }

    // A press on the "Setting" tab button switches the tab.
    auto* settingTab = settings().getTabs().getTabbedButtonBar().getTabButton (2);
    pressAt (*settingTab, settingTab->getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (settings().getTabs().getCurrentTabIndex(), 2);
}

TEST_F (SettingPanelInWindow, PaintsEachTabAndKeepsItsScreenshot)
{
    SKIP_WITHOUT_DISPLAY();
    openEditor (true);
    editor().setSize (954, 702);

   #ifdef QVKRT_EDITOR_SCREENSHOT_DIR
    // A screenshot folder given at build time takes priority; otherwise the images go to the
    // system's temporary folder.
    const File folder (QVKRT_EDITOR_SCREENSHOT_DIR);
   #else
    const auto folder = File::getSpecialLocation (File::tempDirectory);
   #endif

    const char* const names[] { "blockchainer", "copypaste", "setting" };
    // Column bounds are in editor coordinates, while the tabs' Y is relative to the column, so the
    // pixel reads below add the column's origin.
    const auto column = settings().getBounds();

    for (int tab = 0; tab < SettingPanel_Main::numTabs; ++tab)
    {
        SCOPED_TRACE (names[tab]);
        settings().getTabs().setCurrentTabIndex (tab);
        runMessageLoop (150);
        // The image is taken after 150 ms of message loop, so the newly chosen tab has been
        // painted.
        const auto image = snapshot (editor());

        // The column's backdrop between its upper panel and the tabs, the
        // upper panel, and the tab's own content.
        EXPECT_EQ (image.getPixelAt (column.getX() + 3, column.getY() + settings().getTabs().getY() - 2).getARGB(),
                   0xff070707u);
        // Halfway down the column, three pixels in, lies inside the upper panel area.
        EXPECT_EQ (image.getPixelAt (column.getX() + 3, column.getY() + roundToInt (0.5 * column.getHeight())).getARGB(),
                   0xff242424u);
        EXPECT_TRUE (settings().getTabs().getCurrentContentComponent()->isShowing());

        // One PNG per tab, named by editor size and tab, e.g. editor-954x702-copypaste.png.
        EXPECT_TRUE (writePng (image, folder.getChildFile ("editor-954x702-" + String (names[tab]) + ".png")));
    }
}
