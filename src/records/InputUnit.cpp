/*
 * Lets the user enter, change, delete and print one piece-work entry. FormShow fills the work-type
 * and worker lists, then either proposes a new serial or loads entry EditIndex through
 * EntryStore::openEntry, keeping the row as shown in m_shown. Leaving the work-type serial,
 * work-type name or worker combo looks up a work type and fills in its serial, name, unit and
 * price list. Changes to the price or the piece count recompute the amount. btn2Click checks the
 * fields, then either adds the entry only while the worker's day is free or changes the stored
 * row.
 */
#include "InputUnit.h"

#include "EntryStore.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ListControls.h"
#include "MessageBox.h"
#include "NumberEdit.h"
#include "ReportComponent.h"
#include "RosterRules.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Shown both when the early check finds the day taken and when the insert in addIfDayFree refuses.
const QString DayTakenMessage = u"该用户今天已经入帐！请选择其它用户"_s;

} // namespace

TInputfrm* Inputfrm = nullptr;

TInputfrm::TInputfrm(QWidget* parent) : LoadingDialog(parent)
{
    // Inputfrm points at the form built last.
    Inputfrm = this;
    setObjectName(u"Inputfrm"_s);
    setWindowTitle(u"计件录入"_s);
    SetDialogTitleBar(this);
    QFont font = FormFont();
    font.setPointSize(9);
    setFont(font);
    setFixedSize(603, 320);

    edtSerial = new QLineEdit(this);
    edtSerial->setObjectName(u"edtSerial"_s);
    cbxName = FreeTextCombo(u"cbxName"_s, this);
    cbxWorkSerial = FreeTextCombo(u"cbxWorkSerial"_s, this);
    cbxWorkName = FreeTextCombo(u"cbxWorkName"_s, this);
    cbxPrice = FreeTextCombo(u"cbxPrice"_s, this);
    // The price typed is the price paid: no listed price that starts the same is completed into it.
    cbxPrice->setCompleter(nullptr);
    edtNumber = new NumberEdit(this);
    edtNumber->setObjectName(u"edtNumber"_s);
    edtAmount = new NumberEdit(this);
    edtAmount->setObjectName(u"edtAmount"_s);
    // The amount is never typed: cbxPriceChange writes it, and btn2Click saves it as shown.
    edtAmount->setEnabled(false);
    dtDate = DatePicker(u"dtDate"_s, this);
    edtRemark = new QLineEdit(this);
    edtRemark->setObjectName(u"edtRemark"_s);
    cbxWorkUnit = new QLineEdit(this);
    cbxWorkUnit->setObjectName(u"cbxWorkUnit"_s);

    auto* grid = new QGridLayout;
    grid->addWidget(LabelledInput(u"编号"_s, edtSerial, QStyle::SP_FileIcon, 32, this), 0, 0);
    grid->addWidget(LabelledInput(u"用户名"_s, cbxName, QStyle::SP_DirHomeIcon, 32, this), 0, 1);
    grid->addWidget(LabelledInput(u"工种编号"_s, cbxWorkSerial, QStyle::SP_FileDialogListView, 32, this), 0,
                    2);
    grid->addWidget(LabelledInput(u"工种名称"_s, cbxWorkName, QStyle::SP_FileDialogDetailedView, 32, this), 0,
                    3);
    grid->addWidget(LabelledInput(u"单位"_s, cbxWorkUnit, QStyle::SP_FileDialogInfoView, 32, this), 1, 0);
    grid->addWidget(LabelledInput(u"单价"_s, cbxPrice, QStyle::SP_FileDialogContentsView, 32, this), 1, 1);
    grid->addWidget(LabelledInput(u"件数"_s, edtNumber, QStyle::SP_ArrowUp, 32, this), 1, 2);
    grid->addWidget(LabelledInput(u"金额"_s, edtAmount, QStyle::SP_DialogApplyButton, 32, this), 1, 3);
    grid->addWidget(LabelledInput(u"录入时间"_s, dtDate, QStyle::SP_BrowserReload, 32, this), 2, 0);
    grid->addWidget(LabelledInput(u"备注"_s, edtRemark, QStyle::SP_MessageBoxInformation, 32, this), 2, 1, 1,
                    3);

    btn3 = GlyphButton(u"打印"_s, u"btn3"_s, QStyle::SP_FileDialogStart, this);
    btnDel = GlyphButton(u"删除"_s, u"btnDel"_s, QStyle::SP_TrashIcon, this);
    btn2 = GlyphButton(u"确定"_s, u"btn2"_s, QStyle::SP_DialogApplyButton, this);
    btn1 = GlyphButton(u"取消"_s, u"btn1"_s, QStyle::SP_DialogCancelButton, this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {btn3, btnDel, btn2, btn1})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    QWidget* order[] = {edtSerial, cbxName,   cbxWorkSerial, cbxWorkName, cbxPrice,
                        edtNumber, edtAmount, dtDate,        edtRemark,   cbxWorkUnit};
    // Each control tabs to the next in the order of the array, starting from edtSerial.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The report reads ADOQueryTemp1, the query EntryStore::openEntry leaves the entry in, so that
    // query must hold the entry before printing.
    frReport1 = new ReportComponent(ShareDM->ADOQueryTemp1, u"frDBDataSet1"_s, this);
    frReport1->setObjectName(u"frReport1"_s);

    // Focus leaving these three combos is caught in eventFilter to run their look-ups.
    for (QComboBox* box : {cbxWorkSerial, cbxWorkName, cbxName})
        box->installEventFilter(this);
    // The price text and the piece count both trigger the same recomputation.
    connect(cbxPrice, &QComboBox::editTextChanged, this, guarded(this, &TInputfrm::cbxPriceChange));
    connect(edtNumber, &NumberEdit::valueChanged, this, guarded(this, &TInputfrm::cbxPriceChange));
    connect(btn3, &QPushButton::clicked, this, guarded(this, &TInputfrm::btn3Click));
    connect(btnDel, &QPushButton::clicked, this, guarded(this, &TInputfrm::btnDelClick));
    connect(btn2, &QPushButton::clicked, this, guarded(this, &TInputfrm::btn2Click));
    connect(btn1, &QPushButton::clicked, this, guarded(this, &TInputfrm::btn1Click));
}

