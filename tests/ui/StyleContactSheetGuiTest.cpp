// One image of every drawing style, for a person to look at: the look-and-
// feel's buttons, widgets, menu rows, badges, icons and title bars, each at
// twice its size with its name. Written as look-and-feel-styles.png into the
// test folder of the build.

#include "ui/BareDisplay.h"
#include "ui/ButtonStyles.h"
#include "ui/DialogHelpers.h"
#include "ui/LogoAndBadges.h"
#include "ui/MenuPainters.h"
#include "look/ToolIcons.h"
#include "ui/WidgetStyles.h"
#include "ui/StyleImages.h"

#include <vector>

using namespace styleimages;

namespace
{
    // One cell of the sheet. The image is kept at its natural size; render() does the doubling.
    struct Entry
    {
        juce::String label;
        juce::Image image;
    };

    // A named property to set on a button before it is drawn. The value is a juce::var so one list
    // can mix flags, numbers and text, as in { "sceneIndex", 2 } beside { "sceneBar", true }.
    struct Prop
    {
        const char* name;
        juce::var value;
    };

    // Collects labelled images in the order they are added, then lays them out in one go. It only
    // refers to the look-and-feel, which must therefore outlive the sheet.
    class Sheet
    {
    public:
        explicit Sheet (juce::LookAndFeel& l) : lf (l) {}

        void add (const juce::String& label, juce::Image image)   { entries.push_back ({ label, std::move (image) }); }

        // Draws a throwaway button that is gone when the call returns; only its image is kept. The
        // component ID and the properties select the style. Hover and press are passed to
        // drawButton as plain flags, so no mouse is needed. The trailing flags go by position: {
        // }, false, true means not toggled but hovered.
        void button (const juce::String& label, const char* id, const juce::String& text, int w, int h,
                     std::initializer_list<Prop> props = {}, bool on = false, bool hovered = false,
                     bool pressed = false, bool enabled = true)
        {
            juce::TextButton b (text);
            b.setComponentID (id);
            b.setSize (w, h);
            // Sets the state without telling listeners, as only the look matters here.
            b.setToggleState (on, juce::dontSendNotification);
            b.setEnabled (enabled);
            for (auto& p : props)
                b.getProperties().set (p.name, p.value);
            add (label, drawButton (lf, b, hovered, pressed));
        }

        // For styles that are drawn by a function and have no component to snapshot. The callback
        // draws in a space of w by h whose origin is the top left of the cell's image.
        void paint (const juce::String& label, int w, int h, const std::function<void (juce::Graphics&)>& f,
                    juce::Colour background = page)
        {
            add (label, drawInto (w, h, f, background));
        }

        // The height is only that of the working canvas, as render() crops the result to the rows
        // in use. Raise it when the sheet grows close to it, or the last rows are cut off.
        static constexpr int sheetWidth = 1800, maxSheetHeight = 8000, gap = 16, labelHeight = 16;

