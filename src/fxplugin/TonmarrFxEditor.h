#pragma once

#include "fxplugin/FxEditorMenus.h"
#include "fxplugin/TonmarrFxLookAndFeel.h"
#include "fxplugin/TonmarrFxPrompt.h"
#include "fxplugin/TonmarrFxProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <memory>
#include "platform/Hook.h"

// The window Tonmarr FX shows inside the DAW: a 460 px panel with the name
// header and the two level dots, the preset chooser with RELOAD, the scene
// buttons, the signal chain (one row per slot), the status line and the
// footer with OPEN TONMARR, SAVE and SETTINGS. It holds no rig state: it
// shows what its TonmarrFxProcessor and the shared library view report, and
// every action is a call into the processor. Confirmations and name entry
// are TonmarrFxPrompt overlays; the menus are FxEditorMenus'.
//
// It refreshes on the processor's change messages (rows rebuilt, never while
// a row is being dragged) and on a 30 ms timer (levels every tick; rows, the
// SAVE state and the status band every 15th; the preset list every 60th).
// Several editors of several instances may exist at once. Message thread.
class TonmarrFxEditor : public juce::AudioProcessorEditor,
                       private juce::ChangeListener,
                       private juce::Timer
{
public:
    static constexpr int editorWidth = 460;
    static constexpr int rowHeight = 42;

    using NameCallback = std::function<void (const juce::String& name, const juce::String& group)>;

    explicit TonmarrFxEditor (TonmarrFxProcessor&);
    ~TonmarrFxEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    // What the menus and rows use
    void refreshPresetList (bool force);
    void syncPresetSelection();
    void refreshControls();
    void reloadFromLibrary();
    void rebuildRows();
    void layoutRows();
    void openApplication();
    void saveAction();

    // The band of the status line: the status text's height (16..56) plus
    // room for the latency line.
    static int statusAreaHeight (TonmarrFxProcessor&);
    // The editor's height for that many chain rows.
    static int heightFor (TonmarrFxProcessor&, int rows);

    // Shows the prompt over the whole editor in place of the current one.
    // Confirming hides it and, one message later, calls onConfirm with the
    // trimmed name and the chosen group (empty for the first entry).
    void showPrompt (std::unique_ptr<TonmarrFxPrompt> prompt, NameCallback onConfirm);
    void showConfirmPrompt (const juce::String& title, const juce::String& message,
                            const juce::String& confirmText, std::function<void()> onConfirm);
    void showNotice (const juce::String& title, const juce::String& message);
    TonmarrFxPrompt* getPrompt() const noexcept          { return prompt.get(); }

    TonmarrFxProcessor& getProcessor() noexcept          { return fxProcessor; }
    TonmarrFxLookAndFeel& getFxLookAndFeel() noexcept    { return lookAndFeel; }
    FxEditorMenus& getMenus() noexcept                   { return menus; }

    //==============================================================================
    // A combo box whose right button calls onRightClick instead of opening.
    class PresetBox : public juce::ComboBox
    {
    public:
        void mouseDown (const juce::MouseEvent&) override;
        Hook<void()> onRightClick;
    };

    class SceneButton : public juce::TextButton
    {
    public:
        void mouseDown (const juce::MouseEvent&) override;
        Hook<void()> onRightClick;
    };

    class PlusButton : public juce::TextButton
    {
    public:
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    class ChainList;
    class SlotRow;

private:
    friend class FxEditorMenus;
    friend class FxEditorInspector;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void choosePreset();
    void applyPresetId (int id);
    void drawLevelMeter (juce::Graphics&, juce::Rectangle<int> area, const juce::String& label, float level) const;
    bool isDraggingRow() const;

    TonmarrFxProcessor& fxProcessor;
    TonmarrFxLookAndFeel lookAndFeel;
    juce::TooltipWindow tooltipWindow { this, 600 };
    PresetBox presetBox;
    juce::TextButton reloadButton { "RELOAD" };
    juce::StringArray presetNames, presetKeys;
    SceneButton sceneButtons[4];
    PlusButton addSceneButton;
    juce::Viewport chainViewport;
    std::unique_ptr<ChainList> chainList;
    juce::TextButton addPluginButton { "+ ADD PLUGIN" };
    juce::TextButton openAppButton { "OPEN TONMARR" }, saveButton { "SAVE" }, settingsButton { "SETTINGS" };
    std::unique_ptr<TonmarrFxPrompt> prompt;
    juce::Array<juce::PluginDescription> availableEffects;
    FxEditorMenus menus { *this };

    juce::Rectangle<int> meterArea, presetLabelArea, scenesLabelArea, sceneHintArea, chainLabelArea, statusArea;
    float inputLevel = 0.0f, outputLevel = 0.0f;
    int tickCount = 0;
    juce::String shownStatus;   // the status, severity and latency last painted
    bool rowsStale = false;

public:
    // Shared by the rows while one is dragged.
    int dragStartY = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonmarrFxEditor)
};
