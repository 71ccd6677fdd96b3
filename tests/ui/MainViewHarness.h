#pragma once

#include "app/ProfileStore.h"
#include "app/UiSettings.h"
#include "support/BareDisplay.h"
#include "ui/MainComponent.h"
#include "ui/StrumhallLookAndFeel.h"

#include <functional>

// A main component with its own engine and plug-in manager, as the main
// window holds it, on the starter library in the full view in PLAY with no
// tool panel open, whatever earlier tests left in the profile.
struct MainViewHarness
{
    // beforeStart may leave files for the start to find.
    explicit MainViewHarness (bool deferred, const std::function<void()>& beforeStart = {})
    {
        // JAM and PRACTICE open windows of their own.
        prepareBareDisplay();

        for (auto* name : { "presets.xml", "recent_presets.xml", "last_session.xml", "last_scene.xml", "setlists.xml",
                            "practice.xml" })
            ProfileStore::getActiveProfileFolder().getChildFile (name).deleteFile();

        if (beforeStart != nullptr)
            beforeStart();

        UiSettings::setMiniMode (false);
        UiSettings::setRiffVisible (false);
        UiSettings::setTunerVisible (false);
        UiSettings::setMetronomeVisible (false);
        UiSettings::setRecorderVisible (false);

        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        component = std::make_unique<MainComponent> (engine, plugins, deferred);
    }

    ~MainViewHarness()
    {
        component.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    StrumhallLookAndFeel lookAndFeel;
    AudioEngine engine { ProfileStore::getActiveProfileFolder() };
    PluginManager plugins { ProfileStore::getActiveProfileFolder(), ProfileStore::getDataRoot() };
    std::unique_ptr<MainComponent> component;
};
