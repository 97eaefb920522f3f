#include "RandomSeedRow.h"

#include "CaptionLabel.h"
#include "engine/SeededDraws.h"

using namespace juce;

namespace
{
const String seedTooltip ("Seed of the random directions, probabilities and random chains: "
                          "the same seed plays the same notes every time (Off or 0 = a new draw every time).");
} // namespace

RandomSeedRow::RandomSeedRow()
{
    setUpCaptionLabel (caption, settingPanelLabelLaf, "Random Seed");
    addAndMakeVisible (caption);

    seedBox.setComponentID ("randomseed");
    seedBox.setLookAndFeel (&textBoxLaf);
    seedBox.setHintColour (auxColour);
    seedBox.setTooltip (seedTooltip);
    seedBox.setText (textFor (0), dontSendNotification);
    seedBox.check = [] (const String& text) { return refusalFor (text); };
    seedBox.onHintChanged = [this] (const String& hint) { showHint (hint); };
    seedBox.onTextChange = [this]
    {
        // Typed text arrives here only when it names a seed; a text set in
        // code is checked here too, and a refused one shows its hint.
        const auto seed = parse (seedBox.getText());

        if (seed >= 0)
            choose (seed);
        else
            seedBox.setHint (refusalFor (seedBox.getText()));

        // "0" and a refused text both show what the seed really is.
        valueChanged (seedValue);
    };
    addAndMakeVisible (seedBox);

    diceButton.setComponentID ("randomseed_dice");
    diceButton.setTooltip ("Pick a new random seed");
    diceButton.onClick = [this]
    {
        seedBox.setHint ({});
        choose (pickNewSeed ((int64) seedValue.getValue(), dice));
    };
    addAndMakeVisible (diceButton);

    seedValue.addListener (this);
}

RandomSeedRow::~RandomSeedRow()
{
    seedValue.removeListener (this);
    caption.setLookAndFeel (nullptr);
    seedBox.setLookAndFeel (nullptr);
}

void RandomSeedRow::bind (const Value& seed, std::function<void (int64)> onChosen)
{
    seedValue.referTo (seed);
    chosen = std::move (onChosen);
    valueChanged (seedValue);
}

String RandomSeedRow::textFor (int64 seed)
{
    return seed > 0 ? String (seed) : String ("Off");
}

String RandomSeedRow::refusalFor (const String& text)
{
    const auto t = text.trim();

    if (t.isEmpty() || t.equalsIgnoreCase ("off"))
        return {};

    if (! t.containsOnly ("0123456789"))
        return "Digits or Off only";

    if (t.length() > 10)
        return "10 digits at most";

    if (t.getLargeIntValue() > (int64) SeededDraws::maxSeed)
        return String ((int64) SeededDraws::maxSeed) + " at most";

    return {};
}

int64 RandomSeedRow::parse (const String& text)
{
    if (refusalFor (text).isNotEmpty())
        return -1;

    // Digits, "Off" or nothing is left: the last two read as 0.
    return text.trim().getLargeIntValue();
}

int64 RandomSeedRow::pickNewSeed (int64 current, Random& random)
{
    for (;;)
        if (const int64 seed = 1 + random.nextInt (999999); seed != current)
            return seed;
}

void RandomSeedRow::choose (int64 seed)
{
    if (chosen != nullptr)
        chosen (seed);
}

void RandomSeedRow::showHint (const String& hint)
{
    caption.setVisible (hint.isEmpty());
    seedBox.setTooltip (hint.isEmpty() ? seedTooltip : hint + ". " + seedTooltip);
    repaint();
}

void RandomSeedRow::valueChanged (Value&)
{
    seedBox.setText (textFor ((int64) seedValue.getValue()), dontSendNotification);
}

void RandomSeedRow::paint (Graphics& g)
{
    // A refused input: its hint in the caption's place and manner.
    if (const auto hint = seedBox.getHint(); hint.isNotEmpty())
    {
        const auto area = caption.getBounds();
        g.setColour (auxColour);
        g.setFont (Font ("Montserrat Bold", 0.94f * (float) area.getHeight(), Font::bold));
        g.drawFittedText (hint, area, Justification::centred, 1, 0.3f);
    }
}

void RandomSeedRow::resized()
{
    auto area = getLocalBounds();
    const int h = area.getHeight();

    // The caption as high as the tab's other captions (0.8 of a box).
    auto captionArea = area.removeFromLeft (roundToInt (area.getWidth() * 0.42));
    captionArea.removeFromRight (jmax (2, h / 5));
    caption.setBounds (captionArea.withSizeKeepingCentre (captionArea.getWidth(), roundToInt (0.8 * h)));

    diceButton.setBounds (area.removeFromRight (h));
    area.removeFromRight (jmax (2, h / 5));
    seedBox.setBounds (area);
}

//==============================================================================
Array<Rectangle<int>> RandomSeedRow::DiceButton::pipsFor (int side)
{
    // Five pips from a face of 16 pixels, three (a diagonal) from 10, two
    // below that; each pip at least 2 pixels and a pixel clear of the next.
    const int pip = jmax (2, roundToInt (side * 0.17));
    const int inset = jmax (1, roundToInt (side * 0.18));
    const int lo = inset, hi = side - inset - pip, mid = (side - pip) / 2;

    Array<Rectangle<int>> pips;
    const auto add = [&] (int x, int y) { pips.add ({ x, y, pip, pip }); };

    if (side >= 16)
    {
        add (lo, lo); add (hi, lo); add (mid, mid); add (lo, hi); add (hi, hi);
    }
    else if (side >= 10)
    {
        add (hi, lo); add (mid, mid); add (lo, hi);
    }
    else
    {
        add (hi, lo); add (lo, hi);
    }

    return pips;
}

void RandomSeedRow::DiceButton::paintButton (Graphics& g, bool highlighted, bool down)
{
    // A whole-pixel square, so a small face stays sharp.
    const int side = jmin (getWidth(), getHeight());
    const auto face = Rectangle<int> (side, side).withCentre (getLocalBounds().getCentre());
    const float corner = jmax (1.5f, (float) side * 0.18f);

    g.setColour (down ? Colour (Palette::textMuted) : highlighted ? Colour (Palette::hover) : Colour (Palette::buttonOn));
    g.fillRoundedRectangle (face.toFloat(), corner);

    g.setColour (Colour (Palette::ink));

    for (const auto& pip : pipsFor (side))
    {
        const auto p = (pip + face.getPosition()).toFloat();

        if (pip.getWidth() >= 4)
            g.fillEllipse (p);
        else
            g.fillRect (p);
    }
}
