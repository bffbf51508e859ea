/*
 * Builds the payroll tab, a button row and a grid bound to ADOQueryPayfor, and handles
 * regenerating, exporting, printing, editing, and closing or reopening periods. RefreshPayrollList
 * records the stored payroll version before it reloads the list, and btn14Click passes that
 * version to generateOver so a payroll written by someone else in the meantime can be reported.
 * Closing and reopening a period both require m_mayManage and a modify password that has already
 * been set, then ask for that password; afterwards each one refreshes the closed-period label and
 * the list. The export, print and edit handlers do nothing when the list is empty.
 */
#include "MainUnit.h"

#include "Clock.h"
#include "ClosedPeriods.h"
#include "DataGrid.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "MessageBox.h"
#include "MonthlyRegisterUnit.h"
#include "PaidPayrollUnit.h"
#include "PasswordRules.h"
#include "PasswordUnit.h"
#include "PayrollColumns.h"
#include "PayrollGenerator.h"
#include "PayrollRowStore.h"
#include "PeriodClosing.h"
#include "Query.h"
#include "ReportComponent.h"
#include "SpreadsheetExport.h"
#include "TabParts.h"
#include "UsergjEditorUnit.h"
#include "gJiSearchUnit.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QWidget* TQirvofrm::buildPayrollTab()
{
    tab6 = named(new QWidget, u"tab6"_s);
    btn14 = pictureButton(u"重新生成工资"_s, u"btn14"_s, QStyle::SP_BrowserReload, tab6);
    btn15 = pictureButton(u"导出Excel"_s, u"btn15"_s, QStyle::SP_DialogSaveButton, tab6);
    btn16 = pictureButton(u"打印列表"_s, u"btn16"_s, QStyle::SP_FileDialogContentsView, tab6);
    btnPayslips = pictureButton(u"打印工资条"_s, u"btnPayslips"_s, QStyle::SP_FileDialogListView, tab6);
    btnRegister = pictureButton(u"月度汇总"_s, u"btnRegister"_s, QStyle::SP_FileDialogDetailedView, tab6);
    btnClosePeriod = pictureButton(u"结账"_s, u"btnClosePeriod"_s, QStyle::SP_DialogApplyButton, tab6);
    btnReopenPeriod = pictureButton(u"反结账"_s, u"btnReopenPeriod"_s, QStyle::SP_DialogResetButton, tab6);
    lblClosedPeriods = named(new QLabel(tab6), u"lblClosedPeriods"_s);
    btnPaidPayroll = button(u"已结账工资"_s, u"btnPaidPayroll"_s, tab6);
    btnPaidPayroll->setToolTip(u"查看、打印和导出已结账时间段发放的工资表"_s);
    // The grid shows the rows of ADOQueryPayfor with the columns from PayrollColumns.
    DBGridEh5 = grid(DataGrid::Kind::List, *ADOQueryPayfor, PayrollColumns(), u"DBGridEh5"_s, tab6);
    auto* layout = new QVBoxLayout(tab6);
    layout->addLayout(
        buttonRow({btn14, btn15, btn16, btnPayslips, btnRegister, btnClosePeriod, btnReopenPeriod}));
    layout->addLayout(buttonRow({lblClosedPeriods, btnPaidPayroll}));
    layout->addWidget(DBGridEh5);
    connect(btn14, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btn14Click));
    connect(btn15, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btn15Click));
    connect(btn16, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btn16Click));
    connect(btnPayslips, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btnPayslipsClick));
    connect(btnRegister, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btnRegisterClick));
    connect(DBGridEh5, &DataGrid::dblClick, this, guarded(this, &TQirvofrm::DBGridEh5DblClick));
    connect(btnClosePeriod, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btnClosePeriodClick));
    connect(btnReopenPeriod, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btnReopenPeriodClick));
    connect(btnPaidPayroll, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btnPaidPayrollClick));
    return tab6;
}

// The version stored here in m_payrollVersion is the one btn14Click hands to generateOver as the
// last version this window has seen.
void TQirvofrm::RefreshPayrollList()
{
    // The version first: a payroll written between the two reads counts as unseen.
    m_payrollVersion = PayrollGenerator::storedVersion();
    PayrollRowStore::openList(*ADOQueryPayfor);
}

void TQirvofrm::btn14Click()
{
    // gJifrm supplies the names and the date range; if the dialog is cancelled, nothing is
    // generated.
    if (gJifrm->exec() != QDialog::Accepted)
        return;
    const PayrollGenerator::Written written = PayrollGenerator::generateOver(
        gJifrm->NameList, gJifrm->StartDate, gJifrm->EndDate, m_payrollVersion);
    // The list is reloaded before the warning, so the user sees their own result and the new
    // version is recorded.
    RefreshPayrollList();
    if (written.replacedAnother)
        MessageBox::information(this, u"在您打开这份工资表之后，另一台电脑也生成过工资表。"
                                      u"现在列出的是您刚才生成的结果，那一份已被替换。"_s);
}

void TQirvofrm::btn15Click()
{
    // With no rows, there is nothing to export.
    if (!ADOQueryPayfor->hasRows())
        return;
    ExportGridToExcel(DBGridEh5, this);
}

void TQirvofrm::btn16Click()
{
    if (!ADOQueryPayfor->hasRows())
        return;
    // The report layout file is given as a relative path.
    PrintReport(*frReport4, u"frf/gjList.frf"_s, this);
}

