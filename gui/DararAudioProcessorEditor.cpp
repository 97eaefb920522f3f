/*
 * Implements the plug-in window. The constructor makes its look-and-feel the process default,
 * builds the main GUI with the editor as listener for its buttons and combo boxes, adds the
 * MIDI-learn layer, the step-recording hooks and the constrained resize corner, then restores the
 * saved size and joins the shared refresh timer. Clicks and combo-box choices are told apart by
 * component ID and turned into processor calls. On each refresh tick the undo and redo buttons are
 * updated and the window size is saved. The destructor first stops all timers, menus and
 * callbacks, then releases components before the look-and-feel they use.
 */
#include "DararAudioProcessorEditor.h"

#include "plugin/DararAudioProcessor.h"

using namespace juce;

namespace
{
/** The main look-and-feels of the open editors, oldest first. When the
    editor whose look-and-feel is the default closes while others stay open,
    the newest remaining one takes over, so their fonts and colours stay. */
Array<LookAndFeel*>& openEditorLookAndFeels()
{
    // One list per process, built on first use and shared by every editor instance.
    static Array<LookAndFeel*> lookAndFeels;
    return lookAndFeels;
}
} // namespace

DararAudioProcessorEditor::DararAudioProcessorEditor (DararAudioProcessor& p)
    : AudioProcessorEditor (p),
      processor (p),
      presetFiles (p)
{
    baseWidth = baseWidthDefault;
    baseHeight = baseHeightDefault;

    // Every component without a look-and-feel of its own, and every font,
    // goes through the main look-and-feel while the editor exists. Its
    // constructor sets the alert window, text button and tooltip colours.
    LookAndFeel::setDefaultLookAndFeel (&mainLookAndFeel);
    // Listed after being made default; the destructor hands the default to the newest entry left
    // in this list.
    openEditorLookAndFeels().add (&mainLookAndFeel);

    DaRAR_GuiCommon::setMenuColours (menuLookAndFeel, Colour (Palette::ink).brighter (0.2f), Colour (0xff363636));

    // The editor is passed as both listeners, so the GUI's clicks and choices reach buttonClicked
    // and comboBoxChanged below.
    mainGui = std::make_unique<DaRAR_GuiMain> (p.getValueTreeState(), this, this, p,
                                               p.getTabIndexValue(), p.getMidiActivityValue(),
                                               p.getPresetNameValue(), p.getVersionString(),
                                               p.getTranspositionCentreKey(), p.getBaseNote(),
                                               p.getRootValue(), p.getScaleValue(), p.getTranspositionValue());
    addAndMakeVisible (*mainGui);

    // Right-clicks on bound controls offer MIDI learn.
    midiLearnCatcher = std::make_unique<MidiLearnMouseCatcher> (p, *mainGui,
        [this] (const PopupMenu& menu, Component*, std::function<void (int)> onChosen)
        {
            // Item height is 4.5% of the editor height; at 780 px that is (int) 35.1 = 35 px.
            showMenu (menu, PopupMenu::Options().withMousePosition().withParentComponent (getTopLevelComponent())
                                                .withStandardItemHeight ((int) (getHeight() * 0.045)),
                      std::move (onChosen));
        });

    // Each block's "Step Rec" switch and the step its recording writes next.
    for (int i = 0; i < 3; ++i)
        if (auto* panel = mainGui->getBlockPanel (i))
            panel->setStepRecording ([&p] { return p.getStepRecorder().getRecordingBlock(); },
                                     [&p, i] { return p.getStepRecorder().getCursor (i); },
                                     [&p, i] (bool on) { p.getStepRecorder().setRecordingBlock (on ? i : -1); });

    // The corner drags through the constrainer, whose limits and ratio are set next, before any
    // drag can happen.
    resizer = std::make_unique<ResizableCornerComponent> (this, &constrainer);
    addAndMakeVisible (*resizer);

    // From 40% to 600% of the base size: with 1060 x 780 that is 424 x 312 up to 6360 x 4680.
    constrainer.setSizeLimits ((int) (baseWidth * 0.4f), (int) (baseHeight * 0.4f),
                               (int) (baseWidth * 6.0f), (int) (baseHeight * 6.0f));
    // 1060 / 780, about 1.359 wide per unit of height.
    constrainer.setFixedAspectRatio ((double) baseWidth / (double) baseHeight);

    // Detached again in the destructor before mainLookAndFeel is destroyed.
    tooltipWindow.setLookAndFeel (&mainLookAndFeel);

    // The saved size is used as it is, whatever its ratio: the limits apply
    // only while the corner is dragged.
    setSize (processor.getWindowWidth(), processor.getWindowHeight());

    // Undo and redo show their state from the first paint on.
    refreshUndoRedo();

    // The seed row is bound only when the settings panel exists.
    if (auto* settings = mainGui->getSettingsPanel())
        settings->getVariousSettingsPanel().getRandomSeedRow().bind (
            processor.getRandomSeedValue(), [this] (juce::int64 seed)
            {
                processor.changeRandomSeed (seed);

                // A seed typed into the box is entered when the box loses the
                // focus, which a press on Undo does: the button must be
                // enabled before that press is taken as its click.
                refreshUndoRedo();
            });

    // Window size and undo/redo follow on the shared refresh timer.
    lastSizeCheck = Time::getMillisecondCounter();
    // Removed first in the destructor, so no tick reaches a half-destroyed editor.
    refreshTimer->add (*this);
    // True also delivers the events of every child component.
    addMouseListener (&mouseActivity, true);
}

