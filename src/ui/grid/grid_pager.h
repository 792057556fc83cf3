#pragma once

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

// The pager under a paged grid: first, previous, up to five page buttons,
// next, last, and the rows-per-page choice. It keeps its page across
// rebuilds of the grid. When narrow it shows fewer page buttons, then
// "Page 2 of 5" instead of them. Its buttons take no focus from a click, so
// the grid keeps the keyboard; Tab still reaches them.
class GridPager : public QWidget
{
    Q_OBJECT

public:
    explicit GridPager(const QList<int> &rowsPerPageChoices, QWidget *parent = nullptr);

    // Never below 1, never overflowing, whatever total a server sends.
    static int pageCount(qint64 total, int rowsPerPage);

    void setTotal(qint64 total);
    void setRowsPerPage(int rowsPerPage);
    int currentPage() const { return current_; } // from 0
    int pages() const { return pageCount(total_, rowsPerPage_); }
    // Asks the hook first; no hook call when already there.
    void goToPage(int index);
    void goToNextPage() { goToPage(shownPage() + 1); }
    void goToPreviousPage() { goToPage(shownPage() - 1); }
    // Shows `index` as the current page without asking the hook: the page on
    // screen is already that one.
    void setCurrentPage(int index);
    void resetToFirstPage() { setCurrentPage(0); }
    void setPageChangeHook(std::function<bool(int, int)> hook) { hook_ = std::move(hook); }

    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void rowsPerPageChosen(int rowsPerPage);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int shownPage() const;
    void render();
    int widthFor(int pageButtons, bool withPageLabel, bool withRowsLabel) const;

    qint64 total_ = 0;
    int rowsPerPage_ = 20;
    int current_ = 0;
    std::function<bool(int, int)> hook_;
    QPushButton *first_;
    QPushButton *previous_;
    QList<QPushButton *> pageButtons_;
    QLabel *pageLabel_;
    QPushButton *next_;
    QPushButton *last_;
    QLabel *rowsLabel_;
    QComboBox *rowsPerPageBox_;
};
