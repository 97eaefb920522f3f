#include "MidiExportPanel.h"

#include "plugin/DararAudioProcessor.h"
#include "plugin/MidiClipExport.h"

using namespace juce;

namespace
{
const Colour background (0xff222222);
const Colour textColour (0xffd3d3d3);
const Colour boxColour (0xff121212);
const Colour errorColour (0xffff8a80);

Font panelFont (float height)   { return Font ("Montserrat Regilar", "Regular", height); }
} // namespace

//==============================================================================
struct MidiExportPanel::DragTile : public Component,
                                   public SettableTooltipClient
{
    explicit DragTile (MidiExportPanel& p) : owner (p)
    {
        setComponentID ("midiexport_drag");
        setMouseCursor (MouseCursor::DraggingHandCursor);
        setTooltip ("Drag the clip onto a track of your DAW");
    }

    void paint (Graphics& g) override
    {
        const auto area = getLocalBounds().toFloat().reduced (1.0f);
        g.setColour (isMouseOverOrDragging() ? Colour (0xff3a3a3a) : Colour (0xff2e2e2e));
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (Colour (0xff9f9f9f));
        g.drawRoundedRectangle (area, 4.0f, 1.0f);

        // A small clip: four notes on a staff-less strip.
        auto icon = area.reduced (area.getHeight() * 0.2f).removeFromLeft (area.getHeight() * 0.8f);
        g.setColour (Colour (0xffcccccc));
        const float w = icon.getWidth() / 4.6f;

        for (int i = 0; i < 4; ++i)
            g.fillRoundedRectangle (Rectangle<float> (icon.getX() + (float) i * w * 1.2f,
                                                      icon.getY() + icon.getHeight() * (0.05f + 0.24f * (float) ((i * 3) % 4)),
                                                      w, icon.getHeight() * 0.2f), 1.5f);

        g.setColour (textColour);
        g.setFont (panelFont (area.getHeight() * 0.4f));
        g.drawFittedText ("Drag to a track", area.withTrimmedLeft (area.getHeight() * 1.1f).toNearestInt(),
                          Justification::centredLeft, 1, 0.6f);
    }

    void mouseEnter (const MouseEvent&) override  { repaint(); }
    void mouseExit (const MouseEvent&) override   { repaint(); }

    void mouseDrag (const MouseEvent& e) override
    {
        if (! dragging && e.getDistanceFromDragStart() > 4)
        {
            dragging = true;
            owner.startDrag();
        }
    }

    void mouseUp (const MouseEvent&) override     { dragging = false; }

    MidiExportPanel& owner;
    bool dragging = false;
};

//==============================================================================
MidiExportPanel::MidiExportPanel (DararAudioProcessor& p)
    : processor (p),
      dragTile (std::make_unique<DragTile> (*this))
{
    setName ("Export MIDI");
    tempo = MidiClipExport::settingsFor (processor, 4).bpm;

    for (auto* caption : { &lengthCaption, &tempoCaption })
    {
        caption->setColour (Label::textColourId, textColour);
        caption->setJustificationType (Justification::centredLeft);
        addAndMakeVisible (*caption);
    }

    lengthCaption.setText ("Length", dontSendNotification);
    tempoCaption.setText ("Tempo", dontSendNotification);

    lengthBox.setComponentID ("midiexport_length");

    for (const int bars : MidiClipExport::barChoices)
        lengthBox.addItem (String (bars) + (bars == 1 ? " bar" : " bars"), bars);

    lengthBox.setSelectedId (4, dontSendNotification);
    lengthBox.setColour (ComboBox::backgroundColourId, boxColour);
    lengthBox.setColour (ComboBox::textColourId, textColour);
    lengthBox.setColour (ComboBox::outlineColourId, Colour (0xff707070));
    lengthBox.setColour (ComboBox::arrowColourId, textColour);
    lengthBox.setJustificationType (Justification::centred);
    addAndMakeVisible (lengthBox);

    tempoBox.setComponentID ("midiexport_tempo");
    tempoBox.setEditable (true, true, false);
    tempoBox.setJustificationType (Justification::centred);
    tempoBox.setColour (Label::backgroundColourId, boxColour);
    tempoBox.setColour (Label::textColourId, textColour);
    tempoBox.setColour (Label::outlineColourId, Colour (0xff707070));
    tempoBox.setColour (TextEditor::textColourId, textColour);
    tempoBox.setColour (TextEditor::backgroundColourId, boxColour);
    tempoBox.onEditorShow = [this]
    {
        if (auto* editor = tempoBox.getCurrentTextEditor())
            editor->setInputRestrictions (7, "0123456789.");
    };
    tempoBox.onTextChange = [this] { setTempo (tempoBox.getText().getDoubleValue()); };
    setTempo (tempo);
    addAndMakeVisible (tempoBox);

    saveButton.setComponentID ("midiexport_save");
    saveButton.onClick = [this]
    {
        if (chooseFile != nullptr)
            chooseFile ([safe = SafePointer<MidiExportPanel> (this)] (const File& file)
                        {
                            if (safe != nullptr && file != File())
                                safe->saveTo (file.withFileExtension ("mid"));
                        });
    };
    addAndMakeVisible (saveButton);
    addAndMakeVisible (*dragTile);

    status.setColour (Label::textColourId, textColour);
    status.setJustificationType (Justification::topLeft);
    status.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (status);

    chooseFile = [this] (std::function<void (const File&)> done)
    {
        const auto start = File::getSpecialLocation (File::userMusicDirectory).isDirectory()
                               ? File::getSpecialLocation (File::userMusicDirectory)
                               : File::getSpecialLocation (File::userHomeDirectory);
        fileChooser = std::make_unique<FileChooser> ("Export MIDI", start.getChildFile (MidiClipExport::defaultFileName (getBars())),
                                                     "*.mid", true, false, this);
        fileChooser->launchAsync (FileBrowserComponent::saveMode | FileBrowserComponent::canSelectFiles
                                      | FileBrowserComponent::warnAboutOverwriting,
                                  [done = std::move (done)] (const FileChooser& chooser) { done (chooser.getResult()); });
    };

    startExternalDrag = [this] (const StringArray& files)
    {
        return DragAndDropContainer::performExternalDragDropOfFiles (files, false, this);
    };

    setSize (defaultWidth, defaultHeight);
}

