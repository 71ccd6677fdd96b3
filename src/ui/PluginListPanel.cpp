/*
 * Shows JUCE's plug-in list with a footer for the selected row, and feeds scans to that list one
 * format at a time. A scan request fills queuedFormats; the first format starts at once if nothing
 * blocks it, and a 5 Hz timer starts the next when the list is idle. The same timer compares the
 * selection with shownPluginId and refreshes the footer when they differ, so a new selection is
 * found by polling. The smooth-scene setting is kept by the plug-in manager; the toggle only
 * displays and flips it.
 */
#include "ui/PluginListPanel.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"

PluginListPanel::PluginListPanel (PluginManager& m)
    : manager (m),
      formatManager (m.getFormatManager()),
      list (m.getFormatManager(), m.getKnownPluginList(), m.getScanCrashFile(), &m.getScanSettings(), false)
{
    list.setOptionsButtonText ("OPTIONS");
    list.getOptionsButton().getProperties().set (StyleProperty::dropdown, true);
    addAndMakeVisible (list);

    scanButton.setTooltip ("Scan your plugin folders for new or updated VST3 plugins");
    scanButton.onClick = [this] { scanForPlugins(); };
    addAndMakeVisible (scanButton);

    captionLabel.setText ("SELECTED PLUGIN", juce::dontSendNotification);
    captionLabel.setFont (uiFont (11.0f, juce::Font::bold));
    captionLabel.setColour (juce::Label::textColourId, Palette::textSecondary);
    addAndMakeVisible (captionLabel);

    nameLabel.setFont (uiFont (14.0f, juce::Font::bold));
    addAndMakeVisible (nameLabel);

    smoothToggle.setTooltip ("Scene switches that load new settings into this plugin dip the sound for about 40 ms "
                             "instead of clicking. For plugins that click when a scene changes (on by default for "
                             "Bogren Digital); applies to this plugin in every preset.");
    smoothToggle.onClick = [this] { toggleSmoothSceneChanges(); };
    addAndMakeVisible (smoothToggle);

    // Fills the footer before the first tick. With no row selected the timer would compare an
    // empty id with the empty shownPluginId, see no change and leave the texts blank.
    updateSelectedPlugin();
    startTimerHz (5);
}

PluginListPanel::~PluginListPanel()
{
    // The Timer base is destroyed after the members, so the callbacks are stopped here, while the
    // list and labels they use still exist.
    stopTimer();
}

void PluginListPanel::toggleSmoothSceneChanges()
{
    const auto d = getSelectedPlugin();

    if (d.name.isNotEmpty())
        manager.setSmoothSceneChanges (d, ! manager.getSmoothSceneChanges (d));

    updateSelectedPlugin();
}

//==============================================================================
void PluginListPanel::scanForPlugins()
{
    if (list.isScanning() || ! queuedFormats.isEmpty())
        return;

    // The outer loop fixes the order: VST3 is queued before AudioUnit, however the format manager
    // sorts them. A name without a registered format queues nothing.
    for (auto* name : { "VST3", "AudioUnit" })
        for (auto* format : formatManager.getFormats())
            if (format->getName() == name)
                queuedFormats.add (format);

    scanNextQueuedFormat();
}

void PluginListPanel::scanNextQueuedFormat()
{
    // Returning here leaves the queue as it is, and the timer tries again on its next tick, about
    // 200 ms later.
    if (list.isScanning() || queuedFormats.isEmpty()
        || juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;

    auto* format = queuedFormats.removeAndReturn (0);
    list.scanFor (*format);
}

//==============================================================================
juce::PluginDescription PluginListPanel::getSelectedPlugin() const
{
    // getTableListBox() is not const, hence the cast; only the selection is read. The result is -1
    // when no row is selected.
    const auto row = const_cast<juce::PluginListComponent&> (list).getTableListBox().getSelectedRow (0);
    const auto types = manager.getKnownPluginList().getTypes();

    // Table rows follow the known list, and JUCE shows blacklisted files after it. With 10 known
    // plug-ins, row 10 is such a file and, like -1, gives the empty description.
    if (juce::isPositiveAndBelow (row, types.size()))
        return types.getReference (row);

    return {};
}

void PluginListPanel::updateSelectedPlugin()
{
    const auto d = getSelectedPlugin();
    const auto selected = d.name.isNotEmpty();

    // The identifier is remembered instead of the row, so a re-sort that puts another plug-in at
    // the same row still refreshes the footer.
    shownPluginId = selected ? d.createIdentifierString() : juce::String();

    nameLabel.setText (selected ? d.name : juce::String ("Select a plugin in the list"), juce::dontSendNotification);
    nameLabel.setColour (juce::Label::textColourId, selected ? Palette::textPrimary : Palette::textSecondary);

    const auto on = selected && manager.getSmoothSceneChanges (d);
    smoothToggle.setEnabled (selected);
    smoothToggle.setButtonText (juce::String ("SMOOTH SCENE CHANGES: ") + (on ? "ON" : "OFF"));
    smoothToggle.getProperties().set (StyleProperty::glow, on);
    smoothToggle.repaint();
}

void PluginListPanel::timerCallback()
{
    const auto d = getSelectedPlugin();
    const auto id = d.name.isNotEmpty() ? d.createIdentifierString() : juce::String();

    if (id != shownPluginId)
        updateSelectedPlugin();

    scanNextQueuedFormat();
}

//==============================================================================
void PluginListPanel::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);
}

void PluginListPanel::resized()
{
    const auto bounds = getLocalBounds();
    const auto x0 = bounds.getX(), y0 = bounds.getY();
    // The margin is 12 pixels on each side; jmax keeps the sizes at zero or more in a window
    // smaller than that.
    const auto iw = juce::jmax (0, bounds.getWidth() - 24);
    const auto ih = juce::jmax (0, bounds.getHeight() - 24);
    const auto inner = juce::Rectangle<int> (x0 + 12, y0 + 12, iw, ih);

    // The footer takes its space first. A 600 x 400 panel leaves 576 x 376 inside: 260 for the
    // toggle, a gap of 10, 118 for the caption and 188 for the name, while the list gets 376 - 32
    // - 8 = 336 in height.
    const auto h = juce::jmin (ih, 32);
    auto row = inner.withTop (inner.getBottom() - h);
    const auto t = juce::jmin (iw, 260);
    smoothToggle.setBounds (row.removeFromRight (t));
    row.removeFromRight (juce::jmin (iw - t, 10));
    captionLabel.setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), 118)));
    nameLabel.setBounds (row);

    list.setBounds (x0 + 12, y0 + 12, iw, (ih - h) - juce::jmin (ih - h, 8));

    // Room for the drop-down arrow that the look-and-feel draws on OPTIONS.
    auto& options = list.getOptionsButton();
    options.setBounds (options.getBounds().withWidth (options.getWidth() + 22));

    // OPTIONS has coordinates relative to the list, so the list's origin is added. This comes
    // after the widening, because the gap of 8 counts from the final right edge.
    scanButton.setBounds (list.getX() + options.getRight() + 8, list.getY() + options.getY(),
                          170, options.getHeight());
}
