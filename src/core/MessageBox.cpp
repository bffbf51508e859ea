/*
 * Shows a modal message box of one of a few kinds and reduces the clicked button to an Answer. A
 * responder installed with setResponder, kept in the shared static s_responder, takes over every
 * call: it receives the kind and text and returns the answer, so no window is built. The named
 * helpers each choose a Kind, and the asking ones return true only for their confirming button.
 */
#include "MessageBox.h"

#include <QAbstractButton>
#include <QMessageBox>

using namespace Qt::StringLiterals;

MessageBox::Responder MessageBox::s_responder;

void MessageBox::setResponder(Responder responder)
{
    s_responder = std::move(responder);
}

MessageBox::Answer MessageBox::show(QWidget* parent, Kind kind, const QString& text, const QString& caption)
{
    // Shown carries the kind and text only, so a responder never sees the caption given to
    // AskYesNo.
    if (s_responder)
        return s_responder(Shown{kind, text});

    QMessageBox box(parent);
    box.setText(text);
    // Each kind sets its own title, icon and buttons. Only AskYesNo takes the caller's caption as
    // title. Every asking kind makes its refusing button the default, so pressing Enter does not
    // confirm.
    switch (kind) {
    case Kind::Information:
        box.setWindowTitle(u"提示"_s);
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Kind::Plain:
        box.setWindowTitle(u"提示"_s);
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Kind::AskInformationYesCancel:
        box.setWindowTitle(u"提示"_s);
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Cancel);
        break;
    case Kind::Warning:
        box.setWindowTitle(u"警告"_s);
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Kind::Error:
        box.setWindowTitle(u"错误"_s);
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Kind::AskYesCancel:
        box.setWindowTitle(u"警告"_s);
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Cancel);
        break;
    case Kind::AskOkCancel:
        box.setWindowTitle(u"确认"_s);
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Cancel);
        break;
    case Kind::AskYesNo:
        box.setWindowTitle(caption);
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        break;
    }
    // Fixed texts for the four standard buttons, replacing the ones the style would show.
    const std::pair<QMessageBox::StandardButton, QString> captions[] = {{QMessageBox::Ok, u"确定"_s},
                                                                        {QMessageBox::Yes, u"是"_s},
                                                                        {QMessageBox::Cancel, u"取消"_s},
                                                                        {QMessageBox::No, u"否"_s}};
    // button() gives null for a button this kind did not add, so only the buttons actually shown
    // get their text.
    for (const auto& [button, caption] : captions)
        if (QAbstractButton* shown = box.button(button))
            shown->setText(caption);
    // Any result other than Ok, Yes or No, the Cancel button included, becomes Answer::Cancel.
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

void MessageBox::information(QWidget* parent, const QString& text)
{
    show(parent, Kind::Information, text);
}

void MessageBox::plain(QWidget* parent, const QString& text)
{
    show(parent, Kind::Plain, text);
}

void MessageBox::warning(QWidget* parent, const QString& text)
{
    show(parent, Kind::Warning, text);
}

void MessageBox::error(QWidget* parent, const QString& text)
{
    show(parent, Kind::Error, text);
}

// Cancel, or any other way of leaving the box, gives false.
bool MessageBox::askYesCancel(QWidget* parent, const QString& text)
{
    return show(parent, Kind::AskYesCancel, text) == Answer::Yes;
}

bool MessageBox::askInformationYesCancel(QWidget* parent, const QString& text)
{
    return show(parent, Kind::AskInformationYesCancel, text) == Answer::Yes;
}

bool MessageBox::askOkCancel(QWidget* parent, const QString& text)
{
    return show(parent, Kind::AskOkCancel, text) == Answer::Ok;
}

// The caption comes before the text here, but show takes the text first, so the two are swapped
// when passed on.
bool MessageBox::askYesNo(QWidget* parent, const QString& caption, const QString& text)
{
    return show(parent, Kind::AskYesNo, text, caption) == Answer::Yes;
}