MidiExportPanel::~MidiExportPanel() = default;

int MidiExportPanel::getBars() const
{
    return lengthBox.getSelectedId();
}

void MidiExportPanel::setBars (int bars)
{
    lengthBox.setSelectedId (bars, dontSendNotification);
}

void MidiExportPanel::setTempo (double bpm)
{
    if (std::isfinite (bpm) && bpm >= 10.0 && bpm <= 999.0)
        tempo = bpm;

    tempoBox.setText (String (tempo, tempo == std::floor (tempo) ? 0 : 2) + " BPM", dontSendNotification);
}

void MidiExportPanel::showStatus (const String& text, bool isError)
{
    status.setColour (Label::textColourId, isError ? errorColour : textColour);
    status.setText (text, dontSendNotification);
}

Result MidiExportPanel::saveTo (const File& file)
{
    auto settings = MidiClipExport::settingsFor (processor, getBars());
    settings.bpm = tempo;
    const auto result = MidiClipExport::exportClip (processor, settings, file);

    showStatus (result.wasOk() ? "Saved " + file.getFileName() : result.getErrorMessage(), result.failed());
    return result;
}

File MidiExportPanel::renderForDrag()
{
    // A folder of this window's own, so no other program's file is ever
    // written through.
    if (! dragFolder.isDirectory())
        dragFolder = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("qv-krt-free-midi-", "", false);

    if (! dragFolder.createDirectory())
    {
        showStatus ("The temporary folder " + dragFolder.getFullPathName() + " cannot be written to.", true);
        return {};
    }

    const auto file = dragFolder.getChildFile (MidiClipExport::defaultFileName (getBars()));
    return saveTo (file).wasOk() ? file : File();
}

void MidiExportPanel::startDrag()
{
    const auto file = renderForDrag();

    if (file != File() && startExternalDrag != nullptr)
        startExternalDrag (StringArray (file.getFullPathName()));
}

void MidiExportPanel::paint (Graphics& g)
{
    g.fillAll (background);
}

void MidiExportPanel::resized()
{
    auto area = getLocalBounds().reduced (16);
    const int rowH = 28;

    auto row = area.removeFromTop (rowH);
    lengthCaption.setBounds (row.removeFromLeft (90));
    lengthBox.setBounds (row);
    area.removeFromTop (10);

    row = area.removeFromTop (rowH);
    tempoCaption.setBounds (row.removeFromLeft (90));
    tempoBox.setBounds (row);
    area.removeFromTop (14);

    row = area.removeFromTop (rowH + 8);
    saveButton.setBounds (row.removeFromLeft (110));
    row.removeFromLeft (12);
    dragTile->setBounds (row);
    area.removeFromTop (10);

    status.setBounds (area);
}

Component& MidiExportPanel::getDragTile() noexcept
{
    return *dragTile;
}

void MidiExportPanel::SaveButton::paintButton (Graphics& g, bool highlighted, bool down)
{
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (down ? Colour (0xff707070) : highlighted ? Colour (0xff555555) : Colour (0xff454545));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (Colour (0xff9f9f9f));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);
    g.setColour (Colour (0xffeeeeee));
    g.setFont (panelFont (area.getHeight() * 0.42f));
    g.drawFittedText (getButtonText(), getLocalBounds(), Justification::centred, 1, 0.6f);
}
