/*
 * Tests the roster and work-type imports from sheet to database. The same three workers are
 * written as a libxlsxwriter workbook, as a GBK CSV made by iconv, and as a UTF-8 CSV with a byte
 * order mark, and each must produce the same stored roster. The other tests build small CSV texts
 * in memory. They check the refusal reason for each row that plan() refuses, skip and update for
 * existing workers, and a write that is refused partway or cancelled, which must leave no rows
 * behind. Each test gets a fresh TestDatabase in init(), seeded with the work types 车工 and 锁边 that
 * the roster rows refer to.
 */
#include "QirvoError.h"
#include "RosterImport.h"
#include "SheetFile.h"
#include "TestDatabase.h"
#include "WorkTypeImport.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace {

// The roster as every test writes it, titled in another order than the roster shows.
const QStringList RosterTitles{u"基本工资"_s, u"员工姓名"_s, u"性别"_s,     u"年龄"_s,    u"入厂日期"_s,
                               u"工种"_s,     u"联系电话"_s, u"身份证号"_s, u"家庭住址"_s};

// Every field is text, so an empty string means the cell is left blank in the workbook and empty
// in the CSV.
struct Worker
{
    QString base, name, sex, age;
    QDate joined;
    QString workType, phone, card, address;
};

// The second worker has a comma and quotes in the address, which forces CSV quoting. The third has
// only a name, which checks that blank cells come through as empty fields.
const QList<Worker> Workers{
    {u"1850"_s, u"张伟"_s, u"男"_s, u"33"_s, QDate(2025, 12, 5), u"车工"_s, u"13160928105"_s,
     u"330110000047071333"_s, u"打枣路207号"_s},
    {u"1200.5"_s, u"王芳"_s, u"女"_s, u"28"_s, QDate(2024, 1, 3), u"锁边"_s, u"0755-12345678"_s,
     u"44010619900307123X"_s, u"深圳,南山\"西\"区"_s},
    {QString(), u"Wang Li"_s, QString(), QString(), QDate(), QString(), QString(), QString(), QString()},
};

// A workbook as a spreadsheet program saves it: shared strings, numbers as numbers, days as day
// numbers.
void writeWorkbook(const QString& path)
{
    // The workbook is built in memory and written to path only by workbook_close at the end.
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    // Row 0 of the sheet holds the titles, so worker n goes to sheet row n + 1.
    for (int column = 0; column < RosterTitles.size(); ++column)
        worksheet_write_string(sheet, 0, lxw_col_t(column), RosterTitles[column].toUtf8().constData(),
                               nullptr);
    for (int row = 0; row < Workers.size(); ++row) {
        const Worker& worker = Workers[row];
        const auto text = [&](int column, const QString& value) {
            if (!value.isEmpty())
                worksheet_write_string(sheet, lxw_row_t(row + 1), lxw_col_t(column),
                                       value.toUtf8().constData(), nullptr);
        };
        const auto number = [&](int column, const QString& value) {
            if (!value.isEmpty())
                worksheet_write_number(sheet, lxw_row_t(row + 1), lxw_col_t(column), value.toDouble(),
                                       nullptr);
        };
        // Wage and age are written as numeric cells, as a spreadsheet program would store them,
        // and not as text.
        number(0, worker.base);
        text(1, worker.name);
        text(2, worker.sex);
        number(3, worker.age);
        if (worker.joined.isValid())
            number(4, QString::number(QDate(1899, 12, 30).daysTo(worker.joined)));
        text(5, worker.workType);
        text(6, worker.phone);
        text(7, worker.card);
        text(8, worker.address);
    }
    // A failed close fails the current test through QCOMPARE.
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);
}

QString csvField(const QString& value)
{
    // A field is quoted only when it holds a comma or a quote, and each inner quote is doubled.
    // For example, 深圳,南山"西"区 becomes "深圳,南山""西""区". Only the address goes through here; no other
    // field holds those characters.
    if (!value.contains(u',') && !value.contains(u'"'))
        return value;
    return u'"' + QString(value).replace(u"\""_s, u"\"\""_s) + u'"';
}

QString csvText()
{
    // Lines end in CRLF. Dates are written as yyyy/M/d, for example 2024/1/3, so the reader must
    // turn both this form and the day numbers into the same 2024-01-03.
    QString text = RosterTitles.join(u',') + u"\r\n"_s;
    for (const Worker& worker : Workers)
        text += QStringList{worker.base,
                            worker.name,
                            worker.sex,
                            worker.age,
                            worker.joined.isValid() ? worker.joined.toString(u"yyyy/M/d"_s) : QString(),
                            worker.workType,
                            worker.phone,
                            worker.card,
                            csvField(worker.address)}
                    .join(u',') +
                u"\r\n"_s;
    return text;
}

