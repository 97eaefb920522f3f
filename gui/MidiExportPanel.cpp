/*
 * Builds the content of the Export MIDI window: a bar-count choice, a tempo box, a Save button
 * that writes a .mid file through a chooser, a tile that is dragged out to other programs, and a
 * status line. Both ways out go through saveTo, which takes MidiClipExport's settings for the
 * chosen bars, puts in the panel's own tempo, and reports the outcome on the status line. A drag
 * first renders the clip into a temporary folder of the panel's own, then hands that file to the
 * platform's external drag while a DragImage window follows the pointer until no button is down.
 * The panel listens to the editor it follows and resizes with it, with every size derived from one
 * row height u.
 */
#include "MidiExportPanel.h"

#include "gui/panels/CaptionLabel.h"
#include "plugin/DararAudioProcessor.h"
#include "plugin/MidiClipExport.h"

using namespace juce;

namespace
{
// Shown on the status line when the panel opens.
const String idleText ("Drag the tile onto a track, or save the clip as a file.");

int r (double x)   { return roundToInt (x); }

/** The row height of the window for an editor of this height: a settings
    panel's box at the default size, never too small to read. */
int rowHeightFor (int editorHeight)   { return jmax (16, r (0.034 * editorHeight)); }

/** Two beamed eighth notes in a square area: the tile's and the drag's icon. */
void drawClipIcon (Graphics& g, Rectangle<float> area, Colour colour)
{
    // The icon is drawn in a centred square, with coordinates given as fractions of its side
    // through the at lambda.
    const float side = jmin (area.getWidth(), area.getHeight());
    const auto sq = area.withSizeKeepingCentre (side, side);
    const auto at = [&] (float x, float y) { return Point<float> (sq.getX() + x * side, sq.getY() + y * side); };

    // For a side of 20: heads 7.2 by 5.4, stem 1.8, beam 3.4. For a side of 8 the floors apply:
    // stem 1, beam 1.5.
    const float headW = 0.36f * side, headH = 0.27f * side;
    const float stem = jmax (1.0f, 0.09f * side), beam = jmax (1.5f, 0.17f * side);

    Path notes;
    notes.addEllipse (Rectangle<float> (headW, headH).withCentre (at (0.2f, 0.82f)));
    notes.addEllipse (Rectangle<float> (headW, headH).withCentre (at (0.78f, 0.72f)));
    // Each stem runs 0.68 of the side down from its top point, ending at its head's centre (0.14
    // to 0.82 and 0.04 to 0.72), on the left of that point's x.
    notes.addRectangle (at (0.38f, 0.14f).x - stem, at (0.38f, 0.14f).y, stem, 0.68f * side);
    notes.addRectangle (at (0.96f, 0.04f).x - stem, at (0.96f, 0.04f).y, stem, 0.68f * side);

    Path beamPath;
    // The beam is a parallelogram joining the two stem tops, beam pixels thick and sloping with
    // them.
    beamPath.startNewSubPath (at (0.38f, 0.14f).translated (-stem, 0.0f));
    beamPath.lineTo (at (0.96f, 0.04f));
    beamPath.lineTo (at (0.96f, 0.04f).translated (0.0f, beam));
    beamPath.lineTo (at (0.38f, 0.14f).translated (-stem, beam));
    beamPath.closeSubPath();
    notes.addPath (beamPath);

    g.setColour (colour);
    g.fillPath (notes);
}

/** A typed tempo without its optional unit: "140 BPM" reads as "140". */
String withoutUnit (const String& text)
{
    // "140 BPM" and "140bpm" both become "140": the last three letters are dropped, then the space
    // before them is trimmed.
    const auto t = text.trim();
    return t.endsWithIgnoreCase ("bpm") ? t.dropLastCharacters (3).trimEnd() : t;
}

String tempoRangeText()
{
    // The casts drop any fraction of the range limits in the text.
    return String ((int) MidiExportPanel::minTempo) + " to " + String ((int) MidiExportPanel::maxTempo) + " BPM";
}

Font textFont (float height)   { return Font ("Montserrat Regular", height, Font::bold); }

/** The file name box of a file chooser's own dialog, if this is one. */
TextEditor* findFileNameBox (Component& c)
{
    // A depth-first search: under a FileBrowserComponent, the first direct TextEditor child is the
    // answer. Any other child is searched recursively, and the next sibling is tried when nothing
    // is found.
    for (auto* child : c.getChildren())
    {
        if (auto* browser = dynamic_cast<FileBrowserComponent*> (child))
        {
            for (auto* part : browser->getChildren())
                if (auto* box = dynamic_cast<TextEditor*> (part))
                    return box;
        }
        else if (auto* box = findFileNameBox (*child))
        {
            return box;
        }
    }

    return nullptr;
}

/** Puts the keyboard focus into the file name box of the file chooser that
    is open, its name up to the extension selected, so that typing names the
    file and Return saves it. Does nothing when the system's own dialog is
    in use or the focus is already there. */
void focusFileNameOfOpenChooser()
{
    // Only JUCE's own chooser dialog, and only while it is the modal component; with the system's
    // dialog the cast gives nullptr.
    auto* dialog = dynamic_cast<FileChooserDialogBox*> (Component::getCurrentlyModalComponent());

    if (dialog == nullptr)
        return;

    auto* box = findFileNameBox (*dialog);

    if (box == nullptr || box->isReadOnly())
        return;

    // The name box is where the window's keyboard focus goes whenever the
    // window gets the focus back, instead of the window itself.
    dialog->setWantsKeyboardFocus (false);
    // Order 1 makes the name box the first stop of the dialog's focus traversal.
    box->setExplicitFocusOrder (1);

    // The window system's focus first: a window that is not mapped yet when
    // it is asked takes none.
    if (auto* peer = dialog->getPeer(); peer != nullptr && ! peer->isFocused())
    {
        dialog->toFront (true);
        peer->grabFocus();
    }

    // The early return keeps the repeated calls from launchFileChooser from reselecting a name the
    // user is already editing.
    if (box->hasKeyboardFocus (false))
        return;

    box->grabKeyboardFocus();

    const auto name = box->getText();
    const int dot = name.lastIndexOfChar ('.');
    // "song.mid" selects "song", positions 0 to 4. A name with no dot, or one that starts with its
    // only dot, is selected whole.
    box->setHighlightedRegion ({ 0, dot > 0 ? dot : name.length() });
}
} // namespace

