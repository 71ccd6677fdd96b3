#include "ui/WindowChrome.h"
#include "platform/WindowManager.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"

#include <vector>

namespace
{
    using SafeComponent = juce::Component::SafePointer<juce::Component>;

    // The drags of a window without the native title bar: on the title bar it
    // moves the window, on the resize border (of a resizable window) it sizes
    // it. Both go to the window manager when one runs, else the window moves
    // and sizes itself as JUCE would. Lives as long as its window.
    class ChromeDragger : private juce::MouseListener, private juce::ComponentListener
    {
    public:
        static void attach (juce::Component& window)
        {
            for (auto* d : all())
                if (&d->window == &window)
                    return d->hookBorder();

            new ChromeDragger (window);
        }

    private:
        explicit ChromeDragger (juce::Component& w) : window (w)
        {
            all().push_back (this);
            window.addMouseListener (this, false);
            window.addComponentListener (this);
            hookBorder();
        }

        ~ChromeDragger() override
        {
            if (border != nullptr)
                border->removeMouseListener (this);
            window.removeMouseListener (this);
            window.removeComponentListener (this);
            all().erase (std::find (all().begin(), all().end(), this));
        }

        static std::vector<ChromeDragger*>& all()
        {
            static std::vector<ChromeDragger*> draggers;
            return draggers;
        }

        void componentBeingDeleted (juce::Component&) override   { delete this; }
        void componentChildrenChanged (juce::Component&) override { hookBorder(); }

        // JUCE makes a new border whenever the window's resizability changes.
        void hookBorder()
        {
            juce::Component* found = nullptr;
            for (auto* child : window.getChildren())
                if (dynamic_cast<juce::ResizableBorderComponent*> (child) != nullptr)
                    found = child;

            if (found == border.getComponent())
                return;

            if (border != nullptr)
                border->removeMouseListener (this);
            border = found;
            if (border != nullptr)
                border->addMouseListener (this, false);
        }

        juce::DocumentWindow* documentWindow() const
        {
            auto* dw = dynamic_cast<juce::DocumentWindow*> (&window);
            return dw != nullptr && ! dw->isUsingNativeTitleBar() && ! dw->isFullScreen() && ! dw->isKioskMode() ? dw : nullptr;
        }

        static WindowManager::Drag dragFor (juce::ResizableBorderComponent::Zone zone)
        {
            using Zone = juce::ResizableBorderComponent::Zone;
            const auto z = zone.getZoneFlags();
            const bool top = (z & Zone::top) != 0, bottom = (z & Zone::bottom) != 0;
            const bool left = (z & Zone::left) != 0, right = (z & Zone::right) != 0;

            if (top && left)     return WindowManager::Drag::topLeft;
            if (top && right)    return WindowManager::Drag::topRight;
            if (bottom && left)  return WindowManager::Drag::bottomLeft;
            if (bottom && right) return WindowManager::Drag::bottomRight;
            if (top)             return WindowManager::Drag::top;
            if (bottom)          return WindowManager::Drag::bottom;
            if (left)            return WindowManager::Drag::left;
            return WindowManager::Drag::right;
        }

        void mouseDown (const juce::MouseEvent& e) override
        {
            titleDrag = false;
            handedOver = false;

            auto* dw = documentWindow();
            if (dw == nullptr || ! e.mods.isLeftButtonDown())
                return;

            if (e.eventComponent == border.getComponent())
            {
                // The border has recorded where it started; the window manager takes it from here.
                const auto zone = juce::ResizableBorderComponent::Zone::fromPositionOnBorder (
                    border->getLocalBounds(), dw->getBorderThickness(), e.getPosition());
                if (zone.getZoneFlags() != 0)
                    WindowManager::beginDrag (window, dragFor (zone), e.getMouseDownScreenPosition());
                return;
            }

            if (e.eventComponent == &window && dw->getTitleBarArea().contains (e.getPosition()))
            {
                titleDrag = true;
                dragger.startDraggingComponent (&window, e);
            }
        }

        void mouseDrag (const juce::MouseEvent& e) override
        {
            if (! titleDrag || e.eventComponent != &window)
                return;

            // Small jitters of a click, or the second click of a double-click, move nothing.
            if (! handedOver && e.getDistanceFromDragStart() < 3)
                return;

            if (! handedOver)
            {
                handedOver = true;
                if (WindowManager::beginDrag (window, WindowManager::Drag::move, e.getMouseDownScreenPosition()))
                {
                    titleDrag = false;
                    return;
                }
            }

            auto* rw = dynamic_cast<juce::ResizableWindow*> (&window);
            dragger.dragComponent (&window, e, rw != nullptr ? rw->getConstrainer() : nullptr);
        }

