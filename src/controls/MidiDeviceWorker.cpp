/*
 * Keeps the open MIDI inputs in step with what the owner wants. A pass lists the ports, asks the
 * owner under the lock, then closes and opens without it. Messages come in through an OpenInput,
 * which hands them with its port's identifier to deliver() and so to the owner. The lock guards
 * the owner pointer; the list of open inputs has none, so other threads touch it only once this
 * one has ended.
 */
#include "controls/MidiDeviceWorker.h"

MidiDeviceWorker::MidiDeviceWorker (Owner& o, std::shared_ptr<MidiPorts> p)
    : juce::Thread ("MIDI devices"), owner (&o), ports (std::move (p))
{
}

MidiDeviceWorker::~MidiDeviceWorker()
{
    // Only a worker whose thread has ended is deleted; its inputs are closed by then.
    closeAllInputs();
}

void MidiDeviceWorker::run()
{
    while (! threadShouldExit())
    {
        syncDevices();
        // notify() ends this wait early, so a change of roles or a stop need not sit out the
        // interval.
        wait (syncIntervalMs);
    }

    closeAllInputs();
}

void MidiDeviceWorker::syncDevices()
{
    const auto available = ports->listInputs();

    // Listing can take long in the driver; a stop asked for meanwhile ends the pass before the
    // owner is called.
    if (threadShouldExit())
        return;

    juce::StringArray wanted;
    {
        const juce::ScopedLock sl (lock);

        if (owner == nullptr)
            return;

        juce::Array<juce::MidiDeviceInfo> infos;

        for (const auto& port : available)
            infos.add ({ port.name, port.identifier });

        wanted = owner->devicesChanged (infos);
    }

    auto currentPort = [&available] (const juce::String& identifier) -> const MidiPorts::Port*
    {
        for (const auto& port : available)
            if (port.identifier == identifier)
                return &port;

        return nullptr;
    };

    // Inputs no longer wanted go, and so does one whose port came back under
    // other system numbers since it was opened.
    for (size_t i = openInputs.size(); i-- > 0;)
    {
        const auto* now = currentPort (openInputs[i]->port.identifier);

        if (! wanted.contains (openInputs[i]->port.identifier)
            || (now != nullptr && now->systemIdentifier != openInputs[i]->port.systemIdentifier))
        {
            // Going from the back keeps the indices still to visit valid after an erase.
            auto closing = std::move (openInputs[i]);
            openInputs.erase (openInputs.begin() + (std::ptrdiff_t) i);
            closeInput (std::move (closing));
        }
    }

    for (const auto& identifier : wanted)
    {
        if (threadShouldExit())
            break;

        const auto* port = currentPort (identifier);

        if (port == nullptr)
            continue;

        bool isOpen = false;

        for (const auto& open : openInputs)
            isOpen = isOpen || open->port.identifier == identifier;

        if (isOpen)
            continue;

        // One that fails is tried again at the next sync.
        auto entry = std::make_unique<OpenInput> (*this, *port);
        // The entry is the callback and lives on the heap, so its address stays the same when the
        // vector takes it over or grows.
        entry->input = ports->openInput (*port, *entry);

        if (entry->input == nullptr)
            continue;

        entry->input->start();
        openInputs.push_back (std::move (entry));
    }
}

bool MidiDeviceWorker::stopAndWait (int timeoutMs)
{
    // The flag is set before the wake-up, or the thread could wake, see no reason to leave and
    // wait again.
    signalThreadShouldExit();
    notify();

    if (waitForThreadToExit (timeoutMs))
    {
        closeAllInputs();
        return true;
    }

    // Taking the lock waits for a call into the owner that is under way; after that, deliver() and
    // syncDevices() find a null pointer and leave it alone.
    const juce::ScopedLock sl (lock);
    owner = nullptr;
    return false;
}

void MidiDeviceWorker::OpenInput::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    worker.deliver (port.identifier, message);
}

void MidiDeviceWorker::deliver (const juce::String& identifier, const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (lock);

    if (owner != nullptr)
        owner->midiMessageReceived (identifier, message);
}

void MidiDeviceWorker::closeInput (std::unique_ptr<OpenInput> entry)
{
    // The input goes before its callback: deleting it waits for a message in flight.
    entry->input->stop();
    entry->input.reset();
}

// On an empty list this does nothing, which lets run(), stopAndWait() and the destructor call it
// one after another.
void MidiDeviceWorker::closeAllInputs()
{
    for (auto& entry : openInputs)
        entry->input->stop();

    for (auto& entry : openInputs)
        entry->input.reset();

    openInputs.clear();
}

//==============================================================================
juce::String MidiDeviceWorker::baseDeviceName (const juce::String& name)
{
    const auto trimmed = name.trim();

    // A second or later port as the system names it: "MIDIIN2 (Device)".
    if (trimmed.startsWithIgnoreCase ("MIDIIN") && trimmed.containsChar ('(') && trimmed.endsWithChar (')'))
        return trimmed.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false).trim();

    // The same on ALSA, where ports are named after their client: "Device (Port 2)".
    if (trimmed.endsWithChar (')'))
    {
        // For "Device (Port 2)" open is 6, and the 7 characters of the search text put the number
        // at index 13. Without a match open is -1 and the test below fails. "Device (Port 1)"
        // keeps its full name, as the number must be at least 2.
        const auto open = trimmed.lastIndexOf (" (Port ");
        const auto number = trimmed.substring (open + 7, trimmed.length() - 1);

        if (open > 0 && number.isNotEmpty() && number.containsOnly ("0123456789") && number.getIntValue() >= 2)
            return trimmed.substring (0, open).trim();
    }

    return trimmed;
}

juce::String MidiDeviceWorker::displayDeviceName (const juce::String& name)
{
    const auto trimmed = name.trim();

    if (trimmed.startsWithIgnoreCase ("MIDIIN") && trimmed.containsChar ('(') && trimmed.endsWithChar (')'))
    {
        const auto inner = baseDeviceName (trimmed);

        if (inner != trimmed)
        {
            // "MIDIIN2 (Device)" gives "2" and so "Device (Port 2)"; without digits the number
            // becomes 2 as well. Cutting at nine digits keeps the value within an int.
            const auto digits = trimmed.substring (6).initialSectionContainingOnly ("0123456789");
            const auto n = digits.isEmpty() ? 0 : digits.substring (0, 9).getIntValue();
            return inner + " (Port " + juce::String (juce::jmax (n, 2)) + ")";
        }
    }

    if (name.equalsIgnoreCase ("FBV Express Mk II"))
        return "FBV Express Mk II (Port 1)";

    return name;
}

bool MidiDeviceWorker::isFbvFirstPort (const juce::String& name)
{
    // The display name turns "MIDIIN3 (X)" into "X (Port 3)", so one test covers both ways of
    // numbering ports.
    const auto shown = displayDeviceName (name);
    return shown.contains ("FBV") && ! shown.contains ("Port 2") && ! shown.contains ("Port 3")
           && ! shown.contains ("Port 4");
}
