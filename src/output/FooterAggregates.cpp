/*
 * Turns a query's rows into one footer text per grid column: blank, the row count, or the field's
 * total as formatSum writes it.
 */
#include "FooterAggregates.h"

#include "Query.h"
#include "Rounding.h"

#include <QRegularExpression>

QStringList FooterAggregates::compute(const Query& query, const QList<GridColumn>& columns)
{
    QStringList texts;
    const bool active = query.isActive();
    // An inactive query counts as zero rows, so a Count column then shows 0.
    const int rows = active ? query.recordCount() : 0;
    for (const GridColumn& column : columns) {
        if (column.footer == GridColumn::Footer::None) {
            texts << QString();
        } else if (column.footer == GridColumn::Footer::Count) {
            texts << QString::number(rows);
        } else {
            texts << formatSum(query.total(column.fieldName), column.decimals);
        }
    }
    return texts;
}

QString FooterAggregates::formatSum(double sum, int decimals)
{
    if (decimals >= 0)
        return fixedDecimals(sum, decimals);
    // Three decimals are fixed first, then trailing zeros and a dot left bare are cut: 2.500
    // becomes 2.5, and 4.000 becomes 4.
    return fixedDecimals(sum, 3).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}
