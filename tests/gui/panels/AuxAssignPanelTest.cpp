// The aux target panel: the kind row follows "krt_auxassign_target", only the
// menu of the chosen kind is shown, and the menus store item ID - 1.

#include "ControlPanelTestSupport.h"

#include "gui/panels/AuxAssignPanel.h"

using namespace juce;
using namespace cptest;
using edtest::runMessageLoop;
using edtest::runMessageLoopUntil;

namespace
{
// The panel gets the size it has in the editor. The layout checks that compare menu edges with
// `panelW` depend on it.
constexpr int panelW = 240, panelH = 59;   // in a 954 x 702 editor
// Each wait below may use up to this budget, and the elapsed time is then checked against it too,
// so a refresh that is late fails the test.
constexpr int refreshBudgetMs = 400;       // the kind row refreshes every 100 ms

class AuxAssign : public ControlPanelFixture
{
protected:
    // The kind row as a string of 0s and 1s, left to right, e.g. "0010" when kind 2 is lit.
    String lit()
    {
        return litPattern (TargetParamButton2::numKinds, [&] (int i) -> Button& { return panel->getKindButtons().getKindButton (i); });
    }

    // One character per menu in menu index order. In the cases below, kind k shows menu k - 1 and
    // kind 0 shows none.
    String shownMenus()
    {
        String s;

        for (int i = 0; i < AuxAssignPanel::numMenus; ++i)
            s << (panel->getMenu (i).isVisible() ? "1" : "0");

        return s;
    }

    // The panel reads the fixture's parameter state when it is built. Tests set a value before
    // `build` to check what the panel shows when it opens, and after `build` to check that it
    // follows changes.
    void build()
    {
        panel = std::make_unique<AuxAssignPanel> (state());
        panel->setSize (panelW, panelH);
    }

    // Held by pointer, so that `build` can replace the panel inside a loop; the earlier panel is
    // destroyed first.
    std::unique_ptr<AuxAssignPanel> panel;
};
} // namespace

TEST_F (AuxAssign, HostChangeOfTheKindLightsItsButtonAndShowsOnlyItsMenu)
{
    build();
    runMessageLoop (20);
    // Before any change, no menu is shown, which matches the pattern expected for kind 0.
    EXPECT_EQ (shownMenus(), "000");

    // Each tuple holds a kind, its lit pattern and its shown menus. Going 3, 2, 1, 0 makes every
    // step a real change from the previous kind.
    const std::tuple<int, const char*, const char*> cases[] {
        { 3, "0001", "001" }, { 2, "0010", "010" }, { 1, "0100", "100" }, { 0, "1000", "000" },
    };

    for (const auto& [kind, pattern, menus] : cases)
    {
        hostSets ("krt_auxassign_target", (float) kind);
        const auto start = Time::getMillisecondCounter();
        // The structured bindings are copied into `p` and `m` because C++17 lambdas cannot capture
        // structured bindings directly.
        EXPECT_TRUE (runMessageLoopUntil (refreshBudgetMs, [&, p = pattern] { return lit() == p; })) << kind << ": " << lit();
        // This confirms that the wait returned inside the budget and did not merely time out on a
        // pattern that happened to match.
        EXPECT_LE (Time::getMillisecondCounter() - start, (uint32) refreshBudgetMs);
        EXPECT_TRUE (runMessageLoopUntil (refreshBudgetMs, [&, m = menus] { return shownMenus() == m; })) << kind << ": " << shownMenus();
    }
}

TEST_F (AuxAssign, StoredKindShowsItsMenuWhenThePanelOpens)
{
    // The kind is stored before the panel exists, so the menu shown must come from the panel's
    // initial read and not from a change notification.
    for (const auto& [kind, menus] : { std::pair { 3, "001" }, { 2, "010" }, { 1, "100" }, { 0, "000" } })
    {
        hostSets ("krt_auxassign_target", (float) kind);
        build();
        runMessageLoop (30);
        EXPECT_EQ (shownMenus(), menus) << "kind " << kind;
    }
}

