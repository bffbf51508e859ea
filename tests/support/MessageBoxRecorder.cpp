/*
 * Installs a responder that records every message box the program raises and answers it in place
 * of a person. Queued answers are given first, in order. With none left, the three asking kinds
 * get Yes and every other kind gets Ok. The destructor removes the responder.
 */
#include "MessageBoxRecorder.h"

#include <QStringList>

MessageBoxRecorder::MessageBoxRecorder()
{
    MessageBox::setResponder([this](const MessageBox::Shown& shown) {
        m_shown << shown;
        if (!m_answers.isEmpty())
            return m_answers.dequeue();
        return shown.kind == MessageBox::Kind::AskYesCancel || shown.kind == MessageBox::Kind::AskYesNo ||
                       shown.kind == MessageBox::Kind::AskInformationYesCancel
                   ? MessageBox::Answer::Yes
                   : MessageBox::Answer::Ok;
    });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    MessageBox::setResponder({});
}

QStringList MessageBoxRecorder::texts() const
{
    QStringList result;
    for (const MessageBox::Shown& shown : m_shown)
        result << shown.text;
    return result;
}
