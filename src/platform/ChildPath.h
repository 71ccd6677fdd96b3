#pragma once

#include <juce_core/juce_core.h>

// The one way a name that came from outside the program (a file, an archive
// entry, a link, the player's typing) becomes a path. JUCE's getChildFile
// reads a leading "~" as a home folder and "a/b" or ".." as paths; these
// calls never do: the file they give lies directly inside (or, for a relative
// path, below) the folder asked for, or they give an invalid File and say why.
//
// Any thread; no file system access except where a call says so.
class ChildPath
{
public:
    // Why `name` cannot name a file inside a folder, empty when it can: it is
    // empty, ".", "..", starts with "~", holds "/", "\", NUL or another
    // control character, or is longer than the file system allows.
    static juce::String checkName (const juce::String& name);

    // The file called `name` directly inside `folder`; an invalid File when
    // checkName refuses the name (the reason goes to `error` when given).
    static juce::File make (const juce::File& folder, const juce::String& name,
                            juce::String* error = nullptr);

    // The file a relative path of names separated by "/" (an archive entry)
    // gives below `folder`, every component checked as a name; an invalid
    // File when any is refused, or when the path is absolute or empty.
    static juce::File makeRelative (const juce::File& folder, const juce::String& relativePath,
                                    juce::String* error = nullptr);

    // `name` made acceptable to make(): separators and control characters
    // become `replacement`, a leading "~" or "." is dropped, surrounding space
    // is trimmed and the name is shortened to fit; `fallback` when nothing is
    // left ("Untitled" when the fallback is no name either, except that an
    // empty fallback gives an empty result, for callers to whom no name has a
    // meaning). Callers with a cleaning rule of their own apply it first;
    // callers that add to the name afterwards leave room with `maxBytes`.
    static juce::String cleanName (const juce::String& name, const juce::String& fallback,
                                   juce::juce_wchar replacement = '_', int maxBytes = maxNameBytes);

    // The file named like `item` directly inside `folder`, for copying what a
    // folder listing found: a listed name is one component and is taken as
    // it is, a leading "~" included (never as a home folder). An invalid
    // File for no name, "." or "..".
    static juce::File sameName (const juce::File& folder, const juce::File& item);

    // The place `item` has below `from`, below `to` instead (a file copied or
    // moved between two roots); an invalid File when `item` does not lie
    // below `from`. Names are taken as they are, as in sameName.
    static juce::File samePlace (const juce::File& item, const juce::File& from, const juce::File& to);

    // A relative path that getRelativePathFrom made of a listed file, below
    // `folder`, its names taken as they are; an invalid File when it would
    // not lie below it.
    static juce::File placeBelow (const juce::File& folder, const juce::String& relativePath);

    // True when `file` lies below `folder` once symbolic links are resolved
    // on both (reads the file system).
    static bool liesWithin (const juce::File& file, const juce::File& folder);

    // The longest name, in UTF-8 bytes, that one path component may have.
    static constexpr int maxNameBytes = 255;

private:
    ChildPath() = delete;
};