        void mouseUp (const juce::MouseEvent&) override
        {
            titleDrag = false;
            handedOver = false;
        }

        juce::Component& window;
        SafeComponent border;
        juce::ComponentDragger dragger;
        bool titleDrag = false, handedOver = false;
    };

    struct MaximiseHandler
    {
        SafeComponent window;
        std::function<void()> run;
    };

    std::vector<MaximiseHandler>& maximiseHandlers()
    {
        static std::vector<MaximiseHandler> handlers;
        // Windows that are gone leave no handler behind.
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [] (auto& h) { return h.window == nullptr; }),
                        handlers.end());
        return handlers;
    }

    int resizeDepth = 0;
}

void WindowChrome::styleTopLevelWindow (juce::Component& window)
{
    window.setOpaque (true);
    if (! window.isOnDesktop())
        return;

    if (auto* rw = dynamic_cast<juce::ResizableWindow*> (&window))
        rw->setDraggable (false);

    ChromeDragger::attach (window);
    WindowManager::reapplyAlwaysOnTop (window);
}

void WindowChrome::setMaximiseHandler (juce::Component& window, std::function<void()> handler)
{
    if (! window.isOnDesktop())
        return;

    auto& handlers = maximiseHandlers();
    for (auto& h : handlers)
        if (h.window == &window)
            return void (h.run = std::move (handler));

    handlers.push_back ({ &window, std::move (handler) });
}

bool WindowChrome::requestMaximise (juce::Component& window)
{
    static juce::Time lastAccepted;

    std::function<void()> run;
    for (auto& h : maximiseHandlers())
        if (h.window == &window)
            run = h.run;

    if (run == nullptr)
        return false;

    // One action for a fast series of clicks, whichever window they reach. A
    // series is judged by when its clicks came, not by when they are handled,
    // so a busy message thread does not split it; a request that no new click
    // made (a key, the program) counts from now.
    const auto now = juce::Time::getCurrentTime();
    auto when = juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime();
    if (when > now || when < now - juce::RelativeTime::seconds (2.0) || when <= lastAccepted)
        when = now;

    const auto sinceLast = (when - lastAccepted).inMilliseconds();
    if (sinceLast >= 0 && sinceLast < juce::MouseEvent::getDoubleClickTimeout())
        return false;

    lastAccepted = when;
    juce::MessageManager::callAsync ([safe = SafeComponent (&window), run]
    {
        if (safe != nullptr)
            run();
    });
    return true;
}

void WindowChrome::beginWindowResize (juce::Component&)
{
    ++resizeDepth;
}

void WindowChrome::endWindowResize (juce::Component& window)
{
    if (resizeDepth > 0)
        --resizeDepth;

    // The new size shows its finished content at once, not a frame later.
    if (auto* peer = window.isOnDesktop() ? window.getPeer() : nullptr)
        peer->performAnyPendingRepaintsNow();
}

int WindowChrome::getResizeDepth() noexcept
{
    return resizeDepth;
}

void WindowChrome::bringWindowToFront (juce::Component& window)
{
    // Asking the window manager to activate the window also restores it from minimised.
    window.setVisible (true);
    window.toFront (true);
}

void WindowChrome::drawTitleBar (juce::Graphics& g, juce::DocumentWindow& window, int width, int height, const juce::Image* icon)
{
    g.setColour (Palette::titleBar);
    g.fillRect (0, 0, width, height);

    const bool active = window.isActiveWindow();
    int x0 = 12;

    if (icon != nullptr && icon->isValid())
    {
        g.setOpacity (active ? 1.0f : 0.6f);
        g.drawImage (*icon, juce::Rectangle<float> (12.0f, (float) (height - 18) / 2.0f, 18.0f, 18.0f),
                     juce::RectanglePlacement::centred);
        g.setOpacity (1.0f);
        x0 = 40;
    }

    // The product name reads TON in the text colour and MARR in the accent; other titles are one run.
    const auto title = window.getName().toUpperCase();
    const bool product = title == "TONMARR";
    const auto first = product ? juce::String ("TON") : title;
    const auto second = product ? juce::String ("MARR") : juce::String();

    const auto font = headingFont (13.0f, juce::Font::bold);
    const int box = juce::jmax (width - x0 - 138, 0);
    const int firstWidth = juce::roundToInt (font.getStringWidthFloat (first));

    g.setFont (font);
    g.setColour (active ? Palette::textPrimary : Palette::textSecondary);
    g.drawText (first, x0, 0, box, height, juce::Justification::centredLeft, true);

    if (second.isNotEmpty())
    {
        g.setColour (active ? Palette::accent : Palette::textSecondary);
        g.drawText (second, x0 + firstWidth, 0, juce::jmax (box - firstWidth, 0), height, juce::Justification::centredLeft, true);
    }
}
