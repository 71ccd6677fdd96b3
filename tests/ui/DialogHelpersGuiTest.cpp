// The program's dialogs on real alert windows: the confirmation, the layout
// of dialogs with fields, and the scrolling text panel.

#include "app/AlertLayout.h"
#include "support/TestSupport.h"
#include "ui/BareDisplay.h"
#include "ui/DialogHelpers.h"
#include "ui/DialogHost.h"
#include "ui/DialogTextPanel.h"
#include "ui/StyleImages.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
// Fixture for the dialog tests. Its helpers give expected positions relative to the measured text
// height, so the checks keep to the layout's own spacing and don't depend on how tall the font
// makes the title and message.
class DialogsGui : public LookAndFeelGuiTest
{
protected:
    // Measured at the alert's present width, so call it after the layout under test has set that
    // width: a narrower alert can wrap its text into more rows. A fractional height is rounded up
    // to whole pixels.
    static int textHeight (const juce::AlertWindow& alert)
    {
        return (int) std::ceil (createAlertTextLayout (alert, alert.getWidth()).getHeight());
    }

    static juce::String lines (int count)
    {
        juce::StringArray out;
        for (int i = 0; i < count; ++i)
            out.add ("Line " + juce::String (i + 1) + " of a text long enough to need several rows");
        return out.joinIntoString ("\n");
    }
};

// The frontmost modal component if it is an alert window. Null when nothing is modal or something
// else is, so a test can also poll it to see that a dialog has gone.
juce::AlertWindow* currentAlert()
{
    return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
}

// The captions in the order of getAlertButtons, which the tests rely on when they take index 0 for
// the confirming button and 1 for Cancel.
juce::StringArray buttonTexts (const juce::AlertWindow& alert)
{
    juce::StringArray texts;
    for (auto* b : getAlertButtons (alert))
        texts.add (b->getButtonText());
    return texts;
}

using Paragraph = DialogTextPanel::Paragraph;

// Flattens a paragraph to caption|text|bullet|caption width|space before, so that a mismatch shows
// the differing field as text. A bullet "a" after an empty line reads "|a|bullet|0|10".
juce::String describe (const Paragraph& p)
{
    return p.caption + "|" + p.text + "|" + (p.bullet ? "bullet" : "-") + "|" + juce::String (p.captionWidth) + "|"
           + juce::String (p.spaceBefore);
}

juce::StringArray describe (const DialogTextPanel& panel)
{
    juce::StringArray out;
    for (auto& p : panel.getParagraphs())
        out.add (describe (p));
    return out;
}
}

TEST_F (DialogsGui, ConfirmationAnswersOneToConfirmAndZeroToCancel)
{
    // The casts to int in the failure messages print these by position, so 0 is clickConfirm and 3
    // is pressEscape.
    enum Way { clickConfirm, pressReturn, clickCancel, pressEscape };
    struct Case { const char* title; Way way; const char* confirmText; int result; };
    const Case cases[] = {
        { "Delete Preset", clickConfirm, "Delete", 1 },
        { "Copy Scene", pressReturn, "Copy", 1 },
        { "Reset", clickCancel, "Reset", 0 },   // one word: the whole title
        { "Delete Preset", pressEscape, "Delete", 0 },
    };

    for (auto& c : cases)
    {
        // Neither 0 nor 1, so a callback that has not run yet can't pass for a cancel.
        int answer = -1;
        showConfirmation (juce::MessageBoxIconType::QuestionIcon, c.title, "Delete \"Clean\"? This cannot be undone.",
                          nullptr, [&] (int result) { answer = result; });

        // A safe pointer, because the alert is deleted once dismissed and the test then checks
        // that the pointer has become null.
        juce::Component::SafePointer<juce::AlertWindow> alert (currentAlert());
        ASSERT_NE (alert, nullptr) << c.title;
        EXPECT_EQ (buttonTexts (*alert), juce::StringArray ({ c.confirmText, "Cancel" })) << c.title;
        EXPECT_EQ (getAlertButtons (*alert)[0]->getY(), textHeight (*alert) + 32);

        auto buttons = getAlertButtons (*alert);
        // The keys go through the Component base, whose keyPressed is public; the call is virtual
        // and still ends in the alert's own handler. triggerClick only posts the click, so the
        // answer needs a running message loop.
        switch (c.way)
        {
            case clickConfirm: buttons[0]->triggerClick(); break;
            case clickCancel:  buttons[1]->triggerClick(); break;
            case pressReturn:  static_cast<juce::Component*> (alert.getComponent())->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); break;
            case pressEscape:  static_cast<juce::Component*> (alert.getComponent())->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); break;
        }

        EXPECT_TRUE (pumpUntil ([&] { return answer == c.result; }, 5000)) << c.title << " " << (int) c.way;
        EXPECT_TRUE (pumpUntil ([&] { return alert == nullptr; }, 5000)) << "the alert is deleted when dismissed";
    }

    EXPECT_EQ (getConfirmationButtonText ("Remove Plugin From Chain"), "Remove");
}

