#pragma once

#include <QStatusBar>

namespace woning::host {

// The client list's status line. QStatusBar cuts a message that is wider than the bar, and the
// message after a module call holds four figures; this one wraps a message onto a second line
// instead. It always keeps the height of two lines, so that a long message never moves the
// buttons above it (the list above takes what the bar leaves).
class StatusLine : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int Lines = 2;

    explicit StatusLine(QWidget* parent = nullptr);

    // Where the message is drawn, inside the bar's margins and clear of the size grip and of the
    // permanent items at the right.
    QRect messageRect() const;
    // Whether text, wrapped at words, fits in messageRect: nothing of it cut off.
    bool fits(const QString& text) const;
    // The narrowest bar in which text fits in the two lines, or in one for a text without blanks.
    int widthFor(const QString& text) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void keepHeight();
};

}  // namespace woning::host
