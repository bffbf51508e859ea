/*
 * Builds the management tab and handles its buttons for login accounts, the password that guards
 * closing periods, database backup and restore, and the change log. The account combo drives the
 * password field and the permission checkbox through cbx1Change; FillAccounts refills the combo
 * with its signal blocked and then calls cbx1Change itself, so the fields are synced exactly once.
 * Backup and restore take one of two paths, depending on whether the connection names a server or
 * works on the local database file. A successful backup saves its folder under "SavePath", and
 * backupFolder reads that setting back as the starting folder of both file dialogs.
 */
#include "MainUnit.h"

#include "AccountStore.h"
#include "Accounts.h"
#include "AddUserUnit.h"
#include "ChangeLog.h"
#include "ChangeLogUnit.h"
#include "Clock.h"
#include "Connection.h"
#include "DatabaseCopies.h"
#include "FileDialog.h"
#include "HandlerGuard.h"
#include "MessageBox.h"
#include "PasswordRules.h"
#include "QirvoError.h"
#include "ServerCopies.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"
#include "TabParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Both the save and open dialogs use this filter, and it lists the extension in both cases.
const QString DatabaseFilter = u"Access Database Files (*.mdb *.MDB)"_s;

// Where the backup and restore dialogs start: the folder of the last backup, else the desktop.
QString backupFolder()
{
    const QString saved = ReadSetting(u"SavePath"_s);
    // btn9Click writes this setting as an absolute folder with a trailing '/', so it joins
    // directly with a file name through QDir.
    return saved.isEmpty() ? GetDesktopDir() : saved;
}

// The dialogs' default extension.
QString withMdbSuffix(const QString& fileName)
{
    // A name with no suffix gets ".mdb" added, so "payroll" becomes "payroll.mdb", while
    // "payroll.old" is kept as it is because its suffix is not empty.
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + u".mdb"_s : fileName;
}

} // namespace

QWidget* TQirvofrm::buildManagementTab()
{
    tab4 = named(new QWidget, u"tab4"_s);

    gbx1 = named(new QGroupBox(u"登录设置"_s, tab4), u"gbx1"_s);
    cbx1 = named(new QComboBox(gbx1), u"cbx1"_s);
    // Not editable, so the user can choose only a name already in the list; new names come through
    // the add-user dialog.
    cbx1->setEditable(false);
    cbx1->setMinimumWidth(160);
    edt2 = named(new QLineEdit(gbx1), u"edt2"_s);
    chkManages = named(new QCheckBox(u"管理权限"_s, gbx1), u"chkManages"_s);
    btn7 = button(u"设定"_s, u"btn7"_s, gbx1);
    btnAddUser = button(u"添加用户"_s, u"btnAddUser"_s, gbx1);
    btnDeleteUser = button(u"删除用户"_s, u"btnDeleteUser"_s, gbx1);
    auto* accountRows = new QVBoxLayout;
    accountRows->addLayout(buttonRow({new QLabel(u"登录用户："_s, gbx1), cbx1,
                                      new QLabel(u"登录密码："_s, gbx1), edt2, chkManages, btn7}));
    accountRows->addLayout(buttonRow({btnAddUser, btnDeleteUser}));
    gbx1->setLayout(accountRows);

    pnl8 = named(new QFrame(tab4), u"pnl8"_s);
    pnl8->setFrameShape(QFrame::StyledPanel);
    edt1 = named(new QLineEdit(pnl8), u"edt1"_s);
    btn6 = button(u"设定"_s, u"btn6"_s, pnl8);
    pnl8->setLayout(buttonRow({new QLabel(u"单据修改密码："_s, pnl8), edt1, btn6}));

    gbx2 = named(new QGroupBox(tab4), u"gbx2"_s);
    btn9 = largeButton(u"备份数据"_s, u"btn9"_s, ImageList1.at(10), u"blue"_s, gbx2);
    btn10 = largeButton(u"恢复数据"_s, u"btn10"_s, ImageList1.at(12), u"red"_s, gbx2);
    gbx2->setLayout(buttonRow({btn9, btn10}));
    btnChangeLog = pictureButton(u"操作日志"_s, u"btnChangeLog"_s, QStyle::SP_FileDialogInfoView, tab4);

    auto* layout = new QVBoxLayout(tab4);
    layout->addStretch();
    // Each block gets its own horizontal layout with stretch on both sides, which centres it
    // across the tab; the outer stretches before and after the loop centre the whole column
    // vertically.
    for (QWidget* block : std::initializer_list<QWidget*>{gbx1, pnl8, gbx2, btnChangeLog}) {
        auto* centred = new QHBoxLayout;
        centred->addStretch();
        centred->addWidget(block);
        centred->addStretch();
        layout->addLayout(centred);
    }
    layout->addStretch();
    // FillAccounts blocks this signal while it refills the list, so this connection fires only
    // when the user picks an account.
    connect(cbx1, &QComboBox::currentIndexChanged, this, guarded(this, &TQirvofrm::cbx1Change));
    connect(btn6, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btn6Click));
    connect(btn7, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btn7Click));
    connect(btnAddUser, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btnAddUserClick));
    connect(btnDeleteUser, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btnDeleteUserClick));
    connect(btn9, &QToolButton::clicked, this, guarded(this, &TQirvofrm::btn9Click));
    connect(btn10, &QToolButton::clicked, this, guarded(this, &TQirvofrm::btn10Click));
    connect(btnChangeLog, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btnChangeLogClick));
    return tab4;
}