TEST_F (DialogsGui, FieldsSitInRowsBetweenTextAndButtons)
{
    juce::AlertWindow alert ("Rename Preset", "Enter a new name.", juce::MessageBoxIconType::NoIcon);
    alert.addTextEditor ("name", "Clean", "Name");
    alert.addComboBox ("group", { "Blues", "Metal" }, "Group");
    alert.addButton ("Rename", 1);
    alert.addButton ("Cancel", 0);
    alert.setBounds (400, 300, 500, 400);

    // The bounds set before are deliberately larger: the layout has to bring the width down to the
    // 320 asked for and work out the height itself.
    layoutDialogFields (alert, 320);

    // Taken only now, since the message is wrapped at the width the layout chose.
    const auto t = textHeight (alert);
    const auto buttons = getAlertButtons (alert);
    const auto b = buttons[0]->getHeight();
    auto* field = alert.getTextEditor ("name");
    auto* box = alert.getComboBoxComponent ("group");
    ASSERT_NE (field, nullptr);
    ASSERT_NE (box, nullptr);

    EXPECT_EQ (alert.getWidth(), 320);
    // Each field takes a row of 54 px. With two rows the buttons start at t + 24 + 108 + 8 = t +
    // 140, and the height is t + 156 + b, which leaves 16 px under them.
    EXPECT_EQ (alert.getHeight(), t + 14 + 10 + 2 * 54 + b + 24);
    // 18 px margins leave 320 - 36 = 284 px for a field. The second one sits one row lower, at t +
    // 40 + 54 = t + 94.
    EXPECT_EQ (field->getBounds(), juce::Rectangle<int> (18, t + 40, 284, 28));
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (18, t + 94, 284, 28));

    // Buttons in one row below the fields, everything inside the alert, nothing overlapping.
    juce::Array<juce::Component*> parts { field, box };
    for (auto* button : buttons)
    {
        EXPECT_EQ (button->getY(), t + 24 + 2 * 54 + 8);
        EXPECT_GT (button->getY(), box->getBottom());
        parts.add (button);
    }

    // Compares each pair once, fields and buttons alike, so an overlap is reported with the two
    // indices in the order the parts were added.
    for (int i = 0; i < parts.size(); ++i)
    {
        EXPECT_TRUE (alert.getLocalBounds().contains (parts[i]->getBounds())) << i;
        for (int j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE (parts[i]->getBounds().intersects (parts[j]->getBounds())) << i << " " << j;
    }
}

TEST_F (DialogsGui, WideButtonsWidenTheDialogAndAPanelGoesAboveTheFields)
{
    juce::AlertWindow alert ("Import Loop", "Choose where the loop goes.", juce::MessageBoxIconType::NoIcon);
    alert.addTextEditor ("name", "Loop", "Name");
    auto& panel = addDialogTextPanel (alert, 120);
    panel.addRow ("Loop", "A-B from 0:12 to 0:31");
    for (auto* text : { "Import into the selected song", "Import as a new song", "Cancel" })
        alert.addButton (text, 0);
    // Sized before the layout runs, because the dialog's width follows from the button widths.
    for (auto* button : getAlertButtons (alert))
        button->setSize (150, 28);
    alert.setBounds (400, 300, 500, 400);

    layoutDialogFields (alert, 320);
    // The button row needs 450 + 24 + 36 = 510 px, more than the 320 asked for, so the row
    // decides. The first button then starts at 18 and the last ends at 492, 18 px from the right
    // edge.
    EXPECT_EQ (alert.getWidth(), 3 * 150 + 2 * 12 + 36);

    const auto t = textHeight (alert);
    EXPECT_EQ (panel.getBounds().getPosition(), juce::Point<int> (18, t + 26));
    EXPECT_EQ (panel.getWidth(), alert.getWidth() - 36);
    // The field starts 26 px below the panel.
    EXPECT_EQ (alert.getTextEditor ("name")->getY(), panel.getBottom() + 10 + 16);
    EXPECT_GT (getAlertButtons (alert)[0]->getY(), alert.getTextEditor ("name")->getBottom());
    EXPECT_EQ (getAlertButtons (alert)[0]->getX(), 18);
}

