// The "Random Seed" row of the "Setting" tab in a real window, typed into
// with the real keyboard: a text that names no seed is refused where it is
// typed, with a hint in the caption's place, and changes nothing.

#include "editor/EditorTestSupport.h"
#include "editor/RealInput.h"

#include "gui/panels/SettingPanel_Main.h"

using namespace juce;
using namespace edtest;

namespace
{
class RandomSeedRowInWindow : public RealInputFixture
{
protected:
    void SetUp() override
    {
        RealInputFixture::SetUp();

        // When the base fixture's SetUp has skipped the test, nothing below runs, so the tab
        // switch is never attempted.
        if (IsSkipped())
            return;

        // Switches to the third tab before any test touches the row, then runs the message loop so
        // the tab is laid out and painted before the first click lands.
        gui().getSettingsPanel()->getTabs().setCurrentTabIndex (2);
        runMessageLoop (150);
    }

    RandomSeedRow& row()   { return gui().getSettingsPanel()->getVariousSettingsPanel().getRandomSeedRow(); }

    /** Pixels of the hint colour inside the caption's place. */
    int hintInk()
    {
        // Counts only pixels that exactly equal the literal ARGB value, over the full row height
        // and from x = 0 to the caption's right edge. Blended edge pixels are missed, so callers
        // compare against a threshold rather than an exact count.
        const auto shot = snapshot (row());
        int n = 0;

        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < row().getCaption().getRight(); ++x)
                n += shot.getPixelAt (x, y).getARGB() == 0xffff7378u ? 1 : 0;

        return n;
    }
};
} // namespace

TEST_F (RandomSeedRowInWindow, ATypedSeedTooLongOrNotANumberIsRefusedWithAHint)
{
    auto& box = row().getSeedBox();
    ASSERT_TRUE (clickOn (box));
    ASSERT_TRUE (runMessageLoopUntil (2000, [&] { return box.isBeingEdited(); }));

    // Each text fails a different check. "12345678901" has 11 digits and gets the length hint.
    // "3000000000" has 10 digits but exceeds 2147483647 and gets the range hint. "-5", "abc" and
    // "12 34" contain characters other than digits.
    const struct { const char* typed; const char* hint; } refused[] = {
        { "12345678901", "10 digits at most" }, { "abc", "Digits or Off only" }, { "-5", "Digits or Off only" },
        { "3000000000", "2147483647 at most" }, { "12 34", "Digits or Off only" },
    };

    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.typed);
        // Selects whatever the previous case left, so each typed text replaces it instead of being
        // appended.
        ASSERT_TRUE (pressKeys ("ctrl+a"));
        ASSERT_TRUE (typeText (c.typed));
        ASSERT_TRUE (pressKeys ("Return"));

        // Asserted rather than expected because the next line reads getCurrentTextEditor(), which
        // is only usable while editing is open.
        ASSERT_TRUE (box.isBeingEdited()) << "Return keeps a refused text open for mending";
        EXPECT_EQ (box.getCurrentTextEditor()->getText(), String (c.typed));
        EXPECT_EQ (row().getHint(), String (c.hint));
        EXPECT_FALSE (row().getCaption().isVisible()) << "the hint takes the caption's place";
        EXPECT_GT (hintInk(), 10);
        // The seed keeps the fixture's starting value of 0, so no refused text reached the
        // processor.
        EXPECT_EQ (processor->getRandomSeed(), 0u);
    }

    // Taken after the loop, so the screenshot shows the last refused case, "12 34", with its hint.
    writePng (snapshot (editor()), File (QVKRT_EDITOR_SCREENSHOT_DIR).getChildFile ("setting-refused-seed.png"));

    // A seed is taken, and the caption comes back.
    ASSERT_TRUE (pressKeys ("ctrl+a"));
    ASSERT_TRUE (typeText ("4242"));
    // The hint clears while typing, before Return, as soon as the text names a seed.
    EXPECT_EQ (row().getHint(), String()) << "checked as it is typed";
    ASSERT_TRUE (pressKeys ("Return"));
    ASSERT_TRUE (runMessageLoopUntil (1000, [&] { return ! box.isBeingEdited(); }));
    EXPECT_EQ (processor->getRandomSeed(), 4242u);
    EXPECT_EQ (box.getText(), "4242");
    EXPECT_TRUE (row().getCaption().isVisible());
    EXPECT_EQ (hintInk(), 0);

    // Escape drops a refused text and its hint; the seed stays.
    ASSERT_TRUE (clickOn (box));
    ASSERT_TRUE (runMessageLoopUntil (2000, [&] { return box.isBeingEdited(); }));
    ASSERT_TRUE (pressKeys ("ctrl+a"));
    ASSERT_TRUE (typeText ("x"));
    EXPECT_EQ (row().getHint(), "Digits or Off only");
    ASSERT_TRUE (pressKeys ("Escape"));
    ASSERT_TRUE (runMessageLoopUntil (1000, [&] { return ! box.isBeingEdited(); }));
    EXPECT_EQ (box.getText(), "4242");
    EXPECT_EQ (row().getHint(), String());
    EXPECT_EQ (processor->getRandomSeed(), 4242u);

    // "Off" is a seed too.
    ASSERT_TRUE (clickOn (box));
    ASSERT_TRUE (runMessageLoopUntil (2000, [&] { return box.isBeingEdited(); }));
    ASSERT_TRUE (pressKeys ("ctrl+a"));
    ASSERT_TRUE (typeText ("off"));
    ASSERT_TRUE (pressKeys ("Return"));
    ASSERT_TRUE (runMessageLoopUntil (1000, [&] { return ! box.isBeingEdited(); }));
    EXPECT_EQ (processor->getRandomSeed(), 0u);
    // Lower-case "off" is accepted, stored as seed 0 and shown as "Off".
    EXPECT_EQ (box.getText(), "Off");
}

// refusalFor returns the hint text, and an empty result means the text is accepted. "0000000001"
// passes because leading zeros still make only 10 digits. "2147483648" is one above the largest
// accepted value.
TEST (RandomSeedRowHints, SayWhyATextNamesNoSeed)
{
    const struct { const char* text; const char* hint; } cases[] = {
        { "", "" }, { "Off", "" }, { "0", "" }, { "2147483647", "" }, { "0000000001", "" },
        { "2147483648", "2147483647 at most" }, { "99999999999", "10 digits at most" },
        { "1.5", "Digits or Off only" }, { "-1", "Digits or Off only" }, { "Of", "Digits or Off only" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (RandomSeedRow::refusalFor (c.text), String (c.hint)) << c.text;
}
