#pragma once

#include "Source/music/Playlist.h"

#include "platform/TrackLocation.h"

#include <QObject>
#include <QString>

class QAbstractButton;
class QFormLayout;
class QLabel;
class QWidget;
class TrackFileCheck;

// The line under the playlist chooser (PlaylistStatus's text) and, while
// files of the chosen playlist are missing, "Locate Music Folder…" beside it.
class PlaylistStatusLine : public QObject
{
    Q_OBJECT

public:
    // Puts the row under `chooser` in `form`; the row belongs to the form's
    // widget.
    PlaylistStatusLine(QFormLayout &form, QWidget *chooser, QObject *parent);

    // Shows what `playlist` (null: none chosen) can play, as far as `files`
    // knows, and under it the library's note.
    // `change` (what a rescan found changed, or empty) comes first.
    void show(const Playlist *playlist, const TrackFileCheck &files,
              const platform::LibraryPlace &place, const QString &change = {});
    // What the library in hand left out when it was made (an import's
    // LibrarySource::leftOutNote); empty for none.
    void setLibraryNote(const QString &note) { m_libraryNote = note; }

    // The open panel for the folder where the music of the library at
    // `place` now lies. The choice is kept for that library, so the next
    // run looks there first too, and `files` looks again for the missing
    // ones. False when the player cancels.
    static bool locateMusicFolder(platform::LibraryPlace &place, TrackFileCheck &files);

signals:
    void locateChosen(); // "Locate Music Folder…" was pressed
    // Whether the playlist shown last can start a quiz, after each show().
    void playableShown(bool playable);

private:
    // Where the library expects its music: its "Music Folder", else the
    // common folder of its missing tracks.
    static QString expectedMusicFolder(const platform::LibraryPlace &place,
                                       const TrackFileCheck &files);

    QString m_libraryNote;
    QLabel *m_field = nullptr;
    QAbstractButton *m_locateButton = nullptr;
};
