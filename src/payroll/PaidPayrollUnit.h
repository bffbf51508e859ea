#pragma once

#include "LoadingDialog.h"

class DataGrid;
class Query;
class QComboBox;
class QPushButton;
class ReportComponent;

// 已结账工资: the payroll a closed period paid, exactly as it was listed at closing, printed,
// printed as payslips and exported like the working payroll; nothing in it can be changed.
class TPaidPayrollfrm : public LoadingDialog
{
    Q_OBJECT

public:
    explicit TPaidPayrollfrm(QWidget* parent = nullptr);

    QComboBox* cbxPeriod;
    QPushButton* btnPrint;
    QPushButton* btnPayslips;
    QPushButton* btnExport;
    DataGrid* DBGridPaid;
    Query* ADOQueryPaid;
    ReportComponent* frReportPaid;
    ReportComponent* frReportPaidPayslip;

    void FormShow() override;
    void cbxPeriodChange();
    void btnPrintClick();
    void btnPayslipsClick();
    void btnExportClick();
};
