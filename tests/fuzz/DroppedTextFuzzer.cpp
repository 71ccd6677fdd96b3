// Text dropped on the Practice view from a browser or another program: the
// link found in it, and that link as it would be stored.

#include "FuzzInput.h"
#include "practice/BrowserWindow.h"
#include "practice/DroppedLinks.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = fuzzinput::text (data, size);
    const auto link = DroppedLinks::extractWebLink (text);
    const auto stored = DroppedLinks::checkedLink (link);

    if (stored.isNotEmpty() && ! isWebPageAddress (stored))
        __builtin_trap();

    DroppedLinks::bareDomainToLink (text);
    return 0;
}
