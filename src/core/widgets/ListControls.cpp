/*
 * Helpers the forms share: filling choice lists from a column's distinct values, requiring a
 * filled control before a handler goes on, and giving the forms their font. CheckRequired ends the
 * calling handler by throwing SilentAbort, which runHandler catches without a second message.
 */
#include "ListControls.h"

#include "MessageBox.h"
#include "QirvoError.h"
#include "ShareDMUnit.h"

#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QListWidget>

using namespace Qt::StringLiterals;

void FillDistinctList(QComboBox* box, const QString& table, const QString& column, const Condition& where,
                      bool clearFirst, bool addFirstItem, const QString& firstItem)
{
    if (clearFirst)
        box->clear();
    if (addFirstItem && !firstItem.isEmpty())
        box->addItem(firstItem);
    // Without MatchCaseSensitive, MatchFixedString compares ignoring case, so a value differing
    // only in case from one already listed is skipped, the first item included.
    for (const QString& value : DistinctValues(table, column, where))
        if (box->findText(value, Qt::MatchFixedString) < 0)
            box->addItem(value);
    // Index 0 is chosen whenever firstItem is non-empty, even with addFirstItem false; it is then
    // the first item the list already holds or the first distinct value.
    box->setCurrentIndex(firstItem.isEmpty() ? -1 : 0);
}

void FillDistinctList(QListWidget* list, const QString& table, const QString& column, const Condition& where,
                      bool clearFirst, bool addFirstItem, const QString& firstItem)
{
    if (clearFirst)
        list->clear();
    if (addFirstItem && !firstItem.isEmpty())
        list->addItem(firstItem);
    for (const QString& value : DistinctValues(table, column, where))
        if (list->findItems(value, Qt::MatchFixedString).isEmpty())
            list->addItem(value);
    list->setCurrentRow(firstItem.isEmpty() ? -1 : 0);
}

void FillChoicesWithAll(QComboBox* box, const QString& table, const QString& column)
{
    FillDistinctList(box, table, column, {}, true, true, QString());
    box->addItem(AllChoice);
    // The list is cleared with no first item, so AllChoice is last and chosen by the index count -
    // 1.
    box->setCurrentIndex(box->count() - 1);
}

void CheckRequired(QWidget* control, const QString& message)
{
    QString text;
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        text = edit->text();
    else if (const auto* box = qobject_cast<const QComboBox*>(control))
        text = box->currentText();
    else
        text = control->property("text").toString();
    if (!text.isEmpty())
        return;
    MessageBox::information(control->window(), message);
    control->setFocus();
    throw SilentAbort{};
}

QFont FormFont()
{
    QFont font;
    font.setFamilies({u"宋体"_s, u"SimSun"_s, u"Noto Sans CJK SC"_s, u"Noto Serif CJK SC"_s});
    font.setPixelSize(12);
    return font;
}