//==============================================================================
/** The tile's drag image: the clip's icon and file name, following the
    pointer beside (never under) its tip while a drag from the tile lasts. */
struct MidiExportPanel::DragImage : public Component,
                                    private Timer
{
    explicit DragImage (const File& file) : name (file.getFileName())
    {
        setName ("MIDI drag image");
        setInterceptsMouseClicks (false, false);
        setWantsKeyboardFocus (false);
        setOpaque (true);

        // For a height of 24: a 24-pixel icon area, 8 pixels of gap, the name's width at a font of
        // 13.2, then 10 pixels of margin.
        const int h = 24;
        setSize (h + 8 + textFont (0.55f * h).getStringWidth (name) + 10, h);
        // Placed at the pointer before it reaches the desktop, so it never shows at the origin.
        follow();
        setAlwaysOnTop (true);
        // A temporary window that takes no clicks or keys, so it never steals focus or the drop
        // from what lies under the pointer.
        addToDesktop (ComponentPeer::windowIsTemporary | ComponentPeer::windowIgnoresMouseClicks
                      | ComponentPeer::windowIgnoresKeyPresses);
        setVisible (true);
        // The end of the drag is noticed here, by polling the real-time mouse buttons 60 times a
        // second, not through mouse events.
        startTimerHz (60);
    }

    void paint (Graphics& g) override
    {
        g.fillAll (Colour (Palette::flatButton));
        g.setColour (Colour (Palette::labelText));
        g.drawRect (getLocalBounds(), 1);

        const auto area = getLocalBounds().toFloat().reduced (4.0f);
        drawClipIcon (g, area.withWidth (area.getHeight()).reduced (1.0f), Colour (Palette::text));

        g.setColour (Colour (Palette::textBright));
        g.setFont (textFont (0.55f * (float) getHeight()));
        g.drawFittedText (name, getLocalBounds().withTrimmedLeft (getHeight() + 4).withTrimmedRight (4),
                          Justification::centredLeft, 1, 0.8f);
    }

    /** Beside the pointer, so the window under its tip stays the drop target. */
    void follow()
    {
        setTopLeftPosition (Desktop::getMousePosition() + Point<int> (16, 18));
    }

    void timerCallback() override
    {
        // Hidden, not deleted, here: onFinished runs inside this timer callback and only schedules
        // the deletion (see showImage).
        if (! ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
        {
            stopTimer();
            setVisible (false);

            if (onFinished != nullptr)
                onFinished();

            return;
        }

        follow();
    }

    String name;
    std::function<void()> onFinished;
};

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
        const auto bounds = getLocalBounds();
        g.setColour (Colour (Palette::flatButton));
        g.fillRect (bounds);

        // The outline shows only while hovered or dragged; mouseEnter and mouseExit repaint to
        // switch it.
        if (isMouseOverOrDragging())
        {
            g.setColour (Colour (Palette::textBright).withAlpha (0.8f));
            g.drawRect (bounds, 1);
        }

        const auto area = bounds.toFloat().reduced (1.0f);
        const float h = area.getHeight();
        // The icon is 0.56h square and shifted 0.1h right: for h = 40 it is 22.4 wide at x = 12.8.
        drawClipIcon (g, area.reduced (h * 0.22f).withWidth (h * 0.56f).translated (h * 0.1f, 0.0f), Colour (Palette::text));

        g.setColour (Colour (Palette::textBright));
        // The font height is truncated to whole pixels: h = 37 gives 18.
        g.setFont (textFont ((float) (int) (0.5f * h)));
        g.drawFittedText ("Drag to a track", area.withTrimmedLeft (h * 1.05f).withTrimmedRight (h * 0.2f).toNearestInt(),
                          Justification::centredLeft, 1, 0.6f);
    }

    void mouseEnter (const MouseEvent&) override  { repaint(); }
    void mouseExit (const MouseEvent&) override   { repaint(); }

    void mouseDrag (const MouseEvent& e) override
    {
        // A drag starts only after the pointer is more than 4 pixels from the press, and dragging
        // makes it start once per press.
        if (! dragging && e.getDistanceFromDragStart() > 4)
        {
            dragging = true;
            owner.startDrag();
        }

        if (image != nullptr)
            image->follow();
    }

    void mouseUp (const MouseEvent&) override
    {
        dragging = false;
        image.reset();
        repaint();
    }

    void showImage (const File& file)
    {
        image = std::make_unique<DragImage> (file);
        // Resetting image directly would delete the DragImage inside its own timerCallback.
        // callAsync defers the reset, and the SafePointer skips it if the tile has gone in the
        // meantime.
        image->onFinished = [this] { MessageManager::callAsync ([safe = SafePointer<DragTile> (this)] { if (safe != nullptr) safe->image.reset(); }); };
    }

    MidiExportPanel& owner;
    bool dragging = false;
    std::unique_ptr<DragImage> image;
};

