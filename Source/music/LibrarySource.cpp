#include "Source/music/LibrarySource.h"

#include "Source/music/LibrarySourceSheet.h"
#include "Source/music/MusicFolderScan.h"
#include "Source/music/MusicLibraryLoader.h"
#include "Source/music/PlayerLibraryImport.h"

#include "library/DemoMusic.h"
#include "library/FolderScan.h"
#include "library/importers/PlayerLibrary.h"
#include "platform/Application.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

LibrarySource::LibrarySource(QWidget *welcome, QLabel &statusField, QObject *parent)
    : QObject(parent), m_statusField(statusField)
{
    m_scan = new MusicFolderScan(this);
    connect(m_scan, &MusicFolderScan::progressed, this, &LibrarySource::scanProgressed);
    connect(m_scan, &MusicFolderScan::finished, this, &LibrarySource::scanFinished);
    m_import = new PlayerLibraryImport(this);
    connect(m_import, &PlayerLibraryImport::finished, this, &LibrarySource::importFinished);

    auto *layout = welcome ? qobject_cast<QVBoxLayout *>(welcome->layout()) : nullptr;
    if (!layout)
        return;
    const int below = layout->indexOf(&statusField) + 1;
    m_progress = new QProgressBar(welcome);
    m_progress->setObjectName(QStringLiteral("libraryProgress"));
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(360);
    m_progress->hide();
    layout->insertWidget(below, m_progress, 0, Qt::AlignHCenter);
    m_cancelButton = new QPushButton(tr("Cancel"), welcome);
    m_cancelButton->setObjectName(QStringLiteral("cancelScanButton"));
    m_cancelButton->hide();
    layout->insertWidget(below + 1, m_cancelButton, 0, Qt::AlignHCenter);
    connect(m_cancelButton, &QPushButton::clicked, this, &LibrarySource::cancelScan);
    // Live only while the button shows, wherever the focus is: the page has
    // no other use for Escape. Not the button's own shortcut, whose click
    // comes a tenth of a second late, when the scan may be over.
    new QShortcut(QKeySequence(Qt::Key_Escape), m_cancelButton, this, &LibrarySource::cancelScan,
                  Qt::WindowShortcut);
    m_sheet = new LibrarySourceSheet(welcome);
    layout->insertWidget(below + 2, m_sheet, 0, Qt::AlignHCenter);

    // The start-up goes on from the player's choice.
    connect(m_sheet, &LibrarySourceSheet::musicFolderChosen, this, [this](const QString &folder) {
        emit sourceChosen();
        open(folder);
        m_scanFromSheet = true;
    });
    connect(m_sheet, &LibrarySourceSheet::chooseChosen, this, [this] {
        const QString chosen = MusicLibraryLoader::chooseLibrarySource();
        if (chosen.isEmpty())
            return; // the sheet stays
        emit sourceChosen();
        m_sheet->hide();
        open(chosen);
        m_scanFromSheet = true;
    });
    connect(m_sheet, &LibrarySourceSheet::playerLibraryChosen, this, [this](const QString &file) {
        emit sourceChosen();
        open(file);
    });
    connect(m_sheet, &LibrarySourceSheet::demoChosen, this, [this] {
        emit sourceChosen();
        openDemo();
    });
    connect(m_sheet, &LibrarySourceSheet::quitChosen, this, [] { platform::terminate(0); });
}

LibrarySource::~LibrarySource() = default;

bool LibrarySource::isScanning() const
{
    return m_scan->isRunning() || m_import->isRunning();
}

void LibrarySource::open(const QString &source)
{
    m_changeNote.clear();
    m_leftOutNote.clear();
    if (library::isPlayerLibraryFile(source)) {
        importLibrary(source);
        return;
    }
    if (!QFileInfo(source).isDir()) {
        emit libraryFileReady(source, source);
        return;
    }
    if (m_sheet)
        m_sheet->hide();
    m_statusField.setText(workText(false, 0, 0, -1));
    showWork(true);
    m_scanFromSheet = false;
    m_scan->start(source);
}

void LibrarySource::cancelScan()
{
    // Too late once the worker has ended; the demo cannot stop its making.
    if (!m_scan->isRunning() || !m_cancelButton || m_cancelButton->isHidden() || m_cancelled)
        return;
    m_cancelled = true;
    m_scan->stop();
    m_cancelButton->setEnabled(false);
    m_statusField.setText(tr("Stopping…"));
}

void LibrarySource::showWork(bool cancellable)
{
    m_cancelled = false;
    if (!m_progress)
        return;
    m_progress->setRange(0, 0);
    m_progress->show();
    m_cancelButton->setEnabled(true);
    m_cancelButton->setVisible(cancellable);
    if (cancellable)
        m_cancelButton->setFocus();
}

