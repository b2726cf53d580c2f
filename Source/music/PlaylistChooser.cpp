#include "Source/music/PlaylistChooser.h"
#include "Source/music/PlaylistStatus.h"
#include "Source/startup/GamePreferences.h"

#include "library/LibraryWriter.h"
#include "platform/Localization.h"
#include "platform/PropertyList.h"

#include <QComboBox>
#include <QFont>
#include <QPersistentModelIndex>
#include <QStandardItemModel>

#include <iterator>
#include <string_view>
#include <utility>

namespace {

// The represented object of a pop-up item: the playlist's id as an integer
// (so that the stored choice, the hall of fame's key and currentPlaylist
// agree on it), or nothing.
QVariant playlistIDObject(const Playlist &playlist)
{
    const std::optional<std::int64_t> id = playlist.playlistID();
    return id ? QVariant(qlonglong(*id)) : QVariant();
}

// A heading between the kinds of playlist: bold, never chosen, and skipped
// by the keys.
void addHeading(QComboBox &popup, const QString &text)
{
    auto *model = qobject_cast<QStandardItemModel *>(popup.model());
    popup.addItem(text);
    QStandardItem *item = model->item(popup.count() - 1);
    item->setFlags(Qt::NoItemFlags);
    QFont font = popup.font();
    font.setBold(true);
    item->setFont(font);
    item->setData(QStringLiteral("heading"), Qt::AccessibleDescriptionRole);
}

} // namespace

QString PlaylistChooser::titleForPlaylist(const QString &name, std::size_t trackCount)
{
    if (trackCount == 0)
        return platform::format(tr("%@ (empty)"), {name});
    if (trackCount == 1)
        return platform::format(tr("%@ (1 song)"), {name});
    return platform::format(tr("%@ (%d songs)"), {name, qulonglong(trackCount)});
}

void PlaylistChooser::fill(QComboBox &popup, const std::vector<Playlist> &list, QuestionMix mix)
{
    // Filling the menu stores nothing: only the player's choice, which comes
    // through the pop-up's `activated` signal, reaches playlistChanged().
    popup.clear();
    auto *model = qobject_cast<QStandardItemModel *>(popup.model());

    QPersistentModelIndex masterItem;
    const auto addPlaylist = [&](const Playlist &playlist) {
        const QString name = textOfValue(playlist.valueForUndefinedKey("Name"));
        const QVariant playlistID = playlistIDObject(playlist);
        const plist::Value master = playlist.valueForUndefinedKey("Master");
        const QString title = titleForPlaylist(name, playlist.tracks().size());

        int index = 0;
        if (master.isBoolean() && master.boolean()) {
            popup.insertItem(0, title);
            masterItem = QPersistentModelIndex(model->index(0, 0));
            // The separator follows the items made so far.
            popup.insertSeparator(popup.count());
        } else {
            index = popup.count();
            popup.addItem(title);
        }
        // Invalid playlists are listed, so the player sees every playlist,
        // but cannot be chosen.
        const QString why = PlaylistStatus::whyNotPlayable(playlist, mix);
        model->item(index)->setEnabled(why.isEmpty());
        popup.setItemData(index, why.isEmpty() ? QVariant() : QVariant(why), Qt::ToolTipRole);
        popup.setItemData(index, playlistID, Qt::UserRole);
    };
    // The playlists a music folder's scan made of its genres, decades and
    // folders come after the others, each kind under its heading; a library
    // file's own playlists keep their order.
    const std::pair<std::string_view, const char *> groups[] = {{"genre", QT_TR_NOOP("Genres")},
                                                                {"decade", QT_TR_NOOP("Decades")},
                                                                {"folder", QT_TR_NOOP("Folders")}};
    const auto groupOf = [&](const Playlist &playlist) {
        const plist::Value group = playlist.valueForUndefinedKey(library::playlistGroupKey);
        for (std::size_t i = 0; i < std::size(groups); ++i) {
            if (group.isString() && group.string() == groups[i].first)
                return int(i);
        }
        return -1;
    };
    for (const Playlist &playlist : list) {
        if (groupOf(playlist) < 0)
            addPlaylist(playlist);
    }
    for (int group = 0; group < int(std::size(groups)); ++group) {
        bool headed = false;
        for (const Playlist &playlist : list) {
            if (groupOf(playlist) != group)
                continue;
            if (!headed) {
                addHeading(popup, tr(groups[group].second));
                headed = true;
            }
            addPlaylist(playlist);
        }
    }

    // The stored choice taken as an integer, as currentPlaylist takes it: a
    // stored 2.0 is the playlist 2.
    if (platform::isNumber(GamePreferences::selectedPlaylistID())) {
        const qlonglong stored = GamePreferences::selectedPlaylistIDValue();
        for (int i = 0; i < popup.count(); ++i) {
            const QVariant item = popup.itemData(i, Qt::UserRole);
            if (item.isValid() && item.toLongLong() == stored) {
                popup.setCurrentIndex(i);
                return;
            }
        }
    }
    // No choice yet, or a playlist that is gone: the master playlist, and
    // its id becomes the choice. Without a master nothing is selected and
    // the choice is removed.
    popup.setCurrentIndex(masterItem.isValid() ? masterItem.row() : -1);
    GamePreferences::setSelectedPlaylistID(
        popup.currentIndex() >= 0 ? popup.currentData(Qt::UserRole) : QVariant());
}
