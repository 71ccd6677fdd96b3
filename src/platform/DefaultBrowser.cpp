/*
 * Finds the registered browser by trying each mimeapps list in order of precedence and taking the
 * first desktop id whose entry file is found in an applications folder. The program is then cut
 * from that entry's Exec value. Nothing is cached: the environment and the files are read again on
 * each call. A file that cannot be read counts as empty text, so the search simply moves on to the
 * next list.
 */
#include "platform/DefaultBrowser.h"
#include "platform/ChildPath.h"
#include "platform/PosixIo.h"

namespace
{
    // The limit holds for the desktop entry file as well as for the lists, as both go through
    // readSmallText.
    constexpr size_t maxListBytes = 65536;

    juce::String environment (const char* name)
    {
        return juce::SystemStats::getEnvironmentVariable (name, {});
    }

    // An absolute folder from the variable, else the fallback under the home folder.
    juce::File homeFolder (const char* variable, const char* fallback)
    {
        const auto value = environment (variable);

        if (value.startsWithChar ('/'))
            return juce::File (value);

        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (fallback);
    }

    // Splits a colon-separated variable and drops empty and relative parts:
    // "/etc/xdg:conf::/opt/xdg" gives /etc/xdg and /opt/xdg. The fallback stands in only for an
    // empty or unset variable, so a value with nothing but relative paths gives no folders.
    juce::Array<juce::File> folderList (const char* variable, const char* fallback)
    {
        auto value = environment (variable);

        if (value.isEmpty())
            value = fallback;

        juce::Array<juce::File> folders;

        for (const auto& path : juce::StringArray::fromTokens (value, ":", ""))
            if (path.startsWithChar ('/'))
                folders.add (juce::File (path));

        return folders;
    }

    juce::String readSmallText (const juce::File& file)
    {
        juce::MemoryBlock bytes;

        if (PosixIo::readRegularFile (file, maxListBytes, bytes) != PosixIo::ReadResult::ok)
            return {};

        return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
    }

    // The value of key in [section] of a desktop-style key file.
    juce::String valueInSection (const juce::String& text, const juce::String& section, const juce::String& key)
    {
        bool inSection = false;

        for (const auto& rawLine : juce::StringArray::fromLines (text))
        {
            const auto line = rawLine.trim();

            // Any other header ends the section, so the Exec of a later "[Desktop Action ...]"
            // group is not taken for the main one. The first match wins, and only the first "="
            // splits the line, so a value may contain more of them.
            if (line.startsWithChar ('['))
                inSection = line == "[" + section + "]";
            else if (inSection && line.upToFirstOccurrenceOf ("=", false, false).trim() == key)
                return line.fromFirstOccurrenceOf ("=", false, false).trim();
        }

        return {};
    }

    // The user's own folder comes first, so an entry there hides a system one with the same id.
    juce::Array<juce::File> applicationFolders()
    {
        juce::Array<juce::File> folders { homeFolder ("XDG_DATA_HOME", ".local/share").getChildFile ("applications") };

        for (const auto& folder : folderList ("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
            folders.add (folder.getChildFile ("applications"));

        return folders;
    }

    juce::File installedEntry (const juce::String& desktopId)
    {
        if (! desktopId.endsWith (".desktop") || desktopId.startsWithChar ('.'))
            return {};

        for (const auto& folder : applicationFolders())
        {
            const auto entry = ChildPath::make (folder, desktopId);

            if (entry.existsAsFile())
                return entry;
        }

        return {};
    }

    juce::Array<juce::File> mimeAppsLists()
    {
        juce::StringArray names;

        // "ubuntu:GNOME" gives ubuntu-mimeapps.list, then gnome-mimeapps.list, ahead of the plain
        // name added below. A part with a slash is skipped because it could not be a single file
        // name.
        for (const auto& desktop : juce::StringArray::fromTokens (environment ("XDG_CURRENT_DESKTOP"), ":", ""))
            if (desktop.isNotEmpty() && ! desktop.containsChar ('/'))
                names.add (desktop.toLowerCase() + "-mimeapps.list");

        names.add ("mimeapps.list");

        juce::Array<juce::File> folders { homeFolder ("XDG_CONFIG_HOME", ".config") };
        folders.addArray (folderList ("XDG_CONFIG_DIRS", "/etc/xdg"));
        folders.add (homeFolder ("XDG_DATA_HOME", ".local/share").getChildFile ("applications"));

        for (const auto& folder : folderList ("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
            folders.add (folder.getChildFile ("applications"));

        juce::Array<juce::File> lists;

        // Folders are the outer loop, so the user's plain mimeapps.list still outranks a
        // desktop-specific list in a system folder.
        for (const auto& folder : folders)
            for (const auto& name : names)
                if (const auto list = ChildPath::make (folder, name); list != juce::File())
                    lists.add (list);

        return lists;
    }
}

juce::File DefaultBrowser::findDesktopEntry()
{
    // All lists are searched for https before any is searched for http, so a system-wide https
    // default beats the user's http one.
    for (auto* scheme : { "x-scheme-handler/https", "x-scheme-handler/http" })
    {
        for (const auto& list : mimeAppsLists())
        {
            const auto ids = valueInSection (readSmallText (list), "Default Applications", scheme);

            // The value may name several ids; those not installed are passed over.
            for (const auto& id : juce::StringArray::fromTokens (ids, ";", ""))
            {
                const auto entry = installedEntry (id.trim());

                if (entry != juce::File())
                    return entry;
            }
        }
    }

    return {};
}

juce::String DefaultBrowser::findExecutable()
{
    const auto entry = findDesktopEntry();

    if (entry == juce::File())
        return {};

    return programOfExecLine (valueInSection (readSmallText (entry), "Desktop Entry", "Exec"));
}

juce::String DefaultBrowser::programOfExecLine (const juce::String& exec)
{
    // The key file's own escapes first, then the field's quoting.
    const auto value = exec.trim().replace ("\\\\", "\\");
    juce::String program;
    auto p = value.getCharPointer();

    if (*p == '"')
    {
        ++p;

        // A backslash makes the next character literal, so an escaped quote does not end the
        // field. Four backslashes in the file become two in the replace above and one here.
        while (! p.isEmpty() && *p != '"')
        {
            auto c = p.getAndAdvance();

            if (c == '\\' && ! p.isEmpty())
                c = p.getAndAdvance();

            program << juce::String::charToString (c);
        }

        // Reaching the end means the closing quote is missing, and the half-read name is
        // discarded.
        return p.isEmpty() ? juce::String() : program;
    }

    // Unquoted, the program ends at the first blank: "firefox %u" gives "firefox".
    while (! p.isEmpty() && ! juce::CharacterFunctions::isWhitespace (*p))
        program << juce::String::charToString (p.getAndAdvance());

    return program;
}
