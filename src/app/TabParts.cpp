/*
 * Builds the standard widgets that the tabs share. Each helper creates its widget under the given
 * parent and sets the object name through named(). pictureButton and largeButton then fix its
 * size, icon and cursor or colour, and grid sets the columns and shows the footer when any column
 * has one. buttonRow lays the widgets out left to right.
 */
#include "TabParts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

QPushButton* button(const QString& caption, const QString& name, QWidget* parent)
{
    return named(new QPushButton(caption, parent), name);
}

QPushButton* pictureButton(const QString& caption, const QString& name, QStyle::StandardPixmap picture,
                           QWidget* parent)
{
    QPushButton* result = button(caption, name, parent);
    // The icon comes from the parent's style, so this helper dereferences parent and needs a
    // non-null one, which button alone does not.
    result->setIcon(parent->style()->standardIcon(picture));
    result->setIconSize(QSize(24, 24));
    result->setFixedSize(129, 49);
    result->setCursor(Qt::PointingHandCursor);
    return result;
}

QToolButton* largeButton(const QString& caption, const QString& name, const QIcon& icon,
                         const QString& colour, QWidget* parent)
{
    auto* large = named(new QToolButton(parent), name);
    large->setText(caption);
    large->setIcon(icon);
    large->setIconSize(QSize(32, 32));
    large->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    large->setStyleSheet(u"color: %1;"_s.arg(colour));
    large->setMinimumSize(120, 72);
    return large;
}

DataGrid* grid(DataGrid::Kind kind, Query& query, const QList<GridColumn>& columns, const QString& name,
               QWidget* parent)
{
    auto* result = named(new DataGrid(kind, query, parent), name);
    result->setColumns(columns);
    // One footer column is enough to turn the footer on. setFooterVisible is never called with
    // false, so with no footer column the footer stays as DataGrid builds it.
    for (const GridColumn& column : columns)
        if (column.footer != GridColumn::Footer::None)
            result->setFooterVisible(true);
    return result;
}

QHBoxLayout* buttonRow(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    // The trailing stretch takes the spare width, which keeps the buttons packed at the left edge
    // however wide the tab is.
    row->addStretch();
    return row;
}
