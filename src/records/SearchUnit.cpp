/*
 * Builds the 查询 dialog; 确定 stores the chosen filter and its wording in FilterText and FilterShown
 * for callers to read once the dialog is accepted. The constructor makes itself the global
 * Searchfrm, lays out four choices in a grid, and connects the checkbox and both buttons through
 * guarded handlers. Each time the dialog is shown, FormShow refills both lists and resets the
 * dates and serial, so every search starts from the current month. 取消 only rejects, so FilterText
 * and FilterShown keep the last confirmed search.
 */
#include "SearchUnit.h"

#include "Clock.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ListControls.h"
#include "SearchFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Set by the constructor; null until a search dialog has been built.
TSearchfrm* Searchfrm = nullptr;

TSearchfrm::TSearchfrm(QWidget* parent) : QDialog(parent)
{
    Searchfrm = this;
    SetUpDialog(this, u"Searchfrm"_s, u"查询"_s, QSize(495, 271));
    SetDialogTitleBar(this);

    lbl1 = new QLabel(u"员工姓名"_s, this);
    lbl1->setObjectName(u"lbl1"_s);
    cbxName = FreeTextCombo(u"cbxName"_s, this);
    chk1 = new QCheckBox(u"时间范围"_s, this);
    chk1->setObjectName(u"chk1"_s);
    // Right-to-left puts the box after its caption, so the caption lines up with the labels of the
    // other fields.
    chk1->setLayoutDirection(Qt::RightToLeft);
    dtDateStart = DatePicker(u"dtDateStart"_s, this);
    dtDateEnd = DatePicker(u"dtDateEnd"_s, this);
    dtDateStart->setMinimumWidth(110);
    dtDateEnd->setMinimumWidth(110);
    lbl3 = new QLabel(u"单据编号"_s, this);
    lbl3->setObjectName(u"lbl3"_s);
    edtSerial = new QLineEdit(this);
    edtSerial->setObjectName(u"edtSerial"_s);
    lbl2 = new QLabel(u"工种名称"_s, this);
    lbl2->setObjectName(u"lbl2"_s);
    cbxWorkName = FreeTextCombo(u"cbxWorkName"_s, this);
    btn2 = GlyphButton(u"确定"_s, u"btn2"_s, QStyle::SP_DialogApplyButton, this);
    btn1 = GlyphButton(u"取消"_s, u"btn1"_s, QStyle::SP_DialogCancelButton, this);

    auto* grid = new QGridLayout;
    grid->addWidget(PictureLabel(QStyle::SP_DirHomeIcon, 32, this), 0, 0, 2, 1);
    grid->addWidget(lbl1, 0, 1);
    grid->addWidget(cbxName, 1, 1);
    grid->addWidget(PictureLabel(QStyle::SP_BrowserReload, 32, this), 0, 2, 2, 1);
    grid->addWidget(chk1, 0, 3, 1, 2, Qt::AlignLeft);
    grid->addWidget(dtDateStart, 1, 3);
    grid->addWidget(dtDateEnd, 1, 4);
    grid->addWidget(PictureLabel(QStyle::SP_FileIcon, 32, this), 2, 0, 2, 1);
    grid->addWidget(lbl3, 2, 1);
    grid->addWidget(edtSerial, 3, 1);
    grid->addWidget(PictureLabel(QStyle::SP_FileDialogDetailedView, 32, this), 2, 2, 2, 1);
    grid->addWidget(lbl2, 2, 3);
    grid->addWidget(cbxWorkName, 3, 3, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn2);
    buttons->addWidget(btn1);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    // Tab goes from the name through both dates to the checkbox, then to the serial and the work
    // type. The checkbox comes after the dates even though it sits above them.
    setTabOrder(cbxName, dtDateStart);
    setTabOrder(dtDateStart, dtDateEnd);
    setTabOrder(dtDateEnd, chk1);
    setTabOrder(chk1, edtSerial);
    setTabOrder(edtSerial, cbxWorkName);

    connect(chk1, &QCheckBox::toggled, this, guarded(this, &TSearchfrm::chk1Click));
    connect(btn2, &QPushButton::clicked, this, guarded(this, &TSearchfrm::btn2Click));
    connect(btn1, &QPushButton::clicked, this, guarded(this, &TSearchfrm::btn1Click));
}

void TSearchfrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs after the base class has shown the window, and it runs on every opening rather
    // than once.
    runHandler(this, [this] { FormShow(); });
}

void TSearchfrm::FormShow()
{
    // Work types come from [Counter] names and workers from [User] names. Rebuilding the lists on
    // each show picks up names added since the last search.
    FillChoicesWithAll(cbxWorkName, u"[Counter]"_s, u"CounterName"_s);
    FillChoicesWithAll(cbxName, u"[User]"_s, u"UserName"_s);
    const QDate today = Clock::today();
    // Example: on 2026-02-14 the range becomes 2026-02-01 to 2026-02-28, the month's first day and
    // its daysInMonth-th day.
    dtDateStart->setDate(QDate(today.year(), today.month(), 1));
    dtDateEnd->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    edtSerial->clear();
    // Called directly because setting the dates does not toggle the checkbox. The pickers stay
    // enabled only if the box is still checked from an earlier search.
    chk1Click();
    cbxName->setFocus();
}

void TSearchfrm::chk1Click()
{
    dtDateStart->setEnabled(chk1->isChecked());
    dtDateEnd->setEnabled(chk1->isChecked());
}

void TSearchfrm::btn2Click()
{
    // Built in SearchChoices field order: worker, range flag, start, end, serial, work type. The
    // combo's current text is taken as shown, so a typed partial name is searched for as part of a
    // name.
    const SearchChoices choices{cbxName->currentText(), chk1->isChecked(), dtDateStart->date(),
                                dtDateEnd->date(),      edtSerial->text(), cbxWorkName->currentText()};
    // Both fields are set before accept(), so a caller sees this search as soon as exec() returns
    // Accepted.
    FilterText = BuildFilter(choices);
    FilterShown = DescribeChoices(choices);
    accept();
}

void TSearchfrm::btn1Click()
{
    reject();
}
