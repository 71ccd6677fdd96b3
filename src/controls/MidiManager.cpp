/*
 * Takes the messages of the MIDI inputs and turns them into learned mappings, commands, or notes
 * for the plug-in and keys queues. The worker calls in with messages and port lists, the timer
 * fires held switches, and both leave their results in state under the lock; handleAsyncUpdate()
 * then saves and runs the callbacks on the message thread. Saving and callbacks happen after the
 * lock is released. For each device the manager records which notes and pedals it has forwarded,
 * so that their releases still get through when a mapping or a change of role would stop them.
 */
#include "controls/MidiManager.h"
#include "app/SaveRefusals.h"
#include "app/TimerRate.h"
#include "controls/MidiMatcher.h"
#include "controls/MidiSettingsFile.h"
#include "controls/ShortcutManager.h"
#include "app/Diagnostics.h"
#include "platform/AlsaMidiPorts.h"

namespace
{
    juce::uint32 now() noexcept   { return juce::Time::getMillisecondCounter(); }

    bool isSustain (const juce::MidiMessage& m) noexcept
    {
        return m.isController() && m.getControllerNumber() == 64;
    }

    // The bit of a note-on or note-off on channels 1-16; -1 for anything else.
    int noteIndex (const juce::MidiMessage& m) noexcept
    {
        // A note-on with velocity 0 counts as a note-off here, as the MIDI standard has it.
        if (! (m.isNoteOn (false) || m.isNoteOff (true)) || m.getChannel() < 1)
            return -1;

        // Channel 2, note 60 gives 1 * 128 + 60 = 188; the range is 0 to 2047.
        return (m.getChannel() - 1) * 128 + m.getNoteNumber();
    }

    bool isChannelMessage (const juce::MidiMessage& m) noexcept
    {
        // Lets through short messages that carry a channel, and so keeps system exclusive and
        // clock messages out of the queues.
        const auto size = m.getRawDataSize();
        return size >= 1 && size <= 3 && m.getChannel() >= 1;
    }

    // Whether the message may pass although a mapping consumed it or the
    // device is learning: the release of something forwarded before.
    bool releasesForwarded (const juce::MidiMessage& m, const MidiControl::NoteSet& notes, juce::uint16 sustain)
    {
        const auto idx = noteIndex (m);

        // The release of a note that was not forwarded stays back: the receiver never heard it
        // start.
        if (idx >= 0 && m.isNoteOff (true))
            return notes[(size_t) idx];

        return isSustain (m) && m.getControllerValue() < 64 && (sustain & (1u << (m.getChannel() - 1))) != 0;
    }

    // After a successful push: what is now held on that queue.
    void track (const juce::MidiMessage& m, MidiControl::NoteSet& notes, juce::uint16& sustain)
    {
        if (const auto idx = noteIndex (m); idx >= 0)
        {
            notes.set ((size_t) idx, m.isNoteOn (false));
        }
        else if (isSustain (m))
        {
            // One bit per channel: channel 1 is bit 0, channel 3 has the value 4. A pedal value of
            // 64 or more counts as down.
            const auto bit = (juce::uint16) (1u << (m.getChannel() - 1));
            sustain = m.getControllerValue() >= 64 ? (juce::uint16) (sustain | bit) : (juce::uint16) (sustain & ~bit);
        }
    }
}

//==============================================================================
MidiManager::MidiManager (const juce::File& folder, std::shared_ptr<MidiPorts> p)
    : profileFolder (folder),
      ports (p != nullptr ? std::move (p) : std::make_shared<AlsaMidiPorts>())
{
    worker = std::make_unique<MidiDeviceWorker> (static_cast<MidiDeviceWorker::Owner&> (*this), ports);
}

MidiManager::~MidiManager()
{
    // stop() must come first: it leaves a worker whose thread has ended or was never started, and
    // that one may be deleted.
    stop();
    worker.reset();
}

//==============================================================================
void MidiManager::start()
{
    if (running)
        return;

    // Only the first start reads the file: a later one (the audio device
    // reopened) keeps what the run learned and set, saved or not.
    if (! std::exchange (settingsRead, true))
        loadSettings();

    running = true;
    // The settings must be loaded by now, because the first sync adds a device without roles for a
    // port it does not find in the list.
    worker->startThread();
    startTimer (timerIntervalMs);
}

