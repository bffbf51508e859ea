/*
 * Converts values to the stores' forms before binding and back after reading; BindAll passes each
 * parameter through ToSqlValue, in order.
 */
#include "SqlValues.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

QVariant ToSqlValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        // Only the day of a date-time is kept; its time is dropped.
        return value.toDateTime().date().toString(Qt::ISODate);
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QString: {
        const QString text = value.toString();
        // A null QString becomes an empty text, so an empty field is never stored as null.
        return text.isNull() ? QVariant(u""_s) : QVariant(text);
    }
    default:
        return value;
    }
}

QVariant FromSqlValue(const QVariant& value)
{
    return value.isNull() ? QVariant() : value;
}

void BindAll(QSqlQuery& statement, const QVariantList& params)
{
    for (const QVariant& param : params)
        statement.addBindValue(ToSqlValue(param));
}
