/*
 * Collects the activity note and four context sections and publishes them as finished text for
 * reports. Paths pass through hideUserProfilePath on the way in, because the crash path reads the
 * published text as it stands and cannot clean it there. Each change to a section rebuilds the
 * whole context text from the strings kept in sections. describeSystem only composes a text; its
 * caller hands it to setContext.
 */
#include "app/ReportContext.h"
#include "app/AppLog.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

ReportContext& ReportContext::instance()
{
    static ReportContext context;
    return context;
}

void ReportContext::setActivity (const juce::String& text)
{
    activity.publish (AppLog::instance().hideUserProfilePath (text));
}

// An index outside 0 to 3 is ignored, and an empty text removes its section. The sections are
// plain strings without a lock, so calls must not overlap.
void ReportContext::setContext (int index, const juce::String& text)
{
    // Checked before sections is touched, so the strings keep matching the text that was frozen.
    if (context.isFrozen (LockFreeText<contextBytes>::crashFrozen) || index < 0 || index > 3)
        return;

    sections[index] = AppLog::instance().hideUserProfilePath (text.trim());

    static const char* const names[] = { "SYSTEM", "SESSION", "AUDIO", "PLUGINS" };
    juce::String joined;

    // Sections appear in index order whatever order they were set in: with only 2 and 0 set, the
    // text holds SYSTEM and then AUDIO.
    for (int i = 0; i < 4; ++i)
        if (sections[i].isNotEmpty())
            joined << "== " << names[i] << " ==\r\n" << sections[i] << "\r\n\r\n";

    context.publish (joined);
}

juce::String ReportContext::describeSystem (const juce::String& appName, const juce::String& version)
{
    juce::StringArray lines;
    lines.add ("App: " + appName + " " + version + " (Release build)");

    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    lines.add ("Executable: " + exe.getFileName() + ", built "
               + exe.getLastModificationTime().formatted ("%Y-%m-%d %H:%M:%S")
               + ", " + juce::String (exe.getSize()) + " bytes");
    lines.add ("JUCE: " + juce::SystemStats::getJUCEVersion());
    lines.add ("OS: " + juce::SystemStats::getOperatingSystemName()
               + (juce::SystemStats::isOperatingSystem64Bit() ? " (64-bit)" : " (32-bit)"));
    lines.add ("CPU: " + juce::SystemStats::getCpuModel().trim() + ", "
               + juce::String (juce::SystemStats::getNumPhysicalCpus()) + " cores / "
               + juce::String (juce::SystemStats::getNumCpus()) + " threads, "
               + juce::String (juce::SystemStats::getCpuSpeedInMegahertz()) + " MHz");
    lines.add ("Memory: " + juce::String (juce::SystemStats::getMemorySizeInMegabytes()) + " MB");
    lines.add ("Language: " + juce::SystemStats::getUserLanguage() + "-" + juce::SystemStats::getUserRegion());
    lines.add ("Started: " + juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H:%M:%S"));

    // Desktop needs the message manager, so a process without one simply gets no display line. The
    // scale is a factor: 1.5 is shown as 150%.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        if (const auto* primary = displays.getPrimaryDisplay())
            lines.add ("Display: " + juce::String (primary->totalArea.getWidth()) + " x "
                       + juce::String (primary->totalArea.getHeight()) + " at "
                       + juce::String (juce::roundToInt (primary->scale * 100.0)) + "% ("
                       + juce::String (displays.displays.size()) + " display(s))");
    }

    return lines.joinIntoString ("\r\n");
}
