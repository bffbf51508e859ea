#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <Qt>

#include <functional>

class QAbstractItemView;
class QString;
class QWidget;

// Acts on the program as a person does: clicks where a cell or a button is drawn, and types and
// presses keys into whatever widget has the focus, so that a test takes the same path through
// editors, delegates and focus changes that a clerk's hands take.
namespace Clerk {

// Shows the window and makes it the active one; focus and keys then behave alike on every platform.
bool showActive(QWidget* window);
// With Ctrl or Shift held, as a clerk adds a row to a choice of several.
void clickCell(QAbstractItemView* view, int row, int column,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void doubleClickCell(QAbstractItemView* view, int row, int column);
void click(QWidget* button);
// Latin text arrives as key presses, Chinese text as an input method commits it.
void type(const QString& text);
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Clicks the cell, types the text and confirms it with Return.
void enterCell(QAbstractItemView* view, int row, int column, const QString& text);

// Runs trigger, which opens a modal window of the kind, and acts on that window once it is up, as
// the clerk would; a window still open after is closed as by its close box. False when no such
// window came up.
template <typename Window>
bool onModal(const std::function<void()>& trigger, const std::function<void(Window*)>& act)
{
    bool acted = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!window || acted)
            return;
        acted = true;
        poll.stop();
        act(window);
        if (window->isVisible())
            window->reject();
    });
    poll.start();
    trigger();
    return acted;
}

} // namespace Clerk
