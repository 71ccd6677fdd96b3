#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include "platform/Hook.h"

// The Jam view's sidebar panel (224 px wide, 48 collapsed, drawn at the
// sidebar scale): the collapse toggle, the "JAM" title, "+", the SESSIONS
// and LOOPS tabs, the search box, the group filter, the sessions list or the
// LOOPS tree, the loop-folder button and, collapsed, the gear of the Jam
// Manager. The sessions list and the LOOPS tree are slots: their builders
// hand them in with setSessionsList and setLoopsBrowser; until then plain
// placeholders stand there. The panel owns its collapsed, tab and scale
// state (kept in the UI settings) and tells its owner through the hooks,
// and whoever filters by the search box through its listener list.
// Message thread only.
class JamSidebar : public juce::Component
{
public:
    JamSidebar();
    ~JamSidebar() override;

    //==============================================================================
    // Slots.
    void setSessionsList (std::unique_ptr<juce::Component> list);
    void setLoopsBrowser (std::unique_ptr<juce::Component> tree);
    juce::Component& getSessionsList() noexcept             { return *sessionsList; }
    juce::Component& getLoopsBrowser() noexcept             { return *loopsBrowser; }

    //==============================================================================
    // Hooks the view sets.
    Hook<void()> onLayoutChanged;       // collapsed, tab or scale changed
    Hook<void()> onAdd;                 // "+"
    Hook<void()> onChooseLoopFolder;    // the folder button
    Hook<void()> onGear;                // collapsed: the Jam Manager
    Hook<void()> onGroupFilterChanged;
    // The rows the LOOPS tree shows now (its builder sets it); 0 when unset.
    Hook<int()> countLoopsRows;

    // Whoever filters by the search box (the sessions list, the LOOPS tree)
    // hears each change of its text, also when a tab switch or Escape empties it.
    struct SearchListener
    {
        virtual ~SearchListener() = default;
        virtual void sidebarSearchChanged() = 0;
    };

    void addSearchListener (SearchListener* l)              { searchListeners.add (l); }
    void removeSearchListener (SearchListener* l)           { searchListeners.remove (l); }

    //==============================================================================
    bool isCollapsed() const noexcept                       { return collapsed; }
    bool showsLoops() const noexcept                        { return showLoops; }
    float getScale() const noexcept                         { return scale; }
    void setCollapsed (bool shouldCollapse);
    void setTab (bool loops);
    void setScale (float newScale);
    // Shows and enables what the state allows; the gear glows while the Jam Manager is open.
    void updateVisibility (bool jamManagerOpen);

    // The width the view keeps for the panel: 60 collapsed, else round(224 x scale) + 12.
    int reservedWidth() const;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton collapseToggle, addButton, sessionsTab, loopsTab, folderButton, gear;
    juce::Label title;
    juce::TextEditor search;
    juce::ComboBox groupFilter;

private:
    void searchChanged()                                    { searchListeners.call ([] (SearchListener& l) { l.sidebarSearchChanged(); }); }

    std::unique_ptr<juce::Component> sessionsList, loopsBrowser;
    juce::ListenerList<SearchListener> searchListeners;
    bool collapsed = false, showLoops = false;
    float scale = 1.0f;
    int laidOutShape = -1;

    JUCE_DECLARE_NON_COPYABLE (JamSidebar)
};
