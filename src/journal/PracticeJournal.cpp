/*
 * Reads the journal's XML into plain lists, writes them back, and keeps the rules for adding to,
 * clearing and summing the log. Construction and reload run load and then noteLoaded, which keeps
 * the serialised content in savedText; save compares a fresh toXmlText with it and writes when
 * they differ. readError blocks writing, and newerVersion asks for a copy of the file first. The
 * log has its newest line at the back: addPractice grows or appends there, addManualSession
 * inserts by start time, and the sums skip lines under minShownSeconds.
 */
#include "journal/PracticeJournal.h"
#include "app/ProfileStore.h"
#include "app/SaveRefusals.h"
#include "platform/PosixIo.h"
#include "platform/SafeFile.h"
#include "platform/SafeXml.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{
    // The format nests four levels; far below what would exhaust the parser's stack.
    constexpr int maxElementDepth = 32;

    juce::String newId()
    {
        return juce::Uuid().toString();
    }

    // Reads 64 bits and clamps before narrowing, so a huge number ends at the limit instead of
    // wrapping. The fallback is for a missing attribute alone: a bpm of "abc" parses as 0 and
    // becomes 40, not 100.
    int readInt (const juce::XmlElement& e, const char* name, int fallback, int lo, int hi)
    {
        if (! e.hasAttribute (name))
            return fallback;

        const auto value = e.getStringAttribute (name).getLargeIntValue();
        return (int) juce::jlimit ((juce::int64) lo, (juce::int64) hi, value);
    }

    // NaN and infinity give the fallback. A NaN would otherwise pass through the jlimit calls of
    // the callers, because its comparisons are all false.
    double readDouble (const juce::XmlElement& e, const char* name, double fallback)
    {
        if (! e.hasAttribute (name))
            return fallback;

        const auto value = e.getStringAttribute (name).getDoubleValue();
        return std::isfinite (value) ? value : fallback;
    }

    bool readBool (const juce::XmlElement& e, const char* name, bool fallback)
    {
        return e.getBoolAttribute (name, fallback);
    }

    // "%Y-%m-%dT%H:%M:%S" in local time; anything else is none (0).
    juce::Time readTime (const juce::String& text)
    {
        // The length is tested first, so the fixed positions used here and below exist in the
        // text.
        if (text.length() < 19 || text[4] != '-' || text[7] != '-' || text[13] != ':' || text[16] != ':')
            return {};

        const auto number = [&text] (int from, int to) { return text.substring (from, to).getIntValue(); };
        const int year = number (0, 4), month = number (5, 7), day = number (8, 10);
        const int hour = number (11, 13), minute = number (14, 16), second = number (17, 19);

        // Second 60 is let through because %S can produce it for a leap second.
        if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31
            || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60)
            return {};

        // juce::Time counts months from 0, hence the - 1. The last argument selects local time,
        // matching what writeTime formats.
        return juce::Time (year, month - 1, day, hour, minute, second, 0, true);
    }

    // Fractions of a second are dropped, so a time read back can be slightly earlier than the one
    // in memory.
    juce::String writeTime (juce::Time t)
    {
        return t.formatted ("%Y-%m-%dT%H:%M:%S");
    }

    // Serves both the Step elements of a routine and the entries of an Exercises list. The clamps
    // establish the ranges that JournalRoutine::Step states; an empty name is returned as it is,
    // and the callers drop such a step.
    JournalRoutine::Step readStep (const juce::XmlElement& e)
    {
        JournalRoutine::Step step;
        step.name = e.getStringAttribute ("name").trim();
        step.seconds = readInt (e, "seconds", 180, 10, 21600);
        step.notes = e.getStringAttribute ("notes");
        step.metronome = readBool (e, "metronome", false);
        step.bpm = readInt (e, "bpm", 100, 40, 300);

        // "6/8" gives 6 and 8. A text without a slash is taken as the numerator over 4, so "7" is
        // 7/4. Out of range parts are brought in: "20/16" becomes 12/4.
        const auto meter = e.getStringAttribute ("meter", "4/4");
        const auto slash = meter.indexOfChar ('/');
        const auto numerator = (slash >= 0 ? meter.substring (0, slash) : meter).getLargeIntValue();
        step.meterNumerator = (int) juce::jlimit ((juce::int64) 1, (juce::int64) 12, numerator);
        step.meterDenominator = slash >= 0 && meter.substring (slash + 1).getIntValue() == 8 ? 8 : 4;

        step.songId = e.getStringAttribute ("song");
        step.part = e.getStringAttribute ("part");
        // A negative position becomes 0, which stands for not set.
        step.from = juce::jmax (0.0, readDouble (e, "from", 0.0));
        step.to = juce::jmax (0.0, readDouble (e, "to", 0.0));
        step.speed = juce::jlimit (0.5, 1.5, readDouble (e, "speed", 1.0));
        return step;
    }

    void writeStep (juce::XmlElement& e, const JournalRoutine::Step& step)
    {
        e.setAttribute ("name", step.name);
        e.setAttribute ("seconds", step.seconds);

        if (step.notes.isNotEmpty())
            e.setAttribute ("notes", step.notes);

        // Tempo and meter go into the file just while the metronome is on. A step with it off
        // reads back with the defaults of 100 and 4/4.
        if (step.metronome)
        {
            e.setAttribute ("metronome", 1);
            e.setAttribute ("bpm", step.bpm);
            e.setAttribute ("meter", juce::String (step.meterNumerator) + "/" + juce::String (step.meterDenominator));
        }

        // Part, range and speed describe how the song is played, so they are written under its id
        // and left out for a step without a song.
        if (step.songId.isNotEmpty())
        {
            e.setAttribute ("song", step.songId);

            if (step.part.isNotEmpty())
                e.setAttribute ("part", step.part);

            if (step.from > 0.0)
                e.setAttribute ("from", step.from);

            if (step.to > 0.0)
                e.setAttribute ("to", step.to);

            e.setAttribute ("speed", step.speed);
        }
    }

    // These names must match the strings loadFromText compares with. A name it does not recognise
    // is read as a text goal, or as a song line in the log.
    const char* goalKindName (JournalGoal::Kind kind)
    {
        return kind == JournalGoal::Kind::song ? "song" : kind == JournalGoal::Kind::setlist ? "setlist" : "text";
    }

    const char* sessionKindName (JournalSession::Kind kind)
    {
        return kind == JournalSession::routine ? "routine" : kind == JournalSession::other ? "other" : "song";
    }
}

