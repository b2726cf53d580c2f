#pragma once

#include <QCoreApplication>
#include <QString>
#include <QWidget>

#include <atomic>
#include <thread>
#include <vector>

class QLabel;
class QPushButton;

// The sheet the welcome page shows when no library is found: the
// libraries of the player's other music programs that are there and the
// player's music folder (each button names it, with the number of songs in
// it counted on worker threads), a library file or folder of their choice,
// the demo library, or Quit. It only offers; the controller acts on the
// choice.
class LibrarySourceSheet : public QWidget
{
    Q_OBJECT

public:
    explicit LibrarySourceSheet(QWidget *parent = nullptr);
    ~LibrarySourceSheet() override;

    // The XDG music folder, else ~/Music; empty when neither exists.
    static QString musicFolder();

    // Shows the sheet, with `problem` (empty for none) above the choices:
    // why an earlier choice gave no library.
    void offer(const QString &problem = {});

signals:
    // `file`: the other program's library (rhythmdb.xml, its database).
    void playerLibraryChosen(const QString &file);
    void musicFolderChosen(const QString &folder);
    void chooseChosen();
    void demoChosen();
    void quitChosen();

private:
    // One button per program whose library is there.
    struct PlayerOffer
    {
        QString program;
        QString file;
        QPushButton *button = nullptr;
    };

    void countSongs(const QString &folder);
    void showCount(int count);
    void showFolder(const QString &folder);
    void offerPlayerLibraries();
    void countPlayerSongs();
    void showPlayerCount(int generation, std::size_t offer, std::size_t count,
                         const QString &error);
    void stopCounting();

    QLabel *m_problem = nullptr;
    QWidget *m_playerOffers = nullptr; // holds the buttons of the programs' libraries
    std::vector<PlayerOffer> m_offers;
    int m_offersGeneration = 0; // a count of older offers that arrives late is dropped
    QPushButton *m_musicFolderButton = nullptr;
    QString m_folder;
    // The counts' workers read only `m_stopCounting` of this object (and
    // the files they were given) and answer through queued calls; they are
    // joined before the sheet goes, and before the offers change.
    std::thread m_counter;
    std::thread m_playerCounter;
    std::atomic<bool> m_stopCounting{false};
};
