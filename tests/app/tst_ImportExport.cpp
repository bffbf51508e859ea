/*
 * Tests moving the roster and the work-type prices through spreadsheet files with the main window:
 * export, read the workbook back, and import through the preview window. Each test either seeds
 * its own database or lets start make an empty one; start logs in with an account and shows the
 * form, and cleanup drops the form, the message-box recorder and the database, in that order.
 * FileDialog::setNextFileName supplies the file choice and SpreadsheetExport::setOpener captures
 * the opened file, so no dialog appears. The cases cover a full round trip, the preview's counts
 * and choices, refused rows, the import buttons hidden from 操作员, export of every found row, and
 * closed periods staying unchanged.
 */
#include "Clerk.h"
#include "DataGrid.h"
#include "FileDialog.h"
#include "ImportPreviewUnit.h"
#include "LoginUnit.h"
#include "MainUnit.h"
#include "MessageBoxRecorder.h"
#include "PasswordRules.h"
#include "PayrollGenerator.h"
#include "PeriodClosing.h"
#include "Query.h"
#include "SearchUnit.h"
#include "SpreadsheetExport.h"
#include "TestDatabase.h"
#include "XlsxSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestImportExport : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test. The export opener is reset even if the test stopped midway, then
    // everything start made is dropped.
    void cleanup();

    void rosterAndPricesExportedImportBackEqual();
    void theOfficeImportsFromThePreview();
    void refusedRowsHoldTheImportBack();
    void aClerkCannotImport();
    void aSearchResultExportsEveryRow();
    void closedPeriodsStayAsTheyWere();

private:
    void start(const QString& account = u"系统管理员"_s);
    void stop();
    // Clicks the button, then acts on the preview it opens; the preview is closed after.
    void preview(QPushButton* button, const std::function<void(TImportPreviewfrm*)>& act);
    // The workbook the button exports, read back by unzip.
    QString exported(QPushButton* button, const QString& name);
    QString prices();
    void writeCsv(const QString& name, const QString& text);

    // stop drops it, so it never carries over to the next test; start makes one only when the test
    // has not already made its own.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<TQirvofrm> m_form;
    // The object lives for the whole run, so its files stay there across tests; writeCsv replaces
    // any file of the same name.
    QTemporaryDir m_files;
};

void TestImportExport::start(const QString& account)
{
    // A test that seeds rows makes m_db first. Otherwise a fresh, empty one is made here.
    if (!m_db)
        m_db = std::make_unique<TestDatabase>();
    // A new recorder for each start, so shown() holds only the boxes of this start.
    m_boxes = std::make_unique<MessageBoxRecorder>();
    m_form = std::make_unique<TQirvofrm>();
    // The account is captured by value. The runner sets LoginName and answers Accepted, so
    // FormShow needs no login dialog.
    m_form->setLoginRunner([account] {
        LoginName = account;
        return int(QDialog::Accepted);
    });
    QCOMPARE(m_form->FormShow(), TQirvofrm::StartResult::Ready);
    // Later clicks and isVisible checks need a shown window, so a failure here ends the test.
    QVERIFY(Clerk::showActive(m_form.get()));
}

void TestImportExport::stop()
{
    // The form goes first and the database last, so the form never outlives the database it reads.
    m_form.reset();
    m_boxes.reset();
    m_db.reset();
}

void TestImportExport::cleanup()
{
    SpreadsheetExport::setOpener({});
    stop();
}

void TestImportExport::preview(QPushButton* button, const std::function<void(TImportPreviewfrm*)>& act)
{
    // Fails when Clerk::onModal returns false for this click and act.
    QVERIFY(Clerk::onModal<TImportPreviewfrm>([button] { Clerk::click(button); }, act));
}

QString TestImportExport::exported(QPushButton* button, const QString& name)
{
    // The next file dialog is answered with this path, so the export writes there with no dialog
    // shown.
    const QString path = m_files.filePath(name);
    FileDialog::setNextFileName(path);
    QString opened;
    // The opener records the file it is given and returns true; the comma expression assigns first
    // and then yields true.
    SpreadsheetExport::setOpener([&opened](const QString& file) { return opened = file, true; });
    Clerk::click(button);
    // Cleared before returning, because the lambda holds a reference to the local opened, which
    // dies with this call.
    SpreadsheetExport::setOpener({});
    return opened;
}