// The bytes in GBK, as iconv, not the program, writes them.
QByteArray inGbk(const QString& text)
{
    // Relies on an iconv program on the PATH. A failure or a wait longer than 10 seconds aborts
    // the whole test run, not just one test.
    QProcess iconv;
    iconv.start(u"iconv"_s, {u"-f"_s, u"UTF-8"_s, u"-t"_s, u"GBK"_s});
    iconv.write(text.toUtf8());
    iconv.closeWriteChannel();
    if (!iconv.waitForFinished(10000) || iconv.exitCode() != 0)
        qFatal("iconv failed");
    return iconv.readAllStandardOutput();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed open fails the calling test through QVERIFY.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void workbookAndGbkCsvGiveTheSameRoster();
    void refusedRowsSayWhy_data();
    void refusedRowsSayWhy();
    void existingWorkersAreSkippedOrUpdated();
    void oneRefusalAtWriteTimeWritesNothing();
    void workTypesComeWithTheirPrices_data();
    void workTypesComeWithTheirPrices();
    void unreadableFilesAreRefused_data();
    void unreadableFilesAreRefused();
    void cancelWritesNothing();

private:
    // Reads the CSV text as UTF-8 and returns the plan only, without writing to the database.
    QList<PlannedRow> planned(const QString& csv, WhenExisting existing = WhenExisting::Skip);

    // Recreated in init() and dropped in cleanup(), so each test starts from an empty roster.
    std::unique_ptr<TestDatabase> m_db;
    // One folder for the whole test object; files with the same name are overwritten from test to
    // test.
    QTemporaryDir m_files;
};

void TestImport::init()
{
    m_db = std::make_unique<TestDatabase>();
    // Makes 车工 and 锁边 known work types, so rows that name them are accepted.
    m_db->exec(u"insert into [Counter] (CounterSerial, CounterName) values ('01', '车工'), ('02', '锁边')"_s);
}

void TestImport::cleanup()
{
    m_db.reset();
}

QList<PlannedRow> TestImport::planned(const QString& csv, WhenExisting existing)
{
    return RosterImport(SheetFile::readCsv(csv.toUtf8())).plan(existing);
}

void TestImport::workbookAndGbkCsvGiveTheSameRoster()
{
    // rosterText lists the stored fields as name, age, sex, phone, date, work type, card, address
    // and wage, not in the file's title order.
    const QString expected =
        u"Wang Li||||||||\n"
        u"张伟|33|男|13160928105|2025-12-05|车工|330110000047071333|打枣路207号|1850\n"
        u"王芳|28|女|0755-12345678|2024-01-03|锁边|44010619900307123X|深圳,南山\"西\"区|1200.5"_s;
    writeWorkbook(m_files.filePath(u"roster.xlsx"_s));
    writeFile(m_files.filePath(u"roster.csv"_s), inGbk(csvText()));
    writeFile(m_files.filePath(u"bom.csv"_s), "\xEF\xBB\xBF" + csvText().toUtf8());
    for (const QString& file : {u"roster.xlsx"_s, u"roster.csv"_s, u"bom.csv"_s}) {
        // The roster is emptied before each file, so each import adds all three workers and
        // write() returns 3.
        m_db->exec(u"delete from [User]"_s);
        const RosterImport import(SheetFile::read(m_files.filePath(file)));
        QCOMPARE(import.write(WhenExisting::Skip), 3);
        QCOMPARE(m_db->rosterText(), expected);
    }
    // Each worker added is one line of the log.
    QCOMPARE(
        m_db->scalar(u"select count(*) from ChangeLog where LogKind='员工' and LogAction='新增'"_s).toInt(),
        9);
}

void TestImport::refusedRowsSayWhy_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("reason");
    QTest::newRow("blank name") << u" ,30"_s << u"员工姓名不能为空，请输入姓名"_s;
    QTest::newRow("name twice, other letter case")
        << u"wang li,30"_s << u"与文件第 2 行的员工同名（姓名不分大小写）"_s;
    QTest::newRow("age not a number") << u"赵六,三十"_s << u"年龄“三十”不是数字"_s;
    QTest::newRow("no such day") << u"赵六,30,2025-02-30"_s << u"入厂日期“2025-02-30”不是日期"_s;
    QTest::newRow("date not a date") << u"赵六,30,下个月"_s << u"入厂日期“下个月”不是日期"_s;
    QTest::newRow("sex") << u"赵六,30,,男的"_s << u"性别只能是“男”或“女”，不能是“男的”"_s;
    QTest::newRow("work type not known")
        << u"赵六,30,,,钉扣"_s << u"工种“钉扣”不存在，请先在“参数初始化”中添加这个工种"_s;
    QTest::newRow("base not a number") << u"赵六,30,,,,12元"_s << u"基本工资“12元”不是数字"_s;
    // Six commas put the 1001 characters in the seventh column, the address.
    QTest::newRow("text too long") << u"赵六,30,,,,,"_s + QString(1001, u'长')
                                   << u"家庭住址：输入的文字太长：有一项共 1001 个字"_s;
}