//==============================================================================
PracticeJournal::PracticeJournal (const juce::File& journalFile) : file (journalFile)
{
    // With no file, load returns at once and the member initialisers serve as the defaults, so no
    // reset is needed before it.
    load();
    noteLoaded();
}

PracticeJournal::~PracticeJournal() = default;

juce::File PracticeJournal::getActiveFile()
{
    return ProfileStore::getActiveProfileFolder().getChildFile ("journal.xml");
}

// Runs in reload and again in loadFromText once a root is accepted. It leaves newerCopyMade and
// savedText alone, as those describe the file rather than the content.
void PracticeJournal::resetToDefaults()
{
    routines.clear();
    goals.clear();
    sessions.clear();
    preservedElements.clear();
    surplusRoutines.clear();
    surplusGoals.clear();
    trackingEnabled = true;
    timerSeconds = 180;
    timerMetronome = false;
    readError.clear();
    editsDirty = logDirty = false;
    newerVersion = false;
}

void PracticeJournal::reload()
{
    resetToDefaults();
    // The file may have been replaced since the last load, and a newer one put there needs a copy
    // of its own.
    newerCopyMade = false;
    load();
    noteLoaded();
    // Told last, when content and savedText agree, so a listener that saves straight away compares
    // with the new state.
    listeners.call ([] (Listener& l) { l.journalReloaded(); });
}

