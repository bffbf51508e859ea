#pragma once

#include "FixedDialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// 添加用户: the new account's name, password and right; 确定 adds it (AccountStore), and the
// dialog stays open with a message when the store refuses.
class TAddUserfrm : public FixedDialog
{
    Q_OBJECT

public:
    explicit TAddUserfrm(QWidget* parent = nullptr);

    QLineEdit* edtName;
    QLineEdit* edtPassword;
    QCheckBox* chkManages;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void btnOkClick();
};
