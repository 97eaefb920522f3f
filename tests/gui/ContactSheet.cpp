/*
 * Paints a review image of the plug-in's look-and-feels on sample controls. drawSheet fills the
 * background and then works through rows: each row is opened by Sheet::row with a caption, and
 * each control is painted at the next free x, either by place for a real component or by
 * placeDrawing for a drawing function. Sheet holds the shared cursor in x and y; row resets x, so
 * it must come before the places of its row. createContactSheet scales the Graphics so that
 * drawSheet always works in 1x coordinates, and writeContactSheet stacks the 1x sheet above the 2x
 * one and saves them as a PNG.
 */
#include "ContactSheet.h"

#include "GuiTestSupport.h"
#include "gui/lookandfeel/QvLookAndFeels.h"

using namespace juce;

namespace qvtest
{
namespace
{
// Sizes are in unscaled sheet pixels: createContactSheet multiplies them by the scale.
const int sheetWidth = 900;
const int rowHeight = 56;
const int captionWidth = 190;

// Holds a reference to the Graphics, so it must not outlive the Graphics it was built with.
struct Sheet
{
    explicit Sheet (Graphics& graphics) : g (graphics) {}

    /** Starts a new row with its caption. */
    void row (const String& caption)
    {
        // y starts at −rowHeight, so the first row lands at y = 0 and each later row 56 pixels
        // lower.
        y += rowHeight;
        x = captionWidth;
        g.setColour (Colour (0xff9f9f9f));
        g.setFont (Font ("Robot Regular", 13.0f, Font::plain));
        g.drawText (caption, 8, y, captionWidth - 12, rowHeight, Justification::centredLeft, true);
    }

    /** Paints a component at the next free place of the row. */
    void place (Component& c, const String& note = {})
    {
        // Centres the control in the row and lifts it 5 pixels to leave room for the 10-pixel note
        // under it. A 22-high button gets top = y + 17 − 5 = y + 12, so its note ends at y + 45,
        // inside the 56-pixel row.
        const auto top = y + (rowHeight - c.getHeight()) / 2 - 5;
        // Both the origin and the clip are restored when this scope ends, so the next place starts
        // again from the sheet's own origin.
        Graphics::ScopedSaveState state (g);
        g.setOrigin (x, top);
        {
            // As a parent would: a component paints within its own bounds.
            Graphics::ScopedSaveState inner (g);
            // Without this clip, a component that paints past its bounds would spill into its
            // neighbours on the sheet.
            g.reduceClipRegion (c.getLocalBounds());
            c.paintEntireComponent (g, false);
        }
        // setOrigin adds to the current origin, so the note is drawn one pixel below the component
        // at (x, top + height + 1).
        g.setOrigin (0, c.getHeight() + 1);
        g.setColour (Colour (0xff707070));
        g.setFont (Font ("Robot Regular", 9.0f, Font::plain));
        g.drawText (note, 0, 0, jmax (40, c.getWidth()), 10, Justification::centredLeft, true);
        // Narrow controls still take 40 pixels so that their notes fit, plus a gap of 12.
        x += jmax (c.getWidth(), 40) + 12;
    }

    /** Draws with a function into a box of the given size at the next place. */
    void placeDrawing (int w, int h, const String& note, const std::function<void (Graphics&)>& draw)
    {
        // The same vertical placement as place, for a box that is only a width and height.
        const auto top = y + (rowHeight - h) / 2 - 5;
        Graphics::ScopedSaveState state (g);
        g.setOrigin (x, top);
        {
            Graphics::ScopedSaveState inner (g);
            // The drawing function sees a clip of exactly w by h at its own origin, so it can draw
            // from (0, 0).
            g.reduceClipRegion (0, 0, w, h);
            draw (g);
        }
        g.setColour (Colour (0xff707070));
        g.setFont (Font ("Robot Regular", 9.0f, Font::plain));
        // The note goes directly below the box without moving the origin, because the origin here
        // is the box's own.
        g.drawText (note, 0, h + 1, jmax (40, w), 10, Justification::centredLeft, true);
        x += jmax (w, 40) + 12;
    }

