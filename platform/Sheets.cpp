#include "platform/Sheets.h"

#include "platform/PanelResponder.h"

#include <QAbstractButton>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QLayout>
#include <QWindow>

#include <map>
#include <memory>

namespace platform {

namespace {

struct Session
{
    SheetDidEnd didEnd;
    bool ended = false;
    int returnCode = 0;
    QEventLoop *loop = nullptr;
    QMetaObject::Connection sheetDestroyed;
    QMetaObject::Connection dialogFinished;
};

std::map<const QWidget *, std::shared_ptr<Session>> &sessions()
{
    static std::map<const QWidget *, std::shared_ptr<Session>> all;
    return all;
}

std::shared_ptr<Session> sessionOf(const QWidget *sheet)
{
    const auto it = sessions().find(sheet);
    return it == sessions().end() ? nullptr : it->second;
}

void eraseSession(const QWidget *sheet, const std::shared_ptr<Session> &session)
{
    const auto it = sessions().find(sheet);
    if (it == sessions().end() || it->second != session)
        return;
    QObject::disconnect(session->sheetDestroyed);
    QObject::disconnect(session->dialogFinished);
    sessions().erase(it);
}

// A sheet closed by the window manager (or a dialog by Escape) would leave
// its modal run waiting forever; it ends the sheet with return code 0
// instead. Hiding alone does not count: a panel hides as it is destroyed,
// and no end handler may see a half-destroyed panel.
class CloseWatcher : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            auto *sheet = static_cast<QWidget *>(watched);
            if (isSheetActive(sheet))
                endSheet(sheet, 0);
        }
        return false;
    }
};

CloseWatcher &closeWatcher()
{
    static CloseWatcher watcher;
    return watcher;
}

// A session ends with its sheet at the latest, so that a new widget at the
// same address never inherits it.
std::shared_ptr<Session> startSession(QWidget *sheet, SheetDidEnd didEnd)
{
    if (std::shared_ptr<Session> previous = sessionOf(sheet))
        eraseSession(sheet, previous);
    auto session = std::make_shared<Session>();
    session->didEnd = std::move(didEnd);
    session->sheetDestroyed = QObject::connect(sheet, &QObject::destroyed, &closeWatcher(),
                                               [sheet, weak = std::weak_ptr<Session>(session)] {
                                                   if (std::shared_ptr<Session> s = weak.lock())
                                                       eraseSession(sheet, s);
                                               });
    if (auto *dialog = qobject_cast<QDialog *>(sheet)) {
        session->dialogFinished =
            QObject::connect(dialog, &QDialog::finished, &closeWatcher(), [dialog] {
                if (isSheetActive(dialog))
                    endSheet(dialog, 0);
            });
    }
    sessions()[sheet] = session;
    sheet->installEventFilter(&closeWatcher());
    return session;
}

QPointer<QWidget> &mainWindowSlot()
{
    static QPointer<QWidget> window;
    return window;
}

// A sheet is a dialog of its window, as large as its contents: nothing for
// the desktop to maximise or minimise (a window of one fixed size has no
// such buttons on any desktop).
void makeDialogOfWindow(QWidget *sheet)
{
    constexpr Qt::WindowFlags kSheetFlags =
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (sheet->windowFlags() != kSheetFlags)
        sheet->setWindowFlags(kSheetFlags); // keeps the owner; a hidden panel stays hidden
    if (QLayout *layout = sheet->layout())
        layout->setSizeConstraint(QLayout::SetFixedSize);
}

void showModal(QWidget *sheet, QWidget *window)
{
    if (window && sheet->isWindow() && !sheet->parentWidget()) {
        // A panel of no window's own looks like the window it is on. Setting
        // the same sheet again would parse it again, for nothing.
        const QString look = window->window()->styleSheet();
        if (sheet->styleSheet().isEmpty() ||
            (sheet->property(kStyledLikeWindowProperty).toBool() && sheet->styleSheet() != look))
            sheet->setStyleSheet(look);
    }
    if (window && sheet->isWindow()) {
        // Modal on that window alone, without reparenting the panel (its
        // owner stays who it was).
        makeDialogOfWindow(sheet);
        sheet->setWindowModality(Qt::WindowModal);
        sheet->winId();
        window->window()->winId();
        if (QWindow *handle = sheet->windowHandle())
            handle->setTransientParent(window->window()->windowHandle());
    } else if (sheet->isWindow()) {
        sheet->setWindowModality(Qt::ApplicationModal);
    }
    sheet->show();
    sheet->activateWindow();
}

} // namespace

void setTag(QObject *object, int tag)
{
    if (object)
        object->setProperty("tag", tag);
}

int tag(const QObject *object)
{
    return object ? object->property("tag").toInt() : 0;
}

QWidget *windowOf(QObject *sender)
{
    auto *widget = qobject_cast<QWidget *>(sender);
    return widget ? widget->window() : nullptr;
}

void setMainWindow(QWidget *window)
{
    mainWindowSlot() = window;
}

QWidget *mainWindow()
{
    return mainWindowSlot().data();
}

void beginSheet(QWidget *sheet, QWidget *window, SheetDidEnd didEnd)
{
    if (!sheet)
        return;
    startSession(sheet, std::move(didEnd));
    showModal(sheet, window);
}

int runModalForWindow(QWidget *sheet)
{
    if (!sheet)
        return 0;
    std::shared_ptr<Session> session = sessionOf(sheet);
    if (!session) {
        session = startSession(sheet, {});
        showModal(sheet, nullptr);
    }
    if (!session->ended) {
        if (PanelResponder *responder = PanelResponder::current()) {
            responder->answerSheet(sheet);
        } else {
            QEventLoop loop;
            session->loop = &loop;
            // A panel destroyed during its run cannot end it any more.
            const auto connection =
                QObject::connect(sheet, &QObject::destroyed, &loop, [&loop] { loop.exit(0); });
            loop.exec(QEventLoop::DialogExec);
            QObject::disconnect(connection);
            session->loop = nullptr;
        }
    }
    eraseSession(sheet, session);
    return session->returnCode;
}

void endSheet(QWidget *sheet, int returnCode)
{
    const std::shared_ptr<Session> session = sessionOf(sheet);
    if (!session)
        return;
    if (!session->ended) {
        session->ended = true;
        session->returnCode = returnCode;
        // The end handler runs once; when it ends the sheet again (the usual
        // `sheetDidEnd:` does) that call only stops the modal run.
        const SheetDidEnd didEnd = std::move(session->didEnd);
        session->didEnd = nullptr;
        if (didEnd)
            didEnd(sheet, returnCode);
    }
    if (session->loop)
        session->loop->exit(session->returnCode);
}

void orderOut(QWidget *panel)
{
    if (!panel)
        return;
    panel->removeEventFilter(&closeWatcher());
    panel->hide();
}

bool isSheetActive(const QWidget *sheet)
{
    const std::shared_ptr<Session> session = sessionOf(sheet);
    return session && !session->ended;
}

} // namespace platform
