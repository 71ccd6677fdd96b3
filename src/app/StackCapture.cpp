/*
 * Walks a stack with libunwind into fixed arrays, which write later prints through raw descriptor
 * output. The two halves meet in count: capture sets it to 0 first and to the number of frames
 * only when the walk is over, so a write in between prints no half-filled frame. Without the
 * libunwind header a capture leaves it at 0.
 */
#include "app/StackCapture.h"
#include "app/ModuleMap.h"
#include "app/RawText.h"

#if __has_include (<libunwind.h>)
 #define UNW_LOCAL_ONLY
 #include <libunwind.h>
 #define TONMARR_HAS_UNWIND 1
#else
 #define TONMARR_HAS_UNWIND 0
#endif

void StackCapture::capture (void* context, bool signalFrame) noexcept
{
    count = 0;
   #if TONMARR_HAS_UNWIND
    unw_cursor_t cursor;
    auto* unwindContext = static_cast<unw_context_t*> (context);

    if ((signalFrame ? unw_init_local2 (&cursor, unwindContext, UNW_INIT_SIGNAL_FRAME)
                     : unw_init_local (&cursor, unwindContext)) < 0)
        return;

    int n = 0;
    do
    {
        unw_word_t ip = 0;
        if (unw_get_reg (&cursor, UNW_REG_IP, &ip) < 0 || ip == 0)
            break;

        frames[n] = (uintptr_t) ip;
        unw_word_t offset = 0;
        // UNW_ENOMEM means the name was cut to fit the buffer, and the cut name is kept. After
        // other failures an empty name makes write leave out the function part.
        const auto result = unw_get_proc_name (&cursor, names[n], frameNameBytes, &offset);
        if (result != 0 && result != -UNW_ENOMEM)
            names[n][0] = 0;
        nameOffsets[n] = (uintptr_t) offset;
        ++n;
    }
    while (n < maxFrames && unw_step (&cursor) > 0);

    count = n;
   #else
    (void) context;
    (void) signalFrame;
   #endif
}

void StackCapture::captureOwn() noexcept
{
   #if TONMARR_HAS_UNWIND
    unw_context_t context;
    // The context describes this very call, so it has to be used before the function returns.
    unw_getcontext (&context);
    capture (&context, false);
   #else
    count = 0;
   #endif
}

void StackCapture::write (int fd, const ModuleMap& modules, bool withAbsoluteAddresses) const noexcept
{
    for (int i = 0; i < count && i < maxFrames; ++i)
    {
        RawText::writeDecimal (fd, (uint64_t) i, 2);
        RawText::writeText (fd, "  ");
        modules.writeAddress (fd, frames[i]);

        if (withAbsoluteAddresses)
        {
            RawText::writeText (fd, "  ");
            RawText::writeHex (fd, frames[i], 16);
        }

        if (names[i][0] != 0)
        {
            RawText::writeText (fd, "  ");
            RawText::writeText (fd, names[i]);
            RawText::writeText (fd, " + ");
            RawText::writeDecimal (fd, nameOffsets[i], 1);
        }

        RawText::writeNewLine (fd);
    }
}
