// Pictures of the real windows for the user guide, taken over a demo factory in the guide's order.
// With QIRVO_GUIDE_SHOTS naming a folder (scripts/guide-shots.sh), the pictures are kept there;
// otherwise they go to a temporary folder, and the run only shows that the tour still works.
#include "Clerk.h"
#include "Clock.h"
#include "DataGrid.h"
#include "DemoDatabase.h"
#include "InputUnit.h"
#include "LoginUnit.h"
#include "MainUnit.h"
#include "MessageBoxRecorder.h"
#include "SearchUnit.h"
#include "SettingsStore.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"
#include "UsergjEditorUnit.h"
#include "gJiSearchUnit.h"
#include "gZhongUnit.h"
#include "jChengUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

class TestGuideShots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void tourInWorkingOrder();

private:
    // Saves a picture of the widget as it is drawn now.
    void shoot(QWidget* widget, const QString& name);
    // Runs the trigger, and once the window it opens is drawn pictures it, lets act work in it, and
    // closes it if act left it open.
    void shootWindowOf(const std::function<void()>& trigger, const QString& name,
                       const std::function<void(QWidget*)>& act = {});
    void shootTab(TQirvofrm& form, QWidget* tab, const QString& name);

    QTemporaryDir m_program;
    QTemporaryDir m_scratch;
    QString m_shots;
    std::unique_ptr<TShareDM> m_shareDM;
};

void TestGuideShots::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    Clock::setToday(QDate(2026, 11, 30));
    DemoDatabase::create(m_program.filePath(u"Qirvo.mdb"_s), {24, 10, 3000, 30, 0, QDate(2026, 11, 30)});
    QDir(m_program.path()).mkpath(u"frf"_s);
    for (const QString& report : QDir(QStringLiteral(QIRVO_FRF_DIR)).entryList({u"*.frf"_s}))
        QVERIFY(QFile::copy(QStringLiteral(QIRVO_FRF_DIR) + u'/' + report,
                            m_program.filePath(u"frf/"_s + report)));
    SetAppDirForTesting(m_program.path() + u'/');
    SetUserDataDirForTesting(m_program.filePath(u"用户数据/"_s));
    SettingsStore::setStorePathForTesting(m_program.filePath(u"设置/Qirvo.ini"_s));
    m_shots = qEnvironmentVariable("QIRVO_GUIDE_SHOTS", m_scratch.path());
    QVERIFY(QDir().mkpath(m_shots));
    m_shareDM = std::make_unique<TShareDM>();
    m_shareDM->ADOConnection1.setConnectionString(
        BuildConnectionString(m_program.filePath(u"Qirvo.mdb"_s), DatabasePassword));
    m_shareDM->ADOConnection1.open();
}

void TestGuideShots::cleanupTestCase()
{
    m_shareDM.reset();
    SetAppDirForTesting({});
    SetUserDataDirForTesting({});
    SettingsStore::setStorePathForTesting({});
    Clock::setToday(std::nullopt);
}

void TestGuideShots::shoot(QWidget* widget, const QString& name)
{
    QTest::qWait(50);
    const QImage picture = widget->grab().toImage();
    QVERIFY2(!picture.isNull() && picture.width() > 100, qPrintable(name));
    QVERIFY(picture.save(QDir(m_shots).filePath(name + u".png"_s)));
}

void TestGuideShots::shootWindowOf(const std::function<void()>& trigger, const QString& name,
                                   const std::function<void(QWidget*)>& act)
{
    bool shot = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window || shot)
            return;
        shot = true;
        poll.stop();
        shoot(window, name);
        if (act)
            act(window);
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
            dialog->reject();
    });
    poll.start();
    trigger();
    QVERIFY2(shot, qPrintable(name));
}

void TestGuideShots::shootTab(TQirvofrm& form, QWidget* tab, const QString& name)
{
    form.pag1->setCurrentWidget(tab);
    shoot(&form, name);
}

// 工种和单价 → 员工 → 计件录入 → 查找和打印 → 奖惩 → 生成工资 → 工资条 → 结账 → 备份和恢复 → 服务器
void TestGuideShots::tourInWorkingOrder()
{
    MessageBoxRecorder boxes;
    {
        TLoginfrm login;
        login.show();
        login.cbx1->setCurrentIndex(login.cbx1->findText(u"系统管理员"_s));
        shoot(&login, u"01-登录"_s);
    }
    TQirvofrm form;
    TInputfrm entryForm(&form);
    TSearchfrm searchForm(&form);
    TgZhongfrm workTypeEditor(&form);
    Tjchengfrm rewardEditor(&form);
    TgJifrm payrollChoice(&form);
    TUserGjEditorfrm payrollRowEditor(&form);
    form.setLoginRunner([] {
        LoginName = u"系统管理员"_s;
        return int(QDialog::Accepted);
    });
    QCOMPARE(form.FormShow(), TQirvofrm::StartResult::Ready);
    form.resize(1024, 768);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    shootTab(form, form.tab3, u"02-参数初始化"_s);
    shootWindowOf([&] { Clerk::doubleClickCell(form.DBGridEh1->view(), 0, 1); }, u"03-修改工种"_s);
    shootTab(form, form.tab1, u"04-员工管理"_s);
    shootTab(form, form.tab2, u"05-数据中心"_s);
    shootWindowOf([&] { form.btn3->click(); }, u"06-添加记录"_s);
    shootWindowOf([&] { form.btn1->click(); }, u"07-查找"_s);
    shootWindowOf([&] { form.btn4->click(); }, u"08-打印列表"_s);
    shootWindowOf([&] { form.btnChart->click(); }, u"09-图表"_s);
    shootTab(form, form.tab5, u"10-奖惩管理"_s);
    form.pag1->setCurrentWidget(form.tab6);
    shootWindowOf([&] { form.btn14->click(); }, u"11-生成工资"_s,
                  [](QWidget* choice) { choice->findChild<QPushButton*>(u"btn1"_s)->click(); });
    shootTab(form, form.tab6, u"12-工资统计"_s);
    shootWindowOf([&] { form.btnPayslips->click(); }, u"13-工资条"_s);
    shootWindowOf([&] { form.btnRegister->click(); }, u"14-月度汇总"_s);
    shootTab(form, form.tab4, u"15-管理设置"_s);
    shootWindowOf([&] { form.btnAbout->click(); }, u"16-关于"_s);
    QVERIFY2(boxes.shown().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
}

QTEST_MAIN(TestGuideShots)
#include "tst_GuideShots.moc"