bool TInputfrm::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a combo looks up what was chosen in it; a popup of the same combo is no leaving.
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Each combo has its own look-up: by serial, by name, or through the worker's work type.
        if (watched == cbxWorkSerial)
            runHandler(this, [this] { cbxWorkSerialExit(); });
        else if (watched == cbxWorkName)
            runHandler(this, [this] { cbxWorkNameExit(); });
        else if (watched == cbxName)
            runHandler(this, [this] { cbxNameExit(); });
    }
    // The event is always passed on, so the combo still loses focus normally.
    return QDialog::eventFilter(watched, event);
}

void TInputfrm::FormShow()
{
    // The lists are refilled on every showing, so work types and workers added meanwhile can be
    // chosen.
    FillDistinctList(cbxWorkSerial, u"[Counter]"_s, u"CounterSerial"_s, {}, true, true, QString());
    FillDistinctList(cbxWorkName, u"[Counter]"_s, u"CounterName"_s, {}, true, true, QString());
    FillDistinctList(cbxName, u"[User]"_s, u"UserName"_s, {}, true, true, QString());
    // Delete and print act on a stored entry, so they are shown only when changing one.
    btnDel->setVisible(EditMode == 1);
    btn3->setVisible(EditMode == 1);
    if (EditMode == 0) {
        edtSerial->setText(EntryStore::proposedSerial());
        edtNumber->setValue(0);
        edtAmount->setValue(0);
        dtDate->setDate(newEntryDate);
        edtRemark->clear();
        edtSerial->setFocus();
        return;
    }
    // m_shown keeps the columns as read, so the later change is written only if the row still
    // holds them.
    m_shown = EntryStore::openEntry(EditIndex);
    Query& entry = ShareDM->ADOQueryTemp1;
    edtSerial->setText(VariantToText(entry.value(u"RecordSerial"_s)));
    cbxName->setEditText(VariantToText(entry.value(u"RecordUser"_s)));
    // findText gives -1 for a value that is no longer in the list, which leaves the combo with no
    // selection.
    cbxWorkSerial->setCurrentIndex(cbxWorkSerial->findText(VariantToText(entry.value(u"CounterSerial"_s))));
    cbxWorkName->setCurrentIndex(cbxWorkName->findText(VariantToText(entry.value(u"CounterName"_s))));
    cbxWorkUnit->setText(VariantToText(entry.value(u"CounterUnit"_s)));
    const QString price = VariantToText(entry.value(u"RecordPrice"_s));
    const QString number = VariantToText(entry.value(u"RecordNumber"_s));
    const QString amount = VariantToText(entry.value(u"RecordSum"_s));
    // The stored date is parsed as ISO text; text in any other form gives an invalid date.
    const QDate date = QDate::fromString(VariantToText(entry.value(u"RecordRecordDate"_s)), Qt::ISODate);
    const QString remark = VariantToText(entry.value(u"RecordRemark"_s));
    cbxPrice->setEditText(price);
    edtNumber->setText(number);
    edtAmount->setText(amount);
    dtDate->setDate(date);
    edtRemark->setText(remark);
    edtSerial->setFocus();
}

