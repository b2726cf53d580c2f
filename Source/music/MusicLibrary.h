#pragma once

#include "Source/music/Playlist.h"
#include "Source/music/TrackFileCheck.h"

#include "platform/TrackLocation.h"

#include <QObject>
#include <QString>

#include <vector>

class LibrarySource;
class PlaylistStatusLine;
class QFormLayout;
class QLabel;
class QWidget;

// The player's music library as the game holds it: its playlists, where it
// lies, which of its files exist, and the line under the chooser that says
// what the chosen playlist can play. It reads the library at start-up (the
// stored or found one, else the player's choice on the welcome page), and
// another one the player chooses later; a choice that fails keeps the
// library in hand. The welcome page's status line tells what is being read.
class MusicLibrary : public QObject
{
    Q_OBJECT

public:
    explicit MusicLibrary(QObject *parent);
    ~MusicLibrary() override;

    // Once, before the first read: the source's controls go on the welcome
    // page `welcome` under `statusField`, the chooser's status line into
    // `settingsForm` under `playlistPopup`; without a page or a form there
    // are none.
    void installControls(QWidget *welcome, QLabel &statusField, QFormLayout *settingsForm,
                         QWidget *playlistPopup);

    // Start-up: shows that the library is being read and reads it.
    void read();
    // Reads `source`, a library file or a music folder the player chose, in
    // place of the library in hand.
    void open(const QString &source);
    bool isScanning() const;

    const std::vector<Playlist> &playlists() const { return m_playlists; }
    // The chosen playlist: the first whose "Playlist ID" equals the stored
    // SelectedPlaylistID (absent counts as 0), or null.
    const Playlist *currentPlaylist() const;
    // Which tracks' files exist: checked on worker threads right after the
    // library is read.
    const TrackFileCheck &trackFiles() const { return m_trackFiles; }
    TrackFileCheck &trackFiles() { return m_trackFiles; }

    // How long the welcome page must still stand: five seconds from the
    // start of the read.
    double welcomeTimeLeft() const;

    // What the rescan of the music folder behind the library in hand changed
    // against its earlier scan ("12 new songs, 3 songs gone, 1 song
    // changed"), for the chooser's status line to tell once; empty for a
    // library file, a first scan and an unchanged folder.
    QString folderChangeNote() const;
    // The line under the chooser tells the change until the player has
    // seen it: a playlist chosen or a quiz begun.
    void forgetChangeNote() { m_changeNote.clear(); }

    // The line under the chooser for the chosen playlist.
    void showPlaylistStatus();
    // "Locate Music Folder…": where the missing files of the library now
    // lie; false when the player cancels.
    bool locateMusicFolder();

signals:
    // A library the player chose is about to replace the one in hand:
    // nothing of the old one may be kept past this.
    void aboutToReplace();
    // `playlists()` holds a library, the first or a new one.
    void libraryRead();
    // A choice failed or was cancelled; the library in hand stays.
    void earlierLibraryKept();
    // The check of the track files has judged every track.
    void trackFileCheckFinished();
    // The player pressed "Locate Music Folder…" under the chooser.
    void locateChosen();
    // Whether the chosen playlist can start a quiz, each time its line shows.
    void chosenPlaylistPlayable(bool playable);

private:
    void showReading();
    // Reads the library file `path` that came from `source`.
    void readLibraryFile(const QString &path, const QString &source);
    // Under the chooser: what the import of the library in hand left out.
    void showLeftOutNote();
    // The player cancelled the scan of `folder`.
    void scanCancelled(const QString &folder);

    QLabel *m_statusField = nullptr;            // on the welcome page
    LibrarySource *m_source = nullptr;          // a child of this object
    PlaylistStatusLine *m_statusLine = nullptr; // a child of this object
    double m_readStartedAt = 0.0;
    bool m_loaded = false; // a library is in hand
    // The library's playlists in library order; they hold the library tree.
    std::vector<Playlist> m_playlists;
    // Where the library lies and the music folder it names, for finding
    // tracks whose files were moved with it.
    platform::LibraryPlace m_place;
    TrackFileCheck m_trackFiles;
    QString m_changeNote;
};
