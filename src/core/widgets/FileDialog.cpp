/*
 * Wraps Qt's open and save dialogs so that names queued ahead answer them in order without showing
 * anything. Each call also records the path or folder it was to start from, for lastProposal.
 */
#include "FileDialog.h"

#include <QFileDialog>

QStringList FileDialog::s_next;
QString FileDialog::s_lastProposal;

void FileDialog::setNextFileName(const QString& fileName)
{
    s_next << fileName;
}

bool FileDialog::takeNext(QString& fileName)
{
    if (s_next.isEmpty())
        return false;
    // First in, first out: two queued names answer the next two dialogs in the order they were
    // set, whether those are open or save dialogs.
    fileName = s_next.takeFirst();
    return true;
}

QString FileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                                    const QString& filter)
{
    // Recorded before the queue is checked, so lastProposal is set even when a queued name
    // answers.
    s_lastProposal = proposedPath;
    QString fileName;
    if (takeNext(fileName))
        return fileName;
    return QFileDialog::getSaveFileName(parent, caption, proposedPath, filter);
}

QString FileDialog::getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter)
{
    s_lastProposal = folder;
    QString fileName;
    if (takeNext(fileName))
        return fileName;
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}