void TQirvofrm::btnPayslipsClick()
{
    if (!ADOQueryPayfor->hasRows())
        return;
    PrintReport(*frReportPayslip, u"frf/Payslip.frf"_s, this);
}

void TQirvofrm::btnRegisterClick()
{
    TMonthlyRegisterfrm window(this);
    window.exec();
}

void TQirvofrm::DBGridEh5DblClick()
{
    if (!ADOQueryPayfor->hasRows())
        return;
    // The shared editor is told to edit an existing row, the one under the cursor, identified by
    // its PayforIndex; the list is reloaded only if the dialog is accepted.
    UserGjEditorfrm->EditMode = 1;
    UserGjEditorfrm->EditIndex = ADOQueryPayfor->value(u"PayforIndex"_s).toInt();
    if (UserGjEditorfrm->exec() == QDialog::Accepted)
        RefreshPayrollList();
}

void TQirvofrm::ShowClosedPeriods()
{
    const QList<ClosedPeriod> closed = ClosedPeriods::all();
    // "Paid payroll" is enabled only when at least one period has been closed.
    btnPaidPayroll->setEnabled(!closed.isEmpty());
    if (closed.isEmpty()) {
        lblClosedPeriods->setText(u"尚未结账。"_s);
        return;
    }
    // The first entry is shown as the latest, and the rest are counted as earlier ones: with three
    // closed periods the label shows the first one and "2 more".
    QString shown = u"已结账：%1"_s.arg(closed.first().shown());
    if (closed.size() > 1)
        shown += u"；此前另有 %1 段已结账"_s.arg(closed.size() - 1);
    lblClosedPeriods->setText(shown);
}

bool TQirvofrm::modifyPasswordIsSet(const QString& action)
{
    if (PasswordRules::modifyPasswordIsSet())
        return true;
    // Both %1 markers receive the same action word, so the message names the blocked action twice.
    MessageBox::information(this,
                            u"尚未设定单据修改密码，不能%1。\n请先在“管理设置”页的“单据修改密码”中设定密码，"
                            u"再%1。"_s.arg(action));
    return false;
}

void TQirvofrm::btnClosePeriodClick()
{
    // Users without management rights return silently.
    if (!m_mayManage)
        return;
    const std::optional<std::pair<QDate, QDate>> range = PayrollGenerator::storedRange();
    // No stored range means the payroll holds no rows, so there is nothing to close.
    if (!range) {
        MessageBox::information(this, u"工资表中没有工资记录，请先生成工资表再结账。"_s);
        return;
    }
    if (!modifyPasswordIsSet(u"结账"_s))
        return;
    const QDate today = Clock::today();
    if (range->second > today) {
        // The days that have not yet passed start at the later of the range start and tomorrow:
        // for a range from day 1 to day 20 with today on day 10, they are day 11 to day 20; for a
        // range starting on day 15, they start on day 15.
        const QDate firstAhead = std::max(range->first, today.addDays(1));
        if (!MessageBox::askYesCancel(
                this, u"要结账的时间段 %1 至 %2 中，%3 至 %2 还没有过去（今天是 %4）。\n"
                      u"结账后这些天将不能再录入计件记录和奖惩。确定要结账吗？"_s.arg(
                          range->first.toString(Qt::ISODate), range->second.toString(Qt::ISODate),
                          firstAhead.toString(Qt::ISODate), today.toString(Qt::ISODate))))
            return;
    }
    QString modifyPassword;
    // The password the user enters is passed on to PeriodClosing; cancelling the dialog stops
    // here.
    if (AskModifyPassword(this, &modifyPassword) != QDialog::Accepted)
        return;
    const ClosedPeriod closed = PeriodClosing::close(range->first, range->second, modifyPassword);
    ShowClosedPeriods();
    // Both the label and the list are refreshed, because closing saves the paid payroll away from
    // the current list, as the message says.
    RefreshPayrollList();
    MessageBox::information(
        this, u"结账成功：%1\n这段时间的计件记录、奖惩和工资已不能再修改。"
              u"发放的工资表（%2 名员工）已保存，可点“已结账工资”查看、打印和导出。"_s.arg(closed.shown())
                  .arg(closed.paidRows));
}

void TQirvofrm::btnReopenPeriodClick()
{
    if (!m_mayManage)
        return;
    if (ClosedPeriods::all().isEmpty()) {
        MessageBox::information(this, u"没有已结账的时间段，无需反结账。"_s);
        return;
    }
    if (!modifyPasswordIsSet(u"反结账"_s))
        return;
    QString modifyPassword;
    if (AskModifyPassword(this, &modifyPassword) != QDialog::Accepted)
        return;
    // The most recent closed period is reopened, and its paid rows go back to the current list, as
    // the message that follows says.
    const ClosedPeriod reopened = PeriodClosing::reopenLast(modifyPassword);
    ShowClosedPeriods();
    RefreshPayrollList();
    MessageBox::information(this,
                            u"反结账成功：%1 至 %2 又可以修改了。\n这段时间发放的工资表（%3 名员工）"
                            u"已回到工资统计列表中。"_s
                                .arg(reopened.start.toString(Qt::ISODate), reopened.end.toString(Qt::ISODate))
                                .arg(reopened.paidRows));
}

void TQirvofrm::btnPaidPayrollClick()
{
    TPaidPayrollfrm paid(this);
    paid.exec();
}
