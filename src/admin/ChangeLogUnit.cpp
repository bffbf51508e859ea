/*
 * Shows the change log in a windowed grid, filtered by date range, account and kind, with print
 * and export. Each time the dialog is shown, FormShow resets the filters, refills both lists
 * behind AllChoice and runs the query. Each query builds a Condition from the current controls and
 * reopens ADOQueryLog with its SQL and bound values. The grid and the report both read
 * ADOQueryLog, so printing and exporting cover exactly the lines last queried, and both do nothing
 * when there are none.
 */
#include "ChangeLogUnit.h"

#include "Accounts.h"
#include "ChangeLogFilter.h"
#include "Clock.h"
#include "DataGrid.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ListControls.h"
#include "ListWindowLayout.h"
#include "Query.h"
#include "ReportComponent.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"
#include "SpreadsheetExport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Not editable, so the filter only ever receives AllChoice or one of the offered entries.
QComboBox* choiceList(const QString& name, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(false);
    list->setMinimumWidth(120);
    return list;
}

} // namespace

TChangeLogfrm::TChangeLogfrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"ChangeLogfrm"_s);
    setWindowTitle(u"操作日志"_s);
    resize(980, 600);

    chkDateRange = new QCheckBox(u"时间范围"_s, this);
    chkDateRange->setObjectName(u"chkDateRange"_s);
    dtStart = DatePicker(u"dtStart"_s, this);
    dtEnd = DatePicker(u"dtEnd"_s, this);
    cbxAccount = choiceList(u"cbxAccount"_s, this);
    cbxKind = choiceList(u"cbxKind"_s, this);
    const ListWindowButtons buttons = MakeListWindowButtons(this);
    btnQuery = buttons.btnQuery;
    btnPrint = buttons.btnPrint;
    btnExport = buttons.btnExport;

    ADOQueryLog = new Query(ShareDM->ADOConnection1, this);
    ADOQueryLog->setObjectName(u"ADOQueryLog"_s);
    // Read by its key column from the newest line down, the list is a window over the log however
    // long it grows: opening it costs its count and first page, not a walk over every line.
    ADOQueryLog->setWindowed(u"LogIndex"_s, 256, KeyReading::AsNeeded);
    DBGridLog = new DataGrid(DataGrid::Kind::List, *ADOQueryLog, this);
    DBGridLog->setObjectName(u"DBGridLog"_s);
    // The count footer on the time column shows how many lines the current filter chose.
    DBGridLog->setColumns({ListColumn(u"LogTime"_s, u"时间"_s, 140, GridColumn::Footer::Count),
                           ListColumn(u"LogAccount"_s, u"账户"_s, 90),
                           ListColumn(u"LogKind"_s, u"类别"_s, 80), ListColumn(u"LogAction"_s, u"操作"_s, 70),
                           ListColumn(u"LogKey"_s, u"编号"_s, 70), ListColumn(u"LogOld"_s, u"原值"_s, 230),
                           ListColumn(u"LogNew"_s, u"新值"_s, 230)});
    DBGridLog->setFooterVisible(true);
    frReportLog = new ReportComponent(*ADOQueryLog, u"frDBDataSet5"_s, this);
    frReportLog->setObjectName(u"frReportLog"_s);

    LayOutListWindow(this,
                     {chkDateRange, dtStart, new QLabel(u"至"_s, this), dtEnd, new QLabel(u"账户"_s, this),
                      cbxAccount, new QLabel(u"类别"_s, this), cbxKind},
                     buttons, DBGridLog);

    connect(btnQuery, &QPushButton::clicked, this, guarded(this, &TChangeLogfrm::btnQueryClick));
    connect(btnPrint, &QPushButton::clicked, this, guarded(this, &TChangeLogfrm::btnPrintClick));
    connect(btnExport, &QPushButton::clicked, this, guarded(this, &TChangeLogfrm::btnExportClick));
}

void TChangeLogfrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs on every show, so reopening the dialog resets the filters and queries again.
    runHandler(this, [this] { FormShow(); });
}

void TChangeLogfrm::FormShow()
{
    // The first of the current month: on the 17th, addDays(1 - 17) goes back 16 days to the 1st.
    dtStart->setDate(Clock::today().addDays(1 - Clock::today().day()));
    dtEnd->setDate(Clock::today());
    // Unchecked, the first query shows every line, whatever month the pickers were set to.
    chkDateRange->setChecked(false);
    // The accounts as the store keeps them: rows of the file, roles of a server.
    cbxAccount->clear();
    cbxAccount->addItems(QStringList{AllChoice} + Accounts::names());
    cbxAccount->setCurrentText(AllChoice);
    // After clear and addItems the current item is the first, AllChoice, so kind also starts
    // unfiltered.
    cbxKind->clear();
    cbxKind->addItems(QStringList{AllChoice} + ChangeLogKinds());
    btnQueryClick();
}

void TChangeLogfrm::btnQueryClick()
{
    // Positional initialisation, so the order must follow ChangeLogChoices: dateRange, start, end,
    // account, kind.
    const Condition filter = BuildChangeLogFilter({chkDateRange->isChecked(), dtStart->date(), dtEnd->date(),
                                                   cbxAccount->currentText(), cbxKind->currentText()});
    // The parameters are bound in the order the clauses added their placeholders.
    OpenQuery(*ADOQueryLog, ChangeLogSql(filter), filter.params);
}

void TChangeLogfrm::btnPrintClick()
{
    if (ADOQueryLog->hasRows())
        PrintReport(*frReportLog, u"frf/ChangeLog.frf"_s, this);
}

void TChangeLogfrm::btnExportClick()
{
    if (ADOQueryLog->hasRows())
        ExportGridToExcel(DBGridLog, this, u"操作日志"_s, u"操作日志"_s,
                          SpreadsheetExport::Layout::TitlesFirst);
}
