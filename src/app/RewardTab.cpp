/*
 * Builds the reward and punishment tab: two add buttons above a grid bound to ADOQueryjcheng. All
 * three entry points set fields on the shared jchengfrm dialog and then call editReward, which
 * reloads the list with an empty condition only if the dialog is accepted. A cell callback colours
 * the amount column according to the sign of each row's amount.
 */
#include "MainUnit.h"

#include "DataGrid.h"
#include "HandlerGuard.h"
#include "ListControls.h"
#include "Query.h"
#include "RewardStore.h"
#include "TabParts.h"
#include "jChengUnit.h"

#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QWidget* TQirvofrm::buildRewardTab()
{
    tab5 = named(new QWidget, u"tab5"_s);
    btn12 = pictureButton(u"添加奖励"_s, u"btn12"_s, QStyle::SP_DialogYesButton, tab5);
    btn13 = pictureButton(u"添加惩罚"_s, u"btn13"_s, QStyle::SP_DialogNoButton, tab5);
    DBGridEh2 =
        grid(DataGrid::Kind::List, *ADOQueryjcheng,
             {ListColumn(u"jchengUser"_s, u"员工姓名"_s, 100), ListColumn(u"jcTypeStr"_s, u"类型"_s, 60),
              ListColumn(u"jchengDate"_s, u"日期"_s, 120), ListColumn(u"jchengReson"_s, u"原因"_s, 100),
              MoneyColumn(u"jchengSum"_s, u"金额"_s, 100, Sum, FooterFuchsia),
              ListColumn(u"jchengRemark"_s, u"备注"_s, 250)},
             u"DBGridEh2"_s, tab5);
    auto* layout = new QVBoxLayout(tab5);
    layout->addLayout(buttonRow({btn12, btn13}));
    layout->addWidget(DBGridEh2);
    connect(btn12, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btn12Click));
    connect(btn13, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btn13Click));
    connect(DBGridEh2, &DataGrid::dblClick, this, guarded(this, &TQirvofrm::DBGridEh2DblClick));
    // The grid calls this for each cell it paints and passes text and background colours that the
    // handler may change.
    DBGridEh2->setCellParams([this](const GridColumn& column, int row, QColor& text, QColor& background) {
        DBGridEh2GetCellParams(column, row, text, background);
    });
    return tab5;
}

void TQirvofrm::RefreshRewardList(const Condition& filter)
{
    RewardStore::openList(*ADOQueryjcheng, filter);
}

void TQirvofrm::editReward()
{
    if (jchengfrm->exec() == QDialog::Accepted)
        RefreshRewardList({});
}

void TQirvofrm::btn12Click()
{
    // EditMode 0 with PunishFlag 0 opens the dialog for a new reward; btn13Click sets PunishFlag
    // to 1 for a new punishment.
    jchengfrm->EditMode = 0;
    jchengfrm->PunishFlag = 0;
    editReward();
}

void TQirvofrm::btn13Click()
{
    jchengfrm->EditMode = 0;
    jchengfrm->PunishFlag = 1;
    editReward();
}

void TQirvofrm::DBGridEh2DblClick()
{
    if (!ADOQueryjcheng->hasRows())
        return;
    jchengfrm->EditMode = 1;
    // EditMode 1 edits the existing row whose jchengIndex is under the cursor.
    jchengfrm->EditIndex = ADOQueryjcheng->value(u"jchengIndex"_s).toInt();
    editReward();
}

void TQirvofrm::DBGridEh2GetCellParams(const GridColumn& column, int row, QColor& text, QColor&)
{
    if (column.fieldName != u"jchengSum"_s)
        return;
    // The amount is read from the row being painted, not from the query's current row.
    const double amount = ADOQueryjcheng->value(row, ADOQueryjcheng->fieldIndex(u"jchengSum"_s)).toDouble();
    // Zero and positive amounts are blue and negative ones red, so -50 shows in red.
    text = amount >= 0 ? Qt::blue : Qt::red;
}
