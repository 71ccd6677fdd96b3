/*
 * Provokes real faults and checks that a guard turns each into a return value instead of the end
 * of the process. FaultGuard::call gives 0 when the body returns, the signal number when it
 * faults, and a value of its own for a C++ exception. The tests cover nesting, the signal stack
 * each thread needs to survive a stack overflow, the floating-point mode, and a plugin that
 * crashes in the middle of playing. The death tests run in child processes, because there the
 * fault is meant to end the process.
 */
#include "platform/FaultGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <xmmintrin.h>

namespace
{
    // Volatile keeps the compiler from working out the division or the endless recursion in
    // advance and removing the fault.
    volatile int zero = 0;
    volatile int numerator = 12345;
    volatile bool keepGoing = true;

    // Each call uses at least 512 bytes of stack. The addition after the recursive call keeps it
    // from becoming a loop, which would never run out of stack.
    [[gnu::noinline]] int recurseForever (int depth)
    {
        volatile char pad[512];
        pad[0] = (char) depth;

        if (keepGoing)
            return recurseForever (depth + 1) + pad[0];

        return pad[0];
    }

    void writeThroughNull()   { volatile int* nowhere = nullptr; *nowhere = 1; }
    void divideByZero()       { volatile int result = numerator / zero; (void) result; }
    // On x86 this is an invalid instruction, hence SIGILL.
    void illegalInstruction() { __builtin_trap(); }
    void overflowTheStack()   { recurseForever (0); }

    // Reads a mapped page that lies past the end of its (empty) file.
    void readBeyondMappedFile()
    {
        // The temporary file has no bytes, so mapping a page of it succeeds but touching that page
        // raises SIGBUS and not SIGSEGV.
        FILE* file = std::tmpfile();
        auto* page = static_cast<volatile char*> (mmap (nullptr, 4096, PROT_READ, MAP_SHARED, fileno (file), 0));
        volatile char c = page[0];
        (void) c;
    }

    struct FaultCase { const char* name; std::function<void()> body; int expected; };
}

TEST (FaultGuardTest, EachFaultComesBackAsItsSignal)
{
    const FaultCase cases[] = {
        { "returns",         [] {},                                  0 },
        { "null write",      writeThroughNull,                       SIGSEGV },
        { "divide by zero",  divideByZero,                           SIGFPE },
        { "trap",            illegalInstruction,                     SIGILL },
        { "past the file",   readBeyondMappedFile,                   SIGBUS },
        { "stack overflow",  overflowTheStack,                       SIGSEGV },
        { "throws",          [] { throw std::runtime_error ("x"); }, FaultGuard::cxxException },
    };

    // Twice, so that a guard still works after a fault has been caught.
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases)
            EXPECT_EQ (FaultGuard::call (c.body), c.expected) << c.name;

    EXPECT_FALSE (FaultGuard::isInsideGuard());
}

TEST (FaultGuardTest, NestedGuardsReturnToTheInnermost)
{
    // A value that no guard returns, so the test notices if the inner call never gave a result.
    int inner = -100;
    bool outerWentOn = false;

    const int outer = FaultGuard::call ([&]
    {
        inner = FaultGuard::call (writeThroughNull);
        // Runs after the inner fault: true means that only the inner guard was left and the outer
        // one still protects this code.
        outerWentOn = FaultGuard::isInsideGuard();
    });

    EXPECT_EQ (inner, SIGSEGV);
    EXPECT_TRUE (outerWentOn);
    EXPECT_EQ (outer, 0);
    EXPECT_FALSE (FaultGuard::isInsideGuard());
}

TEST (FaultGuardTest, OtherThreadsGetTheirOwnStackAndFrames)
{
    int overflow = 0, segv = 0;

    // An alternate signal stack belongs to one thread, so the main thread's does not help here.
    // The overflow comes first because its handler cannot run on the used-up stack.
    std::thread worker ([&]
    {
        overflow = FaultGuard::call (overflowTheStack);
        segv = FaultGuard::call (writeThroughNull);
    });
    worker.join();

    EXPECT_EQ (overflow, SIGSEGV);
    EXPECT_EQ (segv, SIGSEGV);
}

TEST (FaultGuardTest, AThreadTakesTheStackMadeReadyForIt)
{
    // Made here, for a thread that must not make its own (an audio callback's).
    ASSERT_TRUE (FaultGuard::reserveThreadStack());
    EXPECT_EQ (FaultGuard::getNumReservedStacks(), 1);

    int overflow = 0, readyWhileRunning = -1;
    bool hadNoStack = false;

    std::thread callbackThread ([&]
    {
        stack_t before {};
        // With a null first argument sigaltstack only reports the current state; SS_DISABLE means
        // that this thread has no alternate stack yet.
        hadNoStack = sigaltstack (nullptr, &before) == 0 && (before.ss_flags & SS_DISABLE) != 0;
        overflow = FaultGuard::call (overflowTheStack);
        readyWhileRunning = FaultGuard::getNumReservedStacks();
    });
    callbackThread.join();

    EXPECT_TRUE (hadNoStack);
    EXPECT_EQ (overflow, SIGSEGV);          // caught on the stack it took
    EXPECT_EQ (readyWhileRunning, 0);       // taken, not made anew
    EXPECT_EQ (FaultGuard::getNumReservedStacks(), 1);   // back when the thread ended
}

