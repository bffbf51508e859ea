#include "MainUnit.h"

#include "AboutUnit.h"
#include "Accounts.h"
#include "Clock.h"
#include "DamageCheck.h"
#include "DatabaseCopies.h"
#include "DatabaseFile.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ListControls.h"
#include "LoginCheck.h"
#include "LoginUnit.h"
#include "MessageBox.h"
#include "PasswordRules.h"
#include "QirvoError.h"
#include "Query.h"
#include "ReportComponent.h"
#include "RosterRules.h"
#include "Schema.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"
#include "StoreChoice.h"
#include "TabIcons.h"
#include "TabParts.h"
#include "WorkTypeStore.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TQirvofrm* Qirvofrm = nullptr;

TQirvofrm::TQirvofrm(QWidget* parent) : QWidget(parent), m_runLogin(ShowLogin)
{
    Qirvofrm = this;
    SettingsIniPath = AppDir() + u"AppSetting.ini"_s;
    setObjectName(u"Qirvofrm"_s);
    setWindowTitle(u"Qirvo计件工资管理软件"_s);
    setFont(FormFont());
    resize(779, 542);

    m_damageCheck = new DamageCheck(this);
    connect(m_damageCheck, &DamageCheck::damaged, this, &TQirvofrm::databaseDamaged);
    ADOQueryCenter = ownQuery(u"ADOQueryCenter"_s);
    ADOQueryUser = ownQuery(u"ADOQueryUser"_s);
    ADOQueryCounter = ownQuery(u"ADOQueryCounter"_s);
    ADOQueryStat = ownQuery(u"ADOQueryStat"_s);
    ADOQueryjcheng = ownQuery(u"ADOQueryjcheng"_s);
    ADOQueryPayfor = ownQuery(u"ADOQueryPayfor"_s);
    // The lists that grow with the years are read a page at a time; the roster and the work types are
    // short and edited in place, so they are held whole.
    ADOQueryCenter->setWindowed(u"RecordIndex"_s);
    ADOQueryjcheng->setWindowed(u"rowid"_s);
    ADOQueryPayfor->setWindowed(u"rowid"_s);
    frReport1 = ownReport(u"frReport1"_s, *ADOQueryCenter, u"frDBDataSet1"_s);
    frReport2 = ownReport(u"frReport2"_s, *ADOQueryStat, u"frDBDataSet2"_s);
    frReport3 = ownReport(u"frReport3"_s, *ADOQueryUser, u"frDBDataSet3"_s);
    frReport4 = ownReport(u"frReport4"_s, *ADOQueryPayfor, u"frDBDataSet4"_s);
    frReportPayslip = ownReport(u"frReportPayslip"_s, *ADOQueryPayfor, u"frDBDataSet4"_s);

    ImageList1 = BuildImageList();
    pag1 = named(new QTabWidget(this), u"pag1"_s);
    pag1->setIconSize(QSize(32, 32));
    pag1->setStyleSheet(u"QTabBar::tab { height: 40px; }"_s);
    pag1->addTab(buildDataCentreTab(), ImageList1.at(6), u"数据中心"_s);
    pag1->addTab(buildRosterTab(), ImageList1.at(11), u"员工管理"_s);
    pag1->addTab(buildWorkTypeTab(), ImageList1.at(9), u"参数初始化"_s);
    pag1->addTab(buildManagementTab(), ImageList1.at(9), u"管理设置"_s);
    pag1->addTab(buildRewardTab(), ImageList1.at(5), u"奖惩管理"_s);
    pag1->addTab(buildPayrollTab(), ImageList1.at(13), u"工资统计"_s);

    // 关于 is at hand on every tab: beside the tabs, and on F1.
    btnAbout = button(u"关于"_s, u"btnAbout"_s, pag1);
    pag1->setCornerWidget(btnAbout, Qt::TopRightCorner);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, guarded(this, &TQirvofrm::btnAboutClick));
    connect(btnAbout, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btnAboutClick));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pag1);

    m_shownPage = pag1->currentWidget();
    connect(pag1, &QTabWidget::currentChanged, this, &TQirvofrm::pag1Change);
}

Query* TQirvofrm::ownQuery(const QString& name)
{
    return named(new Query(ShareDM->ADOConnection1, this), name);
}

ReportComponent* TQirvofrm::ownReport(const QString& name, Query& dataset, const QString& datasetName)
{
    return named(new ReportComponent(dataset, datasetName, this), name);
}