void MidiManager::stop()
{
    stopTimer();
    running = false;

    if (! worker->stopAndWait (stopTimeoutMs))
    {
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
            && juce::MessageManager::getInstanceWithoutCreating()->isThisTheMessageThread())
            Diagnostics::log ("MIDI device thread stuck in a driver call; detached it");

        // Never called or deleted again: its thread still runs in the driver.
        worker.release();
        // The fresh worker is not started; it lets a later start() work while the abandoned one
        // sits in its call.
        worker = std::make_unique<MidiDeviceWorker> (static_cast<MidiDeviceWorker::Owner&> (*this), ports);
    }

    // Cancelled after the worker has stopped or been detached, since until then a message could
    // trigger another update.
    cancelPendingUpdate();
    bool unsaved;
    {
        const juce::ScopedLock sl (lock);
        // Commands still waiting are discarded, not run.
        pendingStart = numPending = numDropped = 0;
        learn.cancel();
        flushKeys();
        // Taken under the lock but saved after it, so that the file is not written with the lock
        // held.
        unsaved = std::exchange (settingsDirty, false);
    }

    // A mapping learned just now is kept, although its update was cancelled.
    if (unsaved)
        saveSettings();
}

void MidiManager::restart (bool filesReplaced)
{
    // What the run changed then belongs to the profile that was replaced.
    if (filesReplaced)
    {
        const juce::ScopedLock sl (lock);
        // Without this, stop() would write the old mappings over the files that were just put in
        // place.
        settingsDirty = false;
    }

    stop();
    // stop() flushes the keys queue but not this one.
    pluginQueue.flush (false);
    loadSettings();
    // Marked as read, so that start() does not load the file a second time.
    settingsRead = true;
    start();

    if (onChange)
        onChange();
}

//==============================================================================
bool MidiManager::takePluginMidi (juce::MidiBuffer& buffer) noexcept
{
    // The engine resets the guitar chain on a panic.
    return pluginQueue.take (buffer, false);
}

bool MidiManager::takeKeysMidi (juce::MidiBuffer& buffer) noexcept
{
    return keysQueue.take (buffer, true);
}

//==============================================================================
std::vector<MidiManager::Device> MidiManager::getDevices() const
{
    // The result is copied while the lock is held, so the caller can go through it while MIDI
    // keeps changing the original.
    const juce::ScopedLock sl (lock);
    return devices;
}

std::vector<MidiManager::Mapping> MidiManager::getMappings() const
{
    const juce::ScopedLock sl (lock);
    return mappings;
}

int MidiManager::getControlSet() const
{
    const juce::ScopedLock sl (lock);
    return controlSet;
}

bool MidiManager::hasControlSetSwitch() const
{
    const juce::ScopedLock sl (lock);

    for (const auto& m : mappings)
        if (m.command.kind == MidiControl::shortcut && m.command.action == ShortcutManager::switchControlSet)
            return true;

    return false;
}

//==============================================================================
void MidiManager::setDeviceRoles (const juce::String& deviceId, bool host, bool plugin)
{
    {
        const juce::ScopedLock sl (lock);

        // An unknown device changes nothing in the list, yet the save and the callback below still
        // happen.
        if (auto* d = findDevice (deviceId))
        {
            // Once the role is gone, forward() passes nothing more to the plug-ins, so the
            // releases of notes held now would not reach them.
            if (d->plugin && ! plugin)
                releaseHeldNotes (*d);

            d->host = host;
            d->plugin = plugin;
            // A choice of roles made here is final: setTemporaryHost() can no longer take the host
            // role back.
            d->temporaryHost = false;

            if (! host)
                for (auto& m : mappings)
                    if (m.device == deviceId)
                        m.clearRuntime();
        }
    }

    saveSettings();
    wakeWorker();

    if (onChange)
        onChange();
}

void MidiManager::markSetupOffered (const juce::String& deviceId)
{
    {
        const juce::ScopedLock sl (lock);

        for (auto& d : devices)
            if (d.id == deviceId)
                d.setupOffered = true;
    }

    saveSettings();
}

