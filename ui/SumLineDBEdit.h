#pragma once

#include "ui/DataEdit.h"
#include "ui/FormTable.h"

namespace woning::ui {

// The sum-line edit of the overview: a data edit that also writes an addition's line and sign
// beside itself. Its settings are kept as designed; the drawing follows in a later step, until
// then it is a borderless data edit with the same binding, font and events.
class TDBLineEdit : public DataEdit {
    Q_OBJECT
public:
    explicit TDBLineEdit(QWidget* parent = nullptr) : DataEdit(parent) {}

    void setSettings(const form::SumLine& settings) { settings_ = settings; }
    const form::SumLine& settings() const { return settings_; }
    void setLineColor(Colour color) { settings_.lineColor = color; }

private:
    form::SumLine settings_;
};

}  // namespace woning::ui
