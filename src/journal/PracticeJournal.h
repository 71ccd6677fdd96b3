#pragma once

#include <juce_core/juce_core.h>
#include "platform/Listeners.h"
#include <memory>
#include <vector>

// One routine of timed exercises.
struct JournalRoutine
{
    // One timed exercise, optionally playing a practice song.
    struct Step
    {
        juce::String name;            // trimmed, never empty
        int seconds = 180;            // 10..21600
        juce::String notes;
        bool metronome = false;
        int bpm = 100;                // 40..300
        int meterNumerator = 4;       // 1..12
        int meterDenominator = 4;     // 4 or 8
        juce::String songId;          // a practice song; empty for none
        juce::String part;            // kept as read; only the routine editor sets it
        double from = 0.0, to = 0.0;  // 0 = not set; never negative
        double speed = 1.0;           // the song's speed for the step, 0.5..1.5
    };

    juce::String id;
    juce::String name;                // not empty
    std::vector<Step> steps;          // at most maxSteps

    // The sum of the steps' seconds.
    int totalSeconds() const;
};

struct JournalGoal
{
    enum class Kind { text = 0, song = 1, setlist = 2 };

    juce::String id;
    juce::String title;               // trimmed, never empty
    juce::String songId, setlist, notes;
    Kind kind = Kind::text;
    int stars = 5;                    // 1..5
    juce::Time created, completed;    // 0 = none
};

// One line of the practice log.
struct JournalSession
{
    enum Kind { routine = 0, song = 1, other = 2 };

    Kind kind = song;
    juce::String id;                  // the routine or practice song id; empty for other
    juce::String label;
    juce::Time start, end;
    double seconds = 0.0;             // 0..86400
    bool manual = false;              // entered by hand; never merged into
};

//==============================================================================
// The practice journal of the active profile: routines, goals, the timer
// settings and the practice log with its tracking switch, in "journal.xml".
// Elements of the file it does not know are kept and written back.
//
// The constructor loads the file. A file that is too large or not a journal
// is never overwritten: readError names the problem until the next load and
// save() refuses (each refusal is reported to SaveRefusals). A file written by
// a newer version is copied once to "journal.newer-version.xml" before the
// first save rewrites it. Elements it does not read (unknown ones, second
// Timer, Routines, Goals or Log elements, routines and goals beyond the caps,
// an old Exercises list it did not take) are written back as they were read;
// routine and goal ids are made unique as they are read.
//
// The application keeps one for the profile; the Practice view and the journal
// pages change it in place. Whoever changes the lists sets editsDirty;
// addPractice sets logDirty; the view decides when to save. reload() reads the
// file again (after a restore) and tells the listeners, which show it anew.
// Message thread only.
class PracticeJournal
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        // The content was read again from the file; references into it are gone.
        virtual void journalReloaded() = 0;
    };

    static constexpr int formatVersion = 2;
    static constexpr juce::int64 maxFileBytes = 33554432;
    static constexpr int maxRoutines = 50;
    static constexpr int maxSteps = 50;
    static constexpr int maxGoals = 500;
    static constexpr int maxSessions = 5000;
    static constexpr double minShownSeconds = 60.0;
    static constexpr double mergeGapSeconds = 600.0;

    explicit PracticeJournal (const juce::File& journalFile);
    ~PracticeJournal();

    // "journal.xml" in the active profile folder.
    static juce::File getActiveFile();
    const juce::File& getFile() const noexcept   { return file; }

    // Reads the file again, dropping what was not saved, and tells the listeners.
    void reload();
    void addListener (Listener* l)               { listeners.add (l); }
    void removeListener (Listener* l)            { listeners.remove (l); }

    // Writes the file; true on success, which clears both unsaved flags.
    // False, writing nothing, after a read error or when the one-time copy of
    // a newer file failed; false when the write failed.
    bool save();

    // The bytes save() writes.
    juce::String toXmlText() const;

    // Records automatic practice time that ended at now. Nothing while
    // tracking is off, without an id or without time. Time continuing the
    // newest automatic line of the same kind and id within 600 s grows it;
    // otherwise a newest automatic line under 60 s is forgotten and a new line
    // starts; the oldest line goes beyond 5000.
    void addPractice (JournalSession::Kind kind, const juce::String& id, const juce::String& label,
                      juce::Time now, double seconds);

    // Adds a line entered by hand, placed by its start among the others; its
    // index, or -1 when refused (a label of nothing but blanks, under 60 s or
    // over a day, no start, or no id for a routine or song line). The label is
    // trimmed and cut to 200 characters; the oldest line goes beyond 5000.
    int addManualSession (JournalSession::Kind kind, const juce::String& id, const juce::String& label,
                          juce::Time start, double seconds);

    // Removes the lines that ended before that time, or with none (0) the
    // whole log with the earlier form's Day elements; the number removed.
    int clearLog (juce::Time before);

    // The first routine or goal with exactly this id, or null; valid until the list changes.
    JournalRoutine* findRoutine (const juce::String& id);
    const JournalRoutine* findRoutine (const juce::String& id) const;
    JournalGoal* findGoal (const juce::String& id);

    // Over the lines of a minute or more: the end of the newest of that kind
    // and id (none when there is none), the seconds of that kind and id, and
    // the seconds of every line that ended after the time.
    juce::Time lastPracticed (JournalSession::Kind kind, const juce::String& id) const;
    double totalSeconds (JournalSession::Kind kind, const juce::String& id) const;
    double secondsSince (juce::Time time) const;

    //==============================================================================
    std::vector<JournalRoutine> routines;
    std::vector<JournalGoal> goals;
    std::vector<JournalSession> sessions;   // in log order
    bool trackingEnabled = true;
    int timerSeconds = 180;                 // 10..21600
    bool timerMetronome = false;

    juce::String readError;
    bool editsDirty = false;                // hand edits not yet saved
    bool logDirty = false;                  // practice time added and not yet saved

    static constexpr const char* tooLargeMessage = "The practice journal is too large to read. Your saved file has been preserved.";
    static constexpr const char* unreadableMessage = "The practice journal could not be read. Your saved file has been preserved.";

private:
    void load();
    void noteLoaded();
    void loadFromText (const juce::String& text);
    void resetToDefaults();

    juce::File file;
    bool newerVersion = false;
    bool newerCopyMade = false;
    std::vector<std::unique_ptr<juce::XmlElement>> preservedElements;
    // Routine and Goal elements beyond the caps, written after the ones read.
    std::vector<std::unique_ptr<juce::XmlElement>> surplusRoutines, surplusGoals;
    Listeners<Listener> listeners;
    juce::String savedText;   // the content as last read or written

    JUCE_DECLARE_NON_COPYABLE (PracticeJournal)
};

// Practice time as the journal shows it: whole minutes (halves to even, at
// least 1) as "45 min", from an hour "1 h" or "2 h 5 min".
juce::String formatPracticeTime (double seconds);
