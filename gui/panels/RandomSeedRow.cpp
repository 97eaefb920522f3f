#include "RandomSeedRow.h"

#include "engine/SeededDraws.h"

using namespace juce;

namespace
{
const Colour captionColour (0xffd3d3d3);
const Colour boxColour (0xff121212);
const Colour boxTextColour (0xffcccccc);
const Colour outlineColour (0xff707070);

Font rowFont (float height)   { return Font ("Montserrat Regilar", "Regular", height); }
} // namespace

RandomSeedRow::RandomSeedRow()
{
    seedBox.setName ("Random Seed");
    seedBox.setComponentID ("randomseed");
    seedBox.setEditable (true, true, false);
    seedBox.setJustificationType (Justification::centred);
    seedBox.setColour (Label::backgroundColourId, boxColour);
    seedBox.setColour (Label::textColourId, boxTextColour);
    seedBox.setColour (Label::outlineColourId, outlineColour);
    seedBox.setColour (Label::textWhenEditingColourId, boxTextColour);
    seedBox.setColour (TextEditor::backgroundColourId, boxColour);
    seedBox.setColour (TextEditor::textColourId, boxTextColour);
    seedBox.setColour (TextEditor::highlightColourId, Colour (0xff606060));
    seedBox.setColour (CaretComponent::caretColourId, boxTextColour);
    seedBox.setTooltip ("Seed of the random directions, probabilities and random chains: "
                        "the same seed plays the same notes every time (0 = Off).");
    seedBox.setText (textFor (0), dontSendNotification);
    seedBox.onEditorShow = [this]
    {
        if (auto* editor = seedBox.getCurrentTextEditor())
        {
            editor->setInputRestrictions (10, "0123456789");
            editor->setJustification (Justification::centred);
        }
    };
    seedBox.onTextChange = [this]
    {
        const auto seed = parse (seedBox.getText());

        if (seed >= 0)
            choose (seed);

        // A refused text and "0" both show what the seed really is.
        valueChanged (seedValue);
    };
    addAndMakeVisible (seedBox);

    diceButton.setComponentID ("randomseed_dice");
    diceButton.setTooltip ("Pick a new random seed");
    diceButton.onClick = [this] { choose (pickNewSeed ((int64) seedValue.getValue(), dice)); };
    addAndMakeVisible (diceButton);

    seedValue.addListener (this);
}

RandomSeedRow::~RandomSeedRow()
{
    seedValue.removeListener (this);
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

int64 RandomSeedRow::parse (const String& text)
{
    const auto t = text.trim();

    if (t.isEmpty() || t.equalsIgnoreCase ("off"))
        return 0;

    if (t.length() > 10 || ! t.containsOnly ("0123456789"))
        return -1;

    const auto value = t.getLargeIntValue();
    return value <= SeededDraws::maxSeed ? value : -1;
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

void RandomSeedRow::valueChanged (Value&)
{
    seedBox.setText (textFor ((int64) seedValue.getValue()), dontSendNotification);
}

void RandomSeedRow::paint (Graphics& g)
{
    g.setColour (captionColour);
    g.setFont (rowFont ((float) captionArea.getHeight() * 0.62f));
    g.drawFittedText ("Random Seed", captionArea, Justification::centredLeft, 1, 0.5f);
}

void RandomSeedRow::resized()
{
    auto area = getLocalBounds();
    const int h = area.getHeight();
    captionArea = area.removeFromLeft (roundToInt (area.getWidth() * 0.42));
    diceButton.setBounds (area.removeFromRight (h).reduced (jmax (1, h / 12)));
    area.removeFromRight (jmax (2, h / 5));
    seedBox.setBounds (area);
    seedBox.setFont (rowFont ((float) h * 0.6f));
}

void RandomSeedRow::DiceButton::paintButton (Graphics& g, bool highlighted, bool down)
{
    const auto face = getLocalBounds().toFloat().reduced (1.0f);
    const float corner = face.getWidth() * 0.18f;

    g.setColour (down ? Colour (0xff9f9f9f) : highlighted ? Colour (0xffdddddd) : Colour (0xffcccccc));
    g.fillRoundedRectangle (face, corner);
    g.setColour (Colour (0xff454545));
    g.drawRoundedRectangle (face, corner, 1.0f);

    // The five of a die.
    const float pip = face.getWidth() * 0.16f;
    const auto c = face.getCentre();
    const float d = face.getWidth() * 0.26f;

    g.setColour (Colour (0xff121212));

    for (const auto offset : { Point<float> (0, 0), Point<float> (-d, -d), Point<float> (d, -d),
                               Point<float> (-d, d), Point<float> (d, d) })
        g.fillEllipse (Rectangle<float> (pip, pip).withCentre (c + offset));
}