        // Rows of cells, each image at twice its size over its label.
        juce::Image render() const
        {
            juce::Image sheet (juce::Image::RGB, sheetWidth, maxSheetHeight, true);
            juce::Graphics g (sheet);
            g.fillAll (juce::Colour (0xff2a2f36));
            g.setFont (juce::Font (12.0f));

            // x and y are the top left of the next cell; rowHeight is the tallest cell so far in
            // the current row.
            int x = gap, y = gap, rowHeight = 0;
            for (auto& e : entries)
            {
                // Small images still get a cell 120 wide, so their names have room. A 16 by 16
                // scene letter is drawn at 32 by 32 in a cell 120 wide and 48 high, the last 16
                // being the label.
                const int w = juce::jmax (e.image.getWidth() * 2, 120), h = e.image.getHeight() * 2 + labelHeight;
                // Cells must end by 1784. The first nine buttons are 90 wide, so each takes 180
                // plus a gap of 16. A tenth would start at 1780 and end at 1960, so it opens a new
                // row at y = 16 + 80 + 16 = 112. An image wider than 884 would not fit even in a
                // row of its own.
                if (x + w > sheetWidth - gap)
                {
                    x = gap;
                    y += rowHeight + gap;
                    rowHeight = 0;
                }

                // Low quality means nearest neighbour in JUCE, so each pixel becomes a sharp block
                // of two by two instead of being blurred by the enlargement.
                g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
                g.drawImage (e.image, x, y, e.image.getWidth() * 2, e.image.getHeight() * 2,
                             0, 0, e.image.getWidth(), e.image.getHeight());
                g.setColour (juce::Colours::white);
                // The label takes the bottom strip of the cell, directly under the doubled image.
                // A name too long for the cell ends in an ellipsis.
                g.drawText (e.label, x, y + h - labelHeight, w, labelHeight, juce::Justification::centredLeft, true);

                x += w + gap;
                rowHeight = juce::jmax (rowHeight, h);
            }

            // Rows count into y only when they are closed, so the height of the last one is added
            // here. The clip can't reach past the canvas: a sheet that overflows comes out exactly
            // maxSheetHeight high, which is what the test looks for.
            return sheet.getClippedImage ({ 0, 0, sheetWidth, y + rowHeight + gap });
        }

        size_t size() const   { return entries.size(); }
        const std::vector<Entry>& getEntries() const   { return entries; }

    private:
        juce::LookAndFeel& lf;
        std::vector<Entry> entries;
    };

