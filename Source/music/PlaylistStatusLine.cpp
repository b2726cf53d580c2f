#include "Source/music/PlaylistStatusLine.h"

#include "Source/music/PlaylistStatus.h"
#include "Source/music/TrackFileCheck.h"
#include "Source/startup/GamePreferences.h"

#include "platform/Application.h"
#include "platform/OpenPanel.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

PlaylistStatusLine::PlaylistStatusLine(QFormLayout &form, QWidget *chooser, QObject *parent)
    : QObject(parent)
{
    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    m_field = new QLabel;
    m_field->setObjectName(QStringLiteral("playlistStatusField"));
    m_field->setWordWrap(true);
    m_field->setMaximumWidth(420);
    rowLayout->addWidget(m_field, 1);
    auto *locate = new QPushButton(tr("Locate Music Folder…"));
    locate->setObjectName(QStringLiteral("locateMusicFolderButton"));
    locate->hide();
    rowLayout->addWidget(locate, 0, Qt::AlignTop);
    m_locateButton = locate;
    connect(locate, &QPushButton::clicked, this, &PlaylistStatusLine::locateChosen);
    int row0 = 0;
    QFormLayout::ItemRole role;
    form.getWidgetPosition(chooser, &row0, &role);
    form.insertRow(row0 + 1, QString(), row);
}

QString PlaylistStatusLine::expectedMusicFolder(const platform::LibraryPlace &place,
                                                const TrackFileCheck &files)
{
    const QString musicFolder = platform::decodedPathForLocation(place.musicFolder);
    return musicFolder.isEmpty() ? files.missingFolder() : musicFolder;
}

void PlaylistStatusLine::show(const Playlist *playlist, const TrackFileCheck &files,
                              const platform::LibraryPlace &place)
{
    const PlaylistFileCounts counts =
        playlist ? files.countsFor(*playlist, GamePreferences::minimumTrackSeconds())
                 : PlaylistFileCounts{};
    const PlaylistStatus::Line line = PlaylistStatus::lineFor(playlist, counts, files.isFinished(),
                                                              expectedMusicFolder(place, files));
    m_field->setText(line.text);
    m_locateButton->setVisible(line.filesMissing);
}

bool PlaylistStatusLine::locateMusicFolder(platform::LibraryPlace &place, TrackFileCheck &files)
{
    platform::OpenPanel panel;
    panel.setAllowsMultipleSelection(false);
    panel.setCanChooseDirectories(true);
    panel.setCanChooseFiles(false);
    panel.setPrompt(tr("Choose"));
    panel.setTitle(tr("Where does the music of this library lie now?"));
    panel.beginSheet(QDir::homePath(), {}, {}, platform::mainWindow());
    if (panel.runModal() != 1 || panel.filenames().isEmpty())
        return false;
    // Kept for this library: the next run looks there first, too.
    const GamePreferences::LocatedFolder located{panel.filenames().first(),
                                                 expectedMusicFolder(place, files)};
    GamePreferences::setLocatedMusicFolder(place.libraryFile, located);
    place.locatedMusicFolder = located.folder;
    place.locatedReplaces = located.replaces;
    files.recheckMissing(place);
    return true;
}
