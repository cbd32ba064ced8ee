#pragma once

#include <QHeaderView>

namespace woning::ui {

// The title row of a data grid: every title on its own background colour, in the title font and
// colour the model gives, raised like the toolkit's fixed cells. Column borders can be dragged.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeader(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

}  // namespace woning::ui