    // Adds the button styles, mostly with a plain cell first and its hovered, toggled, disabled or
    // property-driven variants after it, so they land side by side. The order of the calls is the
    // order on the sheet.
    void addButtons (Sheet& s)
    {
        s.button ("default SAVE", "", "SAVE", 90, 32);
        s.button ("default hover", "", "SAVE", 90, 32, {}, false, true);
        s.button ("default pressed", "", "SAVE", 90, 32, {}, false, false, true);
        s.button ("plain text", "", "Rescan", 90, 32);
        s.button ("glow", "", "LOOP", 90, 32, { { "glow", true } });
        s.button ("recGlow", "", "REC", 90, 32, { { "glow", true }, { "recGlow", true } });
        // Colours travel as 64-bit integers. getARGB() is an unsigned 32-bit value, which
        // juce::var has no constructor for, and an opaque colour is too large for a signed int.
        s.button ("glowColour", "", "A", 90, 32, { { "glow", true }, { "glowColour", (juce::int64) Palette::sceneC.getARGB() } });
        s.button ("stateFill", "", "MUTE", 90, 32, { { "stateFill", (juce::int64) Palette::red.getARGB() } });
        s.button ("practiceLoop on", "", "A-B", 90, 32, { { "practiceLoop", true } }, true);
        s.button ("practiceLoopText hover", "", "LOOP", 90, 32, { { "practiceLoopText", true } }, false, true);
        s.button ("keyHint", "", "SAVE", 120, 32, { { "keyHint", "Ctrl+S" } });
        s.button ("keyHint presetSave", "presetSave", "", 80, 34, { { "keyHint", "S" } });
        s.button ("compactShortcut", "", "Set key", 90, 28, { { "compactShortcut", true } });
        s.button ("jamControl", "", "TAP", 90, 32, { { "jamControl", true } });
        s.button ("disabled", "", "SAVE", 90, 32, {}, false, false, false, false);

        s.button ("toggleSwitch off", "toggleSwitch", "", 60, 28);
        s.button ("toggleSwitch on", "toggleSwitch", "", 60, 28, {}, true);
        s.button ("toggleSwitch hover", "toggleSwitch", "", 60, 28, {}, false, true);
        // Toggled on as well as disabled, so this cell belongs beside the one that is on.
        s.button ("toggleSwitch disabled", "toggleSwitch", "", 60, 28, {}, true, false, false, false);
        s.button ("practiceFit", "practiceFit", "", 36, 30);
        s.button ("practiceFit hover", "practiceFit", "", 36, 30, {}, false, true);
        s.button ("partName", "partName", "Verse", 110, 30);
        s.button ("partName current hover", "partName", "Chorus", 110, 30, { { "current", true } }, false, true);

        // Each mode gets an on and an off cell. In the off cell the comparison at the end fills
        // the hovered flag, so only jam is shown off and hovered. It goes through juce::String
        // because comparing the bare pointers would not compare the text.
        for (auto* mode : { "play", "practice", "jam", "keys" })
        {
            s.button (juce::String ("appModeLink ") + mode + " on", "appModeLink", juce::String (mode).toUpperCase(), 86, 58,
                      { { "modeIcon", mode } }, true);
            s.button (juce::String ("appModeLink ") + mode, "appModeLink", juce::String (mode).toUpperCase(), 86, 58,
                      { { "modeIcon", mode } }, false, juce::String (mode) == "jam");
        }

        s.button ("sidebarTab on", "sidebarTab", "SONGS", 100, 32, {}, true);
        s.button ("sidebarTab hover", "sidebarTab", "SETLISTS", 100, 32, {}, false, true);
        s.button ("rigTab GUITAR on", "rigTab", "GUITAR", 110, 32, {}, true);
        s.button ("rigTab KEYS", "rigTab", "KEYS", 110, 32);
        s.button ("rigTab muted", "rigTab", "GUITAR", 110, 32, { { "pathMuted", true } }, true);
        s.button ("rigPathDot", "rigPathDot", "", 24, 24);
        s.button ("rigPathDot hover", "rigPathDot", "", 24, 24, {}, false, true);
        s.button ("rigPathDot muted", "rigPathDot", "", 24, 24, { { "pathMuted", true } });
        s.button ("modeToggle", "modeToggle", "PRESET", 90, 24);
        s.button ("modeToggle detail", "modeToggle", "SETLIST", 180, 24, { { "detail", "Friday gig" } });
        s.button ("setlistExpand", "setlistExpand", "", 34, 34);
        s.button ("setlistExpand on", "setlistExpand", "", 34, 34, {}, true);
        s.button ("setlistExpand horiz", "setlistExpand", "", 34, 34, { { "horizontalSidebar", true } });
        s.button ("controlMuteLabel", "controlMuteLabel", "OUT", 44, 16);
        s.button ("controlMuteLed", "controlMuteLed", "", 22, 22);
        s.button ("controlMuteLed loading", "controlMuteLed", "", 22, 22, { { "loading", true } });
        // This cell is hovered as well as on.
        s.button ("controlMuteLed on", "controlMuteLed", "", 22, 22, {}, true, true);
        s.button ("statusDeviceLink", "statusDeviceLink", "JACK 48 kHz", 140, 20);
        s.button ("pluginPower on", "pluginPower", "", 30, 30, {}, true);
        s.button ("pluginPower off", "pluginPower", "", 30, 30);
        s.button ("pluginPower hover", "pluginPower", "", 30, 30, {}, false, true);

        // Makes scenes A to D from the index, with only index 1, the letter B, active. This puts
        // an active scene next to inactive ones of other indices.
        for (int i = 0; i < 4; ++i)
        {
            const auto letter = juce::String::charToString ((juce::juce_wchar) ('A' + i));
            s.button ("scene bar " + letter, "sceneLetter", letter, 40, 30,
                      { { "sceneIndex", i }, { "sceneBar", true }, { "sceneActive", i == 1 } });
        }
        // The text and the scene index are independent, so a named scene still says which scene it
        // is.
        s.button ("scene bar hover", "sceneLetter", "Lead", 60, 30, { { "sceneIndex", 2 }, { "sceneBar", true } }, false, true);
        s.button ("scene letter", "sceneLetter", "C", 16, 16, { { "sceneIndex", 2 } });
        s.button ("scene letter active", "sceneLetter", "C", 16, 16, { { "sceneIndex", 2 }, { "sceneActive", true } });
        s.button ("addScene", "addScene", "+", 30, 30);
        s.button ("addScene hover", "addScene", "+", 30, 30, {}, false, true);

        s.button ("recorderRecBtn", "recorderRecBtn", "REC", 110, 36);
        s.button ("recorderRecBtn glow", "recorderRecBtn", "REC", 110, 36, { { "glow", true } });
        s.button ("recorderRecBtn dub", "recorderRecBtn", "DUB", 110, 36, { { "dubMode", true } });
        s.button ("recorderRecBtn STOP", "recorderRecBtn", "STOP", 110, 36, { { "glow", true } });
        s.button ("riffDubRec", "riffDubRec", "REC", 90, 32);
        s.button ("riffDubRec dub", "riffDubRec", "DUB", 90, 32, { { "dubMode", true } });
        s.button ("riffDubRec next PLAY", "riffDubRec", "PLAY", 90, 32, { { "looperNext", "PLAY" } });
        s.button ("floatingBarClose", "floatingBarClose", "", 22, 22);
        s.button ("moreMenu", "moreMenu", "", 32, 32);
        s.button ("jamDrums", "jamDrums", "ROCK 1", 160, 40);
        s.button ("jamDrums glow", "jamDrums", "ROCK 1", 160, 40, { { "glow", true } });
        s.button ("jamDrums icon", "jamDrums", "", 48, 40);

        // One name serves as label, icon property and, in capitals, button text: "rec" becomes
        // REC.
        for (auto* icon : { "rec", "dub", "play", "loop", "stop" })
            s.button (juce::String ("freeLoopBtn ") + icon, "freeLoopBtn", juce::String (icon).toUpperCase(), 110, 40,
                      { { "loopIcon", icon } });

        s.button ("practiceExplorer", "practiceExplorer", "", 32, 32);
        s.button ("practiceJournal", "practiceJournal", "", 32, 32);
        s.button ("practiceJournal glow", "practiceJournal", "", 32, 32, { { "glow", true } });
        for (auto* id : { "practiceUp", "practiceDown", "practiceDocument", "practiceMarker" })
        {
            s.button (id, id, "", 24, 24);
            s.button (juce::String (id) + " hover", id, "", 24, 24, {}, false, true);
        }
        s.button ("linkLesson", "linkLesson", "", 20, 20);
        // The flag is given as false here, whereas the cell before leaves it unset; the pair shows
        // both cases.
        s.button ("linkLesson no link", "linkLesson", "", 20, 20, { { "hasLink", false } });
        s.button ("linkTab", "linkTab", "", 20, 20);
        s.button ("linkTab no link", "linkTab", "", 20, 20, { { "hasLink", false } });
        for (auto* id : { "controlDecrease", "controlIncrease", "controlPrevious", "controlNext" })
            s.button (id, id, "", 28, 28);
        s.button ("riffPlayMode", "riffPlayMode", "LOOPER", 100, 32);
        s.button ("riffPlayMode workspace on", "riffPlayMode", "SONG", 100, 32,
                  { { "jamWorkspaceTab", true }, { "glowColour", (juce::int64) Palette::orange.getARGB() } }, true);
        s.button ("presetName", "presetName", "Clean Tone", 220, 40);
        s.button ("presetName subtitle", "presetName", "Clean Tone", 220, 40,
                  { { "subtitle", "2 plug-ins missing" }, { "subtitleWarn", true } });
        s.button ("presetName suffix", "presetName", "Clean Tone", 220, 40, { { "accentSuffix", " *" } });
        s.button ("dropdown name", "", "Clean Tone", 180, 32, { { "dropdown", true }, { "nameDropdown", true } });
        s.button ("dropdown placeholder", "", "Choose a setlist", 180, 32, { { "dropdown", true }, { "placeholder", true } });
        s.button ("dropdown small", "", "Rock", 100, 28, { { "dropdown", true } });

        // These buttons have no text and share one size and one glyph value, so apart from the
        // label only the component ID tells them apart. A new icon button of this kind needs just
        // its ID in the list.
        for (auto* id : { "presetSave", "presetBrowse", "presetRevert", "presetPrev", "presetNext", "managePlugins",
                          "toolMetronome", "toolTuner", "toolRecorder", "toolPin", "toolSettings", "toolWindowToggle",
                          "metronomePlay", "tunerMute", "tunerTone", "recorderFolder", "practiceSearch",
                          "recorderLoop", "riffDrums", "riffLoop", "riffBpmSync", "riffPlay", "riffStop",
                          "recorderSave", "recorderPlay", "recorderTrash", "riffUndo", "recorderUndo", "pluginEdit" })
            s.button (id, id, "", 36, 36, { { "glyph", 0xE740 } });

        s.button ("riffStop restart", "riffStop", "", 36, 36, { { "restartMode", true } });
        s.button ("toolPin on", "toolPin", "", 36, 36, {}, true);
        s.button ("icon hover", "toolTuner", "", 36, 36, {}, false, true);
        s.button ("icon glow", "recorderSave", "", 36, 36, { { "glow", true } });
    }

