/*
 * Builds the Copy/Paste tab: two framed groups, seven captions, six selector boxes built from a
 * table and two execute buttons, all laid out as fractions of the panel's size. Each box lists
 * "--" as item 1, then numbered items and, for some boxes, "all". Clicking an execute button
 * starts a 100 ms timer. Its callback queues an async update that puts every box back on item 1,
 * and each of these resets reaches the box listeners asynchronously.
 */
#include "SnapshotCopyPastePanel.h"

using namespace juce;

namespace
{
// r rounds to the nearest integer and t truncates toward zero; the layout mixes both, so swapping
// one for the other moves edges by a pixel.
int r (double x)   { return roundToInt (x); }
int t (double x)   { return (int) x; }

// One row per box, in the same order as boxes: block source, snapshot source, block target,
// snapshot target, chain source, chain target.
struct BoxDef
{
    const char* componentId;
    const char* tooltip;
    int numSnapshots;   // 0: a block box ("1" .. "3")
    // Adds an "all" item after the numbered ones.
    bool withAll;
};

const BoxDef boxDefs[SnapshotCopyPastePanel::numBoxes] {
    { "seqblock_copyfrom_block", "Copy form", 0, false },
    { "seqblock_copyfrom_snap",  "Copy form", 8, true },
    { "seqblock_pasteto_block",  "Paste to",  0, false },
    { "seqblock_pasteto_snap",   "Paste to",  8, true },
    { "blockchainer_copyfrom",   "Copy form", 8, false },
    { "blockchainer_pasteto",    "Paste to",  8, true },
};

// Captions: four over the block boxes, the arrow between source and target,
// and one over each chain box.
const char* const captionTexts[SnapshotCopyPastePanel::numCaptions] {
    "Block", "Snapshot", "Block", "Snapshot", ">", "Snapshot", "Snapshot"
};
} // namespace

SnapshotCopyPastePanel::SnapshotCopyPastePanel (Button::Listener* buttonListener, ComboBox::Listener* comboListener)
{
    blockGroup.setName ("SeqBlocks Copy/Paste");
    blockGroup.setText ("SeqBlocks");
    chainGroup.setName ("BlockChainer Copy/Paste");
    chainGroup.setText ("Block Chainer");

    const Colour groupFrame (0xffa3a3a3);   // the groups' frame and title, alike
    for (auto* group : { &blockGroup, &chainGroup })
    {
        group->setLookAndFeel (&groupComponentLaf);
        group->setTextLabelPosition (Justification::topRight);
        group->setColour (GroupComponent::outlineColourId, groupFrame);
        group->setColour (GroupComponent::textColourId, groupFrame);
        addAndMakeVisible (*group);
    }

    for (int i = 0; i < numCaptions; ++i)
    {
        auto& l = captions[(size_t) i];
        l.setText (captionTexts[i], dontSendNotification);
        l.setLookAndFeel (&paramNameLabelLaf);
        l.setJustificationType (Justification::centred);
        // Captions let clicks pass through to whatever lies under them.
        l.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (l);
    }

    for (int i = 0; i < numBoxes; ++i)
    {
        const auto& def = boxDefs[i];
        auto box = std::make_unique<ComboBox> ("Copy/Paste");
        box->setLookAndFeel (&flatComboBoxLaf);
        box->setEditableText (false);
        box->setJustificationType (Justification::centredLeft);

        if (comboListener != nullptr)
            box->addListener (comboListener);

        box->setComponentID (def.componentId);
        box->setTooltip (def.tooltip);
        // Item IDs are 1 for "--", k + 1 for number k and count + 2 for "all"; e.g. a snapshot box
        // gets IDs 2 to 9 for 1 to 8 and 10 for "all", and a block box gets 2 to 4 for 1 to 3.
        box->addItem ("--", 1);

        const int count = def.numSnapshots > 0 ? def.numSnapshots : 3;

        for (int k = 1; k <= count; ++k)
            box->addItem (String (k), k + 1);

        if (def.withAll)
            box->addItem ("all", count + 2);

        // The start on "--" is sent asynchronously, so listeners hear it after construction rather
        // than during it.
        box->setSelectedId (1, sendNotificationAsync);

        flatComboBoxLaf.setColour (ComboBox::backgroundColourId, Colour (Palette::comboBox));
        flatComboBoxLaf.setColour (ComboBox::textColourId, Colour (Palette::textLight));
        flatComboBoxLaf.setColour (ComboBox::outlineColourId, Colour (Palette::transparent));

        addAndMakeVisible (*box);
        boxes[(size_t) i] = std::move (box);
    }

    const std::pair<TextButton*, const char*> pasteButtons[] {
        { &blockPasteButton, "seqblock_snapcopypaste_push" },
        { &chainPasteButton, "blockchainer_snapcopypaste_push" },
    };

    for (const auto& [button, id] : pasteButtons)
    {
        button->setLookAndFeel (&pushButtonLaf);

        if (buttonListener != nullptr)
            button->addListener (buttonListener);

        // The panel listens to both buttons as well; that is what starts the reset timer in
        // buttonClicked.
        button->addListener (this);
        button->setColour (TextButton::buttonOnColourId, Colour (Palette::buttonOn));
        button->setColour (TextButton::buttonColourId, Colour (Palette::flatButton));
        button->setColour (TextButton::textColourOnId, Colour (Palette::buttonTextOn));
        button->setColour (TextButton::textColourOffId, Colour (0xff959595));
        button->setComponentID (id);
        addAndMakeVisible (*button);
    }

    setOpaque (true);
}

