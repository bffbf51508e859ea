#pragma once

#include "Condition.h"
#include "RowWrites.h"

#include <QDate>
#include <QString>
#include <QStringList>

// A reward or punishment as its editor shows it: the amount without sign, the kind apart.
struct RewardFields
{
    QString user;
    QDate date;
    QString reason;
    double amount = 0;
    bool punishment = false;
    QString remark;
};

// Rows of jcheng; the sign of jchengSum carries the kind (a punishment is stored negated).
class RewardStore
{
public:
    // Throws QirvoError when the row is gone. The row as read goes to shown, for change().
    // Opens the rewards and punishments the filter selects, with their kind (类型) as jcTypeStr, as
    // the list shows them; rows may be removed from it.
    static void openList(Query& list, const Condition& filter = {});
    static RewardFields load(int index, ShownRow* shown = nullptr);
    static void add(const RewardFields& fields);
    // One row of the same amount, reason, date and remark for each worker, in one transaction: all
    // are written or none. fields.user is not read.
    static void addForEach(const QStringList& users, const RewardFields& fields);
    // Refused when the row no longer holds what was shown.
    static void change(int index, const ShownRow& shown, const RewardFields& fields);
    // Throws QirvoError when nothing was deleted.
    static void remove(int index);
    static double storedAmount(const RewardFields& fields);
};
