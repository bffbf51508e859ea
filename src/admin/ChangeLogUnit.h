#pragma once

#include <QDialog>

class DataGrid;
class Query;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class ReportComponent;

// 操作日志: the change log, newest first, chosen by date range, account and kind. It only reads;
// the program has no way to change or delete a line.
class TChangeLogfrm : public QDialog
{
    Q_OBJECT

public:
    explicit TChangeLogfrm(QWidget* parent = nullptr);

    QCheckBox* chkDateRange;
    QDateEdit* dtStart;
    QDateEdit* dtEnd;
    QComboBox* cbxAccount;
    QComboBox* cbxKind;
    QPushButton* btnQuery;
    QPushButton* btnPrint;
    QPushButton* btnExport;
    DataGrid* DBGridLog;
    Query* ADOQueryLog;
    ReportComponent* frReportLog;

    void FormShow();
    void btnQueryClick();
    void btnPrintClick();
    void btnExportClick();

protected:
    void showEvent(QShowEvent* event) override;
};
