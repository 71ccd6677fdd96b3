#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>

// A callback member for one owner, like JUCE's onClick: a std::function
// that may be set once. Setting a hook that is already set replaces
// another party's callback without a word, the fault a listener list
// exists for, so it is reported: an assertion in debug builds, and the
// handler a test installs (the tests fail on it). Clearing (nullptr) and
// setting after a clear are always fine; replace() is the deliberate
// replacement (a test's spy, a chain that calls the one it replaced).
//
// Reads and calls like the std::function it holds, and converts to it.
// Any thread that may call the std::function; set on the thread that owns
// the object.
namespace HookClash
{
    using Handler = void (*) (const std::type_info& signature);

    inline std::atomic<Handler>& handler() noexcept
    {
        static std::atomic<Handler> installed { nullptr };
        return installed;
    }

    // Installed once, before any hook is set (a test program's main).
    inline void setHandler (Handler h) noexcept        { handler() = h; }

    inline void report (const std::type_info& signature)
    {
        if (auto h = handler().load())
            h (signature);

        jassertfalse;
    }
}

template <typename Signature>
class Hook;

template <typename Result, typename... Args>
class Hook<Result (Args...)>
{
public:
    using Function = std::function<Result (Args...)>;

    Hook() = default;
    Hook (std::nullptr_t) noexcept {}
    Hook (const Hook&) = default;
    Hook (Hook&&) noexcept = default;

    template <typename Callable,
              typename = std::enable_if_t<! std::is_same_v<std::decay_t<Callable>, Hook>
                                          && std::is_constructible_v<Function, Callable&&>>>
    Hook (Callable&& callable) : function (std::forward<Callable> (callable)) {}

    Hook& operator= (std::nullptr_t) noexcept         { function = nullptr; return *this; }
    Hook& operator= (const Hook& other)               { set (other.function); return *this; }
    Hook& operator= (Hook&& other)                    { set (std::move (other.function)); return *this; }

    template <typename Callable,
              typename = std::enable_if_t<! std::is_same_v<std::decay_t<Callable>, Hook>
                                          && std::is_constructible_v<Function, Callable&&>>>
    Hook& operator= (Callable&& callable)
    {
        set (Function (std::forward<Callable> (callable)));
        return *this;
    }

    // Replaces whatever is set, on purpose.
    void replace (Function newFunction)               { function = std::move (newFunction); }

    Result operator() (Args... args) const            { return function (std::forward<Args> (args)...); }
    explicit operator bool() const noexcept           { return function != nullptr; }
    operator const Function&() const noexcept         { return function; }
    const Function& get() const noexcept              { return function; }

    friend bool operator== (const Hook& h, std::nullptr_t) noexcept   { return h.function == nullptr; }
    friend bool operator== (std::nullptr_t, const Hook& h) noexcept   { return h.function == nullptr; }
    friend bool operator!= (const Hook& h, std::nullptr_t) noexcept   { return h.function != nullptr; }
    friend bool operator!= (std::nullptr_t, const Hook& h) noexcept   { return h.function != nullptr; }

private:
    void set (Function newFunction)
    {
        if (function != nullptr && newFunction != nullptr)
            HookClash::report (typeid (Result (Args...)));

        function = std::move (newFunction);
    }

    Function function;
};
