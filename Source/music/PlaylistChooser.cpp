#include "Source/music/PlaylistChooser.h"
#include "Source/music/PlaylistStatus.h"

#include "Source/startup/GamePreferences.h"

#include "platform/Localization.h"
#include "platform/PropertyList.h"

#include <QComboBox>
#include <QPersistentModelIndex>
#include <QStandardItemModel>

namespace {

// The represented object of a pop-up item: the playlist's id as an integer
// (so that the stored choice, the hall of fame's key and currentPlaylist
// agree on it), or nothing.
QVariant playlistIDObject(const Playlist &playlist)
{
    const std::optional<std::int64_t> id = playlist.playlistID();
    return id ? QVariant(qlonglong(*id)) : QVariant();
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
    for (const Playlist &playlist : list) {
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