void TestImport::refusedRowsSayWhy()
{
    QFETCH(QString, row);
    QFETCH(QString, reason);
    const QList<PlannedRow> rows =
        planned(u"员工姓名,年龄,入厂日期,性别,工种,基本工资,家庭住址\nWang Li,20\n"_s + row + u'\n');
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].action, ImportAction::Add);
    QCOMPARE(rows[1].line, 3);
    QCOMPARE(rows[1].action, ImportAction::Refused);
    // startsWith allows the reason to carry more text after the expected start.
    QVERIFY2(rows[1].reason.startsWith(reason), qPrintable(rows[1].reason));
}

void TestImport::existingWorkersAreSkippedOrUpdated()
{
    // The stored worker has the name in capitals and a phone number. The CSV has no phone column
    // and uses the title 姓名, not 员工姓名.
    m_db->exec(
        u"insert into [User] (UserName, UserAge, UserPhone, UserBase) values ('WANG LI', 40, '110', 900)"_s);
    const QString csv = u"姓名,年龄,基本工资\nwang li,41,1000\n新人,20,800\n"_s;
    const QList<PlannedRow> skipping = planned(csv);
    QCOMPARE(skipping[0].action, ImportAction::Skip);
    QCOMPARE(skipping[1].action, ImportAction::Add);
    QCOMPARE(planned(csv, WhenExisting::Update)[0].action, ImportAction::Update);

    // Returns 2: one worker updated and one added.
    QCOMPARE(RosterImport(SheetFile::readCsv(csv.toUtf8())).write(WhenExisting::Update), 2);
    // The stored name stays; a column the file lacks keeps its value.
    QCOMPARE(m_db->rosterText(), u"WANG LI|41||110|||||1000\n新人|20|||||||800"_s);
}

// 450 rows with ages from 18 to 57. The refusal fires only on the insert of 工人420, so the write
// fails partway through.
void TestImport::oneRefusalAtWriteTimeWritesNothing()
{
    m_db->exec(u"insert into [User] (UserName) values ('老员工')"_s);
    const qint64 logLines = m_db->scalar(u"select count(*) from ChangeLog"_s).toLongLong();
    QString csv = u"员工姓名,年龄\n"_s;
    for (int i = 0; i < 450; ++i)
        csv += u"工人%1,%2\n"_s.arg(i).arg(18 + i % 40);
    // While active, the named trigger refuses the User insert for the row matched by the
    // condition, with 磁盘已满 as the error.
    m_db->refuse(u"full_disk"_s, u"insert"_s, u"User"_s, u"磁盘已满"_s, u"new.UserName = '工人420'"_s);
    const RosterImport import(SheetFile::readCsv(csv.toUtf8()));
    QVERIFY_THROWS_EXCEPTION(QirvoError, import.write(WhenExisting::Skip));
    // Only the worker stored before the import remains, and ChangeLog has no new lines, so the
    // rows written before 工人420 were undone too.
    QCOMPARE(m_db->texts(u"select UserName from [User]"_s), QStringList{u"老员工"_s});
    QCOMPARE(m_db->scalar(u"select count(*) from ChangeLog"_s).toLongLong(), logLines);
    m_db->stopRefusing(u"full_disk"_s, u"User"_s);
    // The same import object can write again once the refusal is lifted: 450 new workers plus 老员工
    // make 451.
    QCOMPARE(import.write(WhenExisting::Skip), 450);
    QCOMPARE(m_db->scalar(u"select count(*) from [User]"_s).toInt(), 451);
}