void LibrarySource::hideWork()
{
    if (!m_progress)
        return;
    m_progress->hide();
    m_cancelButton->hide();
}

void LibrarySource::openDemo()
{
    const QString folder = library::demoMusicFolder();
    m_changeNote.clear();
    m_sheet->hide();
    m_statusField.setText(tr("Making the demo music…"));
    showWork(false);
    m_scan->start(folder, [folder](std::atomic<int> &made, std::atomic<int> &total) {
        return library::makeDemoMusic(folder, &made, &total);
    });
}

void LibrarySource::scanProgressed()
{
    if (m_cancelled)
        return; // "Stopping…" stays
    const int done = m_scan->done();
    const int total = m_scan->total();
    if (m_progress) {
        m_progress->setRange(0, std::max(total, 0));
        m_progress->setValue(std::max(done, 0));
    }
    const QString text = workText(m_scan->isPreparing(), m_scan->found(), done, total);
    if (!text.isEmpty())
        m_statusField.setText(text);
}

QString LibrarySource::workText(bool preparing, int found, int done, int total)
{
    const QLocale locale;
    if (preparing) {
        return total > 0 ? tr("Making the demo music: %1 of %2 songs…")
                               .arg(locale.toString(done), locale.toString(total))
                         : QString();
    }
    // Counting from the start: a walk of a large folder takes a while before
    // the first song is read.
    if (total < 0)
        return found > 0 ? tr("Looking for songs… %1 found").arg(locale.toString(found))
                         : tr("Looking for songs…");
    if (done >= total)
        return tr("Writing the library…");
    return tr("Reading %1 of %2 songs…").arg(locale.toString(done), locale.toString(total));
}

QString LibrarySource::changeText(const library::ScanCounts &counts)
{
    if (!counts.rescan)
        return {};
    const QLocale locale;
    QStringList changes;
    if (counts.added > 0)
        changes << (counts.added == 1
                        ? tr("1 new song")
                        : tr("%1 new songs").arg(locale.toString(qulonglong(counts.added))));
    if (counts.removed > 0)
        changes << (counts.removed == 1
                        ? tr("1 song gone")
                        : tr("%1 songs gone").arg(locale.toString(qulonglong(counts.removed))));
    if (counts.updated > 0)
        changes << (counts.updated == 1
                        ? tr("1 song changed")
                        : tr("%1 songs changed").arg(locale.toString(qulonglong(counts.updated))));
    return changes.join(QStringLiteral(", "));
}

QString LibrarySource::foundText(const library::ScanCounts &counts)
{
    if (counts.audio == 0)
        return tr("No songs found.");
    if (counts.audio == 1)
        return tr("1 song found.");
    return tr("%1 songs found.").arg(QLocale().toString(qulonglong(counts.audio)));
}

void LibrarySource::scanFinished()
{
    hideWork();
    // A cancel wins over a scan that ended in the same moment: the player
    // asked to go back, and a library written just then is only kept for
    // the folder's next scan.
    if (m_cancelled) {
        m_cancelled = false;
        if (m_scanFromSheet)
            offer({});
        else
            emit scanCancelled(m_scan->folder());
        return;
    }
    const library::ScanResult &result = m_scan->result();
    if (!result.ok()) {
        offer(tr("The music folder %1 could not be read: %2")
                  .arg(QDir::toNativeSeparators(m_scan->folder()), result.error));
        return;
    }
    // A scan quicker than the first tick would leave "Looking for songs…"
    // standing while the welcome page waits: it says what it found. The
    // library's read that follows blocks the loop, so it is drawn now.
    m_changeNote = changeText(result.counts);
    m_statusField.setText(m_changeNote.isEmpty() ? foundText(result.counts) : m_changeNote);
    m_statusField.repaint();
    emit libraryFileReady(result.libraryFile, m_scan->folder());
}

void LibrarySource::importLibrary(const QString &file)
{
    if (m_sheet)
        m_sheet->hide();
    const std::optional<library::PlayerLibrary> library = library::playerLibraryAt(file);
    m_statusField.setText(library
                              ? tr("Reading the %1 library…").arg(library::nameOf(library->player))
                              : tr("Reading the library…"));
    // No cancel: an import is over in a second or two.
    showWork(false);
    m_import->start(file);
}

void LibrarySource::importFinished()
{
    hideWork();
    const library::ImportResult &result = m_import->result();
    if (!result.ok()) {
        offer(tr("The library %1 could not be read: %2")
                  .arg(QDir::toNativeSeparators(m_import->file()), result.error));
        return;
    }
    m_leftOutNote = PlayerLibraryImport::leftOutText(result);
    // The program's file is the choice kept for the next run.
    emit libraryFileReady(result.libraryFile, result.source);
}

void LibrarySource::offer(const QString &problem)
{
    m_statusField.setText({});
    m_sheet->offer(problem);
}
