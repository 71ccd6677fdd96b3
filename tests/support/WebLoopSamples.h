#pragma once

// Web loops as the web looper page sends them: a valid loop, its JSON text
// built key by key so that a test can change one member, and the
// tonmarr://practice/save link of any JSON text.

#include "practice/WebLoop.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace testsupport
{
    inline WebLoop sampleLoop()
    {
        WebLoop loop;
        loop.videoId = "dQw4w9WgXcQ";
        loop.title = "Black Dog";
        loop.artist = "Led Zeppelin";
        loop.loopName = "Main riff";
        loop.notes = "Watch the turnaround";
        loop.startSeconds = 12.5;
        loop.endSeconds = 30.25;
        loop.playbackRate = 0.75;
        return loop;
    }

    // The members of a JSON object as raw key and value texts, in order.
    struct JsonMembers
    {
        std::vector<std::pair<juce::String, juce::String>> members;

        // The 13 required keys of a valid loop; artist and notes empty.
        static JsonMembers minimal()
        {
            return { { { "schema", "\"tonmarr.practice.loop\"" }, { "version", "1" }, { "provider", "\"youtube\"" },
                       { "videoId", "\"dQw4w9WgXcQ\"" },
                       { "sourceUrl", "\"https://www.youtube.com/watch?v=dQw4w9WgXcQ\"" },
                       { "title", "\"Black Dog\"" }, { "artist", "\"\"" }, { "contentType", "\"song\"" },
                       { "loopName", "\"Main riff\"" }, { "notes", "\"\"" }, { "startSeconds", "12.5" },
                       { "endSeconds", "30" }, { "playbackRate", "1" } } };
        }

        // Replaces the value of the key, or adds the member when it is missing.
        JsonMembers with (const juce::String& key, const juce::String& rawValue) const
        {
            auto copy = *this;

            for (auto& m : copy.members)
            {
                if (m.first == key)
                {
                    m.second = rawValue;
                    return copy;
                }
            }

            copy.members.emplace_back (key, rawValue);
            return copy;
        }

        JsonMembers without (const juce::String& key) const
        {
            auto copy = *this;
            copy.members.erase (std::remove_if (copy.members.begin(), copy.members.end(),
                                                [&key] (const auto& m) { return m.first == key; }),
                                copy.members.end());
            return copy;
        }

        juce::String text() const
        {
            juce::StringArray parts;

            for (const auto& m : members)
                parts.add (m.first.quoted() + ":" + m.second);

            return "{" + parts.joinIntoString (",") + "}";
        }
    };

    // A JSON string literal of the text, escaping only quotes and backslashes.
    inline juce::String jsonString (const juce::String& text)
    {
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
    }

    inline juce::String base64Url (const void* data, size_t size)
    {
        return juce::Base64::toBase64 (data, size).replaceCharacter ('+', '-').replaceCharacter ('/', '_')
                   .trimCharactersAtEnd ("=");
    }

    inline juce::String linkFor (const juce::String& json)
    {
        const auto utf8 = json.toStdString();
        return "tonmarr://practice/save?data=" + base64Url (utf8.data(), utf8.size());
    }

    inline juce::String linkFor (const WebLoop& loop)
    {
        return linkFor (webLoopToJsonText (loop, false));
    }
}