// The snapshot is the content serialised again, not the file's bytes. Values clamped or dropped
// while reading therefore do not cause a write by themselves; the first real change does.
void PracticeJournal::noteLoaded()
{
    // A missing file, or one of a newer version, is written at the first save.
    savedText = file.existsAsFile() && ! newerVersion ? toXmlText() : juce::String();
}

void PracticeJournal::load()
{
    // A missing file is a fresh journal and no error. Whatever else exists at the path goes on to
    // the read, whose result decides.
    if (! file.exists())
        return;

    juce::MemoryBlock data;
    const auto result = PosixIo::readRegularFile (file, (size_t) maxFileBytes, data);

    if (result == PosixIo::ReadResult::tooLarge)
        readError = tooLargeMessage;
    else if (result != PosixIo::ReadResult::ok)
        readError = unreadableMessage;
    else
        loadFromText (SafeXml::decode (data.getData(), data.getSize()));
}

// Fills the lists from the text. Elements that do not fit are copied aside, so that toXmlText can
// put them back.
void PracticeJournal::loadFromText (const juce::String& text)
{
    const auto root = SafeXml::parse (text, maxFileBytes, nullptr, maxElementDepth);

    if (root == nullptr || root->getTagName() != "TonmarrJournal")
    {
        readError = unreadableMessage;
        return;
    }

    // Must come before the version is read, because it clears newerVersion. It waits for a valid
    // root, so a refused text leaves the content untouched.
    resetToDefaults();
    // A missing version counts as 1. One too large for an int is clamped to the maximum and still
    // counts as newer, where a wrapped value could turn negative.
    newerVersion = readInt (*root, "version", 1, 0, std::numeric_limits<int>::max()) > formatVersion;

    bool haveTimer = false, haveRoutines = false, haveGoals = false, haveLog = false;
    const juce::XmlElement* exercises = nullptr;
    juce::StringArray routineIds, goalIds;

    // An id met before (or none) gets a new one: edits and deletions go by id.
    const auto uniqueId = [] (const juce::XmlElement& e, juce::StringArray& seen)
    {
        auto id = e.getStringAttribute ("id");

        if (id.isEmpty() || seen.contains (id))
            id = newId();

        seen.add (id);
        return id;
    };

    // Makes a deep copy, since the parsed tree is destroyed when this function returns.
    const auto preserve = [this] (const juce::XmlElement& e)
    {
        preservedElements.push_back (std::make_unique<juce::XmlElement> (e));
    };

    for (auto* child : root->getChildIterator())
    {
        // std::exchange sets the flag and returns its old value, so the first Timer passes this
        // test and a second one is preserved. Exercises needs no flag: its pointer is set at the
        // first one.
        const auto tag = child->getTagName();

        // A second list of a kind is not read, only kept.
        if ((tag == "Timer" && std::exchange (haveTimer, true))
            || (tag == "Routines" && std::exchange (haveRoutines, true))
            || (tag == "Goals" && std::exchange (haveGoals, true))
            || (tag == "Log" && std::exchange (haveLog, true))
            || (tag == "Exercises" && exercises != nullptr))
        {
            preserve (*child);
            continue;
        }

        if (tag == "Timer")
        {
            timerSeconds = readInt (*child, "seconds", 180, 10, 21600);
            timerMetronome = readBool (*child, "metronome", false);
        }
        else if (tag == "Routines")
        {
            for (auto* r : child->getChildWithTagNameIterator ("Routine"))
            {
                // Counts the routines accepted so far, so nameless ones take no place. Surplus
                // elements are kept apart from preservedElements because they must return inside
                // the Routines list, where a later load takes them in once there is room.
                if ((int) routines.size() >= maxRoutines)
                {
                    surplusRoutines.push_back (std::make_unique<juce::XmlElement> (*r));
                    continue;
                }

                JournalRoutine routine;
                routine.id = uniqueId (*r, routineIds);
                routine.name = r->getStringAttribute ("name").trim();

                if (routine.name.isEmpty())
                    continue;

                for (auto* s : r->getChildWithTagNameIterator ("Step"))
                {
                    if ((int) routine.steps.size() >= maxSteps)
                        break;

                    auto step = readStep (*s);

                    if (step.name.isNotEmpty())
                        routine.steps.push_back (std::move (step));
                }

                routines.push_back (std::move (routine));
            }
        }
        else if (tag == "Exercises")
        {
            // Just remembered here. Whether it fits depends on the final number of routines, and
            // Routines may come later in the file.
            exercises = child;
        }
        else if (tag == "Goals")
        {
            for (auto* g : child->getChildWithTagNameIterator ("Goal"))
            {
                if ((int) goals.size() >= maxGoals)
                {
                    surplusGoals.push_back (std::make_unique<juce::XmlElement> (*g));
                    continue;
                }

                JournalGoal goal;
                goal.id = uniqueId (*g, goalIds);
                goal.title = g->getStringAttribute ("title").trim();

                if (goal.title.isEmpty())
                    continue;

                const auto kind = g->getStringAttribute ("kind", "text");
                goal.kind = kind == "song" ? JournalGoal::Kind::song : kind == "setlist" ? JournalGoal::Kind::setlist : JournalGoal::Kind::text;
                goal.songId = g->getStringAttribute ("songId");
                goal.setlist = g->getStringAttribute ("setlist");
                goal.notes = g->getStringAttribute ("notes");
                goal.stars = readInt (*g, "stars", 5, 1, 5);
                goal.created = readTime (g->getStringAttribute ("created"));
                goal.completed = readTime (g->getStringAttribute ("completed"));
                goals.push_back (std::move (goal));
            }
        }
        else if (tag == "Log")
        {
            trackingEnabled = readBool (*child, "tracking", true);

            for (auto* s : child->getChildWithTagNameIterator ("Session"))
            {
                JournalSession line;
                const auto kind = s->getStringAttribute ("kind");
                line.kind = kind == "routine" ? JournalSession::routine
                          : kind == "other"   ? JournalSession::other
                                              : JournalSession::song;
                line.id = s->getStringAttribute ("id");
                line.label = s->getStringAttribute ("label");
                line.start = readTime (s->getStringAttribute ("start"));
                line.end = readTime (s->getStringAttribute ("end"));

                // A line without a readable end is treated as ending at its start, so the searches
                // by end time still have a date to compare.
                if (line.end.toMilliseconds() == 0)
                    line.end = line.start;

                line.seconds = juce::jlimit (0.0, 86400.0, readDouble (*s, "seconds", 0.0));
                line.manual = readBool (*s, "manual", false);

                // Routine and song lines are matched by id, so they need one. A line of kind other
                // has no id to go by and is known by its label.
                const bool identified = line.id.isNotEmpty() || (line.kind == JournalSession::other && line.label.isNotEmpty());

                if (line.start.toMilliseconds() != 0 && line.seconds >= minShownSeconds && identified)
                    sessions.push_back (std::move (line));
            }

            // The front holds the oldest lines, so those go: of 5003 lines read, the first three
            // are erased. Doing it after the loop moves the vector once.
            if ((int) sessions.size() > maxSessions)
                sessions.erase (sessions.begin(), sessions.end() - maxSessions);
        }
        else
        {
            preserve (*child);
        }
    }

    // The old exercise list becomes a routine when there is room; else it is kept as it was.
    if (exercises != nullptr && (int) routines.size() >= maxRoutines)
    {
        preserve (*exercises);
    }
    else if (exercises != nullptr)
    {
        // The entries carry the same attributes as steps, so readStep reads them. Once saved, they
        // stand under Routines and the Exercises element is gone, so a later load does not convert
        // them again.
        JournalRoutine routine;
        routine.id = newId();
        routine.name = "My exercises";

        for (auto* e : exercises->getChildWithTagNameIterator ("Exercise"))
        {
            if ((int) routine.steps.size() >= maxSteps)
                break;

            auto step = readStep (*e);

            if (step.name.isNotEmpty())
                routine.steps.push_back (std::move (step));
        }

        // A list without a single named exercise would make an empty routine, so the element is
        // kept instead.
        if (! routine.steps.empty())
            routines.push_back (std::move (routine));
        else
            preserve (*exercises);
    }
}