void MidiManager::removeMapping (int index)
{
    {
        const juce::ScopedLock sl (lock);

        // Checked under the lock, because a learn committed on the MIDI thread may have changed
        // the list since the caller read it.
        if (! juce::isPositiveAndBelow (index, (int) mappings.size()))
            return;

        mappings.erase (mappings.begin() + index);
    }

    saveSettings();

    if (onChange)
        onChange();
}

void MidiManager::setMappingTrigger (int index, Trigger trigger)
{
    {
        const juce::ScopedLock sl (lock);

        if (! MidiLearn::setMappingTrigger (mappings, index, trigger))
            return;
    }

    saveSettings();

    if (onChange)
        onChange();
}

void MidiManager::setControlSet (int set)
{
    const juce::ScopedLock sl (lock);
    // Any value other than 2 selects set 1.
    controlSet = set == 2 ? 2 : 1;

    // A switch held down in the set being left must not fire later; set-0 mappings work in both
    // sets and keep their state.
    for (auto& m : mappings)
        if (m.set != 0 && m.set != controlSet)
            m.clearRuntime();
}

void MidiManager::collapseControlSets()
{
    // While a switch between the sets is mapped, set 2 can be reached and the sets stay apart.
    if (hasControlSetSwitch())
        return;

    {
        const juce::ScopedLock sl (lock);

        // Mappings of set 2 keep their number and rest, as control set 1 is selected below.
        for (auto& m : mappings)
            if (m.set == 1)
                m.set = 0;

        controlSet = 1;
    }

    saveSettings();

    if (onChange)
        onChange();
}

void MidiManager::setKeysMidiInput (const juce::String& deviceId, int channel, bool enabled)
{
    channel = juce::jlimit (0, 16, channel);
    {
        const juce::ScopedLock sl (lock);

        // Returning here for unchanged values keeps a repeated call from cutting off notes that
        // are sounding.
        if (deviceId == keysDevice && channel == keysChannel && enabled == keysEnabled)
            return;

        keysDevice = deviceId;
        keysChannel = channel;
        keysEnabled = enabled;
        // A key held under the old filter might have its release refused by the new one, so
        // everything is let go now.
        flushKeys();
    }

    wakeWorker();
}

void MidiManager::wakeWorker()
{
    // The message thread never lists or opens ports itself: a worker that
    // is not running syncs first thing when it starts.
    if (worker->isThreadRunning())
        worker->notify();
}

//==============================================================================
int MidiManager::beginLearn (const Command& command, Trigger trigger, bool footswitchOnly, int set)
{
    const juce::ScopedLock sl (lock);

    // Both chains get their notes-off before the player presses anything.
    for (auto& d : devices)
    {
        // While the learn runs, a host device's messages go to capture() and not to forward(), so
        // a pedal held now would stay down in the plug-ins.
        releaseHeldNotes (d);
        d.keysNotes.reset();
        d.keysSustain = 0;
    }

    keysQueue.flush (true);
    learn.begin (command, trigger, footswitchOnly, set);
    // The caller keeps this number to ask getLearnedChange() for the outcome of this learn and no
    // other.
    return ++learnNumber;
}

bool MidiManager::getLearnedChange (int number, LearnedChange& change) const
{
    const juce::ScopedLock sl (lock);

    // Just the latest committed learn can be asked for; one that was cancelled or is still waiting
    // gives false and leaves change untouched.
    if (number <= 0 || number != committedLearn)
        return false;

    change = lastLearnedChange;
    return true;
}

void MidiManager::undoLearnedChanges (const std::vector<LearnedChange>& changes)
{
    if (changes.empty())
        return;

    {
        const juce::ScopedLock sl (lock);

        // Newest first, because a later learn may have moved or replaced what an earlier one
        // added.
        for (auto c = changes.rbegin(); c != changes.rend(); ++c)
            MidiLearn::undo (mappings, *c);
    }

    saveSettings();

    if (onChange)
        onChange();
}

void MidiManager::cancelLearn()
{
    const juce::ScopedLock sl (lock);
    learn.cancel();
}

bool MidiManager::isLearning() const
{
    const juce::ScopedLock sl (lock);
    return learn.isLearning();
}

juce::String MidiManager::getLearnPrompt() const
{
    const juce::ScopedLock sl (lock);
    return learn.getPrompt();
}