//==============================================================================
MidiExportPanel::MidiExportPanel (DararAudioProcessor& p)
    : processor (p),
      dragTile (std::make_unique<DragTile> (*this))
{
    setName ("Export MIDI");
    // The first tempo is the one the processor's settings give for 4 bars, clamped into the
    // panel's range.
    tempo = jlimit (minTempo, maxTempo, MidiClipExport::settingsFor (processor, 4).bpm);

    setUpCaptionLabel (lengthCaption, settingPanelLabelLaf, "Length");
    setUpCaptionLabel (tempoCaption, settingPanelLabelLaf, "Tempo");
    addAndMakeVisible (lengthCaption);
    addAndMakeVisible (tempoCaption);

    lengthBox.setName ("Export Length");
    lengthBox.setComponentID ("midiexport_length");
    lengthBox.setLookAndFeel (&flatComboBoxLaf);
    lengthBox.setJustificationType (Justification::centredLeft);

    // Each item's ID is its bar count, so getBars reads the selected ID directly.
    for (const int bars : MidiClipExport::barChoices)
        lengthBox.addItem (String (bars) + (bars == 1 ? " bar" : " bars"), bars);

    lengthBox.setSelectedId (4, dontSendNotification);
    addAndMakeVisible (lengthBox);

    tempoBox.setComponentID ("midiexport_tempo");
    tempoBox.setLookAndFeel (&textBoxLaf);
    tempoBox.setHintColour (auxColour);
    tempoBox.setTooltip ("Tempo of the clip, " + tempoRangeText());
    // An empty refusal text means the typed text is accepted.
    tempoBox.check = [] (const String& text) { return tempoRefusalFor (text); };
    tempoBox.onHintChanged = [this] (const String& hint) { showTempoHint (hint); };
    tempoBox.onTextChange = [this]
    {
        // Typed text arrives here only when it names a tempo in range; a
        // text set in code is checked here too. Either way the box then
        // shows the tempo as it always shows it.
        const auto bpm = parseTempo (tempoBox.getText());

        if (! bpm.has_value())
            tempoBox.setHint (tempoRefusalFor (tempoBox.getText()));

        // A refused text keeps the previous tempo, and setTempo rewrites the box with it.
        setTempo (bpm.value_or (tempo));
    };
    setTempo (tempo);
    addAndMakeVisible (tempoBox);

    saveButton.setComponentID ("midiexport_save");
    saveButton.setLookAndFeel (&menuButtonLaf);
    saveButton.setTooltip ("Save the clip as a MIDI file");
    saveButton.onClick = [this]
    {
        // chooseFile is replaceable; its default, set below, opens launchFileChooser.
        if (chooseFile != nullptr)
            chooseFile ([safe = SafePointer<MidiExportPanel> (this)] (const File& file)
                        {
                            // The SafePointer covers a panel closed while the chooser was open.
                            // The file is always written with a .mid extension, and the folder is
                            // remembered only after a successful save, so the next chooser starts
                            // there.
                            if (safe != nullptr && file != File())
                                if (safe->saveTo (file.withFileExtension ("mid")).wasOk())
                                    safe->saveFolder = file.getParentDirectory();
                        });
    };
    addAndMakeVisible (saveButton);
    addAndMakeVisible (*dragTile);

    status.setComponentID ("midiexport_status");
    status.setJustificationType (Justification::centredLeft);
    status.setMinimumHorizontalScale (0.5f);
    status.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (status);
    showStatus (idleText, false);

    chooseFile = [this] (std::function<void (const File&)> done) { launchFileChooser (std::move (done)); };

    startExternalDrag = [this] (const StringArray& files)
    {
        // false: the files may only be copied by the drop target, never moved.
        return DragAndDropContainer::performExternalDragDropOfFiles (files, false, this);
    };

    // Only the height counts here. This is the size until followEditor sets the real one.
    const auto size = sizeForEditor (954, 702);
    setSize (size.x, size.y);
}

