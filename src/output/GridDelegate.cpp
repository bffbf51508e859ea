/*
 * Edits grid cells for a QueryTableModel: a column with a pick list gets an editable combo box,
 * any other the default editor. A committed text is checked with the model's refusal() and, once
 * accepted, written through setCellText inside runHandler. An optional cell-params callback can
 * recolour each cell as it is drawn.
 */
#include "GridDelegate.h"

#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "MessageBox.h"
#include "QueryTableModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMetaProperty>
#include <QScopeGuard>

GridDelegate::GridDelegate(QueryTableModel& model, QWidget* grid)
    : QStyledItemDelegate(grid), m_model(model), m_grid(grid)
{}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const QStringList& pickList = m_model.columns().at(index.column()).pickList;
    QWidget* editor = nullptr;
    if (pickList.isEmpty()) {
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    } else {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->addItems(pickList);
        editor = box;
    }
    LiftTextLimit(editor);
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The combo box is editable, so setCurrentText shows a stored value even when it is not in the
    // pick list.
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        box->setCurrentText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    // A refusal box takes the focus from the editor, which would commit the same text again.
    if (m_committing)
        return;
    m_committing = true;
    // The guard clears m_committing on every way out, a refusal or an exception from setCellText
    // included, so the next commit is not skipped.
    const auto done = qScopeGuard([this] { m_committing = false; });
    QString text;
    if (auto* box = qobject_cast<QComboBox*>(editor))
        text = box->currentText();
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        text = line->text();
    else
        text = editor->metaObject()->userProperty().read(editor).toString();
    // A refused text never reaches the query: only the warning is shown.
    if (const QString problem = m_model.refusal(index.column(), text); !problem.isEmpty()) {
        MessageBox::warning(m_grid, problem);
        return;
    }
    runHandler(m_grid, [&] { m_model.setCellText(index, text); });
}

void GridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!m_cellParams)
        return;
    QColor text = option->palette.color(QPalette::Text);
    QColor background;
    // The callback may read rows, so it runs through readForDrawing; if that read fails, the text
    // keeps its palette colour and the background stays invalid, so the default brush is kept.
    m_model.readForDrawing(
        [&] { m_cellParams(m_model.columns().at(index.column()), index.row(), text, background); });
    option->palette.setColor(QPalette::Text, text);
    if (background.isValid())
        option->backgroundBrush = background;
}
