// journal.xml: the practice journal's routines, goals and log.

#include "FuzzInput.h"
#include "journal/PracticeJournal.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = fuzzinput::emptyFolder ("profile").getChildFile ("journal.xml");
    fuzzinput::write (file, data, size);

    PracticeJournal journal (file);

    // Whatever was read stays within the limits, and a journal that loaded
    // writes a file that reads back to the same text.
    if ((int) journal.routines.size() > PracticeJournal::maxRoutines || (int) journal.goals.size() > PracticeJournal::maxGoals
        || (int) journal.sessions.size() > PracticeJournal::maxSessions)
        __builtin_trap();

    for (const auto& line : journal.sessions)
        if (line.seconds < PracticeJournal::minShownSeconds || line.seconds > 86400.0)
            __builtin_trap();

    if (journal.readError.isEmpty())
    {
        const auto written = journal.toXmlText();
        const auto again = fuzzinput::emptyFolder ("again").getChildFile ("journal.xml");
        again.replaceWithText (written);

        if (PracticeJournal (again).toXmlText() != written)
            __builtin_trap();
    }

    return 0;
}
