/*
 * Asks for the modification password in a small modal dialog, and lets other code ask for it
 * through AskModifyPassword. The OK button compares the entry with PasswordRules and closes the
 * dialog only on a match. AskModifyPassword either runs that dialog or, once a test has installed
 * its own asker, returns that asker's answer instead.
 */
#include "PasswordUnit.h"

#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ListControls.h"
#include "MessageBox.h"
#include "PasswordRules.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Empty until SetModifyPasswordAsker fills it; while it holds a function, no dialog is shown at
// all.
std::function<int(QWidget*)> s_asker;

} // namespace

TPasswordfrm::TPasswordfrm(QWidget* parent) : FixedDialog(parent)
{
    SetUpDialog(this, u"Passwordfrm"_s, u"修改密码"_s, QSize(384, 228));
    SetDialogTitleBar(this);

    auto* picture = new QFrame(this);
    picture->setFixedSize(80, 80);
    picture->setFrameShape(QFrame::StyledPanel);
    auto* image = new QLabel(picture);
    image->setGeometry(24, 24, 32, 32);
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));

    lbl1 = new QLabel(u"请输入修改密码"_s, this);
    lbl1->setObjectName(u"lbl1"_s);
    lbl1->setAlignment(Qt::AlignCenter);
    edt1 = new QLineEdit(this);
    edt1->setObjectName(u"edt1"_s);
    edt1->setEchoMode(QLineEdit::Password);
    btn1 = SpeedButton(u"确定"_s, u"btn1"_s, this);
    btn2 = SpeedButton(u"取消"_s, u"btn2"_s, this);

    auto* entry = new QVBoxLayout;
    entry->addStretch();
    entry->addWidget(lbl1);
    entry->addWidget(edt1);
    entry->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addLayout(entry, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    connect(btn1, &QPushButton::clicked, this, guarded(this, &TPasswordfrm::btn1Click));
    connect(btn2, &QPushButton::clicked, this, guarded(this, &TPasswordfrm::btn2Click));
}

void TPasswordfrm::btn1Click()
{
    // A wrong entry keeps the dialog open with the focus back in the field, so the clerk can type
    // again without reopening it.
    if (!PasswordRules::modifyPasswordMatches(edt1->text())) {
        MessageBox::information(this, u"密码输入有误，请重新输入"_s);
        edt1->setFocus();
        return;
    }
    accept();
}

void TPasswordfrm::btn2Click()
{
    reject();
}

int AskModifyPassword(QWidget* parent, QString* typed)
{
    // The installed asker answers alone; typed is then left as the caller passed it.
    if (s_asker)
        return s_asker(parent);
    TPasswordfrm dialog(parent);
    const int result = dialog.exec();
    // The text is read after exec returns, while the dialog still lives on the stack; a cancelled
    // dialog leaves the caller's string unchanged.
    if (typed && result == QDialog::Accepted)
        *typed = dialog.edt1->text();
    return result;
}

void SetModifyPasswordAsker(std::function<int(QWidget*)> asker)
{
    // Passing an empty function brings the real dialog back.
    s_asker = std::move(asker);
}