void MidiManager::commitLearned (const Mapping& learned)
{
    // Called with the lock held, on the MIDI thread. The file is left to handleAsyncUpdate(), or
    // to stop() if that cancels the update first.
    lastLearnedChange = learn.commit (mappings, learned);
    committedLearn = learnNumber;
    settingsDirty = true;
}

//==============================================================================
juce::File MidiManager::getSettingsFile() const
{
    return profileFolder.getChildFile (MidiSettingsFile::fileName);
}

void MidiManager::loadSettings()
{
    // The file is read before the lock is taken, so MIDI does not wait for the disk.
    auto contents = MidiSettingsFile::read (getSettingsFile());
    savesAllowed.store (contents.savesAllowed);

    const juce::ScopedLock sl (lock);
    devices = std::move (contents.devices);
    mappings = std::move (contents.mappings);
}

void MidiManager::setTemporaryHost (const juce::String& deviceId, bool on)
{
    {
        const juce::ScopedLock sl (lock);
        auto* d = findDevice (deviceId);

        // Switching on does nothing for a device that is already a host, and switching off touches
        // none but a temporary one, so a host role set by setDeviceRoles() survives both.
        if (d == nullptr || (on ? d->host : ! d->temporaryHost))
            return;

        d->host = d->temporaryHost = on;

        if (! on)
            for (auto& m : mappings)
                if (m.device == deviceId)
                    m.clearRuntime();
    }

    // Unlike setDeviceRoles(), this does not save.
    rolesChanged();
}

void MidiManager::keepHost (const juce::String& deviceId)
{
    {
        const juce::ScopedLock sl (lock);
        auto* d = findDevice (deviceId);

        if (d == nullptr || ! d->temporaryHost)
            return;

        // The host role is already on; clearing the mark makes it lasting, and the save follows.
        d->temporaryHost = false;
    }

    saveSettings();
}

void MidiManager::rolesChanged()
{
    wakeWorker();

    if (onChange)
        onChange();
}

void MidiManager::saveSettings()
{
    if (! savesAllowed.load())
    {
        SaveRefusals::report (getSettingsFile());
        return;
    }

    // Copies are written in place of the live lists, so a MIDI callback waits for a copy at most
    // and not for the disk.
    std::vector<Device> deviceCopy;
    std::vector<Mapping> mappingCopy;
    {
        const juce::ScopedLock sl (lock);
        deviceCopy = devices;
        mappingCopy = mappings;
    }

    const auto error = MidiSettingsFile::write (getSettingsFile(), deviceCopy, mappingCopy);

    // The mappings stay in use; the log says why they may be gone next time.
    if (error.isNotEmpty())
        Diagnostics::log ("MIDI settings not saved: " + error);
}

//==============================================================================
MidiManager::Device* MidiManager::findDevice (const juce::String& id)
{
    // The caller must hold the lock, and the pointer is good until the list grows, as
    // devicesChanged() can make it do.
    for (auto& d : devices)
        if (d.id == id)
            return &d;

    return nullptr;
}

bool MidiManager::keysFilterCovers (const juce::String& deviceId) const
{
    return keysEnabled && (keysDevice.isEmpty() || keysDevice == deviceId);
}

void MidiManager::flushKeys()
{
    // The lock must be held. The records go together with the queue: after the flush, no earlier
    // note is left to be released.
    keysQueue.flush (true);

    for (auto& d : devices)
    {
        d.keysNotes.reset();
        d.keysSustain = 0;
    }
}

bool MidiManager::pushPluginMidi (const juce::MidiMessage& m)
{
    if (! isChannelMessage (m))
        return false;

    return pluginQueue.push (m);
}

void MidiManager::releaseHeldNotes (Device& d)
{
    for (int channel = 1; channel <= 16; ++channel)
    {
        // A pedal held down is enough; otherwise the search stops at the first note found. A
        // channel with neither gets no messages.
        bool held = (d.pluginSustain & (1u << (channel - 1))) != 0;

        for (int note = 0; note < 128 && ! held; ++note)
            held = d.pluginNotes[(size_t) ((channel - 1) * 128 + note)];

        if (! held)
            continue;

        // The pedal comes up first, because a receiver may keep notes sounding through an
        // all-notes-off while sustain is down.
        pushPluginMidi (juce::MidiMessage::controllerEvent (channel, 64, 0));
        pushPluginMidi (juce::MidiMessage::allSoundOff (channel));
        pushPluginMidi (juce::MidiMessage::allNotesOff (channel));
    }

    d.pluginNotes.reset();
    d.pluginSustain = 0;
}

