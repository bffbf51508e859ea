// A factory's roster of 100,000 workers brought in from a workbook: the file read, every row
// checked, and the rows written with their log lines, on an empty file and an empty server
// database. The floor is the store writing the same rows, with the same log lines, from one
// statement that makes them itself. Writes a Markdown table.
#include "BenchProgram.h"
#include "RosterImport.h"
#include "ShareDM.h"
#include "SheetFile.h"

#include <QApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace {

// This count is both the number of rows written to the sheet and the count write() must report.
constexpr int Workers = 100000;

// Writes the titles in row 0 and the workers in rows 1 to Workers, eight columns each, in the same
// order as the titles.
void writeRoster(const QString& path)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    const QStringList titles{u"员工姓名"_s, u"年龄"_s,     u"性别"_s,     u"联系电话"_s,
                             u"入厂日期"_s, u"身份证号"_s, u"家庭住址"_s, u"基本工资"_s};
    for (int column = 0; column < titles.size(); ++column)
        worksheet_write_string(sheet, 0, lxw_col_t(column), titles[column].toUtf8().constData(), nullptr);
    for (int row = 1; row <= Workers; ++row) {
        const auto text = [&](int column, const QString& value) {
            worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), value.toUtf8().constData(),
                                   nullptr);
        };
        text(0, u"工人%1"_s.arg(row));
        // Ages run from 18 to 57.
        worksheet_write_number(sheet, lxw_row_t(row), 1, 18 + row % 40, nullptr);
        text(2, row % 2 ? u"男"_s : u"女"_s);
        // The row number is zero-padded to eight digits, so row 42 gives 13100000042.
        text(3, u"131%1"_s.arg(row, 8, 10, QChar(u'0')));
        // Written as a number; the floor statements turn the same numbers into dates as days after
        // 1899-12-30.
        worksheet_write_number(sheet, lxw_row_t(row), 4, 45000 + row % 1000, nullptr);
        text(5, u"3301100000%1"_s.arg(row, 8, 10, QChar(u'0')));
        text(6, u"工业路%1号"_s.arg(row % 500));
        worksheet_write_number(sheet, lxw_row_t(row), 7, 1000 + row % 900, nullptr);
    }
    // The workbook is only written out when it is closed, so a failure here means there is no file
    // to import.
    if (workbook_close(book) != LXW_NO_ERROR)
        qFatal("the workbook could not be written");
}

// Runs one unprepared statement on the program's connection, and a failure stops the bench with
// the database's error text.
void run(const QString& sql)
{
    QSqlQuery statement(ShareDM->ADOConnection1.database());
    if (!statement.exec(sql))
        qFatal("%s", qPrintable(statement.lastError().text()));
}

// The same rows made by the store itself, in one statement of one transaction.
double floorMs(bool server)
{
    // One run only. The explicit begin and commit put every row in one transaction, as the
    // description above says.
    return medianMs(1, [server] {
        run(u"begin"_s);
        // The server branch uses generate_series and lpad. The file branch counts with a recursive
        // CTE and pads with printf. Both give odd i the value 男, as row % 2 does in writeRoster.
        if (server)
            run(u"insert into \"user\" (username, userage, usersex, userphone, userworkdate, usercardid, "
                u"useraddress, "
                u"userbase) select '工人' || i, 18 + i % 40, case when i % 2 = 1 then '男' else '女' end, "
                u"'131' || lpad(i::text, 8, '0'), date '1899-12-30' + 45000 + i % 1000, "
                u"'3301100000' || lpad(i::text, 8, '0'), '工业路' || (i % 500) || '号', 1000 + i % 900 "
                u"from generate_series(1, %1) as i"_s.arg(Workers));
        else
            run(u"insert into [User] (UserName, UserAge, UserSex, UserPhone, UserWorkDate, UserCardID, "
                u"UserAddress, "
                u"UserBase) with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                u"select '工人' || i, 18 + i % 40, iif(i % 2 = 1, '男', '女'), '131' || printf('%08d', i), "
                u"date('1899-12-30', '+' || (45000 + i % 1000) || ' days'), '3301100000' || printf('%08d', "
                u"i), "
                u"'工业路' || (i % 500) || '号', 1000 + i % 900 from n"_s.arg(Workers));
        run(u"commit"_s);
    });
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is made, since the platform is chosen when it is constructed, so no
    // window appears.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Each argument names one store, and each store gives one row of the table.
    const QStringList stores = app.arguments().mid(1);
    QTemporaryDir folder;
    const QString workbook = folder.filePath(u"员工.xlsx"_s);
    writeRoster(workbook);
    QTextStream out(stdout);
    out << "| import of 100,000 workers | read the workbook | check every row | write | in all | floor: "
           "write | "
           "ratio |\n|---|---:|---:|---:|---:|---:|---:|\n";
    for (const QString& store : stores) {
        useStore(store);
        TShareDM shareDM;
        const auto form = startProgram();
        QList<SheetRow> rows;
        const double read = medianMs(1, [&] { rows = SheetFile::read(workbook); });
        std::unique_ptr<RosterImport> import;
        // Constructing RosterImport is the checking step, so the timed span is the construction.
        const double checked = medianMs(1, [&] { import = std::make_unique<RosterImport>(rows); });
        const double written = medianMs(1, [&] {
            // The store starts empty, so Skip should leave every worker written; any other count
            // is fatal.
            if (import->write(WhenExisting::Skip) != Workers)
                qFatal("the import did not write every worker");
        });
        // Empties the user table after the import, so the floor also writes into an empty table.
        // dialect().table() gives the name as this store spells it.
        run(u"delete from %1"_s.arg(ShareDM->ADOConnection1.dialect().table(u"User"_s)));
        const double floor = floorMs(isServer(store));
        // The ratio is the import's write over the floor's, with two decimals, so 3,000 ms over
        // 1,200 ms prints 2.50.
        out << "| " << (isServer(store) ? "server" : "file") << " | " << qRound(read) << " ms | "
            << qRound(checked) << " ms | " << qRound(written) << " ms | " << qRound(read + checked + written)
            << " ms | " << qRound(floor) << " ms | " << QString::number(written / floor, 'f', 2) << " |\n";
        out.flush();
    }
    return 0;
}
