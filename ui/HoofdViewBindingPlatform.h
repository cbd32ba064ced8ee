#pragma once

#include "entry/Platform.h"

namespace woning::ui {

// The host window operations on Qt. A host window of this process is found by its native id
// (QWidget::find) and hidden or shown normal through Qt. A foreign native window is hidden and
// restored through the window system on Windows; elsewhere it is left as it is.
class QtHostPlatform : public entry::Platform {
public:
    void hideHostWindow(void* hostWindow) override;
    void restoreHostWindow(void* hostWindow) override;
};

}  // namespace woning::ui
