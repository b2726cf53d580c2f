#pragma once

#include "platform/Sheets.h"

#include <QString>
#include <QStringList>

namespace platform {

// The open panel, on QFileDialog:
//   OpenPanel panel;
//   panel.setAllowsMultipleSelection(false);
//   panel.setCanChooseDirectories(false);
//   panel.setPrompt(tr("Choose"));
//   panel.setTitle(tr("Locate ..."));
//   panel.beginSheet(directory, fileName, {"xml"}, mainWindow());
//   if (panel.runModal() == 1) use(panel.filenames().first());
// runModal answers 1 when the player confirmed a choice and 0 otherwise;
// filenames() then lists the chosen absolute paths. With a PanelResponder
// installed the responder answers at once.
class OpenPanel
{
public:
    OpenPanel();
    ~OpenPanel();

    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }
    void setCanChooseDirectories(bool can) { m_canChooseDirectories = can; }
    void setCanChooseFiles(bool can) { m_canChooseFiles = can; }
    void setPrompt(const QString &prompt) { m_prompt = prompt; }
    void setTitle(const QString &title) { m_title = title; }
    void setDirectory(const QString &directory) { m_directory = directory; }
    void setFile(const QString &fileName) { m_file = fileName; }
    // File name extensions without the dot ("xml"); empty allows all.
    void setAllowedFileTypes(const QStringList &types) { m_types = types; }

    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    bool canChooseDirectories() const { return m_canChooseDirectories; }
    bool canChooseFiles() const { return m_canChooseFiles; }
    QString prompt() const { return m_prompt; }
    QString title() const { return m_title; }
    QString directory() const { return m_directory; }
    QString file() const { return m_file; }
    QStringList allowedFileTypes() const { return m_types; }

    // `beginSheetForDirectory:file:types:modalForWindow:...`: sets the start
    // folder, file and types, and the window the panel is modal on; the
    // panel is shown by runModal(). `didEnd`, when given, is called with
    // a null sheet and the panel's result as return code when it closes.
    void beginSheet(const QString &directory, const QString &fileName, const QStringList &types,
                    QWidget *window, SheetDidEnd didEnd = {});

    int runModal();
    QStringList filenames() const { return m_filenames; }

private:
    bool m_allowsMultipleSelection = false;
    bool m_canChooseDirectories = false;
    bool m_canChooseFiles = true;
    QString m_prompt;
    QString m_title;
    QString m_directory;
    QString m_file;
    QStringList m_types;
    QPointer<QWidget> m_window;
    SheetDidEnd m_didEnd;
    QStringList m_filenames;
};

} // namespace platform
