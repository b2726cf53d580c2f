/*
 * Answers sheets, alerts and file panels in place of a person, and keeps a record of what each one
 * showed. The constructor makes the object the one current() returns, and the destructor gives
 * that place back to its predecessor. The answer methods store their record first; those for
 * sheets and file panels then take the front entry of their own queue, or fall back to the first
 * button or a cancel when it is empty.
 */
#include "platform/PanelResponder.h"

#include "platform/Alerts.h"
#include "platform/OpenPanel.h"
#include "platform/Sheets.h"

#include <QAbstractButton>
#include <QLabel>

namespace platform {

namespace {

PanelResponder *installed = nullptr;

} // namespace

PanelResponder::PanelResponder() : m_previous(installed)
{
    installed = this;
}

PanelResponder::~PanelResponder()
{
    // Saved pointers form a stack, so nested responders must be destroyed in the reverse order of
    // their creation.
    installed = m_previous;
}

PanelResponder *PanelResponder::current()
{
    return installed;
}

int PanelResponder::answerSheet(QWidget *sheet)
{
    PanelRecord record;
    const bool isAlert = sheet->property("alertPanel").toBool();
    record.kind = isAlert ? PanelRecord::Kind::Alert : PanelRecord::Kind::Sheet;
    if (isAlert) {
        record.title = sheet->property("alertTitle").toString();
        record.message = sheet->property("alertMessage").toString();
    } else {
        record.title = sheet->windowTitle();
        QStringList texts;
        for (const QLabel *label : sheet->findChildren<QLabel *>())
            texts.append(label->text());
        record.message = texts.join(u'\n');
    }
    const QList<QAbstractButton *> buttons = sheet->findChildren<QAbstractButton *>();
    for (const QAbstractButton *button : buttons) {
        record.buttons.append(button->text());
        record.tags.append(tag(button));
    }
    // Recorded before the hook runs, so the record holds the sheet as it was shown, without what
    // the hook types into it.
    m_shown.push_back(record);

    if (m_beforeSheet)
        m_beforeSheet(sheet);
    // With tags 1 and 0 and nothing queued the answer is 1; a sheet without buttons gets 0. The
    // queue is read after the hook, so the hook may still queue the answer for this very sheet.
    int answer = record.tags.isEmpty() ? 0 : record.tags.first();
    if (!m_sheetAnswers.empty()) {
        answer = m_sheetAnswers.front();
        m_sheetAnswers.erase(m_sheetAnswers.begin());
    }
    // Press the real button, so the sheet's own action ends it.
    for (QAbstractButton *button : buttons) {
        if (tag(button) == answer) {
            button->click();
            break;
        }
    }
    // Still active means that no button had the tag, or that the click did not end the sheet;
    // without this call its session would stay open.
    if (isSheetActive(sheet))
        endSheet(sheet, answer);
    return answer;
}

int PanelResponder::answerAlert(const QString &title, const QString &message, const QString &button)
{
    PanelRecord record;
    record.kind = PanelRecord::Kind::Alert;
    record.title = title;
    record.message = message;
    record.buttons = QStringList{button};
    record.tags = QList<int>{AlertDefaultReturn};
    m_shown.push_back(record);
    return AlertDefaultReturn;
}

std::optional<QStringList> PanelResponder::answerOpenPanel(const OpenPanel &panel)
{
    PanelRecord record;
    record.kind = PanelRecord::Kind::OpenPanel;
    record.title = panel.title();
    record.message = panel.prompt();
    record.directory = panel.directory();
    m_shown.push_back(record);
    if (m_openPanelAnswers.empty())
        return std::nullopt;
    QStringList files = m_openPanelAnswers.front();
    m_openPanelAnswers.erase(m_openPanelAnswers.begin());
    // An empty list is used up like any other, so it cancels this one panel and the next panel
    // gets the entry after it.
    if (files.isEmpty())
        return std::nullopt;
    return files;
}

std::optional<QString> PanelResponder::answerSavePanel(const QString &title,
                                                       const QString &directory)
{
    PanelRecord record;
    record.kind = PanelRecord::Kind::SavePanel;
    record.title = title;
    record.directory = directory;
    m_shown.push_back(record);
    if (m_savePanelAnswers.empty())
        return std::nullopt;
    const QString path = m_savePanelAnswers.front();
    m_savePanelAnswers.erase(m_savePanelAnswers.begin());
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace platform
