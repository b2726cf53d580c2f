/*
 * Asks for a file to save to, through the installed PanelResponder or else a QFileDialog, and
 * keeps the chosen path for filename(). Both ways leave their result in one string, where empty
 * means cancelled, and share the steps after it.
 */
#include "platform/SavePanel.h"

#include "platform/PanelResponder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QWindow>

namespace platform {

int SavePanel::runModalForDirectory(const QString &directory, const QString &fileName,
                                    QWidget *window)
{
    // Cleared first, so that a cancelled run does not leave the path of an earlier one behind.
    m_filename.clear();
    QString chosen;
    if (PanelResponder *responder = PanelResponder::current()) {
        chosen = responder->answerSavePanel(m_title, directory).value_or(QString());
    } else {
        QStringList filters;
        for (const QString &type : m_types)
            filters.append(QStringLiteral("*.") + type);
        // The platform's dialog, as for the open panel: no parent of the
        // game's, so its style sheet does not reach it.
        QFileDialog dialog(nullptr, m_title, QDir(directory).filePath(fileName),
                           filters.join(u' '));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setWindowModality(Qt::ApplicationModal);
        if (window) {
            // winId() forces the native windows into being; until then windowHandle() is null and
            // there would be nothing to link.
            dialog.winId();
            window->window()->winId();
            dialog.windowHandle()->setTransientParent(window->window()->windowHandle());
        }
        if (!m_types.isEmpty())
            dialog.setDefaultSuffix(m_types.first());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    if (chosen.isEmpty())
        return 0;
    // Also covers a responder's path, which has not been through the dialog's default suffix: with
    // "csv" allowed, "Statistics" becomes "Statistics.csv", while "Statistics.txt" keeps its own
    // ending.
    if (!m_types.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += u'.' + m_types.first();
    m_filename = QFileInfo(chosen).absoluteFilePath();
    return 1;
}

} // namespace platform
