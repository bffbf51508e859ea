/*
 * A dialog that offers the roster for choosing one or more workers. FormShow() refills the list
 * each time the dialog is shown, and 确定 copies the chosen names into NameList, accepting only when
 * at least one worker is chosen.
 */
#include "WorkerChoiceUnit.h"

#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "MessageBox.h"
#include "WorkerChoice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TWorkerChoicefrm::TWorkerChoicefrm(QWidget* parent) : LoadingDialog(parent)
{
    SetUpDialog(this, u"WorkerChoicefrm"_s, u"选择员工"_s, QSize(300, 380));
    auto* hint = new QLabel(u"按住 Ctrl 或 Shift 键可选择多名员工"_s, this);
    hint->setObjectName(u"lbl1"_s);
    lbx1 = WorkerChoiceList(u"lbx1"_s, this);
    btn1 = GlyphButton(u"确定"_s, u"btn1"_s, QStyle::SP_DialogApplyButton, this);
    btn2 = GlyphButton(u"取消"_s, u"btn2"_s, QStyle::SP_DialogCancelButton, this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(lbx1, 1);
    layout->addLayout(buttons);

    connect(btn1, &QPushButton::clicked, this, guarded(this, &TWorkerChoicefrm::btn1Click));
    // Cancel is connected straight to reject(), which leaves NameList as it was.
    connect(btn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TWorkerChoicefrm::FormShow()
{
    FillWorkerChoice(lbx1);
    lbx1->setFocus();
}

void TWorkerChoicefrm::btn1Click()
{
    // NameList is overwritten before the check, so after an empty choice it is empty and the
    // dialog stays open.
    NameList = ChosenWorkers(lbx1);
    if (NameList.isEmpty()) {
        MessageBox::information(this, u"请至少选择一名员工"_s);
        return;
    }
    accept();
}