void TQirvofrm::FillAccounts(const QString& chosen)
{
    // Without the blocker, clear, addItems and setCurrentIndex would each emit currentIndexChanged
    // and run cbx1Change on a half-built list.
    const QSignalBlocker quiet(cbx1);
    cbx1->clear();
    cbx1->addItems(Accounts::names());
    // An empty name selects nothing (index -1), and so does a name not in the list, because
    // findText returns -1 for it.
    cbx1->setCurrentIndex(chosen.isEmpty() ? -1 : cbx1->findText(chosen));
    cbx1Change();
}

void TQirvofrm::cbx1Change()
{
    // An index of -1 counts as no account even if the combo still holds text, so the checkbox ends
    // up unchecked.
    const QString name = cbx1->currentIndex() < 0 ? QString() : cbx1->currentText();
    edt2->setText(AccountStore::shownPassword(name));
    chkManages->setChecked(!name.isEmpty() && Accounts::mayManage(name));
}

void TQirvofrm::btn6Click()
{
    // On a server the field starts empty, as the password cannot be shown: an empty field there
    // is no wish to remove the password that guards closing.
    if (!Accounts::passwordsReadable() && edt1->text().isEmpty()) {
        MessageBox::information(this, u"请先输入新的单据修改密码，再点“设定”。"_s);
        return;
    }
    // When passwords are readable, an empty field is passed on as well.
    PasswordRules::setModifyPassword(edt1->text());
    // On a server the typed password is cleared after it is saved, so the field goes back to the
    // empty state described above.
    if (!Accounts::passwordsReadable())
        edt1->clear();
    MessageBox::information(this, u"设置成功"_s);
}

void TQirvofrm::btn7Click()
{
    // With no account chosen there is nobody to set a password for.
    if (cbx1->currentIndex() < 0 || cbx1->currentText().isEmpty())
        return;
    // Sends the checkbox state and the typed password together for the chosen account.
    AccountStore::change(cbx1->currentText(), chkManages->isChecked(), edt2->text());
    if (!Accounts::passwordsReadable())
        edt2->clear();
    MessageBox::information(this, u"设置成功"_s);
}

void TQirvofrm::btnAddUserClick()
{
    TAddUserfrm dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Selecting the new name by its text also runs cbx1Change, so its password and permission
    // appear straight away.
    FillAccounts(dialog.edtName->text());
    MessageBox::information(this, u"已添加用户“%1”。"_s.arg(dialog.edtName->text()));
}

void TQirvofrm::btnDeleteUserClick()
{
    if (cbx1->currentIndex() < 0 || cbx1->currentText().isEmpty()) {
        MessageBox::information(this, u"请先在“登录用户”中选择要删除的用户。"_s);
        return;
    }
    const QString name = cbx1->currentText();
    if (!MessageBox::askYesCancel(this, u"确定要删除登录用户“%1”吗？删除后它不能再登录本软件。"_s.arg(name)))
        return;
    AccountStore::remove(name);
    // With no name given, nothing is selected after the deletion, and the password field and
    // checkbox are reset.
    FillAccounts();
    MessageBox::information(this, u"已删除用户“%1”。"_s.arg(name));
}