MidiExportPanel::~MidiExportPanel()
{
    // Stop listening to an editor that still exists; componentBeingDeleted has already cleared the
    // pointer otherwise.
    if (followedEditor != nullptr)
        followedEditor->removeComponentListener (this);

    // JUCE expects a look and feel to be unset from its components before it is deleted.
    lengthCaption.setLookAndFeel (nullptr);
    tempoCaption.setLookAndFeel (nullptr);
    lengthBox.setLookAndFeel (nullptr);
    tempoBox.setLookAndFeel (nullptr);
    saveButton.setLookAndFeel (nullptr);
}

//==============================================================================
int MidiExportPanel::getBars() const
{
    return lengthBox.getSelectedId();
}

void MidiExportPanel::setBars (int bars)
{
    lengthBox.setSelectedId (bars, dontSendNotification);
}

bool MidiExportPanel::setTempo (double bpm)
{
    // NaN, infinities and values outside the range are refused. The box is rewritten either way,
    // with whichever tempo is kept.
    const bool taken = std::isfinite (bpm) && bpm >= minTempo && bpm <= maxTempo;

    if (taken)
        tempo = bpm;

    // Whole tempos show no decimals and others show two: 120 gives "120 BPM", 97.5 gives "97.50
    // BPM".
    tempoBox.setText (String (tempo, tempo == std::floor (tempo) ? 0 : 2) + " BPM", dontSendNotification);
    return taken;
}

