#pragma once

#include <QObject>
#include <QString>

class LibrarySourceSheet;
class MusicFolderScan;
class QLabel;
class QProgressBar;
class QWidget;

// Where the library comes from, up to the library file the controller
// reads: a library file as it is, a music folder scanned into its library
// file on a worker thread, the demo music made and scanned, or, when no
// library is found, the player's choice on the welcome page's sheet. The
// work's progress shows on the welcome page's status line and in a bar
// under it; the event loop never waits for a scan.
class LibrarySource : public QObject
{
    Q_OBJECT

public:
    // Puts the bar and the sheet under `statusField` on the welcome page
    // `welcome`; without a page (or the line in its layout) there are none.
    LibrarySource(QWidget *welcome, QLabel &statusField, QObject *parent);
    ~LibrarySource() override;

    // Reads `source`: a library file at once, a music folder by a scan.
    void open(const QString &source);
    // Shows the sheet, with why the last choice gave no library (empty for
    // none).
    void offer(const QString &problem);
    bool isScanning() const;

signals:
    // The player chose a source on the sheet; its work begins now.
    void sourceChosen();
    // `path` is the library file to read; `source` is what the player chose
    // (the file itself, or the music folder it was scanned from).
    void libraryFileReady(const QString &path, const QString &source);

private:
    // Makes the demo music and scans it.
    void openDemo();
    void scanProgressed();
    void scanFinished();

    QLabel &m_statusField;
    // Owned by the welcome page.
    QProgressBar *m_progress = nullptr;
    LibrarySourceSheet *m_sheet = nullptr;
    MusicFolderScan *m_scan = nullptr; // a child of this object
};
