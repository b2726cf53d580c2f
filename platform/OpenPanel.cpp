#include "platform/OpenPanel.h"

#include "platform/PanelResponder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QWindow>

namespace platform {

namespace {

// Qt's file dialog picks files or folders, never either: this one also
// takes the folder selected (or, with nothing selected, the one shown) when
// the player confirms, while a double click still opens a folder.
class FileOrFolderDialog final : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (chosen.size() == 1 && QFileInfo(chosen.first()).isDir()) {
            m_folder = chosen.first();
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }

    QStringList chosenFiles() const
    {
        return m_folder.isEmpty() ? selectedFiles() : QStringList{m_folder};
    }

private:
    QString m_folder;
};

} // namespace

OpenPanel::OpenPanel() = default;
OpenPanel::~OpenPanel() = default;

void OpenPanel::beginSheet(const QString &directory, const QString &fileName,
                           const QStringList &types, QWidget *window, SheetDidEnd didEnd)
{
    m_directory = directory;
    m_file = fileName;
    m_types = types;
    m_window = window;
    m_didEnd = std::move(didEnd);
}

int OpenPanel::runModal()
{
    m_filenames.clear();
    int result = 0;
    if (PanelResponder *responder = PanelResponder::current()) {
        if (std::optional<QStringList> files = responder->answerOpenPanel(*this)) {
            for (const QString &file : *files)
                m_filenames.append(QFileInfo(file).absoluteFilePath());
            result = 1;
        }
    } else {
        // The dialog is the platform's, not the game's: it has no parent, so
        // the game's style sheet (set on its main window) does not reach it and
        // it keeps the platform's palette. It stays on top of its window.
        FileOrFolderDialog dialog(nullptr, m_title, m_directory);
        const bool fileOrFolder = m_canChooseDirectories && m_canChooseFiles;
        if (fileOrFolder) // the folder taken is the one the player sees, in any theme
            dialog.setOption(QFileDialog::DontUseNativeDialog);
        QWidget *owner = m_window ? m_window.data() : mainWindow();
        dialog.setWindowModality(Qt::ApplicationModal);
        if (owner) {
            dialog.winId();
            owner->window()->winId();
            dialog.windowHandle()->setTransientParent(owner->window()->windowHandle());
        }
        if (m_canChooseDirectories && !m_canChooseFiles)
            dialog.setFileMode(QFileDialog::Directory);
        else
            dialog.setFileMode(m_allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                         : QFileDialog::ExistingFile);
        if (!m_prompt.isEmpty())
            dialog.setLabelText(QFileDialog::Accept, m_prompt);
        if (!m_types.isEmpty()) {
            QStringList patterns;
            for (const QString &type : m_types)
                patterns.append(QStringLiteral("*.") + type);
            dialog.setNameFilter(patterns.join(u' '));
        }
        if (!m_file.isEmpty())
            dialog.selectFile(m_file);
        if (dialog.exec() == QDialog::Accepted) {
            for (const QString &file : fileOrFolder ? dialog.chosenFiles() : dialog.selectedFiles())
                m_filenames.append(QFileInfo(file).absoluteFilePath());
            result = m_filenames.isEmpty() ? 0 : 1;
        }
    }
    if (m_didEnd) {
        const SheetDidEnd didEnd = std::move(m_didEnd);
        m_didEnd = nullptr;
        didEnd(nullptr, result);
    }
    return result;
}

} // namespace platform
