/*
 * Builds the employee roster tab: an editable grid bound to ADOQueryUser, with buttons to import,
 * export and print, and hints on the keys. Pressing Delete removes a row only after a check on
 * unpaid work and a confirmation. The before-edit hook records the old name, which the before-post
 * hook uses to trim new names, reject empty or taken ones, and confirm renames that move existing
 * rows; it refuses by throwing SilentAbort. Leaving the grid posts any pending edit, so these
 * checks also run then.
 */
#include "MainUnit.h"

#include "DataGrid.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ImportUnit.h"
#include "MessageBox.h"
#include "QirvoError.h"
#include "Query.h"
#include "ReportComponent.h"
#include "RosterRules.h"
#include "ShareDMUnit.h"
#include "SpreadsheetExport.h"
#include "TabParts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QWidget* TQirvofrm::buildRosterTab()
{
    tab1 = named(new QWidget, u"tab1"_s);
    btn8 = button(u"打印花名册"_s, u"btn8"_s, tab1);
    btnImportUsers = button(u"导入员工"_s, u"btnImportUsers"_s, tab1);
    btnImportUsers->setToolTip(u"从 Excel 工作簿（.xlsx）或 CSV 文件导入员工"_s);
    btnExportUsers = button(u"导出Excel"_s, u"btnExportUsers"_s, tab1);
    // The Edit kind of grid lets the user type directly into the roster cells.
    DBGridEh4 = grid(DataGrid::Kind::Edit, *ADOQueryUser,
                     {ListColumn(u"UserName"_s, u"姓名"_s, 100),
                      TypedColumn(u"UserAge"_s, u"年龄"_s, 40, GridColumn::Value::Number),
                      ListColumn(u"UserSex"_s, u"性别"_s, 40),
                      WholeColumn(u"UserPhone"_s, u"联系电话"_s, 80, u"0755-12345678"_s),
                      TypedColumn(u"UserWorkDate"_s, u"入厂时间"_s, 80, GridColumn::Value::Date),
                      ListColumn(u"UserCounterName"_s, u"工种"_s, 60),
                      WholeColumn(u"UserCardID"_s, u"身份证"_s, 130, u"44010619900307123X"_s),
                      ListColumn(u"UserAddress"_s, u"联系地址"_s, 200),
                      MoneyTypedColumn(u"UserBase"_s, u"基本工资"_s, 60)},
                     u"DBGridEh4"_s, tab1);
    // Column 2 is the sex column, so it offers a fixed pick list.
    DBGridEh4->setPickList(2, {u"男"_s, u"女"_s});
    pnl7 = named(new QFrame(tab1), u"pnl7"_s);
    auto* hints = new QVBoxLayout(pnl7);
    for (
        const QString& hint :
        {u"提示：点击单元格开始录入数据，按TAB键移动到下一个单元格。按Delete键删除当前所在单元格的行记录。"_s,
         u"      按向下方向键新增一条行记录。"_s}) {
        auto* line = new QLabel(hint, pnl7);
        line->setStyleSheet(u"color: red;"_s);
        hints->addWidget(line);
    }
    auto* top = new QHBoxLayout;
    top->addWidget(btnImportUsers);
    top->addWidget(btnExportUsers);
    top->addStretch();
    top->addWidget(btn8);
    auto* layout = new QVBoxLayout(tab1);
    layout->addLayout(top);
    layout->addWidget(DBGridEh4);
    layout->addWidget(pnl7);
    connect(DBGridEh4, &DataGrid::keyDown, this,
            [this](QKeyEvent* event) { runHandler(this, [this, event] { DBGridEh4KeyDown(event); }); });
    connect(btnImportUsers, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btnImportUsersClick));
    connect(btnExportUsers, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btnExportUsersClick));
    connect(DBGridEh4, &DataGrid::exited, this, guarded(this, &TQirvofrm::DBGridEh4Exit));
    ADOQueryUser->setBeforeEdit([this](Query& users) { ADOQueryUserBeforeEdit(users); });
    ADOQueryUser->setBeforePost([this](Query& users) { ADOQueryUserBeforePost(users); });
    connect(btn8, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btn8Click));
    return tab1;
}

void TQirvofrm::tab1Enter()
{
    DBGridEh4->setPickList(2, {u"男"_s, u"女"_s});
    // Column 5, the work type, gets its names read again each time this runs, so work types added
    // elsewhere appear.
    DBGridEh4->setPickList(5, RosterRules::workTypeNames());
}

