/*
 * Builds the 数据中心 tab of the main window and handles its buttons and grid. ADOQueryCenter feeds
 * both the grid and frReport1, so what is printed is whatever the list holds: the entries for the
 * picked day, or the last search result. Statistics, the chart and the spreadsheet export rely on
 * that same state. Statistics and the chart use the filter kept in Searchfrm, even when the list
 * has since been switched back to a single day.
 */
#include "MainUnit.h"

#include "ChartUnit.h"
#include "DataGrid.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputUnit.h"
#include "ListControls.h"
#include "PasswordUnit.h"
#include "Query.h"
#include "ReportComponent.h"
#include "SearchFilter.h"
#include "SearchUnit.h"
#include "ShareDMUnit.h"
#include "SpreadsheetExport.h"
#include "TabParts.h"

#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QWidget* TQirvofrm::buildDataCentreTab()
{
    tab2 = named(new QWidget, u"tab2"_s);
    pnl1 = named(new QFrame(tab2), u"pnl1"_s);
    lbl1 = named(new QLabel(u"数据录入日期"_s, pnl1), u"lbl1"_s);
    dtRecord = named(new QDateEdit(pnl1), u"dtRecord"_s);
    dtRecord->setCalendarPopup(true);
    dtRecord->setDisplayFormat(u"yyyy-MM-dd"_s);
    btn3 = button(u"添加记录"_s, u"btn3"_s, pnl1);
    btn4 = button(u"打印列表"_s, u"btn4"_s, pnl1);
    btn5 = button(u"统计列表数量"_s, u"btn5"_s, pnl1);
    btnChart = button(u"图表"_s, u"btnChart"_s, pnl1);
    btnChart->setToolTip(u"按月份和工种查看查找结果的计件金额"_s);
    btn1 = button(u"查找"_s, u"btn1"_s, pnl1);
    btnExportList = button(u"导出Excel"_s, u"btnExportList"_s, pnl1);
    btnExportList->setToolTip(u"把列表中的全部记录导出为 Excel 工作簿"_s);
    pnl1->setLayout(buttonRow({lbl1, dtRecord, btn3, btn4, btn5, btnChart, btn1, btnExportList}));
    // Column field names must match those that DayListSql and SearchResultSql return; the grid
    // footer counts the serials and sums the piece counts and amounts.
    DBGridEh3 = grid(
        DataGrid::Kind::List, *ADOQueryCenter,
        {ListColumn(u"RecordSerial"_s, u"编号"_s, 80, Count, Qt::blue),
         ListColumn(u"RecordUser"_s, u"用户名"_s, 80), ListColumn(u"RecordRecordDate"_s, u"录入时间"_s, 80),
         ListColumn(u"CounterSerial"_s, u"工种编号"_s, 80), ListColumn(u"CounterName"_s, u"工种名称"_s, 80),
         ListColumn(u"CounterUnit"_s, u"单位"_s, 80), ListColumn(u"RecordPrice"_s, u"单价"_s, 80),
         ListColumn(u"RecordNumber"_s, u"件数"_s, 80, Sum, Qt::blue),
         MoneyColumn(u"RecordSum"_s, u"总额"_s, 80, Sum, Qt::red),
         ListColumn(u"RecordRemark"_s, u"备注"_s, 160)},
        u"DBGridEh3"_s, tab2);

    auto* layout = new QVBoxLayout(tab2);
    layout->addWidget(pnl1);
    layout->addWidget(DBGridEh3);
    connect(dtRecord, &QDateEdit::dateChanged, this, guarded(this, &TQirvofrm::dtRecordChange));
    connect(btn3, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btn3Click));
    connect(DBGridEh3, &DataGrid::dblClick, this, guarded(this, &TQirvofrm::DBGridEh3DblClick));
    connect(btn1, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btn1Click));
    connect(btn4, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btn4Click));
    connect(btn5, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btn5Click));
    connect(btnExportList, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btnExportListClick));
    connect(btnChart, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btnChartClick));
    return tab2;
}

void TQirvofrm::RefreshDayList()
{
    // The picked day is the single parameter bound to DayListSql; this replaces any search result
    // on display.
    OpenQuery(*ADOQueryCenter, DayListSql(), {dtRecord->date()});
}

void TQirvofrm::dtRecordChange()
{
    RefreshDayList();
}

void TQirvofrm::btn3Click()
{
    // Mode 0 is a new entry dated on the picked day; the list is reloaded only when the entry
    // dialog is accepted.
    Inputfrm->EditMode = 0;
    Inputfrm->newEntryDate = dtRecord->date();
    if (Inputfrm->exec() == QDialog::Accepted)
        RefreshDayList();
}

void TQirvofrm::DBGridEh3DblClick()
{
    // An empty list has no row to change, so no password is asked for.
    if (!ADOQueryCenter->hasRows())
        return;
    if (AskModifyPassword(this) != QDialog::Accepted)
        return;
    Inputfrm->EditMode = 1;
    // The entry opened is the current row's, read only after the password dialog has closed.
    Inputfrm->EditIndex = ADOQueryCenter->value(u"RecordIndex"_s).toInt();
    if (Inputfrm->exec() == QDialog::Accepted)
        RefreshDayList();
}

void TQirvofrm::btn1Click()
{
    SearchRecords();
}

void TQirvofrm::SearchRecords()
{
    // A cancelled search leaves the list as it was.
    if (Searchfrm->exec() != QDialog::Accepted)
        return;
    OpenSearchResult(Searchfrm->FilterText);
}

void TQirvofrm::OpenSearchResult(const Condition& filter)
{
    // The filter's values are bound as parameters, apart from the SQL text.
    OpenQuery(*ADOQueryCenter, SearchResultSql(filter), filter.params);
}

void TQirvofrm::btn4Click()
{
    PrintReport(*frReport1, u"frf/Report.frf"_s, this);
}

void TQirvofrm::btn5Click()
{
    // Counts over the last search filter, not over the listed day; the report shows that filter's
    // text as its scope.
    OpenStatistics(Searchfrm->FilterText);
    frReport2->setScope(Searchfrm->FilterShown);
    PrintReport(*frReport2, u"frf/Stat2.frf"_s, this);
}

void TQirvofrm::btnChartClick()
{
    TChartfrm chart(this);
    // The chart gets its own copy of the filter and its scope text, and runs modally while the
    // window waits.
    chart.FilterText = Searchfrm->FilterText;
    chart.lblScope->setText(u"图表范围："_s + Searchfrm->FilterShown);
    chart.exec();
}

void TQirvofrm::OpenStatistics(const Condition& filter)
{
    OpenQuery(*ADOQueryStat, StatisticsSql(filter), filter.params);
}

void TQirvofrm::btnExportListClick()
{
    // With nothing listed there is nothing to export.
    if (!ADOQueryCenter->hasRows())
        return;
    ExportGridToExcel(DBGridEh3, this, u"计件记录"_s, u"计件记录"_s, SpreadsheetExport::Layout::TitlesFirst);
}
