/*
 * Builds a column of choice buttons and reports each click as a signal, without acting on it.
 * offer() stops the running counts, rebuilds the program buttons, looks up the music folder again
 * and starts new counts. The counting threads touch no widget: they post their numbers to the
 * event loop, where showCount() and showPlayerCount() rewrite the button texts. Both threads watch
 * the same stop flag, so stopping one stops the other.
 */
#include "Source/music/LibrarySourceSheet.h"

#include "library/FolderWalk.h"
#include "library/importers/PlayerImport.h"
#include "library/importers/PlayerLibrary.h"
#include "platform/FileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// As wide as the sheet, one above the other.
QPushButton *addButton(QVBoxLayout *layout, const QString &text, const char *name)
{
    // Made without a parent: addWidget() gives it to the widget the layout sits on, which then
    // owns it.
    auto *button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    layout->addWidget(button);
    return button;
}

QLabel *addDetail(QVBoxLayout *layout, const char *name)
{
    auto *label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return label;
}

// The home folder spelled "~", as the player knows it.
QString shownPath(const QString &path)
{
    const QString home = QDir::homePath();
    // The added slash keeps a sibling folder out: with the home /home/me, /home/me/Music becomes
    // ~/Music, while /home/me2/Music stays whole.
    if (path == home || path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return QDir::toNativeSeparators(path);
}

} // namespace

