/*
 * Swallows Escape so QDialog never turns it into a reject; every other key passes on to QDialog.
 */
#include "FixedDialog.h"

#include <QKeyEvent>

void FixedDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