TEST (FaultGuardTest, ACaughtFaultLeavesTheCallersFloatingPointModeAsItWas)
{
    // Flush-to-zero and denormals-are-zero, as the audio callback sets them.
    const auto saved = _mm_getcsr();
    // 0x8000 is flush-to-zero and 0x0040 denormals-are-zero in the SSE control register.
    const auto callerMode = saved | 0x8040u;
    _mm_setcsr (callerMode);

    // 0x6000 sets both rounding bits, which means rounding toward zero. The body changes the mode
    // and then fails, so the guard has to put it back.
    const FaultCase cases[] = {
        { "fault",                        writeThroughNull, SIGSEGV },
        { "fault after a rounding change", [] { _mm_setcsr (_mm_getcsr() | 0x6000u); writeThroughNull(); }, SIGSEGV },
        { "throw after a rounding change", [] { _mm_setcsr (_mm_getcsr() | 0x6000u); throw std::runtime_error ("x"); },
          FaultGuard::cxxException },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (FaultGuard::call (c.body), c.expected) << c.name;
        EXPECT_EQ (_mm_getcsr(), callerMode) << c.name;
        // Keeps a mode that one case left wrong from failing the next case too.
        _mm_setcsr (callerMode);
    }

    _mm_setcsr (saved);
}

TEST (FaultGuardTest, ACrashingPluginLeavesTheProcessAndOtherPluginsRunning)
{
    // Set before the plugin is loaded; the crash is expected in the third block.
    testsupport::ScopedEnv crashAt ("TONMARR_FIXTURE_CRASH_AT", "3");
    auto crashing = testsupport::loadPlugin (testsupport::fixture ("TonmarrTestCrash"));
    auto healthy = testsupport::loadPlugin (testsupport::fixture ("TonmarrTestGain"));
    ASSERT_NE (crashing, nullptr);
    ASSERT_NE (healthy, nullptr);

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    bool crashed = false;
    int crashedAtBlock = 0;

    for (int block = 1; block <= 6; ++block)
    {
        // After its crash the plugin is not called again, while the healthy one goes on through
        // all six blocks.
        if (! crashed)
        {
            buffer.clear();
            const int result = FaultGuard::call ([&] { crashing->processBlock (buffer, midi); });

            if (result != 0)
            {
                EXPECT_EQ (result, SIGSEGV);
                crashed = true;
                crashedAtBlock = block;
            }
        }

        // Filled anew for each block, since the crashing plugin may have left anything in the
        // shared buffer. The healthy plugin halves 1.0 to 0.5, and the last sample of the second
        // channel shows that it got through the whole block.
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, 128);

        ASSERT_EQ (FaultGuard::call ([&] { healthy->processBlock (buffer, midi); }), 0);
        EXPECT_FLOAT_EQ (buffer.getSample (1, 127), 0.5f) << "block " << block;
    }

    EXPECT_TRUE (crashed);
    EXPECT_EQ (crashedAtBlock, 3);

    // Never touched again: not released, not deleted.
    crashing.release();
}

namespace
{
    // Uses only write and _exit, which are allowed inside a signal handler. Exit code 42 tells
    // this way out from the 1 that the test uses for a failed guard.
    void previousHandler (int)
    {
        const char text[] = "previous handler ran\n";
        [[maybe_unused]] auto written = write (STDERR_FILENO, text, sizeof (text) - 1);
        _exit (42);
    }
}

TEST (FaultGuardDeathTest, AFaultOutsideAGuardReachesTheHandlerBeforeOurs)
{
    // This style starts the test program afresh for the child, so handlers installed by earlier
    // tests are not carried over.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // The other handler must be set before installHandlers, which can only pass faults on to what
    // it finds there. The guarded fault comes first to show that our handler is active, and only
    // the second one may reach the other handler.
    EXPECT_EXIT ({
        std::signal (SIGSEGV, previousHandler);
        FaultGuard::installHandlers();

        if (FaultGuard::call (writeThroughNull) != SIGSEGV)
            _exit (1);

        writeThroughNull();
    }, testing::ExitedWithCode (42), "previous handler ran");
}

TEST (FaultGuardDeathTest, WithNoHandlerBeforeOursAFaultOutsideEndsTheProcess)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // The process must die of SIGFPE itself; leaving through an ordinary exit code would fail the
    // test.
    EXPECT_EXIT ({
        std::signal (SIGFPE, SIG_DFL);
        FaultGuard::installHandlers();

        if (FaultGuard::call (divideByZero) != SIGFPE)
            _exit (1);

        divideByZero();
    }, testing::KilledBySignal (SIGFPE), "");
}
