#pragma once

#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>

// A closed pay period (结账): what was paid for it stays as it was paid.
struct ClosedPeriod
{
    int index = 0;
    QDate start;
    QDate end;
    QString account;
    QString time;
    // The workers of the payroll the closing kept, or the reopening gave back.
    int paidRows = 0;

    // "2026-11-01 至 2026-11-30（系统管理员 于 2026-12-01 09:30:00 结账）"
    QString shown() const;
};

// The closed periods and the rules around them. The database refuses changes inside them too
// (ChangeLogSchema); the checks here come first so the clerk is told which period and who closed it.
class ClosedPeriods
{
public:
    // Newest first. These throw QirvoError when the database cannot be read or written.
    static QList<ClosedPeriod> all();
    static std::optional<ClosedPeriod> overlapping(const QDate& start, const QDate& end);
    // Throws QirvoError naming the period when the day is inside a closed one; a day that is not
    // valid (no day) is in none.
    static void refuseChangeOn(const QDate& day);
    // The same for the day of a stored row: the row of the table whose key column holds key.
    static void refuseChangeOfRow(const QString& table, const QString& dateColumn, const QString& keyColumn,
                                  int key);
    // The same for a stored payroll row, by the range it was generated for.
    static void refuseChangeOfPayrollRow(int index);
    // Throws QirvoError when a payroll of that range would overlap a closed period.
    static void refusePayrollOver(const QDate& start, const QDate& end);

    // A statement on the program's connection, in the file's words. Throws QirvoError.
    static QSqlQuery run(const QString& sql, const QVariantList& params = {});
    // A stored day, ISO text on the file or a date on the server; no day for an empty value.
    static QDate dayOf(const QVariant& value);
    // "2026-11-01 至 2026-11-30"
    static QString range(const QDate& start, const QDate& end);
};