//==============================================================================
juce::String PracticeJournal::toXmlText() const
{
    // The same content must give the same text, because save detects changes by comparing strings.
    // The order of elements and attributes is therefore fixed. The version written is this
    // format's, also for content read from a newer file.
    juce::XmlElement root ("TonmarrJournal");
    root.setAttribute ("version", formatVersion);

    auto* timer = root.createNewChildElement ("Timer");
    timer->setAttribute ("seconds", timerSeconds);
    timer->setAttribute ("metronome", timerMetronome ? 1 : 0);

    auto* routineList = root.createNewChildElement ("Routines");

    for (const auto& routine : routines)
    {
        auto* r = routineList->createNewChildElement ("Routine");
        r->setAttribute ("id", routine.id);
        r->setAttribute ("name", routine.name);

        for (const auto& step : routine.steps)
            writeStep (*r->createNewChildElement ("Step"), step);
    }

    // addChildElement takes ownership of what it gets, so a copy is handed over and the original
    // stays for the next save.
    for (const auto& surplus : surplusRoutines)
        routineList->addChildElement (new juce::XmlElement (*surplus));

    auto* goalList = root.createNewChildElement ("Goals");

    for (const auto& goal : goals)
    {
        auto* g = goalList->createNewChildElement ("Goal");
        g->setAttribute ("id", goal.id);
        g->setAttribute ("kind", goalKindName (goal.kind));
        g->setAttribute ("title", goal.title);

        // Empty texts and unset times are left out; loadFromText reads a missing attribute back as
        // the same empty value.
        if (goal.songId.isNotEmpty())   g->setAttribute ("songId", goal.songId);
        if (goal.setlist.isNotEmpty())  g->setAttribute ("setlist", goal.setlist);
        if (goal.notes.isNotEmpty())    g->setAttribute ("notes", goal.notes);
        if (goal.kind != JournalGoal::Kind::text)
            g->setAttribute ("stars", goal.stars);
        if (goal.created.toMilliseconds() != 0)    g->setAttribute ("created", writeTime (goal.created));
        if (goal.completed.toMilliseconds() != 0)  g->setAttribute ("completed", writeTime (goal.completed));
    }

    for (const auto& surplus : surplusGoals)
        goalList->addChildElement (new juce::XmlElement (*surplus));

    auto* log = root.createNewChildElement ("Log");

    // Written when tracking is off; a missing attribute reads as on.
    if (! trackingEnabled)
        log->setAttribute ("tracking", 0);

    for (const auto& line : sessions)
    {
        // A short line stays in memory, where addPractice can still grow it. One of 40 s leaves
        // the text as it was; with 30 s more it reaches 70 and is written.
        if (line.seconds < minShownSeconds)
            continue;

        auto* s = log->createNewChildElement ("Session");
        s->setAttribute ("kind", sessionKindName (line.kind));
        s->setAttribute ("id", line.id);
        s->setAttribute ("label", line.label);
        s->setAttribute ("start", writeTime (line.start));
        s->setAttribute ("end", writeTime (line.end));
        // Rounds to whole seconds. A line of at least 60 s cannot round below 60, so it passes the
        // minimum again when it is read.
        s->setAttribute ("seconds", juce::String ((juce::int64) std::nearbyint (line.seconds)));

        if (line.manual)
            s->setAttribute ("manual", 1);
    }

    // These must follow the journal's own elements. The reader takes the first Timer, Routines,
    // Goals and Log, so a preserved second one written earlier would replace the live data at the
    // next load.
    for (const auto& element : preservedElements)
        root.addChildElement (new juce::XmlElement (*element));

    return root.toString();
}

