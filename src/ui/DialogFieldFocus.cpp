#include "ui/DialogFieldFocus.h"
#include <utility>

namespace
{
    const juce::Identifier focusProperty ("tonmarrDialogFieldFocus");

    // Owned by the alert's properties; lets go of the alert when it is deleted.
    class FieldFocus : public juce::ReferenceCountedObject,
                       private juce::ComponentListener,
                       private juce::FocusChangeListener,
                       private juce::KeyListener,
                       private juce::MouseListener
    {
    public:
        explicit FieldFocus (juce::AlertWindow& a) : alert (&a)
        {
            a.addComponentListener (this);
            a.addKeyListener (this);
            a.addMouseListener (this, true);
            juce::Desktop::getInstance().addFocusChangeListener (this);
        }

        ~FieldFocus() override   { detach(); }

        void setField (juce::TextEditor& f)
        {
            field = &f;
            settled = forwarded = chosen = false;

            // The notice of the proposal's text, still on its way, would put
            // the proposal back over keys typed before it arrives: it is
            // delivered now, while the text is still the proposal.
            f.getTextValue().getValueSource().sendChangeMessage (true);
            take();
        }

        bool hasField() const noexcept   { return field != nullptr; }

    private:
        void take()
        {
            // Not while another dialog sits over this one.
            if (field == nullptr || ! field->isShowing() || alert == nullptr
                || alert->isCurrentlyBlockedByAnotherModalComponent())
                return;

            field->grabKeyboardFocus();
            settled = field->hasKeyboardFocus (false);
        }

        void detach()
        {
            if (alert == nullptr)
                return;

            juce::Desktop::getInstance().removeFocusChangeListener (this);
            alert->removeMouseListener (this);
            alert->removeKeyListener (this);
            alert->removeComponentListener (this);
            alert = nullptr;
        }

        // Mapped: the window can take the focus now.
        void componentBroughtToFront (juce::Component&) override
        {
            if (! settled)
                take();
        }

        void componentBeingDeleted (juce::Component&) override   { detach(); }

        void globalFocusChanged (juce::Component* focused) override
        {
            if (alert == nullptr || field == nullptr || settled)
                return;

            if (focused == field.getComponent())
                settled = true;
            else if (focused == alert || (focused != nullptr && alert->isParentOf (focused)))
                take();
        }

        void mouseDown (const juce::MouseEvent&) override   { settled = chosen = true; }

        bool keyPressed (const juce::KeyPress& key, juce::Component*) override
        {
            if (chosen || alert == nullptr || field == nullptr || field->hasKeyboardFocus (false))
                return false;

            // Once the field had the focus, keys still come here when the
            // focus left the alert for the window it blocks (the main window
            // taking the X focus back for a moment): they stay the field's.
            if (settled && alert->hasKeyboardFocus (true))
                return false;

            if (key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::escapeKey)
                || key.isKeyCode (juce::KeyPress::tabKey))
                return false;

            for (auto* child : alert->getChildren())
                if (auto* button = dynamic_cast<juce::Button*> (child))
                    if (button->isRegisteredForShortcut (key))
                        return false;

            // The first key replaces the text, as the focus would have let
            // it; the focus that comes later keeps what was typed.
            if (! std::exchange (forwarded, true) && ! settled)
                field->selectAll();

            field->setSelectAllWhenFocused (false);

            take();
            return field->keyPressed (key);
        }

        juce::Component* alert = nullptr;
        juce::Component::SafePointer<juce::TextEditor> field;
        bool settled = false, forwarded = false, chosen = false;
    };

    FieldFocus& focusOf (juce::AlertWindow& alert)
    {
        if (auto* existing = dynamic_cast<FieldFocus*> (alert.getProperties()[focusProperty].getObject()))
            return *existing;

        auto* created = new FieldFocus (alert);
        alert.getProperties().set (focusProperty, juce::var (created));
        return *created;
    }
}

void focusDialogField (juce::AlertWindow& alert, juce::TextEditor& field)
{
    focusOf (alert).setField (field);
}

void focusFirstDialogField (juce::AlertWindow& alert)
{
    if (auto* existing = dynamic_cast<FieldFocus*> (alert.getProperties()[focusProperty].getObject()))
        if (existing->hasField())
            return;

    for (auto* child : alert.getChildren())
    {
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child); editor != nullptr && ! editor->isReadOnly())
        {
            focusDialogField (alert, *editor);
            return;
        }
    }
}
