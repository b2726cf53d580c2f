#pragma once
// iTunes library files written from a table of tracks, for the tests that
// run the game on a library of their own.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace testlibrary {

// One track; empty texts, a zero year and a negative time are left out.
struct Track
{
    QString name, album, artist, composer;
    int year = 0;
    qint64 totalTime = -1; // milliseconds
    QString location;      // a URL, escaped on writing
};

// A playlist of every track, in order.
struct Playlist
{
    QString name;
    int id = 0;
    bool master = false;
};

inline QString xmlEscaped(QString text)
{
    return text.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;"));
}

// The library's text: tracks numbered from 1, then "Music Folder" when
// `musicFolder` is set, then the playlists.
inline QString libraryXml(const std::vector<Track> &tracks, const std::vector<Playlist> &playlists,
                          const QString &musicFolder = {})
{
    QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                       "<key>Major Version</key><integer>1</integer><key>Tracks</key><dict>");
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const Track &t = tracks[i];
        xml += QStringLiteral("<key>%1</key><dict><key>Track ID</key><integer>%1</integer>")
                   .arg(i + 1);
        const std::pair<QString, QString> strings[] = {{QStringLiteral("Name"), t.name},
                                                       {QStringLiteral("Album"), t.album},
                                                       {QStringLiteral("Artist"), t.artist},
                                                       {QStringLiteral("Composer"), t.composer}};
        for (const auto &[key, value] : strings)
            if (!value.isEmpty())
                xml +=
                    QStringLiteral("<key>%1</key><string>%2</string>").arg(key, xmlEscaped(value));
        if (t.year)
            xml += QStringLiteral("<key>Year</key><integer>%1</integer>").arg(t.year);
        if (t.totalTime >= 0)
            xml += QStringLiteral("<key>Total Time</key><integer>%1</integer>").arg(t.totalTime);
        xml += QStringLiteral("<key>Location</key><string>%1</string></dict>")
                   .arg(xmlEscaped(t.location));
    }
    xml += QStringLiteral("</dict>");
    if (!musicFolder.isEmpty())
        xml += QStringLiteral("<key>Music Folder</key><string>%1</string>")
                   .arg(xmlEscaped(musicFolder));
    xml += QStringLiteral("<key>Playlists</key><array>");
    for (const Playlist &playlist : playlists) {
        xml += QStringLiteral("<dict><key>Name</key><string>%1</string><key>Playlist "
                              "ID</key><integer>%2</integer>")
                   .arg(xmlEscaped(playlist.name))
                   .arg(playlist.id);
        if (playlist.master)
            xml += QStringLiteral("<key>Master</key><true/>");
        xml += QStringLiteral("<key>Playlist Items</key><array>");
        for (std::size_t i = 0; i < tracks.size(); ++i)
            xml +=
                QStringLiteral("<dict><key>Track ID</key><integer>%1</integer></dict>").arg(i + 1);
        xml += QStringLiteral("</array></dict>");
    }
    return xml + QStringLiteral("</array></dict></plist>\n");
}

// Writes `contents` to `path`, making its folder first.
inline void writeFile(const QString &path, const QByteArray &contents = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(contents);
}

} // namespace testlibrary
