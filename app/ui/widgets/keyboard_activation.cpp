#include "ui/widgets/keyboard_activation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace karvo {

namespace {

class KeyboardActivation : public QObject
{
public:
    KeyboardActivation()
        : QObject(QCoreApplication::instance())
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled())
            return false;
        // Holding the key presses once, as holding Space does.
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }
};

} // namespace

void installKeyboardActivation()
{
    static QPointer<KeyboardActivation> instance;
    if (!instance)
        instance = new KeyboardActivation;
}

} // namespace karvo
