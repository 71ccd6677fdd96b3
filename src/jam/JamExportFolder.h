#pragma once

#include <juce_core/juce_core.h>

// Where one jam's exports go: a folder named after the jam inside the jams'
// export folder, created by the first export and removed again when the
// export that created it wrote nothing. It keeps the name the player gave
// an unsaved jam until the next jam begins (resetJamName on New jam and on
// load), so two jams never share a folder by accident. Message thread.
class JamExportFolder
{
public:
    // The export root; jamsExportsFolder() in the program.
    explicit JamExportFolder (juce::File exportsRoot);

    // Drops the characters file names cannot hold (# @ , ; : < > * ^ | ? \ /
    // and the double quote) and cuts a name over 128 characters to 128,
    // keeping an extension that starts within its last 12.
    static juce::String legalFileName (const juce::String& name);
    // Trimmed, legal and without trailing dots and spaces, then cleaned by
    // ChildPath (no leading "~" or ".", no control characters); empty when
    // nothing is left.
    static juce::String cleanName (const juce::String& name);

    // The folder of the jam's name, created when missing; an empty File when
    // the name is empty after cleaning (nothing to report) and with error set
    // when it cannot be created inside the root.
    juce::File open (const juce::String& jamName, juce::String& error);

    // Removes the folder when the latest open created it, it lies inside the
    // root and holds nothing (hidden entries not counted).
    void discardIfEmpty (const juce::File& folder);

    juce::String getJamName() const              { return jamName; }
    void resetJamName()                          { jamName = {}; }
    juce::File getCreatedFolder() const          { return createdFolder; }
    const juce::File& getRoot() const noexcept   { return root; }

    // Proposed files inside a folder: "<folder>-<part label>.wav", "<folder>-mix.wav",
    // and the first free "<folder>-practice[N].wav" (N from 2, after "_" when the base ends in a digit).
    static juce::File loopFile (const juce::File& folder, const juce::String& partLabel);
    static juce::File mixFile (const juce::File& folder);
    static juce::File practiceFile (const juce::File& folder);

private:
    juce::File root;
    juce::String jamName;
    juce::File createdFolder;
};
