#pragma once

#include "app/Diagnostics.h"

// Passes everything on to another stream, which it does not own, and feeds
// the watchdog with every write: for large files written on the message
// thread. Also lends a stream to JUCE's audio-file writers, which delete the
// stream they are given.
class HeartbeatStream : public juce::OutputStream
{
public:
    explicit HeartbeatStream (juce::OutputStream& targetStream) : target (targetStream) {}

    void flush() override                           { target.flush(); }
    bool setPosition (juce::int64 pos) override     { return target.setPosition (pos); }
    juce::int64 getPosition() override              { return target.getPosition(); }

    bool write (const void* data, size_t numBytes) override
    {
        Diagnostics::heartbeat();
        return target.write (data, numBytes);
    }

private:
    juce::OutputStream& target;

    JUCE_DECLARE_NON_COPYABLE (HeartbeatStream)
};