TEST_F (AuxAssign, PressingAKindButtonSelectsThatKind)
{
    build();
    auto& row = panel->getKindButtons();
    // The button captions, indexed by kind.
    const char* const texts[] { "---", "SEQ", "MIDI", "CC" };

    // The order 2, 3, 1, 0, 2 includes a jump over a neighbour, a return to kind 0 and a repeat of
    // an earlier kind.
    for (int kind : { 2, 3, 1, 0, 2 })
    {
        EXPECT_EQ (row.getKindButton (kind).getButtonText(), texts[kind]);
        // The press goes to the row's slider, at a button's centre given in row coordinates. The
        // slider turns that position into the kind, so the button and slider layouts must line up.
        press (row.getKindSlider(), row.getKindButton (kind).getBounds().getCentre(), &row);
        EXPECT_EQ (plain ("krt_auxassign_target"), (float) kind);
        runMessageLoop (30);
        // Kind k lights character k - 1 of "000", e.g. kind 2 gives "010".
        EXPECT_EQ (shownMenus(), kind == 0 ? "000" : String ("000").replaceSection (kind - 1, 1, "1"));
    }

    // The menus lie on top of each other, right of the kind row.
    for (int i = 0; i < AuxAssignPanel::numMenus; ++i)
    {
        EXPECT_EQ (panel->getMenu (i).getBounds(), panel->getMenu (0).getBounds());
        EXPECT_GT (panel->getMenu (i).getX(), row.getRight());
        EXPECT_LE (panel->getMenu (i).getRight(), panelW);
    }
}

TEST_F (AuxAssign, MenusHoldTheirItemsAndStoreItemIdMinusOne)
{
    build();
    auto& seq = panel->getMenu (AuxAssignPanel::seqMenu);
    auto& midi = panel->getMenu (AuxAssignPanel::midiMenu);
    auto& cc = panel->getMenu (AuxAssignPanel::ccMenu);

    EXPECT_EQ (itemTexts (seq), StringArray ({ "---", "Shift" }));
    EXPECT_EQ (itemTexts (midi), StringArray ({ "---", "MW", "PB" }));
    // 129 items: "---" followed by CC 0 to CC 127.
    ASSERT_EQ (cc.getNumItems(), 129);
    EXPECT_EQ (cc.getItemText (0), "---");
    EXPECT_EQ (cc.getItemText (1), "CC 0");
    EXPECT_EQ (cc.getItemText (128), "CC 127");

    // Controller 7 is item 9.
    cc.setSelectedId (9, sendNotificationSync);
    EXPECT_EQ (cc.getText(), "CC 7");
    EXPECT_EQ (plain ("krt_auxassign_targetsub_cc"), 8.0f);

    midi.setSelectedId (3, sendNotificationSync);
    EXPECT_EQ (plain ("krt_auxassign_targetsub_midi"), 2.0f);
    seq.setSelectedId (2, sendNotificationSync);
    EXPECT_EQ (plain ("krt_auxassign_targetsub_seq"), 1.0f);

    // A host value of 128 maps to item ID 129, the last item. The text is checked without running
    // the message loop, so the menu must update synchronously.
    hostSets ("krt_auxassign_targetsub_cc", 128.0f);
    EXPECT_EQ (cc.getText(), "CC 127");
}

TEST_F (AuxAssign, ValueWithoutAnItemLeavesItsMenuBlankAndUntouched)
{
    // The MIDI menu has item IDs 1 to 3, which hold values 0 to 2. The value 4 would need item ID
    // 5, which does not exist.
    hostSets ("krt_auxassign_targetsub_midi", 4.0f);
    build();
    auto& midi = panel->getMenu (AuxAssignPanel::midiMenu);

    EXPECT_EQ (midi.getText(), "");
    EXPECT_EQ (midi.getSelectedId(), 0);
    runMessageLoop (30);
    // After the loop has run, the parameter still holds 4, so the panel did not write a clamped or
    // reset value back.
    EXPECT_EQ (plain ("krt_auxassign_targetsub_midi"), 4.0f);

    // The same for a value arriving later, and an item value brings the text back.
    hostSets ("krt_auxassign_targetsub_seq", 5.0f);
    EXPECT_EQ (panel->getMenu (AuxAssignPanel::seqMenu).getText(), "");
    hostSets ("krt_auxassign_targetsub_midi", 1.0f);
    EXPECT_EQ (midi.getText(), "MW");
}

TEST_F (AuxAssign, FollowsInternalParameterChanges)
{
    build();
    // These changes skip the parameter's own listeners. The menu text is checked at once, while
    // the kind row and menus are given the refresh budget.
    internallySets ("krt_auxassign_target", 3.0f);
    internallySets ("krt_auxassign_targetsub_cc", 8.0f);

    EXPECT_EQ (panel->getMenu (AuxAssignPanel::ccMenu).getText(), "CC 7");
    EXPECT_TRUE (runMessageLoopUntil (refreshBudgetMs, [&] { return lit() == "0001" && shownMenus() == "001"; }))
        << lit() << " " << shownMenus();
}
