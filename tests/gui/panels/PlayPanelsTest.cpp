// The play panels on a processor's parameters: trigger mode row, root and
// scale keyboard, transposition keyboard and centre key, global octave and
// swing, and the base note / output channel settings.

#include "ControlPanelTestSupport.h"

#include "gui/lookandfeel/SliderLookAndFeels.h"
#include "gui/panels/GoctSwingPanel.h"
#include "gui/panels/RootScalePanel.h"
#include "gui/panels/TranspPanel.h"
#include "gui/panels/TrigModePanel.h"
#include "gui/panels/VariousSettingsPanel.h"

#include <set>

using namespace juce;
using namespace cptest;
using edtest::runMessageLoop;
using edtest::runMessageLoopUntil;

namespace
{
// The panels' sizes in a 954 x 702 editor.
constexpr int trigW = 88, trigH = 91;
constexpr int rootW = 146, rootH = 91;
// The global octave / swing panel and the transposition panel share this row width but have
// different heights.
constexpr int rowW = 240, goctH = 59, transpH = 85;
constexpr int tabW = 252, tabH = 213;

// Timers refresh every 150 / 200 ms; the slack covers a busy machine.
constexpr int refreshBudgetMs = 600;

// Collects the notes on channel 1 from lowest to highest, inclusive. As a set it ignores order, so
// a scale listed from A across the octave still matches.
std::set<int> keysDown (MidiKeyboardState& s, int lowest, int highest)
{
    std::set<int> keys;

    for (int n = lowest; n <= highest; ++n)
        if (s.isNoteOn (1, n))
            keys.insert (n);

    return keys;
}

using PlayPanels = ControlPanelFixture;
} // namespace

//==============================================================================
TEST_F (PlayPanels, TrigModeRowFollowsTheParameterAndSetsItFromTheButtonUnderThePointer)
{
    TrigModePanel panel (state());
    panel.setSize (trigW, trigH);
    // As the tests read it, character i of the pattern is '1' when mode button i is toggled on.
    const auto lit = [&] { return litPattern (TrigModePanel::numModes, [&] (int i) -> Button& { return panel.getModeButton (i); }); };

    EXPECT_TRUE (runMessageLoopUntil (refreshBudgetMs, [&] { return lit() == "100"; })) << lit();

    // A host change lights its button at the next refresh.
    for (const auto& [mode, pattern] : { std::pair { 2, "001" }, { 1, "010" }, { 0, "100" } })
    {
        hostSets ("krt_trigmode", (float) mode);
        const auto start = Time::getMillisecondCounter();
        EXPECT_TRUE (runMessageLoopUntil (refreshBudgetMs, [&, p = pattern] { return lit() == p; }))
            << "mode " << mode << " shows " << lit();
        // Both counter values are uint32, so the difference stays correct even if the counter
        // wraps. Elapsed time is checked explicitly against the same budget.
        EXPECT_LE (Time::getMillisecondCounter() - start, (uint32) refreshBudgetMs);
    }

    // The buttons stand top to bottom; pressing one selects its own mode.
    for (int mode = 0; mode < TrigModePanel::numModes; ++mode)
    {
        // The press goes to the mode slider itself, at each button's centre. Each press must
        // select that button's mode, which ties the slider's range to the button order from top to
        // bottom.
        press (panel.getModeSlider(), panel.getModeButton (mode).getBounds().getCentre(), &panel);
        EXPECT_EQ (plain ("krt_trigmode"), (float) mode) << "button " << mode;
        EXPECT_LT (panel.getModeButton (0).getY(), panel.getModeButton (1).getY());
    }

    // Together, the three buttons span exactly the slider's horizontal extent.
    EXPECT_TRUE (panel.getModeButton (0).getBounds().getUnion (panel.getModeButton (2).getBounds())
                     .getHorizontalRange() == panel.getModeSlider().getBounds().getHorizontalRange());
}

