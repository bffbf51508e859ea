#include "LoginUnit.h"
#include "MessageBoxRecorder.h"
#include "TestDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A refused password: one information box, the dialog open with its password emptied, nobody in.
void verifyRefused(const TLoginfrm& login, const MessageBoxRecorder& boxes)
{
    QVERIFY(login.isVisible());
    QCOMPARE(boxes.texts(), QStringList{u"密码输入有误"_s});
    QCOMPARE(boxes.shown().first().kind, MessageBox::Kind::Information);
    QCOMPARE(login.edt1->text(), QString());
    QVERIFY(LoginName.isEmpty());
}

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void passwordMustMatchExactly_data();
    void passwordMustMatchExactly();
    void firstRowOfSameNameDecides();
    void emptyAccountListOnlyCancels();
    void onlyCancelButtonOrCloseBoxCancel();
    void serverChecksThePassword_data();
    void serverChecksThePassword();

private:
    void skipOnServer()
    {
        if (m_db->onServer())
            QSKIP("the server keeps no passwords in Power; serverChecksThePassword tries it");
    }

    std::unique_ptr<TestDatabase> m_db;
};

void TestLogin::init()
{
    m_db = std::make_unique<TestDatabase>();
    LoginName.clear();
    if (m_db->onServer())
        return;
    // Accounts as a database written by other means holds them, the last manager included.
    m_db->exec(u"drop trigger PowerKeepsManagerOnDelete"_s);
    m_db->exec(u"delete from Power"_s);
}

void TestLogin::cleanup()
{
    m_db.reset();
}

void TestLogin::passwordMustMatchExactly_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("exact") << QVariant(u"Secret"_s) << u"Secret"_s << true;
    QTest::newRow("letter case") << QVariant(u"Secret"_s) << u"secret"_s << false;
    QTest::newRow("trailing blank") << QVariant(u"Secret"_s) << u"Secret "_s << false;
    QTest::newRow("empty stored, empty typed") << QVariant(u""_s) << QString() << true;
    QTest::newRow("null stored, empty typed") << QVariant() << QString() << true;
    QTest::newRow("null stored, typed") << QVariant() << u"x"_s << false;
}

void TestLogin::passwordMustMatchExactly()
{
    QFETCH(QVariant, stored);
    skipOnServer();
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    m_db->exec(u"insert into Power (PowerName, PowerKey, PowerSet) values ('other', 'zz', 0)"_s);
    m_db->exec(u"insert into Power (PowerName, PowerKey, PowerSet) values ('王''会计', ?, 1)"_s, {stored});
    MessageBoxRecorder boxes;
    TLoginfrm login;
    login.show();
    QCOMPARE(login.cbx1->currentIndex(), 0);
    QVERIFY(login.edt1->hasFocus() || !login.isActiveWindow());
    login.cbx1->setCurrentIndex(login.cbx1->findText(u"王'会计"_s));
    login.edt1->setText(typed);
    login.btn2->click();
    if (accepted) {
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(LoginName, u"王'会计"_s);
        QVERIFY(boxes.shown().isEmpty());
    } else {
        verifyRefused(login, boxes);
        QCOMPARE(login.cbx1->currentText(), u"王'会计"_s);
    }
}

void TestLogin::firstRowOfSameNameDecides()
{
    skipOnServer();
    m_db->exec(u"insert into Power (PowerName, PowerKey) values ('dup', 'first'), ('DUP', 'second')"_s);
    MessageBoxRecorder boxes;
    TLoginfrm login;
    login.show();
    QCOMPARE(login.cbx1->count(), 1);
    login.edt1->setText(u"second"_s);
    login.btn2->click();
    QCOMPARE(boxes.texts(), QStringList{u"密码输入有误"_s});
    login.edt1->setText(u"first"_s);
    login.btn2->click();
    QCOMPARE(login.result(), int(QDialog::Accepted));
}

void TestLogin::emptyAccountListOnlyCancels()
{
    skipOnServer();
    MessageBoxRecorder boxes;
    TLoginfrm login;
    login.show();
    QCOMPARE(login.cbx1->count(), 0);
    login.btn2->click();
    QVERIFY(login.isVisible());
    QVERIFY(boxes.shown().isEmpty());
    login.btn1->click();
    QCOMPARE(login.result(), int(QDialog::Rejected));
    QVERIFY(LoginName.isEmpty());
}

void TestLogin::onlyCancelButtonOrCloseBoxCancel()
{
    skipOnServer();
    m_db->exec(u"insert into Power (PowerName, PowerKey) values ('a', 'k')"_s);
    MessageBoxRecorder boxes;
    TLoginfrm login;
    login.show();
    QSignalSpy finished(&login, &QDialog::finished);
    login.edt1->setText(u"k"_s);
    QTest::keyClick(login.edt1, Qt::Key_Escape);
    QTest::keyClick(login.edt1, Qt::Key_Return);
    QVERIFY(login.isVisible());
    QCOMPARE(finished.count(), 0);
    QVERIFY(login.btn1->focusPolicy() == Qt::NoFocus && login.btn2->focusPolicy() == Qt::NoFocus);
    login.close();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(login.result(), int(QDialog::Rejected));
}

void TestLogin::serverChecksThePassword_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("clerk, right password") << u"操作员"_s << u"1234"_s << true;
    QTest::newRow("administrator, right password") << u"系统管理员"_s << u"admin"_s << true;
    QTest::newRow("clerk, wrong password") << u"操作员"_s << u"12345"_s << false;
    QTest::newRow("clerk, no password") << u"操作员"_s << QString() << false;
    QTest::newRow("clerk, another account's password") << u"操作员"_s << u"admin"_s << false;
}

// On a server the login connects as the account's own role, the server checking the password.
void TestLogin::serverChecksThePassword()
{
    if (!m_db->onServer())
        QSKIP("the file's login compares the stored password; the other cases try it");
    QFETCH(QString, account);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    MessageBoxRecorder boxes;
    TLoginfrm login;
    login.show();
    QCOMPARE(login.cbx1->count(), 2);
    login.cbx1->setCurrentIndex(login.cbx1->findText(account));
    QTest::keyClicks(login.edt1, typed);
    QTest::mouseClick(login.btn2, Qt::LeftButton);
    const QString connectedAs = m_db->scalar(u"select session_user"_s).toString();
    if (accepted) {
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(LoginName, account);
        QCOMPARE(connectedAs, account);
        QVERIFY(boxes.shown().isEmpty());
    } else {
        verifyRefused(login, boxes);
        QVERIFY(connectedAs != account);
    }
}

QTEST_MAIN(TestLogin)
#include "tst_Login.moc"
