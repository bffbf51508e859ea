#pragma once

#include "LoadingDialog.h"

class DataGrid;
class Query;
class QComboBox;
class QPushButton;
class QSpinBox;
class ReportComponent;

// 月度汇总: a year's piece-work by worker and month with the year's rewards and punishments,
// chosen by worker and work type as in 查找; printed and exported like the payroll list.
class TMonthlyRegisterfrm : public LoadingDialog
{
    Q_OBJECT

public:
    explicit TMonthlyRegisterfrm(QWidget* parent = nullptr);

    QSpinBox* spnYear;
    QComboBox* cbxName;
    QComboBox* cbxWorkName;
    QPushButton* btnQuery;
    QPushButton* btnPrint;
    QPushButton* btnExport;
    DataGrid* DBGridRegister;
    Query* ADOQueryRegister;
    ReportComponent* frReportRegister;

    void FormShow() override;
    void btnQueryClick();
    void btnPrintClick();
    void btnExportClick();
};
