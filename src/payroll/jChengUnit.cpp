/*
 * A dialog that adds or changes one reward or punishment. EditMode 1 loads the stored row
 * EditIndex into the fields and keeps it in m_shown for change(); any other mode starts from empty
 * fields. The kind comes from PunishFlag, which is read from the row when changing and left as set
 * when adding; showKind() shows the kind in the title and in lblKind. When adding, btnWorkers can
 * choose several workers, and btn2 then writes one row for each of them.
 */
#include "jChengUnit.h"

#include "Clock.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ListControls.h"
#include "MessageBox.h"
#include "NumberEdit.h"
#include "RewardStore.h"
#include "WorkerChoiceUnit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Tjchengfrm* jchengfrm = nullptr;

Tjchengfrm::Tjchengfrm(QWidget* parent) : LoadingDialog(parent)
{
    jchengfrm = this;
    SetUpDialog(this, u"jchengfrm"_s, u"jchengfrm"_s, QSize(453, 280));

    cbx1 = FreeTextCombo(u"cbx1"_s, this);
    btnWorkers = new QPushButton(u"多人"_s, this);
    btnWorkers->setObjectName(u"btnWorkers"_s);
    btnWorkers->setToolTip(u"为多名员工同时添加这条奖惩"_s);
    btnWorkers->setCursor(Qt::PointingHandCursor);
    btnWorkers->setFixedWidth(44);
    auto* worker = new QWidget(this);
    auto* workerRow = new QHBoxLayout(worker);
    workerRow->setContentsMargins(0, 0, 0, 0);
    workerRow->setSpacing(2);
    workerRow->addWidget(cbx1, 1);
    workerRow->addWidget(btnWorkers);
    DateTimePicker1 = DatePicker(u"DateTimePicker1"_s, this);
    cbx2 = FreeTextCombo(u"cbx2"_s, this);
    dbNum1 = new NumberEdit(this);
    dbNum1->setObjectName(u"dbNum1"_s);
    dbNum1->setAlignment(Qt::AlignCenter);
    // The kind is shown in lblKind; a sign typed here would silently turn it round.
    dbNum1->setUnsigned(true);
    lblKind = new QLabel(this);
    lblKind->setObjectName(u"lblKind"_s);
    edt2 = new QLineEdit(this);
    edt2->setObjectName(u"edt2"_s);
    btn2 = GlyphButton(u"确定"_s, u"btn2"_s, QStyle::SP_DialogApplyButton, this);
    btn3 = GlyphButton(u"删除"_s, u"btn3"_s, QStyle::SP_TrashIcon, this);
    btn1 = GlyphButton(u"取消"_s, u"btn1"_s, QStyle::SP_DialogCancelButton, this);
    for (QPushButton* button : {btn2, btn3, btn1})
        button->setFixedSize(97, 41);

    auto* grid = new QGridLayout;
    grid->addWidget(LabelledInput(u"员工姓名"_s, worker, QStyle::SP_FileDialogInfoView, 32, this, u"lbl1"_s),
                    0, 0);
    grid->addWidget(
        LabelledInput(u"日期"_s, DateTimePicker1, QStyle::SP_FileDialogInfoView, 32, this, u"lbl2"_s), 0, 1);
    grid->addWidget(LabelledInput(u"原因"_s, cbx2, QStyle::SP_FileDialogInfoView, 32, this, u"lbl3"_s), 0, 2);
    grid->addWidget(LabelledInput(u"金额"_s, dbNum1, QStyle::SP_FileDialogInfoView, 32, this, u"lbl5"_s), 1,
                    0);
    grid->addWidget(LabelledInput(u"备注"_s, edt2, QStyle::SP_FileDialogInfoView, 32, this, u"lbl4"_s), 1, 1,
                    1, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {btn2, btn3, btn1})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblKind);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    setTabOrder(cbx1, btnWorkers);
    setTabOrder(btnWorkers, DateTimePicker1);
    setTabOrder(DateTimePicker1, cbx2);
    setTabOrder(cbx2, dbNum1);
    setTabOrder(dbNum1, edt2);

    connect(btnWorkers, &QPushButton::clicked, this, guarded(this, &Tjchengfrm::btnWorkersClick));
    connect(btn2, &QPushButton::clicked, this, guarded(this, &Tjchengfrm::btn2Click));
    connect(btn3, &QPushButton::clicked, this, guarded(this, &Tjchengfrm::btn3Click));
    connect(btn1, &QPushButton::clicked, this, guarded(this, &Tjchengfrm::btn1Click));
}