TEST_F (DialogsGui, TextBecomesParagraphsWithBulletsCaptionsAndGaps)
{
    DialogTextPanel panel;
    // Without paragraphs only the space above and below the text remains, 9 px each.
    EXPECT_EQ (panel.measureHeight (300), 18);

    // Leading empty lines add no space; tabs become blanks.
    panel.addText ("\n\nintro\n\n- a\n*\tb\n" + juce::String::charToString (0x2022) + " c\nlast");
    // The last number is the gap above: 0 for the first paragraph, 3 after a plain line break, 10
    // after an empty line. The bullet signs are stripped from the text and kept as a flag.
    EXPECT_EQ (describe (panel), juce::StringArray ({ "|intro|-|0|0", "|a|bullet|0|10", "|b|bullet|0|3",
                                                      "|c|bullet|0|3", "|last|-|0|3" }));

    panel.addRow ("Loop", "from 0:12\n\nto 0:31");
    panel.addText ("after");
    const auto all = describe (panel);
    // A row's caption is put in capitals and its column is 64 px wide. The row's second paragraph
    // has no caption but keeps the width, so its text stays aligned under the first; later plain
    // text returns to 0.
    EXPECT_EQ (all[5], "LOOP|from 0:12|-|64|6");
    EXPECT_EQ (all[6], "|to 0:31|-|64|10");
    EXPECT_EQ (all[7], "|after|-|0|10");
    // The 12 px margin plus the 64 px caption column.
    EXPECT_EQ (DialogTextPanel::getTextX (panel.getParagraphs()[5]), 76);

    const auto bullet = juce::String::charToString (0x2022) + " ";
    // The plain text follows the gaps: a 10 px gap becomes an empty line, while 3 and 6 px give a
    // single line break.
    EXPECT_EQ (panel.getDescription(), "intro\n\n" + bullet + "a\n" + bullet + "b\n" + bullet + "c\nlast\n"
                                       "LOOP: from 0:12\n\nto 0:31\n\nafter");
}

TEST_F (DialogsGui, FittingKeepsShortTextWholeAndScrollsLongText)
{
    const auto minimum = DialogTextPanel::getMinimumHeight();
    const auto width = 400;

    DialogTextPanel shortPanel;
    shortPanel.addText ("One line");
    // With 1000 px on offer the text's own height decides. The minimum applies to text that must
    // scroll and doesn't stretch a short one.
    shortPanel.fitToWidth (width, 1000);
    const auto own = shortPanel.measureHeight (width);
    EXPECT_LT (own, minimum);   // below the minimum, still at its own height
    EXPECT_EQ (shortPanel.getBounds().getHeight(), own);
    EXPECT_EQ (shortPanel.getContent().getBounds(), juce::Rectangle<int> (0, 0, width, own));
    EXPECT_FALSE (shortPanel.getVerticalScrollBar().isVisible());

    // The height is the smaller of available and maximum, but not less than the minimum: 150 and
    // 240 give 150, while 10 and 240 give the minimum.
    struct Case { int available, maximum, expected; };
    const Case cases[] = {
        { 1000, 240, 240 },          // the panel's maximum
        { 150, 240, 150 },           // the space the dialog has
        { 10, 240, minimum },        // never below two lines
    };

    for (auto& c : cases)
    {
        DialogTextPanel panel;
        panel.setMaximumHeight (c.maximum);
        panel.addText (lines (30));
        panel.fitToWidth (width, c.available);

        // The scroll bar takes its width from the text, which may then wrap into more rows, so the
        // content height is measured at this narrower width and not at the full one.
        const auto textWidth = width - panel.getScrollBarThickness();
        EXPECT_EQ (panel.getWidth(), width);
        EXPECT_EQ (panel.getHeight(), c.expected) << c.available;
        EXPECT_EQ (panel.getContent().getWidth(), textWidth);
        EXPECT_EQ (panel.getContent().getHeight(), panel.measureHeight (textWidth));
        EXPECT_TRUE (panel.getVerticalScrollBar().isVisible());

        // A viewport limits the position to its content, so reaching 100 shows that there is at
        // least that much text to scroll.
        panel.setViewPosition (0, 100);
        EXPECT_EQ (panel.getViewPositionY(), 100);
    }
}

TEST_F (DialogsGui, MessageBoxLayoutPlacesThePanelAndTheAlertOwnsIt)
{
    // Declared outside the block, so it outlives the alert and can show what became of the panel.
    juce::Component::SafePointer<DialogTextPanel> kept;
    {
        juce::AlertWindow alert ("Plugin report", "These plug-ins failed to load:", juce::MessageBoxIconType::NoIcon);
        EXPECT_EQ (findDialogTextPanel (alert), nullptr);
        alert.addButton ("OK", 0);

        auto& panel = addDialogTextPanel (alert, 200);
        panel.addText (lines (40));
        EXPECT_EQ (findDialogTextPanel (alert), &panel);
        EXPECT_EQ (panel.getMaximumHeight(), 200);
        kept = &panel;

        alert.setBounds (100, 100, 500, 300);
        layoutAlertWindow (alert);

        const auto th = textHeight (alert);
        // This layout has side margins of 20 px, hence 500 - 40 = 460. The panel ends at th + 226
        // and the buttons follow 18 px below, at th + 244.
        EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (20, th + 26, 460, 200));
        EXPECT_TRUE (panel.getVerticalScrollBar().isVisible());
        EXPECT_EQ (getAlertButtons (alert)[0]->getY(), th + 200 + 44);
    }
    EXPECT_EQ (kept, nullptr) << "the panel is deleted with its alert";
}

