#pragma once

#include <QObject>

namespace woning::testing {

// For a test whose questions are all answered by its script: a message box nobody scripted (an
// error box of the host's guarded steps, say) fails the test at once with the box's text and is
// closed, so that the test ends with that text instead of waiting on the modal box until CTest's
// timeout. Watches every widget of the application for its lifetime.
class UnexpectedBoxes : public QObject {
public:
    UnexpectedBoxes();
    ~UnexpectedBoxes() override;
    UnexpectedBoxes(const UnexpectedBoxes&) = delete;
    UnexpectedBoxes& operator=(const UnexpectedBoxes&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace woning::testing
