#pragma once

#include "entry/Platform.h"

namespace woning::ui {

// The host window operations and shell services on Qt. A host window of this process is found by
// its native id (QWidget::find) and hidden or shown normal through Qt. A foreign native window is
// hidden and restored through the window system on Windows; elsewhere it is left as it is. Files
// open through the desktop's opener (the shell's "open" on Windows), programs start detached.
class QtHostPlatform : public entry::Platform {
public:
    void hideHostWindow(void* hostWindow) override;
    void restoreHostWindow(void* hostWindow) override;
    bool isWindows() const override;
    void openFile(const std::string& path) override;
    void startProgram(const std::string& path) override;
    std::string findProgram(const std::string& name) const override;
    bool fileExists(const std::string& path) const override;
    bool isExecutable(const std::string& path) const override;
    std::string hostExecutableFolder() const override;
    std::string currentDirectory() const override;
    std::string windowsFolder() const override;
    void keepWindowOnTop(const std::string& windowClass) override;
};

}  // namespace woning::ui