bool PracticeJournal::save()
{
    const auto text = toXmlText();

    if (readError.isNotEmpty())
    {
        // Only a change that would be lost is worth telling.
        if (text != savedText)
            SaveRefusals::report (file);

        return false;
    }

    // What the file holds already is not written again.
    if (text == savedText)
    {
        // The flags can be up with the text unchanged, for instance after an edit that was undone
        // or a log line still under a minute.
        editsDirty = logDirty = false;
        return true;
    }

    if (newerVersion && ! newerCopyMade)
    {
        if (file.existsAsFile())
        {
            juce::MemoryBlock bytes;

            // Any failure here ends the save before the newer file is overwritten. newerCopyMade
            // is then still false, so the next save tries the copy again.
            if (! file.loadFileAsData (bytes)
                || SafeFile::write (file.getSiblingFile ("journal.newer-version.xml"), bytes.getData(), bytes.getSize()).isNotEmpty())
                return false;
        }

        newerCopyMade = true;
    }

    if (SafeFile::writeText (file, text).isNotEmpty())
        return false;

    // Taken over after a successful write alone. After a failed one the snapshot and flags stay as
    // they were, and the next save sees the difference again.
    savedText = text;
    editsDirty = logDirty = false;
    return true;
}

//==============================================================================
void PracticeJournal::addPractice (JournalSession::Kind kind, const juce::String& id, const juce::String& label,
                                   juce::Time now, double seconds)
{
    // Written as a negation so that NaN is refused along with zero and negative times.
    if (! trackingEnabled || id.isEmpty() || ! (seconds > 0.0))
        return;

    if (! sessions.empty())
    {
        // Just the newest line can grow. Going back to a song after practising another starts a
        // new line, even within the gap.
        auto& last = sessions.back();

        if (! last.manual && last.kind == kind && last.id == id
            && (now - last.end).inSeconds() <= mergeGapSeconds)
        {
            // Adds the time handed in, not the time since the last end, so pauses are not counted
            // as practice. The gap tested above runs from that end to now: ended 10:00 and now
            // 10:08 is 480 s and merges; 10:12 is 720 s and starts a new line.
            last.seconds += seconds;
            last.end = now;

            if (label.isNotEmpty())
                last.label = label;

            logDirty = true;
            return;
        }

        // The newest line can no longer grow once another follows it, and under a minute it would
        // be neither shown nor saved.
        if (! last.manual && last.seconds < minShownSeconds)
            sessions.pop_back();
    }

    JournalSession line;
    line.kind = kind;
    line.id = id;
    line.label = label;
    line.end = now;
    // Counted back from the end: 90 s that ended at 10:00:00 started at 9:58:30.
    line.start = juce::Time (now.toMilliseconds() - (juce::int64) (seconds * 1000.0));
    line.seconds = seconds;
    sessions.push_back (std::move (line));

    if ((int) sessions.size() > maxSessions)
        sessions.erase (sessions.begin());

    logDirty = true;
}

