#pragma once

#include <QStringList>

class QListWidget;
class QString;
class QWidget;

// The roster's names in a list where several are chosen with Ctrl and Shift, as both the payroll's
// and the rewards' choice of workers offer them.
QListWidget* WorkerChoiceList(const QString& name, QWidget* parent);
// Every worker of the roster, none chosen.
void FillWorkerChoice(QListWidget* list);
// The chosen names in the list's order.
QStringList ChosenWorkers(const QListWidget* list);
