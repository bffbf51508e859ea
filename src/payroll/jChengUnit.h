#pragma once

#include "LoadingDialog.h"
#include "RowWrites.h"

#include <QStringList>

class NumberEdit;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// jchengfrm: records or changes one reward or punishment.
class Tjchengfrm : public LoadingDialog
{
    Q_OBJECT

public:
    explicit Tjchengfrm(QWidget* parent = nullptr);

    // 0: a new row; 1: the row EditIndex.
    int EditMode = 0;
    int EditIndex = 0;
    // 1: the amount is a punishment and is stored negated.
    int PunishFlag = 0;
    // For a new row: the workers chosen through btnWorkers, each of whom gets the row; empty when
    // the row is for the one worker of cbx1.
    QStringList WorkerList;

    // 添加奖励, 添加惩罚, 修改奖励 or 修改惩罚, in the kind's colour.
    QLabel* lblKind;
    QComboBox* cbx1;
    QPushButton* btnWorkers;
    QDateEdit* DateTimePicker1;
    QComboBox* cbx2;
    NumberEdit* dbNum1;
    QLineEdit* edt2;
    QPushButton* btn2;
    QPushButton* btn3;
    QPushButton* btn1;

    void FormShow() override;
    void showKind();
    void btnWorkersClick();
    void btn2Click();
    void btn3Click();
    void btn1Click();

private:
    // The row as it was shown: a change is written only over it.
    ShownRow m_shown;
};

extern Tjchengfrm* jchengfrm;
