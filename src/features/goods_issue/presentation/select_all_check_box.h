#pragma once

#include <QCheckBox>

// The Select All box: three states, and a click decides what happens
// instead of cycling the states.
class SelectAllCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override { }
};
