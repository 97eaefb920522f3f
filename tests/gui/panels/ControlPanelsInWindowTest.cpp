// The control panels as the editor shows them: real pointer clicks through a
// window's peer, and each panel rendered at its size in a 954 x 702 editor,
// written as PNG for review and checked for its lit buttons.

#include "ControlPanelTestSupport.h"

#include "gui/panels/SettingPanel_Main.h"

#include <set>

using namespace juce;
using namespace edtest;

namespace
{
// Screenshots go into a "panels" folder under the directory given by QVKRT_EDITOR_SCREENSHOT_DIR
// when the build defines it, and otherwise under a "qvkrt-panels" folder in the temporary
// directory.
File panelImageDir()
{
   #ifdef QVKRT_EDITOR_SCREENSHOT_DIR
    return File (QVKRT_EDITOR_SCREENSHOT_DIR).getChildFile ("panels");
   #else
    return File::getSpecialLocation (File::tempDirectory).getChildFile ("qvkrt-panels");
   #endif
}

// Every test here works on one open editor of 954 x 702. SetUp skips the test when there is no
// display, then opens the editor and runs the message loop for 400 ms, so panel state read by the
// tests has already been refreshed.
class ControlPanelsInWindow : public EditorFixture
{
protected:
    void SetUp() override
    {
        if (skipWithoutDisplay())
            GTEST_SKIP() << "needs a display (run under xvfb-run)";

        openEditor (true);
        editor().setSize (954, 702);
        runMessageLoop (400);   // every panel timer has ticked
    }

    SettingPanel_Main& settings()   { return *gui().getSettingsPanel(); }

    // Reads the raw, unnormalised value, so the tests compare against plain numbers such as 7 or 3
    // rather than 0-to-1 fractions.
    float plain (const String& id)   { return processor->getValueTreeState().getRawParameterValue (id)->load(); }

    // The snapshot is taken at scale 1.0 over the panel's local bounds, so an image pixel (x, y)
    // is the panel's own coordinate (x, y), which centreOf relies on. A failed PNG write is only
    // an expectation failure, and the image is still returned for the colour checks.
    Image shoot (Component& panel, const String& name)
    {
        auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (writePng (image, panelImageDir().getChildFile (name + ".png"))) << name;
        return image;
    }

    /** The fill of a button, away from its text and edge, in the panel's image. */
    static Colour centreOf (const Image& image, Component& panel, Component& child)
    {
        // The child's bounds are mapped from its own parent into the panel's coordinates, so a
        // button nested inside a row component is still found. The sample at (+3, +3) lies just
        // inside its top-left corner.
        const auto area = panel.getLocalArea (child.getParentComponent(), child.getBounds());
        return image.getPixelAt (area.getX() + 3, area.getY() + 3);
    }
};
} // namespace

// A real press on key 7 of the transposition keyboard must set krt_transp to 7 and move the shown
// key there from the default 12.
TEST_F (ControlPanelsInWindow, ClickingKeySevenOfTheTranspositionKeyboardSetsSeven)
{
    auto& keyboard = settings().getTranspPanel().getKeyboard();
    auto& keys = settings().getTranspPanel().getKeyboardState();

    // Low on the white key G, below the black keys.
    const auto key = keyboard.getRectangleForKey (7);
    // The point is 3 pixels above the keyboard's bottom edge at the key's horizontal centre, below
    // where the black keys reach, so the hit lands on white key 7 itself.
    pressAt (keyboard, { key.getCentreX(), (float) keyboard.getHeight() - 3.0f });

    EXPECT_TRUE (runMessageLoopUntil (600, [&] { return plain ("krt_transp") == 7.0f; })) << plain ("krt_transp");
    EXPECT_TRUE (runMessageLoopUntil (600, [&] { return keys.isNoteOn (1, 7) && ! keys.isNoteOn (1, 12); }));
    // 450 ms lets several timer refreshes pass, and key 7 must still be shown after them.
    runMessageLoop (450);
    EXPECT_TRUE (keys.isNoteOn (1, 7));
}

TEST_F (ControlPanelsInWindow, ClickingTheMiddleOfPlusOneSelectsOctaveThree)
{
    auto& row = settings().getGoctSwingPanel().getGlobalOctButton();
    // The point is the button's centre in the row's coordinates, so the press goes through the row
    // to button 3.
    pressAt (row, row.getOctButton (3).getBounds().getCentre().toFloat());

    EXPECT_EQ (plain ("krt_goct"), 3.0f);

    // Exactly one button may be lit, and it must be button 3.
    for (int i = 0; i < GlobalOctButton::numButtons; ++i)
        EXPECT_EQ (row.getOctButton (i).getToggleState(), i == 3) << i;
}