//==============================================================================
TEST_F (PlayPanels, RootScaleKeyboardShowsTheScaleOnTheRoot)
{
    RootScalePanel panel (state());
    panel.setSize (rootW, rootH);

    struct Case
    {
        int root, scale;
        const char* rootName;
        const char* scaleName;
        std::set<int> keys;
    };

    // Keys are pitch classes 0 to 11, the whole range of this keyboard.
    const Case cases[] {
        { 2, 9, "D", "Major Pentatonic", { 2, 4, 6, 9, 11 } },         // D E F# A B
        { 0, 1, "C", "Major", { 0, 2, 4, 5, 7, 9, 11 } },
        { 9, 2, "A", "Natural Minor", { 9, 11, 0, 2, 4, 5, 7 } },      // wraps round the octave
        { 11, 0, "B", "Chromatic", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
    };

    for (const auto& c : cases)
    {
        hostSets ("krt_root", (float) c.root);
        hostSets ("krt_scale", (float) c.scale);

        EXPECT_EQ (panel.getRootBox().getText(), c.rootName);
        EXPECT_EQ (panel.getScaleBox().getText(), c.scaleName);
        EXPECT_TRUE (runMessageLoopUntil (refreshBudgetMs, [&] { return keysDown (panel.getKeyboardState(), 0, 127) == c.keys; }))
            << c.rootName << " " << c.scaleName;
    }

    // Choosing from the boxes stores item ID - 1.
    panel.getRootBox().setSelectedId (8, sendNotificationSync);
    // Item ID 8 stores root 7, and ID 23 stores scale 22.
    panel.getScaleBox().setSelectedId (23, sendNotificationSync);
    EXPECT_EQ (plain ("krt_root"), 7.0f);
    EXPECT_EQ (plain ("krt_scale"), 22.0f);
    EXPECT_EQ (panel.getScaleBox().getText(), "Ichikosucho");
}

TEST_F (PlayPanels, RootScaleKeyboardIsOnlyADisplay)
{
    RootScalePanel panel (state());
    panel.setSize (rootW, rootH);
    panel.setVisible (true);
    // 400 ms lets the timer light the default scale before the "before" set is taken.
    runMessageLoop (400);
    const auto before = keysDown (panel.getKeyboardState(), 0, 127);

    auto& keyboard = panel.getKeyboard();
    // A click over the keyboard finds the panel, not the keyboard.
    EXPECT_EQ (panel.getComponentAt (keyboard.getBounds().getCentre()), &panel);
    EXPECT_EQ (keyboard.getRangeStart(), 0);
    EXPECT_EQ (keyboard.getRangeEnd(), 11);
    // With rootW = 146: roundToInt (16.498) = 16, so the width is 7 * 16 + 1 = 113, seven white
    // keys.
    EXPECT_EQ (keyboard.getWidth(), 7 * roundToInt (0.113 * rootW) + 1);
    EXPECT_EQ (keysDown (panel.getKeyboardState(), 0, 127), before);
}

//==============================================================================
TEST_F (PlayPanels, PlayingATranspositionKeySetsItAndKeepsItShown)
{
    // No combo log is given, and the stored centre key is 0.
    TranspPanel panel (state(), nullptr, 0);
    panel.setSize (rowW, transpH);
    auto& keys = panel.getKeyboardState();

    // Default transposition 12 is shown once the panel has refreshed.
    EXPECT_TRUE (runMessageLoopUntil (refreshBudgetMs, [&] { return keysDown (keys, 0, 127) == std::set<int> { 12 }; }));

    // What the keyboard does for a click on key 7: note on, then off on release.
    keys.noteOn (1, 7, 0.8f);
    // A note-on followed by a note-off is enough for the panel to take 7 at its next refresh.
    keys.noteOff (1, 7, 0.0f);

    EXPECT_TRUE (runMessageLoopUntil (refreshBudgetMs, [&] { return plain ("krt_transp") == 7.0f; })) << plain ("krt_transp");
    EXPECT_TRUE (runMessageLoopUntil (refreshBudgetMs, [&] { return keysDown (keys, 0, 127) == std::set<int> { 7 }; }));

    // It stays shown over further refreshes.
    runMessageLoop (450);
    EXPECT_EQ (keysDown (keys, 0, 127), std::set<int> { 7 });

    // A note beyond the keys (the computer-key octave) changes nothing.
    keys.noteOn (1, 72, 0.8f);
    // Note 72 lies outside the keyboard's range of 0 to 24.
    keys.noteOff (1, 72, 0.0f);
    runMessageLoop (450);
    EXPECT_EQ (plain ("krt_transp"), 7.0f);
    // The transposition box shows the value plus 1, so 7 is item ID 8.
    EXPECT_EQ (panel.getTranspBox().getSelectedId(), 8);
    EXPECT_EQ (keysDown (keys, 0, 127), std::set<int> { 7 });

    // A host change to 0 shows the lowest key; 24 the highest.
    for (int t : { 0, 24 })
    {
        hostSets ("krt_transp", (float) t);
        EXPECT_TRUE (runMessageLoopUntil (refreshBudgetMs, [&] { return keysDown (keys, 0, 127) == std::set<int> { t }; })) << t;
    }

    EXPECT_EQ (panel.getKeyboard().getRangeStart(), 0);
    // The range holds 25 keys, one for each transposition from 0 to 24.
    EXPECT_EQ (panel.getKeyboard().getRangeEnd(), 24);
}

TEST_F (PlayPanels, CentreKeyMenuPreselectsTheStoredKeyAndTellsTheEditor)
{
    // The logged ID is stored / 12 + 1, so 60 gives 6, 0 gives 1 ("---"), 12 gives 2, and 108
    // gives 10.
    const std::pair<int, const char*> cases[] { { 60, "C4" }, { 0, "---" }, { 12, "C0" }, { 108, "C8" } };

    for (const auto& [stored, text] : cases)
    {
        ComboLog log;
        // Each case builds a fresh panel with its own log, so the single-change check sees only
        // that panel.
        TranspPanel panel (state(), &log, stored);
        auto& box = panel.getCenterKeyBox();

        EXPECT_EQ (box.getText(), text) << stored;
        EXPECT_EQ (box.getComponentID(), "miditransp_assignmenu");

        // The preselection reaches the editor asynchronously, once.
        runMessageLoop (50);
        ASSERT_EQ (log.changes.size(), 1u) << stored;
        EXPECT_EQ (log.changes[0].first, "miditransp_assignmenu");
        EXPECT_EQ (log.changes[0].second, stored / 12 + 1);
    }

    // A key above the last C has no item: the box stays empty and the editor
    // is not told, so the stored key is not replaced.
    ComboLog log;
    // 120 / 12 + 1 = 11, an ID past the last item.
    TranspPanel panel (state(), &log, 120);
    EXPECT_EQ (panel.getCenterKeyBox().getText(), "");
    runMessageLoop (50);
    EXPECT_TRUE (log.changes.empty());
}

TEST_F (PlayPanels, TranspOnOffFollowsItsParameter)
{
    TranspPanel panel (state(), nullptr, 0);
    auto& button = panel.getOnOffButton();

    EXPECT_TRUE (button.getToggleState());   // default on
    // triggerClick delivers the click through the message queue, so the loop must run before the
    // parameter is read.
    button.triggerClick();
    runMessageLoop (20);
    EXPECT_EQ (plain ("transponoff"), 0.0f);
    hostSets ("transponoff", 1.0f);
    // The host change reaches the button without running the message loop.
    EXPECT_TRUE (button.getToggleState());
}

//==============================================================================
TEST_F (PlayPanels, GlobalOctaveButtonSelectsItsValueAndLightsOnlyItself)
{
    GoctSwingPanel panel (state());
    panel.setSize (rowW, goctH);
    auto& row = panel.getGlobalOctButton();
    const auto lit = [&] { return litPattern (GlobalOctButton::numButtons, [&] (int i) -> Button& { return row.getOctButton (i); }); };

    EXPECT_EQ (lit(), "00100");   // default 2 ("0")

    const char* const patterns[] { "10000", "01000", "00100", "00010", "00001" };

    for (int v = 0; v < GlobalOctButton::numButtons; ++v)
    {
        // The press goes to the octave slider at each button's centre in the row's coordinates.
        press (row.getOctSlider(), row.getOctButton (v).getBounds().getCentre(), &row);
        EXPECT_EQ (plain ("krt_goct"), (float) v) << row.getOctButton (v).getButtonText();
        EXPECT_EQ (lit(), patterns[v]);
    }

    hostSets ("krt_goct", 3.0f);
    EXPECT_EQ (lit(), "00010");
    // Button 3, value 3, is labelled "+1", one above the default 2.
    EXPECT_EQ (row.getOctButton (3).getButtonText(), "+1");
}

TEST_F (PlayPanels, GlobalOctaveRowLightsAStoredValueFromTheStart)
{
    // Also the value the slider starts at, which binding does not report as a change.
    for (const auto& [v, pattern] : { std::pair { 0, "10000" }, { 4, "00001" } })
    {
        hostSets ("krt_goct", (float) v);
        // The row is built after the value is stored, so its first lit pattern must already show
        // that value.
        GlobalOctButton row (state());
        EXPECT_EQ (litPattern (5, [&] (int i) -> Button& { return row.getOctButton (i); }), pattern);
    }
}

TEST_F (PlayPanels, SwingBoxShowsTheOffsetFromTheMiddle)
{
    GoctSwingPanel panel (state());
    panel.setSize (rowW, goctH);
    auto& slider = panel.getSwingBox().getSlider();

    EXPECT_EQ (slider.getName(), "Swing");
    EXPECT_EQ (slider.findColour (Slider::textBoxTextColourId), Colour (0xffcccccc));

    // The text shows the offset from 0.5, scaled by 200. For example, (0.75 - 0.5) * 200 = +50.
    const std::pair<float, const char*> cases[] { { 0.5f, "000%" }, { 0.75f, "+050%" }, { 0.25f, "-050%" } };

    for (const auto& [v, text] : cases)
    {
        hostSets ("krt_swing", v);
        EXPECT_EQ (QvCLAF_NumbBoxSlider::getDisplayText (slider), text);
    }

    // The box sits under the swing caption, inside the panel.
    EXPECT_TRUE (panel.getLocalBounds().contains (panel.getSwingBox().getBounds()));
    EXPECT_GT (panel.getSwingBox().getX(), panel.getGlobalOctButton().getRight());
}

//==============================================================================
TEST_F (PlayPanels, BaseNoteMenuPreselectsTheStoredNoteWithoutTellingTheEditor)
{
    // Stored 0 has no item, so the box text is empty.
    const std::pair<int, const char*> cases[] { { 48, "48" }, { 0, "" }, { 12, "12" }, { 96, "96" } };

    for (const auto& [stored, text] : cases)
    {
        ComboLog log;
        VariousSettingsPanel panel (state(), &log, stored);
        EXPECT_EQ (panel.getBaseNoteBox().getText(), text) << stored;
        EXPECT_EQ (panel.getBaseNoteBox().getComponentID(), "basemidinote");
        // Even after queued messages have run, the base note must not appear in the log, unlike
        // the centre key.
        runMessageLoop (30);

        for (const auto& change : log.changes)
            EXPECT_NE (change.first, "basemidinote") << stored;
    }
}

TEST_F (PlayPanels, OutputChannelAndLockFollowTheirParameters)
{
    ComboLog log;
    VariousSettingsPanel panel (state(), &log, 60);
    panel.setSize (tabW, tabH);

    EXPECT_EQ (panel.getOutChannelBox().getText(), "1");
    // Item ID 10 stores channel value 9, and the log receives the item ID itself, 10.
    panel.getOutChannelBox().setSelectedId (10, sendNotificationSync);
    EXPECT_EQ (plain ("midioutch"), 9.0f);
    ASSERT_FALSE (log.changes.empty());
    EXPECT_EQ (log.changes.back(), (std::pair<String, int> { "midioutch", 10 }));

    hostSets ("midioutch", 15.0f);
    // The stored value 15 shows as "16": the text is the value plus 1.
    EXPECT_EQ (panel.getOutChannelBox().getText(), "16");

    EXPECT_FALSE (panel.getLockButton().getToggleState());
    panel.getLockButton().triggerClick();
    runMessageLoop (20);
    EXPECT_EQ (plain ("midichlock"), 1.0f);

    // The lock button lies below the channel box, in the same column.
    EXPECT_EQ (panel.getLockButton().getX(), panel.getOutChannelBox().getX());
    EXPECT_GT (panel.getLockButton().getY(), panel.getOutChannelBox().getBottom());
}

//==============================================================================
TEST_F (PlayPanels, ControlsFollowInternalParameterChanges)
{
    // Only the root/scale and transposition panels are given a size, since only their keyboards
    // are checked.
    TrigModePanel trig (state());
    RootScalePanel rootScale (state());
    TranspPanel transp (state(), nullptr, 0);
    GoctSwingPanel goctSwing (state());
    VariousSettingsPanel various (state(), nullptr, 48);
    rootScale.setSize (rootW, rootH);
    transp.setSize (rowW, transpH);

    internallySets ("krt_trigmode", 2.0f);
    internallySets ("krt_root", 2.0f);
    internallySets ("krt_scale", 9.0f);
    internallySets ("krt_transp", 19.0f);
    internallySets ("transponoff", 0.0f);
    internallySets ("krt_goct", 0.0f);
    internallySets ("krt_swing", 0.75f);
    internallySets ("midioutch", 4.0f);
    internallySets ("midichlock", 1.0f);

    // These readings come right after the sets, with no message loop, so the controls follow the
    // changes synchronously.
    EXPECT_EQ (trig.getModeSlider().getValue(), 2.0);
    EXPECT_EQ (rootScale.getRootBox().getText(), "D");
    EXPECT_EQ (rootScale.getScaleBox().getText(), "Major Pentatonic");
    // Transposition 19 is item ID 20, and output channel 4 shows as "5".
    EXPECT_EQ (transp.getTranspBox().getSelectedId(), 20);
    EXPECT_FALSE (transp.getOnOffButton().getToggleState());
    EXPECT_TRUE (goctSwing.getGlobalOctButton().getOctButton (0).getToggleState());
    EXPECT_EQ (QvCLAF_NumbBoxSlider::getDisplayText (goctSwing.getSwingBox().getSlider()), "+050%");
    EXPECT_EQ (various.getOutChannelBox().getText(), "5");
    EXPECT_TRUE (various.getLockButton().getToggleState());

    // And what the timers derive from them.
    EXPECT_TRUE (runMessageLoopUntil (refreshBudgetMs, [&] { return trig.getModeButton (2).getToggleState(); }));
    EXPECT_TRUE (runMessageLoopUntil (refreshBudgetMs, [&] { return keysDown (rootScale.getKeyboardState(), 0, 127) == std::set<int> { 2, 4, 6, 9, 11 }; }));
    EXPECT_TRUE (runMessageLoopUntil (refreshBudgetMs, [&] { return keysDown (transp.getKeyboardState(), 0, 127) == std::set<int> { 19 }; }));
}