SnapshotCopyPastePanel::~SnapshotCopyPastePanel()
{
    // The timer and any queued update are cancelled before the boxes are deleted, because
    // handleAsyncUpdate dereferences every box.
    stopTimer();
    cancelPendingUpdate();

    for (auto& box : boxes)
    {
        box->setLookAndFeel (nullptr);
        box.reset();
    }

    blockPasteButton.setLookAndFeel (nullptr);
    chainPasteButton.setLookAndFeel (nullptr);

    for (auto& l : captions)
        l.setLookAndFeel (nullptr);

    blockGroup.setLookAndFeel (nullptr);
    chainGroup.setLookAndFeel (nullptr);
}

void SnapshotCopyPastePanel::buttonClicked (Button*)
{
    // Give the editor's paste its turn first; the boxes go back to "--" afterwards.
    startTimer (100);
}

void SnapshotCopyPastePanel::timerCallback()
{
    // Works as a one-shot timer: it stops at once, and any update still pending is cancelled
    // before a new one is queued, so only one reset runs.
    stopTimer();
    cancelPendingUpdate();
    triggerAsyncUpdate();
}

void SnapshotCopyPastePanel::handleAsyncUpdate()
{
    for (auto& box : boxes)
        box->setSelectedId (1, sendNotificationAsync);
}

void SnapshotCopyPastePanel::paint (Graphics& g)
{
    const int H = getHeight();

    g.fillAll (panelColour);

    // The hint sits in a band at 78% of the height, one fifth as tall as the reduced area; e.g. H
    // = 200 reduces by 12 to a 176-high area, so the band is at y = 156 and is 35 high, and the
    // font is 15.
    auto area = getLocalBounds().reduced (t (0.06 * H));
    area.setY (r (0.78 * H));
    area.setHeight (t (0.2 * area.getHeight()));

    g.setColour (Colour (0xccaaaaaa));
    // jlimit keeps the font height at 0.1 or more when the panel is tiny.
    g.setFont (Font ("Montserrat Bold", "Bold", jlimit (0.1f, 10000.0f, (float) t (0.43 * area.getHeight()))));
    g.drawFittedText (String ("You can copy/paste snapshots \n") + "of Block Chainer/SeqBlocks",
                      area, Justification::left, 2, 0.3f);
}

void SnapshotCopyPastePanel::resized()
{
    const int W = getWidth(), H = getHeight();

    // Each group is the top of the panel after a margin, with 63% of the height cut away below;
    // e.g. H = 200 gives a 64-high block group at y = 5, and a chain group of the same size at y =
    // 79.
    auto a = getLocalBounds().reduced (t (0.025 * H));
    a.removeFromBottom (t (0.63 * H));
    const auto s = a;
    const int sx = s.getX(), sy = s.getY(), sw = s.getWidth(), sh = s.getHeight();

    blockGroup.setBounds (s);
    chainGroup.setBounds (sx, sy + sh + t (0.05 * H), sw, sh);

    const int lw = t (0.17 * sw);
    const int lh = t (0.2 * sh);
    const int bh = t (lh * 1.4);
    const int labelY = t (0.35 * sh);
    const int boxY = t (0.6 * sh);
    const int g1 = t (0.008 * W);
    const int g2 = t (0.08 * W);
    const int g3 = t (0.032 * W);

    // The four block boxes form two pairs, with a small gap g1 inside each pair and a wider g2
    // between source and target; e.g. W = 410 and sw = 400 give lw = 68, g1 = 3, g2 = 32, and x =
    // 28, 99, 199, 270.
    const int x0 = t (0.07 * sw);
    const int x1 = x0 + lw + g1;
    const int x2 = x1 + lw + g2;
    const int x3 = x2 + lw + g1;
    const int xs[4] { x0, x1, x2, x3 };

    for (int i = 0; i < 4; ++i)
    {
        captions[(size_t) i].setBounds (xs[i], labelY, lw, lh);
        boxes[(size_t) i]->setBounds (xs[i], boxY, lw, bh);
    }

    // captions[4] is the ">" arrow between the source and target pairs.
    captions[4].setBounds (t (0.42 * sw), t (0.66 * sh), t (0.06 * sw), t (0.26 * sh));

    const int e = t (0.97 * sw);
    // The paste buttons are square and span from after the last box to 97% of the group width, and
    // jmin keeps the side from going negative; in the example above, bx = 351, e = 388 and side =
    // 37.
    const int bx = jmin (x3 + lw + g3, e);
    const int side = e - bx;
    blockPasteButton.setBounds (bx, t (0.45 * sh), side, side);
    chainPasteButton.setBounds (bx, r (0.51 * H), side, side);

    const int cw = t (0.2 * sw);
    const int sourceX = t (0.16 * sw);
    // The chain target box starts just past the panel's middle, measured from W rather than from
    // the group, plus a tenth of the box width.
    const int targetX = r (0.03 * W) + r (0.5 * W) + t (0.1 * cw);
    const int captionY = r (0.485 * H);
    captions[5].setBounds (sourceX, captionY, cw, lh);
    captions[6].setBounds (targetX, captionY, cw, lh);
    boxes[4]->setBounds (sourceX, r (0.57 * H), cw, bh);
    boxes[5]->setBounds (targetX, r (0.57 * H), cw, bh);
}