void MidiManager::queueCommand (const CommandEvent& event)
{
    // A full ring gives up its oldest command. With room for 4, start 3 and 4 pending, start
    // becomes 0 and the count 3, so the new event lands in slot (0 + 3) % 4 = 3, where the oldest
    // was.
    if (numPending == maxPendingCommands)
    {
        pendingStart = (pendingStart + 1) % maxPendingCommands;
        --numPending;
        ++numDropped;
    }

    pendingCommands[(size_t) ((pendingStart + numPending) % maxPendingCommands)] = event;
    ++numPending;
}

void MidiManager::forward (Device& d, const juce::MidiMessage& m, bool consumed)
{
    // The record follows successful pushes alone, so it matches what the queue took. A mapping can
    // thus consume a press while the release of an earlier, forwarded note still passes.
    if (d.plugin && (! consumed || releasesForwarded (m, d.pluginNotes, d.pluginSustain)))
        if (pushPluginMidi (m))
            track (m, d.pluginNotes, d.pluginSustain);

    // The keys are served apart from the plug-in role, so one message can go to both queues.
    // Channel 0 accepts all channels.
    if (keysFilterCovers (d.id) && isChannelMessage (m) && (keysChannel == 0 || keysChannel == m.getChannel())
        && (! consumed || releasesForwarded (m, d.keysNotes, d.keysSustain)))
        if (keysQueue.push (m))
            track (m, d.keysNotes, d.keysSustain);
}

//==============================================================================
void MidiManager::midiMessageReceived (const juce::String& identifier, const juce::MidiMessage& message)
{
    processMessage (identifier, message);
}

void MidiManager::processMessage (const juce::String& deviceId, const juce::MidiMessage& message)
{
    bool notify = false;
    {
        const juce::ScopedLock sl (lock);
        auto* d = findDevice (deviceId);

        if (d == nullptr)
            return;

        // beginLearn() has let go of what was held, so a forwarded note can still be down here if
        // the device became a host after the learn began. Devices that are not hosts play on as
        // usual during a learn.
        if (learn.isLearning() && d->host)
        {
            // Only the release of a note the plug-ins already have still goes out.
            if (d->plugin && message.isNoteOff (true) && releasesForwarded (message, d->pluginNotes, 0))
                if (pushPluginMidi (message))
                    track (message, d->pluginNotes, d->pluginSustain);

            Mapping learned;
            const auto outcome = learn.capture (deviceId, message, now(), learned);

            if (outcome == MidiLearn::Outcome::committed)
                commitLearned (learned);
            else if (outcome == MidiLearn::Outcome::progressed)
                notifyPending = true;

            notify = outcome != MidiLearn::Outcome::ignored;
        }
        else
        {
            MidiMatcher::Result result;

            // A device that is not a host skips the mappings, and its message goes on to
            // forward().
            if (d->host)
                result = MidiMatcher::match (mappings, deviceId, message, now(), controlSet);

            if (result.fire)
            {
                // The command is just queued here; it runs later in handleAsyncUpdate(), not on
                // the driver's thread.
                queueCommand (MidiControl::eventFor (result.command, result.fromHold));
                notify = true;
            }

            forward (*d, message, result.consumed);
        }
    }

    if (notify)
        triggerAsyncUpdate();
}