    // Draws real JUCE components. Within a block one component is changed and snapped again, so
    // properties and sizes carry over from one cell to the next and the order of the lines
    // matters. The look-and-feel passed in is used only for the tooltip; it is not set on the
    // components here.
    void addWidgets (Sheet& s, juce::LookAndFeel& lf)
    {
        {
            juce::TextEditor editor;
            editor.setSize (200, 28);
            editor.setText ("Clean Tone");
            s.add ("text editor", snapshot (editor));
            editor.getProperties().set ("searchIcon", true);
            // Emptied so that the search variant is shown without text. The indents are 30 from
            // the left and 6 from the top.
            editor.setText ("");
            editor.setIndents (30, 6);
            s.add ("text editor search", snapshot (editor));
        }
        {
            juce::Label label ({}, "PRACTICE");
            label.setFont (headingFont (13.0f, juce::Font::bold));
            label.getProperties().set ("modeIcon", "practice");
            label.setSize (140, 28);
            s.add ("mode label", snapshot (label));
            // The same label with less than half the width, to show how the style copes when the
            // text is short of room.
            label.setSize (50, 28);
            s.add ("mode label narrow", snapshot (label));
        }
        {
            juce::ComboBox box;
            // Item IDs count up from 1, so Clean Tone is 1 and Crunch 2. JUCE keeps 0 for no
            // selection.
            box.addItemList ({ "Clean Tone", "Crunch" }, 1);
            box.setSelectedId (1);
            box.setSize (200, 30);
            s.add ("combo", snapshot (box));
            box.getProperties().set ("nameDropdown", true);
            s.add ("combo nameDropdown", snapshot (box));
            // Switched off again, so that the next cell shows the hover style alone.
            box.getProperties().set ("nameDropdown", false);
            box.getProperties().set ("hoverCycle", true);
            box.getProperties().set ("cycleHovered", true);
            // Setting a property does not lay a component out again, and the size has not changed.
            // The call makes the box ask its look-and-feel to place the text for the new
            // properties.
            box.resized();
            s.add ("combo hoverCycle", snapshot (box));
        }
        {
            juce::ComboBox box;
            box.addItemList ({ "A", "B" }, 1);
            box.setSelectedId (1);
            // Set before the size, so the layout that setSize triggers already sees it and no
            // extra call to resized() is needed.
            box.getProperties().set ("centred", true);
            box.setSize (110, 30);
            s.add ("combo compact centred", snapshot (box));
        }
        {
            juce::Slider slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
            // The range comes before the value, because a slider limits its value to the range it
            // has at the time.
            slider.setRange (0.0, 1.0);
            slider.setValue (0.4);
            slider.getProperties().set ("valueBar", true);
            slider.setSize (160, 24);
            s.add ("slider valueBar", snapshot (slider));
            slider.getProperties().set ("valueBar", false);
            slider.getProperties().set ("stepper", true);
            slider.setSize (160, 28);
            s.add ("slider stepper", snapshot (slider));
            // The stepper property stays on, so this cell has both, whereas valueBar was turned
            // off before the stepper cells.
            slider.getProperties().set ("verticalStepper", true);
            slider.setSize (120, 40);
            s.add ("slider vertical stepper", snapshot (slider));
        }
        {
            juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
            knob.setRange (0.0, 1.0);
            knob.setValue (0.75);
            knob.setSize (80, 80);
            s.add ("rotary", snapshot (knob));
            // The middle value is drawn twice, first as is and then with rotaryFillFromStart, so
            // the two cells differ in that property alone.
            knob.setValue (0.5);
            s.add ("rotary middle", snapshot (knob));
            knob.getProperties().set ("rotaryFillFromStart", true);
            s.add ("rotary from start", snapshot (knob));
        }
        {
            juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
            // With whole steps from 40 to 240, the value 120 sits at (120 - 40) / 200, or 0.4 of
            // the track.
            slider.setRange (40.0, 240.0, 1.0);
            slider.setValue (120.0);
            slider.setSize (200, 28);
            s.add ("slider text box", snapshot (slider));
        }

        const juce::String tip ("Always on top: keeps the window above the others");
        // The look-and-feel chooses the size from the text. The point and the 1000 by 1000 area
        // are there only because the call needs them; the position is ignored, and the cell takes
        // the width and height.
        const auto tipBounds = lf.getTooltipBounds (tip, { 0, 0 }, { 0, 0, 1000, 1000 });
        s.paint ("tooltip", tipBounds.getWidth(), tipBounds.getHeight(),
                 [&] (juce::Graphics& g) { lf.drawTooltip (g, tip, tipBounds.getWidth(), tipBounds.getHeight()); });

        s.paint ("call-out", 160, 90, [] (juce::Graphics& g)
        {
            juce::Path box;
            // The body spans y 14 to 86 and the arrow's tip is at (80, 2), so the arrow points up
            // from the middle of the top edge. The last two numbers are the corner size and the
            // width of the arrow's base.
            box.addBubble ({ 4.0f, 14.0f, 152.0f, 72.0f }, { 0.0f, 0.0f, 160.0f, 90.0f }, { 80.0f, 2.0f }, 8.0f, 10.0f);
            drawCallOutBoxStyle (g, box);
        });

        s.paint ("table header", 300, 26, [] (juce::Graphics& g)
        {
            g.fillAll (Palette::window);
            drawTableHeaderColumnStyle (g, "Name", 120, 26, false, false, juce::TableHeaderComponent::sortedForwards);
            // Each column is drawn from its own zero. Origins add up: 120 here and 90 more below
            // put the third column at 210, and its 90 end at the full width of 300.
            g.setOrigin (120, 0);
            drawTableHeaderColumnStyle (g, "Format", 90, 26, true, false, 0);
            g.setOrigin (90, 0);
            drawTableHeaderColumnStyle (g, "Vendor", 90, 26, true, true, juce::TableHeaderComponent::sortedBackwards);
        });

        s.paint ("tree openers, grips", 120, 30, [] (juce::Graphics& g)
        {
            drawTreeviewOpenerStyle (g, { 0.0f, 5.0f, 20.0f, 20.0f }, false, false);
            drawTreeviewOpenerStyle (g, { 20.0f, 5.0f, 20.0f, 20.0f }, true, true);
            drawResizeGrip (g, { 50.0f, 0.0f, 28.0f, 28.0f }, false, false);
            drawResizeGrip (g, { 86.0f, 0.0f, 28.0f, 28.0f }, true, false);
        });
    }

