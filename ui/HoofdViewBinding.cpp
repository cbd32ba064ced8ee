#include "ui/HoofdViewBinding.h"

#include "ui/Guard.h"
#include "ui/WindowClose.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace woning::ui {

#ifdef Q_OS_WIN
// The window's system-command message: the steps run before the window handles the command.
class HoofdViewBinding::NativeCommands : public QAbstractNativeEventFilter {
public:
    explicit NativeCommands(HoofdViewBinding& binding) : binding_(binding) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "windows_generic_MSG") return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message != WM_SYSCOMMAND || !binding_.window_.isVisible()) return false;
        if (reinterpret_cast<WId>(msg->hwnd) != binding_.window_.winId()) return false;
        // Refused or failed steps leave the command undone.
        bool agreed = false;
        const auto command =
            (msg->wParam & 0xFFF0) == SC_CLOSE ? entry::SystemCommand::Close : entry::SystemCommand::Other;
        guarded(&binding_.window_, [&] { agreed = binding_.runSystemCommand(command); });
        return !agreed;
    }

private:
    HoofdViewBinding& binding_;
};
#else
class HoofdViewBinding::NativeCommands {};
#endif

HoofdViewBinding::HoofdViewBinding(QWidget& window, entry::HoofdView& view, data::TDataModule1& dataModule,
                                   const data::CallState& callState)
    : window_(window),
      view_(view),
      opening_(view, dataModule, callState),
      saving_(view, dataModule, callState, opening_),
      inputWatch_([this](QObject* receiver, QEvent* event) {
          bool swallowed = false;
          guarded(&window_, [&] { swallowed = inputEvent(receiver, event); });
          return swallowed;
      }) {
    window_.installEventFilter(this);
#ifdef Q_OS_WIN
    native_ = std::make_unique<NativeCommands>(*this);
    qApp->installNativeEventFilter(native_.get());
#endif
    if (window_.isVisible()) inputWatch_.setWatching(true);
}

HoofdViewBinding::~HoofdViewBinding() {
    inputWatch_.setWatching(false);
#ifdef Q_OS_WIN
    if (qApp) qApp->removeNativeEventFilter(native_.get());
#endif
    window_.removeEventFilter(this);
}

bool HoofdViewBinding::runSystemCommand(entry::SystemCommand command) {
    ++systemCommandRuns_;
    return saving_.systemCommand(command);
}

bool HoofdViewBinding::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_) return false;
    bool swallowed = false;
    guarded(&window_, [&] { swallowed = windowEvent(event); });
    return swallowed;
}

bool HoofdViewBinding::windowEvent(QEvent* event) {
#ifdef Q_OS_WIN
    constexpr bool nativeSystemCommands = true;
#else
    constexpr bool nativeSystemCommands = false;
#endif
    switch (event->type()) {
    case QEvent::Show:
        inputWatch_.setWatching(true);
        // A spontaneous show is the window system handing a minimised window back; only the
        // modal run's own show opens the data.
        if (!event->spontaneous()) opening_.FormShow();
        return false;
    case QEvent::Hide:
        inputWatch_.setWatching(false);
        inDrag_ = false;
        return false;
    case QEvent::Close: {
        if (!window_.isVisible()) return false;
        auto* close = static_cast<QCloseEvent*>(event);
        // The window system can ask again while the first close waits for the user's answer (the
        // question's own event loop delivers it); a second close flow would run over tables the
        // first one is closing. The first one's answer decides.
        if (answeringClose_) {
            close->ignore();
            return true;
        }
        const QScopedValueRollback answering(answeringClose_, true);
        if (close->spontaneous() && !nativeSystemCommands && !runSystemCommand(entry::SystemCommand::Close)) {
            close->ignore();
            return true;
        }
        // A close that neither the close box nor "Afsluiten" asked for (the program's own) is an
        // action of its own: what the user's last action was told does not silence it.
        if (!close->spontaneous() && !saving_.closeCommandRunning()) view_.shownErrors().newAction();
        return !answerClose(
            window_, *close, [this] { return saving_.GTDBForm1GTOnCloseQuery(); },
            [this] { return saving_.FormClose(); });
    }
    case QEvent::Move:
        // The window system also reports where it first places the window; a drag by the title
        // bar moves the window the user is working in, which is active by then. The window system
        // tells the module nothing before a drag, so its first move stands for it.
        if (nativeSystemCommands || !event->spontaneous() || !window_.isVisible() || !window_.isActiveWindow())
            return false;
        if (!inDrag_) {
            inDrag_ = true;
            runSystemCommand();
        }
        return false;
    default: return false;
    }
}

bool HoofdViewBinding::inputEvent(QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::KeyPress && type != QEvent::Wheel &&
        type != QEvent::FocusAboutToChange)
        return false;
    // Any input ends a drag: while the window system moves the window, the module hears none.
    if (type != QEvent::FocusAboutToChange) inDrag_ = false;
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || widget->window() != &window_) return false;
    auto* menuBar = window_.findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!menuBar) return false;

    if (type == QEvent::MouseButtonPress && widget == menuBar) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton || !menuBar->actionAt(press->position().toPoint())) return false;
        return !runSystemCommand();
    }
    if (type == QEvent::FocusAboutToChange) {
        // Alt alone puts the menu bar into keyboard mode by taking the focus; the control that
        // has it is told first, while it still has it.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MenuBarFocusReason && widget != menuBar)
            runSystemCommand();
        return false;
    }
    if (type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A key travels up the parents when a control leaves it; only its first receiver counts.
        if (widget != QApplication::focusWidget() && QApplication::focusWidget() != nullptr) return false;
        // F10 opens the menu bar, as the window system's menu key does elsewhere.
        if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::NoModifier || menuBar->actions().isEmpty())
            return false;
        if (runSystemCommand()) menuBar->setActiveAction(menuBar->actions().first());
        return true;
    }
    return false;
}

}  // namespace woning::ui