JournalRoutine* PracticeJournal::findRoutine (const juce::String& id)
{
    for (auto& routine : routines)
        if (routine.id == id)
            return &routine;

    return nullptr;
}

const JournalRoutine* PracticeJournal::findRoutine (const juce::String& id) const
{
    // The cast is sound because the non-const overload changes nothing, and the result is const
    // again.
    return const_cast<PracticeJournal*> (this)->findRoutine (id);
}

JournalGoal* PracticeJournal::findGoal (const juce::String& id)
{
    for (auto& goal : goals)
        if (goal.id == id)
            return &goal;

    return nullptr;
}

// Within the caps the sum fits an int: 50 steps of 21600 s make 1080000.
int JournalRoutine::totalSeconds() const
{
    int total = 0;

    for (const auto& step : steps)
        total += step.seconds;

    return total;
}

//==============================================================================
int PracticeJournal::addManualSession (JournalSession::Kind kind, const juce::String& id, const juce::String& label,
                                       juce::Time start, double seconds)
{
    const auto text = label.trim().substring (0, 200);

    // The range is tested inside a negation, so a NaN duration is refused too.
    if (text.isEmpty() || ! (seconds >= minShownSeconds && seconds <= 86400.0)
        || start.toMilliseconds() == 0 || (kind != JournalSession::other && id.isEmpty()))
        return -1;

    JournalSession line;
    line.kind = kind;
    line.id = id;
    line.label = text;
    line.start = start;
    line.end = juce::Time (start.toMilliseconds() + (juce::int64) (seconds * 1000.0));
    line.seconds = seconds;
    line.manual = true;

    // The binary search relies on the lines standing in order of start. upper_bound puts the new
    // line after others with the same start.
    const auto at = std::upper_bound (sessions.begin(), sessions.end(), start,
                                      [] (juce::Time t, const JournalSession& s) { return t < s.start; });
    // The index comes from the iterator insert returns, as the insertion may move the whole vector
    // and leave at invalid.
    auto index = (int) std::distance (sessions.begin(), sessions.insert (at, std::move (line)));

    if ((int) sessions.size() > maxSessions)
    {
        // Erasing the front shifts the new line down by one. If the log was full and the new line
        // is the earliest, it is itself the one erased, and the index returned is -1.
        sessions.erase (sessions.begin());
        --index;
    }

    editsDirty = true;
    return index;
}