    // Builds a menu by hand, as a real one would have to be opened on screen. The flags of
    // drawPopupMenuItem are, in order, separator, active, highlighted, ticked and sub-menu.
    void addMenus (Sheet& s, juce::LookAndFeel& lf)
    {
        s.paint ("popup menu", 260, 230, [&] (juce::Graphics& g)
        {
            lf.drawPopupMenuBackground (g, 260, 230);
            const juce::Colour none = juce::Colours::transparentBlack;
            drawMenuSectionHeader (g, { 0, 4, 260, 26 }, "Favourites", false);
            // Rows are placed by hand, each at the y of the one before plus its height: 30, 58, 86
            // and so on. When a row is added or resized, those after it and the height of the cell
            // must follow.
            lf.drawPopupMenuItem (g, { 0, 30, 260, 28 }, false, true, false, false, false, "Clean Tone", "Ctrl+1", nullptr, &none);
            lf.drawPopupMenuItem (g, { 0, 58, 260, 28 }, false, true, true, false, false, "Crunch", "", nullptr, &none);
            lf.drawPopupMenuItem (g, { 0, 86, 260, 28 }, false, true, false, true, false, "Lead (current)", "", nullptr, &none);
            // Highlighted but not active, to show how a disabled row looks under the mouse.
            lf.drawPopupMenuItem (g, { 0, 114, 260, 28 }, false, false, true, false, false, "Disabled", "", nullptr, &none);
            lf.drawPopupMenuItem (g, { 0, 142, 260, 10 }, true, true, false, false, false, "", "", nullptr, nullptr);
            lf.drawPopupMenuItem (g, { 0, 152, 260, 28 }, false, true, false, false, true, "Manufacturer", "", nullptr, &none);
            drawMenuRow (g, { 0, 180, 260, 28 }, "Ambient", "12", false, true, "3", true, true, none, false);
            drawMenuSectionHeader (g, { 0, 204, 260, 26 }, "Accent header", true);
        });
    }

