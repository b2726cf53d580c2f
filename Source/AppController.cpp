#include "AppController.h"

#include "GamePreferences.h"
#include "GameSelector.h"
#include "LEDBar.h"
#include "MainInterface.h"

#include "media/Movie.h"
#include "platform/Alerts.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/DelayedMessage.h"
#include "platform/Documents.h"
#include "platform/Localization.h"
#include "platform/OpenPanel.h"
#include "platform/Sheets.h"
#include "platform/UserDefaults.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPersistentModelIndex>
#include <QStackedWidget>
#include <QStandardItemModel>

#include <algorithm>
#include <new>

namespace {

// The welcome page stays up at least this long from the start of the read.
constexpr double kMinimumWelcomeTime = 5.0;

const QString kLibraryFileName = QStringLiteral("iTunes Music Library.xml");

// `stringByStandardizingPath`: a leading tilde becomes the home folder, and
// the result is absolute and clean.
QString standardizedPath(const QString &path)
{
    QString expanded = path;
    if (expanded == u'~' || expanded.startsWith(QStringLiteral("~/")))
        expanded.replace(0, 1, QDir::homePath());
    return QDir::cleanPath(QFileInfo(expanded).absoluteFilePath());
}

QString musicLibraryPath()
{
    return standardizedPath(QStringLiteral("~/Music/iTunes/") + kLibraryFileName);
}

QString documentsLibraryPath()
{
    return standardizedPath(QStringLiteral("~/Documents/iTunes/") + kLibraryFileName);
}

// The represented object of a pop-up item: a number as read from the
// library, or nothing.
QVariant playlistIDObject(const plist::Value &value)
{
    if (value.isInteger())
        return QVariant(qlonglong(value.integer()));
    if (value.isReal())
        return QVariant(value.real());
    return {};
}

bool isIntegral(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Equality of two numbers, as numbers: 7 equals 7.0; a text never equals a
// number, and nothing equals nothing.
bool sameNumber(const QVariant &a, const QVariant &b)
{
    if (isIntegral(a) && isIntegral(b))
        return a.toLongLong() == b.toLongLong();
    const bool aNumber = isIntegral(a) || a.typeId() == QMetaType::Double || a.typeId() == QMetaType::Float;
    const bool bNumber = isIntegral(b) || b.typeId() == QMetaType::Double || b.typeId() == QMetaType::Float;
    return aNumber && bNumber && a.toDouble() == b.toDouble();
}

// The value of an information key, when present and not empty.
QVariant presentValue(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return {};
    return value;
}

// Sets an outlet to the object of that name and type below `root`. A name
// the interface files lack is a fault of those files: say so at once rather
// than crash later far from the cause.
template<typename Object>
void connectOutlet(const QObject &root, Object *&outlet, const char *name)
{
    outlet = root.findChild<Object *>(QLatin1String(name));
    if (!outlet)
        qWarning("The interface has no outlet \"%s\" of the expected class", name);
}

} // namespace

AppController::AppController(QObject *parent) : QObject(parent) {}

AppController::~AppController() = default;

// ---------------------------------------------------------------------------
// Start-up and settings

void AppController::initialize(const platform::Bundle &bundle)
{
    // Without the resource every key reads as missing, and the accessors of
    // GamePreferences then answer the built-in defaults.
    GamePreferences::registerDefaultsFromBundle(bundle);
}

void AppController::initialize()
{
    initialize(platform::Bundle::mainBundle());
}

void AppController::connectOutlets(QMainWindow &window, QDialog &aboutPanel, QDialog &namePanel)
{
    mainWindow = &window;
    connectOutlet(window, questionField, "questionField");
    connectOutlet(window, movieView, "movieView");
    connectOutlet(window, tabView, "tabView");
    connectOutlet(window, scoreField, "scoreField");
    connectOutlet(window, statsRemaining, "statsRemaining");
    connectOutlet(window, statsCorrect, "statsCorrect");
    connectOutlet(window, statsIncorrect, "statsIncorrect");
    connectOutlet(window, statsUnanswered, "statsUnanswered");
    connectOutlet(window, gameSelector, "gameSelector");
    connectOutlet(window, numberOfQuestions, "numberOfQuestions");
    connectOutlet(window, playlistName, "playlistName");
    connectOutlet(window, countdownBar, "countdownBar");
    connectOutlet(window, countdownCounter, "countdownCounter");
    connectOutlet(window, questionTypeField, "questionTypeField");
    connectOutlet(window, lastSongPlayedField, "lastSongPlayedField");
    connectOutlet(window, playlistPopup, "playlistPopup");
    connectOutlet(window, splashStatusField, "splashStatusField");
    hallOfFamePanel = &namePanel;
    connectOutlet(namePanel, hallOfFameName, "hallOfFameName");
    connectOutlet(window, hallOfFamePlaceMatrix, "hallOfFamePlaceMatrix");
    connectOutlet(window, hallOfFameNameMatrix, "hallOfFameNameMatrix");
    connectOutlet(window, hallOfFameScoreMatrix, "hallOfFameScoreMatrix");
    connectOutlet(window, hallOfFamePlaylist, "hallOfFamePlaylist");
    aboutBoxPanel = &aboutPanel;
    connectOutlet(aboutPanel, aboutBoxVersionNumber, "aboutBoxVersionNumber");
    connectOutlet(aboutPanel, aboutBoxCopyrightNotice, "aboutBoxCopyrightNotice");
}

void AppController::awakeFromNib()
{
    // The raw value: a count the store does not hold (no resource) is
    // replaced below, so the hall of fame always finds one stored.
    const qint64 stored = GamePreferences::store().integerForKey(GamePreferences::numberOfQuestionsKey);
    int index = -1;
    for (int i = 0; i < numberOfQuestions->count(); ++i) {
        if (MainInterface::itemTag(*numberOfQuestions, i) == stored) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        // A count the pop-up does not offer (or none at all) becomes its
        // first item's.
        index = 0;
        GamePreferences::setNumberOfQuestions(MainInterface::itemTag(*numberOfQuestions, 0));
    }
    numberOfQuestions->setCurrentIndex(index);

    // The answer selector follows the pointer.
    mainWindow->setMouseTracking(true);
    platform::selectTabViewItemWithIdentifier(tabView, QStringLiteral("Welcome"));
    recentlyPlayedTracks.clear();
}

void AppController::applicationDidFinishLaunching(QObject *)
{
    _readMusicLibrary();
}

bool AppController::applicationShouldTerminateAfterLastWindowClosed(QObject *) const
{
    return true;
}

const platform::Bundle &AppController::bundle() const
{
    return m_bundle ? *m_bundle : platform::Bundle::mainBundle();
}

void AppController::showHelp(QObject *)
{
    const QString path = bundle().pathForResource(QStringLiteral("TonrixHelp"), QStringLiteral("html"));
    if (!path.isNull())
        platform::openFile(path);
}

QString AppController::aboutBoxVersionText(const QVariant &shortVersion, const QVariant &build)
{
    if (!shortVersion.isValid())
        return QStringLiteral("");
    if (!build.isValid())
        return shortVersion.toString();
    return platform::format(tr("%@ (%@)"), {shortVersion, build});
}

void AppController::showAboutBox(QObject *)
{
    const QVariantMap localizedInfo = bundle().localizedInfoDictionary();
    const QVariantMap info = bundle().infoDictionary();
    const QVariant shortVersion = presentValue(localizedInfo, QStringLiteral("CFBundleShortVersionString"));
    const QVariant build = presentValue(info, QStringLiteral("CFBundleVersion"));
    const QVariant copyright = presentValue(localizedInfo, QStringLiteral("NSHumanReadableCopyright"));

    aboutBoxVersionNumber->setText(aboutBoxVersionText(shortVersion, build));
    aboutBoxCopyrightNotice->setText(copyright.isValid() ? copyright.toString() : QStringLiteral(""));

    platform::beginSheet(aboutBoxPanel, platform::mainWindow(), this, &AppController::sheetDidEnd, nullptr);
    platform::runModalForWindow(aboutBoxPanel);
    platform::orderOut(aboutBoxPanel);
}

void AppController::sheetButtonPressed(QObject *sender)
{
    platform::endSheet(platform::windowOf(sender), platform::tag(sender));
}

void AppController::sheetDidEnd(QWidget *sheet, int returnCode, void *)
{
    platform::endSheet(sheet, returnCode);
}

// ---------------------------------------------------------------------------
// Quiz control

void AppController::setupQuiz(QObject *)
{
    platform::selectTabViewItemWithIdentifier(tabView, QStringLiteral("GameSettings"));
}

void AppController::numberOfQuestionsChanged(QObject *)
{
    GamePreferences::setNumberOfQuestions(MainInterface::itemTag(*numberOfQuestions, numberOfQuestions->currentIndex()));
}

// The quiz itself (start, pause, end, answers, the hall of fame screens)
// arrives with the question cycle; until then these actions do nothing, so
// that the interface's controls stay connected.
void AppController::startQuiz(QObject *) {}
void AppController::pauseGame(QObject *) {}
void AppController::endGame(QObject *) {}
void AppController::answerSelected(QObject *) {}
void AppController::showHallOfFame(QObject *) {}

void AppController::_showCountdown(bool)
{
    const std::int32_t maxPoints = GamePreferences::maxPointsPerQuestion();
    countdownBar->setMaxValue(maxPoints);
    countdownBar->setDoubleValue(0.0);
    countdownCounter->setText(QString::number(maxPoints));
}

// ---------------------------------------------------------------------------
// Library loading

void AppController::_readMusicLibrary()
{
    const double startedAt = platform::clock().now();

    // The read blocks the event loop: draw the status line now, or it would
    // only appear once the read is over.
    splashStatusField->setText(tr("Reading iTunes Music Library"));
    splashStatusField->repaint();

    _loadMusicLibrary();

    _showCountdown(false);
    gameSelector->setTarget(this);
    gameSelector->setAction(QByteArrayLiteral("answerSelected"));
    _setupPlaylistPopup(playlists);
    gameSelector->setEnabled(false);

    const double elapsed = platform::clock().now() - startedAt;
    const double delay = std::max(0.0, kMinimumWelcomeTime - elapsed);
    platform::performSelector(this, &AppController::setupQuiz, static_cast<QObject *>(this), delay);
}

void AppController::_loadMusicLibrary()
{
    QString path = GamePreferences::iTunesMusicLibraryPath();
    if (!path.isEmpty())
        path = standardizedPath(path);

    if (path.isEmpty() || !QFileInfo::exists(path)) {
        const QString musicPath = musicLibraryPath();
        const QString documentsPath = documentsLibraryPath();
        if (QFileInfo::exists(musicPath)) {
            path = musicPath;
        } else if (QFileInfo::exists(documentsPath)) {
            path = documentsPath;
        } else {
            // A cancelled panel leaves the Documents path, where no file
            // exists, and the read below fails.
            path = documentsPath;
            platform::OpenPanel panel;
            panel.setAllowsMultipleSelection(false);
            panel.setCanChooseDirectories(false);
            panel.setPrompt(tr("Choose"));
            panel.setTitle(tr("Please locate your \"iTunes Music Library.xml\" file."));
            panel.beginSheet(QFileInfo(musicPath).absolutePath(), kLibraryFileName,
                             {QStringLiteral("xml")}, platform::mainWindow());
            if (panel.runModal() == 1 && !panel.filenames().isEmpty())
                path = panel.filenames().first();
        }
    }

    plist::ReadResult library = plist::readFile(QFile::encodeName(path).toStdString());
    if (library && !library.document->root().isDict()) {
        library.document.reset();
        library.error = {};
        library.error.message = "the file holds no library: its top level is not a dictionary";
    }
    if (!library) {
        QString message = tr("Tonrix was unable to locate the \"iTunes Music Library.xml\" file.\n"
                             "Tonrix needs this file to collect information needed to run a quiz.");
        // A file that is there but unreadable gets the reason too, so the
        // player is not told to look for a file they can see.
        if (QFileInfo::exists(path)) {
            const std::string &reason = library.error.message;
            const QString detail = library.error.line > 0 ? QString::fromStdString(library.error.toString())
                                                          : QString::fromStdString(reason);
            message += QStringLiteral("\n\n") + QDir::toNativeSeparators(path) + QStringLiteral(":\n") + detail;
        }
        platform::runAlertPanel(tr("iTunes music library not found"), message, tr("Quit"));
        platform::terminate(1);
    }

    // Stored before the playlists are made: the next run goes straight here.
    GamePreferences::setITunesMusicLibraryPath(path);

    playlists.clear();
    try {
        playlists = Playlist::playlistsWithLibrary(library.document);
    } catch (const std::bad_alloc &) {
        playlists.clear();
        platform::runAlertPanel(tr("iTunes music library could not be read"),
                                tr("Tonrix was unable to read the \"iTunes Music Library.xml\" file.\n"
                                   "Tonrix needs this file to collect information about your iTunes music "
                                   "which is needed to run the quiz."),
                                tr("Quit"));
        platform::terminate(1);
    }
}

// ---------------------------------------------------------------------------
// Playlist chooser

QString AppController::titleForPlaylist(const QString &name, std::size_t trackCount)
{
    if (trackCount == 0)
        return platform::format(tr("%@ (empty)"), {name});
    if (trackCount == 1)
        return platform::format(tr("%@ (1 song)"), {name});
    return platform::format(tr("%@ (%d songs)"), {name, qulonglong(trackCount)});
}

void AppController::_setupPlaylistPopup(const std::vector<Playlist> &list)
{
    // Filling the menu stores nothing: only the player's choice, which comes
    // through the pop-up's `activated` signal, reaches playlistChanged().
    playlistPopup->clear();
    auto *model = qobject_cast<QStandardItemModel *>(playlistPopup->model());

    QPersistentModelIndex masterItem;
    for (const Playlist &playlist : list) {
        const QString name = textOfValue(playlist.valueForUndefinedKey("Name"));
        const QVariant playlistID = playlistIDObject(playlist.valueForUndefinedKey("Playlist ID"));
        const plist::Value master = playlist.valueForUndefinedKey("Master");
        const QString title = titleForPlaylist(name, playlist.tracks().size());

        int index = 0;
        if (master.isBoolean() && master.boolean()) {
            playlistPopup->insertItem(0, title);
            masterItem = QPersistentModelIndex(model->index(0, 0));
            // The separator follows the items made so far.
            playlistPopup->insertSeparator(playlistPopup->count());
        } else {
            index = playlistPopup->count();
            playlistPopup->addItem(title);
        }
        // Invalid playlists are listed, so the player sees every playlist,
        // but cannot be chosen.
        model->item(index)->setEnabled(playlist.validPlaylist());
        playlistPopup->setItemData(index, playlistID, Qt::UserRole);
    }

    const QVariant stored = GamePreferences::selectedPlaylistID();
    if (stored.isValid()) {
        for (int i = 0; i < playlistPopup->count(); ++i) {
            if (sameNumber(playlistPopup->itemData(i, Qt::UserRole), stored)) {
                playlistPopup->setCurrentIndex(i);
                return;
            }
        }
    }
    // No choice yet, or a playlist that is gone: the master playlist, and
    // its id becomes the choice. Without a master nothing is selected and
    // the choice is removed.
    playlistPopup->setCurrentIndex(masterItem.isValid() ? masterItem.row() : -1);
    GamePreferences::setSelectedPlaylistID(playlistPopup->currentIndex() >= 0 ? playlistPopup->currentData(Qt::UserRole)
                                                                              : QVariant());
}

void AppController::playlistChanged(QObject *sender)
{
    auto *popup = qobject_cast<QComboBox *>(sender);
    if (!popup)
        return;
    GamePreferences::setSelectedPlaylistID(popup->currentIndex() >= 0 ? popup->currentData(Qt::UserRole) : QVariant());
}

const Playlist *AppController::currentPlaylist() const
{
    const std::int32_t selected = GamePreferences::selectedPlaylistIDValue();
    for (const Playlist &playlist : playlists) {
        if (std::int32_t(playlist.valueForUndefinedKey("Playlist ID").integer()) == selected)
            return &playlist;
    }
    return nullptr;
}
