/*
 * Builds the work-type tab and handles its four actions: add, import, export and double-click to
 * edit. Adding and editing share the gZhongfrm dialog. Add sets EditMode to 0, and edit sets
 * EditMode to 1 and EditIndex to the current row's CounterIndex. An accepted dialog or a
 * successful import reopens ADOQueryCounter with an empty Condition through RefreshCounterList.
 * Each handler is connected through guarded().
 */
#include "MainUnit.h"

#include "DataGrid.h"
#include "HandlerGuard.h"
#include "ImportUnit.h"
#include "Query.h"
#include "ShareDM.h"
#include "SpreadsheetExport.h"
#include "TabParts.h"
#include "WorkTypeStore.h"
#include "gZhongUnit.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QWidget* TQirvofrm::buildWorkTypeTab()
{
    tab3 = named(new QWidget, u"tab3"_s);
    btn11 = button(u"添加工种"_s, u"btn11"_s, tab3);
    btnImportWorkTypes = button(u"导入工种"_s, u"btnImportWorkTypes"_s, tab3);
    btnImportWorkTypes->setToolTip(u"从 Excel 工作簿（.xlsx）或 CSV 文件导入工种和计件单价"_s);
    btnExportWorkTypes = button(u"导出Excel"_s, u"btnExportWorkTypes"_s, tab3);
    DBGridEh1 = grid(
        DataGrid::Kind::List, *ADOQueryCounter,
        {ListColumn(u"CounterSerial"_s, u"编号"_s, 80), ListColumn(u"CounterName"_s, u"工种名称"_s, 100),
         ListColumn(u"CounterUnit"_s, u"工种单位"_s, 70), ListColumn(u"CounterRemark"_s, u"备注"_s, 250)},
        u"DBGridEh1"_s, tab3);
    auto* layout = new QVBoxLayout(tab3);
    layout->addLayout(buttonRow({btn11, btnImportWorkTypes, btnExportWorkTypes}));
    layout->addWidget(DBGridEh1);
    connect(btn11, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btn11Click));
    connect(btnImportWorkTypes, &QPushButton::clicked, this,
            guarded(this, &TQirvofrm::btnImportWorkTypesClick));
    connect(btnExportWorkTypes, &QPushButton::clicked, this,
            guarded(this, &TQirvofrm::btnExportWorkTypesClick));
    connect(DBGridEh1, &DataGrid::dblClick, this, guarded(this, &TQirvofrm::DBGridEh1DblClick));
    return tab3;
}

void TQirvofrm::RefreshCounterList(const Condition& condition)
{
    WorkTypeStore::openList(*ADOQueryCounter, condition);
}

void TQirvofrm::btn11Click()
{
    gZhongfrm->EditMode = 0;
    // The list is reopened only on Accepted; a cancelled dialog leaves the query and its current
    // row untouched.
    if (gZhongfrm->exec() == QDialog::Accepted)
        RefreshCounterList({});
}

void TQirvofrm::DBGridEh1DblClick()
{
    // An empty list has no current row to read CounterIndex from, so the double click does
    // nothing.
    if (!ADOQueryCounter->hasRows())
        return;
    gZhongfrm->EditMode = 1;
    // The key comes from the query's current row, which is the row the grid shows as selected when
    // it is double-clicked.
    gZhongfrm->EditIndex = ADOQueryCounter->value(u"CounterIndex"_s).toInt();
    if (gZhongfrm->exec() == QDialog::Accepted)
        RefreshCounterList({});
}

void TQirvofrm::btnImportWorkTypesClick()
{
    // m_mayManage is tested first, so an account without the right never opens the import; the
    // list is refreshed only when ImportWorkTypesFromFile returns true.
    if (m_mayManage && ImportWorkTypesFromFile(this))
        RefreshCounterList({});
}

void TQirvofrm::btnExportWorkTypesClick()
{
    // One row a price, titled so that the file imports back as it was.
    Query prices(ShareDM->ADOConnection1);
    WorkTypeStore::openPriceList(prices);
    // With no prices the export is skipped entirely, and no empty workbook is written.
    if (!prices.hasRows())
        return;
    ExportRowsToExcel(WorkTypeStore::priceListColumns(), prices, this, u"工种单价"_s, u"工种和单价"_s,
                      SpreadsheetExport::Layout::TitlesFirst);
}
