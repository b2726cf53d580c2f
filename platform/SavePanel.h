#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace platform {

// The save panel, on QFileDialog:
//   SavePanel panel;
//   panel.setTitle(tr("Export ..."));
//   panel.setAllowedFileTypes({"csv"});
//   if (panel.runModalForDirectory(folder, "Statistics.csv", window) == 1) write(panel.filename());
// runModal answers 1 when the player chose a file (its absolute path, with
// the first allowed extension added when it has none) and 0 otherwise.
// With a PanelResponder installed the responder answers at once.
class SavePanel
{
public:
    void setTitle(const QString &title) { m_title = title; }
    // File name extensions without the dot ("csv").
    void setAllowedFileTypes(const QStringList &types) { m_types = types; }

    int runModalForDirectory(const QString &directory, const QString &fileName, QWidget *window);
    QString filename() const { return m_filename; }

private:
    QString m_title;
    QStringList m_types;
    QString m_filename;
};

} // namespace platform
