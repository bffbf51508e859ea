#pragma once

#include "ImportPlan.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class PlanModel;

// Before an import writes anything: every row of the file with what will happen to it, and every
// refused row with its reason. 导入 writes when no row is refused, or when the clerk chose to import
// only the good rows.
class TImportPreviewfrm : public QDialog
{
    Q_OBJECT

public:
    using Planner = std::function<QList<PlannedRow>(WhenExisting)>;
    // subject names what is imported: 员工 or 工种.
    TImportPreviewfrm(const QString& subject, Planner planner, QWidget* parent = nullptr);

    WhenExisting existing() const;

    QLabel* lblSummary;
    QComboBox* cbxExisting;
    QTableView* grdRows;
    QCheckBox* chkGoodOnly;
    QPushButton* btnImport;
    QPushButton* btnCancel;

private:
    // The plan anew, for the choice of what happens to rows already there.
    void replan();
    // The counts and what the buttons allow, for the plan and the choice of the good rows.
    void showCounts();

    QString m_subject;
    Planner m_planner;
    PlanModel* m_model;
    int m_added = 0;
    int m_existing = 0;
    int m_refused = 0;
};