DararAudioProcessorEditor::~DararAudioProcessorEditor()
{
    // Inputs and the shared timer stop first, so no tick or mouse event reaches members being torn
    // down.
    removeMouseListener (&mouseActivity);
    refreshTimer->remove (*this);
    // Both MultiTimer timers and any queued async update are stopped too.
    stopTimer (sizeTimer);
    stopTimer (undoRedoTimer);
    cancelPendingUpdate();
    // Open menus go before the editor; their callbacks also check a WeakReference.
    PopupMenu::dismissAllActiveMenus();
    fileChooser.reset();

    // The export window renders from the processor, which may go after the editor.
    if (midiExportWindow != nullptr)
        delete midiExportWindow.getComponent();

    // Every WeakReference to this editor now reads null, so a menu callback still pending returns
    // at its self check.
    masterReference.clear();

    // The catcher was built around *mainGui, so it goes before the GUI.
    midiLearnCatcher.reset();
    mainGui.reset();
    resizer.reset();
    tooltipWindow.setLookAndFeel (nullptr);

    auto& open = openEditorLookAndFeels();
    open.removeFirstMatchingValue (&mainLookAndFeel);

    // With no other editor open, getLast() gives nullptr and JUCE falls back to its built-in
    // default.
    if (&LookAndFeel::getDefaultLookAndFeel() == &mainLookAndFeel)
        LookAndFeel::setDefaultLookAndFeel (open.getLast());
}

//==============================================================================
void DararAudioProcessorEditor::paint (Graphics& g)
{
    // Background behind the main GUI and any gap around it.
    g.fillAll (Colour (Palette::window));
}

void DararAudioProcessorEditor::resized()
{
    // Also called before mainGui and resizer exist, during construction.
    if (mainGui != nullptr)
        mainGui->setBounds (getLocalBounds());

    if (resizer != nullptr)
    {
        // Corner side is 2.7% of the width: at 1060 px, roundToInt (28.62) = 29.
        const int side = roundToInt (getWidth() * 0.027);
        resizer->setBounds (getWidth() - side, getHeight() - side, side, side);
    }
}

//==============================================================================
void DararAudioProcessorEditor::timerCallback (int timerID)
{
    // Saved only when the width differs from the stored one.
    if (timerID == sizeTimer)
    {
        // With the fixed ratio every change of size changes the width.
        if (getWidth() != processor.getWindowWidth())
            processor.setWindowSize (getWidth(), getHeight());
    }
    else if (timerID == undoRedoTimer)
    {
        refreshUndoRedo();
    }
}