    void addBadgesAndIcons (Sheet& s, juce::LookAndFeel& lf)
    {
        s.paint ("logo", 320, 102, [] (juce::Graphics& g) { drawLogo (g, { 0.0f, 0.0f, 320.0f, 102.0f }, 0); });
        s.paint ("logo header", 150, 48, [] (juce::Graphics& g) { drawLogo (g, { 0.0f, 0.0f, 150.0f, 48.0f }, 1); });
        s.paint ("logo mark", 64, 60, [] (juce::Graphics& g) { drawLogoMark (g, { 0.0f, 0.0f, 64.0f, 60.0f }); });

        // The width is the number of ranks times the step of 44, which is a badge of 40 with 2 on
        // either side. A rank added to the list needs the 6 raised too, or its badge falls outside
        // the cell.
        s.paint ("rank badges", 6 * 44, 28, [] (juce::Graphics& g)
        {
            int x = 0;
            for (int rank : { 1, 50, 101, 150, 200, 5000 })
            {
                drawRankBadge (g, { (float) x + 2.0f, 2.0f, 40.0f, 24.0f }, rank);
                x += 44;
            }
        });
        s.paint ("stars, play badge", 100, 28, [] (juce::Graphics& g)
        {
            drawFavouriteStar (g, { 2.0f, 2.0f, 24.0f, 24.0f }, true);
            drawFavouriteStar (g, { 32.0f, 2.0f, 24.0f, 24.0f }, false);
            drawPlayBadge (g, { 64.0f, 2.0f, 24.0f, 24.0f }, Palette::red);
        });
        // Four modes at a step of 40; the factor must match the list below.
        s.paint ("mode icons", 4 * 40, 32, [] (juce::Graphics& g)
        {
            int x = 0;
            for (auto* mode : { "play", "practice", "jam", "keys" })
            {
                drawModeIcon (g, mode, { (float) x + 4.0f, 4.0f, 32.0f, 24.0f }, Palette::accent);
                x += 40;
            }
        });
        s.paint ("tool icons 0-25", 26 * 28, 28, [] (juce::Graphics& g)
        {
            // paintToolIcon is given no colour, so the current one is set once for the whole
            // strip.
            g.setColour (Palette::textPrimary);
            // Icons are 20 wide in steps of 28, with 4 on either side. The last, 25, spans 704 to
            // 724 of the 728 in the cell. The width, the label and this loop share the count of
            // 26.
            for (int i = 0; i < 26; ++i)
                paintToolIcon (g, i, { (float) i * 28.0f + 4.0f, 4.0f, 20.0f, 20.0f });
        });

        // This group draws through free functions only and has no need of the look-and-feel it is
        // handed.
        juce::ignoreUnused (lf);
    }

