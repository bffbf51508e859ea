/*
 * Dialog for 已结账工资: a list of closed periods, each carrying its start date, above a grid. Choosing
 * a period opens PeriodClosing::paidPayrollSql with that date into ADOQueryPaid. The grid, both
 * report components and the export all share that query. FormShow refills the period list without
 * signals and then loads the first period. Print, payslips and export act only when the query has
 * rows.
 */
#include "PaidPayrollUnit.h"

#include "ClosedPeriods.h"
#include "DataGrid.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ListControls.h"
#include "PayrollColumns.h"
#include "PeriodClosing.h"
#include "Query.h"
#include "ReportComponent.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"
#include "SpreadsheetExport.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TPaidPayrollfrm::TPaidPayrollfrm(QWidget* parent) : LoadingDialog(parent)
{
    setObjectName(u"PaidPayrollfrm"_s);
    setWindowTitle(u"已结账工资"_s);
    setFont(FormFont());
    resize(900, 560);

    cbxPeriod = new QComboBox(this);
    cbxPeriod->setObjectName(u"cbxPeriod"_s);
    cbxPeriod->setMinimumWidth(420);
    btnPrint = GlyphButton(u"打印列表"_s, u"btnPrint"_s, QStyle::SP_FileDialogDetailedView, this);
    btnPayslips = GlyphButton(u"打印工资条"_s, u"btnPayslips"_s, QStyle::SP_FileDialogListView, this);
    btnExport = GlyphButton(u"导出Excel"_s, u"btnExport"_s, QStyle::SP_DialogSaveButton, this);

    // A paid payroll is a few hundred rows at most: held whole.
    ADOQueryPaid = new Query(ShareDM->ADOConnection1, this);
    ADOQueryPaid->setObjectName(u"ADOQueryPaid"_s);
    DBGridPaid = new DataGrid(DataGrid::Kind::List, *ADOQueryPaid, this);
    DBGridPaid->setObjectName(u"DBGridPaid"_s);
    // These are the same columns as the working payroll's, so its print templates and its export
    // layout fit this list too.
    DBGridPaid->setColumns(PayrollColumns());
    DBGridPaid->setFooterVisible(true);
    // The working payroll's templates print it: the columns are the same.
    frReportPaid = new ReportComponent(*ADOQueryPaid, u"frDBDataSet4"_s, this);
    frReportPaid->setObjectName(u"frReportPaid"_s);
    // A second component on the same dataset name serves the payslip template, while frReportPaid
    // serves the list template.
    frReportPaidPayslip = new ReportComponent(*ADOQueryPaid, u"frDBDataSet4"_s, this);
    frReportPaidPayslip->setObjectName(u"frReportPaidPayslip"_s);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(u"已结账的时间段"_s, this));
    row->addWidget(cbxPeriod);
    row->addStretch();
    for (QPushButton* button : {btnPrint, btnPayslips, btnExport})
        row->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(DBGridPaid, 1);

    // Every change of the chosen period reloads the grid.
    connect(cbxPeriod, &QComboBox::currentIndexChanged, this,
            guarded(this, &TPaidPayrollfrm::cbxPeriodChange));
    connect(btnPrint, &QPushButton::clicked, this, guarded(this, &TPaidPayrollfrm::btnPrintClick));
    connect(btnPayslips, &QPushButton::clicked, this, guarded(this, &TPaidPayrollfrm::btnPayslipsClick));
    connect(btnExport, &QPushButton::clicked, this, guarded(this, &TPaidPayrollfrm::btnExportClick));
}

void TPaidPayrollfrm::FormShow()
{
    // Blocking signals keeps clear() and each addItem from calling cbxPeriodChange; one explicit
    // call follows the refill.
    const QSignalBlocker quiet(cbxPeriod);
    cbxPeriod->clear();
    for (const ClosedPeriod& period : ClosedPeriods::all())
        cbxPeriod->addItem(period.shown(), period.start);
    // The first listed period is chosen. When there are no periods the index is -1, and the query
    // is closed instead.
    cbxPeriod->setCurrentIndex(cbxPeriod->count() > 0 ? 0 : -1);
    cbxPeriodChange();
}

void TPaidPayrollfrm::cbxPeriodChange()
{
    // With no period chosen, the query is closed rather than run without a value.
    if (cbxPeriod->currentIndex() < 0) {
        ADOQueryPaid->close();
        return;
    }
    OpenQuery(*ADOQueryPaid, PeriodClosing::paidPayrollSql(), {cbxPeriod->currentData().toDate()});
}

void TPaidPayrollfrm::btnPrintClick()
{
    if (ADOQueryPaid->hasRows())
        PrintReport(*frReportPaid, u"frf/gjList.frf"_s, this);
}

void TPaidPayrollfrm::btnPayslipsClick()
{
    if (ADOQueryPaid->hasRows())
        PrintReport(*frReportPaidPayslip, u"frf/Payslip.frf"_s, this);
}

void TPaidPayrollfrm::btnExportClick()
{
    if (ADOQueryPaid->hasRows())
        ExportGridToExcel(DBGridPaid, this, u"已结账工资"_s, u"已结账工资"_s);
}