String MidiExportPanel::tempoRefusalFor (const String& text)
{
    const auto t = withoutUnit (text);
    const auto range = tempoRangeText();

    // A number here is 1 to 12 characters of digits and at most one dot, with at least one digit.
    // So "1.2.3", ".", "-5" and "1e3" are all refused with the longer message.
    const bool isNumber = t.isNotEmpty() && t.length() <= 12 && t.containsOnly ("0123456789.")
                          && t.containsAnyOf ("0123456789") && t.indexOfChar ('.') == t.lastIndexOfChar ('.');

    if (! isNumber)
        return "Tempo: a number of BPM, " + range;

    const auto bpm = t.getDoubleValue();

    // A well-formed number outside the range, such as 0, gets the shorter message.
    if (! (bpm >= minTempo && bpm <= maxTempo))
        return "Tempo: " + range;

    return {};
}

std::optional<double> MidiExportPanel::parseTempo (const String& text)
{
    if (tempoRefusalFor (text).isNotEmpty())
        return std::nullopt;

    // Reaches here only after the checks above, so the value is in range: ".5 bpm" would read as
    // 0.5 before those checks refuse it.
    return withoutUnit (text).getDoubleValue();
}

//==============================================================================
void MidiExportPanel::showStatus (const String& text, bool isError)
{
    // The real status is stored so that a tempo hint can cover it and showTempoHint can bring it
    // back.
    statusText = text;
    statusIsError = isError;
    status.setColour (Label::textColourId, isError ? Colour (Palette::error) : Colour (Palette::textDim));
    status.setText (text, dontSendNotification);
    status.setTooltip (text);
}

void MidiExportPanel::showTempoHint (const String& hint)
{
    // The hint takes the status line while it holds; the status comes back after.
    if (hint.isNotEmpty())
    {
        status.setColour (Label::textColourId, auxColour);
        status.setText (hint, dontSendNotification);
        status.setTooltip (hint);
    }
    else
    {
        showStatus (statusText, statusIsError);
    }
}

Result MidiExportPanel::saveTo (const File& file)
{
    // The settings follow the chosen bars, but the tempo is always the panel's own.
    auto settings = MidiClipExport::settingsFor (processor, getBars());
    settings.bpm = tempo;
    const auto result = MidiClipExport::exportClip (processor, settings, file);

    // Success and failure both land on the status line, the failure in the error colour.
    showStatus (result.wasOk() ? "Saved " + file.getFileName() : result.getErrorMessage(), result.failed());
    return result;
}

File MidiExportPanel::renderForDrag()
{
    // A folder of this window's own, so no other program's file is ever
    // written through.
    if (! dragFolder.isDirectory())
        dragFolder = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("qv-krt-free-midi-", "", false);

    // Returns an error only when the folder cannot be made; a folder that already exists passes.
    if (! dragFolder.createDirectory())
    {
        showStatus ("The temporary folder " + dragFolder.getFullPathName() + " cannot be written to.", true);
        return {};
    }

    // The name depends only on the bar count, so a later drag of the same length overwrites the
    // file in this folder.
    const auto file = dragFolder.getChildFile (MidiClipExport::defaultFileName (getBars()));
    return saveTo (file).wasOk() ? file : File();
}

bool MidiExportPanel::startDrag()
{
    const auto file = renderForDrag();

    // Nothing to drag when rendering failed or no drag function is set.
    if (file == File() || startExternalDrag == nullptr)
        return false;

    // What is dragged follows the pointer until the button comes up.
    dragTile->showImage (file);

    if (startExternalDrag (StringArray (file.getFullPathName())))
        return true;

    // The platform refused the drag, so the image is removed at once.
    dragTile->image.reset();
    return false;
}

Component* MidiExportPanel::getDragImage() const noexcept
{
    // nullptr once the image has been hidden at the end of a drag.
    return dragTile->image != nullptr && dragTile->image->isVisible() ? dragTile->image.get() : nullptr;
}

//==============================================================================
File MidiExportPanel::getSaveFolder() const
{
    // The folder of the last successful save comes first, then the music folder, then home.
    if (saveFolder.isDirectory())
        return saveFolder;

    const auto music = File::getSpecialLocation (File::userMusicDirectory);
    return music.isDirectory() ? music : File::getSpecialLocation (File::userHomeDirectory);
}

