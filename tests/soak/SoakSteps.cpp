#include "SoakSteps.h"

#include "practice/PracticeViewInspector.h"
#include "support/ModalAlert.h"
#include "support/TestSupport.h"
#include "tools/SetlistEditorComponent.h"
#include "ui/LibraryManagerComponent.h"

namespace soak::steps
{
    using namespace testsupport;
    using Inspector = MainComponentInspector;

    juce::String nameFor (const char* prefix, const Action& action)
    {
        return juce::String (prefix) + juce::String (action.id);
    }

    //==============================================================================
    // Dialogs, as the player meets them.

    juce::AlertWindow* waitForAlert (const juce::String& title, int timeoutMs)
    {
        juce::AlertWindow* found = nullptr;
        pumpUntil ([&]
        {
            found = modalAlert();
            return found != nullptr && found->getName() == title;
        }, timeoutMs);
        return found != nullptr && found->getName() == title ? found : nullptr;
    }

    // Fills the fields and presses the button of that result; false when
    // the dialog did not come.
    bool answer (Context& ctx, const juce::String& title, int result,
                 const std::vector<std::pair<juce::String, juce::String>>& fields)
    {
        auto* alert = waitForAlert (title);

        if (alert == nullptr)
        {
            ctx.fail ("the dialog " + title.quoted() + " did not open"
                      + (modalAlert() != nullptr ? " (" + modalAlert()->getName().quoted() + " did)" : juce::String()));
            return false;
        }

        for (const auto& [name, text] : fields)
        {
            if (auto* editor = alert->getTextEditor (name))
                editor->setText (text, true);
            else
                ctx.fail ("the dialog " + title.quoted() + " has no field " + name.quoted());
        }

        juce::Component::SafePointer<juce::Component> gone (alert);
        alert->exitModalState (result);
        pumpUntil ([&] { return gone == nullptr; }, 3000);
        pump (5);
        return true;
    }

    // Alerts the action did not ask for, noted and closed.
    void closeStrayAlerts (Context& ctx)
    {
        for (int i = 0; i < 10; ++i)
        {
            auto* alert = modalAlert();

            if (alert == nullptr)
                break;

            ctx.notes.add ("alert " + alert->getName().quoted() + ": " + alert->getDescription().fromFirstOccurrenceOf (". ", false, false));
            juce::Component::SafePointer<juce::Component> gone (alert);
            alert->exitModalState (0);
            pumpUntil ([&] { return gone == nullptr; }, 2000);
        }
    }

    //==============================================================================
    // Where things are.

    MainComponent& mainOf (Context& ctx)                 { return ctx.program.main(); }

    void closeLibraryManager (Context& ctx)
    {
        if (auto* window = mainOf (ctx).getLibraryManagerWindow(); window != nullptr && window->isVisible())
        {
            window->setVisible (false);
            pump (5);
        }
    }

    void showMode (Context& ctx, int mode)
    {
        auto& m = mainOf (ctx);

        if (m.getMode() == jamMode || mode == jamMode)
            ctx.jamTouched = true;

        if (m.getMode() != mode)
        {
            m.setMode (mode);
            pump (40);
        }
    }

    void waitForRig (Context& ctx)
    {
        if (! ctx.program.isRunning())
            return;

        auto& m = mainOf (ctx);

        // Long enough for a load on a loaded machine; most take a fraction of it.
        pumpUntil ([&]
        {
            return ! m.getSceneEngine().loadingPreset && ! m.getPresets().isPresetWriteRunning()
                   && m.getSceneEngine().pauseTicks <= 0;
        }, 20000);
        closeStrayAlerts (ctx);
    }

    // The library preset at a: loaded and selected; its name, or empty.
    juce::String selectPreset (Context& ctx, juce::uint32 a)
    {
        auto& m = mainOf (ctx);
        auto& library = m.getPresetLibrary();

        if (library.getNumPresets() == 0)
            return {};

        const auto index = (int) (a % (juce::uint32) library.getNumPresets());
        m.getPresets().loadPreset (index);
        waitForRig (ctx);
        return m.getPresets().getSelectedPreset() == index ? library.getPresetName (index) : juce::String();
    }

    juce::StringArray fourScenes (juce::StringArray names)
    {
        while (names.size() < 4)
            names.add ({});
        names.removeRange (4, names.size());
        return names;
    }

    SetlistEditorComponent* setlistEditor (Context& ctx)
    {
        auto& m = mainOf (ctx);
        m.showLibraryManager (true);
        pump (20);

        if (auto* window = m.getLibraryManagerWindow())
            if (auto* content = dynamic_cast<LibraryManagerComponent*> (window->getContentComponent()))
                return &content->getSetlistEditor();

        ctx.fail ("the Setlist Manager did not open");
        return nullptr;
    }

    PracticeComponent* practiceView (Context& ctx)
    {
        showMode (ctx, practiceMode);
        return mainOf (ctx).getPracticeHost().getPracticeComponent();
    }

    RiffRecorderComponent& jamView (Context& ctx)
    {
        ctx.jamTouched = true;
        showMode (ctx, jamMode);
        return mainOf (ctx).getJamView();
    }

    RiffRecorder& looper (Context& ctx)                   { return ctx.program.engine().getRiffRecorder(); }
    RiffManager& jamLibrary (Context& ctx)                { return Inspector::jamLibrary (mainOf (ctx)); }

    // The storage id of the jam the looper works on, empty for a New jam.
    juce::String currentJamId (Context& ctx)
    {
        auto* sessions = Inspector::jamSessions (mainOf (ctx));

        if (sessions == nullptr)
            return {};

        const auto jam = jamLibrary (ctx).getJam (sessions->getAutosave().getTakeSave().findLoadedJam());
        return jam ? jam->storageId : juce::String();
    }

    // The jam at a in the library, or nothing.
    std::optional<RiffManager::Jam> pickJam (Context& ctx, juce::uint32 a, int& index)
    {
        auto& library = jamLibrary (ctx);

        if (library.getNumJams() == 0)
            return std::nullopt;

        index = (int) (a % (juce::uint32) library.getNumJams());
        return library.getJam (index);
    }

    // Waits until the looper and its automatic save are at rest.
    void waitForJamSave (Context& ctx)
    {
        auto* sessions = Inspector::jamSessions (mainOf (ctx));

        if (sessions == nullptr)
            return;

        auto& view = mainOf (ctx).getJamView();
        auto& autosave = sessions->getAutosave();
        auto& engine = looper (ctx);
        pump (80);

        // No save due is at rest only once the looper holds nothing unsaved:
        // a take whose jam went (deleted, or not in a restored backup) is
        // saved as a New jam after the view's next tick.
        pumpUntil ([&]
        {
            const auto due = autosave.getDueTime();
            return ! view.isCapturing()
                   && (ctx.clearedAllHeld
                       || (due == 0 ? ! engine.hasUnsavedAudio() : (juce::int32) (juce::Time::getMillisecondCounter() - due) > 150));
        }, 4000);
    }

    bool waitForLooper (Context& ctx, const std::function<bool()>& done, int timeoutMs)
    {
        ctx.program.setFastForward (true);
        const auto reached = pumpUntil (done, timeoutMs);
        ctx.program.setFastForward (false);
        return reached;
    }
}
