/*
 * Builds, fills and reads the multi-select worker lists shared by the payroll and reward dialogs.
 */
#include "WorkerChoice.h"

#include "ListControls.h"

#include <QListWidget>

using namespace Qt::StringLiterals;

QListWidget* WorkerChoiceList(const QString& name, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

void FillWorkerChoice(QListWidget* list)
{
    FillDistinctList(list, u"[User]"_s, u"UserName"_s, {}, true, true, QString());
    // Clears any selection left over from filling, so no worker starts out chosen.
    list->clearSelection();
}

QStringList ChosenWorkers(const QListWidget* list)
{
    QStringList names;
    // Walks the rows top to bottom, so names come in list order, not in the order they were
    // clicked.
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            names << list->item(row)->text();
    return names;
}