void TInputfrm::showWorkType(const WorkTypeMatch& match)
{
    cbxWorkSerial->setEditText(match.serial);
    cbxWorkName->setEditText(match.name);
    cbxWorkUnit->setText(match.unit);
    // The matched work type's prices replace the price list, so only its prices are offered.
    loadPrices(match.index);
}

void TInputfrm::loadPrices(int counterIndex)
{
    FillDistinctList(cbxPrice, u"Price"_s, u"PriceValue"_s, Condition(u"PriceCounter=?"_s, {counterIndex}),
                     true, true, QString());
}

void TInputfrm::cbxWorkSerialExit()
{
    // An empty combo has nothing to look up, and text that matches nothing leaves the other fields
    // as they were; the same holds for the two look-ups below.
    if (cbxWorkSerial->currentText().isEmpty())
        return;
    if (const auto match = EntryStore::workTypeBySerial(cbxWorkSerial->currentText()))
        showWorkType(*match);
}

void TInputfrm::cbxWorkNameExit()
{
    if (cbxWorkName->currentText().isEmpty())
        return;
    if (const auto match = EntryStore::workTypeByName(cbxWorkName->currentText()))
        showWorkType(*match);
}

void TInputfrm::cbxNameExit()
{
    if (cbxName->currentText().isEmpty())
        return;
    if (const auto match = EntryStore::workTypeOfWorker(cbxName->currentText()))
        showWorkType(*match);
}

void TInputfrm::cbxPriceChange()
{
    const QString price = cbxPrice->currentText();
    const std::optional<double> number = ReadNumber(price);
    // No amount is shown for a price that is not in the price box.
    if (!number)
        edtAmount->setValue({});
    // A non-empty price that is not a number warns at once, while an empty price only clears the
    // amount.
    if (!price.isEmpty() && !number) {
        MessageBox::warning(this, u"输入的单价格式有误，请重新录入"_s);
        cbxPrice->lineEdit()->selectAll();
        return;
    }
    // A price of 1.5 with 20 pieces shows 30. An empty piece count leaves the amount unchanged, or
    // cleared if the price was bad.
    if (edtNumber->text().isEmpty() || !number)
        return;
    edtAmount->setValue(EntryStore::amount(*number, edtNumber->value().toDouble()));
}