LibrarySourceSheet::LibrarySourceSheet(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("librarySourceSheet"));
    // As wide as its longest line, never squeezed: the page's spaces give
    // way first. No line wraps, so the height is known from the width.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);

    // Whatever the player's music is: no word of one program's library as
    // if it were the only way in.
    auto *title = new QLabel(tr("Which music shall Tonrix play?"));
    title->setObjectName(QStringLiteral("librarySourceTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto *kinds = new QLabel(tr("Your music folder, or a library file from iTunes or Music."));
    kinds->setObjectName(QStringLiteral("librarySourceKinds"));
    kinds->setAlignment(Qt::AlignCenter);
    layout->addWidget(kinds);
    m_problem = addDetail(layout, "librarySourceProblem");
    m_problem->hide();
    // The libraries of the player's other programs come first: they know
    // the player's playlists, ratings and plays.
    m_playerOffers = new QWidget;
    m_playerOffers->setObjectName(QStringLiteral("playerLibraryOffers"));
    auto *offers = new QVBoxLayout(m_playerOffers);
    offers->setContentsMargins(0, 0, 0, 0);
    offers->setSpacing(8);
    layout->addWidget(m_playerOffers);

    // Without text until offer() knows the folder.
    m_musicFolderButton = addButton(layout, QString(), "musicFolderButton");
    // m_folder is read at the click, so this one connection serves every later offer().
    connect(m_musicFolderButton, &QPushButton::clicked, this,
            [this] { emit musicFolderChosen(m_folder); });
    connect(addButton(layout, tr("Choose a Library File or Music Folder…"), "chooseLibraryButton"),
            &QPushButton::clicked, this, &LibrarySourceSheet::chooseChosen);
    connect(addButton(layout, tr("Play the Demo Library"), "demoLibraryButton"),
            &QPushButton::clicked, this, &LibrarySourceSheet::demoChosen);
    connect(addButton(layout, tr("Quit"), "quitButton"), &QPushButton::clicked, this,
            &LibrarySourceSheet::quitChosen);
    // An explicit hide keeps the sheet out of sight when its page is shown; offer() brings it up.
    hide();
}

LibrarySourceSheet::~LibrarySourceSheet()
{
    // Destroying a std::thread that is still joinable ends the program, so both are joined while
    // the members exist.
    stopCounting();
}

QString LibrarySourceSheet::musicFolder()
{
    // Qt answers the XDG music folder, and ~/Music when none is set up.
    for (const QString &folder : {QStandardPaths::writableLocation(QStandardPaths::MusicLocation),
                                  QDir::homePath() + QStringLiteral("/Music")}) {
        // The home folder itself is turned down, or the count would walk all of it. cleanPath() on
        // both sides makes /home/me/ and /home/me compare equal.
        if (!folder.isEmpty() && QFileInfo(folder).isDir() &&
            QDir::cleanPath(folder) != QDir::cleanPath(QDir::homePath()))
            return QDir::cleanPath(folder);
    }
    return {};
}

void LibrarySourceSheet::offer(const QString &problem)
{
    // Has to come first: assigning to a joinable std::thread ends the program, and
    // countPlayerSongs() assigns m_playerCounter without a join of its own.
    stopCounting();
    m_problem->setText(problem);
    m_problem->setVisible(!problem.isEmpty());
    offerPlayerLibraries();
    m_folder = musicFolder();
    m_musicFolderButton->setVisible(!m_folder.isEmpty());
    // Only the path for now; the number follows from showCount().
    showFolder(shownPath(m_folder));
    if (!m_folder.isEmpty())
        countSongs(m_folder);
    show();
    // The focus goes to the topmost choice: a program's library, else the music folder, else the
    // chooser, which is never hidden.
    QPushButton *first = !m_offers.empty() ? m_offers.front().button
                         : m_folder.isEmpty()
                             ? findChild<QPushButton *>(QStringLiteral("chooseLibraryButton"))
                             : m_musicFolderButton;
    first->setFocus();
}

void LibrarySourceSheet::offerPlayerLibraries()
{
    // Deleting a button also takes it out of the layout and drops its connection, so repeated
    // offers do not pile up.
    for (PlayerOffer &offer : m_offers)
        delete offer.button;
    m_offers.clear();
    // A count posted before the old worker was joined may still be queued; it carries the old
    // number.
    ++m_offersGeneration;
    auto *layout = static_cast<QVBoxLayout *>(m_playerOffers->layout());
    for (const library::PlayerLibrary &library : library::installedPlayerLibraries()) {
        const QString program = library::nameOf(library.player);
        PlayerOffer offer{program, library.file, nullptr};
        // The library's file and its count are part of the button, as the
        // music folder's are.
        offer.button = addButton(
            layout, tr("Play My %1 Library").arg(program) + u'\n' + shownPath(library.file),
            (program.toLower() + QStringLiteral("LibraryButton")).toLatin1().constData());
        // The handler keeps its own copy of the file, as `offer` ends with this turn of the loop.
        connect(offer.button, &QPushButton::clicked, this,
                [this, file = library.file] { emit playerLibraryChosen(file); });
        m_offers.push_back(offer);
    }
    m_playerOffers->setVisible(!m_offers.empty());
    if (!m_offers.empty())
        countPlayerSongs();
}

void LibrarySourceSheet::countPlayerSongs()
{
    // Copied in the order of m_offers, so that a file's index is also its offer's index when the
    // count comes back.
    QStringList files;
    for (const PlayerOffer &offer : m_offers)
        files.append(offer.file);
    m_playerCounter = std::thread([this, files, generation = m_offersGeneration] {
        for (qsizetype i = 0; i < files.size() && !m_stopCounting; ++i) {
            // This call takes no stop flag, so a join waits for the library being counted; the
            // flag is looked at before and after it.
            const library::PlayerLibraryCount count = library::countPlayerLibrarySongs(files[i]);
            if (m_stopCounting)
                return;
            // Posted library by library, so one that is done shows its number while the next is
            // still read. Qt drops the call if the sheet is destroyed before it runs.
            QMetaObject::invokeMethod(
                this,
                [this, generation, i, count] {
                    showPlayerCount(generation, std::size_t(i), count.songs, count.error);
                },
                Qt::QueuedConnection);
        }
    });
}

void LibrarySourceSheet::showPlayerCount(int generation, std::size_t offer, std::size_t count,
                                         const QString &error)
{
    // The same index may mean another program after a rebuild, so the generation is compared as
    // well as the range.
    if (generation != m_offersGeneration || offer >= m_offers.size())
        return;
    const PlayerOffer &shown = m_offers[offer];
    // Nothing to play: offered still, so the player sees why not; the
    // reason is told when the player chooses the file.
    shown.button->setEnabled(count > 0);
    // An error is tested before the number, so an unreadable library is not shown as one without
    // songs.
    const QString first =
        !error.isEmpty() ? tr("Play My %1 Library (cannot be read)").arg(shown.program)
        : count == 0     ? tr("Play My %1 Library (no songs found)").arg(shown.program)
        : count == 1     ? tr("Play My %1 Library (1 song)").arg(shown.program)
                         : tr("Play My %1 Library (%2 songs)")
                           .arg(shown.program, QLocale().toString(qulonglong(count)));
    // Two lines: with 1200 songs, the program's name and "1,200 songs" in an English locale, above
    // the path.
    shown.button->setText(first + u'\n' + shownPath(shown.file));
}

void LibrarySourceSheet::countSongs(const QString &folder)
{
    // No stop is asked for here: a count still running would be waited out. After stopCounting()
    // there is none.
    if (m_counter.joinable())
        m_counter.join();
    // Cleared before the thread begins, since a worker that finds the flag set posts nothing.
    m_stopCounting = false;
    m_counter = std::thread([this, folder] {
        const library::FolderContents contents =
            library::walkFolder(platform::bytesOfFileName(folder), &m_stopCounting);
        const int count = int(contents.audio.size());
        // A stopped walk may have met only part of the folder, so its number is not shown.
        if (!m_stopCounting)
            QMetaObject::invokeMethod(
                this, [this, count] { showCount(count); }, Qt::QueuedConnection);
    });
}

void LibrarySourceSheet::showCount(int count)
{
    // Each text is built from m_folder anew, so the count takes the plain path's place: "~/Music
    // (1 song)". Unlike a program's button, this one stays enabled at 0.
    if (count == 0)
        showFolder(tr("%1 (no songs found)").arg(shownPath(m_folder)));
    else if (count == 1)
        showFolder(tr("%1 (1 song)").arg(shownPath(m_folder)));
    else
        showFolder(tr("%1 (%2 songs)").arg(shownPath(m_folder), QLocale().toString(count)));
}

void LibrarySourceSheet::showFolder(const QString &folder)
{
    // The folder and its count are part of the button that plays it.
    m_musicFolderButton->setText(tr("Play My Music Folder") + u'\n' + folder);
}

void LibrarySourceSheet::stopCounting()
{
    // Set before either join, so both workers wind down at the same time while the caller waits.
    m_stopCounting = true;
    if (m_counter.joinable())
        m_counter.join();
    if (m_playerCounter.joinable())
        m_playerCounter.join();
    // Cleared only after both joins; any earlier, a worker could miss the stop and count on.
    m_stopCounting = false;
}
