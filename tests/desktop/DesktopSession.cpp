/*
 * Finds the test X server through small files in a session folder, and reads its windows by
 * running xprop and xwininfo and picking values out of their text. The tools inherit this
 * process's environment, so DISPLAY must already name the server, which the tests' main arranges
 * from desktopDisplay. A tool that fails gives empty text, which the window readers turn into an
 * empty result.
 */
#include "DesktopSession.h"

#include <QProcess>
#include <QRegularExpression>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace woning::testing {

namespace {

namespace fs = std::filesystem;

// An unset WONING_X_DIR gives an empty path, which the callers that test for it take as running
// outside the fixture.
fs::path sessionDir() {
    const char* dir = std::getenv("WONING_X_DIR");
    return dir ? fs::path(dir) : fs::path();
}

// Blocks for up to ten seconds. A tool that cannot start or hangs gives an empty string; the exit
// code and error output are not looked at.
QString run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(10000)) {
        process.kill();
        // Waits for the killed process to end before the QProcess is destroyed.
        process.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Reads the integer after "label:", so "Width: 640" gives 640. The sign matters for windows partly
// left of or above the screen. A missing label gives 0, and the label goes into the pattern
// unescaped.
int number(const QString& text, const char* label) {
    const QRegularExpression pattern(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(label)));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

}  // namespace

std::optional<std::string> desktopDisplay() {
    const fs::path dir = sessionDir();
    if (dir.empty()) return std::nullopt;
    std::string display;
    std::ifstream(dir / "display") >> display;
    // If a file is missing, display stays empty or pid stays 0, and the test below rejects both.
    // Signal 0 sends nothing; it only asks whether the process exists.
    long pid = 0;
    std::ifstream(dir / "xvfb.pid") >> pid;
    // A folder left behind by a run that was killed names a server that is gone.
    if (display.empty() || pid <= 0 || kill(static_cast<pid_t>(pid), 0) != 0) return std::nullopt;
    return display;
}

std::string desktopMissingReason() {
    if (sessionDir().empty()) return "no X server: run through ctest, whose xserver fixtures start one";
    std::string reason;
    std::getline(std::ifstream(sessionDir() / "missing"), reason);
    if (!reason.empty()) return "no X server with its window manager: " + reason + " (scripts/install-deps.sh)";
    return "no X server with a window manager: its fixture did not start one";
}

Manager desktopManager() {
    std::string name;
    std::ifstream(sessionDir() / "manager") >> name;
    // Anything but metacity, a missing file included, counts as openbox.
    return name == "metacity" ? Manager::Metacity : Manager::Openbox;
}

QRect workArea() {
    const QString root = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
    // The property holds x, y, width and height for each virtual desktop in turn; the pattern
    // takes the first four numbers, so the first desktop's area.
    const QRegularExpressionMatch area =
        QRegularExpression(QStringLiteral("_NET_WORKAREA\\(CARDINAL\\) = (\\d+), (\\d+), (\\d+), (\\d+)")).match(root);
    if (!area.hasMatch()) return {};
    return QRect(area.captured(1).toInt(), area.captured(2).toInt(), area.captured(3).toInt(),
                 area.captured(4).toInt());
}

QList<WId> managedWindows() {
    const QString root = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
    QList<WId> windows;
    const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    // Base 16 accepts the 0x prefix: 0x1400007 becomes 20971527.
    for (auto it = id.globalMatch(root); it.hasNext();) windows << it.next().captured(0).toULongLong(nullptr, 16);
    return windows;
}

QStringList nativeChildren(WId window) {
    const QString tree =
        run(QStringLiteral("xwininfo"), {QStringLiteral("-children"), QStringLiteral("-id"), QString::number(window)});
    QStringList children;
    // Multiline lets ^ match at each line. Child lines are indented and start with the id, unlike
    // the root and parent lines, whose id follows a label. The capture is the rest of the line:
    // name, class and geometry.
    const QRegularExpression child(QStringLiteral("^\\s+0x[0-9a-fA-F]+ (.*)$"), QRegularExpression::MultilineOption);
    for (auto it = child.globalMatch(tree); it.hasNext();) {
        const QString line = it.next().captured(1);
        if (!line.contains(QLatin1String("Qt NET_WM User Time Window"))) children << line.trimmed();
    }
    return children;
}

std::optional<FramedWindow> readFromX(WId window) {
    const QString id = QString::number(window);
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    const QString props = run(QStringLiteral("xprop"),
                              {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS"),
                               QStringLiteral("_NET_WM_ALLOWED_ACTIONS"), QStringLiteral("_NET_WM_STATE"),
                               QStringLiteral("WM_STATE")});
    const QRegularExpressionMatch extents =
        QRegularExpression(QStringLiteral("_NET_FRAME_EXTENTS\\(CARDINAL\\) = (\\d+), (\\d+), (\\d+), (\\d+)"))
            .match(props);
    // All three must hold: the window is mapped, the manager has published its frame, and its
    // state is normal. Until then callers get nullopt and can poll again.
    if (!info.contains(QLatin1String("IsViewable")) || !extents.hasMatch() ||
        !props.contains(QLatin1String("window state: Normal")))
        return std::nullopt;
    FramedWindow seen;
    // The client area excludes the frame. With a client at (105, 130) of 640 by 480 and extents 5,
    // 5, 25, 5, outer() gives (100, 105) and 650 by 510.
    seen.client = QRect(number(info, "Absolute upper-left X"), number(info, "Absolute upper-left Y"),
                        number(info, "Width"), number(info, "Height"));
    // xprop gives left, right, top, bottom.
    seen.frame = QMargins(extents.captured(1).toInt(), extents.captured(3).toInt(), extents.captured(2).toInt(),
                          extents.captured(4).toInt());
    const QRegularExpressionMatch actions =
        QRegularExpression(QStringLiteral("_NET_WM_ALLOWED_ACTIONS\\(ATOM\\) = ([^\\n]*)")).match(props);
    // Without the property the list stays empty. "_NET_WM_ACTION_MOVE, _NET_WM_ACTION_CLOSE" gives
    // MOVE and CLOSE.
    if (actions.hasMatch()) {
        for (QString action : actions.captured(1).split(QStringLiteral(", "), Qt::SkipEmptyParts))
            seen.actions << action.remove(QStringLiteral("_NET_WM_ACTION_")).trimmed();
    }
    // The (ATOM) part keeps this from matching the WM_STATE property asked for in the same call. A
    // window with no states set gives an empty list.
    const QRegularExpressionMatch states =
        QRegularExpression(QStringLiteral("_NET_WM_STATE\\(ATOM\\) = ([^\\n]*)")).match(props);
    if (states.hasMatch()) {
        for (QString state : states.captured(1).split(QStringLiteral(", "), Qt::SkipEmptyParts))
            seen.states << state.remove(QStringLiteral("_NET_WM_STATE_")).trimmed();
    }
    return seen;
}

}  // namespace woning::testing
