#pragma once

#include "Condition.h"

#include <QDate>
#include <QString>
#include <QStringList>

// What the administrator chose above the change log.
struct ChangeLogChoices
{
    bool dateRange = false;
    QDate start;
    QDate end;
    // AllChoice, or one account or kind.
    QString account;
    QString kind;
};

// The kinds a log line can be of, as the kind list offers them.
QStringList ChangeLogKinds();
// The clauses, each beginning with " and ", that select the chosen lines of ChangeLog.
Condition BuildChangeLogFilter(const ChangeLogChoices& choices);
// The chosen lines, newest first.
QString ChangeLogSql(const Condition& filter);
