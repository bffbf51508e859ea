#pragma once

#include "RowWrites.h"

#include <QString>
#include <QVariant>

// One payroll row as its editor shows it; the punishment without sign.
struct PayrollRowFields
{
    QString user;
    double base = 0;
    double rewards = 0;
    double punishments = 0;
    double pieceWork = 0;
    double total = 0;
};

// Stored payroll rows of Payfor.
class PayrollRowStore
{
public:
    // An empty amount reads as 0. Throws QirvoError when the row is gone.
    // The row as read goes to shown, for save().
    // Opens the working payroll as its list shows it; rows may be removed from it.
    static void openList(Query& list);
    static PayrollRowFields load(int index, ShownRow* shown = nullptr);
    // Refused when the row no longer holds what was shown.
    static void save(int index, const ShownRow& shown, const PayrollRowFields& fields);
    // Takes the row off the current payroll; it stays stored for the next generation.
    static void withdraw(int index);
    // base + rewards + piece-work − punishments, without rounding.
    static double total(double base, double rewards, double pieceWork, double punishments);
};

// 0 for an empty value, the number otherwise.
double ValueOrZero(const QVariant& value);