    void addWindows (Sheet& s)
    {
        {
            // The final false keeps the window off the desktop, so it is drawn without ever being
            // opened.
            juce::DocumentWindow window ("Tonmarr", Palette::darkest, juce::DocumentWindow::allButtons, false);
            // With a native title bar the system would draw the bar, and the look-and-feel would
            // have nothing to show.
            window.setUsingNativeTitleBar (false);
            window.setTitleBarHeight (32);
            // As high as the title bar alone, so the cell holds the bar and no empty content below
            // it.
            window.setSize (480, 32);
            window.getProperties().set ("showRestoreGlyph", true);
            s.add ("main title bar", snapshot (window));
        }
        {
            juce::DocumentWindow window ("Plugins", Palette::window, juce::DocumentWindow::closeButton, false);
            window.setUsingNativeTitleBar (false);
            window.setTitleBarHeight (32);
            window.setSize (320, 32);
            s.add ("utility title bar", snapshot (window));
        }
        {
            juce::AlertWindow alert ("Rename Preset", "Enter a new name for the preset.", juce::MessageBoxIconType::NoIcon);
            alert.addTextEditor ("name", "Clean Tone", "Name");
            alert.addButton ("Rename", 1);
            alert.addButton ("Cancel", 0);
            // Comes after the text field and the buttons have been added, so that the layout has
            // them to work on. The numbers given to the buttons are results for a dialog that is
            // run; here it is only drawn.
            layoutDialogFields (alert, 320);
            s.add ("alert", snapshot (alert));
        }
    }
}