void TQirvofrm::openDatabaseFile(Connection& connection)
{
    const QString databasePath = DatabasePath();
    if (!QFile::exists(databasePath) && databasePath.startsWith(UserDataDir())) {
        DatabaseFile::createFromTemplate(DatabaseTemplatePath(), databasePath);
        MessageBox::information(this,
                                u"已为您建立新的数据库文件：\n%1\n您录入的数据都保存在这个文件中，"
                                u"请在“管理设置”中定期备份。"_s.arg(QDir::toNativeSeparators(databasePath)));
    }
    // A restore killed halfway leaves its partial copy here.
    DatabaseCopies::removeStalePartials(QFileInfo(databasePath).absolutePath() + u'/');
    connection.setConnectionString(BuildConnectionString(databasePath, DatabasePassword));
    connection.open();
    QString upgradeCopy;
    int upgradedFrom = Schema::CurrentVersion;
    try {
        DatabaseFile::verifyWritable(databasePath);
        upgradedFrom = Schema::upgrade(connection.database(), [&] {
            upgradeCopy = DatabaseCopies::upgradeCopyName(databasePath, QDateTime::currentDateTime());
            if (const int error = DatabaseCopies::backup(connection, upgradeCopy))
                throw QirvoError(
                    u"数据库文件需要升级，但无法先保存它的副本（失败号为：%1）：\n%2\n"
                    u"数据库未作改动。请确认数据库所在的文件夹有足够的空间并可以写入。"_s.arg(uint(error))
                        .arg(QDir::toNativeSeparators(upgradeCopy)));
        });
        connection.prepareSession();
    } catch (const QirvoError&) {
        connection.close();
        throw;
    }
    // Only an upgrade that changed the file kept a copy of it and is worth a word.
    if (upgradedFrom < Schema::CurrentVersion && !upgradeCopy.isEmpty())
        MessageBox::information(
            this, u"数据库文件已从第 %1 版升级到第 %2 版。\n升级前的文件已保存为：\n%3"_s.arg(upgradedFrom)
                      .arg(Schema::CurrentVersion)
                      .arg(QDir::toNativeSeparators(upgradeCopy)));
}

TQirvofrm::StartResult TQirvofrm::FormShow()
{
    {
        // Setting the day is no change by the operator; the list is loaded after the login.
        const QSignalBlocker quiet(dtRecord);
        dtRecord->setDate(Clock::today());
    }
    Connection& connection = ShareDM->ADOConnection1;
    connection.close();
    if (const std::optional<ServerAddress>& server = StoreChoice::server()) {
        connection.setServer(*server);
        connection.open();
    } else {
        openDatabaseFile(connection);
    }
    // A clerk sees where the work goes: the file beside the program or the shared server.
    setWindowTitle(u"Qirvo计件工资管理软件 - "_s + connection.shownStore());

    if (m_runLogin() != QDialog::Accepted)
        return StartResult::LoginCancelled;
    connection.setAccount(LoginName);

    const bool mayManage = AccountMayManage(LoginName);
    m_mayManage = mayManage;
    // Closing and reopening pay periods is the administrators' business.
    btnClosePeriod->setVisible(mayManage);
    btnReopenPeriod->setVisible(mayManage);
    // So is bringing in a whole roster or price list at once.
    btnImportUsers->setVisible(mayManage);
    btnImportWorkTypes->setVisible(mayManage);
    if (!mayManage) {
        // A hidden tab can still be reached by keys; a page taken out of the page control cannot.
        pag1->removeTab(pag1->indexOf(tab4));
        tab4->setEnabled(false);
    }
    WorkTypeStore::openList(*ADOQueryCounter);
    RefreshDayList();
    RosterRules::openRoster(*ADOQueryUser);
    RefreshRewardList({});
    pag1->setCurrentIndex(0);
    // The passwords are loaded only for an account that may see them.
    if (mayManage) {
        edt1->setText(PasswordRules::shownModifyPassword());
        if (!Accounts::passwordsReadable()) {
            // The server keeps no password that could be shown: an empty field changes nothing.
            edt1->setPlaceholderText(u"请输入新密码"_s);
            edt2->setPlaceholderText(u"留空则不修改"_s);
        }
        FillAccounts();
    }
    RefreshPayrollList();
    ShowClosedPeriods();
    if (!connection.server())
        m_damageCheck->start(DatabasePath());
    return StartResult::Ready;
}

void TQirvofrm::databaseDamaged(const QString& path, const QString& found)
{
    MessageBox::error(this, DatabaseFile::damagedMessage(path, found));
    // Every change is saved as it is made; working on a damaged file could only spread the damage.
    close();
}

void TQirvofrm::btnAboutClick()
{
    const Connection& connection = ShareDM->ADOConnection1;
    TAboutfrm about(connection.isOpen() ? connection.shownStore() : DatabasePath(), this);
    about.exec();
}

void TQirvofrm::pag1Change(int index)
{
    QWidget* left = m_shownPage;
    m_shownPage = pag1->widget(index);
    if (left == tab1 && m_shownPage != tab1 && !leaveRoster()) {
        pag1->setCurrentWidget(tab1);
        return;
    }
    if (m_shownPage == tab1)
        runHandler(this, [this] { tab1Enter(); });
}

bool TQirvofrm::leaveRoster()
{
    if (!ADOQueryUser->isActive())
        return true;
    DBGridEh4->leave();
    return ADOQueryUser->state() == Query::State::Browse;
}

void TQirvofrm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // Where the clerk left it last time, or else fitted and centred on the screen.
    runHandler(this, [this] {
        const QByteArray saved = QByteArray::fromBase64(ReadSetting(WindowSetting).toLatin1());
        if (saved.isEmpty() || !restoreGeometry(saved))
            FitOnScreen(this);
    });
}

void TQirvofrm::closeEvent(QCloseEvent* event)
{
    if (!leaveRoster()) {
        pag1->setCurrentWidget(tab1);
        event->ignore();
        return;
    }
    runHandler(this, [this] { WriteSetting(WindowSetting, QString::fromLatin1(saveGeometry().toBase64())); });
    QWidget::closeEvent(event);
}
