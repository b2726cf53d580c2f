#pragma once

#include <QObject>
#include <QString>

namespace library {
struct ScanCounts;
} // namespace library

class LibrarySourceSheet;
class MusicFolderScan;
class PlayerLibraryImport;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

// Where the library comes from, up to the library file the controller
// reads: a library file as it is, a music folder scanned into its library
// file on a worker thread, another music program's library imported into
// its library file on a worker thread, the demo music made and scanned,
// or, when no library is found, the player's choice on the welcome page's
// sheet. The
// work's progress shows on the welcome page's status line and in a bar
// under it; the event loop never waits for a scan. A folder scan can be
// cancelled (its button under the bar, or Escape): the scan stops without
// writing, and once its worker has ended the player goes back to where
// they were before it.
class LibrarySource : public QObject
{
    Q_OBJECT

public:
    // Puts the bar and the sheet under `statusField` on the welcome page
    // `welcome`; without a page (or the line in its layout) there are none.
    LibrarySource(QWidget *welcome, QLabel &statusField, QObject *parent);
    ~LibrarySource() override;

    // Reads `source`: a library file at once, a music folder by a scan,
    // another program's library by an import.
    void open(const QString &source);
    // Shows the sheet, with why the last choice gave no library (empty for
    // none).
    void offer(const QString &problem);
    // A scan or an import is under way.
    bool isScanning() const;
    // What the last import left out, for the line under the chooser (one
    // sentence a line); empty after any other source.
    const QString &leftOutNote() const { return m_leftOutNote; }
    // Stops the folder scan under way; nothing happens until its worker has
    // ended. Not for the demo, whose music is made in one go.
    void cancelScan();

    // What the scan behind the last library made ready changed against the
    // folder's earlier scan ("12 new songs, 3 songs gone"): empty for a
    // library file, a first scan and an unchanged folder.
    const QString &changeNote() const { return m_changeNote; }

    // The status line's text for the work under way: the demo music being
    // made (`preparing`, `done` of `total`), the folder walked (`total` -1,
    // `found` songs met so far), its songs read (`done` of `total`).
    static QString workText(bool preparing, int found, int done, int total);
    // What a scan found, for the status line once it is over: what changed
    // since the earlier scan, or how many songs there are.
    static QString changeText(const library::ScanCounts &counts);
    static QString foundText(const library::ScanCounts &counts);

signals:
    // The player chose a source on the sheet; its work begins now.
    void sourceChosen();
    // `path` is the library file to read; `source` is what the player chose
    // (the file itself, the music folder it was scanned from, or the other
    // program's library it was imported from).
    void libraryFileReady(const QString &path, const QString &source);
    // A scan of `folder` begun by open() was cancelled and has ended; the
    // caller decides where the player goes. One begun from the sheet goes
    // back to the sheet instead.
    void scanCancelled(const QString &folder);

private:
    // Makes the demo music and scans it.
    void openDemo();
    void showWork(bool cancellable);
    void hideWork();
    void scanProgressed();
    void scanFinished();
    void importLibrary(const QString &file);
    void importFinished();

    QLabel &m_statusField;
    // Owned by the welcome page.
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancelButton = nullptr;
    LibrarySourceSheet *m_sheet = nullptr;
    MusicFolderScan *m_scan = nullptr;       // a child of this object
    PlayerLibraryImport *m_import = nullptr; // a child of this object
    QString m_leftOutNote;
    bool m_scanFromSheet = false;
    bool m_cancelled = false;
    QString m_changeNote;
};
