#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

// WorkerChoicefrm: chooses the workers one reward or punishment is given to.
class TWorkerChoicefrm : public QDialog
{
    Q_OBJECT

public:
    explicit TWorkerChoicefrm(QWidget* parent = nullptr);

    // The names chosen when 确定 was pressed, in the roster's order.
    QStringList NameList;

    QListWidget* lbx1;
    QPushButton* btn1;
    QPushButton* btn2;

    void FormShow();
    void btn1Click();

protected:
    void showEvent(QShowEvent* event) override;
};
