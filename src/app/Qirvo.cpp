/*
 * Program entry point: it sets up the application name, version and icon, loads Qt's Chinese
 * translation, parses the command line, then creates the data module, the main window and the
 * shared dialogs, all owned by the main window. The store choice is read from the arguments, and
 * FormShow decides whether the main window opens. A QirvoError raised during startup is shown in a
 * box and the program ends with code 1.
 */
#include "AboutUnit.h"
#include "InputUnit.h"
#include "MainUnit.h"
#include "MessageBox.h"
#include "QirvoError.h"
#include "SearchUnit.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"
#include "StoreChoice.h"
#include "UsergjEditorUnit.h"
#include "gJiSearchUnit.h"
#include "gZhongUnit.h"
#include "jChengUnit.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Qirvo"_s);
    QApplication::setApplicationVersion(QirvoVersion());
    QIcon icon;
    // One icon is built from several image sizes, so the system can choose the best fit.
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(u":/qirvo-%1.png"_s.arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    // Qt's own dialogs (file choosers, print setup) speak Chinese like the rest of the program.
    QTranslator qtChinese;
    // If the translation file is missing, Qt's dialogs stay in their default language.
    if (qtChinese.load(u"qtbase_zh_CN"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtChinese);
    // --help and --version print and end the run, as on every desktop.
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Qirvo 计件工资管理软件"_s);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({u"database"_s, u"在这个 PostgreSQL 服务器数据库上工作，而不是在数据库文件上。"_s,
                      u"postgresql://用户@服务器:端口/数据库名"_s});
    parser.process(app);
    // The data module is created before the main window. The dialogs are declared after it with
    // the main window as parent, so they are destroyed first and each one removes itself from that
    // parent.
    TShareDM shareDM;
    TQirvofrm mainForm;
    TInputfrm entryForm(&mainForm);
    TSearchfrm searchForm(&mainForm);
    TgZhongfrm workTypeEditor(&mainForm);
    Tjchengfrm rewardEditor(&mainForm);
    TgJifrm payrollChoice(&mainForm);
    TUserGjEditorfrm payrollRowEditor(&mainForm);
    try {
        StoreChoice::setServer(StoreChoice::read(app.arguments(), AppDir()));
        // Any start result other than Ready ends the program quietly with code 0.
        if (mainForm.FormShow() != TQirvofrm::StartResult::Ready)
            return 0;
    } catch (const QirvoError& error) {
        // No window exists yet, so the error box has no parent.
        MessageBox::error(nullptr, error.message());
        return 1;
    }
    mainForm.show();
    return app.exec();
}