TEST_F (DialogsGui, ThePanelPaintsCaptionsBulletsAndTextInTheirColours)
{
    DialogTextPanel panel;
    panel.addRow ("Loop", "A-B from 0:12 to 0:31");
    panel.addText ("- kept as it was");
    panel.fitToWidth (400, 1000);
    // The areas below count on exactly two paragraphs: the second one's top is worked out from the
    // bottom edge.
    ASSERT_EQ (panel.getParagraphs().size(), 2u);

    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g (image);
        // The background shows through wherever the panel paints nothing, which is how the corner
        // pixel proves the rounding.
        g.fillAll (Palette::window);
        panel.paintEntireComponent (g, true);
    }

    // Glyph edges are blended with the background, so the checks count pixels close to a colour
    // within an area instead of reading single ones.
    auto near = [&] (juce::Colour colour, juce::Rectangle<int> area) { return styleimages::countNear (image, colour, 40, area); };

    // The first paragraph starts under the 9 px margin; the second is one 22 px row that ends 9 px
    // above the bottom.
    const auto firstTop = 9, secondTop = panel.getHeight() - 9 - 22;
    EXPECT_EQ (image.getPixelAt (panel.getWidth() / 2, 3), Palette::panel) << "the panel's fill";
    EXPECT_EQ (image.getPixelAt (panel.getWidth() / 2, 0), Palette::outline) << "its outline";
    EXPECT_EQ (image.getPixelAt (0, 0), Palette::window) << "rounded corners";
    EXPECT_GT (near (Palette::textSecondary, { 12, firstTop, 58, 20 }), 4) << "the caption LOOP";
    EXPECT_GT (near (Palette::textPrimary, { 76, firstTop, 200, 22 }), 10) << "its text from x 76";
    // No main text colour left of x 70: the caption column holds only the caption.
    EXPECT_EQ (near (Palette::textPrimary, { 0, firstTop, 70, 22 }), 0);
    EXPECT_GT (near (Palette::accent, { 12, secondTop, 14, 22 }), 2) << "the bullet";
    EXPECT_GT (near (Palette::textPrimary, { 26, secondTop, 200, 22 }), 10) << "the bullet's text 14 px further";
}

TEST_F (DialogsGui, KeysTypedAtOnceGoToTheNameFieldAndReplaceTheProposal)
{
    // The main window; the keys typed reach its window, whatever has the
    // focus by then (without a window manager the dialog takes it at once).
    juce::Component owner;
    owner.setWantsKeyboardFocus (true);
    owner.setSize (400, 300);
    // Gives the component a native window of its own, and with it the peer that the keys are
    // handed to.
    owner.addToDesktop (0);
    owner.setVisible (true);
    DialogHost dialogs (owner);
    // A value that can't be typed here, so a callback that never ran is told apart from an empty
    // name.
    juce::String named = "<none>";
    dialogs.askForName ("Rename Scene", "Up to 3 characters.", "SCENE A", "A", "Rename", 320,
                        [&] (const juce::String& name) { named = name; });

    auto* alert = currentAlert();
    ASSERT_NE (alert, nullptr);
    auto* field = alert->getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    auto* peer = owner.getPeer();
    ASSERT_NE (peer, nullptr);

    // Before the message loop has run once: the proposal's own change notice
    // is still on its way, and must not put "A" back over what was typed.
    peer->handleKeyPress (juce::KeyPress ('v', {}, 'V'));
    peer->handleKeyPress (juce::KeyPress ('s', {}, 'S'));
    EXPECT_EQ (field->getText(), "VS");
    // Lets the pending change notice arrive. The next key must then extend "VS" and not replace
    // it.
    pump (50);
    peer->handleKeyPress (juce::KeyPress ('l', {}, 'L'));
    EXPECT_EQ (field->getText(), "VSL");

    // The main window takes the focus back for a moment (its own map, late
    // on a busy display): what is typed still goes to the field, after the rest.
    ASSERT_NE (alert->getPeer(), nullptr);
    alert->getPeer()->handleFocusLoss();
    peer->handleKeyPress (juce::KeyPress ('x', {}, 'X'));
    EXPECT_EQ (field->getText(), "VSLX");

    // Return, too, is handed to the main window, yet it confirms the dialog and delivers the typed
    // name.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([&] { return currentAlert() == nullptr; }, 5000));
    EXPECT_EQ (named, "VSLX");
}
