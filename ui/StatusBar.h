#pragma once

#include <QWidget>

#include <functional>
#include <vector>

namespace woning::ui {

// The status bar of a page: a row of sunken panels, text panels drawn by the bar and owner-drawn
// panels drawn by the window's draw handler. Unlike the plain toolkit bar it accepts child
// controls, so a progress bar can lie over a panel.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    struct PanelInfo {
        bool ownerDrawn = false;
        int width = 50;
        QString text;
    };
    // Raised for each owner-drawn panel while the bar paints, with the panel's rectangle. The
    // painter is prepared with the bar's font and a solid button-face background.
    using DrawPanelEvent =
        std::function<void(StatusBar* sender, int panel, const QRect& rect, class QPainter& painter)>;

    explicit StatusBar(QWidget* parent = nullptr);

    void addPanel(const PanelInfo& panel);
    int panelCount() const { return static_cast<int>(panels_.size()); }
    // Out-of-range indexes throw std::out_of_range.
    const PanelInfo& panel(int index) const;
    void setPanelText(int index, const QString& text);
    void setPanelWidth(int index, int width);
    void setPanelOwnerDrawn(int index, bool ownerDrawn);
    // Where a panel lies in the bar; the last panel reaches the right edge.
    QRect panelRect(int index) const;
    void setColor(const QColor& color);
    QColor color() const { return color_; }

    DrawPanelEvent onDrawPanel;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<PanelInfo> panels_;
    QColor color_;
};

}  // namespace woning::ui
