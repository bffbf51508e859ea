/*
 * Dialog for 月度汇总: a year box and two choice lists sit above a grid fed by ADOQueryRegister. The
 * same query feeds the print report and the export. FormShow sets the current year, fills the
 * choices and runs the first query. btnQueryClick reopens the query from whatever the three
 * controls hold, and print and export act only when the query has rows.
 */
#include "MonthlyRegisterUnit.h"

#include "Clock.h"
#include "DataGrid.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ListControls.h"
#include "ListWindowLayout.h"
#include "MonthlyRegister.h"
#include "Query.h"
#include "ReportComponent.h"
#include "ShareDM.h"
#include "SpreadsheetExport.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace {

// The field names M1–M12, Rewards, Punishments and RegisterSum must match those the register
// statement selects. The name column's footer counts workers and every other footer sums its
// column.
QList<GridColumn> registerColumns()
{
    constexpr auto Sum = GridColumn::Footer::Sum;
    QList<GridColumn> columns{ListColumn(u"RegisterUser"_s, u"员工姓名"_s, 80, GridColumn::Footer::Count)};
    for (int month = 1; month <= 12; ++month)
        columns << MoneyColumn(u"M%1"_s.arg(month), u"%1月"_s.arg(month), 62, Sum, FooterFuchsia);
    columns << MoneyColumn(u"Rewards"_s, u"奖励"_s, 62, Sum, Qt::blue)
            << MoneyColumn(u"Punishments"_s, u"惩罚"_s, 62, Sum, FooterLime)
            << MoneyColumn(u"RegisterSum"_s, u"合计"_s, 86, Sum, FooterGreen);
    return columns;
}

} // namespace

TMonthlyRegisterfrm::TMonthlyRegisterfrm(QWidget* parent) : LoadingDialog(parent)
{
    setObjectName(u"MonthlyRegisterfrm"_s);
    setWindowTitle(u"月度汇总"_s);
    setFont(FormFont());
    resize(1180, 600);
    FitOnScreen(this);

    spnYear = new QSpinBox(this);
    spnYear->setObjectName(u"spnYear"_s);
    // The year range is 1900 to 9999.
    spnYear->setRange(1900, 9999);
    spnYear->setSuffix(u" 年"_s);
    cbxName = FreeTextCombo(u"cbxName"_s, this);
    cbxName->setMinimumWidth(120);
    cbxWorkName = FreeTextCombo(u"cbxWorkName"_s, this);
    cbxWorkName->setMinimumWidth(120);
    const ListWindowButtons buttons = MakeListWindowButtons(this);
    btnQuery = buttons.btnQuery;
    btnPrint = buttons.btnPrint;
    btnExport = buttons.btnExport;

    // At most one row a worker: held whole.
    ADOQueryRegister = new Query(ShareDM->ADOConnection1, this);
    ADOQueryRegister->setObjectName(u"ADOQueryRegister"_s);
    // The grid, the report and the export all read this one query, so printing and exporting show
    // exactly what the grid shows.
    DBGridRegister = new DataGrid(DataGrid::Kind::List, *ADOQueryRegister, this);
    DBGridRegister->setObjectName(u"DBGridRegister"_s);
    DBGridRegister->setColumns(registerColumns());
    DBGridRegister->setFooterVisible(true);
    frReportRegister = new ReportComponent(*ADOQueryRegister, u"frDBDataSet6"_s, this);
    frReportRegister->setObjectName(u"frReportRegister"_s);

    LayOutListWindow(this,
                     {new QLabel(u"年份"_s, this), spnYear, new QLabel(u"员工姓名"_s, this), cbxName,
                      new QLabel(u"工种名称"_s, this), cbxWorkName},
                     buttons, DBGridRegister);

    connect(btnQuery, &QPushButton::clicked, this, guarded(this, &TMonthlyRegisterfrm::btnQueryClick));
    connect(btnPrint, &QPushButton::clicked, this, guarded(this, &TMonthlyRegisterfrm::btnPrintClick));
    connect(btnExport, &QPushButton::clicked, this, guarded(this, &TMonthlyRegisterfrm::btnExportClick));
}

void TMonthlyRegisterfrm::FormShow()
{
    // The year and the choices are set before btnQueryClick reads them, so the first list covers
    // the current year.
    spnYear->setValue(Clock::today().year());
    FillChoicesWithAll(cbxName, u"[User]"_s, u"UserName"_s);
    FillChoicesWithAll(cbxWorkName, u"[Counter]"_s, u"CounterName"_s);
    btnQueryClick();
}

void TMonthlyRegisterfrm::btnQueryClick()
{
    // Each list's current text is passed as it stands; AllChoice in either list lifts that
    // restriction.
    OpenMonthlyRegister(*ADOQueryRegister,
                        {spnYear->value(), cbxName->currentText(), cbxWorkName->currentText()});
}

void TMonthlyRegisterfrm::btnPrintClick()
{
    // When the query has no rows, nothing is printed.
    if (ADOQueryRegister->hasRows())
        PrintReport(*frReportRegister, u"frf/MonthlyRegister.frf"_s, this);
}

void TMonthlyRegisterfrm::btnExportClick()
{
    // The default DateLine layout is used: a date line, then the titles in row 3.
    if (ADOQueryRegister->hasRows())
        ExportGridToExcel(DBGridRegister, this, u"月度汇总"_s, u"月度汇总"_s);
}