void TInputfrm::btn2Click()
{
    // Blanks around a name are never part of it: "刘伟 " is 刘伟, with his one entry a day.
    if (const QString typed = cbxName->currentText(); typed != typed.trimmed())
        cbxName->setEditText(typed.trimmed());
    // The name is trimmed first, so a name made only of blanks is checked as an empty one.
    CheckRequired(edtSerial, u"请录入计件单据编号"_s);
    CheckRequired(cbxName, u"请录入计件的属主"_s);
    CheckRequired(cbxWorkSerial, u"请输入工种编号"_s);
    CheckRequired(cbxPrice, u"请输入计算的单价"_s);
    CheckRequired(edtNumber, u"请输入计算的件数"_s);
    // The price box takes any text, so the price is checked as a number before ReadNumber's value
    // is used below.
    if (!IsFloat(cbxPrice->currentText())) {
        MessageBox::warning(this, u"输入的单价格式有误，请重新录入"_s);
        cbxPrice->setFocus();
        cbxPrice->lineEdit()->selectAll();
        return;
    }
    // An entry must name a work type that exists: one that matches none would vanish from every list
    // while still counting in the payroll.
    const auto workType = EntryStore::workTypeBySerial(cbxWorkSerial->currentText());
    if (!workType) {
        MessageBox::warning(this,
                            u"工种编号“%1”不存在，请选择已有的工种"_s.arg(cbxWorkSerial->currentText()));
        cbxWorkSerial->setFocus();
        return;
    }
    // nameTaken being false means the name is not on the roster; the entry can still be saved once
    // the user confirms.
    if (!RosterRules::nameTaken(cbxName->currentText()) &&
        !MessageBox::askYesCancel(
            this, u"员工“%1”不在员工名册中。\n在员工管理中录入这名员工之前，"
                  u"这条记录不会计入任何工资表。确定要保存吗？"_s.arg(cbxName->currentText()))) {
        cbxName->setFocus();
        return;
    }
    // This early check applies only to new entries and warns before anything is written;
    // addIfDayFree repeats it as part of the insert.
    if (EditMode == 0 && EntryStore::hasEntryOn(cbxName->currentText(), dtDate->date())) {
        MessageBox::information(this, DayTakenMessage);
        cbxName->setFocus();
        return;
    }
    // The work type is saved by the index found for the typed serial, not by the name shown, and
    // the amount is saved as cbxPriceChange last computed it.
    const EntryFields fields{edtSerial->text(),
                             cbxName->currentText(),
                             workType->index,
                             *ReadNumber(cbxPrice->currentText()),
                             edtNumber->value().toDouble(),
                             edtAmount->value().toDouble(),
                             dtDate->date(),
                             edtRemark->text()};
    if (EditMode != 0) {
        // change is refused when the row no longer matches m_shown.
        EntryStore::change(EditIndex, m_shown, fields);
    } else if (!EntryStore::addIfDayFree(fields)) {
        // Another workstation saved an entry for this worker and day since the check above.
        MessageBox::information(this, DayTakenMessage);
        cbxName->setFocus();
        return;
    }
    // The form closes only after a successful save; every refused path above returns with the form
    // still open.
    accept();
}

void TInputfrm::btnDelClick()
{
    if (!MessageBox::askYesCancel(this, u"确定删除本记录？删除后无法恢复!"_s))
        return;
    // EntryStore::remove refuses a row in a closed period or one that is already gone, and then
    // the form stays open.
    EntryStore::remove(EditIndex);
    accept();
}

void TInputfrm::btn3Click()
{
    // openEntry is called only to reload the entry into ADOQueryTemp1, the query frReport1 reads;
    // its returned row is not needed here.
    EntryStore::openEntry(EditIndex);
    PrintReport(*frReport1, u"frf/Bill.frf"_s, this);
}

void TInputfrm::btn1Click()
{
    // Cancel closes the form without saving anything.
    reject();
}
