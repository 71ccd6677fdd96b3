/*
 * Turns names and relative paths into files below a given folder, by two routes. make and
 * makeRelative hold each name to checkName, and cleanName repairs a name until checkName accepts
 * it or a fallback takes over. sameName and samePlace take names as they stand and go through
 * placeBelow, which joins the path as text and then tests that the result lies below the folder.
 * These work on the path alone; liesWithin asks the disk where links lead.
 */
#include "ChildPath.h"

#include <climits>
#include <cstdlib>

namespace
{
bool isForbiddenChar (juce::juce_wchar c)
{
    return c < 0x20 || c == 0x7f || c == '/' || c == '\\';
}

// Empty when the path cannot be resolved, for instance because it does not exist; liesWithin then
// answers false.
juce::String realPathOf (const juce::File& f)
{
    char resolved[PATH_MAX];
    if (::realpath (f.getFullPathName().toRawUTF8(), resolved) != nullptr)
        return juce::String::fromUTF8 (resolved);
    return {};
}
} // namespace

juce::String ChildPath::checkName (const juce::String& name)
{
    if (name.isEmpty())
        return "The name is empty.";
    if (name == "." || name == "..")
        return "\"" + name + "\" is not a name.";
    if (name.startsWithChar ('~'))
        return "A name cannot start with \"~\".";

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (isForbiddenChar (*p))
            return "A name cannot hold \"/\", \"\\\" or control characters.";

    // The limit counts bytes, not characters: 128 letters of two bytes each make 256 and are
    // refused.
    if ((int) name.getNumBytesAsUTF8() > maxNameBytes)
        return "The name is too long.";
    return {};
}

juce::File ChildPath::make (const juce::File& folder, const juce::String& name, juce::String* error)
{
    auto why = folder == juce::File() ? juce::String ("No folder to put \"" + name + "\" in.")
                                      : checkName (name);
    if (why.isEmpty())
    {
        auto child = folder.getChildFile (name);
        // getChildFile interprets what it is given, so its answer counts only when the parent is
        // exactly the folder asked for.
        if (child.getParentDirectory() == folder)
            return child;
        why = "\"" + name + "\" does not name a file inside " + folder.getFileName() + ".";
    }

    if (error != nullptr)
        *error = why;
    return {};
}

juce::File ChildPath::makeRelative (const juce::File& folder, const juce::String& relativePath,
                                    juce::String* error)
{
    auto fail = [error] (const juce::String& why)
    {
        if (error != nullptr)
            *error = why;
        return juce::File();
    };

    if (relativePath.isEmpty())
        return fail ("The path is empty.");
    if (relativePath.startsWithChar ('/'))
        return fail ("\"" + relativePath + "\" is an absolute path.");

    auto parts = juce::StringArray::fromTokens (relativePath, "/", {});
    // A trailing separator names a folder; any other empty component is a fault.
    if (parts.size() > 1 && parts[parts.size() - 1].isEmpty())
        parts.remove (parts.size() - 1);

    auto result = folder;
    for (auto& part : parts)
    {
        juce::String why;
        // Each name is checked against the folder reached so far. "a//b" splits into "a", "" and
        // "b" and fails at the empty name; ".." fails at its own turn.
        result = make (result, part, &why);
        if (result == juce::File())
            return fail ("\"" + relativePath + "\": " + why);
    }

    if (! result.isAChildOf (folder))
        return fail ("\"" + relativePath + "\" leaves its folder.");
    return result;
}

juce::String ChildPath::cleanName (const juce::String& name, const juce::String& fallback,
                                   juce::juce_wchar replacement, int maxBytes)
{
    juce::String out;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        out << (isForbiddenChar (*p) ? replacement : *p);

    out = out.trim();
    // Dropping one character can bare another, so this repeats: "../x" has become ".._x" above and
    // ends as "_x".
    while (out.startsWithChar ('~') || out.startsWithChar ('.'))
        out = out.substring (1).trimStart();

    // Shorten by whole characters until the UTF-8 form fits.
    while ((int) out.getNumBytesAsUTF8() > juce::jmin (maxBytes, (int) maxNameBytes))
        out = out.dropLastCharacters (1);
    // The cut may have fallen just after a space.
    out = out.trimEnd();

    // Checked again because the steps above can leave nothing, and the caller's replacement may
    // itself be a forbidden character.
    if (checkName (out).isNotEmpty())
        return fallback.isEmpty() || checkName (fallback).isEmpty() ? fallback : juce::String ("Untitled");
    return out;
}

juce::File ChildPath::sameName (const juce::File& folder, const juce::File& item)
{
    const auto name = item.getFileName();

    // Unlike checkName this lets a backslash or a leading "~" pass, since a listed file may really
    // be called that. An empty name is refused in placeBelow.
    if (name == "." || name == ".." || name.containsChar ('/'))
        return {};

    return placeBelow (folder, name);
}

juce::File ChildPath::samePlace (const juce::File& item, const juce::File& from, const juce::File& to)
{
    return item.isAChildOf (from) ? placeBelow (to, item.getRelativePathFrom (from)) : juce::File();
}

juce::File ChildPath::placeBelow (const juce::File& folder, const juce::String& relativePath)
{
    if (folder == juce::File() || relativePath.isEmpty())
        return {};

    // An absolute path is taken literally: "~" is special only at its start.
    const juce::File place (folder.getFullPathName() + "/" + relativePath);
    return place.isAChildOf (folder) ? place : juce::File();
}

bool ChildPath::liesWithin (const juce::File& file, const juce::File& folder)
{
    auto base = realPathOf (folder);
    if (base.isEmpty())
        return false;

    // A file that does not exist yet lies where its nearest existing parent does.
    auto existing = file;
    juce::String tail;
    // Stops at the root at the latest, which is its own parent. With only /a existing, /a/b/c
    // leaves existing at /a and tail as "/b/c".
    while (! existing.exists() && existing.getParentDirectory() != existing)
    {
        tail = "/" + existing.getFileName() + tail;
        existing = existing.getParentDirectory();
    }

    auto real = realPathOf (existing);
    if (real.isEmpty())
        return false;
    real += tail;
    // The added separator keeps "/data/kit2" from counting as inside "/data/kit". The folder
    // itself does not lie within itself.
    return real.startsWith (base.endsWithChar ('/') ? base : base + "/");
}
