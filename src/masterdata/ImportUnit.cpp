/*
 * Runs one import from start to finish for either kind: pick a file, read it into the Import type,
 * preview the plan, then write it under a progress window and report the count. The Import type
 * needs a constructor taking the sheet rows, plan(WhenExisting), and write(WhenExisting,
 * progress), which returns an empty optional when cancelled.
 */
#include "ImportUnit.h"

#include "FileDialog.h"
#include "ImportPreviewUnit.h"
#include "MessageBox.h"
#include "ProgressWindow.h"
#include "RosterImport.h"
#include "ShareDMUnit.h"
#include "SheetFile.h"
#include "WorkTypeImport.h"

using namespace Qt::StringLiterals;

namespace {

// The folder the last imported file came from.
const QString ImportFolderSetting = u"ImportPath"_s;

template <typename Import> bool importFromFile(QWidget* parent, const QString& subject)
{
    const QString caption = u"导入%1"_s.arg(subject);
    const QString path = FileDialog::getOpenFileName(parent, caption, ProposedFolder(ImportFolderSetting),
                                                     u"Excel 工作簿或 CSV 文件 (*.xlsx *.csv)"_s);
    if (path.isEmpty())
        return false;
    // The folder is remembered as soon as a file is picked, even if the preview is then cancelled.
    RememberFolder(ImportFolderSetting, path);
    const Import import(SheetFile::read(path));
    TImportPreviewfrm preview(
        subject, [&import](WhenExisting existing) { return import.plan(existing); }, parent);
    if (preview.exec() != QDialog::Accepted)
        return false;
    std::optional<int> written;
    {
        // The braces close the progress window before the outcome box opens.
        ProgressWindow progress(caption, u"正在导入%1……"_s.arg(subject), parent);
        written = import.write(preview.existing(),
                               [&progress](int done, int total) { return progress.advance(done, total, 1); });
    }
    if (!written) {
        MessageBox::information(parent, u"导入已取消，没有写入任何%1。"_s.arg(subject));
        return false;
    }
    MessageBox::information(parent, u"已导入 %1 个%2。"_s.arg(*written).arg(subject));
    return true;
}

} // namespace

bool ImportRosterFromFile(QWidget* parent)
{
    return importFromFile<RosterImport>(parent, u"员工"_s);
}

bool ImportWorkTypesFromFile(QWidget* parent)
{
    return importFromFile<WorkTypeImport>(parent, u"工种"_s);
}
