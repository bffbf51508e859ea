/*
 * Shows every message box of the program through one private show(). Each public helper passes a
 * Kind. lookOf turns that kind into a caption, icon, button set and default button. show builds a
 * modal QMessageBox from it, relabels the buttons in Chinese and maps the pressed button to an
 * Answer. While a responder is set, show hands it only the kind and text and returns its answer
 * without opening any window, so s_responder is the one state every call shares.
 */
#include "MessageBox.h"

#include <QAbstractButton>
#include <QMessageBox>

using namespace Qt::StringLiterals;

// Empty until setResponder is called; an empty std::function tests false, so boxes open normally.
MessageBox::Responder MessageBox::s_responder;

namespace {

// How a kind of box looks: its caption (empty: the caller's), icon and buttons, and the button
// Enter presses in a question, the one that changes nothing.
struct BoxLook
{
    QString title;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    // NoButton leaves the default to QMessageBox; only the four question kinds name one.
    QMessageBox::StandardButton safeAnswer = QMessageBox::NoButton;
};

BoxLook lookOf(MessageBox::Kind kind)
{
    using Kind = MessageBox::Kind;
    switch (kind) {
    case Kind::Information:
        return {u"提示"_s, QMessageBox::Information, QMessageBox::Ok};
    case Kind::Plain:
        return {u"提示"_s, QMessageBox::NoIcon, QMessageBox::Ok};
    case Kind::AskInformationYesCancel:
        return {u"提示"_s, QMessageBox::Information, QMessageBox::Yes | QMessageBox::Cancel,
                QMessageBox::Cancel};
    case Kind::Warning:
        return {u"警告"_s, QMessageBox::Warning, QMessageBox::Ok};
    case Kind::Error:
        return {u"错误"_s, QMessageBox::Critical, QMessageBox::Ok};
    case Kind::AskYesCancel:
        return {u"警告"_s, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel};
    case Kind::AskOkCancel:
        return {u"确认"_s, QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel};
    case Kind::AskYesNo:
        // The only kind with an empty title, so show uses the caller's caption; askYesNo is the
        // one helper that passes a caption.
        return {QString(), QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    }
    // Reached only for a value outside the enumerators, and looks like Information.
    return {u"提示"_s, QMessageBox::Information, QMessageBox::Ok};
}

} // namespace

void MessageBox::setResponder(Responder responder)
{
    s_responder = std::move(responder);
}

MessageBox::Answer MessageBox::show(QWidget* parent, Kind kind, const QString& text, const QString& caption)
{
    // The responder's answer is returned as it is, with no parent or caption involved.
    if (s_responder)
        return s_responder(Shown{kind, text});

    QMessageBox box(parent);
    box.setText(text);
    const BoxLook look = lookOf(kind);
    // A question under its own caption names it; the others go under their kind's.
    box.setWindowTitle(look.title.isEmpty() ? caption : look.title);
    box.setIcon(look.icon);
    box.setStandardButtons(look.buttons);
    if (look.safeAnswer != QMessageBox::NoButton)
        box.setDefaultButton(look.safeAnswer);
    // Only buttons the box has are relabelled: button() returns null for a standard button outside
    // the set, and the if skips it.
    const std::pair<QMessageBox::StandardButton, QString> captions[] = {{QMessageBox::Ok, u"确定"_s},
                                                                        {QMessageBox::Yes, u"是"_s},
                                                                        {QMessageBox::Cancel, u"取消"_s},
                                                                        {QMessageBox::No, u"否"_s}};
    for (const auto& [button, caption] : captions)
        if (QAbstractButton* shown = box.button(button))
            shown->setText(caption);
    // exec() blocks until the box is closed; any result other than Ok, Yes or No maps to Cancel.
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

bool MessageBox::askYesCancel(QWidget* parent, const QString& text)
{
    // Only Yes is true; Cancel, and any other answer a responder gives, is false.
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

bool MessageBox::askYesNo(QWidget* parent, const QString& caption, const QString& text)
{
    return show(parent, Kind::AskYesNo, text, caption) == Answer::Yes;
}
