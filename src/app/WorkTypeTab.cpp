#include "MainUnit.h"

#include "DataGrid.h"
#include "HandlerGuard.h"
#include "Query.h"
#include "TabParts.h"
#include "WorkTypeStore.h"
#include "gZhongUnit.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QWidget* TQirvofrm::buildWorkTypeTab()
{
    tab3 = named(new QWidget, u"tab3"_s);
    btn11 = button(u"添加工种"_s, u"btn11"_s, tab3);
    DBGridEh1 = grid(
        DataGrid::Kind::List, *ADOQueryCounter,
        {ListColumn(u"CounterSerial"_s, u"编号"_s, 80), ListColumn(u"CounterName"_s, u"工种名称"_s, 100),
         ListColumn(u"CounterUnit"_s, u"工种单位"_s, 70), ListColumn(u"CounterRemark"_s, u"备注"_s, 250)},
        u"DBGridEh1"_s, tab3);
    auto* layout = new QVBoxLayout(tab3);
    layout->addLayout(buttonRow({btn11}));
    layout->addWidget(DBGridEh1);
    connect(btn11, &QPushButton::clicked, this, guarded(this, &TQirvofrm::btn11Click));
    connect(DBGridEh1, &DataGrid::dblClick, this, guarded(this, &TQirvofrm::DBGridEh1DblClick));
    return tab3;
}

void TQirvofrm::RefreshCounterList(const Condition& condition)
{
    WorkTypeStore::openList(*ADOQueryCounter, condition);
}

void TQirvofrm::btn11Click()
{
    gZhongfrm->EditMode = 0;
    if (gZhongfrm->exec() == QDialog::Accepted)
        RefreshCounterList({});
}

void TQirvofrm::DBGridEh1DblClick()
{
    if (!ADOQueryCounter->hasRows())
        return;
    gZhongfrm->EditMode = 1;
    gZhongfrm->EditIndex = ADOQueryCounter->value(u"CounterIndex"_s).toInt();
    if (gZhongfrm->exec() == QDialog::Accepted)
        RefreshCounterList({});
}
