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

#include <algorithm>

PlaylistStatusLine::PlaylistStatusLine(QFormLayout &form, QWidget *chooser, QObject *parent)
    : QObject(parent)
{
    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    m_field = new QLabel;
    m_field->setObjectName(QStringLiteral("playlistStatusField"));
    m_field->setWordWrap(true);
    m_field->setAlignment(Qt::AlignLeft | Qt::AlignTop);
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
    // A copied library's "Music Folder" may not be where its tracks' own
    // locations point (a renamed folder): the folder they share is the one
    // to look for.
    const QString stated = platform::decodedPathForLocation(place.musicFolder);
    const QString shared = files.missingFolder();
    if (stated.isEmpty())
        return shared;
    const QString statedFolder = stated.endsWith(u'/') ? stated : stated + u'/';
    return shared.isEmpty() || (shared + u'/').startsWith(statedFolder) ? stated : shared;
}

void PlaylistStatusLine::show(const Playlist *playlist, const TrackFileCheck &files,
                              const platform::LibraryPlace &place, const QString &change)
{
    const QuestionMix mix = GamePreferences::questionMix();
    // One kind alone asks only the songs that have it.
    std::function<bool(const Track &)> askable;
    if (const std::optional<QuestionType> only = onlyKindOf(mix))
        askable = [type = *only](const Track &track) {
            return QuestionKind::trackAllows(track, type);
        };
    const PlaylistFileCounts counts =
        playlist ? files.countsFor(*playlist, GamePreferences::minimumTrackSeconds(), askable)
                 : PlaylistFileCounts{};
    const PlaylistStatus::Line line = PlaylistStatus::lineFor(
        playlist, counts, files.isFinished(), expectedMusicFolder(place, files), mix);
    QString text =
        change.isEmpty() ? line.text : tr("%1 since the last scan.").arg(change) + u' ' + line.text;
    if (!place.locatedMusicFolder.isEmpty() && counts.playable > 0)
        text += u' ' + tr("The music was found in %1.")
                           .arg(QDir::toNativeSeparators(place.locatedMusicFolder));
    if (!m_libraryNote.isEmpty())
        text += u'\n' + m_libraryNote;
    m_field->setText(text);
    m_locateButton->setVisible(line.filesMissing);
    emit playableShown(line.playable);
    // A wrapped label in a form row is not given the height of its lines
    // once the page has its size: ask for it, at the width the row allows.
    m_field->ensurePolished(); // the style sheet's font
    const int width = std::min(m_field->maximumWidth(), std::max(m_field->width(), 320));
    QWidget *row = m_field->parentWidget();
    row->setMinimumHeight(m_field->heightForWidth(width));
    // At once, so the rows below never stand over the line's last words.
    if (QWidget *page = row->parentWidget(); page && page->layout())
        page->layout()->activate();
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
