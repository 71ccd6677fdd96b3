// Web loops as the browser and the desktop hand them over: the strict JSON
// reader, the tonmarr://practice/save link and the re-read that every stored
// loop passes.

#include "FuzzInput.h"
#include "practice/WebLoop.h"

namespace
{
    bool sameLoop (const WebLoop& a, const WebLoop& b)
    {
        return a.videoId == b.videoId && a.title == b.title && a.artist == b.artist && a.contentType == b.contentType
            && a.loopName == b.loopName && a.notes == b.notes && a.entryId == b.entryId && a.catalogId == b.catalogId
            && a.startSeconds == b.startSeconds && a.endSeconds == b.endSeconds && a.playbackRate == b.playbackRate;
    }

    // A loop that reads back from its indented text reads back unchanged, from
    // its stored one-line text too, and forms a web looper address; one that
    // does not forms none. (A loop read from compact text can be too long
    // once indented: then it is refused wherever it would be stored.)
    void checkWrittenForm (const WebLoop& loop)
    {
        WebLoop reRead, oneLine;
        juce::String error;
        const bool readsBack = reReadWebLoop (loop, reRead, error);

        if (readsBack && (! sameLoop (reRead, loop)
                           || ! parseWebLoopJson (webLoopToJsonText (loop, false), oneLine, error)
                           || ! sameLoop (oneLine, loop)))
            __builtin_trap();

        if (readsBack == makeWebLooperUrl (loop).isEmpty())
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Reading writes nothing.
    const fuzzinput::OutsideWrites outside;
    const auto text = fuzzinput::text (data, size);
    isStrictJson (reinterpret_cast<const char*> (data), size);
    isValidUtf8 (data, size);

    WebLoop loop;
    juce::String error;

    if (parseWebLoopJson (text, loop, error))
        checkWrittenForm (loop);

    // The same bytes as a link's payload, and as a whole link.
    if (decodeWebLoopLink ("tonmarr://practice/save?data=" + text, loop, error))
        checkWrittenForm (loop);

    if (decodeWebLoopLink (text, loop, error))
        checkWrittenForm (loop);

    return 0;
}
