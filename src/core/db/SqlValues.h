#pragma once

#include <QVariant>
#include <QVariantList>

class QSqlQuery;

// Values as the stores keep them: dates as ISO text, booleans as 0/1, an empty text as an empty
// text, never as null.
QVariant ToSqlValue(const QVariant& value);
// A value read back; null becomes the invalid QVariant the forms test for.
QVariant FromSqlValue(const QVariant& value);
void BindAll(QSqlQuery& statement, const QVariantList& params);