QString TestImportExport::prices()
{
    // One line per work type and price: serial, name, unit, remark, then the price and its remark.
    // The left join keeps a type with no price, as price 0. Ordering by serial, then price, makes
    // two databases give the same text, e.g. "01 车工 件 常用: 1.25 普通" before "01 车工 件 常用: 2.5 加急".
    return m_db
        ->texts(
            u"select CounterSerial || ' ' || CounterName || ' ' || coalesce(CounterUnit, '') || ' ' || "
            u"coalesce(CounterRemark, '') || ': ' || coalesce(PriceValue, 0) || ' ' || coalesce(PriceRemark, "
            u"'') "
            u"from [Counter] left join Price on PriceCounter=CounterIndex order by CounterSerial, PriceValue"_s)
        .join(u'\n');
}

void TestImportExport::writeCsv(const QString& name, const QString& text)
{
    // Writes the text as UTF-8, replacing any earlier file; the file closes when it goes out of
    // scope.
    QFile file(m_files.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

void TestImportExport::rosterAndPricesExportedImportBackEqual()
{
    // Two work types with three prices, and three employees, the last with only a name, so empty
    // columns must also survive the trip.
    m_db = std::make_unique<TestDatabase>();
    m_db->exec(u"insert into [Counter] (CounterSerial, CounterName, CounterUnit, CounterRemark) values "
               u"('01', '车工', '件', '常用'), ('02', '锁边', '双', '')"_s);
    m_db->exec(u"insert into Price (PriceCounter, PriceValue, PriceRemark) values (1, 1.25, '普通'), "
               u"(1, 2.5, '加急'), (2, 0.75, '')"_s);
    m_db->exec(
        u"insert into [User] (UserName, UserAge, UserSex, UserPhone, UserWorkDate, UserCounterName, "
        u"UserCardID, UserAddress, UserBase) values "
        u"('张伟', 33, '男', '0571-88', '2025-12-05', '车工', '330110000047071333', '打枣路207号', 1850.5), "
        u"('王芳', 28, '女', '13160928105', '2024-01-03', '锁边', '44010619900307123X', '', 1200), "
        u"('Wang Li', null, null, null, null, null, null, null, null)"_s);
    // These texts are the yardstick for the import into an empty database further down.
    const QString rosterBefore = m_db->rosterText();
    const QString pricesBefore = prices();
    start();
    m_form->pag1->setCurrentWidget(m_form->tab1);
    // The page holding each export button is made current before the button is clicked.
    const QString rosterFile = exported(m_form->btnExportUsers, u"花名册.xlsx"_s);
    m_form->pag1->setCurrentWidget(m_form->tab3);
    const QString pricesFile = exported(m_form->btnExportWorkTypes, u"工种.xlsx"_s);

    // Read by another program: the titles in row 1, the rows below.
    const XlsxSheet sheet = ReadXlsxSheet(rosterFile);
    // Cells read back as kind:value, s for text and n for numbers, so the phone number stays text
    // and the base pay stays a number.
    QCOMPARE(sheet.value(u"A1"_s), u"s:姓名"_s);
    QCOMPARE(sheet.value(u"I1"_s), u"s:基本工资"_s);
    QVERIFY(sheet.values().contains(u"s:0571-88"_s));
    QVERIFY(sheet.values().contains(u"n:1850.5"_s));
    QCOMPARE(ReadXlsxSheet(pricesFile).value(u"E1"_s), u"s:单价"_s);
    // Closes this database; the one made next starts empty.
    stop();

    m_db = std::make_unique<TestDatabase>();
    start();
    m_form->pag1->setCurrentWidget(m_form->tab3);
    FileDialog::setNextFileName(pricesFile);
    // act presses the preview's import button with none of its choices changed. The prices go in
    // before the roster.
    preview(m_form->btnImportWorkTypes, [](TImportPreviewfrm* window) { Clerk::click(window->btnImport); });
    QCOMPARE(prices(), pricesBefore);
    m_form->pag1->setCurrentWidget(m_form->tab1);
    FileDialog::setNextFileName(rosterFile);
    preview(m_form->btnImportUsers, [](TImportPreviewfrm* window) { Clerk::click(window->btnImport); });
    QCOMPARE(m_db->rosterText(), rosterBefore);
    // The window's user query shows all three rows right after the import, with no restart.
    QCOMPARE(m_form->ADOQueryUser->recordCount(), 3);
}

void TestImportExport::theOfficeImportsFromThePreview()
{
    m_db = std::make_unique<TestDatabase>();
    // One employee already exists, under a name the file also has, with a different base pay.
    m_db->exec(u"insert into [User] (UserName, UserBase) values ('工人7', 900)"_s);
    // 500 rows: name 工人i, age 18 + i mod 40, base 1000 + i. Row 7 is therefore 工人7, with age 25
    // and base 1007.
    QString csv = u"员工姓名,年龄,基本工资\n"_s;
    for (int i = 0; i < 500; ++i)
        csv += u"工人%1,%2,%3\n"_s.arg(i).arg(18 + i % 40).arg(1000 + i);
    writeCsv(u"员工.csv"_s, csv);
    start();
    m_form->pag1->setCurrentWidget(m_form->tab1);
    FileDialog::setNextFileName(m_files.filePath(u"员工.csv"_s));
    preview(m_form->btnImportUsers, [](TImportPreviewfrm* window) {
        QCOMPARE(window->grdRows->model()->rowCount(), 500);
        QCOMPARE(window->lblSummary->text(),
                 u"文件中共 500 个员工：新增 499 个，已存在 1 个（跳过），有误 0 个。"_s);
        // Column 2 of row 7 shows the action for the existing 工人7. Picking the second choice of
        // cbxExisting switches it from skip to update.
        QCOMPARE(window->grdRows->model()->index(7, 2).data().toString(), u"已存在—跳过"_s);
        window->cbxExisting->setCurrentIndex(1);
        QCOMPARE(window->grdRows->model()->index(7, 2).data().toString(), u"已存在—更新"_s);
        Clerk::click(window->btnImport);
    });
    // 499 new rows and 1 update make the 500 in the closing information box.
    QCOMPARE(m_boxes->shown().last().kind, MessageBox::Kind::Information);
    QCOMPARE(m_boxes->shown().last().text, u"已导入 500 个员工。"_s);
    QCOMPARE(m_form->ADOQueryUser->recordCount(), 500);
    // The update took the file's base pay, 1000 + 7, over the 900 seeded.
    QCOMPARE(m_db->scalar(u"select UserBase from [User] where UserName='工人7'"_s).toDouble(), 1007.0);
}

void TestImportExport::refusedRowsHoldTheImportBack()
{
    // Four data rows: 张三 is good, one has no name, one has an age that is not a number, and 王五 is
    // good. Two rows are refused.
    writeCsv(u"员工.csv"_s, u"姓名,年龄\n张三,30\n,31\n李四,三十\n王五,40\n"_s);
    start();
    m_form->pag1->setCurrentWidget(m_form->tab1);
    FileDialog::setNextFileName(m_files.filePath(u"员工.csv"_s));
    preview(m_form->btnImportUsers, [](TImportPreviewfrm* window) {
        // While some rows are refused, import stays disabled.
        QVERIFY(!window->btnImport->isEnabled());
        QVERIFY(window->lblSummary->text().contains(u"有误 2 个"_s));
        QCOMPARE(window->grdRows->model()->index(1, 3).data().toString(), u"员工姓名不能为空，请输入姓名"_s);
        QCOMPARE(window->grdRows->model()->index(2, 0).data().toInt(), 4);
        QCOMPARE(window->grdRows->model()->index(2, 3).data().toString(), u"年龄“三十”不是数字"_s);
        // Ticking chkGoodOnly enables import, and only the two good rows go in.
        Clerk::click(window->chkGoodOnly);
        QVERIFY(window->btnImport->isEnabled());
        Clerk::click(window->btnImport);
    });
    QCOMPARE(m_db->texts(u"select UserName from [User] order by UserName"_s),
             (QStringList{u"张三"_s, u"王五"_s}));
}

void TestImportExport::aClerkCannotImport()
{
    // 操作员 sees the export button but neither import button.
    start(u"操作员"_s);
    m_form->pag1->setCurrentWidget(m_form->tab1);
    QVERIFY(!m_form->btnImportUsers->isVisible());
    QVERIFY(m_form->btnExportUsers->isVisible());
    m_form->pag1->setCurrentWidget(m_form->tab3);
    QVERIFY(!m_form->btnImportWorkTypes->isVisible());
}

void TestImportExport::aSearchResultExportsEveryRow()
{
    m_db = std::make_unique<TestDatabase>();
    m_db->exec(u"insert into [Counter] (CounterSerial, CounterName) values ('01', '车工')"_s);
    // 700 records, numbered A0000 to A0699 with four zero-padded digits.
    for (int i = 0; i < 700; ++i)
        m_db->exec(
            u"insert into RecordTable (RecordSerial, RecordUser, RecordCounter, RecordNumber, RecordSum, "
            u"RecordRecordDate) values (?, '张三', 1, 2, 3, '2026-11-05')"_s,
            {u"A%1"_s.arg(i, 4, 10, QChar(u'0'))});
    start();
    // Opened with a default-constructed argument, the result must hold all 700 records.
    m_form->OpenSearchResult({});
    QVERIFY(m_form->ADOQueryCenter->recordCount() == 700);
    const XlsxSheet sheet = ReadXlsxSheet(exported(m_form->btnExportList, u"记录.xlsx"_s));
    QCOMPARE(sheet.value(u"A1"_s), u"s:编号"_s);
    // Row 1 holds the titles, so record 700 lands on row 701 and nothing follows it.
    QCOMPARE(sheet.value(u"A701"_s), u"s:A0699"_s);
    QVERIFY(!sheet.contains(u"A702"_s));
}

void TestImportExport::closedPeriodsStayAsTheyWere()
{
    m_db = std::make_unique<TestDatabase>();
    m_db->exec(u"insert into [Counter] (CounterSerial, CounterName) values ('01', '车工')"_s);
    m_db->exec(u"insert into Price (PriceCounter, PriceValue) values (1, 1.5)"_s);
    m_db->exec(u"insert into [User] (UserName, UserBase) values ('张三', 1000)"_s);
    m_db->exec(
        u"insert into RecordTable (RecordSerial, RecordUser, RecordCounter, RecordPrice, RecordNumber, "
        u"RecordSum, RecordRecordDate) values ('A1', '张三', 1, 1.5, 10, 15, '2026-11-05')"_s);
    // The modify password is set just before the close that needs it. The record, the paid payroll
    // and the closed period then all exist before any import.
    PayrollGenerator::generate({u"张三"_s}, QDate(2026, 11, 1), QDate(2026, 11, 30));
    PasswordRules::setModifyPassword(u"mod"_s);
    PeriodClosing::close(QDate(2026, 11, 1), QDate(2026, 11, 30), u"mod"_s);
    // Joins the record, paid payroll and closed-period rows into text, to compare before and after
    // the imports.
    const auto closed = [this] {
        return m_db->texts(u"select RecordUser || RecordPrice || RecordSum from RecordTable"_s) +
               m_db->texts(u"select PayforUser || PayforBase || PayforSum from PaidPayroll"_s) +
               m_db->texts(u"select ClosedStart || ' ' || ClosedEnd from ClosedPeriod"_s);
    };
    const QStringList before = closed();
    writeCsv(u"员工.csv"_s, u"姓名,基本工资\n张三,2000\n"_s);
    writeCsv(u"工种.csv"_s, u"工种编号,工种名称,单价\n01,车工,9\n"_s);
    start();
    // Both imports run with cbxExisting on its second choice, the one that updates existing rows.
    for (auto [tab, button, file] : {std::tuple{m_form->tab1, m_form->btnImportUsers, u"员工.csv"_s},
                                     std::tuple{m_form->tab3, m_form->btnImportWorkTypes, u"工种.csv"_s}}) {
        m_form->pag1->setCurrentWidget(tab);
        FileDialog::setNextFileName(m_files.filePath(file));
        preview(button, [](TImportPreviewfrm* window) {
            window->cbxExisting->setCurrentIndex(1);
            Clerk::click(window->btnImport);
        });
    }
    // The live rows did change: the base pay and the price take the files' values.
    QCOMPARE(m_db->scalar(u"select UserBase from [User]"_s).toDouble(), 2000.0);
    QCOMPARE(m_db->scalar(u"select PriceValue from Price"_s).toDouble(), 9.0);
    // The closed period's record, paid payroll and dates still read as they did before.
    QCOMPARE(closed(), before);
}

QTEST_MAIN(TestImportExport)
#include "tst_ImportExport.moc"
