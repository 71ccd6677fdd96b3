#pragma once

#include "settings/FeedbackPrompt.h"
#include "settings/ServiceRequest.h"
#include <juce_events/juce_events.h>
#include <functional>
#include <memory>

// Delivers one piece of feedback to the maker's web service: posts its JSON
// on a worker thread ("Tonmarr feedback") and hands the result back on the
// message thread. One send at a time; destroying the sender cancels a send in
// flight and its result is never delivered.
class FeedbackPrompt::Sender
{
public:
    Sender();
    ~Sender();

    bool isBusy() const noexcept   { return busy; }

    // Message thread. Ignored, onDone dropped, while a send runs.
    void send (const Submission& submission, std::function<void (const Result&)> onDone);

private:
    Reply post (const juce::String& body);

    bool busy = false;
    juce::ThreadPool pool { 1 };
    std::shared_ptr<std::atomic<bool>> alive;
    ServiceRequest request;

    JUCE_DECLARE_NON_COPYABLE (Sender)
};
