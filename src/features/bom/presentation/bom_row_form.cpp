/*
 * Lets the user pick a component and a quantity in a modal dialog and passes the finished row to
 * the editor's bloc. The typed item code counts only when it is found among the loaded products,
 * and that match also supplies the unit. Every edit ends in render(), which sets the two messages
 * and the Submit button from the current fields. confirm() asks first, then sends an add or an
 * update event, depending on whether a position was given, and closes the dialog.
 */
#include "features/bom/presentation/bom_row_form.h"
#include "core/formatters.h"
#include "data/app_repo_provider.h"
#include "data/http/failure_text.h"
#include "data/master_data/master_data_repos.h"
#include "features/bom/data/bom_repo.h"
#include "features/bom/presentation/bom_columns.h"
#include "ui/dialogs/custom_dialog_box.h"
#include "ui/grid/grid_columns.h"
#include "ui/grid/grid_pager.h"
#include "ui/router/app_router.h"
#include "ui/shell/layout_memory.h"
#include "ui/shell/loading_overlay.h"
#include "ui/shell/overlay_hold.h"
#include "ui/widgets/custom_buttons.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/page_header.h"

#include "features/bom/presentation/bom_screen_parts.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace BomScreens;

// The caller passes row and position together to edit, and neither to add: the row fills the
// fields and picks the button text, while the position decides which event is sent.
BoMRowForm::BoMRowForm(AppContext &context, CreateUpdateBoMBloc &bloc,
    std::optional<BoMRowModel> row, std::optional<qsizetype> position, QWidget *window)
    : QDialog(window)
    , context_(context)
    , bloc_(bloc)
    , row_(std::move(row))
    , position_(position)
    , choices_(context.repos.get<ProductRepo>(), context.repos.get<UoMRepo>())
    , overlay_(context.overlay)
    , itemCode_(new SuggestionBox)
    , itemCodeMessage_(validationLabel(QStringLiteral("rowItemCodeMessage")))
    , quantity_(new NumberBox)
    , quantityMessage_(validationLabel(QStringLiteral("rowQuantityMessage")))
    , unit_(new QLineEdit)
{
    setObjectName(QStringLiteral("bomRowForm"));
    setWindowTitle(tr("BoM Row Form"));
    setDialogFrame(this);
    setAccessibleName(tr("BoM Row Form"));
    setModal(true);
    // The dialog deletes itself when it closes, so later callbacks cannot rely on it still being
    // there; confirm() guards for that.
    setAttribute(Qt::WA_DeleteOnClose);
    const bool mobile = Responsive::isMobile(window ? window->width() : 600);
    // In a window of 1000 by 800 that does not count as mobile, the limit is 600 by 480. Without a
    // window it is 600 by 500.
    setMaximumSize(
        mobile && window ? window->width() : 600, window ? int(window->height() * 0.6) : 500);

    itemCode_->setObjectName(QStringLiteral("rowItemCodeBox"));
    auto *refresh = itemCode_->addAction(
        style()->standardIcon(QStyle::SP_BrowserReload), QLineEdit::TrailingPosition);
    refresh->setObjectName(QStringLiteral("refreshProducts"));
    refresh->setText(tr("Refresh products"));
    quantity_->setObjectName(QStringLiteral("rowQuantityBox"));
    unit_->setObjectName(QStringLiteral("rowUnitBox"));
    // The unit is never typed; onItemCodeChanged() fills it from the chosen product.
    unit_->setEnabled(false);
    itemCode_->setAccessibleDescription(tr("The component; choose one of the suggestions"));
    quantity_->setAccessibleDescription(tr("How much of the component the bill uses"));
    unit_->setAccessibleDescription(tr("The component's unit, filled in from the item code"));

    auto *title = new QLabel(tr("BoM Row Form"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->addWidget(title);
    contentLayout->addWidget(
        labelledField(tr("Item Code"), itemCode_, itemCodeMessage_, 560, content));
    contentLayout->addSpacing(10);
    auto *pair = new QHBoxLayout;
    pair->setSpacing(10);
    pair->addWidget(labelledField(tr("Quantity *"), quantity_, quantityMessage_, 275, content));
    pair->addWidget(labelledField(tr("UoM"), unit_, nullptr, 275, content));
    contentLayout->addLayout(pair);
    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab moves through the fields it holds

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new CustomButton(
        QStringLiteral("closeButton"), tr("Close"), [this] { reject(); }, this);
    close->setAccessibleDescription(tr("Closes the form without changing the bill"));
    buttons->addWidget(close);
    submit_ = new CustomFilledButton(
        QStringLiteral("rowSubmitButton"), row_ ? tr("Update") : tr("Add"), [this] { confirm(); },
        this);
    submit_->setAccessibleDescription(
        row_ ? tr("Puts the changed row into the bill") : tr("Adds the row to the bill"));
    submit_->setDefault(true); // Enter adds the row once it is valid
    buttons->addWidget(submit_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    // The fields are filled before their signals are connected. Otherwise setText() would run
    // onItemCodeChanged() while no products are loaded, and the lookup would drop the row's own
    // item code and unit.
    if (row_) {
        itemCode_->setText(row_->itemCode);
        quantity_->showValue(row_->quantity);
        unit_->setText(row_->uom);
        selectedItemCode_ = row_->itemCode;
        selectedUnit_ = row_->uom;
    }
    connect(itemCode_, &QLineEdit::textChanged, this, &BoMRowForm::onItemCodeChanged);
    connect(quantity_, &NumberBox::valueEdited, this, &BoMRowForm::render);
    connect(refresh, &QAction::triggered, this, [this] { choices_.loadComponents(true); });
    // The first call sets the starting state: an empty form opens with both messages shown and
    // Submit disabled.
    render();
    // Open as large as the fields and their messages need, within the
    // limits; only a smaller window makes the content scroll.
    const QMargins margins = layout->contentsMargins();
    const QSize wanted = content->sizeHint()
        + QSize(margins.left() + margins.right() + 4,
            buttons->sizeHint().height() + layout->spacing() + margins.top() + margins.bottom()
                + 4);
    resize(wanted.boundedTo(maximumSize()));
    // Connected before the load below, so that its loading state already raises the overlay.
    connect(&choices_, &BlocBase::stateChanged, this, &BoMRowForm::reactToChoices);
    choices_.loadComponents(false);
    // The veil of that load hands the focus back to the page behind; the
    // dialog opens ready for typing the item code.
    itemCode_->setFocus(Qt::OtherFocusReason);
}

// Runs on every state of the product list. Any status but loading takes the overlay away, so a
// failed or called-off load cannot leave it up.
void BoMRowForm::reactToChoices()
{
    const BomChoicesState &choices = choices_.state();
    if (choices.status == FetchingStatus::loading)
        overlay_.show();
    else
        overlay_.hide();
    // Set on each change, so the suggestions always come from the current state's components.
    itemCode_->setSuggestions(BomChoicesState::codes(choices.components));
    if (choices.status == FetchingStatus::error)
        CustomDialogBox::errorMessage(this, choices.message);
}

// Item code and unit are set and dropped as a pair, so a submitted row carries the unit of its own
// component.
void BoMRowForm::onItemCodeChanged(const QString &text)
{
    // Dropped before the lookup: once a character is deleted from a valid code, the earlier match
    // no longer counts unless the new text is itself a product.
    selectedItemCode_.reset();
    selectedUnit_.reset();
    if (const ProductModel *component = BomChoicesState::find(choices_.state().components, text)) {
        selectedItemCode_ = component->itemCode;
        selectedUnit_ = component->uom;
    }
    unit_->setText(selectedUnit_.value_or(QString()));
    render();
}

// The one place that decides on messages and button, so that they agree after any edit.
void BoMRowForm::render()
{
    const bool selected = selectedItemCode_ && selectedUnit_;
    showMessageIf(itemCodeMessage_, !selected, tr("Invalid item code."));
    showMessageIf(quantityMessage_, quantity_->text().isEmpty(), tr("Required field."));
    submit_->setEnabled(selected && !quantity_->text().isEmpty());
}

void BoMRowForm::confirm()
{
    // The answer to the question may come after the dialog has closed and deleted itself; the
    // guarded pointer is then null.
    QPointer<BoMRowForm> self(this);
    CustomDialogBox::warningMessage(this, tr("Are you sure you want to proceed?"), [self] {
        // Checked again when the user agrees, because the optionals are dereferenced below and
        // must hold values at that moment.
        if (!self || !self->selectedItemCode_ || !self->selectedUnit_ || !self->quantity_->value())
            return;
        // An edited row keeps its id and its bill's id; a new one has neither.
        BoMRowModel row {self->row_ ? self->row_->id : std::nullopt,
            self->row_ ? self->row_->bomId : std::nullopt, *self->selectedItemCode_,
            *self->quantity_->value(), *self->selectedUnit_, false};
        // The place among all rows identifies the row to change. An id could not, since a row
        // added here has none.
        if (self->position_)
            self->bloc_.add(BoMEvents::BomRowUpdated {*self->position_, row});
        else
            self->bloc_.add(BoMEvents::BomRowAdded {row});
        // Closes the dialog, and so deletes it; nothing may use self after this.
        self->accept();
    });
}