juce::StringArray MidiManager::devicesChanged (const juce::Array<juce::MidiDeviceInfo>& available)
{
    juce::StringArray wanted;
    bool changed = false;
    {
        const juce::ScopedLock sl (lock);

        for (auto& d : devices)
        {
            const juce::MidiDeviceInfo* seen = nullptr;

            for (const auto& info : available)
                if (info.identifier == d.id)
                    seen = &info;

            // A device that is unplugged keeps the last name it was seen with.
            if (seen != nullptr)
                d.name = seen->name;

            if (d.connected && seen == nullptr)
            {
                // The releases of these notes can no longer arrive from the device, so they are
                // made up here.
                releaseHeldNotes (d);

                if (keysFilterCovers (d.id))
                {
                    keysQueue.flush (true);
                    d.keysNotes.reset();
                    d.keysSustain = 0;
                }

                // A switch that was down when the cable came out would otherwise count as held and
                // could fire.
                for (auto& m : mappings)
                    if (m.device == d.id)
                        m.clearRuntime();
            }

            // Coming and going both count as a change; a new name alone does not.
            changed = changed || d.connected != (seen != nullptr);
            d.connected = seen != nullptr;
        }

        for (const auto& info : available)
        {
            if (findDevice (info.identifier) != nullptr)
                continue;

            // A new device starts without a host or plug-in role being given here; it is listed so
            // that the user can choose them.
            Device d;
            d.id = info.identifier;
            d.name = info.name;
            d.connected = true;
            devices.push_back (std::move (d));
            changed = true;
        }

        // Going through the available ports leaves unplugged devices out, which makes the worker
        // close their inputs. findDevice() is called afresh because the list may have grown above.
        for (const auto& info : available)
            if (auto* d = findDevice (info.identifier); d != nullptr && (d->host || d->plugin || keysFilterCovers (d->id)))
                wanted.addIfNotAlreadyThere (info.identifier);
    }

    if (changed)
    {
        // onChange belongs on the message thread. The worker's thread leaves a flag instead, and
        // handleAsyncUpdate() makes the call.
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();

        if (mm != nullptr && mm->isThisTheMessageThread())
        {
            if (onChange)
                onChange();
        }
        else
        {
            devicesChangedPending = true;
            triggerAsyncUpdate();
        }
    }

    return wanted;
}

void MidiManager::handleAsyncUpdate()
{
    std::vector<CommandEvent> events;
    bool dirty, notify;
    int dropped;
    {
        const juce::ScopedLock sl (lock);
        // The commands are copied out, so that they can run without the lock and may call back
        // into the manager.
        events.reserve ((size_t) numPending);

        for (int i = 0; i < numPending; ++i)
            events.push_back (pendingCommands[(size_t) ((pendingStart + i) % maxPendingCommands)]);

        pendingStart = numPending = 0;
        dropped = std::exchange (numDropped, 0);
        dirty = std::exchange (settingsDirty, false);
        notify = std::exchange (notifyPending, false);
    }

    // One line for a whole flood.
    if (dropped > 0 && ! floodLogged)
        Diagnostics::log ("MIDI commands came faster than they could run; the oldest were dropped");

    // An update without drops arms the message again, so the next flood is logged too.
    floodLogged = dropped > 0;

    bool devicesMoved;

    if (dirty)
    {
        saveSettings();
        // One onChange below covers the learned mapping and the device change together, so the
        // flag is cleared and not left for a second call.
        devicesChangedPending = false;
        devicesMoved = false;
    }
    else
    {
        devicesMoved = devicesChangedPending.exchange (false);
    }

    // Listeners hear of the new state before the commands run, and those go out oldest first.
    if ((dirty || notify || devicesMoved) && onChange)
        onChange();

    if (onCommand)
        for (const auto& e : events)
            onCommand (e);
}

void MidiManager::timerCallback()
{
    const auto t = now();
    bool fired = false, timedOut, holdPending;
    {
        const juce::ScopedLock sl (lock);
        // Both callbacks run inside this call with the lock held, as findDevice() and
        // queueCommand() need. A held switch of a device that is no longer a host is refused by
        // the first one.
        MidiMatcher::fireHeldMappings (mappings, t, controlSet,
                                       [this] (const juce::String& id)
                                       {
                                           auto* d = findDevice (id);
                                           return d != nullptr && d->host;
                                       },
                                       [this, &fired] (const CommandEvent& e)
                                       {
                                           queueCommand (e);
                                           fired = true;
                                       });
        timedOut = learn.checkTimeout (t);
        holdPending = MidiMatcher::isHoldPending (mappings);
    }

    if (fired)
        triggerAsyncUpdate();

    // The time-out has changed the learn prompt, so listeners are told to read it again;
    // checkTimeout() reports it once per learn.
    if (timedOut && onChange)
        onChange();

    // Only a switch held down has a time to keep: the rest of the time the
    // timer looks for one slowly (a hold still fires 2 s after its press).
    keepTimerAt (*this, holdPending ? 1000 / timerIntervalMs : idleTimerHz);
}