void Tjchengfrm::FormShow()
{
    // Delete is offered only when changing a stored row, and the choice of several workers only
    // when adding.
    btn3->setVisible(EditMode == 1);
    btnWorkers->setVisible(EditMode != 1);
    // A choice of several workers from an earlier showing is dropped, and cbx1 is enabled again.
    WorkerList.clear();
    cbx1->setEnabled(true);
    cbx1->setFocus();
    FillDistinctList(cbx1, u"[User]"_s, u"UserName"_s, {}, true, true, QString());
    FillDistinctList(cbx2, u"jcheng"_s, u"jchengReson"_s, {}, true, true, QString());
    dbNum1->setValue(0);
    DateTimePicker1->setDate(Clock::today());
    edt2->clear();
    // The combos are filled before they are emptied, so a new row starts with no worker and no
    // reason chosen.
    cbx1->setCurrentIndex(-1);
    cbx1->clearEditText();
    cbx2->setCurrentIndex(-1);
    cbx2->clearEditText();
    // An add keeps PunishFlag as it stands; only a change sets it from the stored row.
    if (EditMode != 1) {
        showKind();
        return;
    }
    const RewardFields row = RewardStore::load(EditIndex, &m_shown);
    cbx1->setEditText(row.user);
    DateTimePicker1->setDate(row.date);
    cbx2->setEditText(row.reason);
    dbNum1->setValue(row.amount);
    edt2->setText(row.remark);
    PunishFlag = row.punishment ? 1 : 0;
    showKind();
}

void Tjchengfrm::showKind()
{
    const bool punishment = PunishFlag != 0;
    // Changing a punishment gives 修改惩罚 in red, and adding a reward gives 添加奖励 in blue.
    const QString kind = (EditMode == 1 ? u"修改"_s : u"添加"_s) + (punishment ? u"惩罚"_s : u"奖励"_s);
    setWindowTitle(kind);
    lblKind->setText(kind + (punishment ? u"（金额将从工资中扣除）"_s : u"（金额将加到工资中）"_s));
    lblKind->setStyleSheet(
        u"color: %1; font-size: 14pt; font-weight: bold;"_s.arg(punishment ? u"red"_s : u"blue"_s));
}

void Tjchengfrm::btnWorkersClick()
{
    TWorkerChoicefrm choice(this);
    if (choice.exec() != QDialog::Accepted)
        return;
    // One chosen worker is an ordinary row for that worker, changeable in cbx1 as usual.
    WorkerList = choice.NameList.size() > 1 ? choice.NameList : QStringList();
    cbx1->setEnabled(WorkerList.isEmpty());
    // Three chosen names show as "3 人：" followed by the names joined with 、.
    cbx1->setEditText(WorkerList.isEmpty()
                          ? choice.NameList.first()
                          : u"%1 人：%2"_s.arg(WorkerList.size()).arg(WorkerList.join(u'、')));
}

void Tjchengfrm::btn2Click()
{
    // An invalid amount is refused before anything is written.
    if (!dbNum1->value().isValid()) {
        MessageBox::information(this, u"请输入金额"_s);
        dbNum1->setFocus();
        return;
    }
    // The amount carries no sign; PunishFlag alone decides the kind, and RewardStore stores a
    // punishment negated. With several workers, cbx1 holds the summary text, which addForEach()
    // does not read.
    const RewardFields fields{cbx1->currentText().trimmed(), DateTimePicker1->date(), cbx2->currentText(),
                              dbNum1->value().toDouble(),    PunishFlag != 0,         edt2->text()};
    // Mode 0 with several workers writes one row for each in one transaction, and mode 0 alone
    // adds one row. Any other mode changes the row EditIndex over what was shown.
    if (EditMode == 0 && !WorkerList.isEmpty())
        RewardStore::addForEach(WorkerList, fields);
    else if (EditMode == 0)
        RewardStore::add(fields);
    else
        RewardStore::change(EditIndex, m_shown, fields);
    accept();
}

void Tjchengfrm::btn3Click()
{
    if (!MessageBox::askYesCancel(this, u"确定要删除该条奖惩吗？"_s))
        return;
    // remove() throws when nothing was deleted, so accept() is reached only after a deletion.
    RewardStore::remove(EditIndex);
    accept();
}

void Tjchengfrm::btn1Click()
{
    reject();
}
