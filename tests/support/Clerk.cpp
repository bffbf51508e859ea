/*
 * Drives widgets with synthetic mouse and key events. The public helpers work out where a cell or
 * button is drawn and pass that point to clickAt, which delivers the click to the innermost child
 * widget at that point. Keys go to whichever widget has the focus at that moment. After each
 * action, pause() lets the event loop run, so the work that action queued is finished before the
 * next one starts.
 */
#include "Clerk.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

namespace Clerk {

namespace {

// Returns the focus widget. With none, the test is marked failed and null comes back, so each
// caller checks before sending anything.
QWidget* focused()
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        QTest::qFail("no widget has the focus", __FILE__, __LINE__);
    return target;
}

// The cell is scrolled into view first because visualRect is in viewport coordinates and lies
// outside the viewport for a hidden cell. Row and column index the model's top level.
QPoint cellCentre(QAbstractItemView* view, int row, int column)
{
    const QModelIndex index = view->model()->index(row, column);
    view->scrollTo(index);
    return view->visualRect(index).center();
}

// Between two actions of a person the event loop runs: what a key or click queued is done by then.
void pause()
{
    QCoreApplication::processEvents();
}

// A mouse lands on the innermost widget drawn at the point, as a real one does.
void clickAt(QWidget* widget, QPoint point, bool twice, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = widget->childAt(point);
    if (!target)
        target = widget;
    // The click point is in widget's coordinates, but the event needs the target's own. For a
    // child placed at (10,20), the point (15,25) becomes (5,5).
    const QPoint local = target->mapFrom(widget, point);
    QTest::mouseClick(target, Qt::LeftButton, modifiers, local);
    pause();
    // A double click is preceded by a plain click on the same spot. Modifiers apply only to that
    // first click.
    if (twice) {
        QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, local);
        pause();
    }
}

} // namespace

// Returns whether the window became active within QTest's default wait. On false, the window stays
// shown.
bool showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    window->raise();
    return QTest::qWaitForWindowActive(window);
}

void clickCell(QAbstractItemView* view, int row, int column, Qt::KeyboardModifiers modifiers)
{
    clickAt(view->viewport(), cellCentre(view, row, column), false, modifiers);
}

void doubleClickCell(QAbstractItemView* view, int row, int column)
{
    clickAt(view->viewport(), cellCentre(view, row, column), true);
}

void click(QWidget* button)
{
    clickAt(button, button->rect().center(), false);
}

void type(const QString& text)
{
    for (const QChar character : text) {
        // The focus is read again for each character because a key may move it to another widget.
        QWidget* target = focused();
        if (!target)
            return;
        // A character below 0x80 goes as a key click, since keyClick takes a char. Anything
        // higher, such as 0x6C49, has no key, so it is committed through an input-method event.
        if (character.unicode() < 0x80) {
            QTest::keyClick(target, char(character.unicode()));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(character));
            QApplication::sendEvent(target, &commit);
        }
        pause();
    }
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // With no focus widget no key is sent, but the event loop still runs.
    if (QWidget* target = focused())
        QTest::keyClick(target, key, modifiers);
    pause();
}

void enterCell(QAbstractItemView* view, int row, int column, const QString& text)
{
    clickCell(view, row, column);
    type(text);
    press(Qt::Key_Return);
}

} // namespace Clerk
