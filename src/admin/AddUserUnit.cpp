/*
 * Builds the dialog that adds a login account: name and password fields and a managing-right
 * checkbox in a form, above a centred OK and Cancel row. OK passes the three values straight to
 * AccountStore::add and closes the dialog only if that call returns. Cancel rejects without
 * touching the store.
 */
#include "AddUserUnit.h"

#include "AccountStore.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TAddUserfrm::TAddUserfrm(QWidget* parent) : FixedDialog(parent)
{
    SetUpDialog(this, u"AddUserfrm"_s, u"添加用户"_s, QSize(340, 170));
    SetDialogTitleBar(this);

    edtName = new QLineEdit(this);
    edtName->setObjectName(u"edtName"_s);
    // As the management tab shows the accounts' passwords, the new one is typed in the open too.
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(u"edtPassword"_s);
    chkManages = new QCheckBox(u"管理权限（可以进入“管理设置”）"_s, this);
    chkManages->setObjectName(u"chkManages"_s);
    btnOk = SpeedButton(u"确定"_s, u"btnOk"_s, this);
    btnCancel = SpeedButton(u"取消"_s, u"btnCancel"_s, this);

    auto* fields = new QFormLayout;
    fields->addRow(u"用户名："_s, edtName);
    fields->addRow(u"登录密码："_s, edtPassword);
    // The empty label puts the checkbox under the fields rather than beside a caption.
    fields->addRow(QString(), chkManages);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, guarded(this, &TAddUserfrm::btnOkClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TAddUserfrm::btnOkClick()
{
    AccountStore::add(edtName->text(), edtPassword->text(), chkManages->isChecked());
    // Reached only when add returned without throwing, so a refused account leaves the dialog open
    // with what was typed.
    accept();
}