    /** A button drawn in four states: off, on, hovered and held down. */
    void buttonStates (LookAndFeel& laf, TextButton& b, const std::function<void (TextButton&)>& setUp = {})
    {
        struct State { const char* note; bool toggled, over, down; };
        // Each entry sets the toggle state, the hover flag and the pressed state. The "disabled"
        // entry is recognised by its note and is the only one drawn with the button disabled.
        const State states[] = {
            { "off", false, false, false }, { "on", true, false, false },
            { "hover", false, true, false }, { "down", false, true, true }, { "disabled", false, false, false },
        };

        for (const auto& s : states)
        {
            b.setToggleState (s.toggled, dontSendNotification);
            // The button's own state is set to match, so that look-and-feels which read the button
            // see the same state as the flags they are passed.
            b.setState (s.down ? Button::buttonDown : Button::buttonNormal);
            b.setEnabled (String (s.note) != "disabled");
            // setUp runs after the state is set, so it can adjust the button for each state.
            if (setUp)
                setUp (b);

            placeDrawing (b.getWidth(), b.getHeight(), s.note, [&] (Graphics& gr) {
                // Colours::hotpink is passed as the background colour, so any look-and-feel that
                // paints this colour instead of the button's own colour ids shows it plainly.
                laf.drawButtonBackground (gr, b, Colours::hotpink, s.over, s.down);
                laf.drawButtonText (gr, b, s.over, s.down);
            });
        }

        // Leaves the button normal and enabled so that a later placement of it starts from the
        // default state; the toggle state is left as the last entry set it.
        b.setState (Button::buttonNormal);
        b.setEnabled (true);
    }