// Adds nothing to the base fixture, which supplies lookAndFeel, but gives the test a suite name of
// its own.
class StyleContactSheetGui : public LookAndFeelGuiTest {};

TEST_F (StyleContactSheetGui, EveryStyleLandsOnOneSheetInTheBuildFolder)
{
    Sheet sheet (lookAndFeel);
    addButtons (sheet);
    addWidgets (sheet, lookAndFeel);
    addMenus (sheet, lookAndFeel);
    addBadgesAndIcons (sheet, lookAndFeel);
    addWindows (sheet);

    const auto image = sheet.render();
    // The place depends on the directory the test is started from, so the full path is printed at
    // the end.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile ("look-and-feel-styles.png");
    // A JUCE file stream opens an existing file at its end. Without the delete, a second run would
    // add its image after the old one, and a reader would still find the old sheet first.
    file.deleteFile();
    {
        // The block closes the stream, which flushes it, before the file is read back further
        // down.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    // Every style drew something: no cell is one flat colour.
    EXPECT_GT (sheet.size(), 150u);
    for (const auto& e : sheet.getEntries())
    {
        ASSERT_TRUE (e.image.isValid()) << e.label;
        // The top left pixel is the reference, and the search ends at the first pixel that differs
        // from it. This proves only that something was drawn; whether it looks right is left to
        // the person viewing the sheet.
        const auto first = e.image.getPixelAt (0, 0);
        bool drawn = false;
        for (int y = 0; y < e.image.getHeight() && ! drawn; ++y)
            for (int x = 0; x < e.image.getWidth() && ! drawn; ++x)
                drawn = e.image.getPixelAt (x, y) != first;
        EXPECT_TRUE (drawn) << e.label << " is blank";
    }

    // The sheet holds the last row whole, and reads back as drawn.
    EXPECT_LT (image.getHeight(), Sheet::maxSheetHeight);
    const auto back = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (back.isValid());
    // Stops the test on a mismatch, as the loop below uses the same coordinates in both images.
    ASSERT_EQ (back.getBounds(), image.getBounds());
    // Every third pixel both ways, about one in nine, keeps the comparison quick on a sheet this
    // large. PNG is lossless, so no difference at all is allowed.
    int differing = 0;
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            differing += back.getPixelAt (x, y).getARGB() != image.getPixelAt (x, y).getARGB() ? 1 : 0;
    EXPECT_EQ (differing, 0);
    std::cout << "contact sheet: " << file.getFullPathName() << "\n";
}
