#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace platform {

class OpenPanel;

// What a panel showed, as a PanelResponder saw it.
struct PanelRecord
{
    enum class Kind
    {
        Sheet,
        Alert,
        OpenPanel,
        SavePanel
    };
    Kind kind = Kind::Sheet;
    QString title;       // window title (alerts: their title)
    QString message;     // alerts: the message; sheets: their labels' texts, one a line
    QStringList buttons; // button texts, in the order of the widget tree
    QList<int> tags;     // the buttons' tags, in the same order
    QString directory;   // open and save panels: the folder they start in
};

// The test seam of sheets, alerts and the open panel: while a responder is
// installed (it installs itself for its lifetime; the last one made wins),
// every modal run is answered at once without a person, and every panel
// shown is recorded.
//
// - A sheet run by runModalForWindow: beforeSheet(sheet) runs first (to
//   type into the sheet's fields), then the button whose tag is the next
//   queued sheet answer (default: the first button) is clicked, so the
//   sheet's real action ends it. When no button has that tag, the sheet is
//   ended with the tag as return code.
// - runAlertPanel answers AlertDefaultReturn; an alert panel run as a
//   sheet is a sheet whose record has the kind Alert.
// - An open panel answers 1 with the next queued file list, or 0 (cancel)
//   when none is queued or the list queued is empty.
class PanelResponder
{
public:
    PanelResponder();
    ~PanelResponder();
    PanelResponder(const PanelResponder &) = delete;
    PanelResponder &operator=(const PanelResponder &) = delete;

    // The responder installed now, or null.
    static PanelResponder *current();

    void queueSheetAnswer(int tag) { m_sheetAnswers.push_back(tag); }
    void queueOpenPanelAnswer(const QStringList &files) { m_openPanelAnswers.push_back(files); }
    // The path a save panel answers with; an empty one cancels it.
    void queueSavePanelAnswer(const QString &path) { m_savePanelAnswers.push_back(path); }
    void setBeforeSheet(std::function<void(QWidget *sheet)> hook)
    {
        m_beforeSheet = std::move(hook);
    }

    const std::vector<PanelRecord> &shown() const { return m_shown; }
    void clear() { m_shown.clear(); }

    // Called by the panels themselves.
    int answerSheet(QWidget *sheet);
    int answerAlert(const QString &title, const QString &message, const QString &button);
    // The files to answer with, or nothing for a cancelled panel.
    std::optional<QStringList> answerOpenPanel(const OpenPanel &panel);
    // The path to save to, or nothing for a cancelled panel (none queued).
    std::optional<QString> answerSavePanel(const QString &title, const QString &directory);

private:
    PanelResponder *m_previous;
    std::vector<int> m_sheetAnswers;
    std::vector<QStringList> m_openPanelAnswers;
    std::vector<QString> m_savePanelAnswers;
    std::function<void(QWidget *)> m_beforeSheet;
    std::vector<PanelRecord> m_shown;
};

} // namespace platform