bool DararAudioProcessorEditor::refreshTick()
{
    refreshUndoRedo();

    // Unsigned subtraction gives the elapsed time even when the millisecond counter wraps.
    if (const auto now = Time::getMillisecondCounter(); now - lastSizeCheck >= (juce::uint32) sizeTimerMs)
    {
        lastSizeCheck = now;
        timerCallback (sizeTimer);
    }

    return false;
}

void DararAudioProcessorEditor::refreshUndoRedo()
{
    // Also called from the constructor and the timers; does nothing without a GUI.
    if (mainGui == nullptr)
        return;

    auto& undoManager = processor.getUndoManager();
    mainGui->setUndoAvailable (undoManager.canUndo());
    mainGui->setRedoAvailable (undoManager.canRedo());
}

void DararAudioProcessorEditor::handleAsyncUpdate()
{
    // Runs after a preset-menu choice, once per burst of triggers.
    if (mainGui != nullptr)
        mainGui->refreshBlockPanels();
}

//==============================================================================
int DararAudioProcessorEditor::laneOfRow (int row) noexcept
{
    // Rows: pitch, on/off, octave, velocity, gate, probability, aux.
    static constexpr int lanes[] { 0, 6, 1, 2, 3, 4, 5 };
    // Row 1 (on/off) maps to lane 6, row 2 (octave) to lane 1; any row outside 0..6 gives -1.
    return isPositiveAndBelow (row, 7) ? lanes[row] : -1;
}

bool DararAudioProcessorEditor::dispatchRowButton (const String& id)
{
    auto rowOf = [] (const String& digits) -> int
    {
        // Exactly one digit 0..6; "7", "10" and an empty suffix all give -1.
        return (digits.length() == 1 && digits.containsOnly ("0123456")) ? digits.getIntValue() : -1;
    };

    // "blockN_rnd_msliderParamP", "blockN_rst_msliderParamP", "blockN_arrowD"
    if (id.startsWith ("block") && id.length() > 6 && String ("123").containsChar (id[5]) && id[6] == '_')
    {
        // The block number is the single digit 1..3 after "block"; "block2_arrow1" gives block 2
        // and rest "arrow1".
        const int block = id[5] - '0';
        const auto rest = id.substring (7);

        for (const int mode : { LaneOp::randomise, LaneOp::reset })
        {
            const String stem = mode == LaneOp::randomise ? "rnd_msliderParam" : "rst_msliderParam";

            if (rest.startsWith (stem))
            {
                // "block3_rst_msliderParam4" gives rest "rst_msliderParam4", row 4, lane 3, reset
                // on block 3.
                const int row = rowOf (rest.substring (stem.length()));

                // A bad suffix ends the parse; the other mode is not tried.
                if (row < 0)
                    return false;

                processor.rndRstSeqBlockLane (block, laneOfRow (row), mode);
                return true;
            }
        }

        if (rest == "arrow0" || rest == "arrow1")
        {
            // The last character gives 0 or 1 as the shift direction.
            processor.shiftSeqBlockSteps (block, rest.getLastCharacter() - '0');
            return true;
        }

        return false;
    }

    // "rnd_paramP", "rst_paramP"
    for (const int mode : { LaneOp::randomise, LaneOp::reset })
    {
        // "rnd_param2" gives row 2, so lane 1 is randomised in every block.
        const String stem = mode == LaneOp::randomise ? "rnd_param" : "rst_param";

        if (id.startsWith (stem))
        {
            const int row = rowOf (id.substring (stem.length()));

            if (row < 0)
                return false;

            processor.rndRstLaneAllBlocks (laneOfRow (row), mode);
            return true;
        }
    }

    return false;
}

