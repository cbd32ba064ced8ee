#include "ui/QtHostPlatform.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <vector>

#ifdef Q_OS_WIN
#include <shellapi.h>
#include <windows.h>
#endif

namespace woning::ui {

namespace {

// The handle may belong to a child widget, so the search climbs to its top-level window. Null
// means a null handle or a window Qt does not know in this process; the callers then try the
// native route.
QWidget* hostWidget(void* hostWindow) {
    if (hostWindow == nullptr) return nullptr;
    QWidget* widget = QWidget::find(reinterpret_cast<WId>(hostWindow));
    return widget ? widget->window() : nullptr;
}

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// An empty path stays empty, so "not found" survives the conversion.
std::string nativePath(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }

// Keeps the place of the host's frame across the call, so that the module's next window opens at
// the same corner. The client area alone is handed to the window manager when the host is shown
// again, and managers differ in what they make of it: openbox puts the frame around it, metacity
// puts the frame's corner there, which lifts the host by its title bar at every call. Once the
// host is on the screen again its frame is put back where it stood, if it is not there.
class HostPlace : public QObject {
public:
    explicit HostPlace(QWidget& host) : QObject(&host), host_(host), frameCorner_(host.frameGeometry().topLeft()) {
        setObjectName(QStringLiteral("WoningHostPlace"));
    }

    static HostPlace* of(QWidget& host) {
        return host.findChild<HostPlace*>(QStringLiteral("WoningHostPlace"), Qt::FindDirectChildrenOnly);
    }

    void showAgain() {
        // Without a place of its own the window manager would place it anew (openbox in a corner).
        if (QWindow* handle = host_.windowHandle()) {
            handle->setPosition(host_.geometry().topLeft());
            handle->installEventFilter(this);
        }
        host_.showNormal();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* handle = qobject_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && handle && handle->isExposed()) {
            handle->removeEventFilter(this);
            if (host_.frameGeometry().topLeft() != frameCorner_) host_.move(frameCorner_);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& host_;
    QPoint frameCorner_;
};

}  // namespace

void QtHostPlatform::hideHostWindow(void* hostWindow) {
    if (QWidget* widget = hostWidget(hostWindow)) {
        if (widget->isVisible() && !HostPlace::of(*widget)) new HostPlace(*widget);
        widget->hide();
        return;
    }
#ifdef Q_OS_WIN
    if (hostWindow != nullptr && IsWindow(static_cast<HWND>(hostWindow)))
        ShowWindow(static_cast<HWND>(hostWindow), SW_HIDE);
#endif
}

void QtHostPlatform::restoreHostWindow(void* hostWindow) {
    if (QWidget* widget = hostWidget(hostWindow)) {
        if (HostPlace* place = HostPlace::of(*widget)) {
            place->showAgain();
        } else {
            widget->showNormal();
        }
        return;
    }
#ifdef Q_OS_WIN
    if (hostWindow != nullptr && IsWindow(static_cast<HWND>(hostWindow)))
        ShowWindow(static_cast<HWND>(hostWindow), SW_RESTORE);
#endif
}

bool QtHostPlatform::isWindows() const {
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

void QtHostPlatform::openFile(const std::string& path) {
#ifdef Q_OS_WIN
    const std::wstring file = fromUtf8(path).toStdWString();
    ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
#else
    // The desktop's opener reports a missing file itself, if at all; the module says nothing.
    QDesktopServices::openUrl(QUrl::fromLocalFile(fromUtf8(path)));
#endif
}

void QtHostPlatform::startProgram(const std::string& path) {
#ifdef Q_OS_WIN
    const std::wstring program = fromUtf8(path).toStdWString();
    // The null verb lets the shell use the file type's default action, where openFile asks for
    // "open" by name.
    ShellExecuteW(nullptr, nullptr, program.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
#else
    QProcess::startDetached(fromUtf8(path), {});
#endif
}

// Searches the directories of PATH; the result is empty when nothing executable has that name.
std::string QtHostPlatform::findProgram(const std::string& name) const {
    return nativePath(QStandardPaths::findExecutable(fromUtf8(name)));
}

// A directory of that name does not count as a file.
bool QtHostPlatform::fileExists(const std::string& path) const { return QFileInfo(fromUtf8(path)).isFile(); }

bool QtHostPlatform::isExecutable(const std::string& path) const {
    const QFileInfo info(fromUtf8(path));
    return info.isFile() && info.isExecutable();
}

std::string QtHostPlatform::hostExecutableFolder() const {
    // The application's executable is the host program's: the module is a library inside it.
    return nativePath(QCoreApplication::applicationDirPath());
}

std::string QtHostPlatform::currentDirectory() const { return nativePath(QDir::currentPath()); }

std::string QtHostPlatform::windowsFolder() const {
#ifdef Q_OS_WIN
    // Asked for its length first: the folder may be longer than any fixed buffer.
    const UINT length = GetWindowsDirectoryW(nullptr, 0);
    if (length == 0) return {};
    std::vector<wchar_t> buffer(length);
    // The first call counts the terminating null, this one does not: for C:\Windows length is 11
    // and written is 10. A result of length or more means the buffer was too small, so its
    // contents are not used.
    const UINT written = GetWindowsDirectoryW(buffer.data(), length);
    if (written == 0 || written >= length) return {};
    return QString::fromWCharArray(buffer.data(), static_cast<int>(written)).toStdString();
#else
    return {};
#endif
}

void QtHostPlatform::keepWindowOnTop(const std::string& windowClass) {
#ifdef Q_OS_WIN
    const std::wstring name = fromUtf8(windowClass).toStdWString();
    // Takes a top-level window of that class, whatever its title. The flags make the zero position
    // and size ignored and leave the active window as it is.
    if (HWND window = FindWindowW(name.c_str(), nullptr))
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
#else
    (void)windowClass;
#endif
}

}  // namespace woning::ui