int PracticeJournal::clearLog (juce::Time before)
{
    const auto oldSize = sessions.size();
    bool removedDays = false;

    if (before.toMilliseconds() == 0)
    {
        sessions.clear();

        // loadFromText does not read Day elements, so they wait among the preserved ones. They are
        // not part of the count returned, hence the separate flag that still marks the journal as
        // changed.
        const auto firstDay = std::remove_if (preservedElements.begin(), preservedElements.end(),
                                              [] (const auto& e) { return e->hasTagName ("Day"); });
        removedDays = firstDay != preservedElements.end();
        preservedElements.erase (firstDay, preservedElements.end());
    }
    else
    {
        // Goes by the end with a strict comparison: a line that began earlier but ended exactly at
        // the given time stays.
        sessions.erase (std::remove_if (sessions.begin(), sessions.end(),
                                        [before] (const JournalSession& s) { return s.end < before; }),
                        sessions.end());
    }

    const auto removed = (int) (oldSize - sessions.size());

    if (removed > 0 || removedDays)
        editsDirty = true;

    return removed;
}

// Walks from the back, so the first match is the newest line and the search can stop there.
juce::Time PracticeJournal::lastPracticed (JournalSession::Kind kind, const juce::String& id) const
{
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it)
        if (it->kind == kind && it->id == id && it->seconds >= minShownSeconds)
            return it->end;

    return {};
}

double PracticeJournal::totalSeconds (JournalSession::Kind kind, const juce::String& id) const
{
    double total = 0.0;

    for (const auto& line : sessions)
        if (line.kind == kind && line.id == id && line.seconds >= minShownSeconds)
            total += line.seconds;

    return total;
}

// A line counts in full once its end lies after the time, even if it began before. With midnight
// given, 1800 s practised from 23:50 to 0:20 add all 1800.
double PracticeJournal::secondsSince (juce::Time time) const
{
    double total = 0.0;

    for (const auto& line : sessions)
        if (line.seconds >= minShownSeconds && line.end > time)
            total += line.seconds;

    return total;
}

// Rounds to minutes before splitting into hours, so the rest stays below 60: 3580 s becomes 60
// minutes and "1 h". 7500 s is 125 minutes, 2 hours and 5 left. 150 s is a half and goes to the
// even 2.
juce::String formatPracticeTime (double seconds)
{
    const auto minutes = juce::jmax ((juce::int64) 1, (juce::int64) std::nearbyint (seconds / 60.0));

    if (minutes < 60)
        return juce::String (minutes) + " min";

    const auto hours = minutes / 60, rest = minutes - hours * 60;
    return juce::String (hours) + " h" + (rest != 0 ? " " + juce::String (rest) + " min" : juce::String());
}
