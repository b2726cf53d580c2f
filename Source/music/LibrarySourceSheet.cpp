#include "Source/music/LibrarySourceSheet.h"

#include "library/FolderWalk.h"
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

    m_musicFolderButton = addButton(layout, QString(), "musicFolderButton");
    connect(m_musicFolderButton, &QPushButton::clicked, this,
            [this] { emit musicFolderChosen(m_folder); });
    connect(addButton(layout, tr("Choose a Library File or Music Folder…"), "chooseLibraryButton"),
            &QPushButton::clicked, this, &LibrarySourceSheet::chooseChosen);
    connect(addButton(layout, tr("Play the Demo Library"), "demoLibraryButton"),
            &QPushButton::clicked, this, &LibrarySourceSheet::demoChosen);
    connect(addButton(layout, tr("Quit"), "quitButton"), &QPushButton::clicked, this,
            &LibrarySourceSheet::quitChosen);
    hide();
}

LibrarySourceSheet::~LibrarySourceSheet()
{
    stopCounting();
}

QString LibrarySourceSheet::musicFolder()
{
    // Qt answers the XDG music folder, and ~/Music when none is set up.
    for (const QString &folder : {QStandardPaths::writableLocation(QStandardPaths::MusicLocation),
                                  QDir::homePath() + QStringLiteral("/Music")}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir() &&
            QDir::cleanPath(folder) != QDir::cleanPath(QDir::homePath()))
            return QDir::cleanPath(folder);
    }
    return {};
}

void LibrarySourceSheet::offer(const QString &problem)
{
    m_problem->setText(problem);
    m_problem->setVisible(!problem.isEmpty());
    m_folder = musicFolder();
    m_musicFolderButton->setVisible(!m_folder.isEmpty());
    showFolder(shownPath(m_folder));
    if (!m_folder.isEmpty())
        countSongs(m_folder);
    show();
    (m_folder.isEmpty() ? findChild<QPushButton *>(QStringLiteral("chooseLibraryButton"))
                        : m_musicFolderButton)
        ->setFocus();
}

void LibrarySourceSheet::countSongs(const QString &folder)
{
    stopCounting();
    m_stopCounting = false;
    m_counter = std::thread([this, folder] {
        const library::FolderContents contents =
            library::walkFolder(platform::bytesOfFileName(folder), &m_stopCounting);
        const int count = int(contents.audio.size());
        if (!m_stopCounting)
            QMetaObject::invokeMethod(
                this, [this, count] { showCount(count); }, Qt::QueuedConnection);
    });
}

void LibrarySourceSheet::showCount(int count)
{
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
    m_stopCounting = true;
    if (m_counter.joinable())
        m_counter.join();
}
