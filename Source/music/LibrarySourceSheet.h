#pragma once

#include <QCoreApplication>
#include <QString>
#include <QWidget>

#include <atomic>
#include <thread>

class QLabel;
class QPushButton;

// The sheet the welcome page shows when no library is found: the player's
// music folder (its button names it, with the number of songs in it
// counted on a worker thread), a library file or folder of their choice,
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
    void musicFolderChosen(const QString &folder);
    void chooseChosen();
    void demoChosen();
    void quitChosen();

private:
    void countSongs(const QString &folder);
    void showCount(int count);
    void showFolder(const QString &folder);
    void stopCounting();

    QLabel *m_problem = nullptr;
    QPushButton *m_musicFolderButton = nullptr;
    QString m_folder;
    // The count's worker reads only `m_stopCounting` of this object and
    // answers through a queued call; it is joined before the sheet goes.
    std::thread m_counter;
    std::atomic<bool> m_stopCounting{false};
};
