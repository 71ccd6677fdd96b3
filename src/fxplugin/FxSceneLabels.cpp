/*
 * Keeps the texts the DAW sees for the scene steps and makes the parameter that shows them. set,
 * get and find share one list under a spin lock; the parameter's text functions call get and find,
 * so a renamed scene shows without a new parameter.
 */
#include "fxplugin/FxSceneLabels.h"
#include "rig/Preset.h"

FxSceneLabels::FxSceneLabels()
{
    for (int i = 0; i < numScenes; ++i)
        current.add (getDefaultSceneName (i));
}

bool FxSceneLabels::anyNamed (const juce::StringArray& names)
{
    for (int i = 0; i < numScenes; ++i)
        if (names[i].isNotEmpty())
            return true;

    return false;
}

int FxSceneLabels::firstUnnamed (const juce::StringArray& names)
{
    for (int i = 0; i < numScenes; ++i)
        if (names[i].isEmpty())
            return i;

    return -1;
}

juce::String FxSceneLabels::labelOf (const juce::StringArray& names, int scene)
{
    return names[scene].isNotEmpty() ? names[scene] : getDefaultSceneName (scene);
}

// The new list is built before the lock is taken and the old one, swapped into next, is freed
// after its release, so a reader spins only for the compare and swap.
bool FxSceneLabels::set (const juce::StringArray& names)
{
    juce::StringArray next;

    for (int i = 0; i < numScenes; ++i)
        next.add (labelOf (names, i));

    const juce::SpinLock::ScopedLockType sl (lock);

    if (next == current)
        return false;

    current.swapWith (next);
    return true;
}

juce::String FxSceneLabels::get (int scene) const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return current[juce::jlimit (0, numScenes - 1, scene)];
}

// Labels come before letters: when scene 0 is named like the letter of scene 1, that text finds 0.
// A named scene's letter still finds it when no label matches.
int FxSceneLabels::find (const juce::String& text) const
{
    const auto wanted = text.trim();

    {
        const juce::SpinLock::ScopedLockType sl (lock);

        for (int i = 0; i < numScenes; ++i)
            if (current[i].equalsIgnoreCase (wanted))
                return i;
    }

    for (int i = 0; i < numScenes; ++i)
        if (getDefaultSceneName (i).equalsIgnoreCase (wanted))
            return i;

    return -1;
}

std::unique_ptr<juce::AudioParameterChoice> FxSceneLabels::createParameter (std::shared_ptr<FxSceneLabels> labels)
{
    juce::StringArray letters;

    for (int i = 0; i < numScenes; ++i)
        letters.add (getDefaultSceneName (i));

    // The functions hold the shared pointer by value, which keeps the labels alive as long as the
    // parameter.
    const auto attributes = juce::AudioParameterChoiceAttributes()
        .withAutomatable (true)
        .withStringFromValueFunction ([labels] (int index, int maximumLength)
        {
            const auto text = labels->get (index);
            return maximumLength > 0 ? text.substring (0, maximumLength) : text;
        })
        .withValueFromStringFunction ([labels] (const juce::String& text)
        {
            return juce::jmax (0, labels->find (text));
        });

    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "scene", 1 }, "Scene", letters, 0, attributes);
}
