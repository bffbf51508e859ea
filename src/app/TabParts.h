#pragma once

#include "DataGrid.h"
#include "GridColumn.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QStyle>

#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QToolButton;
class QWidget;

// The pieces the main window's tabs are built of, alike on every tab.

template <typename Widget> Widget* named(Widget* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

QPushButton* button(const QString& caption, const QString& name, QWidget* parent);
// The 129 × 49 buttons of the reward and payroll tabs, picture beside the caption.
QPushButton* pictureButton(const QString& caption, const QString& name, QStyle::StandardPixmap picture,
                           QWidget* parent);
// A large button with its picture above the caption.
QToolButton* largeButton(const QString& caption, const QString& name, const QIcon& icon,
                         const QString& colour, QWidget* parent);
// A grid over the query, its footer shown when a column totals or counts.
DataGrid* grid(DataGrid::Kind kind, Query& query, const QList<GridColumn>& columns, const QString& name,
               QWidget* parent);
// The widgets side by side from the left.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> widgets);

constexpr auto Sum = GridColumn::Footer::Sum;
constexpr auto Count = GridColumn::Footer::Count;