    Graphics& g;
    int x = 0, y = -rowHeight;
};

// Sets the four colour ids that the panel buttons read: background off and on, and text off and
// on.
void setButtonColours (Button& b, uint32 off, uint32 on, uint32 textOff, uint32 textOn)
{
    b.setColour (TextButton::buttonColourId, Colour (off));
    b.setColour (TextButton::buttonOnColourId, Colour (on));
    b.setColour (TextButton::textColourOffId, Colour (textOff));
    b.setColour (TextButton::textColourOnId, Colour (textOn));
}

void drawSheet (Graphics& g)
{
    g.fillAll (Colour (0xff070707));
    Sheet sheet (g);

    // A reference dynamic_cast throws std::bad_cast if the default look-and-feel is another type,
    // so callers must install the main look-and-feel first.
    daRAR_CLAF_Main& mainLaf = dynamic_cast<daRAR_CLAF_Main&> (LookAndFeel::getDefaultLookAndFeel());

    // Main look-and-feel: text button, tooltip, alert box.
    sheet.row ("daRAR_CLAF_Main");
    {
        TextButton b ("Load");
        b.setSize (70, 22);
        sheet.buttonStates (mainLaf, b);
        sheet.placeDrawing (70, 22, "tooltip", [&] (Graphics& gr) { mainLaf.drawTooltip (gr, "Undo", 70, 22); });
    }

    sheet.row ("daRAR_CLAF_Main alert");
    // Without a display the row keeps its caption and shows a note in place of the two alert
    // boxes.
    if (! hasDisplay())
    {
        // An AlertWindow cannot be made without a display.
        g.setColour (Colour (0xff707070));
        g.drawText ("(alert boxes need a display: run under xvfb-run)", sheet.x, sheet.y, 400, rowHeight,
                    Justification::centredLeft);
    }
    else
    {
        auto alertWindow = makeAlertWindow ("Save preset", "Overwrite the preset?", MessageBoxIconType::WarningIcon);
        auto& alert = *alertWindow;
        alert.setSize (200, 50);
        // The message is laid out by hand at 120 pixels wide, and the same layout is given to both
        // alert boxes, so only the icon and the title differ between them.
        AttributedString s;
        s.append ("Overwrite the preset?", Font (13.0f), Colour (0xcccccccc));
        TextLayout layout;
        layout.createLayout (s, 120.0f);
        sheet.placeDrawing (200, 50, "warning", [&] (Graphics& gr) {
            mainLaf.drawAlertBox (gr, alert, { 10, 8, 180, 34 }, layout);
        });
        auto plainWindow = makeAlertWindow ("Info", "Plain", MessageBoxIconType::NoIcon);
        auto& plain = *plainWindow;
        plain.setSize (200, 50);
        sheet.placeDrawing (200, 50, "no icon", [&] (Graphics& gr) {
            mainLaf.drawAlertBox (gr, plain, { 10, 8, 180, 34 }, layout);
        });
    }

    // Combo box and its menu.
    QvRUNE_CLAF_FlatComboBox2 combo;
    // The colours match the panels' combo-box colours used in the combo-box tests, apart from the
    // outline, which is left at its default here.
    combo.setColour (PopupMenu::backgroundColourId, Colour (0xfedddddd));
    combo.setColour (PopupMenu::textColourId, Colour (0xff080808));
    combo.setColour (PopupMenu::highlightedBackgroundColourId, Colour (0x77000000));
    combo.setColour (PopupMenu::highlightedTextColourId, Colour (0xffeeeeee));
    combo.setColour (PopupMenu::headerTextColourId, Colour (0xdd121212));
    combo.setColour (ComboBox::backgroundColourId, Colour (0xff9f9f9f));
    combo.setColour (ComboBox::arrowColourId, Colour (0xff454545));
    combo.setColour (ComboBox::textColourId, Colour (0xff242424));
    combo.setColour (ComboBox::buttonColourId, Colour (0xffcccccc));

    sheet.row ("QvRUNE_CLAF_FlatComboBox2");
    {
        ComboBox box ("Root/Scale");
        box.setLookAndFeel (&combo);
        box.addItemList ({ "C Major", "D Dorian" }, 1);
        box.setSelectedId (1, dontSendNotification);
        box.setSize (110, 22);
        sheet.place (box, "Root/Scale");
        box.setEnabled (false);
        // The same box is placed twice, once enabled and once disabled, to show the dimmed arrow.
        sheet.place (box, "disabled");

        sheet.placeDrawing (130, 56, "menu", [&] (Graphics& gr) {
            // Each item is drawn in its own coordinates, as the menu's item components do.
            combo.drawPopupMenuBackground (gr, 130, 56);
            combo.drawPopupMenuSectionHeader (gr, { 0, 2, 130, 16 }, "Scales");
            // The origin moves are cumulative: the first item is drawn at y = 18 and the second at
            // 18 + 18 = 36, filling rows 36 to 53 of the 56-high menu.
            gr.setOrigin (0, 18);
            combo.drawPopupMenuItem (gr, { 130, 18 }, false, true, true, true, false, "Major", {}, nullptr, nullptr);
            gr.setOrigin (0, 18);
            combo.drawPopupMenuItem (gr, { 130, 18 }, false, false, false, false, true, "Locrian", {}, nullptr, nullptr);
        });
        // Returns the box to the default look-and-feel before the block ends.
        box.setLookAndFeel (nullptr);
    }

    // Labels.
    sheet.row ("Labels");
    {
        daRAR_SettingPanelLabel title;
        daRAR_CLAF_ParamNameLabel lane;
        daRAR_NoteDispLabel note;
        DaRAR_CLAF_LogoLabel logo;
        QvCLAF_PresetNameLabel preset;
        QvCLAF_TextBox textBox;

        // Each label lives only for this call, and its look-and-feel is reset to the default
        // before the label goes.
        const auto show = [&sheet] (LookAndFeel& laf, const String& name, const String& text, int w, int h,
                                    const String& caption) {
            Label l (name, text);
            l.setLookAndFeel (&laf);
            l.setColour (Label::textColourId, Colour (0xffdddddd));
            l.setSize (w, h);
            sheet.place (l, caption);
            l.setLookAndFeel (nullptr);
        };

        show (title, "t", "Trigger", 70, 16, "title");
        show (lane, "p", "Pitch", 50, 14, "lane");
        // The same look-and-feel draws both the note and the value. Only the component name
        // differs ("noteDisp" or "v"), so any difference between them comes from the name.
        show (note, "noteDisp", "13", 30, 18, "note");
        show (note, "v", "1.0", 30, 18, "value");
        show (logo, "l", "QV-KRT", 80, 20, "logo");
        show (logo, "l", "ver 1.1.7", 60, 10, "version");
        show (preset, "n", "Deep Bass", 100, 18, "preset");
        show (textBox, "s", "4242", 60, 20, "text box");
    }

    // Sliders.
    sheet.row ("Sliders");
    {
        daRAR_CLAF_UniSlider uni;
        daRAR_CLAF_BiSlider bi;
        QvCLAF_NumbBoxSlider numb;
        numb.setColour (Slider::backgroundColourId, Colour (0xff353535));
        numb.setColour (Slider::textBoxTextColourId, Colour (0xffdddddd));

        const auto bar = [&sheet] (LookAndFeel& laf, const String& name, double min, double max, double v,
                                   uint32 colour, const String& caption) {
            // The bars have no text box, so the look-and-feel draws only the bar for the set range
            // and value.
            Slider s (Slider::LinearBarVertical, Slider::NoTextBox);
            s.setName (name);
            s.setLookAndFeel (&laf);
            s.setRange (min, max);
            s.setValue (v, dontSendNotification);
            s.setColour (Slider::backgroundColourId, Colours::black);
            s.setColour (Slider::thumbColourId, Colour (colour));
            s.setSize (18, 44);
            sheet.place (s, caption);
            s.setLookAndFeel (nullptr);
        };

        bar (uni, "Pitch Sliders", 0, 1, 0.7, 0xff51a7f9, "pitch");
        bar (uni, "Velo Sliders", 0, 1, 0.4, 0xff44e973, "velo");
        // The range is 0 to 4 and the captions read each value less 2: 3 is +1, 0 is −2 and 2 is
        // 0.
        bar (bi, "Oct Sliders", 0, 4, 3, 0xff4acae9, "oct +1");
        bar (bi, "Oct Sliders", 0, 4, 0, 0xff4acae9, "oct -2");
        bar (bi, "Oct Sliders", 0, 4, 2, 0xff4acae9, "oct 0");

        // The two Swing sliders share a name and differ only in value; no range is set, so the
        // slider's own default range applies.
        for (const auto& [name, value] : { std::pair<const char*, double> { "Swing", 0.75 },
                                           std::pair<const char*, double> { "Swing", 0.25 },
                                           std::pair<const char*, double> { "Range", 0.5 } })
        {
            Slider s (Slider::RotaryVerticalDrag, Slider::NoTextBox);
            s.setName (name);
            s.setLookAndFeel (&numb);
            s.setValue (value, dontSendNotification);
            s.setSize (50, 20);
            sheet.place (s, name);
            s.setLookAndFeel (nullptr);
        }
    }

    // Tabs and group.
    sheet.row ("daRAR_CLAF_TabPanel / Group");
    {
        daRAR_CLAF_TabPanel tabs;
        tabs.setColour (TabbedComponent::outlineColourId, Colour (0xff000000));
        tabs.setColour (TabbedButtonBar::frontTextColourId, Colour (0xff171717));
        tabs.setColour (TabbedButtonBar::tabTextColourId, Colour (0xffbbbbbb));

        // The first tab gets a light colour and the others dark ones, and tab 0 is made current so
        // that the front-tab text colour shows against it.
        TabbedButtonBar bar (TabbedButtonBar::TabsAtTop);
        bar.setLookAndFeel (&tabs);
        bar.addTab ("Play", Colour (0xffcccccc), -1);
        bar.addTab ("Chain", Colour (0xff353535), -1);
        bar.addTab ("Aux", Colour (0xff353535), -1);
        bar.setCurrentTabIndex (0, false);
        bar.setSize (240, 24);
        sheet.place (bar, "tabs");
        bar.setLookAndFeel (nullptr);

        QvCLAF_GroupComponent groupLaf;
        GroupComponent group ("g", "Copy");
        group.setLookAndFeel (&groupLaf);
        group.setColour (GroupComponent::outlineColourId, Colour (0xff808080));
        group.setColour (GroupComponent::textColourId, Colour (0xffdddddd));
        group.setSize (150, 44);
        sheet.place (group, "group");
        group.setLookAndFeel (nullptr);
    }

    // Bar buttons.
    {
        DaRAR_CLAF_MenuButton menu;
        QvCLAF_MidiMuteButton mute;
        QvCLAF_UndoRedoButton undoRedo;

        sheet.row ("DaRAR_CLAF_MenuButton");
        // Only "Menu" is drawn in every state; "R" and "Q" are each drawn once, idle, with a
        // default colour.
        TextButton word ("Menu"), left ("R"), right ("Q");
        word.setSize (70, 22);
        left.setSize (26, 22);
        right.setSize (26, 22);
        sheet.buttonStates (menu, word);
        sheet.placeDrawing (26, 22, "R", [&] (Graphics& gr) {
            menu.drawButtonBackground (gr, left, {}, false, false);
            menu.drawButtonText (gr, left, false, false);
        });
        sheet.placeDrawing (26, 22, "Q", [&] (Graphics& gr) {
            menu.drawButtonBackground (gr, right, {}, false, false);
            menu.drawButtonText (gr, right, false, false);
        });

        sheet.row ("QvCLAF_MidiMuteButton");
        TextButton m ("Mute");
        m.setSize (50, 22);
        sheet.buttonStates (mute, m);

        sheet.row ("QvCLAF_UndoRedoButton");
        TextButton undo ("Undo"), redo ("Redo");
        // Both buttons use the same look-and-feel and differ in their component IDs and off-text
        // colours.
        undo.setComponentID ("undo");
        redo.setComponentID ("redo");
        undo.setSize (46, 22);
        redo.setSize (46, 22);
        undo.setColour (TextButton::textColourOffId, Colour (0xffcccccc));
        redo.setColour (TextButton::textColourOffId, Colour (0xff454545));
        sheet.buttonStates (undoRedo, undo);
        sheet.buttonStates (undoRedo, redo);
    }

    // Panel buttons.
    {
        DaRAR_CLAF_FlatButton flat;
        QvCLAF_MidiChLockButton lock;
        daRAR_CLAF_PanelFlatButton1 panel;
        panel.setColour (TextButton::buttonColourId, Colour (0xff353535));
        panel.setColour (TextButton::buttonOnColourId, Colour (0xffcccccc));
        panel.setColour (TextButton::textColourOffId, Colour (0xffaaaaaa));
        panel.setColour (TextButton::textColourOnId, Colour (0xff121212));
        DaRAR_NoOutlineRndRstButton rndRst;
        daRAR_CLAF_StepOnOffButton step;
        DaRAR_CLAF_OnOffButton onOff;
        QvCLAF_GridButton grid;
        grid.setColour (TextButton::buttonColourId, Colour (0xff585858));
        grid.setColour (TextButton::buttonOnColourId, Colour (0xffdddddd));
        QvCLAF_PushButton push;

        // The shared colour set for panel buttons: dark off, light on, and text colours to match.
        const auto coloured = [] (TextButton& b) { setButtonColours (b, 0xff232323, 0xffcccccc, 0xffaaaaaa, 0xff121212); };

        sheet.row ("DaRAR_CLAF_FlatButton");
        TextButton snap ("3"), arrow (">");
        snap.setSize (20, 20);
        arrow.setSize (20, 20);
        coloured (snap);
        coloured (arrow);
        // Lets the button toggle when clicked, as the lock button below does too.
        snap.setClickingTogglesState (true);
        sheet.buttonStates (flat, snap);
        sheet.buttonStates (flat, arrow);

        sheet.row ("QvCLAF_MidiChLockButton");
        TextButton lockButton ("L");
        lockButton.setSize (22, 20);
        coloured (lockButton);
        lockButton.setClickingTogglesState (true);
        sheet.buttonStates (lock, lockButton);

        sheet.row ("daRAR_CLAF_PanelFlatButton1");
        TextButton panelButton ("Midi 1");
        panelButton.setSize (50, 18);
        sheet.buttonStates (panel, panelButton);

        sheet.row ("DaRAR_NoOutlineRndRstButton");
        TextButton rnd ("R");
        rnd.setSize (20, 20);
        // The off colour is a translucent black (alpha 0x30), so this button's fill shows the
        // sheet's background through it.
        setButtonColours (rnd, 0x30000000, 0xffcccccc, 0xffdddddd, 0xff121212);
        sheet.buttonStates (rndRst, rnd);

        sheet.row ("daRAR_CLAF_StepOnOffButton");
        TextButton stepButton;
        stepButton.setSize (20, 20);
        setButtonColours (stepButton, 0xff000000, 0xff51a7f9, 0xffaaaaaa, 0xff121212);
        sheet.buttonStates (step, stepButton);

        sheet.row ("DaRAR_CLAF_OnOffButton");
        TextButton onOffButton ("ignored");
        onOffButton.setSize (40, 20);
        coloured (onOffButton);
        sheet.buttonStates (onOff, onOffButton);

        sheet.row ("QvCLAF_GridButton");
        TextButton cell;
        cell.setSize (26, 26);
        // The cell carries the grid look-and-feel itself while its states are drawn, unlike the
        // other buttons, which are only passed to their look-and-feel.
        cell.setLookAndFeel (&grid);
        sheet.buttonStates (grid, cell);
        cell.setLookAndFeel (nullptr);

        sheet.row ("QvCLAF_PushButton");
        TextButton paste ("Paste");
        paste.setSize (30, 30);
        coloured (paste);
        sheet.buttonStates (push, paste);
    }
}

// Fixes the sheet's height in rows, independent of how many rows drawSheet opens.
int numberOfRows()
{
    return 19;
}
} // namespace

Image createContactSheet (float scale)
{
    // At 1x the sheet is 19 × 56 + 10 = 1074 high and 900 wide; at 2x it is 2148 by 1800.
    const int height = numberOfRows() * rowHeight + 10;
    // The image is created cleared to transparent, and drawSheet's fillAll then covers it.
    Image image (Image::ARGB, roundToInt (sheetWidth * scale), roundToInt ((float) height * scale), true);
    Graphics g (image);
    // Scaling the Graphics, not the layout, lets drawSheet use the same 1x coordinates at every
    // scale.
    g.addTransform (AffineTransform::scale (scale));
    drawSheet (g);
    return image;
}

bool writeContactSheet (const File& file)
{
    const auto small = createContactSheet (1.0f);
    const auto large = createContactSheet (2.0f);

    // The 2x width sets the combined width. The 1x sheet sits at the top-left, and an 8-pixel grey
    // band separates it from the 2x sheet below.
    Image sheet (Image::ARGB, large.getWidth(), small.getHeight() + large.getHeight() + 8, true);
    {
        Graphics g (sheet);
        g.fillAll (Colour (0xff303030));
        g.drawImageAt (small, 0, 0);
        g.drawImageAt (large, 0, small.getHeight() + 8);
    }

    // A FileOutputStream on an existing file writes at its end, so the old file is deleted first.
    file.deleteFile();
    FileOutputStream out (file);
    PNGImageFormat png;
    // Returns false if the stream could not be opened or the PNG could not be written.
    return out.openedOk() && png.writeImageToStream (sheet, out);
}
} // namespace qvtest
