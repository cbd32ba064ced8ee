#pragma once

namespace woning::ui {

// A container that places some children itself (pages, an inner client area). The form scaler
// calls it right after it gave the container new bounds, so the children have their bounds even
// while the window is hidden and Qt defers resize events.
class SelfLayout {
public:
    virtual ~SelfLayout() = default;
    virtual void layoutChildren() = 0;
};

}  // namespace woning::ui
