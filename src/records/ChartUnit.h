#pragma once

#include "Condition.h"
#include "EntryCharts.h"

#include "LoadingDialog.h"

class QChartView;
class QLabel;
class QPushButton;
class QTabWidget;

// Chartfrm: the piece-work amount of the search's entries as bars, by month and by work type.
class TChartfrm : public LoadingDialog
{
    Q_OBJECT

public:
    explicit TChartfrm(QWidget* parent = nullptr);

    // The search's clauses, set by the caller before showing; empty for every entry.
    Condition FilterText;
    // The bars shown, as read when the window was last shown; the work types largest first, drawn
    // from the top down.
    ChartBars MonthBars;
    ChartBars WorkTypeBars;

    QTabWidget* pagCharts;
    QChartView* chvMonths;
    QChartView* chvWorkTypes;
    QPushButton* btnPrint;
    QPushButton* btnSave;
    QPushButton* btnClose;
    // Which entries the charts cover: the last 查找's conditions, or every entry.
    QLabel* lblScope;

    void FormShow() override;
    void btnPrintClick();
    void btnSaveClick();

private:
    // The chart of the page shown.
    QChartView* shownChart() const;
};