void DararAudioProcessorEditor::buttonClicked (Button* button)
{
    if (button == nullptr)
        return;

    // Every branch below is chosen by this ID alone.
    const auto id = button->getComponentID();

    if (id == "undo" || id == "redo")
    {
        // The step being made (an edit less than 50 ms old) closes first, so
        // the last edit is always the one undone.
        if (id == "undo")
            processor.undo();
        else
            processor.redo();

        // Updated at once, not only on the next refresh tick.
        refreshUndoRedo();
    }
    else if (id == "seqblock_snapcopypaste_push")
    {
        processor.pasteSeqBlockSnapshots();
    }
    else if (id == "blockchainer_snapcopypaste_push")
    {
        processor.pasteChainSnapshots();
    }
    else if (id == "plugin_menu")
    {
        // The menu is asynchronous: the button or the editor can be gone before a choice arrives,
        // so both are checked.
        SafePointer<Button> safeButton (button);
        WeakReference<DararAudioProcessorEditor> self (this);

        showPluginMenu (getWidth(), getHeight(), button, [self, safeButton] (int result)
        {
            if (self == nullptr)
                return;

            // 0 means the menu was dismissed.
            if (result > 0)
                self->performMenuCommand (result);

            if (safeButton != nullptr)
                safeButton->setState (Button::buttonNormal);
        });
    }
    else if (id == "button_preset")
    {
        SafePointer<Button> safeButton (button);
        WeakReference<DararAudioProcessorEditor> self (this);

        auto afterwards = [self, safeButton] (int result)
        {
            if (self == nullptr)
                return;

            if (result > 0)
                self->performMenuCommand (result);

            if (safeButton != nullptr)
            {
                // The preset button is a toggle; it is released whatever the choice.
                safeButton->setToggleState (false, dontSendNotification);
                safeButton->setState (Button::buttonNormal);
            }

            // Cancel then trigger merges repeated requests into one handleAsyncUpdate, which
            // refreshes the block panels.
            self->cancelPendingUpdate();
            self->triggerAsyncUpdate();
        };

        const auto folder = processor.getPresetFolder();
        // A relative or empty folder setting is passed as a default File().
        showPresetMenu (getWidth(), getHeight(), button, File::isAbsolutePath (folder) ? File (folder) : File(),
                        afterwards);
    }
    else if (id == "button_preset_left" || id == "button_preset_right")
    {
        stepPresetAndLoad (id == "button_preset_right");
    }
    else if (id == "rnd_blockchainer" || id == "rst_blockchainer")
    {
        processor.rndRstBlockChainer (id == "rnd_blockchainer" ? LaneOp::randomise : LaneOp::reset);
    }
    else
    {
        // The result is ignored; an ID that matches nothing is a no-op.
        dispatchRowButton (id);
    }
}

void DararAudioProcessorEditor::comboBoxChanged (ComboBox* box)
{
    if (box == nullptr)
        return;

    const auto id = box->getComponentID();
    // Item IDs start at 1, so selected - 1 is a zero-based index; no selection (0) gives -1.
    const int selected = box->getSelectedId();

    if (id == "basemidinote")
        processor.setBaseNoteFromItemId (selected);
    else if (id == "midioutch")
        processor.setOutputChannelChoice (selected);
    else if (id == "miditransp_assignmenu")
        processor.setCentreKeyFromItemId (selected);
    else if (id == "seqblock_copyfrom_block")
        processor.copyFromBlock = selected - 1;
    else if (id == "seqblock_copyfrom_snap")
        processor.copyFromSnap = selected - 1;
    else if (id == "seqblock_pasteto_block")
        processor.pasteToBlock = selected - 1;
    else if (id == "seqblock_pasteto_snap")
        processor.pasteToSnap = selected - 1;
    else if (id == "blockchainer_copyfrom")
    {
        // Only 0..8 is stored; anything else, such as -1 with no selection, keeps the previous
        // value.
        if (isPositiveAndNotGreaterThan (selected - 1, 8))
            processor.chainCopyFrom = selected - 1;
    }
    else if (id == "blockchainer_pasteto")
    {
        // Same rule, with 0..9 accepted.
        if (isPositiveAndNotGreaterThan (selected - 1, 9))
            processor.chainPasteTo = selected - 1;
    }
}

void DararAudioProcessorEditor::stepPresetAndLoad (bool forward)
{
    const int itemId = stepPreset (forward, processor.getCurrentPresetPath(), processor.getPresetFolder(),
                                   processor.getFactoryPresetFolder());

    // Loads only an ID from 1 to presetPaths.size(); 0 or any other value leaves the preset as it
    // is.
    if (itemId > 0 && itemId <= presetPaths.size())
        performMenuCommand (itemId);
}
