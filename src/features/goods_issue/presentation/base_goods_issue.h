#pragma once

#include "features/goods_issue/data/goods_issue_query.h"
#include "ui/shell/app_context.h"

#include <QDate>
#include <QFrame>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QAction;
class QToolButton;
class CustomFilledButton;

// The filter bar around the For-SAP content: a filter button with a badge
// counting the filters in use, a line spelling them out, and a panel to
// change them. It loads nothing itself; "Show Result" and "Clear" call back.
// What is chosen in the panel is a draft: "Show Result" (or "Clear") asks
// for it, and the owner puts it in force once its list has come; closing
// the panel forgets it. So the bar always shows the filters of the list on
// screen.
class BaseGoodsIssue : public QFrame
{
    Q_OBJECT

public:
    BaseGoodsIssue(AppContext &context, const QString &userBranch,
        std::function<void(const GoodsIssueFilters &)> onShowResult, std::function<void()> onClear,
        QWidget *parent = nullptr);

    // The filters in force: those of the list on screen, as the owner tells.
    const GoodsIssueFilters &filters() const { return filters_; }
    void showFiltersInForce(const GoodsIssueFilters &filters);
    // What the open panel shows, possibly not in force yet.
    const GoodsIssueFilters &draft() const { return draft_; }
    void setContent(QWidget *content);
    void openPanel();
    void closePanel();
    bool isPanelOpen() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void renderBar();
    void renderPanel();
    void pickDate(bool start);
    void pickBranch();

    AppContext &context_;
    GoodsIssueFilters filters_;
    GoodsIssueFilters draft_;
    std::optional<QDate> startDate_;
    std::optional<QDate> endDate_;
    std::function<void(const GoodsIssueFilters &)> onShowResult_;
    std::function<void()> onClear_;

    QToolButton *filterButton_;
    QLabel *badge_;
    QLabel *summary_;
    QFrame *panel_;
    QLineEdit *startBox_;
    QLineEdit *endBox_;
    QLineEdit *branchBox_;
    QAction *clearStart_;
    QAction *clearEnd_;
    QAction *clearBranch_;
};