TEST_F (ControlPanelsInWindow, ClickingAKindButtonShowsItsMenu)
{
    auto& aux = settings().getAuxAssignPanel();
    auto& row = aux.getKindButtons();
    // With kind 2 selected, only the MIDI menu may show. The other two menus must stay hidden.
    pressAt (row, row.getKindButton (2).getBounds().getCentre().toFloat());

    EXPECT_EQ (plain ("krt_auxassign_target"), 2.0f);
    EXPECT_TRUE (runMessageLoopUntil (400, [&] { return aux.getMenu (AuxAssignPanel::midiMenu).isShowing(); }));
    EXPECT_FALSE (aux.getMenu (AuxAssignPanel::seqMenu).isVisible());
    EXPECT_FALSE (aux.getMenu (AuxAssignPanel::ccMenu).isVisible());
}

TEST_F (ControlPanelsInWindow, PanelsRenderWithTheirStateLit)
{
    // Distinct states so that the images show lit buttons and a scale.
    for (const auto& [id, v] : { std::pair<const char*, float> { "krt_trigmode", 1.0f }, { "krt_root", 2.0f },
                                 { "krt_scale", 9.0f }, { "krt_goct", 3.0f }, { "krt_auxassign_target", 3.0f },
                                 { "krt_auxassign_targetsub_cc", 8.0f }, { "krt_transp", 7.0f } })
    {
        auto* p = processor->getValueTreeState().getParameter (id);
        // setValueNotifyingHost takes a 0-to-1 value, so each plain value is converted through the
        // parameter's own range first.
        p->setValueNotifyingHost (p->convertTo0to1 (v));
    }

    // Gives the panels' timers time to refresh from the new values before anything is shot.
    runMessageLoop (500);

    // These are the expected fills of a lit and an unlit button at the point that centreOf
    // samples.
    const Colour on (0xffcccccc), off (0xff353535);

    {
        auto& p = settings().getTrigModePanel();
        const auto image = shoot (p, "TrigModePanel");
        EXPECT_EQ (centreOf (image, p, p.getModeButton (1)), on);
        EXPECT_EQ (centreOf (image, p, p.getModeButton (0)), off);
        // A pixel at the left edge, halfway down the panel, must have the panel's fixed background
        // colour.
        EXPECT_EQ (image.getPixelAt (1, p.getHeight() / 2), Colour (0xff242424));
    }
    {
        auto& p = settings().getGoctSwingPanel();
        const auto image = shoot (p, "GoctSwingPanel");
        EXPECT_EQ (centreOf (image, p, p.getGlobalOctButton().getOctButton (3)), on);
        EXPECT_EQ (centreOf (image, p, p.getGlobalOctButton().getOctButton (2)), off);
    }
    {
        auto& p = settings().getAuxAssignPanel();
        const auto image = shoot (p, "AuxAssignPanel");
        EXPECT_EQ (centreOf (image, p, p.getKindButtons().getKindButton (3)), on);
        // The stored value 8 shows as the item text "CC 7".
        EXPECT_EQ (p.getMenu (AuxAssignPanel::ccMenu).getText(), "CC 7");
    }

    shoot (settings().getRootScalePanel(), "RootScalePanel");
    shoot (settings().getTranspPanel(), "TranspPanel");
    shoot (settings().getRndRangePanel(), "RndRangePanel");

    auto& tabs = settings().getTabs();

    // Each of tabs 1 and 2 is made current once, for 50 ms, before any page is shot.
    for (int tab : { 1, 2 })
    {
        tabs.setCurrentTabIndex (tab);
        runMessageLoop (50);
    }

    // Each page is made current again just before it is shot: tab 1 for the copy-and-paste page,
    // tab 2 for the various-settings page.
    tabs.setCurrentTabIndex (1);
    runMessageLoop (50);
    shoot (settings().getCopyPastePanel(), "SnapshotCopyPastePanel");
    tabs.setCurrentTabIndex (2);
    runMessageLoop (50);
    shoot (settings().getVariousSettingsPanel(), "VariousSettingsPanel");
    // The whole settings panel is shot last, while tab 2 is still current.
    shoot (settings(), "SettingPanel_Main");
}