void MidiExportPanel::launchFileChooser (std::function<void (const File&)> done)
{
    // A dialog window of its own, as the preset dialogs are: no parent.
    fileChooser = std::make_unique<FileChooser> ("Export MIDI",
                                                 getSaveFolder().getChildFile (MidiClipExport::defaultFileName (getBars())),
                                                 "*.mid");
    fileChooser->launchAsync (FileBrowserComponent::saveMode | FileBrowserComponent::canSelectFiles
                                  | FileBrowserComponent::warnAboutOverwriting,
                              [done = std::move (done)] (const FileChooser& chooser) { done (chooser.getResult()); });

    // Typing names the file at once: now, and again while the window system
    // shows the dialog, each time only where the focus is not there yet.
    focusFileNameOfOpenChooser();

    // The dialog may not be mapped yet when the first call runs, so the focus is tried again after
    // 100, 300 and 600 ms; each try returns early when the focus is already in place.
    for (const int ms : { 100, 300, 600 })
        Timer::callAfterDelay (ms, [] { focusFileNameOfOpenChooser(); });
}

//==============================================================================
Point<int> MidiExportPanel::sizeForEditor (int, int editorHeight)
{
    // For an editor 702 high: u = 24, margin 14, gap 10, so the size is 360 by 157 (28 + 30 + 48 +
    // 29 + 22). The width argument is unused.
    const int u = rowHeightFor (editorHeight);
    const int margin = r (0.6 * u), gap = r (0.4 * u);
    return { r (15.0 * u), 2 * margin + 3 * gap + 2 * u + r (1.2 * u) + r (0.9 * u) };
}

void MidiExportPanel::followEditor (Component& editor)
{
    if (followedEditor != nullptr)
        followedEditor->removeComponentListener (this);

    followedEditor = &editor;
    editor.addComponentListener (this);
    // Sized to the editor at once, not only on its next resize.
    componentMovedOrResized (editor, false, true);
}

void MidiExportPanel::componentMovedOrResized (Component& editor, bool, bool wasResized)
{
    // Moves are ignored; only a resize changes the panel's size.
    if (wasResized)
    {
        const auto size = sizeForEditor (editor.getWidth(), editor.getHeight());
        setSize (size.x, size.y);
    }
}

void MidiExportPanel::componentBeingDeleted (Component& editor)
{
    editor.removeComponentListener (this);
    followedEditor = nullptr;
}

void MidiExportPanel::paint (Graphics& g)
{
    g.fillAll (panelColour);
}

void MidiExportPanel::resized()
{
    // Rows of one height u, laid out from the top with nothing left over:
    // length, tempo, the two ways out, and the status line.
    const int u = jmax (8, r (getWidth() / 15.0));
    const int margin = r (0.6 * u), gap = r (0.4 * u);
    auto area = getLocalBounds().reduced (margin);
    const int captionW = r (3.6 * u);

    const auto row = [&] (Label& caption, Component& box)
    {
        auto line = area.removeFromTop (u);
        auto captionArea = line.removeFromLeft (captionW);
        caption.setBounds (captionArea.withSizeKeepingCentre (captionArea.getWidth(), r (0.8 * u)));
        line.removeFromLeft (gap);
        box.setBounds (line);
        area.removeFromTop (gap);
    };

    row (lengthCaption, lengthBox);
    row (tempoCaption, tempoBox);

    // The action row is 1.2u high, and the Save button is as wide as the caption column, so it
    // lines up with the captions.
    auto actions = area.removeFromTop (r (1.2 * u));
    saveButton.setBounds (actions.removeFromLeft (captionW));
    actions.removeFromLeft (gap);
    dragTile->setBounds (actions);
    area.removeFromTop (gap);

    // The status line takes what is left: at 360 by 157 that is 22 pixels, or 0.9u.
    status.setBounds (area);
    // The font is 0.7 of the smaller of that height and u, truncated: 22 gives 15.
    status.setFont (Font ("Montserrat Regular", (float) (int) (0.7 * jmin (area.getHeight(), u)), Font::bold));
}

Component& MidiExportPanel::getDragTile() noexcept
{
    return *dragTile;
}