void TQirvofrm::btn9Click()
{
    // The proposed file name is built from today's date and placed in the last backup folder.
    const QString proposed =
        QDir(backupFolder()).filePath(DatabaseCopies::proposedBackupName(Clock::today()));
    Connection& connection = ShareDM->ADOConnection1;
    // A server value means the data is not in a local file, so the check for the file's existence
    // applies only to the file database.
    const bool onServer = connection.server().has_value();
    const QString databasePath = DatabasePath();
    if (!onServer && !QFile::exists(databasePath)) {
        MessageBox::plain(this, u"数据库文件不存在！"_s);
        return;
    }
    const QString chosen = FileDialog::getSaveFileName(this, u"备份数据"_s, proposed, DatabaseFilter);
    if (chosen.isEmpty())
        return;
    // The suffix is added before the same-file check, so a name typed without ".mdb" is compared
    // in its final form.
    const QString target = withMdbSuffix(chosen);
    if (onServer) {
        ServerCopies::backup(connection, target);
    } else if (DatabaseCopies::isSameFile(target, databasePath)) {
        MessageBox::warning(this,
                            u"不能备份到正在使用的数据库文件本身（%1），请另选一个文件名或文件夹。"_s.arg(
                                QDir::toNativeSeparators(databasePath)));
        return;
    } else if (const int error = DatabaseCopies::backup(connection, target)) {
        MessageBox::plain(this, DatabaseCopies::failureShown(u"备份"_s, error));
        return;
    }
    ChangeLog::writeAction(u"备份数据"_s, QDir::toNativeSeparators(target));
    MessageBox::plain(this, u"恭喜您，数据库备份成功"_s);
    // Both settings are written only after a successful backup; SavePath becomes the start folder
    // of the next backup or restore dialog.
    WriteSetting(u"SavePath"_s, QFileInfo(target).absolutePath() + u'/');
    WriteSetting(u"SaveLast"_s, QFileInfo(target).absoluteFilePath());
}

void TQirvofrm::btn10Click()
{
    // Confirmation is asked before any file is chosen.
    if (!MessageBox::askYesNo(this, u"恢复警告"_s, u"数据库恢复将导致当前数据全部丢失，是否继续？"_s))
        return;
    const QString chosen = FileDialog::getOpenFileName(
        this, u"恢复数据"_s, QDir(backupFolder()).filePath(u"*.mdb"_s), DatabaseFilter);
    if (chosen.isEmpty())
        return;
    // If the chosen path does not exist, the same name with ".mdb" added is tried: "old" becomes
    // "old.mdb". If neither exists, the message for ENOENT is shown.
    const QString backup = QFileInfo::exists(chosen) ? chosen : withMdbSuffix(chosen);
    if (!QFileInfo::exists(backup)) {
        MessageBox::information(this, DatabaseCopies::failureShown(u"恢复"_s, ENOENT));
        return;
    }
    // The chosen file is examined before anything is closed, so a wrong choice costs nothing.
    try {
        DatabaseCopies::examineBackup(backup);
    } catch (const QirvoError& refusal) {
        MessageBox::warning(this, u"恢复已取消，当前数据库没有任何改动。\n\n"_s + refusal.message());
        return;
    }
    Connection& connection = ShareDM->ADOConnection1;
    if (connection.server()) {
        // What the server held is kept beside the backups, as a restore of the file keeps it.
        const QString safetyCopy = DatabaseCopies::safetyCopyName(
            QDir(backupFolder()).filePath(DatabaseFileName), QDateTime::currentDateTime());
        ServerCopies::restore(connection, backup, safetyCopy);
        MessageBox::plain(this,
                          u"恭喜您，数据库恢复成功。恢复前服务器上的数据已保存为：\n%1\n请重新启动软件"_s.arg(
                              QDir::toNativeSeparators(safetyCopy)));
        // After a server restore the main window closes, because the message asks the user to
        // restart.
        close();
        return;
    }
    // The path is read while the connection is still open, and the connection is then closed so
    // that the restore can replace the file underneath it.
    const QString databasePath = DatabasePath();
    connection.close();
    int error = 0;
    try {
        error =
            DatabaseCopies::restore(backup, databasePath, QDateTime::currentDateTime(), connection.account());
    } catch (const QirvoError&) {
        // If restore throws, the connection is reopened before the error is passed on, so the
        // program is not left without a connection.
        connection.open();
        throw;
    }
    if (error) {
        MessageBox::plain(this, DatabaseCopies::failureShown(u"恢复"_s, error));
        // The database file is unchanged; the program goes on working on it.
        connection.open();
        return;
    }
    MessageBox::plain(this, u"恭喜您，数据库恢复成功，请重新启动软件"_s);
    // A successful restore closes the window without reopening the connection, matching the
    // request to restart the program.
    close();
}

void TQirvofrm::btnChangeLogClick()
{
    // The change log runs as a modal dialog on the stack and is destroyed when it closes.
    TChangeLogfrm log(this);
    log.exec();
}
