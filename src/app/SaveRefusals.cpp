/*
 * Passes each refused save straight on to the registered listeners and words the message for the
 * player. Nothing is remembered here, so repeated refusals are reported repeatedly.
 */
#include "app/SaveRefusals.h"
#include "platform/Listeners.h"

namespace
{
    Listeners<SaveRefusals::Listener>& listeners()
    {
        // Built on first use, so it exists whenever a listener registers.
        static Listeners<SaveRefusals::Listener> list;
        return list;
    }
}

void SaveRefusals::addListener (Listener* l)      { listeners().add (l); }
void SaveRefusals::removeListener (Listener* l)   { listeners().remove (l); }

void SaveRefusals::report (const juce::File& file)
{
    listeners().call ([&file] (Listener& l) { l.saveRefused (file); });
}

juce::String SaveRefusals::describe (const juce::File& file)
{
    return file.getFileName() + " could not be read, so changes there cannot be saved until the file is mended. "
           "Your saved file has been preserved; what you change now lasts only until Tonmarr closes.";
}
