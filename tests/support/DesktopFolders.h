#pragma once

// Private freedesktop folders for the object's lifetime: XDG_CONFIG_HOME,
// XDG_CONFIG_DIRS, XDG_DATA_HOME and XDG_DATA_DIRS point into one temporary
// folder, with helpers to install desktop entries and mimeapps.list defaults.

#include "support/TestSupport.h"

#include <memory>
#include <vector>

namespace testsupport
{
    struct DesktopFolders
    {
        DesktopFolders()
        {
            for (auto [name, folder] : { std::pair { "XDG_CONFIG_HOME", "config" }, std::pair { "XDG_CONFIG_DIRS", "etc-xdg" },
                                         std::pair { "XDG_DATA_HOME", "data" }, std::pair { "XDG_DATA_DIRS", "usr-share" } })
                variables.push_back (std::make_unique<ScopedEnv> (name, (temp / folder).getFullPathName()));

            variables.push_back (std::make_unique<ScopedEnv> ("XDG_CURRENT_DESKTOP", "Test:Other"));
        }

        // An application entry in the data folder ("data" or "usr-share").
        juce::File addEntry (const juce::String& desktopId, const juce::String& exec, const char* dataFolder = "usr-share")
        {
            const auto entry = temp / (juce::String (dataFolder) + "/applications/" + desktopId);
            entry.getParentDirectory().createDirectory();
            entry.replaceWithText ("[Desktop Entry]\nType=Application\nName=" + desktopId + "\nExec=" + exec + "\n");
            return entry;
        }

        // A mimeapps.list (e.g. "config/mimeapps.list") naming the defaults.
        void addDefaults (const juce::String& relativePath, const juce::String& lines)
        {
            const auto list = temp / relativePath;
            list.getParentDirectory().createDirectory();
            list.replaceWithText ("[Added Associations]\nx-scheme-handler/https=ignored.desktop;\n\n"
                                  "[Default Applications]\n" + lines + "\n");
        }

        TempFolder temp;
        std::vector<std::unique_ptr<ScopedEnv>> variables;
    };
}
