/*
 * Shows a built report layout as a zoomable page view in a dialog, and from there prints it or
 * saves it as a PDF. The toolbar's zoom actions go straight to the view, while printing and saving
 * run through guarded. One QPrinter, configured in the constructor, is kept for the dialog's
 * lifetime, so the print dialog starts from the choices made the previous time. Both output paths
 * show a ProgressWindow whose advance result is passed to ReportPainter as the go-on answer.
 */
#include "ReportPreview.h"

#include "FileDialog.h"
#include "HandlerGuard.h"
#include "MessageBox.h"
#include "ProgressWindow.h"
#include "ReportLayout.h"
#include "ReportPageView.h"
#include "ReportPainter.h"
#include "ShareDMUnit.h"

#include <QPainter>
#include <QPrintDialog>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The folder the last PDF was saved to.
const QString PdfFolderSetting = u"PdfPath"_s;
} // namespace

ReportPreview::ReportPreview(const ReportLayout& pages, QWidget* parent)
    : QDialog(parent), m_pages(pages), m_printer(QPrinter::HighResolution)
{
    setObjectName(u"ReportPreview"_s);
    setWindowTitle(u"打印预览"_s);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(900, 700);

    // Full-page mode puts the painter's origin at the paper corner rather than the printable area,
    // which matches the zero margins set below.
    m_printer.setFullPage(true);
    // Only the orientation comes from the layout; the paper is always A4. For example, a 297 × 210
    // mm layout gives landscape, and equal sides give portrait.
    const bool landscape = pages.pageSizeMm().width() > pages.pageSizeMm().height();
    m_printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                        landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                        QMarginsF(0, 0, 0, 0)));
    m_view = new ReportPageView(m_pages, this);
    m_view->setObjectName(u"preview"_s);

    auto* tools = new QToolBar(this);
    tools->addAction(u"放大"_s, m_view, [this] { m_view->zoomIn(); });
    tools->addAction(u"缩小"_s, m_view, [this] { m_view->zoomOut(); });
    tools->addAction(u"整页"_s, m_view, [this] { m_view->fitPage(); });
    tools->addAction(u"页宽"_s, m_view, [this] { m_view->fitToWidth(); });
    tools->addSeparator();
    tools->addAction(u"打印…"_s, this, guarded(this, &ReportPreview::print));
    tools->addAction(u"保存为 PDF…"_s, this, guarded(this, &ReportPreview::savePdf));
    tools->addSeparator();
    // Closing accepts the dialog rather than rejecting it.
    tools->addAction(u"关闭"_s, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tools);
    layout->addWidget(m_view);
}

void ReportPreview::print()
{
    // QPrintDialog edits m_printer in place, so a printer or copy count chosen here carries over
    // to the next print from this preview.
    QPrintDialog dialog(&m_printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ProgressWindow progressWindow(u"打印"_s, u"正在打印……"_s, this);
    // Opening the painter on the printer starts the job, and the painter's destruction at the end
    // of the method finishes it.
    QPainter painter(&m_printer);
    // A stopped print job is withdrawn, so the printer gets no half of it.
    if (!ReportPainter::paint(painter, m_printer, m_pages,
                              [&](int done, int total) { return progressWindow.advance(done, total, 8); }))
        m_printer.abort();
}

void ReportPreview::savePdf()
{
    // The file dialog opens in the remembered PDF folder with a default file name.
    const QString folder = ProposedFolder(PdfFolderSetting);
    const QString path =
        FileDialog::getSaveFileName(this, u"保存为 PDF"_s, folder + u"/报表.pdf"_s, u"PDF 文件 (*.pdf)"_s);
    // An empty path means the user cancelled.
    if (path.isEmpty())
        return;
    bool saved = false;
    {
        // Gone before anything is said of the save, so no progress window stays over the message.
        ProgressWindow progressWindow(u"保存为 PDF"_s, u"正在保存 PDF……"_s, this);
        saved = ReportPainter::writePdf(
            m_pages, path, [&](int done, int total) { return progressWindow.advance(done, total, 8); });
    }
    // When writePdf returns false, the folder is not remembered and no message is shown.
    if (!saved)
        return;
    RememberFolder(PdfFolderSetting, path);
    MessageBox::information(this, u"已保存：%1"_s.arg(path));
}