void TestImport::workTypesComeWithTheirPrices_data()
{
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("prices");
    QTest::addColumn<QString>("refused");
    QTest::newRow("price columns") << u"工种编号,工种名称,单位,单价1,单价2,备注\n"
                                      u"03,钉扣,打,1.5,2.25,新\n04,整烫,件,0.8,,\n05,包装,件,,,\n"_s
                                   << u"03 钉扣 打 新: 1.5 ,2.25 \n04 整烫 件 : 0.8 "_s
                                   << u"4:没有计件单价：工种至少要有一个单价"_s;
    QTest::newRow("one row a price") << u"工种编号,工种名称,工种单位,备注,单价,单价备注\n"
                                        u"03,钉扣,打,新,1.5,普通\n03,,,,2.25,加急\n04,整烫,件,,0.8,\n"
                                        u"04,熨烫,件,,1,\n"_s
                                     << u"03 钉扣 打 新: 1.5 普通,2.25 加急"_s
                                     << u"4:第 5 行：与文件第 4 行编号相同的工种名称或单位不同"_s;
    // The titles 编号, 名称 and 单价 are accepted in place of the longer ones. Both rows are refused, so
    // nothing is written and prices is empty.
    QTest::newRow("blank number, price not a number")
        << u"编号,名称,单价\n,钉扣,1\n03,钉扣,一块\n"_s << QString()
        << u"2:请输入工种的编号|3:单价“一块”不是数字"_s;
}

void TestImport::workTypesComeWithTheirPrices()
{
    QFETCH(QString, csv);
    QFETCH(QString, prices);
    QFETCH(QString, refused);
    const WorkTypeImport import(SheetFile::readCsv(csv.toUtf8()));
    QStringList refusals;
    for (const PlannedRow& row : import.plan(WhenExisting::Skip))
        if (row.action == ImportAction::Refused)
            refusals << u"%1:%2"_s.arg(row.line).arg(row.reason);
    QCOMPARE(refusals.join(u'|'), refused);
    import.write(WhenExisting::Skip);
    QStringList written;
    // The seeded serials 01 and 02 sort below '02' or equal it, so only imported types are listed.
    for (const QString& serial : m_db->texts(
             u"select CounterSerial from [Counter] where CounterSerial>'02' order by CounterSerial"_s)) {
        const QString type = m_db->rowText(
            u"select CounterSerial, CounterName, CounterUnit, CounterRemark from [Counter] where CounterSerial=?"_s,
            {serial});
        const QStringList typePrices =
            m_db->texts(u"select PriceValue || ' ' || coalesce(PriceRemark, '') from Price, [Counter] where "
                        u"PriceCounter=CounterIndex and CounterSerial=? order by PriceValue"_s,
                        {serial});
        // The '|' separators from rowText become spaces, to match the expected form "03 钉扣 打 新".
        written << QString(type).replace(u'|', u' ') + u": "_s + typePrices.join(u',');
    }
    QCOMPARE(written.join(u'\n'), prices);
}

void TestImport::unreadableFilesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("a text file") << u"名单.txt"_s << QByteArray("张三\n") << u"不是 Excel 工作簿"_s;
    // A line made only of commas counts as no content.
    QTest::newRow("an empty CSV") << u"名单.csv"_s << QByteArray(",,\r\n") << u"文件中没有任何内容"_s;
    // Sixteen bytes that begin with the ZIP signature and then stop, so the file looks like a
    // workbook but cannot be read as one.
    QTest::newRow("a cut workbook") << u"名单.xlsx"_s << QByteArray("PK\x03\x04\x14\x00\x00\x00garbage", 16)
                                    << u"不是 Excel 工作簿"_s;
    // The first row is taken as titles, and it has no 员工姓名.
    QTest::newRow("no title row") << u"名单.csv"_s << QByteArray("张三,30\n") << u"找不到标题“员工姓名”"_s;
}

void TestImport::unreadableFilesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = m_files.filePath(name);
    writeFile(path, bytes);
    try {
        // The refusal can come from SheetFile::read or from the RosterImport constructor; either
        // one ends in the catch.
        RosterImport(SheetFile::read(path));
        QFAIL("the file must be refused");
    } catch (const QirvoError& refusal) {
        QVERIFY2(refusal.message().contains(message), qPrintable(refusal.message()));
    }
    // Either way, no worker may have been stored.
    QCOMPARE(m_db->scalar(u"select count(*) from [User]"_s).toInt(), 0);
}

void TestImport::cancelWritesNothing()
{
    QString csv = u"员工姓名\n"_s;
    for (int i = 0; i < 1000; ++i)
        csv += u"工人%1\n"_s.arg(i);
    const RosterImport import(SheetFile::readCsv(csv.toUtf8()));
    // The callback gets the count done so far and cancels when it returns false, at 400 of 1000. A
    // cancelled write returns nullopt and leaves no rows.
    QCOMPARE(import.write(WhenExisting::Skip, [](int done, int) { return done < 400; }), std::nullopt);
    QCOMPARE(m_db->scalar(u"select count(*) from [User]"_s).toInt(), 0);
}

QTEST_MAIN(TestImport)
#include "tst_Import.moc"
