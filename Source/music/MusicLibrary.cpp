/*
 * Takes the player's music library from a chosen source to the playlists in hand. A source goes to
 * LibrarySource, which answers later with libraryFileReady; readLibraryFile() then loads the file,
 * replaces the place and the playlists, starts the check of the track files and emits
 * libraryRead(). Whether a library is already in hand decides how a failure or a cancelled scan
 * ends. installControls() must come before read(), open() and isScanning(), which use the source
 * without a test.
 */
#include "Source/music/MusicLibrary.h"

#include "Source/music/LibrarySource.h"
#include "Source/music/MusicLibraryLoader.h"
#include "Source/music/PlaylistStatusLine.h"
#include "Source/startup/GamePreferences.h"

#include "library/FolderScan.h"
#include "platform/Clock.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>

#include <algorithm>
#include <optional>

namespace {

// The welcome page stays up at least this long from the start of the read.
constexpr double kMinimumWelcomeTime = 5.0;

} // namespace

MusicLibrary::MusicLibrary(QObject *parent) : QObject(parent)
{
    connect(&m_trackFiles, &TrackFileCheck::finished, this, &MusicLibrary::trackFileCheckFinished);
}

MusicLibrary::~MusicLibrary() = default;

void MusicLibrary::installControls(QWidget *welcome, QLabel &statusField, QFormLayout *settingsForm,
                                   QWidget *playlistPopup)
{
    m_statusField = &statusField;
    m_source = new LibrarySource(welcome, statusField, this);
    // The clock starts again once a source is chosen, so the time the player spent choosing does
    // not count towards the welcome page's five seconds.
    connect(m_source, &LibrarySource::sourceChosen, this,
            [this] { m_readStartedAt = platform::clock().now(); });
    connect(m_source, &LibrarySource::libraryFileReady, this, &MusicLibrary::readLibraryFile);
    connect(m_source, &LibrarySource::scanCancelled, this, &MusicLibrary::scanCancelled);
    // Without a form m_statusLine stays null; showLeftOutNote() and showPlaylistStatus() test for
    // that.
    if (settingsForm) {
        m_statusLine = new PlaylistStatusLine(*settingsForm, playlistPopup, this);
        connect(m_statusLine, &PlaylistStatusLine::locateChosen, this, &MusicLibrary::locateChosen);
        connect(m_statusLine, &PlaylistStatusLine::playableShown, this,
                &MusicLibrary::chosenPlaylistPlayable);
    }
}

void MusicLibrary::showReading()
{
    m_readStartedAt = platform::clock().now();
    m_statusField->setText(tr("Reading iTunes Music Library"));
}

void MusicLibrary::read()
{
    showReading();
    // The read blocks the event loop: draw the status line now, or it would
    // only appear once the read is over.
    m_statusField->repaint();
    const QString source = MusicLibraryLoader::findLibrarySource();
    if (source.isEmpty())
        m_source->offer({});
    else
        m_source->open(source);
}

void MusicLibrary::open(const QString &source)
{
    showReading();
    m_source->open(source);
}

bool MusicLibrary::isScanning() const
{
    return m_source->isScanning();
}

QString MusicLibrary::folderChangeNote() const
{
    return m_source ? m_source->changeNote() : QString();
}

double MusicLibrary::welcomeTimeLeft() const
{
    // A read begun at 100.0 leaves 3.0 seconds at 102.0; at 107.0 the difference is -2.0 and the
    // answer is held at 0.
    return std::max(0.0, kMinimumWelcomeTime - (platform::clock().now() - m_readStartedAt));
}

void MusicLibrary::readLibraryFile(const QString &path, const QString &source)
{
    if (m_loaded) {
        // A new choice that cannot be read leaves the library in hand.
        std::optional<MusicLibraryLoader::Library> library =
            MusicLibraryLoader::loadChoice(path, source);
        if (!library) {
            emit earlierLibraryKept();
            return;
        }
        // Emitted while the old playlists still stand, so that listeners can drop what they got
        // from currentPlaylist(): those pointers lead into m_playlists and dangle after the
        // clear().
        emit aboutToReplace();
        m_playlists.clear();
        showLeftOutNote();
        m_place = std::move(library->place);
        m_playlists = std::move(library->playlists);
        // Started last, since the check is given m_place, which must be the new library's by then.
        m_trackFiles.start(std::move(library->tracks), m_place);
    } else {
        m_playlists.clear();
        // There is no failure to test here: load() ends the program itself when the first library
        // cannot be read.
        MusicLibraryLoader::Library library = MusicLibraryLoader::load(path, source);
        showLeftOutNote();
        m_place = std::move(library.place);
        m_playlists = std::move(library.playlists);
        m_trackFiles.start(std::move(library.tracks), m_place);
    }
    m_loaded = true;
    // A copy, which forgetChangeNote() can clear without touching the source. It is set before
    // libraryRead(), so a listener that shows the status line already gets the new note.
    m_changeNote = folderChangeNote();
    emit libraryRead();
}

void MusicLibrary::showLeftOutNote()
{
    if (m_statusLine)
        m_statusLine->setLibraryNote(m_source->leftOutNote());
}

void MusicLibrary::scanCancelled(const QString &folder)
{
    // Back to the library in hand; at start-up, to the folder's earlier
    // library, which the stored preference already names; else the choice.
    if (m_loaded) {
        emit earlierLibraryKept();
        return;
    }
    const QString earlier = library::libraryFileForFolder(folder);
    if (QFileInfo::exists(earlier)) {
        // Only the text is set, not showReading(): the welcome time goes on from the start it had.
        m_statusField->setText(tr("Reading iTunes Music Library"));
        // The folder goes along as the source, so load() stores the folder for the next run and
        // not the library file made from it.
        readLibraryFile(earlier, folder);
        return;
    }
    m_source->offer({});
}

const Playlist *MusicLibrary::currentPlaylist() const
{
    // Compared in 64 bits: ids 2 and 4294967298 are two playlists.
    const std::int64_t selected = GamePreferences::selectedPlaylistIDValue();
    for (const Playlist &playlist : m_playlists) {
        // A playlist without an id matches a stored 0, and the first match wins. The pointer holds
        // until m_playlists is next replaced.
        if (playlist.playlistID().value_or(0) == selected)
            return &playlist;
    }
    return nullptr;
}

void MusicLibrary::showPlaylistStatus()
{
    if (m_statusLine)
        m_statusLine->show(currentPlaylist(), m_trackFiles, m_place, m_changeNote);
}

bool MusicLibrary::locateMusicFolder()
{
    if (!PlaylistStatusLine::locateMusicFolder(m_place, m_trackFiles))
        return false;
    showPlaylistStatus();
    return true;
}
