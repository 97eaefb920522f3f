/*
 * Builds a captioned panel of five NumbBox controls, each bound to one randomize-range parameter
 * and tinted with its lane colour. The constructor creates the boxes from a table of parameter IDs
 * and colours, and resized places the caption in a top band with the boxes in one row of equal
 * columns below it.
 */
#include "RndRangePanel.h"

using namespace juce;

namespace
{
// r rounds to the nearest integer and t truncates; resized uses t for the box width so that five
// boxes plus four gaps never exceed the row width.
int r (double x)   { return roundToInt (x); }
int t (double x)   { return (int) x; }
} // namespace

RndRangePanel::RndRangePanel (AudioProcessorValueTreeState& state)
{
    addAndMakeVisible (caption);
    caption.setLookAndFeel (&settingPanelLabelLaf);
    caption.setEditable (false, false, false);
    caption.setJustificationType (Justification::centred);
    caption.setText ("Randomize Range", dontSendNotification);

    // The order of this table fixes the box index: getBox (0) is the pitch box and getBox (4) the
    // aux box.
    const std::pair<const char*, Colour> lanes[numBoxes] {
        { "krt_rndrange_pitch", pitchColour },
        { "krt_rndrange_velo",  veloColour },
        { "krt_rndrange_gate",  gateColour },
        { "krt_rndrange_prob",  probColour },
        { "krt_rndrange_aux",   auxColour },
    };

    for (int i = 0; i < numBoxes; ++i)
    {
        boxes[(size_t) i] = std::make_unique<NumbBox> (state, lanes[i].first, lanes[i].second);
        addAndMakeVisible (*boxes[(size_t) i]);
    }

    setOpaque (true);
}

RndRangePanel::~RndRangePanel()
{
    for (auto& b : boxes)
        b.reset();

    // Detaches the caption from settingPanelLabelLaf before destruction, the usual JUCE practice
    // so the label keeps no look-and-feel pointer while the panel is torn down.
    caption.setLookAndFeel (nullptr);
}

void RndRangePanel::paint (Graphics& g)
{
    g.fillAll (panelColour);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (getLocalBounds().toFloat(), outlineCornerSize, 1.0f);
}

void RndRangePanel::resized()
{
    const int W = getWidth(), H = getHeight();

    auto c = getLocalBounds().reduced (jmax (2, r (0.1 * W)), jmax (2, r (0.1 * H)));
    // The caption keeps the top band left after a 10% inset and after cutting 52% of the full
    // height off the bottom; at H = 200 it spans y 20..76.
    c.removeFromBottom (r (0.52 * H));
    caption.setBounds (c);

    const auto d = getLocalBounds().reduced (jmax (2, r (0.12 * H)), 1);
    const int bottom = r (0.905 * H);
    // Boxes start 15% of the height below the caption, clamped to bottom so the box height is
    // never negative; at H = 200, top = 76 + 30 = 106 and bottom = 181.
    const int top = jmin (bottom, c.getBottom() + jmax (2, r (0.15 * H)));
    const int g = jmax (2, r (0.03 * W));
    // At W = 300 and H = 200 the row is inset by 24 on each side to 252 wide, g = 9, and w = (252
    // - 36) * 0.2 = 43.2, truncated to 43; 5 * 43 + 4 * 9 = 251 fits.
    const int w = t ((d.getWidth() - 4 * g) * 0.2);

    for (int i = 0; i < numBoxes; ++i)
        boxes[(size_t) i]->setBounds (d.getX() + i * (w + g), top, jmax (0, w), bottom - top);
}
