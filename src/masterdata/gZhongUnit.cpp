/*
 * The work-type editor dialog. The caller sets EditMode and EditIndex before showing it. FormShow
 * clears the inputs, or loads them through WorkTypeStore in EditMode 1, and opens the price query
 * with cached updates. 确定 checks the inputs and passes the fields and the pending prices to
 * WorkTypeStore::add or save. 删除 is refused while entries use the work type. 取消, the close box and
 * Escape drop the cached price changes.
 */
#include "gZhongUnit.h"

#include "DataGrid.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ListControls.h"
#include "MessageBox.h"
#include "Query.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"
#include "WorkTypeStore.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TgZhongfrm* gZhongfrm = nullptr;

TgZhongfrm::TgZhongfrm(QWidget* parent) : LoadingDialog(parent)
{
    // The global gZhongfrm always points to the most recently constructed editor.
    gZhongfrm = this;
    setObjectName(u"gZhongfrm"_s);
    setWindowTitle(u"gZhongfrm"_s);
    QFont font = FormFont();
    font.setPointSize(9);
    setFont(font);
    setFixedSize(451, 360);

    edt1 = new QLineEdit(this);
    edt1->setObjectName(u"edt1"_s);
    cbx1 = FreeTextCombo(u"cbx1"_s, this);
    cbx2 = FreeTextCombo(u"cbx2"_s, this);
    edt2 = new QLineEdit(this);
    edt2->setObjectName(u"edt2"_s);

    ADOQueryPrice = new Query(ShareDM->ADOConnection1, this);
    ADOQueryPrice->setObjectName(u"ADOQueryPrice"_s);
    // Price edits stay in the query until WorkTypeStore::add or save applies them with the work
    // type's fields.
    ADOQueryPrice->setCachedUpdates(true);
    // Each new price row takes the current EditIndex. For a new work type that is 0, and add()
    // replaces it with the real key.
    ADOQueryPrice->setOnNewRecord([this](Query& prices) { prices.setValue(u"PriceCounter"_s, EditIndex); });
    DBGridEh1 = new DataGrid(DataGrid::Kind::Edit, *ADOQueryPrice, this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setColumns({TypedColumn(u"PriceValue"_s, u"计件单价"_s, 120, GridColumn::Value::Number),
                           ListColumn(u"PriceRemark"_s, u"备注"_s, 200)});

    btn2 = SpeedButton(u"确定"_s, u"btn2"_s, this);
    btn3 = SpeedButton(u"删除"_s, u"btn3"_s, this);
    btn1 = SpeedButton(u"取消"_s, u"btn1"_s, this);
    // Each button gets the style's standard icon and is drawn flat.
    const std::pair<QPushButton*, QStyle::StandardPixmap> pictures[] = {
        {btn2, QStyle::SP_DialogApplyButton},
        {btn3, QStyle::SP_TrashIcon},
        {btn1, QStyle::SP_DialogCancelButton}};
    for (const auto& [button, picture] : pictures) {
        button->setIcon(style()->standardIcon(picture));
        button->setFlat(true);
    }

    auto* inputs = new QGridLayout;
    inputs->addWidget(LabelledInput(u"工种编号"_s, edt1, QStyle::SP_FileDialogDetailedView, 16, this), 0, 0);
    inputs->addWidget(LabelledInput(u"工种名称"_s, cbx1, QStyle::SP_FileDialogDetailedView, 16, this), 0, 1);
    inputs->addWidget(LabelledInput(u"工种单位"_s, cbx2, QStyle::SP_FileDialogDetailedView, 16, this), 0, 2);
    inputs->addWidget(LabelledInput(u"备注"_s, edt2, QStyle::SP_FileDialogDetailedView, 16, this), 1, 0, 1,
                      3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn2);
    buttons->addStretch();
    buttons->addWidget(btn3);
    buttons->addStretch();
    buttons->addWidget(btn1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(inputs);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);

    setTabOrder(edt1, cbx1);
    setTabOrder(cbx1, cbx2);
    setTabOrder(cbx2, edt2);
    setTabOrder(edt2, DBGridEh1->view());

    // The handlers are wrapped with guarded() and connected to the three buttons.
    connect(btn2, &QPushButton::clicked, this, guarded(this, &TgZhongfrm::btn2Click));
    connect(btn3, &QPushButton::clicked, this, guarded(this, &TgZhongfrm::btn3Click));
    connect(btn1, &QPushButton::clicked, this, guarded(this, &TgZhongfrm::btn1Click));
    // Keys reach the grid's keyDown before its own handling, so this editor can claim the Delete
    // key.
    connect(DBGridEh1, &DataGrid::keyDown, this, [this](QKeyEvent* event) { DBGridEh1KeyDown(event); });
}

void TgZhongfrm::FormShow()
{
    // The delete button shows only when an existing work type is open.
    btn3->setVisible(EditMode == 1);
    edt1->clear();
    edt2->clear();
    cbx1->setCurrentIndex(-1);
    cbx1->clearEditText();
    cbx2->setCurrentIndex(-1);
    cbx2->clearEditText();
    // Clearing m_shown leaves a new work type without a shown row. codeChanged below treats
    // EditMode 0 as changed anyway.
    m_shown.clear();
    // A new work type and its prices stay in the editor until 确定 writes them together.
    if (EditMode == 0) {
        EditIndex = 0;
    } else {
        const WorkTypeFields fields = WorkTypeStore::load(EditIndex, &m_shown);
        edt1->setText(fields.serial);
        cbx1->setEditText(fields.name);
        cbx2->setEditText(fields.unit);
        edt2->setText(fields.remark);
    }
    // Opened after EditIndex is settled, so a new work type gets an empty price list.
    WorkTypeStore::openPrices(*ADOQueryPrice, EditIndex);
    edt1->setFocus();
}

void TgZhongfrm::DBGridEh1KeyDown(QKeyEvent* event)
{
    // Only a plain Delete, with price rows present, removes the current price here. Ctrl+Delete
    // and every other key fall through to the grid.
    if (event->key() != Qt::Key_Delete || event->modifiers() != Qt::NoModifier || !ADOQueryPrice->hasRows())
        return;
    // Accepting the event tells DataGrid::handleKey that the key is taken.
    event->accept();
    runHandler(this, [this] { ADOQueryPrice->remove(); });
}

void TgZhongfrm::btn2Click()
{
    // The buttons take no focus, so a price still in its cell editor is handed over here.
    DBGridEh1->finishEditing();
    // A row still being edited or inserted is posted, so the recordCount check below includes it.
    if (ADOQueryPrice->state() != Query::State::Browse)
        ADOQueryPrice->post();
    CheckRequired(edt1, u"请输入工种的编号"_s);
    CheckRequired(cbx1, u"请输入工种的名称"_s);
    // Only a changed code is checked against the stored ones. An existing work type keeping its
    // own code does not clash with itself.
    const bool codeChanged =
        EditMode == 0 || VariantToText(m_shown.value(u"CounterSerial"_s)) != edt1->text();
    if (codeChanged && WorkTypeStore::serialTaken(edt1->text())) {
        MessageBox::warning(this, u"该工种编号已经存在，请重新录入"_s);
        edt1->setFocus();
        edt1->selectAll();
        return;
    }
    // At least one price row is required before anything is written.
    if (ADOQueryPrice->recordCount() == 0) {
        MessageBox::warning(this, u"请输入工种的半价项目"_s);
        DBGridEh1->view()->setFocus();
        return;
    }
    const WorkTypeFields fields{edt1->text(), cbx1->currentText(), cbx2->currentText(), edt2->text()};
    // The new key goes into EditIndex, so the caller can read which work type was added.
    if (EditMode == 0)
        EditIndex = WorkTypeStore::add(fields, *ADOQueryPrice);
    else
        WorkTypeStore::save(EditIndex, m_shown, fields, *ADOQueryPrice);
    accept();
}

void TgZhongfrm::btn3Click()
{
    // Entries of a deleted work type would vanish from every list while the payroll still paid them.
    if (const int entries = WorkTypeStore::entryCount(EditIndex)) {
        MessageBox::information(this, u"该工种已有 %1 条计件记录使用，不能删除。\n如不再使用这个工种，"
                                      u"可以在备注中注明“停用”。"_s.arg(entries));
        return;
    }
    // Deletion asks for confirmation only after the entry check has passed.
    if (!MessageBox::askYesCancel(this, u"确定要删除该工种及其单据项？"_s))
        return;
    WorkTypeStore::remove(EditIndex);
    accept();
}

void TgZhongfrm::btn1Click()
{
    // cancel() drops a price row in progress, and cancelUpdates() drops every cached price change.
    ADOQueryPrice->cancel();
    ADOQueryPrice->cancelUpdates();
    // m_cancelling marks the span of QDialog::reject, so reject() reached during it closes at
    // once.
    m_cancelling = true;
    QDialog::reject();
    m_cancelling = false;
}

void TgZhongfrm::reject()
{
    // A dialog that failed to load has no row of its own to cancel.
    if (m_cancelling || !isVisible() || !isEnabled()) {
        QDialog::reject();
        return;
    }
    // Otherwise closing runs the same steps as 取消, under runHandler.
    runHandler(this, [this] { btn1Click(); });
}
