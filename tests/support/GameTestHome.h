#pragma once
// The surroundings a test of the game's controllers runs in: a temporary
// HOME with the standard preferences inside it, so no test reads or writes
// the real user's, and the panels' records picked by kind.

#include "Source/AppController.h"
#include "Source/halloffame/HallOfFameController.h"

#include "platform/PanelResponder.h"
#include "platform/UserDefaults.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <vector>

// Points HOME, the data folder (the statistics, the music folders' libraries)
// and the standard preferences into a fresh folder for its life; at its end
// the hall of fame's shared instance is dropped and all are put back. Check
// isValid() before relying on the folder.
class GameTestHome
{
public:
    GameTestHome()
        : m_savedHome(qgetenv("HOME")), m_savedDataHome(qgetenv("XDG_DATA_HOME")),
          m_hadDataHome(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("HOME", QFile::encodeName(m_folder.path()));
        qputenv("XDG_DATA_HOME",
                QFile::encodeName(m_folder.filePath(QStringLiteral(".local/share"))));
        platform::UserDefaults::setStandardUserDefaultsPath(
            m_folder.filePath(QStringLiteral("Preferences.plist")));
    }
    ~GameTestHome()
    {
        HallOfFameController::resetSharedInstance();
        platform::UserDefaults::setStandardUserDefaultsPath({});
        qputenv("HOME", m_savedHome);
        if (m_hadDataHome)
            qputenv("XDG_DATA_HOME", m_savedDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    GameTestHome(const GameTestHome &) = delete;
    GameTestHome &operator=(const GameTestHome &) = delete;

    bool isValid() const { return m_folder.isValid(); }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString &relative) const { return m_folder.filePath(relative); }

    // A fresh hall of fame and the game's shipped defaults, over which a test
    // stores the values it needs.
    static void installGameDefaults()
    {
        HallOfFameController::resetSharedInstance();
        AppController::initialize();
    }

private:
    QTemporaryDir m_folder;
    QByteArray m_savedHome;
    QByteArray m_savedDataHome;
    bool m_hadDataHome;
};

// The panels `responder` was shown that are of `kind`, in the order shown.
inline std::vector<platform::PanelRecord> shownPanels(const platform::PanelResponder &responder,
                                                      platform::PanelRecord::Kind kind)
{
    std::vector<platform::PanelRecord> result;
    for (const platform::PanelRecord &record : responder.shown())
        if (record.kind == kind)
            result.push_back(record);
    return result;
}
