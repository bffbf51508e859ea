#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// One column of a data grid: which field it shows and how.
struct GridColumn
{
    enum class Footer { None, Sum, Count };
    // What a typed value must be before it reaches the row.
    enum class Value { Text, Number, Date };

    QString fieldName;
    QString title;
    int width = 80;
    Footer footer = Footer::None;
    QColor footerColour = Qt::black;
    QStringList pickList;
    bool visible = true;
    Value value = Value::Text;
    // Money shows this many decimals, in the cells and the footer, so a column's figures line up;
    // -1 shows a value as stored.
    int decimals = -1;
    // The longest value the column must show whole (a phone or identity-card number); the column is
    // at least as wide as this text in the grid's font.
    QString widest;
};

// The decimals of money wherever it is shown or printed: the amounts' own precision (price ×
// pieces is rounded to 3 decimals), so that no shown figure hides a part of what is stored. Prices
// keep the decimals they were given, which the amount follows.
inline constexpr int MoneyDecimals = 3;

// A money column shows a worker's figure whole up to this size; a total beyond it widens the
// column through its footer.
inline const QString WidestMoney = QStringLiteral("-000000.000");

// The footer colours of the lists beside Qt's own: the payroll's columns and the register's that
// repeat them.
inline const QColor FooterFuchsia(0xff, 0x00, 0xff);
inline const QColor FooterLime(0x00, 0xff, 0x00);
inline const QColor FooterGreen(0x00, 0x80, 0x00);

// A column of a list: its field, title and width, and the footer under it in its colour.
inline GridColumn ListColumn(const QString& field, const QString& title, int width,
                             GridColumn::Footer footer = GridColumn::Footer::None,
                             const QColor& colour = Qt::black)
{
    GridColumn column;
    column.fieldName = field;
    column.title = title;
    column.width = width;
    column.footer = footer;
    column.footerColour = colour;
    return column;
}

// A list column of money.
inline GridColumn MoneyColumn(const QString& field, const QString& title, int width,
                              GridColumn::Footer footer = GridColumn::Footer::None,
                              const QColor& colour = Qt::black)
{
    GridColumn column = ListColumn(field, title, width, footer, colour);
    column.decimals = MoneyDecimals;
    column.widest = WidestMoney;
    return column;
}

// A list column of numbers or days, read and typed as such.
inline GridColumn TypedColumn(const QString& field, const QString& title, int width, GridColumn::Value value)
{
    GridColumn column = ListColumn(field, title, width);
    column.value = value;
    return column;
}

// A column of numbers that are read whole or not at all, such as phone numbers: it is never narrower
// than `widest`.
inline GridColumn WholeColumn(const QString& field, const QString& title, int width, const QString& widest)
{
    GridColumn column = ListColumn(field, title, width);
    column.widest = widest;
    return column;
}

// An edited column of money, typed as a number.
inline GridColumn MoneyTypedColumn(const QString& field, const QString& title, int width)
{
    GridColumn column = TypedColumn(field, title, width, GridColumn::Value::Number);
    column.decimals = MoneyDecimals;
    column.widest = WidestMoney;
    return column;
}