void TQirvofrm::DBGridEh4KeyDown(QKeyEvent* event)
{
    // Only a plain Delete is handled; Delete with a modifier is left to the grid.
    if (event->key() != Qt::Key_Delete || event->modifiers() != Qt::NoModifier)
        return;
    // The key is taken even when the list is empty, so the grid does not act on it.
    event->accept();
    if (!ADOQueryUser->hasRows())
        return;
    // A worker whose work no closed period paid would leave it paid to nobody.
    const QString name = VariantToText(ADOQueryUser->value(u"UserName"_s));
    // The unpaid-work check runs only on a saved row with a name; a row being typed is deleted
    // after the confirmation alone.
    if (ADOQueryUser->state() == Query::State::Browse && !name.isEmpty()) {
        if (const WorkerRows unpaid = RosterRules::unpaidWorkOf(name); unpaid.any()) {
            MessageBox::information(
                this,
                u"员工“%1”还有 %2 条计件记录和 %3 条奖惩不在已结账的时间段内，删除后这些工资将无人领取，"
                u"不能删除。\n请先为这名员工生成工资表并结账，再删除。"_s.arg(name)
                    .arg(unpaid.entries)
                    .arg(unpaid.rewards));
            return;
        }
    }
    if (MessageBox::askYesCancel(this, u"是否确定删除当前记录?删除当前记录将无法恢复"_s))
        ADOQueryUser->remove();
}

void TQirvofrm::DBGridEh4Exit()
{
    // Posting on exit runs ADOQueryUserBeforePost, so a bad name is refused at this point too.
    if (ADOQueryUser->state() == Query::State::Edit || ADOQueryUser->state() == Query::State::Insert)
        ADOQueryUser->post();
}

void TQirvofrm::ADOQueryUserBeforeEdit(Query& users)
{
    // The name before editing, which the before-post hook compares with to tell a rename from an
    // unchanged name.
    OldUserName = VariantToText(users.value(u"UserName"_s));
}

void TQirvofrm::ADOQueryUserBeforePost(Query& users)
{
    // Blanks around a name are never part of it: " 张三 " is 张三.
    const QString typed = VariantToText(users.value(u"UserName"_s));
    const QString name = typed.trimmed();
    // The checks for an empty or taken name apply to new rows and to changed names; an edited " 张三
    // " whose old name is 张三 trims to the same name and skips them.
    if (users.state() == Query::State::Insert || name != OldUserName) {
        if (name.isEmpty()) {
            MessageBox::warning(this, u"员工姓名不能为空，请输入姓名"_s);
            // SilentAbort is thrown after the warning, so nothing below it runs.
            throw SilentAbort{};
        }
        if (RosterRules::nameTaken(name)) {
            MessageBox::warning(this, u"该用户记录已经存在，请重新录入"_s);
            throw SilentAbort{};
        }
    }
    // The database carries the worker's rows to the new name in the same statement as the rename.
    if (users.state() == Query::State::Edit && !OldUserName.isEmpty() && name != OldUserName) {
        // The user is asked only when the old name has rows to carry; a name with none is renamed
        // without a question.
        if (const WorkerRows rows = RosterRules::rowsOf(OldUserName); rows.any()) {
            const bool rename = MessageBox::askYesCancel(
                this, u"员工“%1”改名为“%2”：\n%1名下的 %3 条计件记录、%4 条奖惩和当前工资表中的 %5 条工资"
                      u"将一起改到新名字下（已结账的工资表保留发放时的名字）。\n确定要改名吗？"_s
                          .arg(OldUserName, name)
                          .arg(rows.entries)
                          .arg(rows.rewards)
                          .arg(rows.payrollRows));
            if (!rename)
                throw SilentAbort{};
        }
    }
    // The trimmed name is written back only when trimming changed it, e.g. " 张三 " becomes "张三".
    if (typed != name)
        users.setValue(u"UserName"_s, name);
}

void TQirvofrm::btn8Click()
{
    PrintReport(*frReport3, u"frf/UserReport.frf"_s, this);
}

void TQirvofrm::btnImportUsersClick()
{
    // Typed roster text is saved first, so the import finds the roster as the clerk sees it.
    if (!m_mayManage || !leaveRoster() || !ImportRosterFromFile(this))
        return;
    // The roster query is reopened so the imported employees appear in the grid.
    RosterRules::openRoster(*ADOQueryUser);
}

void TQirvofrm::btnExportUsersClick()
{
    // Pending roster edits are saved before the empty check, so a just-typed row counts.
    if (!leaveRoster() || !ADOQueryUser->hasRows())
        return;
    ExportGridToExcel(DBGridEh4, this, u"员工花名册"_s, u"员工花名册"_s,
                      SpreadsheetExport::Layout::TitlesFirst);
}
