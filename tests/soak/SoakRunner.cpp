/*
 * Drives the soak test: a list of actions, drawn from a seed or read back from text, is applied to
 * a running program while a model of the expected state is kept in step. Both entry points, search
 * and replay, run the list once and return an empty string on success. On failure they cut the
 * list after the failing action, hand it to shrink, and run the result again for the report. Each
 * run resets the profile first, so runs do not build on one another and shrinking can repeat them
 * freely. Action ids travel with the actions through formatting and parsing.
 */
#include "SoakRunner.h"

#include "AppProcess.h"
#include "support/TestSupport.h"

#include <signal.h>

namespace soak
{
    using namespace testsupport;

    namespace
    {
        // Names are split at commas and not trimmed, so a space after a comma becomes part of the
        // name and stops it matching. An unset variable gives an empty list.
        juce::StringArray chosenNames()
        {
            return juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("TONMARR_SOAK_ACTIONS", {}), ",", {});
        }

        // A list of names overrides the enabled flag both ways: a named kind is drawn even when it
        // is disabled, and an enabled one is left out when it is not named. TONMARR_SOAK_ALL
        // counts only when no names are given.
        bool isSearched (const ActionKind& kind)
        {
            const auto chosen = chosenNames();

            if (! chosen.isEmpty())
                return chosen.contains (kind.name);

            return kind.enabled || juce::SystemStats::getEnvironmentVariable ("TONMARR_SOAK_ALL", {}) == "1";
        }

        // True when the practice data on disk has to match the model already. A program that has
        // quit has had its last chance to save, so there the answer is always true.
        bool practiceSaveDue (Context& ctx)
        {
            // The Practice view saves its songs and the journal when it is
            // hidden, at quit and at its other saving points: while it shows,
            // an edit waits for one of them.
            if (! ctx.program.isRunning())
                return true;

            auto* view = ctx.program.main().getPracticeHost().getPracticeComponent();
            return view == nullptr || ! view->isShowing();
        }

        juce::String compareFiles (Context& ctx)
        {
            auto found = Store::read();

            // While edits may still be waiting, the four practice fields are copied from the model
            // so they compare as equal. The other stored data is still checked, and the practice
            // data is checked at a later comparison, once the view is hidden or the program has
            // quit.
            if (! practiceSaveDue (ctx))
            {
                found.songs = ctx.model.songs;
                found.goals = ctx.model.goals;
                found.routines = ctx.model.routines;
                found.logLines = ctx.model.logLines;
            }

            return Store::difference (ctx.model, found);
        }

