// The editor's shared refresh timer and the look-and-feels its panels share.

#include "EditorTestSupport.h"

#include "gui/EditorRefreshTimer.h"
#include "gui/panels/GridPanel.h"

using namespace juce;
using namespace edtest;

namespace
{
struct CountingClient : public EditorRefreshTimer::Client
{
    bool refreshTick() override   { ++ticks; return changing; }
    int ticks = 0;
    bool changing = false;
};
} // namespace

TEST (EditorRefreshTimer, TicksQuicklyWhileThingsChangeAndSlowsDownWhenQuiet)
{
    SharedResourcePointer<EditorRefreshTimer> timer;
    CountingClient client;
    client.changing = true;
    timer->add (client);

    runMessageLoop (300);
    EXPECT_EQ (timer->getCurrentInterval(), EditorRefreshTimer::quickMs);
    EXPECT_GE (client.ticks, 3);

    client.changing = false;
    runMessageLoop (EditorRefreshTimer::quickHoldMs + 400);
    EXPECT_EQ (timer->getCurrentInterval(), EditorRefreshTimer::idleMs);

    // A click or drag makes it quick again at once.
    timer->stayQuick();
    EXPECT_EQ (timer->getCurrentInterval(), EditorRefreshTimer::quickMs);

    const int before = client.ticks;
    timer->remove (client);
    runMessageLoop (100);
    EXPECT_EQ (client.ticks, before);
}

TEST (EditorRefreshTimer, PanelsShareOneSetOfControlLookAndFeelsAndKeepTheirOwnColours)
{
    DararAudioProcessor p;
    GridSlider beat (p.getValueTreeState(), 0, true), other (p.getValueTreeState(), 1, false);

    // One shared look for the cells of both columns ...
    EXPECT_EQ (&beat.getCell (0).getLookAndFeel(), &other.getCell (0).getLookAndFeel());

    // ... and each column's mark colour on its own cells.
    EXPECT_EQ (beat.getCell (3).findColour (TextButton::textColourOffId), Colour (0xffdddddd));
    EXPECT_EQ (other.getCell (3).findColour (TextButton::textColourOffId), Colour (0xff535353));
    EXPECT_EQ (beat.getCell (3).findColour (TextButton::buttonColourId), Colour (0xff585858));
}
