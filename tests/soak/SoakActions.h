#pragma once

// The soak test's actions: each a step a player takes, reached through the
// same call a click, a key or a MIDI message reaches (dialogs are answered
// as the player answers them), and each bringing the model of the stored
// files along with what the player meant.
//
// An action draws its targets from its two numbers modulo what there is at
// the time it runs, so a sequence stays meaningful when the shrinking drops
// some of its actions; it names what it creates after its own id. One that
// finds nothing to act on is skipped.

#include "SoakModel.h"
#include "SoakProgram.h"

#include <optional>
#include <vector>

namespace soak
{
    struct Action
    {
        int kind = 0;
        int id = 0;                  // its place in the generated sequence
        juce::uint32 a = 0, b = 0;
    };

    // What the actions share while a sequence runs.
    struct Context
    {
        explicit Context (Program& p) : program (p) {}

        Program& program;
        Store model;

        // The model as the last backup had it, and the backup.
        std::optional<Store> backup;
        juce::File backupFile;

        // Whether the program's take was cleared with "Clear all loops" and
        // its saved files are held as they were.
        bool clearedAllHeld = false;

        // The bar counts the looper's undo puts back: a part's count when its
        // take began (undoing the take empties it) or when it was cleared
        // (undoing the clear brings its audio back), newest last.
        struct BarsUndo
        {
            int part = 0;
            bool take = false;
            int bars = 4;
        };
        std::vector<BarsUndo> barsUndo;

        // The Jam view was used since the last settling: its save may be due.
        bool jamTouched = false;

        // The actions' notes for the report (dialogs met, refusals).
        juce::StringArray notes;
        // A step of an action that did not go as the player saw it.
        juce::String failure;

        void fail (const juce::String& text)          { if (failure.isEmpty()) failure = text; }
    };

    struct ActionKind
    {
        const char* name;
        int weight;
        // Left out of the search: the comment at its entry says why.
        bool enabled;
        // False when the action found nothing to act on.
        bool (*run) (Context&, const Action&);
    };

    const std::vector<ActionKind>& actionTable();
    juce::String describe (const Action&);

    // Brings the model in line with what the program itself chose (the
    // names and ids of jams it created, the loops the looper holds), after
    // the program settled; false with the reason when it could not settle.
    bool settle (Context&);

    // What the windows show against the model; empty when they agree.
    juce::String compareWindows (Context&);

    // The first start of a fresh profile: the starter files, the model read from them.
    void resetProfile();
}
