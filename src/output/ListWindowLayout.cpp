/*
 * Builds the three buttons every list window has, and lays a window out as a top row of choices, a
 * stretch and those buttons, with the grid below.
 */
#include "ListWindowLayout.h"

#include "DataGrid.h"
#include "FormWidgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ListWindowButtons MakeListWindowButtons(QWidget* window)
{
    return {GlyphButton(u"查询"_s, u"btnQuery"_s, QStyle::SP_FileDialogContentsView, window),
            GlyphButton(u"打印列表"_s, u"btnPrint"_s, QStyle::SP_FileDialogDetailedView, window),
            GlyphButton(u"导出Excel"_s, u"btnExport"_s, QStyle::SP_DialogSaveButton, window)};
}

void LayOutListWindow(QWidget* window, const QList<QWidget*>& choices, const ListWindowButtons& buttons,
                      DataGrid* grid)
{
    auto* row = new QHBoxLayout;
    for (QWidget* choice : choices)
        row->addWidget(choice);
    row->addStretch();
    row->addWidget(buttons.btnQuery);
    row->addWidget(buttons.btnPrint);
    row->addWidget(buttons.btnExport);
    auto* layout = new QVBoxLayout(window);
    layout->addLayout(row);
    // Stretch factor 1 gives the grid all the height the button row leaves.
    layout->addWidget(grid, 1);
}
