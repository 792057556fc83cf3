#pragma once

#include "features/bom/bloc/bom_choices_bloc.h"
#include "features/bom/bloc/create_update_bom_bloc.h"
#include "ui/shell/app_context.h"
#include "ui/shell/overlay_hold.h"

#include <QCoroTask>
#include <QDialog>

class CustomFilledButton;
class NumberBox;
class QLabel;
class QLineEdit;
class SuggestionBox;

// Adds or edits one component row in a dialog.
class BoMRowForm : public QDialog
{
    Q_OBJECT

public:
    // `position` is the row's place among all rows; none adds a new row.
    BoMRowForm(AppContext &context, CreateUpdateBoMBloc &bloc, std::optional<BoMRowModel> row,
        std::optional<qsizetype> position, QWidget *window);

private:
    void reactToChoices();
    void onItemCodeChanged(const QString &text);
    void render();
    void confirm();

    AppContext &context_;
    CreateUpdateBoMBloc &bloc_;
    std::optional<BoMRowModel> row_;
    std::optional<qsizetype> position_;
    BomChoicesBloc choices_;
    OverlayHold overlay_;
    std::optional<QString> selectedItemCode_;
    std::optional<QString> selectedUnit_;
    SuggestionBox *itemCode_;
    QLabel *itemCodeMessage_;
    NumberBox *quantity_;
    QLabel *quantityMessage_;
    QLineEdit *unit_;
    CustomFilledButton *submit_;
};