        // The real program, started on this profile and killed once it is up.
        juce::String startAndKill (int waitMs)
        {
            // Returns an empty string when the start went as expected, otherwise the text of the
            // problem. The caller must have quit its own program first, as both use the same
            // profile.
            auto* display = apptest::openTestDisplay();

            if (display == nullptr)
                return "no display for the program";

            const auto home = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
            juce::String problem;

            {
                // The inner block ends the life of the run before the display it draws on is
                // closed.
                apptest::AppRun run (home, {});
                pumpUntil ([&] { return run.logText().contains ("Startup ready") || run.hasExited(); }, 120000);

                // A start that is only slow is killed on the way, which is the point;
                // one that ended by itself is a fault.
                if (run.hasExited())
                    problem = "the program ended by itself while starting (status " + juce::String (run.rawStatus()) + "): "
                            + run.logText().getLastCharacters (600);

                // The wait moves the kill to a varying moment after startup. The caller passes a %
                // 1500, so a = 3200 waits 200 ms.
                juce::Thread::sleep (waitMs);
                ::kill (run.pid, SIGKILL);
                // The process has to be gone before the caller compares the files or starts the
                // program again on them.
                run.waitForExit();
            }

            apptest::closeTestDisplay (display);
            return problem;
        }
    }

    //==============================================================================
    std::vector<Action> Runner::generate (juce::int64 seed, int steps)
    {
        const auto& table = actionTable();
        juce::Random random (seed);
        int total = 0;

        // Kinds left out weigh nothing. If none is left, total stays 0 and the loop below never
        // runs, which also keeps nextInt from getting a bound of 0.
        for (const auto& kind : table)
            total += isSearched (kind) ? kind.weight : 0;

        std::vector<Action> actions;

        for (int i = 0; i < steps && total > 0; ++i)
        {
            auto pick = random.nextInt (total);
            int kind = 0;

            // Walks the table, taking each weight off the pick until it falls inside one. With
            // weights 3, 0 and 5 a pick of 4 becomes 1 after the first kind, passes the second,
            // and lands on the third.
            for (; kind < (int) table.size(); ++kind)
            {
                const auto weight = isSearched (table[(size_t) kind]) ? table[(size_t) kind].weight : 0;

                if (pick < weight)
                    break;

                pick -= weight;
            }

            actions.push_back ({ kind, i, (juce::uint32) random.nextInt(), (juce::uint32) random.nextInt() });
        }

        return actions;
    }

    // Unknown kinds are dropped without a message. The selection by environment variables is not
    // applied here, so a replay can hold kinds that a search would leave out.
    std::vector<Action> Runner::parse (const juce::String& text)
    {
        const auto& table = actionTable();
        std::vector<Action> actions;
        int id = 0;

        for (const auto& item : juce::StringArray::fromTokens (text, ",", {}))
        {
            const auto parts = juce::StringArray::fromTokens (item.trim(), ":", {});
            Action action;
            action.kind = -1;

            for (int k = 0; k < (int) table.size(); ++k)
                if (parts[0] == table[(size_t) k].name)
                    action.kind = k;

            if (action.kind < 0)
                continue;

            // A written id is kept, because names made from it must stay the same after other
            // actions were dropped. Without one, the item gets its position among the items kept
            // so far.
            action.id = parts.size() > 3 ? parts[3].getIntValue() : id;
            // Read as 64 bits, since values above 2147483647 do not fit a signed int.
            action.a = (juce::uint32) parts[1].getLargeIntValue();
            action.b = (juce::uint32) parts[2].getLargeIntValue();
            actions.push_back (action);
            ++id;
        }

        return actions;
    }

    juce::String Runner::format (const std::vector<Action>& actions)
    {
        juce::StringArray items;

        for (const auto& a : actions)
            items.add (juce::String (actionTable()[(size_t) a.kind].name) + ":" + juce::String (a.a) + ":" + juce::String (a.b)
                       + ":" + juce::String (a.id));

        return items.joinIntoString (",");
    }

    //==============================================================================
    RunResult Runner::run (const std::vector<Action>& actions)
    {
        RunResult result;
        resetProfile();

        Program program;
        program.start();
        Context ctx (program);
        // The model starts from what the program itself stored on its first start, so default
        // content is not taken for a difference.
        ctx.model = Store::read();

        // Gathers a failure noted by the action and both comparisons into one text. Only the first
        // failure is recorded: a later check in the same action cannot overwrite it.
        auto check = [&] (const juce::String& when, int index)
        {
            auto text = ctx.failure;
            ctx.failure.clear();

            if (text.isNotEmpty())
                text = "  " + text + "\n";

            text << compareFiles (ctx) << compareWindows (ctx);

            if (text.isNotEmpty() && result.passed)
            {
                result.passed = false;
                result.failedAt = index;
                result.mismatch = when + ":\n" + text;
            }

            return result.passed;
        };

        for (size_t i = 0; i < actions.size() && result.passed; ++i)
        {
            const auto started = juce::Time::getMillisecondCounterHiRes();
            const auto& action = actions[i];
            const auto& kind = actionTable()[(size_t) action.kind];

            // Quitting and killing compare before the start as well.
            bool applied = false;

            // Kinds without a function are handled here because they replace the running program,
            // which an action working through the context does not do.
            if (kind.run == nullptr)
            {
                // A restart, or a start of the real program that is killed on the way.
                if (! program.main().getJamView().isCapturing())
                {
                    program.quit();
                    check ("after " + describe (action) + " quit the program", (int) i);

                    if (juce::String (kind.name) == "kill")
                    {
                        if (const auto problem = startAndKill ((int) (action.a % 1500)); problem.isNotEmpty())
                            ctx.fail (problem);

                        check ("after the program started and was killed", (int) i);
                    }

                    program.start();
                    ctx.clearedAllHeld = false;
                    applied = true;
                }
            }
            else
            {
                applied = kind.run (ctx, action);
            }

            // An action that found nothing to work on is not counted, traced or compared.
            if (! applied)
                continue;

            ++result.actionsRun;
            settle (ctx);
            result.trace.add (describe (action) + (ctx.notes.isEmpty() ? juce::String() : "  [" + ctx.notes.joinIntoString ("; ") + "]"));
            ctx.notes.clear();
            check ("after " + describe (action), (int) i);
            result.seconds[kind.name] += (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
        }

        // The end of the run: quit, compare, start again, compare.
        if (result.passed)
        {
            program.quit();
            // The last index stands for the whole sequence, so the report keeps every action: with
            // 5 actions, index 4 leaves all 5.
            check ("after the final quit", (int) actions.size() - 1);
            program.start();
            settle (ctx);
            check ("after the start that followed", (int) actions.size() - 1);
        }

        if (program.isRunning())
            program.quit();

        ctx.backupFile.deleteFile();
        return result;
    }

    namespace
    {
        // What a failure is about: its first finding, with the ids the
        // program makes anew on every run left out.
        juce::String failureSignature (const juce::String& mismatch)
        {
            auto line = juce::StringArray::fromLines (mismatch)[1].trim();
            juce::String masked;

            for (const auto& word : juce::StringArray::fromTokens (line, " ", "\""))
                masked << (word.length() >= 32 && word.containsOnly ("0123456789abcdefABCDEF-entry") ? juce::String ("*") : word) << " ";

            return masked.trim();
        }

        bool sameFailure (const juce::String& mismatch, const juce::String& signature)
        {
            return failureSignature (mismatch) == signature;
        }
    }

    std::vector<Action> Runner::shrink (std::vector<Action> failing, int seconds, const juce::String& mismatch)
    {
        const auto signature = failureSignature (mismatch);
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
        auto outOfTime = [&] { return juce::Time::getMillisecondCounterHiRes() > deadline; };

        // Starts with half the sequence and halves the chunk only after a full pass that dropped
        // nothing. For 8 actions the chunks are 4, then 2, then 1. Time is checked between runs,
        // so the last run may end past the deadline.
        for (auto chunk = juce::jmax ((size_t) 1, failing.size() / 2); chunk >= 1 && ! outOfTime();)
        {
            bool dropped = false;

            for (size_t start = 0; start < failing.size() && failing.size() > 1 && ! outOfTime();)
            {
                auto candidate = failing;
                candidate.erase (candidate.begin() + (long) start, candidate.begin() + (long) juce::jmin (failing.size(), start + chunk));
                const auto result = run (candidate);

                if (! result.passed && sameFailure (result.mismatch, signature))
                {
                    // Actions after the new failing point play no part and go too. The start
                    // position stays, as the next actions have moved up into it.
                    candidate.resize ((size_t) result.failedAt + 1);
                    failing = candidate;
                    dropped = true;
                }
                else
                {
                    start += chunk;
                }
            }

            if (! dropped)
            {
                if (chunk == 1)
                    break;
                chunk /= 2;
            }
        }

        return failing;
    }

    namespace
    {
        juce::String report (const juce::String& heading, const std::vector<Action>& actions, const RunResult& first, int shrinkSeconds)
        {
            auto failing = actions;
            failing.resize ((size_t) first.failedAt + 1);

            juce::String text;
            text << heading << " failed after " << first.actionsRun << " actions\n" << first.mismatch
                 << "the last actions:\n";

            for (int i = juce::jmax (0, first.trace.size() - 8); i < first.trace.size(); ++i)
                text << "  " << first.trace[i] << "\n";

            const auto shortest = Runner::shrink (failing, shrinkSeconds, first.mismatch);
            // Run once more, because shrink returns only the actions and the report needs their
            // mismatch and trace.
            const auto again = Runner::run (shortest);
            text << "the shortest sequence found (" << (int) shortest.size() << " actions) shows:\n" << again.mismatch;

            for (const auto& line : again.trace)
                text << "  " << line << "\n";

            text << "replay it with TONMARR_SOAK_REPLAY=\"" << Runner::format (shortest) << "\"\n";
            return text;
        }

        // Text that does not begin with a number reads as 0, which leaves practically no time for
        // shrinking.
        int shrinkSeconds()
        {
            const auto text = juce::SystemStats::getEnvironmentVariable ("TONMARR_SOAK_SHRINK_SECONDS", "240");
            return text.getIntValue();
        }
    }

    namespace
    {
        // Set by search alone; a replay leaves the times of the last search in place.
        std::map<juce::String, double> lastSeconds;
    }

    juce::String Runner::lastTimes()
    {
        juce::String text;
        for (const auto& [name, seconds] : lastSeconds)
            text << name << " " << juce::String (seconds, 1) << " s\n";
        return text;
    }

    juce::String Runner::search (juce::int64 seed, int steps, int& actionsRun)
    {
        const auto actions = generate (seed, steps);
        const auto first = run (actions);
        // Set before the result is looked at, so the caller gets the count for a failed run as
        // well. It covers this first run, not those made while shrinking.
        actionsRun = first.actionsRun;
        lastSeconds = first.seconds;

        if (first.passed)
            return {};

        return report ("seed " + juce::String (seed), actions, first, shrinkSeconds());
    }

    juce::String Runner::replay (const juce::String& sequence, int& actionsRun)
    {
        const auto actions = parse (sequence);
        const auto first = run (actions);
        actionsRun = first.actionsRun;

        if (first.passed)
            return {};

        return report ("the replayed sequence", actions, first, shrinkSeconds());
    }
}
