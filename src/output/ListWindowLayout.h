#pragma once

#include <QList>

class DataGrid;
class QPushButton;
class QWidget;

// The buttons every list window has at the right of its choices.
struct ListWindowButtons
{
    QPushButton* btnQuery;
    QPushButton* btnPrint;
    QPushButton* btnExport;
};

// 查询, 打印列表 and 导出Excel, named so.
ListWindowButtons MakeListWindowButtons(QWidget* window);
// The choices in a row with the buttons at its right, the grid filling the rest.
void LayOutListWindow(QWidget* window, const QList<QWidget*>& choices, const ListWindowButtons& buttons,
                      DataGrid* grid);
