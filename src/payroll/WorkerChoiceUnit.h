#pragma once

#include "LoadingDialog.h"
#include <QStringList>

class QListWidget;
class QPushButton;

// WorkerChoicefrm: chooses the workers one reward or punishment is given to.
class TWorkerChoicefrm : public LoadingDialog
{
    Q_OBJECT

public:
    explicit TWorkerChoicefrm(QWidget* parent = nullptr);

    // The names chosen when 确定 was pressed, in the roster's order.
    QStringList NameList;

    QListWidget* lbx1;
    QPushButton* btn1;
    QPushButton* btn2;

    void FormShow() override;
    void btn1Click();
};
